/*
 * Holds one menu handle and forwards each menu call to the matching Win32 function with it.
 * LoadMenu, CreatePopupMenu and Attach fill the handle only while it is empty, so a held menu is
 * never overwritten and lost. DestroyMenu and Detach empty it again, and the destructor destroys
 * whatever is still held.
 */
#include "platform/framework/Menu.h"

#include "platform/framework/Wnd.h"

CMenu::~CMenu()
{
    DestroyMenu();
}

BOOL CMenu::LoadMenu(UINT resourceId)
{
    if (m_hMenu)
        return FALSE;
    // The null module handle names the executable, so the resource is loaded from the program's
    // own image.
    m_hMenu = ::LoadMenuW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(resourceId));
    return m_hMenu != nullptr;
}

BOOL CMenu::CreatePopupMenu()
{
    if (m_hMenu)
        return FALSE;
    m_hMenu = ::CreatePopupMenu();
    return m_hMenu != nullptr;
}

BOOL CMenu::Attach(HMENU hMenu)
{
    if (m_hMenu || !hMenu)
        return FALSE;
    m_hMenu = hMenu;
    return TRUE;
}

HMENU CMenu::Detach()
{
    HMENU hMenu = m_hMenu;
    m_hMenu = nullptr;
    return hMenu;
}

BOOL CMenu::DestroyMenu()
{
    if (!m_hMenu)
        return FALSE;
    const BOOL destroyed = ::DestroyMenu(m_hMenu);
    // The handle is cleared even when DestroyMenu fails, so the destructor never tries a second
    // time.
    m_hMenu = nullptr;
    return destroyed;
}

HMENU CMenu::GetSubMenu(int pos) const
{
    return ::GetSubMenu(m_hMenu, pos);
}

int CMenu::GetMenuItemCount() const
{
    return ::GetMenuItemCount(m_hMenu);
}

UINT CMenu::GetMenuItemID(int pos) const
{
    return ::GetMenuItemID(m_hMenu, pos);
}

UINT CMenu::GetMenuState(UINT item, UINT flags) const
{
    return ::GetMenuState(m_hMenu, item, flags);
}

CString CMenu::GetMenuString(UINT item, UINT flags) const
{
    // With no buffer, GetMenuStringW returns the text length without its terminator, so 0 or less
    // means no text or no item.
    const int length = ::GetMenuStringW(m_hMenu, item, nullptr, 0, flags);
    if (length <= 0)
        return CString();
    CString text;
    ::GetMenuStringW(m_hMenu, item, text.GetBuffer(length + 1), length + 1, flags);
    text.ReleaseBuffer();
    return text;
}

UINT CMenu::CheckMenuItem(UINT item, UINT flags)
{
    return static_cast<UINT>(::CheckMenuItem(m_hMenu, item, flags));
}

UINT CMenu::EnableMenuItem(UINT item, UINT flags)
{
    return static_cast<UINT>(::EnableMenuItem(m_hMenu, item, flags));
}

BOOL CMenu::DeleteMenu(UINT item, UINT flags)
{
    return ::DeleteMenu(m_hMenu, item, flags);
}

BOOL CMenu::TrackPopupMenu(UINT flags, int x, int y, CWnd* owner) const
{
    return ::TrackPopupMenu(m_hMenu, flags, x, y, 0, owner ? owner->m_hWnd : nullptr, nullptr);
}
