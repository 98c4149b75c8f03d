/*
 * Applies a loaded language table to the live user interface. Dialogs get their caption and
 * control texts, and the menu bar and context menu get their item texts. The tool-bar table gets
 * its tip texts, and then each button is registered again with the tool-tip control. A menu entry
 * is tried first as a named sub-menu through the popup registry, then as a command id found by
 * define name. TranslateMenusAndToolBar runs the menu pass before the tool-bar pass and redraws
 * the menu bar last.
 */
#include "core/Translation.h"

#include "core/LanguageTables.h"
#include "core/PopupMenu.h"
#include "core/ToolBarButtons.h"

#include <commctrl.h>

namespace
{

// Command of the menu bar that clears the recent-files list.
constexpr UINT kClearRecentFilesCommand = 58000;

// Changes only the text, so check marks, graying and sub-menus stay.
BOOL SetMenuItemText(HMENU hMenu, UINT item, BOOL byPosition, const CString& text)
{
    // A null menu handle returns FALSE without calling the API, so callers may pass a parent or
    // menu they do not have.
    if (hMenu == nullptr)
        return FALSE;
    MENUITEMINFOW info = {};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_STRING;
    // The const_cast only satisfies the non-const field of MENUITEMINFOW, since MIIM_STRING sets
    // the text and the menu keeps its own copy.
    info.dwTypeData = const_cast<wchar_t*>(text.GetString());
    return SetMenuItemInfoW(hMenu, item, byPosition, &info);
}

// Entries of every section of that name, from the newest section and entry on.
template <typename Visit> void ForEachEntry(const CLanguageTables& language, const wchar_t* section, Visit visit)
{
    // Every section whose name matches case-insensitively is visited, not only the first one. When
    // a key occurs more than once, the entry visited last sets the final text.
    for (const CLanguageSection* s = language.GetSections(); s != nullptr; s = s->m_pNext)
    {
        if (s->m_strName.CompareNoCase(section) != 0)
            continue;
        for (const CLanguageEntry* e = s->m_pEntries; e != nullptr; e = e->m_pNext)
            visit(*e);
    }
}

} // namespace

void TranslateDialog(HWND hDialog, const CLanguageTables* pLanguage, const wchar_t* section)
{
    if (hDialog == nullptr || pLanguage == nullptr || section == nullptr)
        return;
    const CString caption = pLanguage->GetString(section, L"ID_CAPTION");
    if (!caption.IsEmpty())
        SetWindowTextW(hDialog, caption);

    // Only direct children are walked, first child then its siblings, so controls nested inside a
    // child window keep their text.
    for (HWND child = GetWindow(hDialog, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT))
    {
        // The numeric control id is mapped back to its resource-id name, which is the key in the
        // section. Ids with no known name are skipped.
        const CString name = pLanguage->GetDefineName(GetDlgCtrlID(child));
        if (name.IsEmpty())
            continue;
        const CString text = pLanguage->GetString(section, name);
        if (!text.IsEmpty())
            SetWindowTextW(child, text);
    }
}

bool SetPopupText(const CPopupMenu* pPopups, const wchar_t* name, const wchar_t* text)
{
    int menuBarPos = 0, contextMenuPos = 0;
    HMENU menuBarParent = nullptr, contextMenuParent = nullptr;
    // Find reports the item as a parent menu plus a position in each menu, so both renames address
    // it by position. Only whether the name was registered decides the result, not whether the
    // renames succeed.
    if (pPopups == nullptr || !pPopups->Find(name, menuBarPos, menuBarParent, contextMenuPos, contextMenuParent))
        return false;
    SetMenuItemText(menuBarParent, menuBarPos, TRUE, text);
    SetMenuItemText(contextMenuParent, contextMenuPos, TRUE, text);
    return true;
}

