/*
 * Drives the settings dialog's pages through SettingsDialogFixture: each test sets the stored
 * settings, opens the dialog, selects a page and works its controls with window messages, then
 * checks the dialog's working copy (dialog->m_settings) and its per-page change flags. Outside
 * dependencies come in through seams: global fake state behind pfnBrowseForFolder, a FakeDisplay
 * for monitors and modes, and a timer that runs queued steps inside the language chooser's modal
 * loop. Some tests call ListMonitors, ListResolutions and ParseLeadingNumber directly, with no
 * dialog. Some tests use the real system: the session's display, a language file written beside
 * the program, and the tool tip windows the pages create.
 */
#include "tests/settings/SettingsFixture.h"

#include <climits>
#include <cstdio>
#include <functional>
#include <utility>

#include "core/Allgemein.h"
#include "tests/core/LanguageText.h"

namespace
{

using SettingsPages = SettingsDialogFixture;

// General page -------------------------------------------------------------

CString g_strChosenFolder;
// FakeBrowseForFolder reads these globals, and each case sets them before its click.
bool g_bFolderChosen = false;
// Nothing here resets it; the one test that reads it expects one call for each of its cases.
int g_nBrowserCalls = 0;

// Stands in for the folder browser: it hands back the preset folder and reports whether it was
// chosen. The path is written even on a cancel, so the page must check the result before using the
// path.
bool FakeBrowseForFolder(HWND, const CString&, CString& strPath)
{
    ++g_nBrowserCalls;
    strPath = g_strChosenFolder;
    return g_bFolderChosen;
}

TEST_F(SettingsPages, GeneralWritesEveryValueOnAnyChange)
{
    // 7 has no entry in the combo, so the combo opens with no selection (CB_ERR), and any
    // write-back then stores Normal (1).
    settings.m_nProcessPriority = 7; // no such entry
    settings.m_nToolBarPos = 1;
    // "bmp" is the combo's entry 1; "jpg" is entry 0, as the later choice shows.
    settings.m_strScreenshotFileType = L"bmp";
    settings.m_bKeepWindowSize = 1;
    settings.m_bCenterWindow = 0;
    OpenDialog();
    HWND hPage = dialog->GetPage()->m_hWnd;
    CSettings& working = dialog->m_settings;
    EXPECT_EQ(ComboEntries(hPage, IDC_PROCESSPRIORITY),
              (std::vector<std::wstring>{L"Idle", L"Normal", L"High", L"Realtime", L"Above normal", L"Below normal"}));
    EXPECT_EQ(ComboSelection(hPage, IDC_PROCESSPRIORITY), CB_ERR);
    EXPECT_EQ(ComboSelection(hPage, IDC_TOOLBARPOS), 1);
    EXPECT_EQ(ComboSelection(hPage, IDC_GENERAL_SNAPSHOTFILETYPE), 1);
    EXPECT_EQ(0, working.m_bGeneralChanged);

    // The working copy is changed directly so the next checks show that one click rewrote every
    // field from the controls, not only the clicked box.
    working.m_nToolBarPos = 0; // shows that a click writes the page's values back
    ClickButton(hPage, IDC_GENERAL_CENTER_WINDOW);
    EXPECT_EQ(1, working.m_bGeneralChanged);
    EXPECT_EQ(1, working.m_bCenterWindow);
    EXPECT_EQ(1, working.m_nProcessPriority); // no selection stores Normal
    EXPECT_EQ(1, working.m_nToolBarPos);
    EXPECT_EQ(working.m_strScreenshotFileType, L"bmp");

    ChooseComboEntry(hPage, IDC_GENERAL_SNAPSHOTFILETYPE, 0);
    EXPECT_EQ(working.m_strScreenshotFileType, L"jpg");
    ChooseComboEntry(hPage, IDC_PROCESSPRIORITY, 4);
    EXPECT_EQ(4, working.m_nProcessPriority);

    // Twice back to the first state still counts as a change.
    working.m_bGeneralChanged = 0;
    // Two clicks restore the first state, but the flag is set on each click and not by comparing
    // against what was stored.
    ClickButton(hPage, IDC_GENERAL_POWER);
    ClickButton(hPage, IDC_GENERAL_POWER);
    EXPECT_EQ(1, working.m_bGeneralChanged);
}

TEST_F(SettingsPages, GeneralStoresABrowsedFolderOnlyWhenItIsAnotherExistingOne)
{
    // The temp folder is used because it exists. GetTempPathW ends it with a backslash, which is
    // trimmed so the string matches the stored form.
    wchar_t szTemp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, szTemp);
    CString strTemp = szTemp;
    strTemp.TrimRight(L'\\');
    settings.m_strScreenshotDirectory = strTemp;
    // Built by hand instead of through OpenDialog so the browse seam is in place before Create
    // builds the pages.
    dialog = std::make_unique<CSettingsDialog>(&language, &settings, nullptr);
    dialog->m_seams.pfnBrowseForFolder = FakeBrowseForFolder;
    ASSERT_TRUE(dialog->Create(IDD_SETTINGS_DIALOG));
    HWND hPage = dialog->GetPage()->m_hWnd;
    CSettings& working = dialog->m_settings;

