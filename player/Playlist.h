#pragma once

#include "player/PlaylistEntry.h"

#include <list>
#include <vector>

class CListCtrl;

// The player's one playlist. Positions are 1-based; the current entry is kept
// by id, so it survives moves and refills, and a removed current entry simply
// leaves no current position.
class CPlaylist
{
public:
    CPlaylist();
    ~CPlaylist();
    CPlaylist(const CPlaylist&) = delete;
    CPlaylist& operator=(const CPlaylist&) = delete;

    // The new position (the new length); -1 for an empty path.
    int AddEntry(const CString& path);
    void AddList(const std::list<CString>& paths);
    // Deletes every entry; file name, current id and list view stay.
    void Clear();
    // Raised by every Clear: a step through the list (next, previous) that
    // waited across a new list is not for that one.
    unsigned int GetGeneration() const { return m_nGeneration; }
    void RemoveEntry(int id);

    void SetFileName(const CString& name) { m_strFileName = name; }
    CString GetFileName() const { return m_strFileName; }

    // "" when there is no entry at that position.
    CString GetPath(int position) const;
    int GetCount() const;
    bool HasMoreThanOneEntry() const;
    // 0 when the list is empty or the current entry is gone.
    int GetCurrentIndex() const;
    int IndexOfId(int id) const;
    int GetCurrentId() const { return m_nCurrentId; }
    // Both refresh the list view.
    void SetCurrentIndex(int position);
    void SetCurrentId(int id);
    void SetSelected(int id, bool selected);

    bool MoveEntry(int delta, int id);
    // Moves every selected entry one step of delta, a block as a block; stops
    // at once when a selected entry is already at that end.
    bool MoveSelectedEntries(int delta);

    // The list view is virtual: it asks for the rows it shows (the list
    // control answers from GetEntry), so a refill sets only the number of
    // rows and the selection, and a new current entry redraws two rows.
    void RefreshListView();
    // The entry at that position, null when none; no walk along the chain.
    const CPlaylistEntry* GetEntry(int position) const;
    // True while a refill sets the list view's selection from the entries:
    // the list's change notices must not be mirrored back meanwhile.
    bool IsFillingListView() const { return m_bFillingListView; }
    // The selection mark by position, as the list view reports its rows;
    // position 0 stands for every entry.
    void SetSelectedAt(int position, bool selected);

    CPlaylistEntry* m_pTail;
    CString m_strFileName;
    CPlaylistEntry* m_pHead;
    CListCtrl* m_pListCtrl; // set by the playlist window once it exists
    int m_nCurrentId;

private:
    bool HasEntries() const;
    CPlaylistEntry* EntryAt(int position) const;
    CPlaylistEntry* FindEntry(int id) const;
    bool MoveEntry(int delta, CPlaylistEntry* entry);
    void ShowNewCurrentEntry(int position);
    void ForgetPositions() { m_Positions.clear(); }

    // Entries by position - 1, made again after any change of the chain.
    mutable std::vector<CPlaylistEntry*> m_Positions;
    bool m_bFillingListView = false;
    unsigned int m_nGeneration = 0;
};
