/*
 * Tests power handling, the process priority table, the settings command and the donation address,
 * using fakes in place of the system and the dialogs. FakePowerSystem keeps switch values in a map
 * and logs each set call as "on N", "off N" or "state N", so tests can compare exact call
 * sequences. PowerWindow plugs this fake into a fixture window before anything plays. The settings
 * tests swap in a dialog factory that returns FakeSettingsDialog, whose DoModal runs the test's
 * g_fakeDialog lambda, counts runs and exposes the running instance. Saved values are checked in
 * the fixture's scratch registry.
 */
#include "tests/player/MediaWindowFixture.h"

#include <functional>
#include <map>
#include <set>

#include "core/Allgemein.h"
#include "platform/framework/ToolBarCtrl.h"
#include "player/DonationPage.h"
#include "tests/support/AssocFakes.h"
#include "tests/support/RegistryValues.h"

namespace
{

// The system's switches as a fake keeps them, with a log of the calls.
class FakePowerSystem : public IPowerSystem
{
public:
    // Fails without touching active for any action in unreadable; otherwise operator[] reads the
    // map, which yields FALSE for an action never stored.
    bool GetActive(UINT getAction, BOOL& active) override
    {
        if (unreadable.count(getAction))
            return false;
        active = switches[getAction];
        return true;
    }
    void SetActive(UINT setAction, BOOL active) override
    {
        // Maps each set action to the get action used as the key in switches, so a set shows up on
        // the next get; at() throws for any other action.
        const std::map<UINT, UINT> getterOf = {{SPI_SETSCREENSAVEACTIVE, SPI_GETSCREENSAVEACTIVE},
                                               {SPI_SETPOWEROFFACTIVE, SPI_GETPOWEROFFACTIVE},
                                               {SPI_SETLOWPOWERACTIVE, SPI_GETLOWPOWERACTIVE}};
        switches[getterOf.at(setAction)] = active;
        // The log text is "on " or "off " plus the set action's number, the same form as kSaverOff
        // and kSaverOn below.
        calls.push_back((active ? "on " : "off ") + std::to_string(setAction));
    }
    // Returns the state that was in place before the call and logs the new one as "state N".
    EXECUTION_STATE SetExecutionState(EXECUTION_STATE state) override
    {
        const EXECUTION_STATE previous = executionState;
        executionState = state;
        calls.push_back("state " + std::to_string(state));
        return previous;
    }
    // Tests set bVista to false to reach the path that works through the power-off and low-power
    // switches.
    bool HasExecutionState() override { return bVista; }