    CString strUpper = strTemp;
    strUpper.MakeUpper();
    // The cases run in order: the upper-case folder comes last, so it is what the edit shows at
    // the end.
    const struct
    {
        bool bChosen;
        CString strFolder;
        bool bStored;
    } cases[] = {
        {false, L"C:\\windows", false}, // cancelled
        {true, strTemp, false},         // the folder already shown
        {true, strTemp + L"\\no-such-folder", false},
        {true, strUpper, true}, // another letter case is another folder
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.strFolder.GetString());
        g_bFolderChosen = c.bChosen;
        g_strChosenFolder = c.strFolder;
        // Cleared before each click so only that click's effect is checked.
        working.m_bGeneralChanged = 0;
        ClickButton(hPage, IDC_GENERAL_SELECTDIR);
        EXPECT_EQ(c.bStored ? 1 : 0, working.m_bGeneralChanged);
        EXPECT_EQ(working.m_strScreenshotDirectory, c.bStored ? c.strFolder : strTemp);
    }
    // Only a stored folder updates the edit, and the last one stored is strUpper.
    EXPECT_EQ(WindowText(GetDlgItem(hPage, IDC_GENERAL_SNAPSHOTDIR)), strUpper.GetString());
    // One browser call per case, the cancelled case included.
    EXPECT_EQ(g_nBrowserCalls, 4);
}

// Video page ---------------------------------------------------------------

FakeDisplay TwoMonitors()
{
    using M = FakeDisplay;
    // DISPLAY1's mode list holds duplicates, a portrait mode and 1024 x 768 variants with other
    // trailing arguments; a mirroring driver sits between the two monitors.
    FakeDisplay display;
    display.devices = {
        {L"\\\\.\\DISPLAY1",
         L"Adapter A",
         DISPLAY_DEVICE_PRIMARY_DEVICE | DISPLAY_DEVICE_ATTACHED_TO_DESKTOP,
         M::Mode(1920, 1080),
         {M::Mode(800, 600), M::Mode(1024, 768, 16), M::Mode(1024, 768, 32, 75), M::Mode(1024, 768, 32, 60, 1),
          M::Mode(600, 800), M::Mode(1024, 1024), M::Mode(1024, 768), M::Mode(800, 600), M::Mode(1920, 1080)}},
        {L"\\\\.\\DISPLAYV1", L"Mirror", DISPLAY_DEVICE_MIRRORING_DRIVER, M::Mode(1920, 1080), {}},
        {L"\\\\.\\DISPLAY2",
         L"Adapter B",
         DISPLAY_DEVICE_ATTACHED_TO_DESKTOP,
         M::Mode(1280, 1024, 32, 75),
         {M::Mode(1280, 1024, 32, 75), M::Mode(640, 480, 32, 75)}},
    };
    display.monitorOfMainWindow = L"\\\\.\\DISPLAY1";
    return display;
}

TEST(DisplayModes, ListsNonMirroringDevicesAndLandscapeModesLikeTheCurrentOnce)
{
    FakeDisplay display = TwoMonitors();
    const std::vector<CMonitorEntry> monitors = ListMonitors(display);
    // The mirroring driver is left out, so there are two entries. nDevice keeps the index in the
    // full device list: 2 for DISPLAY2, because the mirror is at 1.
    ASSERT_EQ(monitors.size(), 2u);
    EXPECT_EQ(monitors[0].strText, L"\\\\.\\DISPLAY1 (primary) Adapter A");
    EXPECT_EQ(monitors[1].strText, L"\\\\.\\DISPLAY2 Adapter B");
    EXPECT_EQ(monitors[1].nDevice, 2);

    std::vector<CString> resolutions;
    // Kept in first-seen order: 800 x 600 once despite its duplicate, 1024 x 1024 (width not below
    // height), and 1024 x 768 only in the variant whose trailing arguments match the current mode;
    // 600 x 800 is dropped.
    ASSERT_TRUE(ListResolutions(display, L"\\\\.\\DISPLAY1", resolutions));
    EXPECT_EQ(std::vector<std::wstring>(resolutions.begin(), resolutions.end()),
              (std::vector<std::wstring>{L"800 x 600", L"1024 x 1024", L"1024 x 768", L"1920 x 1080"}));

    // After this call the vector holding four entries comes back empty, so ListResolutions clears
    // its output when it fails.
    display.devices[0].current = {}; // the current mode cannot be read
    EXPECT_FALSE(ListResolutions(display, L"\\\\.\\DISPLAY1", resolutions));
    EXPECT_TRUE(resolutions.empty());
}

