/*
 * Keeps the entries in a doubly linked chain from m_pHead to m_pTail, with m_Positions as a lazily
 * built index by position, and tracks the current entry by id. Every change to the chain calls
 * ForgetPositions, so that EntryAt builds the index again. Changes to the current entry redraw the
 * virtual list view through ShowNewCurrentEntry, and full changes through RefreshListView.
 */
#include "player/Playlist.h"

#include "platform/framework/ListCtrl.h"

CPlaylist::CPlaylist()
    : m_pTail(nullptr),
      m_pHead(nullptr),
      m_pListCtrl(nullptr),
      m_nCurrentId(0)
{
}

CPlaylist::~CPlaylist()
{
    delete m_pTail;
}

bool CPlaylist::HasEntries() const
{
    // The count is the entry class's static counter, and it is trusted only while a chain exists.
    return m_pTail && CPlaylistEntry::s_nCount != 0;
}

int CPlaylist::AddEntry(const CString& path)
{
    if (path.IsEmpty())
        return -1;
    // The new entry is linked after the old tail; the first entry also becomes the head.
    m_pTail = new CPlaylistEntry(path, m_pTail);
    if (!m_pHead)
        m_pHead = m_pTail;
    // An index that already exists stays correct by appending the new entry; an empty index is
    // built at the next EntryAt.
    if (!m_Positions.empty())
        m_Positions.push_back(m_pTail);
    return GetCount();
}

void CPlaylist::AddList(const std::list<CString>& paths)
{
    for (const CString& path : paths)
        AddEntry(path);
}

void CPlaylist::Clear()
{
    delete m_pTail;
    m_pTail = nullptr;
    m_pHead = nullptr;
    ForgetPositions();
    ++m_nGeneration;
}

CPlaylistEntry* CPlaylist::FindEntry(int id) const
{
    // Linear search from the tail; an unknown id gives null.
    for (CPlaylistEntry* entry = m_pTail; entry; entry = entry->m_pPrev)
    {
        if (entry->m_nId == id)
            return entry;
    }
    return nullptr;
}

void CPlaylist::RemoveEntry(int id)
{
    CPlaylistEntry* entry = FindEntry(id);
    if (!entry)
        return;
    // Both ends are moved off the entry before it is unlinked; removing the only entry leaves both
    // null.
    if (entry == m_pHead)
        m_pHead = entry->m_pNext;
    if (entry == m_pTail)
        m_pTail = entry->m_pPrev;
    entry->Unlink();
    if (!m_pTail)
        m_pHead = nullptr;
    ForgetPositions();
}

CPlaylistEntry* CPlaylist::EntryAt(int position) const
{
    if (position < 1 || !m_pHead)
        return nullptr;
    if (m_Positions.empty())
    {
        // The index is built here on first use after any change, which is why it is mutable in a
        // const method.
        for (CPlaylistEntry* entry = m_pHead; entry; entry = entry->m_pNext)
            m_Positions.push_back(entry);
    }
    // Position 3 reads m_Positions[2]; a position past the length gives null.
    return static_cast<size_t>(position) <= m_Positions.size() ? m_Positions[position - 1] : nullptr;
}

const CPlaylistEntry* CPlaylist::GetEntry(int position) const
{
    return EntryAt(position);
}

CString CPlaylist::GetPath(int position) const
{
    const CPlaylistEntry* entry = EntryAt(position);
    return entry ? entry->m_strPath : CString();
}

int CPlaylist::GetCount() const
{
    return HasEntries() ? CPlaylistEntry::s_nCount : 0;
}

bool CPlaylist::HasMoreThanOneEntry() const
{
    return HasEntries() && CPlaylistEntry::s_nCount > 1;
}

int CPlaylist::IndexOfId(int id) const
{
    if (!m_pHead)
        return 0;
    if (m_pHead->m_nId == id)
        return 1;
    // The head is position 1, and the rest are counted onward from 2; an id that is not found
    // gives 0.
    return m_pHead->m_pNext ? m_pHead->m_pNext->CountToId(2, id) : 0;
}

int CPlaylist::GetCurrentIndex() const
{
    return HasEntries() ? IndexOfId(m_nCurrentId) : 0;
}

void CPlaylist::SetCurrentIndex(int position)
{
    const CPlaylistEntry* entry = EntryAt(position);
    // A position with no entry leaves no current entry, with id 0 and position 0.
    m_nCurrentId = entry ? entry->m_nId : 0;
    ShowNewCurrentEntry(entry ? position : 0);
}

void CPlaylist::SetCurrentId(int id)
{
    m_nCurrentId = id;
    ShowNewCurrentEntry(GetCurrentIndex());
}

void CPlaylist::SetSelected(int id, bool selected)
{
    if (CPlaylistEntry* entry = FindEntry(id))
        entry->m_bSelected = selected ? 1 : 0;
}

