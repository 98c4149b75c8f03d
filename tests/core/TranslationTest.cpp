/*
 * Tests the functions that put loaded language texts into live Win32 objects: TranslateDialog on a
 * dialog built in memory, TranslateMenus and SetPopupText on a menu bar and a context menu, and
 * TranslateToolBar on a toolbar with a tooltip control. Each test loads INI-style text into
 * CLanguageTables, translates, then reads the texts back from the windows or menus. The dialog and
 * toolbar tests load new text into the same tables for a second pass.
 */
#include "core/LanguageTables.h"
#include "core/PopupMenu.h"
#include "core/ToolBarButtons.h"
#include "core/Translation.h"
#include "resources/resource.h"
#include "tests/core/LanguageText.h"
#include "tests/core/TestMenus.h"
#include "tests/support/DialogTemplateBuilder.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace
{

// ASSERT_EQ inside a helper only ends this function, so a failed load marks the test failed but
// the caller keeps running.
void LoadText(CLanguageTables& tables, const std::string& utf8)
{
    ASSERT_EQ(LoadLanguageText(tables, utf8), S_OK);
}

CString WindowText(HWND hWnd)
{
    // 256 units hold every text these tests set; GetWindowTextW cuts longer text and terminates
    // it.
    wchar_t text[256] = {};
    GetWindowTextW(hWnd, text, 256);
    return text;
}

TEST(TranslateDialog, ReplacesCaptionAndNamedControlsThatHaveText)
{
    DialogTemplateBuilder dialogTemplate(WS_POPUP | WS_CAPTION | DS_MODALFRAME, L"Vorlage", 200, 100);
    short y = 5;
    // Four static controls: 1038 is named twice in the text, IDC_EDIT1 gets an empty value, 4242
    // has no name at all and IDC_BUTTON_STREAM gets a plain value.
    for (auto [id, text] : {std::pair<WORD, const wchar_t*>{1038, L"1038 alt"},
                            {IDC_EDIT1, L"1111 alt"},
                            {4242, L"ohne Namen"},
                            {IDC_BUTTON_STREAM, L"1113 alt"}})
    {
        dialogTemplate.AddControl(L"STATIC", text, id, WS_CHILD | WS_VISIBLE, 5, y, 150, 10);
        y += 12;
    }
    // A dialog procedure that handles nothing is enough, since the modeless dialog is only read.
    HWND hDialog = CreateDialogIndirectParamW(
        GetModuleHandleW(nullptr), dialogTemplate.Get(), nullptr,
        [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0);
    ASSERT_NE(hDialog, nullptr);

    CLanguageTables tables;
    LoadText(tables, "[IDD_TEST]\n"
                     "ID_CAPTION=Test\\tdialog\n"
                     "IDC_VIDEO_EDIT=earlier name\n"
                     "IDC_VIDEO_REPLACE=later name\n"
                     "IDC_EDIT1=\n"
                     "IDC_BUTTON_STREAM=Stream\n");
    // The section name is passed in lower case, so the lookup must ignore case. The \t in the
    // caption value is expected to become a real tab.
    TranslateDialog(hDialog, &tables, L"idd_test");

    EXPECT_EQ(WindowText(hDialog), L"Test\tdialog");
    // IDC_VIDEO_EDIT and IDC_VIDEO_REPLACE are expected to name the same control 1038, and the
    // value applied later wins.
    EXPECT_EQ(WindowText(GetDlgItem(hDialog, 1038)), L"later name");
    // An empty value leaves the control's text alone, and 4242, named nowhere in the section, is
    // not touched either.
    EXPECT_EQ(WindowText(GetDlgItem(hDialog, IDC_EDIT1)), L"1111 alt");
    EXPECT_EQ(WindowText(GetDlgItem(hDialog, 4242)), L"ohne Namen");
    EXPECT_EQ(WindowText(GetDlgItem(hDialog, IDC_BUTTON_STREAM)), L"Stream");

    // Without a caption text, or with an empty one, the caption stays.
    LoadText(tables, "[IDD_TEST]\nID_CAPTION=\n[IDD_OTHER]\nIDC_BUTTON_STREAM=Other\n");
    TranslateDialog(hDialog, &tables, L"IDD_TEST");
    TranslateDialog(hDialog, &tables, L"IDD_OTHER");
    // The section passed by the caller decides the texts, so the IDD_OTHER section can retitle
    // this dialog's button.
    EXPECT_EQ(WindowText(hDialog), L"Test\tdialog");
    EXPECT_EQ(WindowText(GetDlgItem(hDialog, IDC_BUTTON_STREAM)), L"Other");

    // Loading the built-in English resource replaces the text; its IDD_SHUTDOWN section supplies a
    // caption.
    ASSERT_EQ(tables.LoadResource(IDR_LNG_ENGLISH), S_OK);
    TranslateDialog(hDialog, &tables, L"IDD_SHUTDOWN");
    EXPECT_EQ(WindowText(hDialog), L"Shutdown");
    DestroyWindow(hDialog);
}

// Menu bar: "Datei" with Open (checked, grayed) and the named sub-menu
// "Zuletzt" (grayed), "Wiedergabe" with Stop and Screenshot; the context
// menu holds Open, Stop, the same named item and the clear-list command.
class TranslateMenusTest : public testing::Test
{
protected:
    // Popup items cannot be found by command, so the CPopupMenu chain names them by menu and
    // position. IDM_DATEI_ZULETZTGEOEFFNET is position 1 of m_hFile and 2 of m_hContext0.
    // IDM_DATEI is position 0 of the menu bar only.
    void SetUp() override
    {
        m_hMenuBar = CreateMenu();
        m_hFile = AppendSubMenu(m_hMenuBar, L"Datei");
        m_hPlay = AppendSubMenu(m_hMenuBar, L"Wiedergabe");
        AppendMenuW(m_hFile, MF_STRING | MF_CHECKED | MF_GRAYED, IDM_DATEI_OEFFNEN, L"Öffnen");
        m_hRecent = AppendSubMenu(m_hFile, L"Zuletzt", MF_GRAYED);
        AppendMenuW(m_hRecent, MF_STRING, 58000, L"Liste löschen");
        AppendMenuW(m_hPlay, MF_STRING, IDM_WIEDERGABE_STOPP, L"Stopp");
        AppendMenuW(m_hPlay, MF_STRING, IDM_VIDEO_SCREENSHOT, L"Bildschirmfoto");

        m_hContext = CreatePopupMenu();
        m_hContext0 = AppendSubMenu(m_hContext, L"0");
        AppendMenuW(m_hContext0, MF_STRING, IDM_DATEI_OEFFNEN, L"Öffnen");
        AppendMenuW(m_hContext0, MF_STRING, IDM_WIEDERGABE_STOPP, L"Stopp");
        m_hContextRecent = AppendSubMenu(m_hContext0, L"Zuletzt");
        AppendMenuW(m_hContext0, MF_STRING, 58000, L"Liste löschen");

        // The second entry takes the first as its first argument, so m_pPopups ends up holding the
        // IDM_DATEI entry.
        m_pPopups = new CPopupMenu(nullptr, L"IDM_DATEI_ZULETZTGEOEFFNET", m_hFile, 1, m_hContext0, 2);
        m_pPopups = new CPopupMenu(m_pPopups, L"IDM_DATEI", m_hMenuBar, 0, nullptr, 0);
    }
    void TearDown() override
    {
        delete m_pPopups;
        // DestroyMenu also destroys the sub-menus, so only the two top-level menus are destroyed
        // here.
        DestroyMenu(m_hMenuBar);
        DestroyMenu(m_hContext);
    }

    static CString ItemText(HMENU hMenu, UINT item, UINT flag)
    {
        wchar_t text[128] = {};
        GetMenuStringW(hMenu, item, text, 128, flag);
        return text;
    }

    HMENU m_hMenuBar = nullptr, m_hFile = nullptr, m_hPlay = nullptr, m_hRecent = nullptr;
    HMENU m_hContext = nullptr, m_hContext0 = nullptr, m_hContextRecent = nullptr;
    CPopupMenu* m_pPopups = nullptr;
};

TEST_F(TranslateMenusTest, TranslatesBothMenusKeepingStateAndSubMenus)
{
    CLanguageTables tables;
    // Duplicates decide which value wins: the first IDM_DATEI_OEFFNEN line and the first
    // [MainMenu] section are expected to win. An empty value blanks its item, and a key with no
    // menu item is ignored. \t becomes a tab, while \n stays as written.
    LoadText(tables, "[MainMenu]\n"
                     "IDM_DATEI=&File\n"
                     "IDM_DATEI_OEFFNEN=&Open...\\tINS\n"
                     "IDM_DATEI_OEFFNEN=written later\n"
                     "IDM_DATEI_ZULETZTGEOEFFNET=Recent\\nfiles\n"
                     "IDM_WIEDERGABE_STOPP=earlier section\n"
                     "IDM_VIDEO_SCREENSHOT=\n"
                     "IDM_NOT_DEFINED=nothing\n"
                     "[Code]\n"
                     "DELLIST=Delete list\n"
                     "[MainMenu]\n"
                     "IDM_WIEDERGABE_STOPP=later section\n");
    // The context menu is passed first; both menus get the same text for the same command.
    TranslateMenus(m_hContext, m_hMenuBar, &tables, m_pPopups);

    EXPECT_EQ(ItemText(m_hMenuBar, 0, MF_BYPOSITION), L"&File");
    // Retitling a popup item must keep its sub-menu handle and item count rather than rebuild it.
    EXPECT_EQ(GetSubMenu(m_hMenuBar, 0), m_hFile);
    EXPECT_EQ(GetMenuItemCount(m_hFile), 2);

    EXPECT_EQ(ItemText(m_hMenuBar, IDM_DATEI_OEFFNEN, MF_BYCOMMAND), L"&Open...\tINS");
    EXPECT_EQ(ItemText(m_hContext, IDM_DATEI_OEFFNEN, MF_BYCOMMAND), L"&Open...\tINS");
    const UINT openState = GetMenuState(m_hMenuBar, IDM_DATEI_OEFFNEN, MF_BYCOMMAND);
    // Check and gray state survive the text change.
    EXPECT_TRUE(openState & MF_CHECKED);
    EXPECT_TRUE(openState & MF_GRAYED);

    EXPECT_EQ(ItemText(m_hFile, 1, MF_BYPOSITION), L"Recent\\nfiles");
    EXPECT_EQ(ItemText(m_hContext0, 2, MF_BYPOSITION), L"Recent\\nfiles");
    EXPECT_TRUE(GetMenuState(m_hFile, 1, MF_BYPOSITION) & MF_GRAYED);
    EXPECT_EQ(GetSubMenu(m_hFile, 1), m_hRecent);
    EXPECT_EQ(GetSubMenu(m_hContext0, 2), m_hContextRecent);

    EXPECT_EQ(ItemText(m_hMenuBar, IDM_WIEDERGABE_STOPP, MF_BYCOMMAND), L"earlier section");
    EXPECT_EQ(ItemText(m_hMenuBar, IDM_VIDEO_SCREENSHOT, MF_BYCOMMAND), L"");

    // The clear-list item is translated in the menu bar only.
    EXPECT_EQ(ItemText(m_hRecent, 58000, MF_BYCOMMAND), L"Delete list");
    // DELLIST from [Code] applies to item 58000 under m_hRecent only; the context menu's copy
    // keeps its German text.
    EXPECT_EQ(ItemText(m_hContext0, 58000, MF_BYCOMMAND), L"Liste löschen");
}

TEST_F(TranslateMenusTest, WithoutRegistryOrDelListKey)
{
    CLanguageTables tables;
    // Without a DELLIST key, item 58000 under m_hRecent ends up empty rather than keeping its
    // text. With no popup chain, the bar's Datei stays untranslated.
    LoadText(tables, "[MainMenu]\nIDM_DATEI=&File\nIDM_WIEDERGABE_STOPP=Stop\n");
    TranslateMenus(m_hContext, m_hMenuBar, &tables, nullptr);
    EXPECT_EQ(ItemText(m_hMenuBar, 0, MF_BYPOSITION), L"Datei");
    EXPECT_EQ(ItemText(m_hContext, IDM_WIEDERGABE_STOPP, MF_BYCOMMAND), L"Stop");
    EXPECT_EQ(ItemText(m_hRecent, 58000, MF_BYCOMMAND), L"");

    // SetPopupText returns false with no chain or an unknown name. A known name matches ignoring
    // case and sets the popup item's text directly.
    EXPECT_FALSE(SetPopupText(nullptr, L"IDM_DATEI", L"x"));
    EXPECT_FALSE(SetPopupText(m_pPopups, L"IDM_UNKNOWN", L"x"));
    EXPECT_TRUE(SetPopupText(m_pPopups, L"idm_datei", L"F&ile"));
    EXPECT_EQ(ItemText(m_hMenuBar, 0, MF_BYPOSITION), L"F&ile");
}

class TranslateToolBarTest : public testing::Test
{
protected:
    // A toolbar with an attached tooltip control inside a plain STATIC host. The common control
    // classes are registered before the windows are created.
    void SetUp() override
    {
        INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_BAR_CLASSES};
        InitCommonControlsEx(&controls);
        m_hWnd = CreateWindowExW(0, L"STATIC", L"host", WS_OVERLAPPEDWINDOW, 0, 0, 400, 200, nullptr, nullptr, nullptr,
                                 nullptr);
        m_hToolBar = CreateWindowExW(0, TOOLBARCLASSNAMEW, nullptr, WS_CHILD | WS_VISIBLE | TBSTYLE_FLAT, 0, 0, 0, 0,
                                     m_hWnd, nullptr, nullptr, nullptr);
        m_hToolTip = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, 0, 0, 0, 0, m_hWnd, nullptr,
                                     nullptr, nullptr);
        SendMessageW(m_hToolBar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
        SendMessageW(m_hToolBar, TB_SETTOOLTIPS, reinterpret_cast<WPARAM>(m_hToolTip), 0);
        // The fields follow TBBUTTON order: image, command, state, style, reserved, dwData,
        // string. The dwData values 6, 2 and 33 match the numbers given to m_Buttons.Add, and the
        // tips expected per command follow that pairing.
        TBBUTTON buttons[] = {
            {6, 2119, TBSTATE_ENABLED, BTNS_BUTTON, {}, 6, 0},
            {0, 2117, TBSTATE_ENABLED, BTNS_SEP, {}, 0, 0},
            {2, 2115, TBSTATE_INDETERMINATE, BTNS_BUTTON, {}, 2, 0},
            {3, 2116, TBSTATE_ENABLED, BTNS_BUTTON, {}, 33, 0},
        };
        SendMessageW(m_hToolBar, TB_ADDBUTTONSW, 4, reinterpret_cast<LPARAM>(buttons));

        m_Buttons.Add(L"Open", L"Öffnen...", 6);
        m_Buttons.Add(L"Play", L"Wiedergabe", 2);
        m_Buttons.Add(L"Resume", L"Fortsetzen", 33);
    }
    void TearDown() override { DestroyWindow(m_hWnd); }

    CString TipOf(UINT command) const
    {
        wchar_t text[128] = {};
        TOOLINFOW tool = {};
        tool.cbSize = TTTOOLINFOW_V2_SIZE;
        tool.hwnd = m_hToolBar;
        // Tools are identified by the toolbar window plus the command id as uId.
        tool.uId = command;
        tool.lpszText = text;
        SendMessageW(m_hToolTip, TTM_GETTEXTW, 128, reinterpret_cast<LPARAM>(&tool));
        return text;
    }

    HWND m_hWnd = nullptr, m_hToolBar = nullptr, m_hToolTip = nullptr;
    CToolBarButtons m_Buttons;
};

TEST_F(TranslateToolBarTest, StoresTipsByExactNameAndRegistersEveryButton)
{
    CLanguageTables tables;
    // Keys match only with exact case, so play is ignored. The first Open line wins, Vollbild
    // names no button, and \t stays literal in tooltips.
    LoadText(tables, "[ToolBar]\n"
                     "Open=&Open first\n"
                     "Open=&Open later\n"
                     "play=wrong case\n"
                     "Vollbild=Full screen\n"
                     "Resume=Resume\\tnow\n");
    TranslateToolBar(&m_Buttons, m_hToolTip, m_hToolBar, &tables);

    // A button whose key is missing keeps the text given to Add.
    EXPECT_EQ(m_Buttons.GetText(L"Open"), L"&Open first");
    EXPECT_EQ(m_Buttons.GetText(L"Play"), L"Wiedergabe");
    EXPECT_EQ(m_Buttons.GetText(L"Resume"), L"Resume\\tnow");
    EXPECT_EQ(m_Buttons.GetCount(), 3);

    // Each CToolBarButtons entry gets one tool, including the indeterminate Play button; the
    // separator gets none.
    EXPECT_EQ(SendMessageW(m_hToolTip, TTM_GETTOOLCOUNT, 0, 0), 3);
    EXPECT_EQ(TipOf(2119), L"&Open first");
    EXPECT_EQ(TipOf(2115), L"Wiedergabe");
    EXPECT_EQ(TipOf(2116), L"Resume\\tnow");

    // A second translation replaces the tools instead of adding more.
    LoadText(tables, "[ToolBar]\nPlay=Play\n");
    // Buttons not named in the new text keep their stored text, and the old tools are replaced, so
    // the count stays 3.
    TranslateToolBar(&m_Buttons, m_hToolTip, m_hToolBar, &tables);
    EXPECT_EQ(SendMessageW(m_hToolTip, TTM_GETTOOLCOUNT, 0, 0), 3);
    EXPECT_EQ(TipOf(2115), L"Play");
    EXPECT_EQ(TipOf(2119), L"&Open first");
}

} // namespace