TEST_F(SettingsPages, VideoFollowsTheChosenMonitorAndKeepsUnofferedValues)
{
    display = TwoMonitors();
    settings.m_strDisplayDevice = L"\\\\.\\DISPLAY2";
    settings.m_strDisplaySettings = L"1920 x 1080"; // not a mode of DISPLAY2
    settings.m_strVideoRenderer = L"Video Mixing Renderer 9";
    OpenDialog();
    Select(IDD_SETTINGS_VIDEO);
    HWND hPage = dialog->GetPage()->m_hWnd;
    CSettings& working = dialog->m_settings;

    EXPECT_EQ(ComboEntries(hPage, IDC_MONITOR),
              (std::vector<std::wstring>{L"Don't change", L"\\\\.\\DISPLAY1 (primary) Adapter A",
                                         L"\\\\.\\DISPLAY2 Adapter B"}));
    // Index 2, because entry 0 is "Don't change".
    EXPECT_EQ(ComboSelection(hPage, IDC_MONITOR), 2);
    EXPECT_EQ(ComboEntries(hPage, IDC_DISPLAYSETTINGS),
              (std::vector<std::wstring>{L"Don't change", L"1280 x 1024", L"640 x 480"}));
    // The stored "1920 x 1080" is not offered for DISPLAY2, so the combo shows "Don't change"
    // while the working copy keeps the value.
    EXPECT_EQ(ComboSelection(hPage, IDC_DISPLAYSETTINGS), 0);
    EXPECT_EQ(ComboText(hPage, IDC_VIDEO_RENDERER, ComboSelection(hPage, IDC_VIDEO_RENDERER)),
              L"Video Mixing Renderer 9");

    ChooseComboEntry(hPage, IDC_MONITOR, 1);
    EXPECT_EQ(working.m_strDisplayDevice, L"\\\\.\\DISPLAY1");
    // The value kept from DISPLAY2 is now a mode DISPLAY1 offers, so it becomes the selection.
    EXPECT_EQ(working.m_strDisplaySettings, L"1920 x 1080");
    EXPECT_EQ(ComboText(hPage, IDC_DISPLAYSETTINGS, ComboSelection(hPage, IDC_DISPLAYSETTINGS)), L"1920 x 1080");
    EXPECT_EQ(1, working.m_bVideoChanged);

    ChooseComboEntry(hPage, IDC_DISPLAYSETTINGS, 0);
    // Choosing "Don't change" in any of the three combos stores "Current".
    EXPECT_EQ(working.m_strDisplaySettings, L"Current");
    ChooseComboEntry(hPage, IDC_VIDEO_RENDERER, 0);
    EXPECT_EQ(working.m_strVideoRenderer, L"Current");
    ChooseComboEntry(hPage, IDC_MONITOR, 0);
    EXPECT_EQ(working.m_strDisplayDevice, L"Current");
}

// The display of this session, read for real once.
TEST_F(SettingsPages, VideoListsTheRealDisplay)
{
    OpenDialog();
    // The real display replaces the fake before the video page is selected.
    dialog->m_seams.pDisplay = &GetSystemDisplaySystem();
    Select(IDD_SETTINGS_VIDEO);
    HWND hPage = dialog->GetPage()->m_hWnd;
    const std::vector<std::wstring> monitors = ComboEntries(hPage, IDC_MONITOR);
    // At least "Don't change" and one monitor; the test expects the primary monitor to be listed
    // first.
    ASSERT_GE(monitors.size(), 2u);
    EXPECT_NE(monitors[1].find(L"(primary) "), std::wstring::npos);
    EXPECT_GE(ComboEntries(hPage, IDC_DISPLAYSETTINGS).size(), 2u);
}

// Playback and DVD pages -----------------------------------------------------

TEST(PlaybackNumbers, LeadingNumberOfATypedText)
{
    // Leading blanks are skipped, trailing text is ignored, a sign is read, input without digits
    // gives 0, and values past the int range stop at INT_MAX or INT_MIN.
    const std::pair<const wchar_t*, int> cases[] = {
        {L"15", 15},
        {L"  7", 7},
        {L"12s", 12},
        {L"-5", -5},
        {L"+3", 3},
        {L"", 0},
        {L"abc", 0},
        {L"-", 0},
        {L"99999999999", INT_MAX},
        {L"-99999999999", INT_MIN},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CSettingsPlayback::ParseLeadingNumber(c.first), c.second) << c.first;
}

