/*
 * Handles the ways media and lists get into the playlist: the open-file dialog, dropped files, a
 * stream address, and the playlist window's own open and save dialogs. A single chosen or dropped
 * path is first tried as a playlist through LoadPlaylistShowingWait; if that fails and the wait
 * was not given up, the paths become a new playlist. The playlist commands then open entry 1.
 * Stepping to the previous or next title goes through StepPlaylistTitle, which either picks a
 * shuffled position or falls back to a neighbouring file in the folder.
 */
#include "player/LumetraDlg.h"

#include "core/Allgemein.h"
#include "core/Settings.h"
#include "engines/DVD.h"
#include "engines/WebAddress.h"
#include "platform/framework/FileDialog.h"
#include "player/DroppedNames.h"
#include "player/FECFileDialog.h"
#include "player/FileFilters.h"
#include "player/LumetraApp.h"
#include "player/PlaylistFiles.h"
#include "player/StreamingDlg.h"
#include "player/WebList.h"
#include "resources/resource.h"

#include <cstdlib>
#include <string>

namespace
{

// Explorer-style multi-selection with a hook, where every chosen path and file must already exist.
const DWORD kOpenFilesFlags =
    OFN_HIDEREADONLY | OFN_ENABLEHOOK | OFN_ALLOWMULTISELECT | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST | OFN_EXPLORER;

// The trace text of a common-dialog error code.
CString CommonDialogErrorText(DWORD dwError, WORD nRequired, DWORD nAvailable)
{
    // Codes missing from this table fall through to the two formatted cases below.
    static const struct
    {
        DWORD code;
        const wchar_t* name;
    } kNames[] = {
        {CDERR_STRUCTSIZE, L"CDERR_STRUCTSIZE"},
        {CDERR_INITIALIZATION, L"CDERR_INITIALIZATION"},
        {CDERR_NOTEMPLATE, L"CDERR_NOTEMPLATE"},
        {CDERR_NOHINSTANCE, L"CDERR_NOHINSTANCE"},
        {CDERR_LOADSTRFAILURE, L"CDERR_LOADSTRFAILURE"},
        {CDERR_FINDRESFAILURE, L"CDERR_FINDRESFAILURE"},
        {CDERR_LOADRESFAILURE, L"CDERR_LOADRESFAILURE"},
        {CDERR_LOCKRESFAILURE, L"CDERR_LOCKRESFAILURE"},
        {CDERR_MEMALLOCFAILURE, L"CDERR_MEMALLOCFAILURE"},
        {CDERR_MEMLOCKFAILURE, L"CDERR_MEMLOCKFAILURE"},
        {CDERR_NOHOOK, L"CDERR_NOHOOK"},
        {CDERR_REGISTERMSGFAIL, L"CDERR_REGISTERMSGFAIL"},
        {CDERR_DIALOGFAILURE, L"CDERR_DIALOGFAILURE"},
        {FNERR_SUBCLASSFAILURE, L"FNERR_SUBCLASSFAILURE"},
        {FNERR_INVALIDFILENAME, L"FNERR_INVALIDFILENAME"},
    };
    for (const auto& entry : kNames)
    {
        if (entry.code == dwError)
            return entry.name;
    }
    CString strText;
    if (dwError == FNERR_BUFFERTOOSMALL)
        strText.Format(L"FNERR_BUFFERTOOSMALL:%i Bytes needed, %i Bytes available", static_cast<int>(nRequired),
                       static_cast<int>(nAvailable));
    else
        strText.Format(L"UNKNOWN ERROR CODE:%i", static_cast<int>(dwError));
    return strText;
}

// A path list for the shell's file operations: the path and two NULs.
std::wstring ShellPathList(const CString& strPath)
{
    std::wstring list = strPath.Str();
    list.push_back(L'\0');
    return list; // c_str() adds the second
}

} // namespace

