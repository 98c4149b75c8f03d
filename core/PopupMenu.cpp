/*
 * Keeps a newest-first chain of nodes, each recording where one named sub-menu sits in the menu
 * bar and in the context menu. Every query goes through Lookup starting from the node it is called
 * on, so callers use the head.
 */
#include "core/PopupMenu.h"

CPopupMenu::CPopupMenu(CPopupMenu* pNext, const CString& name, HMENU hMenuBarParent, int nMenuBarPos,
                       HMENU hContextMenuParent, int nContextMenuPos)
    : m_pNext(pNext),
      m_strName(name),
      m_hMenuBarParent(hMenuBarParent),
      m_hContextMenuParent(hContextMenuParent),
      m_nMenuBarPos(nMenuBarPos),
      m_nContextMenuPos(nContextMenuPos)
{
}

CPopupMenu::~CPopupMenu()
{
    // Unlinked one by one, so a long chain does not recurse.
    CPopupMenu* node = m_pNext;
    while (node != nullptr)
    {
        CPopupMenu* next = node->m_pNext;
        // Without this, the deleted node would free the rest of the chain itself, and this loop
        // would then delete those nodes a second time.
        node->m_pNext = nullptr;
        delete node;
        node = next;
    }
}

const CPopupMenu* CPopupMenu::Lookup(const wchar_t* name) const
{
    if (name == nullptr)
        return nullptr;
    for (const CPopupMenu* node = this; node != nullptr; node = node->m_pNext)
    {
        if (node->m_strName.CompareNoCase(name) == 0)
            return node;
    }
    return nullptr;
}

bool CPopupMenu::EnablePopup(const wchar_t* name, BOOL enable) const
{
    const CPopupMenu* node = Lookup(name);
    if (node == nullptr)
        return false;
    const UINT flags = MF_BYPOSITION | (enable ? MF_ENABLED : MF_GRAYED);
    bool changed = false;
    if (node->m_hMenuBarParent != nullptr)
    {
        const int previous = EnableMenuItem(node->m_hMenuBarParent, node->m_nMenuBarPos, flags);
        // EnableMenuItem returns the previous state, or -1 when no item sits at that position. For
        // example, an item that was grayed and is now enabled gives true != false, so changed is
        // true; enabling an item that is already enabled gives false.
        changed = previous != -1 && ((previous & MF_GRAYED) != 0) != !enable;
    }
    if (node->m_hContextMenuParent != nullptr)
        EnableMenuItem(node->m_hContextMenuParent, node->m_nContextMenuPos, flags);
    return changed;
}

bool CPopupMenu::IsPopupAt(const wchar_t* name, HMENU hMenu, int nPos) const
{
    const CPopupMenu* node = Lookup(name);
    if (node == nullptr || hMenu == nullptr)
        return false;
    return (node->m_hMenuBarParent == hMenu && node->m_nMenuBarPos == nPos) ||
           (node->m_hContextMenuParent == hMenu && node->m_nContextMenuPos == nPos);
}

HMENU CPopupMenu::GetPopup(const wchar_t* name, int side) const
{
    const CPopupMenu* node = Lookup(name);
    if (node == nullptr)
        return nullptr;
    // A side other than MenuBar or ContextMenu, or a side whose parent is null, gives null.
    if (side == MenuBar && node->m_hMenuBarParent != nullptr)
        return GetSubMenu(node->m_hMenuBarParent, node->m_nMenuBarPos);
    if (side == ContextMenu && node->m_hContextMenuParent != nullptr)
        return GetSubMenu(node->m_hContextMenuParent, node->m_nContextMenuPos);
    return nullptr;
}

bool CPopupMenu::Find(const wchar_t* name, int& nMenuBarPos, HMENU& hMenuBarParent, int& nContextMenuPos,
                      HMENU& hContextMenuParent) const
{
    const CPopupMenu* node = Lookup(name);
    if (node == nullptr)
        return false;
    nMenuBarPos = node->m_nMenuBarPos;
    hMenuBarParent = node->m_hMenuBarParent;
    nContextMenuPos = node->m_nContextMenuPos;
    hContextMenuParent = node->m_hContextMenuParent;
    return true;
}
