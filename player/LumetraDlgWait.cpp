#include "player/LumetraDlg.h"

#include "core/Allgemein.h"
#include "core/FileAddress.h"
#include "engines/DirectShow.h"
#include "engines/FFmpeg.h"
#include "engines/WebAddress.h"
#include "player/LumetraApp.h"
#include "player/PlayerCommand.h"
#include "player/PlaylistFormats.h"
#include "player/RemoteControl.h"
#include "resources/resource.h"

#include <utility>

namespace
{

// A window that does not validate what it paints would be handed its
// paint again and again within one look.
const int kMaxPaintsPerLook = 64;

bool StepsThroughThePlaylist(PlayerCommand command)
{
    switch (command)
    {
    case PlayerCommand::NextChapterOrTitle:
    case PlayerCommand::PreviousChapterOrTitle:
    case PlayerCommand::PlaylistNextTitle:
    case PlayerCommand::PlaylistPreviousTitle:
    case PlayerCommand::PlaylistFirstTitle:
    case PlayerCommand::PlaylistLastTitle:
    case PlayerCommand::OpenPlaylistItem:
        return true;
    default:
        return false;
    }
}

} // namespace

CLumetraDlg::CWaitScope::CWaitScope(CLumetraDlg& dlg)
    : m_dlg(dlg)
{
    ++m_dlg.m_nWaitDepth;
}

CLumetraDlg::CWaitScope::~CWaitScope()
{
    if (--m_dlg.m_nWaitDepth == 0)
        m_dlg.ScheduleHeldMessages();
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
    case WM_PLAYER_OPEN_COMMAND_LINE:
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

PlayerCommand CLumetraDlg::CommandOf(UINT message, WPARAM wParam) const
{
    switch (message)
    {
    case WM_PLAYER_REMOTE:
        return RemoteControlCommand(static_cast<int>(wParam)).command;
    case WM_COMMAND:
    {
        const CommandRow* pRow = FindCommandById(LOWORD(wParam));
        return pRow ? pRow->command : PlayerCommand::None;
    }
    case WM_PLAYER_KEYDOWN:
        return KeyDownCommand(static_cast<UINT>(wParam), CurrentKeyContext()).command;
    default:
        return PlayerCommand::None;
    }
}

bool CLumetraDlg::ReplacesPlaylist(UINT message, WPARAM wParam, LPARAM lParam) const
{
    if (message != WM_PLAYER_NOTIFY)
        return false;
    const int nCode = static_cast<int>(wParam);
    // The rest of a hand-over whose list came already.
    if (nCode != kHandOverFile)
        return (nCode == kHandOverEnd || (nCode > kHandOverFile && nCode <= kHandOverNoMute)) &&
               !m_strHandOverPath.IsEmpty();
    // Known by its name alone: the check must not wait on a disk.
    wchar_t szName[256] = {};
    const ATOM atom = static_cast<ATOM>(lParam);
    return atom && ::GlobalGetAtomNameW(atom, szName, 256) &&
           GetPlaylistKind(LocalPathOfFileAddress(szName)) != PlaylistKind::None;
}

bool CLumetraDlg::HoldDuringWait(UINT message, WPARAM wParam, LPARAM lParam)
{
    if ((!IsWaiting() && m_HeldMessages.empty()) || !AsksForAction(message, wParam))
        return false;
    // Timers and mouse moves come again by themselves.
    if (message == WM_TIMER || message == WM_MOUSEMOVE || message == WM_MENUSELECT)
        return true;
    // A command sent by another thread came after whatever was posted
    // before it was sent: that is taken first.
    if (::InSendMessage() && !m_bTakingPosted)
        TakePostedMessages();
    const bool bQuit = IsQuitMessage(message, wParam);
    if (bQuit)
        m_bQuitHeld = true;
    if (m_HeldMessages.size() >= kMaxHeldMessages && !bQuit)
    {
        DropHeldMessage({message, wParam, lParam, PlayerCommand::None, 0, false});
        return true;
    }
    const HeldMessage held = {message,
                              wParam,
                              lParam,
                              CommandOf(message, wParam),
                              m_Playlist.GetGeneration(),
                              ReplacesPlaylist(message, wParam, lParam)};
    if (held.bReplacesPlaylist)
        ++m_nReplacingHeld;
    m_HeldMessages.push_back(held);
    // Held behind others that wait to run, not in a wait: they run soon.
    if (!IsWaiting())
        ScheduleHeldMessages();
    return true;
}

// Posted rather than run here: the wait ended deep inside some command,
// which must end before the next one starts.
void CLumetraDlg::ScheduleHeldMessages()
{
    if (m_HeldMessages.empty() || m_bHeldRunPosted || m_bRunningHeld || !m_hWnd)
        return;
    m_bHeldRunPosted = PostMessage(WM_PLAYER_RUN_HELD) != FALSE;
}

// One after another, each on the state the ones before it left. A list
// step whose playlist was replaced meanwhile is not for the new one. A quit
// or a close runs last: nothing held after it runs.
void CLumetraDlg::RunHeldMessages()
{
    m_bHeldRunPosted = false;
    // The wait's end posts the run again; a run under way goes on by itself.
    if (IsWaiting() || m_bRunningHeld)
        return;
    m_bRunningHeld = true;
    while (!m_HeldMessages.empty())
    {
        if (m_bTornDown || IsEnding())
        {
            DropHeldMessages();
            break;
        }
        const HeldMessage held = m_HeldMessages.front();
        m_HeldMessages.pop_front();
        if (held.bReplacesPlaylist)
            --m_nReplacingHeld;
        if (StepsThroughThePlaylist(held.command) && held.nPlaylistGeneration != m_Playlist.GetGeneration())
            continue;
        if (IsQuitMessage(held.message, held.wParam) || held.command == PlayerCommand::CloseMedia)
            DropHeldMessages();
        // Through the window's procedure as the loop would run it: it was
        // sent or posted once already.
        m_bReplayingHeld = true;
        const auto procedure = reinterpret_cast<WNDPROC>(::GetWindowLongPtrW(m_hWnd, GWLP_WNDPROC));
        ::CallWindowProcW(procedure, m_hWnd, held.message, held.wParam, held.lParam);
        m_bReplayingHeld = false;
    }
    m_bRunningHeld = false;
}

void CLumetraDlg::DropHeldMessages()
{
    std::deque<HeldMessage> held;
    held.swap(m_HeldMessages);
    m_nReplacingHeld = 0;
    for (const HeldMessage& message : held)
        DropHeldMessage(message);
}

void CLumetraDlg::DropHeldMessage(const HeldMessage& held)
{
    if (held.message == WM_PLAYER_NOTIFY)
        DropHandOverMessage(held.wParam, held.lParam);
    else if (held.message == WM_DROPFILES)
        ::DragFinish(reinterpret_cast<HDROP>(held.wParam));
}

// What was posted to the window so far, each held (or, when it asks for no
// action, run) as it is taken, in the order it came.
void CLumetraDlg::TakePostedMessages()
{
    m_bTakingPosted = true;
    MSG msg;
    for (size_t n = 0; m_hWnd && n < kMaxHeldMessages; ++n)
    {
        if (!::PeekMessageW(&msg, m_hWnd, 0, 0, PM_REMOVE | PM_NOYIELD | PM_QS_POSTMESSAGE))
            break;
        // The system hands a quit to whoever asks for posted messages.
        if (msg.message == WM_QUIT)
        {
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        // The held messages run from the window's own loop, never from here.
        if (msg.message == WM_PLAYER_RUN_HELD && msg.hwnd == m_hWnd)
        {
            m_bHeldRunPosted = false;
            continue;
        }
        ::DispatchMessageW(&msg);
    }
    m_bTakingPosted = false;
}

// Every 15 ms of every wait: what was posted, then what other threads sent
// (a command among it is held behind what was posted before it), then what
// waits to be painted.
void CLumetraDlg::ServeQueueDuringWait()
{
    TakePostedMessages();
    MSG msg;
    ::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_NOYIELD | PM_QS_SENDMESSAGE);
    for (int n = 0; n < kMaxPaintsPerLook; ++n)
    {
        if (!::PeekMessageW(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE | PM_NOYIELD | PM_QS_PAINT))
            break;
        ::DispatchMessageW(&msg);
    }
}

// Taken now and held as the close it asks for: the wait's end may give the
// window another size, and the click, hit-tested again then, would land
// beside the box.
void CLumetraDlg::TakeCloseBoxClick()
{
    MSG msg;
    if (!m_hWnd ||
        !::PeekMessageW(&msg, m_hWnd, WM_NCLBUTTONDOWN, WM_NCLBUTTONDOWN, PM_NOREMOVE | PM_NOYIELD | PM_QS_INPUT) ||
        msg.wParam != HTCLOSE)
        return;
    ::PeekMessageW(&msg, m_hWnd, WM_NCLBUTTONDOWN, WM_NCLBUTTONDOWN, PM_REMOVE | PM_NOYIELD | PM_QS_INPUT);
    HoldDuringWait(WM_SYSCOMMAND, SC_CLOSE, msg.lParam);
}

bool CLumetraDlg::IsQuitPending()
{
    if (m_bTornDown || IsEnding())
        return true;
    CWaitScope wait(*this);
    MSG msg;
    if (::PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE | PM_NOYIELD | PM_QS_POSTMESSAGE))
        return true;
    ServeQueueDuringWait();
    TakeCloseBoxClick();
    return m_bQuitHeld || m_bTornDown || IsEnding();
}