void CLumetraDlg::OnDateiOffnen()
{
    DebugTrace(L"MAIN_OnDateiOffnen::Init");
    CFECFileDialog dialog(FileFilters::ForOpenMedia(m_pSettings->m_pFileAssocs, m_pLanguage), kOpenFilesFlags, this);
    DebugTrace(L"MAIN_OnDateiOffnen::Dlg_DoModal");
    const INT_PTR nResult = dialog.DoModal();
    // Read right after the dialog returns. A cancel gives 0, which is traced as "UNKNOWN ERROR
    // CODE:0".
    const DWORD dwError = ::CommDlgExtendedError();
    if (nResult == IDOK)
    {
        DebugTrace(L"MAIN_OnDateiOffnen::Dlg_Ok");
        std::list<CString> paths;
        // GetNextPathName advances the position, which becomes null after the last chosen file.
        for (POSITION position = dialog.GetStartPosition(); position;)
        {
            const CString strPath = dialog.GetNextPathName(position);
            DebugTrace(L"MAIN_OnDateiOffnen::GetNextPathName[" + strPath + L"]");
            paths.push_back(strPath);
        }
        // Only a single chosen file may be a list; several are played as
        // they are, whatever their type.
        bool bGivenUp = false;
        // If loading the single file as a list was given up, nothing is opened at all. Otherwise a
        // file that is not a list becomes a one-entry playlist.
        if (paths.size() == 1 && LoadPlaylistShowingWait(paths.front(), &bGivenUp))
            UpdatePlaylistCommands(TRUE);
        else if (!bGivenUp)
            CreatePlaylist(paths);
    }
    else
    {
        DebugTrace(L"MAIN_OnDateiOffnen::Dlg_Failed");
        // With FNERR_BUFFERTOOSMALL, the first two bytes of the file buffer hold the size the
        // dialog needed, and nMaxFile is the size it had.
        DebugTrace(L"MAIN_OnDateiOffnen::CommDlgExtendedError[" +
                   CommonDialogErrorText(dwError, *reinterpret_cast<const WORD*>(dialog.m_ofn.lpstrFile),
                                         dialog.m_ofn.nMaxFile) +
                   L"]");
    }
    DebugTrace(L"MAIN_OnDateiOffnen::Return");
}

// Returns true only when the list loaded. pbGivenUp may be null. It is set when a web list was
// abandoned, either before fetching because the wait was already given up, or during the fetch, or
// because a quit is pending.
bool CLumetraDlg::LoadPlaylistShowingWait(const CString& strPath, bool* pbGivenUp)
{
    bool bGivenUp = false;
    bool bLoaded = false;
    if (IsWebAddress(strPath) && IsWaitGivenUp())
    {
        bGivenUp = true;
    }
    else
    {
        // A list from the web keeps the window busy until it arrives.
        CWaitCursor waitCursor;
        CWaitScope wait(*this);
        WebListResult fetched = WebListResult::Ok;
        // The callback lets the loader poll whether the user has given up waiting, while the fetch
        // is still running.
        bLoaded = LoadPlaylist(m_Playlist, strPath, &fetched, [this] { return IsWaitGivenUp(); }) != 0;
        bGivenUp = !bLoaded && (IsWebListGivenUp(fetched) || IsQuitPending());
    }
    if (pbGivenUp)
        *pbGivenUp = bGivenUp;
    return bLoaded;
}

// An empty path leaves the list untouched and returns -1. Otherwise the new entry's position is
// returned, and the commands are refreshed without opening anything.
int CLumetraDlg::AddFileToPlaylist(CString strPath)
{
    if (strPath.IsEmpty())
        return -1;
    const int nPosition = m_Playlist.AddEntry(strPath);
    UpdatePlaylistCommands(FALSE);
    return nPosition;
}

void CLumetraDlg::ClearPlaylist()
{
    m_Playlist.Clear();
    // With the file name empty, UpdatePlaylistCommands greys out Save.
    m_Playlist.SetFileName(L"");
    UpdatePlaylistCommands(FALSE);
}

void CLumetraDlg::OnPlaylistOeffnen()
{
    // Runs through RunModalDialog so that in full screen the dialog comes above the video. IDOK is
    // returned only to satisfy its INT_PTR signature.
    RunModalDialog([&] {
        m_PlaylistDlg.OpenPlaylist();
        return INT_PTR{IDOK};
    });
}

void CLumetraDlg::OnPlaylistEditor()
{
    ShowPlaylistWindow(true);
}

void CLumetraDlg::ShowPlaylistWindow(bool bShow)
{
    // Without a created playlist window, both showing and hiding do nothing.
    if (!m_PlaylistDlg.m_hWnd)
        return;
    if (bShow)
    {
        m_PlaylistDlg.ShowWindow(SW_SHOW);
        ::SetForegroundWindow(m_PlaylistDlg.m_hWnd);
        ::SetActiveWindow(m_PlaylistDlg.m_hWnd);
    }
    else
    {
        m_PlaylistDlg.ShowWindow(SW_HIDE);
    }
}

void CLumetraDlg::HidePlaylistWindow()
{
    ShowPlaylistWindow(false);
}

void CLumetraDlg::TogglePlaylistWindow()
{
    ShowPlaylistWindow(!(m_PlaylistDlg.m_hWnd && m_PlaylistDlg.IsWindowVisible()));
}

void CLumetraDlg::OnPlaylistSpeichern()
{
    SavePlaylistOrTell(m_Playlist, m_pLanguage, m_hWnd);
}

void CLumetraDlg::OnPlaylistSpeichernunter()
{
    RunModalDialog([&] {
        m_PlaylistDlg.SaveAs();
        return INT_PTR{IDOK};
    });
}

void CLumetraDlg::OnPlaylistErstertitel()
{
    OpenPlaylistItem(1);
}

