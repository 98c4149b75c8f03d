/*
 * Wraps the status-bar common control. Create positions the bar once and then fixes it, so later
 * placement is up to the parent. The part and text methods each send one SB_ message to the
 * created window.
 */
#include "platform/framework/StatusBarCtrl.h"

#include "platform/framework/CommonControls.h"

BOOL CStatusBarCtrl::Create(DWORD style, CWnd* parent, UINT id)
{
    EnsureCommonControls(ICC_BAR_CLASSES);
    // Created free, it takes the height of its font at the parent's bottom;
    // from then on the parent docks it.
    const RECT none = {};
    if (!CreateEx(0, STATUSCLASSNAMEW, nullptr, style | CCS_BOTTOM, none, parent, id))
        return FALSE;
    // The bar was created with an empty rectangle, and this WM_SIZE makes it size itself to the
    // parent's bottom edge at its font height.
    SendMessage(WM_SIZE);
    // With CCS_NORESIZE and CCS_NOPARENTALIGN added, later WM_SIZE messages no longer move or
    // resize the bar.
    ModifyStyle(0, CCS_NORESIZE | CCS_NOPARENTALIGN);
    return TRUE;
}

BOOL CStatusBarCtrl::SetParts(int count, const int* rightEdges)
{
    return static_cast<BOOL>(SendMessage(SB_SETPARTS, count, reinterpret_cast<LPARAM>(rightEdges)));
}

int CStatusBarCtrl::GetParts() const
{
    return static_cast<int>(SendMessage(SB_GETPARTS));
}

BOOL CStatusBarCtrl::SetText(const wchar_t* text, int part, int type)
{
    // The part index and the SBT_* drawing type share wParam, with the type flags above the part
    // number, so they combine with OR.
    return static_cast<BOOL>(SendMessage(SB_SETTEXTW, part | type, reinterpret_cast<LPARAM>(text ? text : L"")));
}

CString CStatusBarCtrl::GetText(int part) const
{
    // LOWORD holds the text length; HIWORD holds the drawing type, which is not needed here.
    const int length = LOWORD(SendMessage(SB_GETTEXTLENGTHW, part));
    CString text;
    SendMessage(SB_GETTEXTW, part, reinterpret_cast<LPARAM>(text.GetBuffer(length + 1)));
    text.ReleaseBuffer(length);
    return text;
}
