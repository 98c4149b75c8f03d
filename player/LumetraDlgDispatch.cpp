/*
 * Routes the player dialog's window messages and the commands of the items added to its menus at
 * run time. WindowProc first drops messages that arrive after teardown and may hold some during a
 * wait, then hands each message to its handler; most still reach the base dialog afterwards.
 * Command ids are sorted by fixed ranges into recent files, DirectShow filters, DVD streams and
 * disc drives, and all other ids go to RunCommandId. Menu-bar state, read back through
 * IsMenuBarItemChecked and GetMenuBarItemText, decides the subtitle, audio, angle, filter and
 * drive actions. The disc and stream menus are rebuilt or rechecked when their popups are
 * selected.
 */
#include "player/LumetraDlg.h"

#include "core/Allgemein.h"
#include "core/LanguageTables.h"
#include "core/PopupMenu.h"
#include "engines/DVD.h"
#include "engines/FFmpeg.h"
#include "engines/Media.h"
#include "player/CmdLineInfo.h"
#include "player/DiscDrives.h"
#include "player/LumetraApp.h"
#include "player/RemoteControl.h"
#include "player/RecentFiles.h"
#include "resources/resource.h"

#include <utility>

namespace
{

// Command ids of the items the program adds to its menus at run time.
struct CommandRange
{
    UINT nFirst;
    UINT nLast;
    bool Contains(UINT nId) const { return nId >= nFirst && nId <= nLast; }
};
// Recent-file ids run from kFirstFileCommand over kSlots consecutive ids.
const CommandRange kRecentFileCommands = {CRecentFiles::kFirstFileCommand,
                                          CRecentFiles::kFirstFileCommand + CRecentFiles::kSlots - 1};
// Each DVD stream kind gets a range of 600 ids, matching kMaxStreamItems in the disc code; the
// stream index is the id minus the range's first id.
const CommandRange kFilterCommands = {59000, 59999};
const CommandRange kChapterCommands = {60000, 60599};
const CommandRange kAudioStreamCommands = {61000, 61599};
const CommandRange kSubtitleCommands = {62000, 62599};
const CommandRange kAngleCommands = {63000, 63599};
// Disc-drive items take ids 64000 to 64998, so at most 999 drives are listed.
const UINT kFirstDiscDriveCommand = 64000;
const UINT kLastDiscDriveCommand = 64998;

// Items of the CD/DVD sub-menu that come from its resource and stay.
const int kFixedDiscMenuItems = 2;

// System commands compared as a whole: a caption double click on a maximised
// window (SC_RESTORE plus the hit-test code) stays with the system.
const WPARAM kMaximizeByCaption = 0xF032;

} // namespace

