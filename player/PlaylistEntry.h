#pragma once

#include "platform/framework/String.h"

// One playlist entry, a node of a doubly linked chain. Unless
// m_bNoChainDelete is set, an entry owns its older neighbour: deleting the
// newest entry deletes the whole chain.
class CPlaylistEntry
{
public:
    // Links the new entry after previousTail (null for an empty chain) and
    // gives it the next id of the run.
    CPlaylistEntry(const CString& path, CPlaylistEntry* previousTail);
    ~CPlaylistEntry();
    CPlaylistEntry(const CPlaylistEntry&) = delete;
    CPlaylistEntry& operator=(const CPlaylistEntry&) = delete;

    // Joins the two neighbours and deletes this entry alone.
    void Unlink();
    // One place towards position 1 (delta < 0) or towards the end (delta > 0);
    // false when there is no neighbour on that side or delta is 0.
    bool SwapWithNeighbour(int delta);
    // Counts from start along m_pNext; the count at the entry with that id,
    // 0 when the chain ends first.
    int CountToId(int start, int id) const;

    CPlaylistEntry* m_pPrev;
    CPlaylistEntry* m_pNext;
    CString m_strPath;
    int m_bNoChainDelete;
    int m_nId;
    BYTE m_bSelected;

    static int s_nCount;  // entries alive
    static int s_nNextId; // id of the next entry; ids are never reused in a run
};
