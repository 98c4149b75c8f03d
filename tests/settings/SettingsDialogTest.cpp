/*
 * Tests the settings dialog through the fixture's modeless window. Each test opens it with
 * OpenDialog, picks pages through the tree with Select, drives controls with ClickButton and
 * PressKey, and then reads the fixture's application settings. The dialog edits its own working
 * copy: OK copies back only the families whose changed flag a page set, and Cancel or Esc copies
 * nothing. The last test calls CSettingsDialog::CopyEditedSettings directly, with no window, to
 * pin down which families are copied and the resulting order of the file-type list.
 */
#include "tests/settings/SettingsFixture.h"

#include "core/Allgemein.h"
#include "tests/support/AssocFakes.h"

namespace
{

using SettingsDialogWindow = SettingsDialogFixture;

TEST_F(SettingsDialogWindow, OpensOnGeneralAndEachCategoryShowsItsTranslatedPage)
{
    OpenDialog();
    EXPECT_EQ(WindowText(dialog->m_hWnd), L"Settings");
    EXPECT_EQ(WindowText(GetDlgItem(dialog->m_hWnd, IDC_BUTTON_ABBRECHEN)), L"&Cancel");
    ASSERT_NE(nullptr, dialog->GetPage());
    EXPECT_EQ(dialog->GetPage()->GetTemplateId(), static_cast<UINT>(IDD_SETTINGS_GENERAL));
    // Category titles carry a leading space, so every expected title includes it.
    EXPECT_EQ(Title(), L" General");
    EXPECT_EQ(WindowText(PageItem(IDC_GENERAL_INSTANCE)), L"Don't allow multiple instances");

    // The page fills the room under the title down to the tree's bottom.
    RECT rcPage = {};
    RECT rcTree = {};
    RECT rcTitle = {};
    GetWindowRect(dialog->GetPage()->m_hWnd, &rcPage);
    GetWindowRect(Tree(), &rcTree);
    GetWindowRect(GetDlgItem(dialog->m_hWnd, IDC_TXT_CATEGORY), &rcTitle);
    EXPECT_EQ(rcPage.top, rcTitle.bottom);
    EXPECT_EQ(rcPage.bottom, rcTree.bottom);
    EXPECT_EQ(rcPage.left, rcTitle.left);
    EXPECT_EQ(rcPage.right, rcTitle.right);

    // A page is found by template plus mask, because the three file-association pages share one
    // template and differ only by FILEASSOC mask; nTranslatedId 0 means only the title, visibility
    // and child style are checked for that page.
    const struct
    {
        UINT nTemplate;
        int nMask;
        const wchar_t* pszTitle;
        int nTranslatedId;
        const wchar_t* pszText;
    } pages[] = {
        {IDD_SETTINGS_VIDEO, 0, L" Video", IDC_VIDEO_TITLE_DISPLAYDEVICE, L"Device display in fullscreen mode"},
        {IDD_SETTINGS_LANGUAGE, 0, L" Language", 0, nullptr},
        {IDD_SETTINGS_FILEASSOCS, FILEASSOC_VIDEO, L" File Associations - Video", IDC_BUTTON_STANDARD_SETTINGS,
         L"Restore all file associations (Video, Audio, Lumetra)"},
        {IDD_SETTINGS_FILEASSOCS, FILEASSOC_AUDIO, L" File Associations - Audio", 0, nullptr},
        {IDD_SETTINGS_FILEASSOCS, FILEASSOC_PLAYLIST, L" File Associations - Playlist", 0, nullptr},
        {IDD_SETTINGS_PLAYBACK, 0, L" Playback", IDC_PLAYBACK_TITLE_PLAYDELAY, L"Playback delay - Ctrl+playback key"},
        {IDD_SETTINGS_DVD, 0, L" DVD", IDC_DVD_ENABLE_SUBTITLES_BY_DEFAULT, L"Enable subtitles by default"},
        {IDD_SETTINGS_DREAMBOX, 0, L" Dreambox", 0, nullptr},
        {IDD_SETTINGS_VDR, 0, L" VDR", 0, nullptr},
    };
    for (const auto& page : pages)
    {
        SCOPED_TRACE(page.pszTitle);
        Select(page.nTemplate, page.nMask);
        ASSERT_NE(nullptr, dialog->GetPage());
        EXPECT_EQ(dialog->GetPage()->GetTemplateId(), page.nTemplate);
        EXPECT_TRUE(IsWindowVisible(dialog->GetPage()->m_hWnd));
        // The page must sit inside the dialog as a child window, not float as its own popup.
        EXPECT_TRUE(GetWindowLongPtrW(dialog->GetPage()->m_hWnd, GWL_STYLE) & WS_CHILD);
        EXPECT_EQ(Title(), page.pszTitle);
        if (page.nTranslatedId)
        {
            EXPECT_EQ(WindowText(PageItem(page.nTranslatedId)), page.pszText);
        }
    }

    // The two parent items leave the page and title as they are.
    CSettingsPage* pShown = dialog->GetPage();
    // These two tree items are parents without a page of their own, so selecting them must keep
    // the last page shown (VDR, from the loop above) and its title.
    for (const wchar_t* pszParent : {L"File Associations", L"Streaming"})
    {
        HTREEITEM hItem = TreeView_GetRoot(Tree());
        // Only root-level items are walked, by sibling links, comparing at most 63 characters of
        // text; a parent that is not found leaves hItem null and the ASSERT stops the test.
        while (hItem && dialog->GetPage())
        {
            wchar_t text[64] = {};
            TVITEMW item = {};
            item.mask = TVIF_TEXT;
            item.hItem = hItem;
            item.pszText = text;
            item.cchTextMax = 64;
            TreeView_GetItem(Tree(), &item);
            if (std::wstring(text) == pszParent)
                break;
            hItem = TreeView_GetNextSibling(Tree(), hItem);
        }
        ASSERT_NE(nullptr, hItem);
        TreeView_SelectItem(Tree(), hItem);
        // Pumping lets any messages the selection posted run before the page and title are
        // checked.
        PumpMessages();
        EXPECT_EQ(dialog->GetPage(), pShown);
        EXPECT_EQ(Title(), L" VDR");
    }
}

TEST_F(SettingsDialogWindow, EditsSurviveSwitchingPagesAndOkCopiesOnlyWhatThePagesEdited)
{
    settings.m_bSingleInstanceMode = 1;
    OpenDialog();
    // With m_bSingleInstanceMode 1 the click unchecks the box; switching to DVD and back shows
    // that the unchecked state lives on in the working copy.
    ClickButton(dialog->GetPage()->m_hWnd, IDC_GENERAL_INSTANCE);
    Select(IDD_SETTINGS_DVD);
    ClickButton(dialog->GetPage()->m_hWnd, IDC_DVD_ENABLE_SUBTITLES_BY_DEFAULT);
    Select(IDD_SETTINGS_GENERAL);
    EXPECT_EQ(static_cast<UINT>(BST_UNCHECKED), IsDlgButtonChecked(dialog->GetPage()->m_hWnd, IDC_GENERAL_INSTANCE));
    // Nothing reaches the application settings before OK.
    EXPECT_EQ(1, settings.m_bSingleInstanceMode);
    EXPECT_EQ(0, settings.m_bGeneralChanged);

    // Meanwhile the main window moves itself and goes compact.
    settings.m_nWindowPosX = 321;
    settings.m_bCompactView = 1;
    ClickButton(dialog->m_hWnd, IDC_BUTTON_OK);
    EXPECT_FALSE(IsWindowVisible(dialog->m_hWnd));
    EXPECT_EQ(0, settings.m_bSingleInstanceMode);
    EXPECT_EQ(1, settings.m_bEnableSubtitlesByDefault);
    EXPECT_EQ(1, settings.m_bGeneralChanged);
    EXPECT_EQ(1, settings.m_bDvdChanged);
    // The video page was never edited, so its family is not flagged and nothing of it is copied.
    EXPECT_EQ(0, settings.m_bVideoChanged);
    EXPECT_EQ(321, settings.m_nWindowPosX);
    EXPECT_EQ(1, settings.m_bCompactView);
}

TEST_F(SettingsDialogWindow, CancelEscAndEnterInsidePagesLeaveTheSettingsAlone)
{
    // Snapshot of the extension-to-flags map, compared after Esc to prove the added type was
    // dropped.
    const auto typesBefore = FileTypes(settings);
    OpenDialog();

    // Enter and Esc in a control of each kind of page close nothing.
    const struct
    {
        UINT nTemplate;
        int nMask;
        int nControl;
    } controls[] = {
        {IDD_SETTINGS_GENERAL, 0, IDC_GENERAL_POWER},
        {IDD_SETTINGS_PLAYBACK, 0, IDC_PLAYBACK_PLAYBACKDELAY},
        {IDD_SETTINGS_LANGUAGE, 0, IDC_LANGUAGELIST},
        {IDD_SETTINGS_FILEASSOCS, FILEASSOC_AUDIO, IDC_LIST_FILEASSOCS},
    };
    // For each kind of page, Enter and Esc with focus inside a control must neither close the
    // dialog nor switch or hide the page.
    for (const auto& control : controls)
    {
        SCOPED_TRACE(control.nTemplate);
        Select(control.nTemplate, control.nMask);
        CSettingsPage* pPage = dialog->GetPage();
        const HWND hControl = GetDlgItem(pPage->m_hWnd, control.nControl);
        SetFocus(hControl);
        PressKey(hControl, VK_RETURN);
        PressKey(hControl, VK_ESCAPE);
        EXPECT_TRUE(IsWindowVisible(dialog->m_hWnd));
        EXPECT_EQ(dialog->GetPage(), pPage);
        EXPECT_TRUE(IsWindowVisible(pPage->m_hWnd));
    }
    // Enter on the language page loaded nothing and stored nothing.
    EXPECT_EQ(language.m_nResourceId, IDR_LNG_ENGLISH);
    EXPECT_EQ(0, dialog->m_settings.m_bLanguageChanged);

    // Both edits below land only in the working copy; the Esc that follows must discard them, so
    // the file types, both changed flags and the power setting keep their application values.
    Select(IDD_SETTINGS_FILEASSOCS, FILEASSOC_AUDIO);
    SetDlgItemTextW(dialog->GetPage()->m_hWnd, IDC_EDIT_NEWFILEASSOC, L"xyz");
    ClickButton(dialog->GetPage()->m_hWnd, IDC_BUTTON_ADD);
    Select(IDD_SETTINGS_GENERAL);
    ClickButton(dialog->GetPage()->m_hWnd, IDC_GENERAL_POWER);

    // Esc on the dialog itself is Cancel: nothing is copied.
    PressKey(Tree(), VK_ESCAPE);
    EXPECT_FALSE(IsWindowVisible(dialog->m_hWnd));
    EXPECT_EQ(FileTypes(settings), typesBefore);
    EXPECT_EQ(0, settings.m_bFileAssocsChanged);
    EXPECT_EQ(0, settings.m_bGeneralChanged);
    EXPECT_EQ(1, settings.m_bDeactivatePowerManagement);
}

// OK shows the shield only where it will start the elevated registration:
// after a file-type change, on a system with default programs.
TEST_F(SettingsDialogWindow, ShieldAppearsAfterAFileTypeChangeWhereTheSystemHasDefaultPrograms)
{
    // Runs once without and once with a fake association registration; creating the
    // CFakeAssocRegistration object is what makes HasAssociationRegistration report true, as the
    // ASSERT confirms, and it is released at the end of each pass.
    for (const bool bDefaultPrograms : {false, true})
    {
        std::unique_ptr<CFakeAssocRegistration> defaultPrograms;
        if (bDefaultPrograms)
            defaultPrograms = std::make_unique<CFakeAssocRegistration>();
        ASSERT_EQ(CAllgemein::HasAssociationRegistration(), bDefaultPrograms);
        OpenDialog();
        // The timer message is sent by hand so the shield state updates at once; before any
        // file-type change it stays hidden either way.
        dialog->SendMessage(WM_TIMER, ID_Settings_Timer);
        EXPECT_FALSE(dialog->m_bShieldShown) << bDefaultPrograms;

        Select(IDD_SETTINGS_FILEASSOCS, FILEASSOC_VIDEO);
        ClickButton(dialog->GetPage()->m_hWnd, IDC_BUTTON_UNASSOCIATE_CATEGORY);
        dialog->SendMessage(WM_TIMER, ID_Settings_Timer);
        EXPECT_EQ(dialog->m_bShieldShown, bDefaultPrograms);
        // Destroys the dialog so the next pass opens a fresh one against the other registration
        // state.
        TearDown();
    }
}

// The expected order mp3, avi, mkv differs from the order of the AddFileAssociation calls, so this
// pins the order the copy must produce.
TEST(SettingsCopy, OkCopiesTheFlaggedFamiliesAndTheFileTypesInTheirOwnOrder)
{
    CSettings app(0);
    app.AddFileAssociation(L"avi", FILEASSOC_VIDEO);
    app.AddFileAssociation(L"mp3", FILEASSOC_AUDIO);
    app.m_strVideoRenderer = L"Current";
    CSettings working(0);
    app.CopyTo(&working);

    // m_bVideoChanged is never set, so the renderer keeps "Current" in app, while m_nJumpingRange
    // 30 is copied because m_bPlaybackChanged is 1.
    working.m_strVideoRenderer = L"Video Renderer"; // edited, but its family is not flagged
    working.m_nJumpingRange = 30;
    working.m_bPlaybackChanged = 1;
    working.AddFileAssociation(L"mkv", FILEASSOC_VIDEO);
    working.m_bFileAssocsChanged = 1;
    CSettingsDialog::CopyEditedSettings(working, &app);

    EXPECT_EQ(app.m_strVideoRenderer, L"Current");
    EXPECT_EQ(app.m_nJumpingRange, 30);
    std::vector<std::wstring> order;
    for (const CFileAssocs* entry = app.m_pFileAssocs; entry; entry = entry->m_pNext)
        order.push_back(entry->m_strExtension.GetString());
    EXPECT_EQ(order, (std::vector<std::wstring>{L"mp3", L"avi", L"mkv"}));
}

} // namespace