    // All three switches start on; tests turn some off or mark them unreadable to check that
    // Restore writes back what was read.
    std::map<UINT, BOOL> switches = {
        {SPI_GETSCREENSAVEACTIVE, TRUE}, {SPI_GETPOWEROFFACTIVE, TRUE}, {SPI_GETLOWPOWERACTIVE, TRUE}};
    std::set<UINT> unreadable;
    EXECUTION_STATE executionState = ES_CONTINUOUS;
    bool bVista = true;
    std::vector<std::string> calls;
};

const std::string kSaverOff = "off " + std::to_string(SPI_SETSCREENSAVEACTIVE);
const std::string kSaverOn = "on " + std::to_string(SPI_SETSCREENSAVEACTIVE);
// kAwake is the state logged while video plays, and kReleased is the bare ES_CONTINUOUS logged
// when that ends.
const std::string kAwake = "state " + std::to_string(ES_CONTINUOUS | ES_DISPLAY_REQUIRED | ES_SYSTEM_REQUIRED);
const std::string kReleased = "state " + std::to_string(ES_CONTINUOUS);

TEST(PowerManagement, PutsBackExactlyWhatWasThereAndOnlyAfterASuspend)
{
    FakePowerSystem system;
    CPowerManagement power(&system);
    power.Restore(); // nothing suspended: nothing touched
    EXPECT_TRUE(system.calls.empty());

    // A screen saver the user had off stays off.
    system.switches[SPI_GETSCREENSAVEACTIVE] = FALSE;
    power.Suspend();
    power.Suspend(); // the second call must not save the suspended values
    power.Restore();
    // Trace: the saver was FALSE, so Suspend logs "off" and kAwake once; Restore writes the saved
    // FALSE back, logging "off" again, then kReleased.
    EXPECT_EQ(system.calls, (std::vector<std::string>{kSaverOff, kAwake,
                                                      "off " + std::to_string(SPI_SETSCREENSAVEACTIVE), kReleased}));
    EXPECT_FALSE(system.switches[SPI_GETSCREENSAVEACTIVE]);

    // Before Vista: the power-off and low-power switches, one of them unreadable.
    FakePowerSystem xp;
    xp.bVista = false;
    xp.switches[SPI_GETLOWPOWERACTIVE] = FALSE;
    xp.unreadable.insert(SPI_GETPOWEROFFACTIVE);
    CPowerManagement old(&xp);
    // Snapshot taken before Suspend, to compare the whole map after Restore.
    const auto before = xp.switches;
    old.Suspend();
    EXPECT_FALSE(xp.switches[SPI_GETSCREENSAVEACTIVE]);
    EXPECT_EQ(xp.calls.size(), 2u); // the unreadable switch is left alone
    old.Restore();
    // Restore writes back only the values Suspend read, so the map matches the snapshot, including
    // the unreadable switch's untouched TRUE.
    EXPECT_EQ(xp.switches, before);
    EXPECT_EQ(xp.executionState, static_cast<EXECUTION_STATE>(ES_CONTINUOUS));
}

// Opens the main window with its engines, then swaps in the fake system before any playlist item
// plays.
class PowerWindow : public MediaWindowFixture
{
protected:
    void OpenWithFakePower()
    {
        OpenWindowWithEngines();
        // This must come before OpenPlaylistItem; otherwise the first suspend would change the
        // real system switches.
        dlg->m_PowerManagement.SetSystem(&system);
        SetPlaylist({L"Z:\\a.mp4"});
    }

    FakePowerSystem system;
};

TEST_F(PowerWindow, FollowsPlayPauseStopAndCloseOfVideo)
{
    // Opening an item then starts playback, and that start is what suspends.
    settings.m_bStartMediaAutomatically = 1;
    OpenWithFakePower();
    const auto before = system.switches;
    dlg->OpenPlaylistItem(1);
    EXPECT_EQ(system.calls, (std::vector<std::string>{kSaverOff, kAwake}));
    EXPECT_FALSE(system.switches[SPI_GETSCREENSAVEACTIVE]);

    // Each command's expected log, starting from a cleared log: pause toggles, a second stop adds
    // nothing, play after stop suspends again, and close restores.
    const struct
    {
        UINT nCommand;
        std::vector<std::string> calls;
    } steps[] = {
        {IDM_WIEDERGABE_WIEDERGABE_PAUSE, {kSaverOn, kReleased}},
        {IDM_WIEDERGABE_WIEDERGABE_PAUSE, {kSaverOff, kAwake}},
        {IDM_WIEDERGABE_STOPP, {kSaverOn, kReleased}},
        {IDM_WIEDERGABE_STOPP, {}},
        {IDM_WIEDERGABE_WIEDERGABE_PAUSE, {kSaverOff, kAwake}},
        {IDM_DATEI_SCHLIESSEN, {kSaverOn, kReleased}},
    };
    for (const auto& step : steps)
    {
        // Puts the failing command's id in the test output.
        SCOPED_TRACE(step.nCommand);
        system.calls.clear();
        Command(step.nCommand);
        EXPECT_EQ(system.calls, step.calls);
    }
    EXPECT_EQ(system.switches, before);
    EXPECT_EQ(system.executionState, static_cast<EXECUTION_STATE>(ES_CONTINUOUS));

    // Closing the window while video plays puts everything back too.
    dlg->OpenPlaylistItem(1);
    EXPECT_TRUE(dlg->m_PowerManagement.IsSuspended());
    // Tearing the window down while still suspended must restore the switches as well.
    dlg->TearDownMainWindow();
    EXPECT_EQ(system.switches, before);
}

TEST_F(PowerWindow, LeavesPowerAloneWithoutVideoOrWhenTheSettingIsOff)
{
    settings.m_bStartMediaAutomatically = 1;
    // Without video, opening and toggling pause must not touch the system at all.
    lab.bHasVideo = false;
    OpenWithFakePower();
    dlg->OpenPlaylistItem(1);
    Command(IDM_WIEDERGABE_WIEDERGABE_PAUSE);
    Command(IDM_WIEDERGABE_WIEDERGABE_PAUSE);
    EXPECT_TRUE(system.calls.empty());

    lab.bHasVideo = true;
    // With video but with m_bDeactivatePowerManagement at 0, opening a file does not suspend
    // either.
    settings.m_bDeactivatePowerManagement = 0;
    dlg->OpenPlaylistItem(1);
    EXPECT_TRUE(system.calls.empty());
}

// The real switches, once: the values after close equal those before open.
TEST_F(PowerWindow, RealScreenSaverSwitchComesBackAsItWas)
{
    BOOL bBefore = FALSE;
    // Uses the real system call; the ASSERT stops the test if the switch cannot be read.
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETSCREENSAVEACTIVE, 0, &bBefore, 0));
    settings.m_bStartMediaAutomatically = 1;
    OpenWindowWithEngines();
    SetPlaylist({L"Z:\\a.mp4"});
    dlg->OpenPlaylistItem(1);
    BOOL bPlaying = TRUE;
    SystemParametersInfoW(SPI_GETSCREENSAVEACTIVE, 0, &bPlaying, 0);
    EXPECT_FALSE(bPlaying);
    Command(IDM_DATEI_SCHLIESSEN);
    // bAfter starts as the opposite of bBefore, so a failed read makes the check fail instead of
    // passing by chance.
    BOOL bAfter = !bBefore;
    SystemParametersInfoW(SPI_GETSCREENSAVEACTIVE, 0, &bAfter, 0);
    EXPECT_EQ(bAfter, bBefore);
}