// After teardown, queued messages are swallowed. Otherwise HoldDuringWait may hold a message back,
// unless m_bReplayingHeld marks it as a replayed one; std::exchange clears that flag as it reads
// it, so only that one message skips the check.
LRESULT CLumetraDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Whatever was still queued behind the teardown finds its objects gone.
    if (m_bTornDown && IsIgnoredAfterTeardown(message, wParam))
    {
        // The drop handle is still released so the shell can free the drop's memory, and a player
        // notice goes to DropHandOverMessage instead of its handler.
        if (message == WM_DROPFILES)
            ::DragFinish(reinterpret_cast<HDROP>(wParam));
        else if (message == WM_PLAYER_NOTIFY)
            DropHandOverMessage(wParam, lParam);
        return 0;
    }
    // A held message that runs now is not held again.
    if (!std::exchange(m_bReplayingHeld, false) && HoldDuringWait(message, wParam, lParam))
        return 0;
    // A quit message that reaches dispatch ends the held-quit state.
    if (IsQuitMessage(message, wParam))
        m_bQuitHeld = false;
    switch (message)
    {
    case WM_CLOSE:
        TearDownMainWindow();
        break;
    case WM_SYSCOMMAND:
        // Returning true means the command was handled here.
        if (OnSysCommand(wParam))
            wParam = 0; // done here: the system must not carry it out again
        break;
    case WM_COMMAND:
        // Only the command id is used, and the message also reaches the base dialog afterwards.
        OnDynamicCommand(LOWORD(wParam));
        break;
    case WM_MENUSELECT:
        OnMenuSelect(LOWORD(wParam), reinterpret_cast<HMENU>(lParam));
        break;
    case WM_DROPFILES:
        OnDropFiles(reinterpret_cast<HDROP>(wParam));
        // Dropped files are handled here alone and are not passed to the base dialog.
        return 0;
    // Playlist
    case WM_GRAPHNOTIFY:
        OnGraphNotify();
        break;
    case WM_FFMPEG_NOPICTURES:
        OnLateNoPictures(lParam);
        break;
    case WM_PLAYER_KEYDOWN:
        OnPlayerKeyDown(static_cast<UINT>(wParam));
        break;
    case WM_PLAYER_KEYUP:
        OnPlayerKeyUp(static_cast<UINT>(wParam));
        break;
    case WM_PLAYER_TRAYICON:
        OnTrayIcon(static_cast<UINT>(lParam));
        break;
    // Hand-over, remote control and the end of the session
    case WM_PLAYER_NOTIFY:
        // The playlist window's notices, else a second start's hand-over.
        if (OnPlaylistNotice(wParam, lParam))
            return 0;
        OnPlayerNotify(static_cast<int>(wParam), lParam);
        break;
    case WM_PLAYER_HANDOVER_WORK:
        DoHandOverWork();
        break;
    case WM_PLAYER_RUN_HELD:
        RunHeldMessages();
        // Replaying held messages and opening the command-line media both end here, without the
        // base dialog.
        return 0;
    case WM_PLAYER_OPEN_COMMAND_LINE:
        OpenCommandLineMedia();
        return 0;
    case WM_PLAYER_REMOTE:
        if (IsRemoteQuery(static_cast<int>(wParam)))
            return AnswerRemoteQuery(static_cast<int>(wParam));
        RunPlayerCommand(RemoteControlCommand(static_cast<int>(wParam)));
        break;
    case WM_ENDSESSION:
        // The process ends without its normal exit after this.
        if (wParam)
            SaveSessionState();
        // Only a session that really ends (nonzero wParam) saves the state.
        break;
    case WM_MBUTTONDOWN:
        // The middle button's command depends on the kind of engine that is open.
        RunPlayerCommand(MiddleButtonCommand(GetEngineKind()));
        break;
    case WM_XBUTTONDOWN:
        RunPlayerCommand(ExtraButtonCommand(GET_XBUTTON_WPARAM(wParam)));
        break;
    default:
        break;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

bool CLumetraDlg::OnSysCommand(WPARAM nCommand)
{
    // The whole wParam is compared, so a value carrying extra low bits matches only a case listed
    // for exactly that value.
    switch (nCommand)
    {
    case SC_MAXIMIZE:
    case kMaximizeByCaption:
        OnAnsichtMaximieren();
        return true;
    case SC_MINIMIZE:
        // Minimising hides the window only with the Hide command-line option; otherwise the system
        // minimises it.
        if (!HasOption(&CCmdLineInfo::GetHide))
            return false;
        ShowWindow(SW_HIDE);
        return true;
    case SC_RESTORE:
        OnAnsichtWiederherstellen();
        return true;
    default:
        return false;
    }
}

void CLumetraDlg::OnDynamicCommand(UINT nId)
{
    // The clear id is tested before the recent-file range.
    if (nId == CRecentFiles::kClearCommand)
    {
        ClearHistory();
    }
    else if (kRecentFileCommands.Contains(nId))
    {
        CString strPath;
        if (CRecentFiles::GetPath(static_cast<int>(nId - CRecentFiles::kClearCommand), strPath))
            CreatePlaylist(strPath);
    }
    else if (kFilterCommands.Contains(nId))
    {
        if (m_pMedia)
            OnFilterCommand(nId);
    }
    else if (kChapterCommands.Contains(nId))
    {
        // A chapter is chosen only while the disc is not stopped; e.g. id 60004 selects chapter
        // index 4.
        if (m_pMedia && !IsDiscStopped())
            m_pMedia->SelectStream(static_cast<int>(nId - kChapterCommands.nFirst), STREAM_KIND_CHAPTERS);
    }
    else if (kAudioStreamCommands.Contains(nId))
    {
        // Choosing the audio stream that is already checked does nothing.
        if (m_pMedia && !IsMenuBarItemChecked(nId))
            m_pMedia->SelectStream(static_cast<int>(nId - kAudioStreamCommands.nFirst), STREAM_KIND_AUDIO);
    }
    else if (nId == IDM_WIEDERGABE_STREAMS_SUBTITLE_OFF)
    {
        if (m_pMedia)
            ToggleSubtitlesOff();
    }
    else if (kSubtitleCommands.Contains(nId))
    {
        if (m_pMedia)
            SelectSubtitle(nId);
    }
    else if (kAngleCommands.Contains(nId))
    {
        if (m_pMedia && !IsMenuBarItemChecked(nId))
            m_pMedia->SelectStream(static_cast<int>(nId - kAngleCommands.nFirst), STREAM_KIND_ANGLES);
    }
    else if (nId >= kFirstDiscDriveCommand && nId <= kLastDiscDriveCommand)
    {
        OnDiscDriveCommand(nId);
    }
    else
    {
        // Any id outside the ranges above is treated as a fixed command.
        RunCommandId(nId);
    }
}

bool CLumetraDlg::IsMenuBarItemChecked(UINT nId) const
{
    // GetMenuState returns -1 for a missing item, and its bits would include MF_CHECKED, so that
    // value is ruled out first.
    const UINT nState = ::GetMenuState(m_pMenuBar, nId, MF_BYCOMMAND);
    return nState != static_cast<UINT>(-1) && (nState & MF_CHECKED);
}

CString CLumetraDlg::GetMenuBarItemText(UINT nId) const
{
    CString strText;
    // The first call returns only the length without the terminator, hence the extra character in
    // the buffer. A missing or empty item yields an empty string.
    const int nLength = ::GetMenuStringW(m_pMenuBar, nId, nullptr, 0, MF_BYCOMMAND);
    if (nLength > 0)
    {
        ::GetMenuStringW(m_pMenuBar, nId, strText.GetBuffer(nLength + 1), nLength + 1, MF_BYCOMMAND);
        strText.ReleaseBuffer();
    }
    return strText;
}

// The filter items carry the filter's name as their text. The property
// frame runs a loop of its own, in which full screen may change and the
// engine may be closed: the cursor is hidden again only if it was shown here.
void CLumetraDlg::OnFilterCommand(UINT nId)
{
    const CString strFilterName = GetMenuBarItemText(nId);
    const bool bCursorShown = m_bFullScreen;
    if (bCursorShown)
        ::ShowCursor(TRUE);
    if (m_pDirectShow)
        m_pDirectShow->ShowFilterProperties(strFilterName, m_hWnd);
    if (bCursorShown)
        ::ShowCursor(FALSE);
}

// The item text ends in the drive name in parentheses.
void CLumetraDlg::OnDiscDriveCommand(UINT nId)
{
    // E.g. an item text ending in (E:) yields E:, which is opened as the folder E:\.
    const CString strText = GetMenuBarItemText(nId);
    const int nOpen = strText.ReverseFind(L'(');
    const int nClose = strText.ReverseFind(L')');
    // Text without either parenthesis opens nothing.
    if (nOpen < 0 || nClose < 0)
        return;
    OpenDiscFolder(strText.Mid(nOpen + 1, nClose - nOpen - 1) + L"\\");
}

void CLumetraDlg::ToggleSubtitlesOff()
{
    // Flips the off item and m_bSubtitlesOn together. ApplyValidUserOperations reapplies
    // m_bSubtitlesOn whenever the disc's permitted operations change.
    if (!IsMenuBarItemChecked(IDM_WIEDERGABE_STREAMS_SUBTITLE_OFF))
    {
        CheckMenuItemBoth(MF_CHECKED, IDM_WIEDERGABE_STREAMS_SUBTITLE_OFF);
        m_bSubtitlesOn = false;
        m_pMedia->SelectStream(SUBPICTURE_OFF, STREAM_KIND_SUBPICTURE);
    }
    else
    {
        CheckMenuItemBoth(MF_UNCHECKED, IDM_WIEDERGABE_STREAMS_SUBTITLE_OFF);
        m_bSubtitlesOn = true;
        m_pMedia->SelectStream(SUBPICTURE_ON, STREAM_KIND_SUBPICTURE);
    }
    LayoutControlRow();
}

void CLumetraDlg::SelectSubtitle(UINT nId)
{
    // Only a click on the checked stream while subtitles are on is ignored. Clicking it while they
    // are off turns them back on.
    if (IsMenuBarItemChecked(nId) && !IsMenuBarItemChecked(IDM_WIEDERGABE_STREAMS_SUBTITLE_OFF))
        return;
    CheckMenuItemBoth(MF_UNCHECKED, IDM_WIEDERGABE_STREAMS_SUBTITLE_OFF);
    m_bSubtitlesOn = true;
    m_pMedia->SelectStream(static_cast<int>(nId - kSubtitleCommands.nFirst), STREAM_KIND_SUBPICTURE);
    LayoutControlRow();
}

void CLumetraDlg::OnMenuSelect(UINT nItem, HMENU hMenu)
{
    if (!m_pPopupMenus)
        return;
    // Selecting the streams or chapter popup refreshes the check marks, and selecting the CD/DVD
    // popup relists the drives.
    if (m_pPopupMenus->IsPopupAt(L"IDM_WIEDERGABE_STREAMS", hMenu, static_cast<int>(nItem)) ||
        m_pPopupMenus->IsPopupAt(L"IDM_WIEDERGABE_STREAMS_CHAPTER", hMenu, static_cast<int>(nItem)))
        UpdateStreamMenuChecks();
    if (m_pPopupMenus->IsPopupAt(L"IDM_DATEI_CDDVDABSPIELEN", hMenu, static_cast<int>(nItem)))
        RebuildDiscMenu();
}

// The drive items end in the drive name in parentheses, which choosing one
// opens as a disc folder.
void CLumetraDlg::RebuildDiscMenu()
{
    if (!m_pDiscMenu)
        return;
    // Deletes from the end so the fixed items keep positions 0 and 1.
    for (int nPos = ::GetMenuItemCount(m_pDiscMenu) - 1; nPos >= kFixedDiscMenuItems; --nPos)
        ::DeleteMenu(m_pDiscMenu, nPos, MF_BYPOSITION);

    CDriveSystem drives;
    const CString strNoDisc = m_pLanguage ? m_pLanguage->Code(L"NODISKFOUND") : CString();
    UINT nId = kFirstDiscDriveCommand;
    for (const DiscDriveItem& item : ListDiscDriveItems(drives, strNoDisc))
    {
        // Drives beyond the id range are left out, and items not marked enabled are still added,
        // but grayed.
        if (nId > kLastDiscDriveCommand)
            break;
        ::AppendMenuW(m_pDiscMenu, MF_STRING | (item.bEnabled ? MF_ENABLED : MF_GRAYED), nId++, item.text);
    }
}

void CLumetraDlg::OnTrayIcon(UINT nMouseMessage)
{
    // The tray callback's lParam holds the mouse message, passed in here as nMouseMessage.
    switch (nMouseMessage)
    {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        OnAnsichtWiederherstellen();
        break;
    case WM_RBUTTONUP:
        ShowContextMenu();
        break;
    default:
        break;
    }
}
