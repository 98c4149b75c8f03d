/*
 * Wraps the common-controls tool-tip window. Most methods send one message to m_hWnd, so Create
 * must come first. Tools are keyed by owner window and id: AddTool registers a tool, and DelTool,
 * UpdateTipText and GetText find it again by the same pair. Mouse input reaches the tip through
 * RelayEvent or through a control that relays it itself.
 */
#include "platform/framework/ToolTipCtrl.h"

#include "platform/framework/CommonControls.h"

namespace
{
// Builds the key that identifies a tool, the owner's handle plus the id, with cbSize filled in. A
// null wnd gives a null hwnd instead of a dereference.
TTTOOLINFOW ToolInfo(CWnd* wnd, UINT_PTR toolId)
{
    TTTOOLINFOW info = {};
    info.cbSize = sizeof(info);
    info.hwnd = wnd ? wnd->m_hWnd : nullptr;
    info.uId = toolId;
    return info;
}

// Longer than any tip the program shows.
const int kMaxTipLength = 1024;
} // namespace

BOOL CToolTipCtrl::Create(CWnd* parent, DWORD style)
{
    EnsureCommonControls(ICC_WIN95_CLASSES);
    // CW_USEDEFAULT in every field leaves placement and size of the popup to the system.
    RECT none = {CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT};
    // TTS_ALWAYSTIP lets tips show even when the owner is inactive. The caller's style bits are
    // added to it, not replacing it.
    if (!CreateEx(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | style, none, parent, 0))
        return FALSE;
    // Applies the topmost z-order once more after creation, without moving, sizing or activating
    // the popup.
    SetWindowPos(HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    return TRUE;
}

void CToolTipCtrl::Activate(BOOL activate)
{
    SendMessage(TTM_ACTIVATE, activate);
}

BOOL CToolTipCtrl::AddTool(CWnd* wnd, const wchar_t* text, const RECT* rect, UINT_PTR toolId)
{
    if (!wnd || !wnd->m_hWnd)
        return FALSE;
    TTTOOLINFOW info = ToolInfo(wnd, toolId);
    // A null text is passed as an empty string.
    info.lpszText = const_cast<wchar_t*>(text ? text : L"");
    // With no rectangle, the tool covers the owner's client area as measured at this call.
    if (rect)
        info.rect = *rect;
    else
        wnd->GetClientRect(&info.rect);
    return static_cast<BOOL>(SendMessage(TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info)));
}

void CToolTipCtrl::DelTool(CWnd* wnd, UINT_PTR toolId)
{
    TTTOOLINFOW info = ToolInfo(wnd, toolId);
    SendMessage(TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&info));
}

void CToolTipCtrl::UpdateTipText(const wchar_t* text, CWnd* wnd, UINT_PTR toolId)
{
    TTTOOLINFOW info = ToolInfo(wnd, toolId);
    info.lpszText = const_cast<wchar_t*>(text ? text : L"");
    SendMessage(TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&info));
}

void CToolTipCtrl::GetText(CString& text, CWnd* wnd, UINT_PTR toolId) const
{
    TTTOOLINFOW info = ToolInfo(wnd, toolId);
    // The buffer holds kMaxTipLength characters, and the same count goes in wParam to bound the
    // copy. The empty first character leaves an empty string when nothing is copied.
    info.lpszText = text.GetBuffer(kMaxTipLength);
    info.lpszText[0] = L'\0';
    SendMessage(TTM_GETTEXTW, kMaxTipLength, reinterpret_cast<LPARAM>(&info));
    // ReleaseBuffer takes the length from the terminating null the control wrote.
    text.ReleaseBuffer();
}

int CToolTipCtrl::GetToolCount() const
{
    return static_cast<int>(SendMessage(TTM_GETTOOLCOUNT));
}

void CToolTipCtrl::RelayEvent(MSG* msg)
{
    SendMessage(TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(msg));
}

void CToolTipCtrl::Update()
{
    SendMessage(TTM_UPDATE);
}
