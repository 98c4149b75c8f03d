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
    return m_pTail && CPlaylistEntry::s_nCount != 0;
}

int CPlaylist::AddEntry(const CString& path)
{
    if (path.IsEmpty())
        return -1;
    m_pTail = new CPlaylistEntry(path, m_pTail);
    if (!m_pHead)
        m_pHead = m_pTail;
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
}

CPlaylistEntry* CPlaylist::FindEntry(int id) const
{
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
    if (entry == m_pHead)
        m_pHead = entry->m_pNext;
    if (entry == m_pTail)
        m_pTail = entry->m_pPrev;
    entry->Unlink();
    if (!m_pTail)
        m_pHead = nullptr;
}

CPlaylistEntry* CPlaylist::EntryAt(int position) const
{
    if (position < 1 || !m_pHead)
        return nullptr;
    CPlaylistEntry* entry = m_pHead;
    for (int n = 1; entry && n < position; ++n)
        entry = entry->m_pNext;
    return entry;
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
    return m_pHead->m_pNext ? m_pHead->m_pNext->CountToId(2, id) : 0;
}

int CPlaylist::GetCurrentIndex() const
{
    return HasEntries() ? IndexOfId(m_nCurrentId) : 0;
}

void CPlaylist::SetCurrentIndex(int position)
{
    const CPlaylistEntry* entry = EntryAt(position);
    m_nCurrentId = entry ? entry->m_nId : 0;
    RefreshListView();
}

void CPlaylist::SetCurrentId(int id)
{
    m_nCurrentId = id;
    RefreshListView();
}

void CPlaylist::SetSelected(int id, bool selected)
{
    if (CPlaylistEntry* entry = FindEntry(id))
        entry->m_bSelected = selected ? 1 : 0;
}

bool CPlaylist::MoveEntry(int delta, int id)
{
    CPlaylistEntry* entry = FindEntry(id);
    return entry && MoveEntry(delta, entry);
}

bool CPlaylist::MoveEntry(int delta, CPlaylistEntry* entry)
{
    if (delta == 0 || (delta < 0 && entry == m_pHead) || (delta > 0 && entry == m_pTail))
        return false;
    for (int step = delta < 0 ? -delta : delta; step > 0; --step)
    {
        if (!entry->SwapWithNeighbour(delta))
            break;
    }
    m_pHead = entry;
    while (m_pHead->m_pPrev)
        m_pHead = m_pHead->m_pPrev;
    m_pTail = entry;
    while (m_pTail->m_pNext)
        m_pTail = m_pTail->m_pNext;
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
    for (CPlaylistEntry* entry = end; entry; entry = towardsStart ? entry->m_pNext : entry->m_pPrev)
    {
        if (!entry->m_bSelected)
            continue;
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
    m_pListCtrl->DeleteAllItems();
    if (m_pTail)
        m_pTail->FillListView(*m_pListCtrl, m_nCurrentId);

    if (m_pListCtrl->GetItemCount() == 0)
        return;
    if (m_pListCtrl->GetNextItem(-1, LVNI_SELECTED) < 0)
        m_pListCtrl->SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);

    LVFINDINFOW find = {};
    find.flags = LVFI_PARAM;
    find.lParam = m_nCurrentId;
    const int current = m_pListCtrl->FindItem(find);
    m_pListCtrl->EnsureVisible(current >= 0 ? current : 0, FALSE);
}
