/*
 * Keeps playlist entries in a doubly linked chain: each new entry is appended after the given tail
 * with the next run-wide id, deleting an unflagged entry deletes every older one in a loop, Unlink
 * removes a single entry and leaves the rest, and SwapWithNeighbour reorders by relinking alone.
 * Positions are found by walking m_pNext with CountToId.
 */
#include "player/PlaylistEntry.h"

int CPlaylistEntry::s_nCount = 0;
int CPlaylistEntry::s_nNextId = 0;

CPlaylistEntry::CPlaylistEntry(const CString& path, CPlaylistEntry* previousTail)
    : m_pPrev(previousTail),
      m_pNext(nullptr),
      m_strPath(path),
      m_bNoChainDelete(0),
      m_nId(s_nNextId++),
      m_bSelected(0)
{
    ++s_nCount;
    if (m_pPrev)
        m_pPrev->m_pNext = this;
}

CPlaylistEntry::~CPlaylistEntry()
{
    if (!m_bNoChainDelete)
    {
        // One entry at a time, not by recursion: a long list must not use up
        // the stack.
        CPlaylistEntry* older = m_pPrev;
        while (older)
        {
            CPlaylistEntry* next = older->m_pPrev;
            // Flagged first, so its own destructor does not walk m_pPrev again and delete the same
            // entries twice.
            older->m_bNoChainDelete = 1;
            delete older;
            older = next;
        }
    }
    --s_nCount;
}

void CPlaylistEntry::Unlink()
{
    // Keeps the destructor from taking the older entries with it.
    m_bNoChainDelete = 1;
    if (m_pPrev)
        m_pPrev->m_pNext = m_pNext;
    if (m_pNext)
        m_pNext->m_pPrev = m_pPrev;
    delete this;
}

bool CPlaylistEntry::SwapWithNeighbour(int delta)
{
    if (delta == 0)
        return false;
    CPlaylistEntry* older = delta < 0 ? m_pPrev : this;
    CPlaylistEntry* newer = delta < 0 ? this : m_pNext;
    if (!older || !newer)
        return false;

    // older and newer trade places: ... a older newer b ... becomes
    // ... a newer older b ...
    CPlaylistEntry* a = older->m_pPrev;
    CPlaylistEntry* b = newer->m_pNext;
    if (a)
        a->m_pNext = newer;
    if (b)
        b->m_pPrev = older;
    newer->m_pPrev = a;
    newer->m_pNext = older;
    older->m_pPrev = newer;
    older->m_pNext = b;
    return true;
}

int CPlaylistEntry::CountToId(int start, int id) const
{
    int count = start;
    // Called on the head with start 1, the third entry's id gives 3.
    for (const CPlaylistEntry* entry = this; entry; entry = entry->m_pNext, ++count)
    {
        if (entry->m_nId == id)
            return count;
    }
    return 0;
}