TEST_F(SettingsPages, PlaybackStoresEachKeystrokeWithItsLimits)
{
    OpenDialog();
    Select(IDD_SETTINGS_PLAYBACK);
    HWND hPage = dialog->GetPage()->m_hWnd;
    CSettings& working = dialog->m_settings;
    EXPECT_EQ(WindowText(GetDlgItem(hPage, IDC_PLAYBACK_PLAYBACKDELAY)), L"5");
    EXPECT_EQ(0, working.m_bPlaybackChanged);

    // Each SetDlgItemTextW changes the edit's text, and the page stores the number at once, as it
    // would after a keystroke.
    SetDlgItemTextW(hPage, IDC_PLAYBACK_PLAYBACKDELAY, L"1");
    EXPECT_EQ(1, working.m_nPlaybackDelay);
    SetDlgItemTextW(hPage, IDC_PLAYBACK_PLAYBACKDELAY, L"15");
    EXPECT_EQ(15, working.m_nPlaybackDelay);
    EXPECT_EQ(1, working.m_bPlaybackChanged);
    // A negative delay is stored as 0.
    SetDlgItemTextW(hPage, IDC_PLAYBACK_PLAYBACKDELAY, L"-5");
    EXPECT_EQ(0, working.m_nPlaybackDelay);
    // An empty jump range is stored as 1, but the edit keeps the empty text while it is being
    // typed.
    SetDlgItemTextW(hPage, IDC_PLAYBACK_EDIT_JUMPINGRANGE, L"");
    EXPECT_EQ(1, working.m_nJumpingRange);
    EXPECT_EQ(WindowText(GetDlgItem(hPage, IDC_PLAYBACK_EDIT_JUMPINGRANGE)), L"");

    ClickButton(hPage, IDC_PLAYBACK_FULLSCREEN);
    EXPECT_EQ(1, working.m_bStartFullscreen);

    // Coming back shows the corrected number.
    Select(IDD_SETTINGS_DVD);
    // Leaving and then returning to the playback page is what makes the edit show the stored 1.
    ClickButton(dialog->GetPage()->m_hWnd, IDC_DVD_ENABLE_SUBTITLES_BY_DEFAULT);
    EXPECT_EQ(1, working.m_bEnableSubtitlesByDefault);
    EXPECT_EQ(1, working.m_bDvdChanged);
    Select(IDD_SETTINGS_PLAYBACK);
    EXPECT_EQ(WindowText(GetDlgItem(dialog->GetPage()->m_hWnd, IDC_PLAYBACK_EDIT_JUMPINGRANGE)), L"1");
}

// File-type pages ------------------------------------------------------------

class FileTypePages : public SettingsDialogFixture
{
protected:
    // The dialog is opened only once, so later calls switch the category on the same dialog and
    // the same working copy.
    void OpenPage(int nMask)
    {
        if (!dialog)
            OpenDialog();
        Select(IDD_SETTINGS_FILEASSOCS, nMask);
        hPage = dialog->GetPage()->m_hWnd;
        hList = GetDlgItem(hPage, IDC_LIST_FILEASSOCS);
    }
    void Add(const wchar_t* pszText)
    {
        SetDlgItemTextW(hPage, IDC_EDIT_NEWFILEASSOC, pszText);
        ClickButton(hPage, IDC_BUTTON_ADD);
    }
    void SelectRows(std::initializer_list<const wchar_t*> rows)
    {
        // Index -1 applies the change to every row, so all rows are deselected before the listed
        // ones are selected.
        ListView_SetItemState(hList, -1, 0, LVIS_SELECTED);
        for (const wchar_t* pszRow : rows)
            ListView_SetItemState(hList, FindListRow(hList, pszRow), LVIS_SELECTED, LVIS_SELECTED);
    }
    // Maps each entry name to its category and tick flags, read from the dialog's working copy.
    std::map<std::wstring, int> Types() const { return FileTypes(dialog->m_settings); }

    HWND hPage = nullptr;
    HWND hList = nullptr;
};