bool CLumetraDlg::IsWaitGivenUp()
{
    return IsQuitPending() || m_nReplacingHeld > 0;
}

std::optional<DiskLook::NameKind> CLumetraDlg::LookAtName(const CString& strName)
{
    return AskDisk<DiskLook::NameKind>(strName, DiskLook::kAnswerMs, [strName] { return DiskLook::LookAt(strName); });
}

bool CLumetraDlg::IsFolder(const CString& strName)
{
    return !IsWebAddress(strName) && LookAtName(strName) == DiskLook::NameKind::Folder;
}

// A plain name is one look; a pattern reads its folder.
std::optional<std::vector<CString>> CLumetraDlg::FindMatchingFiles(const CString& strPattern)
{
    using Found = std::optional<std::vector<CString>>;
    const std::optional<Found> answer =
        AskDisk<Found>(strPattern, DiskLook::HasWildcards(strPattern) ? DiskLook::kListingMs : DiskLook::kAnswerMs,
                       [strPattern] { return DiskLook::FindMatchingFiles(strPattern); });
    if (!answer)
    {
        // No answer in time for a plain name: it becomes the entry as it was
        // given, to be tried as any entry, within its bounds. Nothing, when
        // the wait was given up.
        if (DiskLook::HasWildcards(strPattern) || IsWaitGivenUp())
            return std::nullopt;
        return std::vector<CString>{CAllgemein::GetFullPath(strPattern)};
    }
    return *answer;
}