void CPlaylist::SetSelectedAt(int position, bool selected)
{
    // Position 0 marks or unmarks every entry.
    if (position == 0)
    {
        for (CPlaylistEntry* entry = m_pHead; entry; entry = entry->m_pNext)
            entry->m_bSelected = selected ? 1 : 0;
    }
    else if (CPlaylistEntry* entry = EntryAt(position))
    {
        entry->m_bSelected = selected ? 1 : 0;
    }
}

bool CPlaylist::MoveEntry(int delta, int id)
{
    CPlaylistEntry* entry = FindEntry(id);
    return entry && MoveEntry(delta, entry);
}

bool CPlaylist::MoveEntry(int delta, CPlaylistEntry* entry)
{
    // False when there is nothing to move: a zero delta, or the entry already at the end it would
    // move towards.
    if (delta == 0 || (delta < 0 && entry == m_pHead) || (delta > 0 && entry == m_pTail))
        return false;
    for (int step = delta < 0 ? -delta : delta; step > 0; --step)
    {
        if (!entry->SwapWithNeighbour(delta))
            break;
    }
    // The swaps may have changed which entry is at either end, so both ends are found again by
    // walking from the moved entry.
    m_pHead = entry;
    while (m_pHead->m_pPrev)
        m_pHead = m_pHead->m_pPrev;
    m_pTail = entry;
    while (m_pTail->m_pNext)
        m_pTail = m_pTail->m_pNext;
    ForgetPositions();
    return true;
}

bool CPlaylist::MoveSelectedEntries(int delta)
{
    if (delta == 0)
        return false;
    // Walked against the direction of the move, so that a block of selected
    // entries moves one place as a block.
    const bool towardsStart = delta < 0;
    CPlaylistEntry* const end = towardsStart ? m_pHead : m_pTail;
    bool moved = false;
    // With A B C D and B, C selected, delta -1: B moves before A, then C, met after A, also moves
    // before A, giving B C A D.
    for (CPlaylistEntry* entry = end; entry; entry = towardsStart ? entry->m_pNext : entry->m_pPrev)
    {
        if (!entry->m_bSelected)
            continue;
        // A selected entry already at that end stops the walk, so no selected entry passes
        // another.
        if (entry == (towardsStart ? m_pHead : m_pTail))
            return moved;
        moved = MoveEntry(delta, entry) || moved;
    }
    return moved;
}

void CPlaylist::RefreshListView()
{
    if (!m_pListCtrl)
        return;
    CListCtrl& list = *m_pListCtrl;
    const int count = GetCount();

    // The rows come from the entries as they are drawn: setting the count
    // is the whole refill, whatever the length of the list.
    m_bFillingListView = true;
    list.SetItemCount(count);
    // Row -1 clears the selection and focus of every row before the marks are applied again.
    list.SetItemState(-1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    bool focusGiven = false;
    int index = 0;
    for (const CPlaylistEntry* entry = m_pHead; entry && index < count; entry = entry->m_pNext, ++index)
    {
        if (!entry->m_bSelected)
            continue;
        // The focus goes to the topmost selected item.
        list.SetItemState(index, LVIS_SELECTED | (focusGiven ? 0 : LVIS_FOCUSED), LVIS_SELECTED | LVIS_FOCUSED);
        focusGiven = true;
    }
    if (count > 0 && !focusGiven)
    {
        list.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        // With nothing selected, the first row is selected and the head is marked too, so the list
        // and the entries agree.
        m_pHead->m_bSelected = 1;
    }
    m_bFillingListView = false;

    list.Invalidate();
    if (count > 0)
    {
        const int current = GetCurrentIndex();
        // Rows are 0-based and positions 1-based; with no current entry the first row is shown.
        list.EnsureVisible(current > 0 ? current - 1 : 0, FALSE);
    }
}

// Only the play icon moves: the rows in view are drawn again (the list asks
// for no others), and the new current one is scrolled into view. A list
// view that does not show the whole list yet is refilled instead.
void CPlaylist::ShowNewCurrentEntry(int position)
{
    if (!m_pListCtrl)
        return;
    CListCtrl& list = *m_pListCtrl;
    const int count = GetCount();
    // A different row count means entries were added or removed since the last refill.
    if (list.GetItemCount() != count)
    {
        RefreshListView();
        return;
    }
    if (count == 0)
        return;
    // As in RefreshListView, one row is always kept selected, and the flag stops that selection
    // from being copied back as a user change.
    if (list.GetNextItem(-1, LVNI_SELECTED) < 0)
    {
        m_bFillingListView = true;
        list.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        m_pHead->m_bSelected = 1;
        m_bFillingListView = false;
    }
    list.Invalidate(FALSE);
    list.EnsureVisible(position > 0 ? position - 1 : 0, FALSE);
}