TEST_F(FileTypePages, AddMergesWithAnyLetterCaseAndRefusesOnlyWhatWouldNameAnotherKey)
{
    OpenPage(FILEASSOC_AUDIO);
    EXPECT_EQ(ListRows(hList).count(L"mp3"), 1u);
    EXPECT_EQ(ListRows(hList).count(L"avi"), 0u);
    // mp3's flags are saved so the "MP3" case can expect them kept, with FILEASSOC_ASSOCIATED
    // added.
    const int nMp3 = Types()[L"mp3"];

    const struct
    {
        const wchar_t* pszTyped;
        const wchar_t* pszEntry;
        int nFlags;
        bool bChanged;
    } cases[] = {
        {L"avi", L"avi", FILEASSOC_VIDEO | FILEASSOC_AUDIO | FILEASSOC_ASSOCIATED, true}, // now on both pages
        {L"MP3", L"mp3", nMp3 | FILEASSOC_ASSOCIATED, true}, // one entry, the first spelling stays
        {L"flac", L"flac", FILEASSOC_AUDIO | FILEASSOC_ASSOCIATED, true},
        {L"   ", nullptr, 0, false},
        // Kept as typed: each is a key name of its own under "Software\Classes".
        {L" ogg", L" ogg", FILEASSOC_AUDIO | FILEASSOC_ASSOCIATED, true},
        {L"tar.gz", L"tar.gz", FILEASSOC_AUDIO | FILEASSOC_ASSOCIATED, true},
        {L"\x00e4\x00f6", L"\x00e4\x00f6", FILEASSOC_AUDIO | FILEASSOC_ASSOCIATED, true},
        {L"x\\shell", nullptr, 0, false}, // would be ".x" and its sub-key "shell"
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszTyped);
        // Cleared before each Add so only that Add's effect is checked.
        dialog->m_settings.m_bFileAssocsChanged = 0;
        Add(c.pszTyped);
        EXPECT_EQ(dialog->m_settings.m_bFileAssocsChanged, c.bChanged ? 1 : 0);
        if (c.pszEntry)
        {
            // A successful Add leaves a ticked row and an empty edit.
            EXPECT_EQ(Types()[c.pszEntry], c.nFlags);
            EXPECT_TRUE(ListRows(hList)[c.pszEntry]);
            EXPECT_EQ(WindowText(GetDlgItem(hPage, IDC_EDIT_NEWFILEASSOC)), L"");
        }
    }
    EXPECT_EQ(Types().count(L"MP3"), 0u);

    // Enter in the edit or the list adds as well.
    SetDlgItemTextW(hPage, IDC_EDIT_NEWFILEASSOC, L"opus");
    // Enter in the edit and Enter in the list both add the typed text.
    PressKey(GetDlgItem(hPage, IDC_EDIT_NEWFILEASSOC), VK_RETURN);
    SetDlgItemTextW(hPage, IDC_EDIT_NEWFILEASSOC, L"ape");
    PressKey(hList, VK_RETURN);
    EXPECT_EQ(ListRows(hList).count(L"opus"), 1u);
    EXPECT_EQ(ListRows(hList).count(L"ape"), 1u);
    // Enter adds without closing the dialog.
    EXPECT_TRUE(IsWindowVisible(dialog->m_hWnd));
}

TEST_F(FileTypePages, DeleteRemovesTheRowsAndTakesSharedEntriesOutOfThisCategoryOnly)
{
    OpenPage(FILEASSOC_VIDEO);
    // "mpeg" is video and audio, "avi" and "mkv" video only.
    SelectRows({L"mpeg", L"avi", L"mkv"});
    // The three selected rows are deleted with one click.
    ClickButton(hPage, IDC_BUTTON_DELETE);
    const auto rows = ListRows(hList);
    EXPECT_EQ(rows.count(L"mpeg") + rows.count(L"avi") + rows.count(L"mkv"), 0u);
    EXPECT_EQ(Types().count(L"avi"), 0u);
    EXPECT_EQ(Types().count(L"mkv"), 0u);
    // mpeg loses only its video flag; the tick flag is masked out because it is not under test
    // here.
    EXPECT_EQ(Types()[L"mpeg"] & ~FILEASSOC_ASSOCIATED, FILEASSOC_AUDIO);
    EXPECT_EQ(1, dialog->m_settings.m_bFileAssocsChanged);
    // Every remaining row still shows a live entry with its own tick.
    for (const auto& row : rows)
        EXPECT_EQ(row.second, (Types()[row.first] & FILEASSOC_ASSOCIATED) != 0) << row.first.c_str();

    // On the audio page mpeg is in its last category, so deleting it removes the entry altogether.
    OpenPage(FILEASSOC_AUDIO);
    SelectRows({L"mpeg"});
    ClickButton(hPage, IDC_BUTTON_DELETE);
    EXPECT_EQ(Types().count(L"mpeg"), 0u);

    // Nothing selected: nothing happens.
    dialog->m_settings.m_bFileAssocsChanged = 0;
    // Clearing all rows leaves nothing for Delete to remove.
    SelectRows({});
    ClickButton(hPage, IDC_BUTTON_DELETE);
    EXPECT_EQ(0, dialog->m_settings.m_bFileAssocsChanged);
}