void TranslateMenus(HMENU hContextMenu, HMENU hMenuBar, const CLanguageTables* pLanguage, const CPopupMenu* pPopups)
{
    if (pLanguage == nullptr)
        return;
    ForEachEntry(*pLanguage, L"MainMenu", [&](const CLanguageEntry& entry) {
        // Menus show a backslash-n as written; only tabs (before shortcuts) apply.
        CString text = entry.m_strValue;
        text.Replace(L"\\t", L"\t");
        // A key registered as a sub-menu name is renamed there and is not also tried as a command
        // name.
        if (SetPopupText(pPopups, entry.m_strKey, text))
            return;
        // Otherwise the key is a define name whose value is the menu command id. A negative result
        // means the name is unknown, and the entry is ignored.
        const int command = pLanguage->FindDefine(entry.m_strKey);
        if (command < 0)
            return;
        SetMenuItemText(hMenuBar, command, FALSE, text);
        SetMenuItemText(hContextMenu, command, FALSE, text);
    });
    // This runs after the sections, so the item shows the DELLIST text even when a MainMenu entry
    // named its command.
    SetMenuItemText(hMenuBar, kClearRecentFilesCommand, FALSE, pLanguage->Code(L"DELLIST"));
}

void TranslateToolBar(CToolBarButtons* pButtons, HWND hToolTip, HWND hToolBar, const CLanguageTables* pLanguage)
{
    if (pButtons == nullptr || pLanguage == nullptr)
        return;
    // The button table is updated even when the window handles are missing, so later text lookups
    // still see the translation.
    ForEachEntry(*pLanguage, L"ToolBar",
                 [&](const CLanguageEntry& entry) { pButtons->SetText(entry.m_strKey, entry.m_strValue); });
    if (hToolTip == nullptr || hToolBar == nullptr)
        return;

    const int count = static_cast<int>(SendMessageW(hToolBar, TB_BUTTONCOUNT, 0, 0));
    for (int i = 0; i < count; ++i)
    {
        TBBUTTON button = {};
        // Separators carry no tip and are skipped, as are positions that TB_GETBUTTON cannot read.
        if (!SendMessageW(hToolBar, TB_GETBUTTON, i, reinterpret_cast<LPARAM>(&button)) ||
            (button.fsStyle & TBSTYLE_SEP))
            continue;
        // TB_GETITEMRECT takes an index, so the command id is turned back into one. The tip itself
        // is matched through button.dwData against each table button's image index.
        const LRESULT index = SendMessageW(hToolBar, TB_COMMANDTOINDEX, button.idCommand, 0);
        RECT rect = {};
        SendMessageW(hToolBar, TB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&rect));
        // The tool bar relays the mouse to the tip control (TB_SETTOOLTIPS),
        // which copies the text when the tool is added.
        CString tip = pButtons->GetTextByImage(static_cast<int>(button.dwData));

        // The tool is keyed by the tool-bar window and the command id. The same key first deletes
        // the old tool and then adds it again with the new rectangle and text.
        TOOLINFOW tool = {};
        tool.cbSize = TTTOOLINFOW_V2_SIZE;
        tool.hwnd = hToolBar;
        tool.uId = button.idCommand;
        SendMessageW(hToolTip, TTM_ACTIVATE, FALSE, 0);
        SendMessageW(hToolTip, TTM_DELTOOL, 0, reinterpret_cast<LPARAM>(&tool));
        tool.rect = rect;
        tool.lpszText = const_cast<wchar_t*>(tip.GetString());
        SendMessageW(hToolTip, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&tool));
        SendMessageW(hToolTip, TTM_UPDATE, 0, 0);
        SendMessageW(hToolTip, TTM_ACTIVATE, TRUE, 0);
    }
}

void TranslateMenusAndToolBar(HMENU hContextMenu, HMENU hMenuBar, const CLanguageTables* pLanguage,
                              const CPopupMenu* pPopups, CToolBarButtons* pButtons, HWND hToolTip, HWND hToolBar,
                              HWND hMainWnd)
{
    TranslateMenus(hContextMenu, hMenuBar, pLanguage, pPopups);
    TranslateToolBar(pButtons, hToolTip, hToolBar, pLanguage);
    // Menu-bar text changes do not show until the bar is redrawn, so DrawMenuBar comes after both
    // passes.
    if (hMainWnd != nullptr)
        DrawMenuBar(hMainWnd);
}
