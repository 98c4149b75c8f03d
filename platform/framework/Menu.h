#pragma once

#include "platform/framework/String.h"

#include <windows.h>

class CWnd;

// A menu handle, owned when the object loaded or created it (or took it with
// Attach): the menu is destroyed with the object unless Detach gave it away.
class CMenu
{
public:
    CMenu() = default;
    ~CMenu();
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;

    HMENU m_hMenu = nullptr;
    operator HMENU() const { return m_hMenu; }

    BOOL LoadMenu(UINT resourceId);
    BOOL CreatePopupMenu();
    BOOL Attach(HMENU hMenu);
    HMENU Detach();
    BOOL DestroyMenu();

    HMENU GetSubMenu(int pos) const;
    int GetMenuItemCount() const;
    UINT GetMenuItemID(int pos) const;
    UINT GetMenuState(UINT item, UINT flags) const;
    CString GetMenuString(UINT item, UINT flags) const;

    // Previous state, or (UINT)-1 when there is no such item.
    UINT CheckMenuItem(UINT item, UINT flags);
    UINT EnableMenuItem(UINT item, UINT flags);
    BOOL DeleteMenu(UINT item, UINT flags);

    BOOL TrackPopupMenu(UINT flags, int x, int y, CWnd* owner) const;
};