void CLumetraDlg::OnPlaylistLetztertitel()
{
    // Positions start at 1, so the count is the last position.
    OpenPlaylistItem(static_cast<unsigned int>(m_Playlist.GetCount()));
}

void CLumetraDlg::OnPlaylistVorherigertitel()
{
    StepPlaylistTitle(-1);
}

void CLumetraDlg::OnPlaylistNaechstertitel()
{
    StepPlaylistTitle(+1);
}

// With at most one entry there is no list to move in: the neighbouring file
// of the folder opens instead. Positions 0 and past the end wrap.
void CLumetraDlg::StepPlaylistTitle(int nDirection)
{
    const int nCurrent = m_Playlist.GetCurrentIndex();
    if (!m_Playlist.HasMoreThanOneEntry())
    {
        OpenNeighbourFile(nDirection > 0);
        return;
    }
    const int nCount = m_Playlist.GetCount();
    int nPosition = nCurrent + nDirection;
    if (m_pSettings->m_bPlaylistShuffle)
    {
        do
        {
            // Scales rand() into 1..nCount without a modulo, using 64-bit arithmetic so the
            // product cannot overflow. For example, with nCount 5, rand() 0 gives 1 and rand()
            // RAND_MAX gives 5. The loop rerolls a hit on the current entry, and it ends because
            // at least two entries exist here.
            nPosition = static_cast<int>(static_cast<long long>(nCount) * std::rand() / (RAND_MAX + 1LL)) + 1;
        } while (nPosition == nCurrent);
    }
    OpenPlaylistItem(static_cast<unsigned int>(nPosition));
}

void CLumetraDlg::OnPlaylistShuffle()
{
    // The stored flag is an integer; its new value is the opposite of the old one, and the menu
    // check is set to match.
    const bool bOn = m_pSettings->m_bPlaylistShuffle == 0;
    CheckMenuItemBoth(bOn ? MF_CHECKED : MF_UNCHECKED, IDM_PLAYLIST_SHUFFLE);
    m_pSettings->m_bPlaylistShuffle = bOn ? 1 : 0;
}

void CLumetraDlg::OnFileStreaming()
{
    StreamingDlg dialog;
    // Only a confirmed dialog turns its address into a new playlist.
    if (RunModalDialog([&] { return dialog.DoModal(); }) == IDOK)
        CreatePlaylist(dialog.m_strUrl);
}

// A copy of the open media file; the shell shows its own progress and errors.
void CLumetraDlg::OnFileSaveAs()
{
    // Only a media file opened by the file engine can be copied; a DVD cannot.
    if (!m_pFFmpeg)
        return;
    CFileDialog dialog(FALSE, nullptr, m_strMediaName, OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST,
                       FileFilters::ForAllFiles(m_pLanguage), this);
    if (dialog.DoModal() != IDOK)
        return;
    // The wide strings stay in scope while the shell reads the pointers into them.
    const std::wstring from = ShellPathList(m_strSourcePath);
    const std::wstring to = ShellPathList(dialog.GetPathName());
    SHFILEOPSTRUCTW operation = {};
    operation.hwnd = m_hWnd;
    operation.wFunc = FO_COPY;
    operation.pFrom = from.c_str();
    operation.pTo = to.c_str();
    // The shell asks no further questions, since the save dialog has already asked about
    // overwriting.
    operation.fFlags = FOF_NOCONFIRMATION;
    ::SHFileOperationW(&operation);
}

bool CLumetraDlg::OnPlaylistNotice(WPARAM nCode, LPARAM lParam)
{
    // Returns false for unknown codes so the caller can handle them elsewhere.
    switch (nCode)
    {
    case kNoticePlayCurrent:
        // Reopens the entry at the playlist's current index.
        OpenPlaylistItem(static_cast<unsigned int>(m_Playlist.GetCurrentIndex()));
        return true;
    case kNoticeMouseActivity:
        if (m_pMedia)
            NoteMouseActivity();
        return true;
    case kNoticePlaylistChanged:
        // The message's lParam decides whether the first entry is opened.
        UpdatePlaylistCommands(static_cast<BOOL>(lParam));
        return true;
    default:
        return false;
    }
}

// One dropped file may be a list; several files or folders become the
// playlist as they are.
void CLumetraDlg::OnDropFiles(HDROP hDrop)
{
    std::list<CString> paths = GetDroppedNames(hDrop);
    // Released before the opening, which may take long.
    ::DragFinish(hDrop);

    bool bGivenUp = false;
    // A single dropped folder opens as a disc folder before any attempt to read it as a list.
    // bGivenUp can only be set by the list attempt.
    if (paths.size() == 1 && IsFolder(paths.front()))
        OpenDiscFolder(paths.front());
    else if (paths.size() == 1 && LoadPlaylistShowingWait(paths.front(), &bGivenUp))
        UpdatePlaylistCommands(TRUE);
    else if (!bGivenUp)
        CreatePlaylist(paths);
}
