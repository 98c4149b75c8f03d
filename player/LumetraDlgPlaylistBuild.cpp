#include "player/LumetraDlg.h"

#include "core/Allgemein.h"
#include "core/FileAddress.h"
#include "engines/WebAddress.h"
#include "player/MediaCommands.h"
#include "resources/resource.h"

#include <optional>
#include <vector>

void CLumetraDlg::CreatePlaylist(CString strPath)
{
    DebugTrace(L"MAIN_CreatePlaylist::Init(Single)");
    // A "file://" address given as a stream names a file here too.
    strPath = LocalPathOfFileAddress(strPath);
    if (IsWebAddress(strPath))
    {
        ReplacePlaylist();
        m_Playlist.AddEntry(strPath);
    }
    else if (const std::optional<std::vector<CString>> paths = FindMatchingFiles(strPath))
    {
        ReplacePlaylist();
        for (const CString& path : *paths)
            m_Playlist.AddEntry(path);
    }
    m_Playlist.SetCurrentIndex(1);
    UpdatePlaylistCommands(TRUE);
    DebugTrace(L"MAIN_CreatePlaylist::Return");
}

void CLumetraDlg::CreatePlaylist(std::list<CString>& paths)
{
    DebugTrace(L"MAIN_CreatePlaylist::Init(Multiple files)");
    if (FillPlaylist(paths))
        UpdatePlaylistCommands(TRUE);
    DebugTrace(L"MAIN_CreatePlaylist::Return");
}

bool CLumetraDlg::FillPlaylist(std::list<CString>& paths)
{
    CAllgemein::SortStringList(paths);
    CString strCount;
    strCount.Format(L"MAIN_CreatePlaylist::FilesCount[%i]", static_cast<int>(paths.size()));
    DebugTrace(strCount);
    if (paths.empty())
        return false;
    ReplacePlaylist();
    m_Playlist.AddList(paths);
    m_Playlist.SetCurrentIndex(1);
    return true;
}

// A new list is no longer the one a list file held: keeping that file's
// name would let Save overwrite it with the new entries.
void CLumetraDlg::ReplacePlaylist()
{
    m_Playlist.Clear();
    m_Playlist.SetFileName(L"");
}

void CLumetraDlg::UpdatePlaylistCommands(BOOL bOpenFirst)
{
    m_Playlist.RefreshListView();
    // An empty playlist forgets its file, with or without its window.
    if (m_Playlist.GetCount() == 0)
        m_Playlist.SetFileName(L"");
    if (m_PlaylistDlg.m_hWnd)
        m_PlaylistDlg.UpdateButtonStates();
    EnableMenuItemBoth(m_Playlist.GetFileName().IsEmpty() ? MF_GRAYED : MF_ENABLED, IDM_PLAYLIST_SPEICHERN);

    const bool bHasEntries = m_Playlist.GetCount() != 0;
    SetToolBarButtonEnabled(IDTBB_PREVTRACKCHAPTER, bHasEntries);
    SetToolBarButtonEnabled(IDTBB_NEXTTRACKCHAPTER, bHasEntries);
    for (UINT nCommand : kPlaylistEntryCommands)
        EnableMenuItemBoth(bHasEntries ? MF_ENABLED : MF_GRAYED, nCommand);

    if (bOpenFirst)
        OpenPlaylistItem(1);
}