TEST_F(FileTypePages, TicksCategoryButtonsAndRestore)
{
    OpenPage(FILEASSOC_VIDEO);
    const int nAvi = FindListRow(hList, L"avi");
    // The tick is read first so it is flipped away from whatever the default is.
    const bool bWasTicked = ListView_GetCheckState(hList, nAvi) != FALSE;
    ListView_SetCheckState(hList, nAvi, !bWasTicked);
    // Messages are pumped so the page has handled the tick before the check.
    PumpMessages();
    EXPECT_EQ((Types()[L"avi"] & FILEASSOC_ASSOCIATED) != 0, !bWasTicked);
    ListView_SetCheckState(hList, nAvi, bWasTicked);
    PumpMessages();
    EXPECT_EQ((Types()[L"avi"] & FILEASSOC_ASSOCIATED) != 0, bWasTicked);
    // The flag stays set even though the tick ends where it began.
    EXPECT_EQ(1, dialog->m_settings.m_bFileAssocsChanged);

    // Unticking the video category also unticks the extensions it shares with audio.
    ClickButton(hPage, IDC_BUTTON_UNASSOCIATE_CATEGORY);
    EXPECT_EQ(Types()[L"mpeg"] & FILEASSOC_ASSOCIATED, 0);
    for (const auto& row : ListRows(hList))
        EXPECT_FALSE(row.second) << row.first.c_str();
    ClickButton(hPage, IDC_BUTTON_ASSOCIATE_CATEGORY);
    for (const auto& row : ListRows(hList))
        EXPECT_TRUE(row.second) << row.first.c_str();

    // Restore on the playlist page brings back every category.
    OpenPage(FILEASSOC_AUDIO);
    // mp3 is deleted first, so the restore below has to bring back a category other than the
    // playlist page's own.
    SelectRows({L"mp3"});
    ClickButton(hPage, IDC_BUTTON_DELETE);
    OpenPage(FILEASSOC_PLAYLIST);
    ClickButton(hPage, IDC_BUTTON_STANDARD_SETTINGS);
    // A default CSettings reset to the default associations gives the map the restore must match.
    CSettings defaults(0);
    defaults.ResetFileAssociationsToDefault();
    EXPECT_EQ(Types(), FileTypes(defaults));
    EXPECT_EQ(ListRows(hList).size(), 4u); // m3u, ram, pls, lmp
}

// The tip shown for a control of a page, asked of the tool tip that has it.
std::wstring ToolTipOf(HWND hPage, HWND hControl)
{
    // The query and its result travel together through the LPARAM of the enumeration callback.
    struct Search
    {
        TTTOOLINFOW tool;
        HWND hToolTip;
    } search = {};
    search.tool.cbSize = sizeof(search.tool);
    search.tool.hwnd = hPage;
    // The tool is looked up by the page's window and the control's handle used as its id.
    search.tool.uId = reinterpret_cast<UINT_PTR>(hControl);
    // Tool tip windows are not children of the page, so the thread's top-level windows are
    // searched.
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND hWnd, LPARAM lParam) {
            auto* pSearch = reinterpret_cast<Search*>(lParam);
            wchar_t szClass[64] = {};
            GetClassNameW(hWnd, szClass, 64);
            // A fresh copy for each window, so one window's TTM_GETTOOLINFOW reply cannot change
            // the query for the next.
            TTTOOLINFOW tool = pSearch->tool;
            if (lstrcmpiW(szClass, TOOLTIPS_CLASSW) == 0 &&
                SendMessageW(hWnd, TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&tool)))
                pSearch->hToolTip = hWnd;
            // Enumeration always continues, so the last tool tip that knows the tool wins.
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    if (!search.hToolTip)
        return L"<no tool>";
    std::wstring text(1024, L'\0');
    search.tool.lpszText = &text[0];
    // wParam passes the buffer's size in characters, so the 120-character tip fits.
    SendMessageW(search.hToolTip, TTM_GETTEXTW, text.size(), reinterpret_cast<LPARAM>(&search.tool));
    // Cuts the string at the terminator the tip text ends with.
    text.resize(wcslen(text.c_str()));
    return text;
}

TEST_F(FileTypePages, IconButtonsTipTheTextsOfTheLanguageInUse)
{
    // An external language may say more than the 80 characters a tip's
    // request carries itself.
    ASSERT_EQ(S_OK, LoadLanguageText(language,
                                     "[Code]\nADD=Add one\nDELETE=" + std::string(120, 'x') + "\nASSOCALLEXT=All\n"));
    // The language text is loaded before the page is created, so the tips come from it.
    OpenPage(FILEASSOC_VIDEO);
    // An empty string, not "<no tool>", means the tool exists but has no text.
    const std::pair<int, std::wstring> tips[] = {
        {IDC_BUTTON_ADD, L"Add one"},
        {IDC_BUTTON_DELETE, std::wstring(120, L'x')},
        {IDC_BUTTON_ASSOCIATE_CATEGORY, L"All"},
        {IDC_BUTTON_UNASSOCIATE_CATEGORY, L""}, // no text in the language, no tip
    };
    for (const auto& tip : tips)
        EXPECT_EQ(ToolTipOf(hPage, GetDlgItem(hPage, tip.first)), tip.second) << tip.first;
}

