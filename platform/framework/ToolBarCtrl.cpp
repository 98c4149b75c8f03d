/*
 * Wraps a common-controls toolbar window, with each method sending one toolbar message and
 * converting its reply. Create loads the bar classes and sends TB_BUTTONSTRUCTSIZE before anything
 * else, which the control needs before buttons are inserted. SetSizes then fits the bar's height
 * to the buttons.
 */
#include "platform/framework/ToolBarCtrl.h"

#include "platform/framework/CommonControls.h"

namespace
{
// Room above and below the buttons.
const int kVerticalBorder = 2;
} // namespace

BOOL CToolBarCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    EnsureCommonControls(ICC_BAR_CLASSES);
    // CCS_NORESIZE and CCS_NOPARENTALIGN stop the control from sizing and placing itself, so the
    // caller's rect holds. CCS_NODIVIDER drops the line above it.
    if (!CreateEx(0, TOOLBARCLASSNAMEW, nullptr, style | CCS_NORESIZE | CCS_NOPARENTALIGN | CCS_NODIVIDER, rect, parent,
                  id))
        return FALSE;
    SendMessage(TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON));
    return TRUE;
}

void CToolBarCtrl::SetSizes(SIZE button, SIZE image)
{
    SendMessage(TB_SETBITMAPSIZE, 0, MAKELPARAM(image.cx, image.cy));
    SendMessage(TB_SETBUTTONSIZE, 0, MAKELPARAM(button.cx, button.cy));
    RECT rect = {};
    GetWindowRect(&rect);
    // Width is kept, and height becomes the button plus a border above and below: 24-pixel buttons
    // give 28.
    SetWindowPos(nullptr, 0, 0, rect.right - rect.left, button.cy + 2 * kVerticalBorder,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

HIMAGELIST CToolBarCtrl::SetImageList(HIMAGELIST images)
{
    return reinterpret_cast<HIMAGELIST>(SendMessage(TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images)));
}

HIMAGELIST CToolBarCtrl::SetHotImageList(HIMAGELIST images)
{
    return reinterpret_cast<HIMAGELIST>(SendMessage(TB_SETHOTIMAGELIST, 0, reinterpret_cast<LPARAM>(images)));
}

void CToolBarCtrl::SetToolTips(HWND hToolTip)
{
    SendMessage(TB_SETTOOLTIPS, reinterpret_cast<WPARAM>(hToolTip));
}

int CToolBarCtrl::GetButtonCount() const
{
    return static_cast<int>(SendMessage(TB_BUTTONCOUNT));
}

BOOL CToolBarCtrl::InsertButton(int index, const TBBUTTON& button)
{
    return static_cast<BOOL>(SendMessage(TB_INSERTBUTTONW, index, reinterpret_cast<LPARAM>(&button)));
}

BOOL CToolBarCtrl::GetButton(int index, TBBUTTON* button) const
{
    return static_cast<BOOL>(SendMessage(TB_GETBUTTON, index, reinterpret_cast<LPARAM>(button)));
}

int CToolBarCtrl::CommandToIndex(UINT commandId) const
{
    return static_cast<int>(SendMessage(TB_COMMANDTOINDEX, commandId));
}

BOOL CToolBarCtrl::GetItemRect(int index, RECT* rect) const
{
    return static_cast<BOOL>(SendMessage(TB_GETITEMRECT, index, reinterpret_cast<LPARAM>(rect)));
}

int CToolBarCtrl::GetState(UINT commandId) const
{
    return static_cast<int>(SendMessage(TB_GETSTATE, commandId));
}

BOOL CToolBarCtrl::SetState(UINT commandId, UINT state)
{
    // The state travels in the low word of lParam.
    return static_cast<BOOL>(SendMessage(TB_SETSTATE, commandId, MAKELPARAM(state, 0)));
}

BOOL CToolBarCtrl::SetButtonImage(UINT commandId, int image)
{
    TBBUTTONINFOW info = {};
    info.cbSize = sizeof(info);
    info.dwMask = TBIF_IMAGE;
    info.iImage = image;
    return static_cast<BOOL>(SendMessage(TB_SETBUTTONINFOW, commandId, reinterpret_cast<LPARAM>(&info)));
}

int CToolBarCtrl::GetButtonImage(UINT commandId) const
{
    TBBUTTONINFOW info = {};
    info.cbSize = sizeof(info);
    info.dwMask = TBIF_IMAGE;
    // A negative reply means no button has that command, reported as -1.
    if (SendMessage(TB_GETBUTTONINFOW, commandId, reinterpret_cast<LPARAM>(&info)) < 0)
        return -1;
    return info.iImage;
}
