// The settings dialog in every built-in language: each page shows the
// language's texts and none of them is cut off at the template's sizes.

#include "tests/settings/SettingsFixture.h"

#include "core/FileAssocs.h"
#include "tests/support/BuiltInLanguages.h"

#include <cstring>
#include <set>

namespace
{

// Returns the window class name, cut to 63 characters by the buffer; CutOffTexts compares it with
// "Button", "Static" and "ComboBox" to choose how to measure a control.
std::wstring ClassOf(HWND hWnd)
{
    wchar_t name[64] = {};
    GetClassNameW(hWnd, name, ARRAYSIZE(name));
    return name;
}

// Goes through CString so the failure texts can be streamed into gtest messages as UTF-8.
std::string Utf8(const std::wstring& text)
{
    return CString(text.c_str()).ToUtf8();
}

// Measures in the control's own font, as it draws.
class CTextMeasure
{
public:
    // Takes the control's DC and selects the font the control reports through WM_GETFONT. A
    // control that has no font set returns null and is measured in the stock GUI font. The old
    // font is kept so the destructor can put it back before the DC is released.
    explicit CTextMeasure(HWND hControl)
        : m_hControl(hControl),
          m_hDC(GetDC(hControl))
    {
        const HFONT hFont = reinterpret_cast<HFONT>(SendMessageW(hControl, WM_GETFONT, 0, 0));
        m_hOldFont = static_cast<HFONT>(SelectObject(m_hDC, hFont ? hFont : GetStockObject(DEFAULT_GUI_FONT)));
    }
    ~CTextMeasure()
    {
        SelectObject(m_hDC, m_hOldFont);
        ReleaseDC(m_hControl, m_hDC);
    }
    // Copies are deleted because each copy would restore the font and release the same DC a second
    // time.
    CTextMeasure(const CTextMeasure&) = delete;
    CTextMeasure& operator=(const CTextMeasure&) = delete;

    // One line; the accelerator's "&" takes no room.
    int Width(const std::wstring& text) const
    {
        RECT rc = {0, 0, 0, 0};
        // DT_CALCRECT only measures: it widens rc from zero to the text's one-line extent and
        // draws nothing.
        DrawTextW(m_hDC, text.c_str(), static_cast<int>(text.size()), &rc, DT_SINGLELINE | DT_CALCRECT);
        return rc.right - rc.left;
    }

