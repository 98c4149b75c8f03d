#pragma once

#include <windows.h>

#include <memory>

#include "core/LanguageTables.h"
#include "platform/framework/WinApp.h"
#include "player/SettingsUi.h"

class CCmdLineInfo;
class CSettings;

// Posted by a second start to the running main window, one per item of its
// command line; wParam is the item's code, lParam its atom or flag.
constexpr UINT WM_PLAYER_NOTIFY = WM_APP + 4;

// The application object: owns the settings store and the language tables
// for the whole run and performs the start-up. The one instance, theApp, is
// defined by the executable (player/app), not by this library, so that test
// programs can build their own.
class CLumetraApp : public CWinApp
{
public:
    explicit CLumetraApp(const CSettingsUi& settingsUi = {});
    ~CLumetraApp() override;

    // The whole start-up; false on every road, so the main dialog's modal
    // loop is the program's message loop and the framework's never runs.
    BOOL InitInstance() override;

    // Loads the language the registry names, else lets the user choose one;
    // sets m_bLanguageOk.
    void LoadLanguageFromRegistry();
    // The language chooser; m_bLanguageOk is set when the user chose one.
    void ChooseLanguageDialog();

    // The main dialog template names this class: a copy of the system
    // dialog class under the name a second start looks for.
    static void RegisterMainWindowClass();

    // Posts a second start's command line to the running instance's main
    // window; the receiver reads and deletes the atoms.
    static void HandOverCommandLine(HWND target, const CCmdLineInfo& cmdLineInfo);

    CLanguageTables m_LanguageTables; // built first: it reads the resource-id header
    std::unique_ptr<CSettings> m_pSettings;
    CSettingsUi m_SettingsUi;
    int m_bLanguageOk = 0;
    int m_bUpdateStep2 = 0;
    int m_bUpdateStep1 = 0;
    int m_bUninstall = 0;
    int m_bAdminCreateFileAssoc = 0;
    int m_bAdminDeleteFileAssoc = 0;

    // Maintenance steps (LumetraAppMaintenance.cpp)
    enum class UninstallOutcome
    {
        Complete,
        MachineEntriesKept, // the elevated step was declined or failed
    };
    // Runs the step the command line chose, in the order uninstall, first
    // update step, second update step, machine-wide registration, its
    // removal; true when the start-up ends with it (all but the second
    // update step).
    bool RunMaintenanceStep();
    // The machine-wide steps run elevated on data any user process can write.
    bool IsElevatedStep() const;
    void AdminCreateFileAssociations();
    void AdminDeleteFileAssociations();
    void UninstallProgram();
    // Self-replacement after an update (LumetraAppMaintenance.cpp): the first
    // copy puts the second in place of the program and starts it; the new
    // program removes the first copy and says so.
    void UpdateStep1();
    void UpdateStep2();
    // How long the first step waits for the old program to end, and the
    // second for the first copy to go.
    static constexpr DWORD kUpdateWaitMs = 60000;
    static constexpr DWORD kCopyRemovalWaitMs = 10000;
    // The registry work of the uninstall, without its message.
    UninstallOutcome RemoveRegistration();

private:
    // True when the registry names a language and it loaded.
    bool LoadStoredLanguage();

    bool m_bComInitialized = false;
    // Our DVD graph builder, served for the system's class id while we run.
    DWORD m_dwDvdBuilderCookie = 0;
};