TEST(ProcessPriority, ClassesByIndexAndNoneOutsideTheTable)
{
    // Index-to-class table; 6 and -1 fall outside it and must give 0.
    const std::pair<int, DWORD> cases[] = {
        {0, IDLE_PRIORITY_CLASS},
        {1, NORMAL_PRIORITY_CLASS},
        {2, HIGH_PRIORITY_CLASS},
        {3, REALTIME_PRIORITY_CLASS},
        {4, ABOVE_NORMAL_PRIORITY_CLASS},
        {5, BELOW_NORMAL_PRIORITY_CLASS},
        {6, 0},
        {-1, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CLumetraDlg::GetPriorityClass(c.first), c.second) << c.first;
}

// Settings command -----------------------------------------------------------

std::wstring WindowText(HWND hWnd)
{
    wchar_t szText[128] = {};
    // Text longer than 127 characters is cut off, which is more than enough for the captions
    // compared here.
    GetWindowTextW(hWnd, szText, 128);
    return szText;
}

// Stands in for the settings dialog: makes the test's edits and answers.
std::function<INT_PTR(CSettings*)> g_fakeDialog;
// Counts DoModal runs; OpenWindowWithLanguage resets it to 0.
int g_nDialogRuns = 0;
// Non-null only inside DoModal, so a lambda can compare it with the dialog the window holds.
const CDialog* g_pRunningDialog = nullptr;

class FakeSettingsDialog : public CDialog
{
public:
    explicit FakeSettingsDialog(CSettings* pSettings)
        : m_pSettings(pSettings)
    {
    }
    INT_PTR DoModal() override
    {
        ++g_nDialogRuns;
        g_pRunningDialog = this;
        // g_fakeDialog must be assigned before the command runs, because calling an empty
        // std::function throws std::bad_function_call.
        const INT_PTR nResult = g_fakeDialog(m_pSettings);
        g_pRunningDialog = nullptr;
        return nResult;
    }

private:
    CSettings* m_pSettings;
};

// Has the factory's signature; the language tables and the parent are ignored.
std::unique_ptr<CDialog> CreateFakeSettingsDialog(CLanguageTables*, CSettings* pSettings, CWnd*)
{
    return std::make_unique<FakeSettingsDialog>(pSettings);
}

class SettingsCommand : public MainWindowFixture
{
protected:
    void OpenWindowWithLanguage()
    {
        language.LoadResource(IDR_LNG_ENGLISH);
        CLumetraApp::RegisterMainWindowClass();
        dlg = std::make_unique<CLumetraDlg>(nullptr, &language, &settings);
        ASSERT_TRUE(dlg->Create(IDD_LUMETRA_DIALOG));
        // The factory is swapped after Create and before any settings command, so only the fake
        // dialog is ever shown.
        dlg->m_SettingsUi.pfnCreateSettingsDialog = CreateFakeSettingsDialog;
        g_nDialogRuns = 0;
        settings.m_bPersistent = 1; // saves into the fixture's scratch registry
        Pump();
    }
    std::wstring MenuText(UINT nId) const
    {
        wchar_t text[128] = {};
        GetMenuStringW(dlg->m_pMenuBar, nId, text, 128, MF_BYCOMMAND);
        return text;
    }

    CLanguageTables language;
};

TEST_F(SettingsCommand, CancelAppliesAndSavesNothingOkAppliesThenSaves)
{
    OpenWindowWithLanguage();
    // The Settings subkey under the product key, where JumpingRange and LanguageResource are
    // written on save.
    const std::wstring settingsKey = (CSettings::GetProductKeyPath() + L"\\Settings").Str();
    settings.m_bVideoChanged = 1; // left over: the command clears the flags first
    // The lambda sees the change flags already cleared, then edits a value and cancels; the check
    // at the end shows that nothing was saved.
    g_fakeDialog = [](CSettings* pSettings) {
        EXPECT_EQ(0, pSettings->m_bVideoChanged);
        pSettings->m_nJumpingRange = 42;
        return static_cast<INT_PTR>(IDCANCEL);
    };
    Command(IDM_DATEI_EINSTELLUNGEN);
    EXPECT_EQ(1, g_nDialogRuns);
    EXPECT_FALSE(testreg::ValueExists(HKEY_CURRENT_USER, settingsKey, L"JumpingRange"));

    // OK: the language, the tool bar's side and the full-screen size apply at once.
    g_fakeDialog = [](CSettings* pSettings) {
        pSettings->m_nLanguageType = 0;
        pSettings->m_strLanguageResource = L"IDR_LNG_GERMAN";
        pSettings->m_bLanguageChanged = 1;
        pSettings->m_nToolBarPos = 1;
        pSettings->m_bGeneralChanged = 1;
        pSettings->m_strDisplaySettings = L"800 x 600";
        pSettings->m_bVideoChanged = 1;
        pSettings->m_nJumpingRange = 42;
        pSettings->m_bPlaybackChanged = 1;
        return static_cast<INT_PTR>(IDOK);
    };
    // Before OK the menu still has the English caption loaded at open.
    EXPECT_EQ(MenuText(IDM_DATEI_EINSTELLUNGEN), L"&Settings...");
    Command(IDM_DATEI_EINSTELLUNGEN);
    // After OK the tables hold the named resource, and the menu caption is rebuilt from it.
    EXPECT_EQ(language.m_nResourceId, IDR_LNG_GERMAN);
    EXPECT_EQ(MenuText(IDM_DATEI_EINSTELLUNGEN), L"&Einstellungen...");
    ASSERT_NE(nullptr, dlg->m_pToolBar);
    // m_nToolBarPos 1 moves the tool bar to the bottom, which shows up as the CCS_BOTTOM style.
    EXPECT_TRUE(GetWindowLongPtrW(dlg->m_pToolBar->m_hWnd, GWL_STYLE) & CCS_BOTTOM);
    // The text "800 x 600" is parsed, giving a full-screen width of 800.
    EXPECT_EQ(settings.m_nFullscreenWidth, 800);
    // Values are in the registry after the command, so saving followed applying.
    EXPECT_EQ(testreg::ReadDWord(HKEY_CURRENT_USER, settingsKey, L"JumpingRange"), 42u);
    EXPECT_EQ(testreg::ReadString(HKEY_CURRENT_USER, settingsKey, L"LanguageResource"),
              std::wstring(L"IDR_LNG_GERMAN"));
    // The playlist window, created at start-up, speaks the new language too.
    ASSERT_TRUE(dlg->m_PlaylistDlg.m_hWnd);
    EXPECT_EQ(WindowText(dlg->m_PlaylistDlg.m_hWnd), L"Playliste");
    EXPECT_EQ(WindowText(GetDlgItem(dlg->m_PlaylistDlg.m_hWnd, IDC_ADD)), L"Hinzuf\u00fcgen");
}

// The tray icon's menu reaches the window while the dialog is open.
TEST_F(SettingsCommand, HoldsItsSettingsDialogWhileItIsOpenAndOpensNoSecondOne)
{
    OpenWindowWithLanguage();
    EXPECT_EQ(nullptr, dlg->m_pSettingsDlg);
    CLumetraDlg* pWindow = dlg.get();
    const CDialog* pHeld = nullptr;
    // Sends the command again while DoModal runs; the held pointer must stay the same and
    // g_nDialogRuns stays 1, so no nested dialog opens.
    g_fakeDialog = [&](CSettings*) {
        pHeld = pWindow->m_pSettingsDlg.get();
        EXPECT_EQ(pHeld, g_pRunningDialog);
        pWindow->SendMessage(WM_COMMAND, IDM_DATEI_EINSTELLUNGEN);
        EXPECT_EQ(pWindow->m_pSettingsDlg.get(), pHeld);
        return static_cast<INT_PTR>(IDCANCEL);
    };
    Command(IDM_DATEI_EINSTELLUNGEN);
    EXPECT_EQ(1, g_nDialogRuns);
    EXPECT_NE(nullptr, pHeld);
    // Once DoModal returns the window drops its pointer, after Cancel here and after OK below.
    EXPECT_EQ(nullptr, dlg->m_pSettingsDlg);

    // After OK as well.
    g_fakeDialog = [&](CSettings*) {
        pHeld = pWindow->m_pSettingsDlg.get();
        return static_cast<INT_PTR>(IDOK);
    };
    Command(IDM_DATEI_EINSTELLUNGEN);
    EXPECT_EQ(2, g_nDialogRuns);
    EXPECT_NE(nullptr, pHeld);
    EXPECT_EQ(nullptr, dlg->m_pSettingsDlg);
}

// Where the system offers default programs the elevated instance registers
// the list, which it reads from the registry: the list is saved first.
// Elsewhere the associations are written for the current user.
TEST_F(SettingsCommand, ChangedFileTypesAreRegisteredAfterTheSave)
{
    OpenWindowWithLanguage();
    const std::wstring savedList = (CSettings::GetProductKeyPath() + L"\\FileAssociations").Str();
    g_fakeDialog = [](CSettings* pSettings) {
        pSettings->FreeFileAssociations();
        pSettings->AddFileAssociation(L"zzv", FILEASSOC_VIDEO | FILEASSOC_ASSOCIATED);
        pSettings->m_bFileAssocsChanged = 1;
        return static_cast<INT_PTR>(IDOK);
    };
    {
        // While these fakes live, the command starts the module itself with /adminCreateFileAssoc
        // instead of writing associations for the user.
        CFakeAssocRegistration defaultPrograms;
        CFakeProcessLauncher launcher;
        bool bSavedBeforeTheStart = false;
        // Runs at the moment of the start; reading zzv from the saved list then proves the save
        // came first.
        launcher.m_onStart = [&](const CString&) {
            bSavedBeforeTheStart = testreg::ValueExists(HKEY_CURRENT_USER, savedList, L"zzv");
        };
        Command(IDM_DATEI_EINSTELLUNGEN);
        ASSERT_EQ(1u, launcher.m_starts.size());
        EXPECT_EQ(launcher.m_starts[0].first, CAllgemein::GetModulePath().Str());
        EXPECT_EQ(launcher.m_starts[0].second, L"/adminCreateFileAssoc");
        EXPECT_TRUE(bSavedBeforeTheStart);
        EXPECT_FALSE(CAllgemein::IsExtensionAssociated(L"zzv"));

        // Nothing changed on the file-type pages: no elevation.
        g_fakeDialog = [](CSettings*) { return static_cast<INT_PTR>(IDOK); };
        Command(IDM_DATEI_EINSTELLUNGEN);
        // No file-type change flag was set, so the start count stays 1.
        EXPECT_EQ(1u, launcher.m_starts.size());
    }

    g_fakeDialog = [](CSettings* pSettings) {
        pSettings->m_bFileAssocsChanged = 1;
        return static_cast<INT_PTR>(IDOK);
    };
    // The registration fake is gone, so the associations are written for the current user from the
    // list saved earlier, and nothing is started.
    CFakeProcessLauncher launcher;
    Command(IDM_DATEI_EINSTELLUNGEN);
    EXPECT_TRUE(launcher.m_starts.empty());
    EXPECT_TRUE(CAllgemein::IsExtensionAssociated(L"zzv"));

    // Without language tables the command does nothing.
    dlg->m_pLanguage = nullptr;
    Command(IDM_DATEI_EINSTELLUNGEN);
    // Three runs came before; with m_pLanguage null the command returns before the dialog, so the
    // count stays 3.
    EXPECT_EQ(3, g_nDialogRuns);
}

// Help commands --------------------------------------------------------------

TEST(DonationPage, OnlyAPlainWebAddressIsOpened)
{
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"https://www.daverin-software.com", L"https://www.daverin-software.com/donate.php"},
        {L"HTTP://example.org/", L"http://example.org/donate.php"},
        {L"http://localhost", L"http://localhost/donate.php"},
        {L"file:///C:/Windows/notepad.exe", nullptr},
        {L"C:\\Windows\\notepad.exe", nullptr},
        {L"javascript:alert(1)", nullptr},
        {L"http://user:pw@example.org", nullptr},
        {L"http://example.org:8080", nullptr},
        {L"http://example.org/x?y", nullptr},
        {L"http://exa mple.org", nullptr},
        {L"http://example..org", nullptr},
        {L"http://-example.org", nullptr},
        {L"http://", nullptr},
        {L"", nullptr},
    };
    for (const auto& c : cases)
    {
        CString strAddress;
        // The return value must be true exactly when an address is expected; the address is
        // compared only then.
        EXPECT_EQ(MakeDonationAddress(c.first, strAddress), c.second != nullptr) << c.first;
        if (c.second)
        {
            EXPECT_EQ(strAddress, c.second);
        }
    }
}