    // Wrapped at word breaks into the width: the size the text needs.
    SIZE Wrapped(const std::wstring& text, int nWidth) const
    {
        RECT rc = {0, 0, nWidth, 0};
        // With DT_WORDBREAK the given width limits the lines and only the bottom is computed; the
        // right edge can still grow past nWidth when one word is wider than that, so callers check
        // cx as well as cy.
        DrawTextW(m_hDC, text.c_str(), static_cast<int>(text.size()), &rc, DT_WORDBREAK | DT_CALCRECT);
        return {rc.right - rc.left, rc.bottom - rc.top};
    }

private:
    HWND m_hControl;
    HDC m_hDC;
    HFONT m_hOldFont = nullptr;
};

// Room the control itself takes from its width before the text.
const int kButtonMargin = 8;    // two edges and the focus rectangle's gap
const int kGroupBoxMargin = 16; // the frame's indent on both sides of the title

// Texts of a dialog's visible controls that do not fit their rectangles.
std::vector<std::string> CutOffTexts(HWND hDialog)
{
    std::vector<std::string> cut;
    // Walks only the dialog's direct children. Controls inside a child window are not visited, so
    // the test calls this once for the dialog and once for each page.
    for (HWND hChild = GetWindow(hDialog, GW_CHILD); hChild; hChild = GetWindow(hChild, GW_HWNDNEXT))
    {
        // Controls the dialog hides are skipped, so their texts never count as cut off.
        if (!IsWindowVisible(hChild))
            continue;
        RECT rc = {};
        GetClientRect(hChild, &rc);
        const int nWidth = rc.right - rc.left;
        const int nHeight = rc.bottom - rc.top;
        const std::wstring text = WindowText(hChild);
        const std::wstring kind = ClassOf(hChild);
        const LONG style = GetWindowLongW(hChild, GWL_STYLE);
        // One measure per control, so each control is measured in its own font and its DC is
        // released at the end of the iteration.
        const CTextMeasure measure(hChild);
        // A line such as "Cancel needs 62 of 50": the control's text, then the pixels it needs and
        // the pixels it has.
        const auto report = [&](int nNeeded, int nHave) {
            cut.push_back(Utf8(text) + " needs " + std::to_string(nNeeded) + " of " + std::to_string(nHave));
        };

        if (kind == L"Button" && !text.empty())
        {
            const LONG type = style & BS_TYPEMASK;
            if (type == BS_AUTOCHECKBOX || type == BS_CHECKBOX || type == BS_AUTORADIOBUTTON || type == BS_RADIOBUTTON)
            {
                // Check boxes and radio buttons draw their box (SM_CXMENUCHECK wide) and a 4-pixel
                // gap before the text; with a 13-pixel box and 60 pixels of text the control needs
                // 77.
                const int nNeeded = GetSystemMetrics(SM_CXMENUCHECK) + 4 + measure.Width(text);
                if (nNeeded > nWidth)
                    report(nNeeded, nWidth);
            }
            else if (type == BS_GROUPBOX)
            {
                const int nNeeded = measure.Width(text) + kGroupBoxMargin;
                if (nNeeded > nWidth)
                    report(nNeeded, nWidth);
            }
            else if (style & BS_MULTILINE)
            {
                // Multiline buttons wrap inside the width less kButtonMargin and lose 4 pixels of
                // height to their edges.
                const SIZE size = measure.Wrapped(text, nWidth - kButtonMargin);
                if (size.cx > nWidth - kButtonMargin || size.cy > nHeight - 4)
                    report(size.cy, nHeight - 4);
            }
            else
            {
                const int nNeeded = measure.Width(text) + kButtonMargin;
                if (nNeeded > nWidth)
                    report(nNeeded, nWidth);
            }
        }
        else if (kind == L"Static" && !text.empty())
        {
            // Statics that do not wrap (SS_LEFTNOWORDWRAP), and those with SS_CENTERIMAGE, are
            // checked as a single line; all other statics are checked wrapped into both their
            // width and their height.
            if ((style & SS_TYPEMASK) == SS_LEFTNOWORDWRAP || (style & SS_CENTERIMAGE))
            {
                const int nNeeded = measure.Width(text);
                if (nNeeded > nWidth)
                    report(nNeeded, nWidth);
            }
            else
            {
                const SIZE size = measure.Wrapped(text, nWidth);
                if (size.cx > nWidth || size.cy > nHeight)
                    report(size.cy, nHeight);
            }
        }
        else if (kind == L"ComboBox")
        {
            // The closed box shows the chosen item beside its arrow.
            const int nRoom = nWidth - GetSystemMetrics(SM_CXVSCROLL) - 6;
            // Every item is measured, not just the chosen one, because any item can become the
            // selection. The room is the width less the arrow and 6 pixels: 120 - 17 - 6 = 97.
            const int nCount = static_cast<int>(SendMessageW(hChild, CB_GETCOUNT, 0, 0));
            for (int i = 0; i < nCount; ++i)
            {
                wchar_t item[256] = {};
                // Items of 256 characters or more are skipped rather than copied into the fixed
                // buffer.
                if (SendMessageW(hChild, CB_GETLBTEXTLEN, i, 0) >= static_cast<LRESULT>(ARRAYSIZE(item)))
                    continue;
                SendMessageW(hChild, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(item));
                const int nNeeded = measure.Width(item);
                if (nNeeded > nRoom)
                    cut.push_back(Utf8(item) + " needs " + std::to_string(nNeeded) + " of " + std::to_string(nRoom));
            }
        }
    }
    return cut;
}

// Tree items whose text runs past the tree's right edge, all expanded.
std::vector<std::string> CutOffTreeItems(HWND hTree)
{
    std::vector<std::string> cut;
    RECT client = {};
    GetClientRect(hTree, &client);
    std::vector<HTREEITEM> items;
    for (HTREEITEM item = TreeView_GetRoot(hTree); item; item = TreeView_GetNextSibling(hTree, item))
    {
        // Expanding makes the children visible, so TVM_GETITEMRECT can return rectangles for them.
        // Only roots and their direct children are collected.
        TreeView_Expand(hTree, item, TVE_EXPAND);
        items.push_back(item);
        for (HTREEITEM child = TreeView_GetChild(hTree, item); child; child = TreeView_GetNextSibling(hTree, child))
            items.push_back(child);
    }
    // The tree gives itself a horizontal scroll bar when an item is wider.
    if (GetWindowLongW(hTree, GWL_STYLE) & WS_HSCROLL)
        cut.push_back("the tree scrolls sideways");
    for (HTREEITEM item : items)
    {
        // The item goes in where its rectangle comes out.
        RECT rc = {};
        std::memcpy(&rc, &item, sizeof(item));
        // wParam TRUE asks for the rectangle of the label text alone, so rc.right is where the
        // text ends. A zero return means no rectangle is available, and the item is skipped.
        if (!SendMessageW(hTree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&rc)))
            continue;
        if (rc.right > client.right)
        {
            wchar_t text[256] = {};
            TVITEMW tvi = {};
            tvi.mask = TVIF_TEXT;
            tvi.hItem = item;
            tvi.pszText = text;
            tvi.cchTextMax = ARRAYSIZE(text);
            TreeView_GetItem(hTree, &tvi);
            cut.push_back(Utf8(text) + " ends at " + std::to_string(rc.right) + " of " + std::to_string(client.right));
        }
    }
    return cut;
}