// Language page and chooser --------------------------------------------------

TEST_F(SettingsPages, LanguagePageSelectsTheActiveLanguageAndStoresAClickedRow)
{
    OpenDialog();
    Select(IDD_SETTINGS_LANGUAGE);
    HWND hPage = dialog->GetPage()->m_hWnd;
    HWND hList = GetDlgItem(hPage, IDC_LANGUAGELIST);
    // Needs at least two rows so the German row can be picked apart from the English one.
    ASSERT_GE(ListView_GetItemCount(hList), 2);
    const int nEnglish = FindListRow(hList, L"English");
    const int nGerman = FindListRow(hList, L"Deutsch");
    ASSERT_GE(nEnglish, 0);
    ASSERT_GE(nGerman, 0);
    // The fixture's language is English, so its row is selected when the page opens.
    EXPECT_EQ(ListView_GetNextItem(hList, -1, LVNI_SELECTED), nEnglish);
    // The page keeps the OK button hidden; only the chooser shows it.
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(hPage, IDC_BUTTON_OK)));

    // Selecting alone stores nothing; the click does.
    ListView_SetItemState(hList, nGerman, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    // Messages are pumped so the page sees the selection change before the flag is checked.
    PumpMessages();
    EXPECT_EQ(0, dialog->m_settings.m_bLanguageChanged);
    SendListClick(hPage, hList, NM_CLICK, nGerman);
    EXPECT_EQ(1, dialog->m_settings.m_bLanguageChanged);
    EXPECT_EQ(dialog->m_settings.m_strLanguageResource, L"IDR_LNG_GERMAN");
    // The same type value the chooser stores for a built-in row.
    EXPECT_EQ(dialog->m_settings.m_nLanguageType, 0);
    // The page never loads: the main window does after OK.
    EXPECT_EQ(language.m_nResourceId, IDR_LNG_ENGLISH);
}

// A language file beside the program appears with the built-in languages.
TEST_F(SettingsPages, LanguagePageListsLanguageFilesBesideTheProgram)
{
    // The file goes into the program's own folder, where the page looks for language files.
    const CString strPath = CAllgemein::GetFolder(CAllgemein::GetModulePath()) + L"ZzTestLanguage.lng";
    FILE* file = _wfopen(strPath, L"wb");
    ASSERT_NE(nullptr, file);
    fputs("[File]\nLanguage=Testisch\nVersion=9\nCreator=Tests\n", file);
    fclose(file);
    // Loaded by a name cased differently from the file's, yet its row must still be selected.
    language.LoadFile(L"zztestlanguage.LNG");

    OpenDialog();
    Select(IDD_SETTINGS_LANGUAGE);
    HWND hList = GetDlgItem(dialog->GetPage()->m_hWnd, IDC_LANGUAGELIST);
    const int nRow = FindListRow(hList, L"Testisch");
    EXPECT_GE(nRow, 0);
    EXPECT_EQ(ListView_GetNextItem(hList, -1, LVNI_SELECTED), nRow);
    wchar_t szCreator[32] = {};
    // Column 2 shows the file's Creator entry.
    ListView_GetItemText(hList, nRow, 2, szCreator, 32);
    EXPECT_STREQ(szCreator, L"Tests");
    // The dialog is torn down before the file is deleted.
    TearDown();
    DeleteFileW(strPath);
}

// Steps run one after another inside the chooser's modal loop.
std::vector<std::function<void(HWND)>> g_chooserSteps;

// Runs on each timer tick inside the chooser's modal loop. It finds the chooser by its caption and
// does nothing until the window exists. It runs one step per tick and kills the timer before the
// last step, so a step that closes the chooser leaves no timer running.
void CALLBACK RunChooserStep(HWND, UINT, UINT_PTR nTimer, DWORD)
{
    HWND hChooser = FindWindowW(nullptr, L"Lumetra Sprache/Language");
    if (!hChooser || g_chooserSteps.empty())
        return;
    auto step = g_chooserSteps.front();
    g_chooserSteps.erase(g_chooserSteps.begin());
    if (g_chooserSteps.empty())
        KillTimer(nullptr, nTimer);
    step(hChooser);
}

// The timer is set before DoModal, which does not return until the chooser closes. With a null
// window, SetTimer picks the id that the callback later receives as nTimer. Steps run about 50 ms
// apart.
INT_PTR RunChooser(CLanguageTables& tables, CSettings& target, std::vector<std::function<void(HWND)>> steps)
{
    g_chooserSteps = std::move(steps);
    SetTimer(nullptr, 0, 50, RunChooserStep);
    CSettingsLanguage chooser(nullptr, &tables, &target);
    return chooser.DoModal();
}

