#include "player/LumetraDlg.h"

#include "engines/DirectShow.h"
#include "engines/FFmpeg.h"
#include "player/LumetraApp.h"
#include "player/PlayerCommand.h"
#include "player/RemoteControl.h"
#include "resources/resource.h"

CLumetraDlg::CWaitScope::CWaitScope(CLumetraDlg& dlg)
    : m_dlg(dlg)
{
    ++m_dlg.m_nWaitDepth;
}

CLumetraDlg::CWaitScope::~CWaitScope()
{
    if (--m_dlg.m_nWaitDepth == 0)
        m_dlg.PostHeldMessages();
}

bool CLumetraDlg::AsksForAction(UINT message, WPARAM wParam)
{
    switch (message)
    {
    case WM_CLOSE:
    case WM_SYSCOMMAND:
    case WM_COMMAND:
    case WM_TIMER:
    case WM_HSCROLL:
    case WM_MENUSELECT:
    case WM_DROPFILES:
    case WM_GRAPHNOTIFY:
    case WM_FFMPEG_NOPICTURES:
    case WM_PLAYER_KEYDOWN:
    case WM_PLAYER_KEYUP:
    case WM_PLAYER_NOTIFY:
    case WM_PLAYER_HANDOVER_WORK:
    case WM_PLAYER_TRAYICON:
    case WM_MBUTTONDOWN:
    case WM_XBUTTONDOWN:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_MOUSEMOVE:
        return true;
    case WM_PLAYER_REMOTE:
        return !IsRemoteQuery(static_cast<int>(wParam));
    default:
        return false;
    }
}

bool CLumetraDlg::IsQuitMessage(UINT message, WPARAM wParam)
{
    switch (message)
    {
    case WM_CLOSE:
        return true;
    case WM_SYSCOMMAND:
        return (wParam & 0xFFF0) == SC_CLOSE;
    case WM_PLAYER_REMOTE:
        return RemoteControlCommand(static_cast<int>(wParam)).command == PlayerCommand::Quit;
    case WM_COMMAND:
    {
        const UINT nId = LOWORD(wParam);
        if (nId == IDCANCEL || nId == IDOK)
            return true;
        const CommandRow* pRow = FindCommandById(nId);
        return pRow && pRow->command == PlayerCommand::Quit;
    }
    default:
        return false;
    }
}

bool CLumetraDlg::HoldDuringWait(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!IsWaiting() || !AsksForAction(message, wParam))
        return false;
    // Timers and mouse moves come again by themselves.
    if (message == WM_TIMER || message == WM_MOUSEMOVE || message == WM_MENUSELECT)
        return true;
    const bool bQuit = IsQuitMessage(message, wParam);
    if (bQuit)
        m_bQuitHeld = true;
    if (m_HeldMessages.size() < kMaxHeldMessages || bQuit)
        m_HeldMessages.push_back({message, wParam, lParam});
    else if (message == WM_PLAYER_NOTIFY)
        DropHandOverMessage(wParam, lParam);
    else if (message == WM_DROPFILES)
        ::DragFinish(reinterpret_cast<HDROP>(wParam));
    return true;
}

// In the order they came, behind what was posted meanwhile. The quit flag
// stays until a quit runs: the walk that the wait was part of must not go
// on to its next entry before it.
void CLumetraDlg::PostHeldMessages()
{
    std::vector<HeldMessage> held;
    held.swap(m_HeldMessages);
    for (const HeldMessage& message : held)
    {
        if (m_hWnd && ::PostMessageW(m_hWnd, message.message, message.wParam, message.lParam))
            continue;
        if (message.message == WM_PLAYER_NOTIFY)
            DropHandOverMessage(message.wParam, message.lParam);
        else if (message.message == WM_DROPFILES)
            ::DragFinish(reinterpret_cast<HDROP>(message.wParam));
    }
}
