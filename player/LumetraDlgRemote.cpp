#include "player/LumetraDlg.h"

#include <algorithm>
#include <vector>

#include "core/Allgemein.h"
#include "core/FileAddress.h"
#include "core/Settings.h"
#include "engines/DirectShow.h"
#include "engines/Media.h"
#include "engines/VideoWindow.h"
#include "engines/VolumeUnits.h"
#include "engines/WebAddress.h"
#include "player/CmdLineInfo.h"
#include "player/CountdownDialogs.h"
#include "player/DiscFolder.h"
#include "player/LumetraApp.h"
#include "player/PlaylistFormats.h"
#include "player/RemoteControl.h"
#include "resources/resource.h"

#include <utility>
#include <vector>

namespace
{

// An atom name holds at most 255 characters.
const int kAtomNameBuffer = 256;

// The atom's name, the atom then deleted; empty (and the atom left alone)
// when it cannot be read.
CString TakeAtomText(LPARAM lParam)
{
    const ATOM atom = static_cast<ATOM>(lParam);
    wchar_t szName[kAtomNameBuffer] = {};
    if (!atom || !::GlobalGetAtomNameW(atom, szName, kAtomNameBuffer))
        return CString();
    ::GlobalDeleteAtom(atom);
    return CString(szName);
}

using FlagSetter = void (CCmdLineInfo::*)(int);

FlagSetter HandOverFlagSetter(int nCode)
{
    switch (nCode)
    {
    case kHandOverFullscreen:
        return &CCmdLineInfo::SetFullscreen;
    case kHandOverNoFullscreen:
        return &CCmdLineInfo::SetNoFullscreen;
    case kHandOverCompact:
        return &CCmdLineInfo::SetCompact;
    case kHandOverNoCompact:
        return &CCmdLineInfo::SetNoCompact;
    case kHandOverLoop:
        return &CCmdLineInfo::SetLoop;
    case kHandOverNoLoop:
        return &CCmdLineInfo::SetNoLoop;
    case kHandOverCenter:
        return &CCmdLineInfo::SetCenter;
    case kHandOverNoSplash:
        return &CCmdLineInfo::SetNoSplash;
    case kHandOverPlay:
        return &CCmdLineInfo::SetPlay;
    case kHandOverPause:
        return &CCmdLineInfo::SetPause;
    case kHandOverBorder:
        return &CCmdLineInfo::SetBorder;
    case kHandOverNoBorder:
        return &CCmdLineInfo::SetNoBorder;
    case kHandOverMute:
        return &CCmdLineInfo::SetMute;
    case kHandOverNoMute:
        return &CCmdLineInfo::SetNoMute;
    default:
        return nullptr;
    }
}

using TextSetter = void (CCmdLineInfo::*)(const CString&);

TextSetter HandOverTextSetter(int nCode)
{
    switch (nCode)
    {
    case kHandOverSize:
        return &CCmdLineInfo::SetSize;
    case kHandOverWndPos:
        return &CCmdLineInfo::SetWndPos;
    case kHandOverJumpToPos:
        return &CCmdLineInfo::SetJumpToPos;
    case kHandOverBorderCol:
        return &CCmdLineInfo::SetBorderCol;
    case kHandOverAudio:
        return &CCmdLineInfo::SetAudio;
    default:
        return nullptr;
    }
}

// While a modal dialog of the main window runs in full screen, every window
// that this thread activates comes above the topmost full-screen video window.
// Windows lifted that way go back below it when the dialog has ended.
class CTopmostWhileModal
{
public:
    CTopmostWhileModal()
        : m_pOuter(s_pCurrent),
          m_hHook(::SetWindowsHookExW(WH_CBT, &CTopmostWhileModal::Hook, nullptr, ::GetCurrentThreadId()))
    {
        s_pCurrent = this;
    }
    ~CTopmostWhileModal()
    {
        if (m_hHook)
            ::UnhookWindowsHookEx(m_hHook);
        s_pCurrent = m_pOuter;
        for (const HWND hWnd : m_lifted)
        {
            if (::IsWindow(hWnd))
                ::SetWindowPos(hWnd, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        }
    }
    CTopmostWhileModal(const CTopmostWhileModal&) = delete;
    CTopmostWhileModal& operator=(const CTopmostWhileModal&) = delete;

private:
    static LRESULT CALLBACK Hook(int nCode, WPARAM wParam, LPARAM lParam)
    {
        const HWND hWnd = reinterpret_cast<HWND>(wParam);
        if (nCode == HCBT_ACTIVATE && s_pCurrent && hWnd != g_hVideoWnd &&
            !(::GetWindowLongPtrW(hWnd, GWL_STYLE) & WS_CHILD))
        {
            // Only what was not topmost already is put back afterwards.
            if (!(::GetWindowLongPtrW(hWnd, GWL_EXSTYLE) & WS_EX_TOPMOST) &&
                std::find(s_pCurrent->m_lifted.begin(), s_pCurrent->m_lifted.end(), hWnd) == s_pCurrent->m_lifted.end())
                s_pCurrent->m_lifted.push_back(hWnd);
            ::SetWindowPos(hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        }
        return ::CallNextHookEx(nullptr, nCode, wParam, lParam);
    }

    static inline CTopmostWhileModal* s_pCurrent = nullptr;
    CTopmostWhileModal* m_pOuter;
    HHOOK m_hHook;
    std::vector<HWND> m_lifted;
};

} // namespace

void CLumetraDlg::OnPlayerNotify(int nCode, LPARAM lParam)
{
    if (nCode >= kHandOverFile && nCode <= kHandOverAudio)
        ReceiveHandOverText(nCode, lParam);
    else if (const FlagSetter setter = HandOverFlagSetter(nCode))
    {
        if (m_pCmdLineInfo)
            (m_pCmdLineInfo->*setter)(lParam != 0);
    }
    else if (nCode == kHandOverEnd && lParam == 0)
        EndHandOver();
}

// Every hand-over replaces all five texts, empty ones included: a second
// start without "/size:" clears the size of the first.
void CLumetraDlg::ReceiveHandOverText(int nCode, LPARAM lParam)
{
    const CString strText = TakeAtomText(lParam);
    if (nCode == kHandOverFile)
    {
        // Desktops and browsers hand on a file as a "file://" address.
        const CString strName = LocalPathOfFileAddress(strText);
        // A list or a folder is known only once its options have come too:
        // it may replace the playlist, which a plain path never does.
        m_strHandOverPath.Empty();
        if (GetPlaylistKind(strName) != PlaylistKind::None || IsFolder(strName))
        {
            m_strHandOverPath = strName;
            m_nHandOverIndex = -1;
            return;
        }
        // The list view follows in the hand-over work: refilling it for every
        // file of a burst costs the square of the burst's length.
        m_nHandOverIndex = m_Playlist.AddEntry(strName);
        if (m_nHandOverIndex > 0)
        {
            m_bHandOverListChanged = true;
            ScheduleHandOverWork();
        }
    }
    else if (const TextSetter setter = HandOverTextSetter(nCode))
    {
        if (m_pCmdLineInfo)
            (m_pCmdLineInfo->*setter)(strText);
    }
}

bool CLumetraDlg::TakeHandedOverPath(const CString& strPath)
{
    m_bHandOverListChanged = true;
    bool bGivenUp = false;
    if (LoadPlaylistShowingWait(strPath, &bGivenUp))
    {
        m_nHandOverIndex = 1;
        return true;
    }
    // As on the command line: a list given up would only be waited for
    // again as media.
    if (bGivenUp)
    {
        m_nHandOverIndex = -1;
        return false;
    }
    if (IsFolder(strPath))
    {
        const CString strFolder = CAllgemein::AddTrailingBackslash(strPath);
        m_nHandOverIndex = -1;
        const std::optional<DiscFolderContent> content = ReadFolder(strFolder);
        if (!content)
            return false;
        if (content->kind != DiscFolderKind::Media)
        {
            m_strHandOverDvdFolder = strFolder;
            return true;
        }
        std::list<CString> paths(content->media.begin(), content->media.end());
        if (!FillPlaylist(paths))
            return false;
        m_nHandOverIndex = 1;
        return true;
    }
    m_nHandOverIndex = m_Playlist.AddEntry(strPath);
    return false;
}

// Nothing is opened here: the last options of a burst are known only at its
// end, and the media is opened once, by the hand-over work.
void CLumetraDlg::EndHandOver()
{
    bool bNewPlaylist = false;
    if (!m_strHandOverPath.IsEmpty())
    {
        const CString strPath = m_strHandOverPath;
        m_strHandOverPath.Empty();
        bNewPlaylist = TakeHandedOverPath(strPath);
    }
    // A new playlist plays from its start, as on a first start; a plain
    // path only when no other hand-over ended within the double-click time.
    if (bNewPlaylist ||
        HandOverPlaysFile(::GetTickCount(), m_dwHandOverTick, m_pfnGetDoubleClickTime(), m_nHandOverIndex))
    {
        m_nHandOverOpen = m_nHandOverIndex;
        if (m_nHandOverIndex != -1)
            m_strHandOverDvdFolder.Empty();
    }
    m_dwHandOverTick = ::GetTickCount();
    m_bHandOverEnded = true;
    ScheduleHandOverWork();
}

// Posted behind whatever is queued, so that a burst of hand-overs, all
// queued before the first is handled, is worked off once.
void CLumetraDlg::ScheduleHandOverWork()
{
    if (m_bHandOverWorkPosted)
        return;
    m_bHandOverWorkPosted = PostMessage(WM_PLAYER_HANDOVER_WORK, 0, 0) != FALSE;
    if (!m_bHandOverWorkPosted)
        DoHandOverWork();
}

void CLumetraDlg::DoHandOverWork()
{
    m_bHandOverWorkPosted = false;
    // Resizing and opening let the engine serve posted messages: what
    // arrives meanwhile is worked off by the next round.
    if (m_bInHandOverWork)
        return;
    m_bInHandOverWork = true;
    if (std::exchange(m_bHandOverListChanged, false))
        UpdatePlaylistCommands(FALSE);
    if (std::exchange(m_bHandOverEnded, false))
    {
        const int nOpen = std::exchange(m_nHandOverOpen, -1);
        const CString strDvdFolder = m_strHandOverDvdFolder;
        m_strHandOverDvdFolder.Empty();
        if (m_pCmdLineInfo)
        {
            const bool bCompact = m_pCmdLineInfo->GetCompact() && !m_pCmdLineInfo->GetNoCompact();
            const bool bNoCompact = m_pCmdLineInfo->GetNoCompact() && !m_pCmdLineInfo->GetCompact();
            if ((bCompact && !m_pSettings->m_bCompactView) || (bNoCompact && m_pSettings->m_bCompactView))
                OnAnsichtVideopur();
        }
        // The options act on the media open now; opening the handed-over
        // media applies them once more.
        ProcessCommandLineParameters();
        if (!strDvdFolder.IsEmpty())
            OpenDiscFolder(strDvdFolder);
        else if (nOpen != -1)
            OpenPlaylistItem(static_cast<unsigned int>(nOpen));
        // The double-click time counts from the end of the open.
        m_dwHandOverTick = ::GetTickCount();
        OnAnsichtWiederherstellen();
    }
    m_bInHandOverWork = false;
    if (m_bHandOverListChanged || m_bHandOverEnded)
        ScheduleHandOverWork();
}

void CLumetraDlg::DropHandOverMessage(WPARAM wParam, LPARAM lParam)
{
    const int nCode = static_cast<int>(wParam);
    if (nCode >= kHandOverFile && nCode <= kHandOverAudio)
        TakeAtomText(lParam);
}

CString CLumetraDlg::GetRemoteAnswerText(int nCode)
{
    CString strText;
    switch (static_cast<RemoteCode>(nCode))
    {
    case RemoteCode::MediaTitle:
        return GetMediaTitleText();
    case RemoteCode::Volume:
        strText.Format(L"%i", VolumeToPercent(m_pSettings->m_nVolume));
        return strText;
    case RemoteCode::Position:
        return GetPositionText();
    case RemoteCode::DisplayWidth:
        return GetDisplayWidthText();
    case RemoteCode::DisplayHeight:
        return GetDisplayHeightText();
    case RemoteCode::SourceWidth:
        return GetSourceWidthText();
    case RemoteCode::SourceHeight:
        return GetSourceHeightText();
    case RemoteCode::Version:
        return CAllgemein::GetProductVersion();
    case RemoteCode::FrameRate:
        return GetFrameRateText();
    case RemoteCode::Duration:
        return GetDurationText();
    case RemoteCode::MediaPath:
        return GetMediaPathText();
    default:
        return strText;
    }
}

// Only a query whose sender takes the result is answered: the sender of a
// posted one, or of one sent with SendNotifyMessage, never sees it, so its
// atom would stay in the global table for good.
LRESULT CLumetraDlg::AnswerRemoteQuery(int nCode)
{
    if (!(::InSendMessageEx(nullptr) & (ISMEX_SEND | ISMEX_CALLBACK)))
        return 0;
    const CString strText = GetRemoteAnswerText(nCode);
    if (strText.IsEmpty())
        return 0;
    return static_cast<LRESULT>(::GlobalAddAtomW(strText));
}

bool CLumetraDlg::IsIgnoredAfterTeardown(UINT message, WPARAM wParam)
{
    switch (message)
    {
    // The window still closes as any window does.
    case WM_CLOSE:
    case WM_SYSCOMMAND:
        return false;
    case WM_COMMAND:
        // The close box's cancel, which the dialog posts to itself, still ends the dialog.
        return LOWORD(wParam) != IDCANCEL && LOWORD(wParam) != IDOK;
    case WM_PLAYER_REMOTE:
        return true;
    default:
        return AsksForAction(message, wParam);
    }
}

void CLumetraDlg::SaveSessionState()
{
    if (HasFileEngine())
        SaveLastPosition();
    m_pSettings->SaveToRegistry();
}

INT_PTR CLumetraDlg::RunModalDialog(const std::function<INT_PTR()>& runDialog)
{
    if (!m_bFullScreen)
        return runDialog();
    ::ShowCursor(TRUE);
    INT_PTR nResult;
    {
        CTopmostWhileModal topmost;
        nResult = runDialog();
    }
    // Wine leaves WS_EX_TOPMOST off a window that owns topmost tool tips, so
    // the guard may have put an always-on-top main window back with the
    // rest: the setting says what it is.
    if (m_pSettings->m_bAlwaysOnTop && m_hWnd && ::IsWindow(m_hWnd))
        SetWindowPos(HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    ::ShowCursor(FALSE);
    return nResult;
}

void CLumetraDlg::ShutdownIfRequested()
{
    if (IsMenuBarItemChecked(IDM_WIEDERGABE_SHUTDOWN) && m_pLanguage)
    {
        CShutdownDialog dialog;
        // Only a countdown that ran out shuts down: a dialog that failed to
        // open, or a WM_QUIT that ended its loop early, is no consent.
        if (RunModalDialog([&] { return dialog.DoModal(m_pLanguage); }) == IDOK)
        {
            // The session may end without this process's normal exit.
            SaveSessionState();
            m_pfnShutDownSystem();
        }
    }
    if (m_bExitAfterPlayback)
        EndDialog(0);
}

bool CLumetraDlg::ShutDownAndPowerOff()
{
    HANDLE hToken = nullptr;
    if (::OpenProcessToken(::GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES, &hToken))
    {
        TOKEN_PRIVILEGES privileges = {};
        privileges.PrivilegeCount = 1;
        privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
        if (::LookupPrivilegeValueW(nullptr, SE_SHUTDOWN_NAME, &privileges.Privileges[0].Luid))
            ::AdjustTokenPrivileges(hToken, FALSE, &privileges, 0, nullptr, nullptr);
        ::CloseHandle(hToken);
    }
    return ::ExitWindowsEx(EWX_SHUTDOWN | EWX_POWEROFF, 0) != FALSE;
}