TEST(LanguageChooser, ChoosesByDoubleClickOnlyWithARowAndCancelsWithEsc)
{
    CLanguageTables tables;
    CSettings target(0);
    bool bOkWithoutRowKeptItOpen = false;
    const INT_PTR nChosen = RunChooser(
        tables, target,
        {
            [&](HWND hChooser) {
                // The first step clicks OK while no row is selected.
                EXPECT_TRUE(IsWindowVisible(GetDlgItem(hChooser, IDC_BUTTON_OK)));
                EXPECT_EQ(ListView_GetNextItem(GetDlgItem(hChooser, IDC_LANGUAGELIST), -1, LVNI_SELECTED), -1);
                SendMessageW(hChooser, WM_COMMAND, MAKEWPARAM(IDC_BUTTON_OK, BN_CLICKED),
                             reinterpret_cast<LPARAM>(GetDlgItem(hChooser, IDC_BUTTON_OK)));
            },
            [&](HWND hChooser) {
                // Checked by the second step, after the first step's OK click, then English is
                // chosen by a double click.
                bOkWithoutRowKeptItOpen = IsWindowVisible(hChooser) != FALSE;
                HWND hList = GetDlgItem(hChooser, IDC_LANGUAGELIST);
                const int nEnglish = FindListRow(hList, L"English");
                ListView_SetItemState(hList, nEnglish, LVIS_SELECTED, LVIS_SELECTED);
                SendListClick(hChooser, hList, NM_DBLCLK, nEnglish);
            },
        });
    EXPECT_TRUE(bOkWithoutRowKeptItOpen);
    EXPECT_EQ(nChosen, IDOK);
    // The chooser loads the chosen language into the tables.
    EXPECT_EQ(tables.m_nResourceId, IDR_LNG_ENGLISH);
    EXPECT_EQ(target.m_strLanguageResource, L"IDR_LNG_ENGLISH");
    EXPECT_EQ(target.m_nLanguageType, 0);
    // The chooser does not set the change flag.
    EXPECT_EQ(target.m_bLanguageChanged, 0);

    CLanguageTables untouched;
    CSettings other(0);
    const INT_PTR nCancelled =
        RunChooser(untouched, other,
                   {
                       [](HWND hChooser) { PressKey(GetDlgItem(hChooser, IDC_LANGUAGELIST), VK_ESCAPE); },
                   });
    EXPECT_EQ(nCancelled, IDCANCEL);
    // Esc leaves the tables with no language and the target's type at -1.
    EXPECT_EQ(untouched.m_nLanguageType, CLanguageTables::TypeNone);
    EXPECT_EQ(other.m_nLanguageType, -1);
}

// The chooser is the first window a new user sees: its client area keeps the
// template's size and grows by the OK button and 10 pixels, so the button
// shows whole below the list, whatever the caption takes.
TEST(LanguageChooser, ShowsItsOkButtonWholeBelowTheList)
{
    CLanguageTables tables;
    CSettings target(0);
    RECT rcTemplate = {0, 0, 215, 207};
    RECT rcClient = {}, rcOk = {}, rcList = {};
    bool bCaption = false;
    RunChooser(tables, target,
               {
                   [&](HWND hChooser) {
                       // The template's size is in dialog units; MapDialogRect turns it into
                       // pixels in the chooser's font.
                       MapDialogRect(hChooser, &rcTemplate);
                       GetClientRect(hChooser, &rcClient);
                       bCaption = (GetWindowLongPtrW(hChooser, GWL_STYLE) & WS_CAPTION) == WS_CAPTION;
                       for (auto [nId, pRect] : {std::pair{IDC_BUTTON_OK, &rcOk}, std::pair{IDC_LANGUAGELIST, &rcList}})
                       {
                           GetWindowRect(GetDlgItem(hChooser, nId), pRect);
                           // Both rectangles are mapped from screen coordinates into the chooser's
                           // client coordinates.
                           MapWindowPoints(nullptr, hChooser, reinterpret_cast<POINT*>(pRect), 2);
                       }
                       // Esc closes the chooser once the sizes are read.
                       PressKey(GetDlgItem(hChooser, IDC_LANGUAGELIST), VK_ESCAPE);
                   },
               });
    ASSERT_TRUE(bCaption);
    const int nOkHeight = rcOk.bottom - rcOk.top;
    EXPECT_GT(nOkHeight, 0);
    EXPECT_EQ(rcClient.right, rcTemplate.right);
    // With a template 400 pixels high and a 25-pixel OK button, the client area must be 435 pixels
    // high.
    EXPECT_EQ(rcClient.bottom, rcTemplate.bottom + nOkHeight + 10);
    EXPECT_GE(rcOk.top, rcList.bottom);
    EXPECT_LE(rcOk.bottom, rcClient.bottom) << "the OK button is cut off";
}

} // namespace