// Each instance receives one built-in language resource id as its parameter.
class SettingsLanguages : public SettingsDialogFixture, public ::testing::WithParamInterface<int>
{};

TEST_P(SettingsLanguages, EveryPageSpeaksTheLanguageAndNoTextIsCutOff)
{
    const int id = GetParam();
    // The language is loaded before OpenDialog so the dialog is built with its texts.
    ASSERT_EQ(language.LoadResource(id), S_OK);
    OpenDialog();

    EXPECT_EQ(WindowText(dialog->m_hWnd), std::wstring(language.GetString(L"IDD_SETTINGS_DIALOG", L"ID_CAPTION")));
    EXPECT_EQ(WindowText(GetDlgItem(dialog->m_hWnd, IDC_BUTTON_ABBRECHEN)),
              std::wstring(language.GetString(L"IDD_SETTINGS_DIALOG", L"IDC_BUTTON_ABBRECHEN")));
    for (const std::string& text : CutOffTexts(dialog->m_hWnd))
        ADD_FAILURE() << "settings dialog: " << text;
    for (const std::string& text : CutOffTreeItems(Tree()))
        ADD_FAILURE() << "category tree: " << text;

    // mask is the file-type category Select needs for the file-associations page and is 0 for the
    // other pages. sampleId names the control whose text must match the section's string.
    const struct
    {
        UINT templateId;
        int mask;
        const wchar_t* section; // null: the page is not translated
        int sampleId;           // a control with a text of the section
    } pages[] = {
        {IDD_SETTINGS_GENERAL, 0, L"IDD_SETTINGS_GENERAL", IDC_GENERAL_POWER},
        {IDD_SETTINGS_VIDEO, 0, L"IDD_SETTINGS_VIDEO", IDC_VIDEO_TITLE_DISPLAYDEVICE},
        {IDD_SETTINGS_LANGUAGE, 0, nullptr, 0},
        {IDD_SETTINGS_FILEASSOCS, FILEASSOC_VIDEO, L"IDD_SETTINGS_FILEASSOCS", IDC_BUTTON_STANDARD_SETTINGS},
        {IDD_SETTINGS_PLAYBACK, 0, L"IDD_SETTINGS_PLAYBACK", IDC_PLAYBACK_TITLE_PLAYDELAY},
        {IDD_SETTINGS_DVD, 0, L"IDD_SETTINGS_DVD", IDC_DVD_ENABLE_SUBTITLES_BY_DEFAULT},
    };
    for (const auto& page : pages)
    {
        Select(page.templateId, page.mask);
        ASSERT_NE(dialog->GetPage(), nullptr) << page.templateId;
        const HWND hPage = dialog->GetPage()->m_hWnd;
        // The language page has no section, so only its layout is checked.
        if (page.section)
        {
            // GetDefineName turns the control id into the key name that the section's string is
            // stored under.
            const CString strName = language.GetDefineName(page.sampleId);
            EXPECT_EQ(WindowText(GetDlgItem(hPage, page.sampleId)),
                      std::wstring(language.GetString(page.section, strName)))
                << strName.ToUtf8();
        }
        const CString strTitle = language.GetDefineName(static_cast<int>(page.templateId));
        for (const std::string& text : CutOffTexts(hPage))
            ADD_FAILURE() << strTitle.ToUtf8() << ": " << text;
        // The dialog's own controls are checked again after each page is selected, and failures
        // are labelled with the page's define name.
        for (const std::string& text : CutOffTexts(dialog->m_hWnd))
            ADD_FAILURE() << strTitle.ToUtf8() << " title: " << text;
    }
}

// One instance per id in kBuiltInLanguageIds, named "Id" plus the number, so id 7 would be
// reported as Id7.
INSTANTIATE_TEST_SUITE_P(All, SettingsLanguages, ::testing::ValuesIn(kBuiltInLanguageIds),
                         [](const ::testing::TestParamInfo<int>& info) { return "Id" + std::to_string(info.param); });

class SettingsLanguagePage : public SettingsDialogFixture
{};

// The language page lists every built-in language by its own name.
TEST_F(SettingsLanguagePage, LanguagePageListsEveryBuiltInLanguage)
{
    OpenDialog();
    Select(IDD_SETTINGS_LANGUAGE);
    const HWND hList = GetDlgItem(dialog->GetPage()->m_hWnd, IDC_LANGUAGELIST);
    for (int id : kBuiltInLanguageIds)
    {
        // Fresh tables for each language, so every name is read from that language's own [File]
        // Language entry.
        CLanguageTables tables;
        ASSERT_EQ(tables.LoadResource(id), S_OK) << id;
        const CString strName = tables.GetString(L"File", L"Language");
        // FindListRow gives a negative row when no row has the text.
        EXPECT_GE(FindListRow(hList, strName), 0) << strName.ToUtf8();
    }
}

} // namespace
