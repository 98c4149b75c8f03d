#pragma once

#include <windows.h>

class CLanguageTables;
class CPopupMenu;
class CToolBarButtons;

// Run-time translation of the resource texts from the loaded language. A null
// language table translates nothing.

// Caption from the section's "ID_CAPTION", direct children by the resource-id
// name of their control id; empty or missing texts keep the template's text.
void TranslateDialog(HWND hDialog, const CLanguageTables* pLanguage, const wchar_t* section);

// Both menus from every "MainMenu" section, then the clear-recent-files item.
// pPopups may be null (no named sub-menus).
void TranslateMenus(HMENU hContextMenu, HMENU hMenuBar, const CLanguageTables* pLanguage, const CPopupMenu* pPopups);

// Renames the named sub-menu item in the menu bar and the context menu;
// false when the name is not registered or there is no registry.
bool SetPopupText(const CPopupMenu* pPopups, const wchar_t* name, const wchar_t* text);

// Tip texts from the "ToolBar" sections into the button table, then every
// button's tool registered again with the tool-tip control.
void TranslateToolBar(CToolBarButtons* pButtons, HWND hToolTip, HWND hToolBar, const CLanguageTables* pLanguage);

void TranslateMenusAndToolBar(HMENU hContextMenu, HMENU hMenuBar, const CLanguageTables* pLanguage,
                              const CPopupMenu* pPopups, CToolBarButtons* pButtons, HWND hToolTip, HWND hToolBar,
                              HWND hMainWnd);