std::vector<std::wstring> g_openedAddresses;
// Records the address in place of opening it.
void FakeOpenAddress(HWND, const CString& strAddress)
{
    g_openedAddresses.push_back(strAddress.GetString());
}

TEST_F(SettingsCommand, DonationOpensTheSettingsSiteOrNothing)
{
    OpenWindowWithLanguage();
    dlg->m_pfnOpenAddress = FakeOpenAddress;
    g_openedAddresses.clear();
    const std::wstring settingsKey = (CSettings::GetProductKeyPath() + L"\\Settings").Str();
    // With no WebSite value the default site is used; the value written next is used after it, and
    // the command line is rejected, so two addresses are opened.
    Command(IDM_DONATE_DONATE);
    testreg::WriteString(HKEY_CURRENT_USER, settingsKey, L"WebSite", L"http://donate.example.net");
    Command(IDM_DONATE_DONATE);
    testreg::WriteString(HKEY_CURRENT_USER, settingsKey, L"WebSite", L"cmd.exe /c calc");
    Command(IDM_DONATE_DONATE);
    EXPECT_EQ(g_openedAddresses, (std::vector<std::wstring>{std::wstring(kDefaultWebSite) + L"/donate.php",
                                                            L"http://donate.example.net/donate.php"}));
}

} // namespace
