#include "player/LumetraDlg.h"

// Key presses are consumed here and come back as WM_PLAYER_KEYDOWN, so the
// dialog's own keys (Tab, Enter, Esc) never act in the main window. System
// keys (with Alt, and F10) are left alone. Releases take the same way back:
// handled at once, a Ctrl release queued behind its press would be seen
// first and leave Ctrl held.
BOOL CLumetraDlg::PreTranslateMessage(MSG* pMsg)
{
    switch (pMsg->message)
    {
    case WM_KEYDOWN:
        PostMessage(WM_PLAYER_KEYDOWN, pMsg->wParam, pMsg->lParam);
        return TRUE;
    case WM_KEYUP:
        PostMessage(WM_PLAYER_KEYUP, pMsg->wParam, pMsg->lParam);
        return TRUE;
    case WM_MOUSEWHEEL:
        if (m_pMedia)
            RunPlayerCommand(
                WheelSeekCommand(m_WheelNotches.Add(GET_WHEEL_DELTA_WPARAM(pMsg->wParam)), GetEngineKind()));
        else
            m_WheelNotches.Reset();
        return TRUE;
    case WM_MOUSEHWHEEL:
        RunPlayerCommand(TiltWheelCommand(GET_WHEEL_DELTA_WPARAM(pMsg->wParam), GetEngineKind()));
        return TRUE;
    default:
        return CDialog::PreTranslateMessage(pMsg);
    }
}

void CLumetraDlg::OnPlayerKeyDown(UINT nVirtualKey)
{
    RunPlayerCommand(KeyDownCommand(nVirtualKey, CurrentKeyContext()));
}

KeyContext CLumetraDlg::CurrentKeyContext() const
{
    KeyContext context;
    context.bCtrl = m_bCtrlDown;
    context.engine = GetEngineKind();
    context.bFullScreen = m_bFullScreen;
    context.nPlaylistCount = m_Playlist.GetCount();
    return context;
}

// Ctrl released while another window had the focus is not seen here; the
// next release seen clears it.
void CLumetraDlg::OnPlayerKeyUp(UINT nVirtualKey)
{
    if (nVirtualKey == VK_CONTROL)
        m_bCtrlDown = false;
}

EngineKind CLumetraDlg::GetEngineKind() const
{
    if (m_pDVD)
        return EngineKind::Dvd;
    return m_pMedia ? EngineKind::File : EngineKind::None;
}
