#pragma once

#include "platform/framework/String.h"

#include <windows.h>

// Registry of the named sub-menu items of the main window: where each sits in
// the menu bar and in the context menu. A chain of nodes, newest first; every
// lookup is made on the head and takes the first node whose name matches
// without regard to case. Deleting a node deletes the rest of its chain.
class CPopupMenu
{
public:
    enum Side
    {
        MenuBar = 1,
        ContextMenu = 2
    };

    CPopupMenu(CPopupMenu* pNext, const CString& name, HMENU hMenuBarParent, int nMenuBarPos, HMENU hContextMenuParent,
               int nContextMenuPos);
    virtual ~CPopupMenu();
    CPopupMenu(const CPopupMenu&) = delete;
    CPopupMenu& operator=(const CPopupMenu&) = delete;

    // Enables (non-zero) or grays (0) the item in both menus.
    // True when the sub-menu's state in the menu bar changed.
    bool EnablePopup(const wchar_t* name, BOOL enable) const;
    bool IsPopupAt(const wchar_t* name, HMENU hMenu, int nPos) const;
    HMENU GetPopup(const wchar_t* name, int side) const;
    HMENU GetMenuBarPopup(const wchar_t* name) const { return GetPopup(name, MenuBar); }
    bool Find(const wchar_t* name, int& nMenuBarPos, HMENU& hMenuBarParent, int& nContextMenuPos,
              HMENU& hContextMenuParent) const;

    CPopupMenu* m_pNext;
    CString m_strName;
    HMENU m_hMenuBarParent;
    HMENU m_hContextMenuParent;
    int m_nMenuBarPos;
    int m_nContextMenuPos;

private:
    const CPopupMenu* Lookup(const wchar_t* name) const;
};
