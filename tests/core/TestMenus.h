#pragma once

#include <windows.h>

// Appends a new sub-menu with that text to the menu and returns it; the
// menu owns it.
inline HMENU AppendSubMenu(HMENU hMenu, const wchar_t* text, UINT flags = 0)
{
    HMENU hSubMenu = CreatePopupMenu();
    AppendMenuW(hMenu, MF_POPUP | flags, reinterpret_cast<UINT_PTR>(hSubMenu), text);
    return hSubMenu;
}
