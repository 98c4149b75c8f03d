#include <gtest/gtest.h>

#include "core/Allgemein.h"
#include "core/MachineRegistration.h"
#include "core/Settings.h"
#include "player/LumetraApp.h"
#include "tests/core/LanguageText.h"
#include "tests/support/AssocFakes.h"
#include "tests/support/FileBytes.h"
#include "tests/support/RegistryValues.h"
#include "tests/support/ScratchRegistry.h"

namespace
{

// Answers the message box a step shows on this thread, keeping its text:
// a thread timer that the box's modal loop dispatches.
class BoxAnswerer
{
public:
    BoxAnswerer()
    {
        s_texts.clear();
        m_nTimer = ::SetTimer(nullptr, 0, 20, &BoxAnswerer::OnTimer);
    }
    ~BoxAnswerer() { ::KillTimer(nullptr, m_nTimer); }

    static inline std::vector<std::wstring> s_texts;

private:
    static void CALLBACK OnTimer(HWND, UINT, UINT_PTR, DWORD)
    {
        ::EnumThreadWindows(::GetCurrentThreadId(), &BoxAnswerer::Visit, 0);
    }
    static BOOL CALLBACK Visit(HWND hWnd, LPARAM)
    {
        wchar_t szClass[16] = {};
        ::GetClassNameW(hWnd, szClass, 16);
        if (!::IsWindowVisible(hWnd) || std::wstring(szClass) != L"#32770")
            return TRUE;
        wchar_t szText[512] = {};
        ::GetDlgItemTextW(hWnd, 0xFFFF, szText, 512); // the box's message
        s_texts.push_back(szText);
        ::PostMessageW(hWnd, WM_COMMAND, IDOK, 0);
        return FALSE;
    }

    UINT_PTR m_nTimer;
};

struct CUninstallCase
{
    const char* pszName;
    bool bDefaultProgramsInterface; // Vista and later
    bool bMachineRegistered;
    bool bElevationGranted;
    size_t nElevatedStarts;
    CLumetraApp::UninstallOutcome outcome;
};

// The uninstall says what really happened: a declined elevation keeps the
// machine-wide registration, and the user is told so.
TEST(Uninstall, RemovesTheUsersKeysAndReportsTheMachineWideOutcome)
{
    using Outcome = CLumetraApp::UninstallOutcome;
    const CUninstallCase cases[] = {
        {"before Vista", false, false, true, 0, Outcome::Complete},
        {"never registered for all users", true, false, true, 0, Outcome::Complete},
        {"elevation granted", true, true, true, 1, Outcome::Complete},
        {"elevation declined", true, true, false, 1, Outcome::MachineEntriesKept},
    };
    for (const CUninstallCase& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        CScratchRegistry registry(true);
        CFakeProcessLauncher launcher;
        launcher.m_bStarts = c.bElevationGranted;
        {
            CLumetraApp app;
            CAllgemein::ReleaseAssociationRegistration();
            if (c.bDefaultProgramsInterface)
                new CFakeAssocRegistration(); // the application releases it
            app.m_pSettings->AddFileAssociation(L"mp3", FILEASSOC_AUDIO | FILEASSOC_ASSOCIATED);
            app.m_pSettings->SaveToRegistry();
            CAllgemein::RegisterApplication();
            if (c.bMachineRegistered)
                MachineRegistration::Register(app.m_pSettings->m_pFileAssocs);
            // The elevated copy reads the list the registry holds.
            launcher.m_onStart = [](const CString& parameters) {
                EXPECT_EQ(L"/adminDeleteFileAssoc", parameters.Str());
                CSettings saved(0);
                MachineRegistration::Unregister(saved.m_pFileAssocs);
            };

            EXPECT_EQ(c.outcome, app.RemoveRegistration());
            EXPECT_EQ(c.nElevatedStarts, launcher.m_starts.size());
            EXPECT_EQ(!c.bElevationGranted, MachineRegistration::IsRegistered());
        }
        // The exit writes nothing back, so the product key stays gone.
        EXPECT_FALSE(testreg::KeyExists(HKEY_CURRENT_USER, CSettings::GetProductKeyPath().Str()));
        EXPECT_FALSE(testreg::KeyExists(HKEY_CURRENT_USER,
                                        L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\LumetraX64"));
    }
}

// Any process of the user can name the language file, so the elevated steps,
// which show no text, do not read one.
TEST(ElevatedStep, ReadsNoLanguageFileTheRegistryNames)
{
    CScratchRegistry registry;
    const CString file = L"playerM-elevated.lng";
    const CString path = CAllgemein::GetFolder(CAllgemein::GetModulePath()) + file;
    ASSERT_TRUE(WriteFileBytes(path, "\xEF\xBB\xBF[Code]\nSECONDS=Sek.\n"));
    const std::wstring settingsPath = (CSettings::GetProductKeyPath() + L"\\Settings").Str();
    testreg::WriteDWord(HKEY_CURRENT_USER, settingsPath, L"LanguageType", 1);
    testreg::WriteString(HKEY_CURRENT_USER, settingsPath, L"LanguageFile", file.Str());
    for (int CLumetraApp::*flag :
         {&CLumetraApp::m_bUninstall, &CLumetraApp::m_bAdminCreateFileAssoc, &CLumetraApp::m_bAdminDeleteFileAssoc})
    {
        CLumetraApp app;
        app.*flag = 1;
        app.LoadLanguageFromRegistry();
        const bool bElevated = flag != &CLumetraApp::m_bUninstall;
        EXPECT_EQ(bElevated ? CLanguageTables::TypeNone : CLanguageTables::TypeFile,
                  app.m_LanguageTables.m_nLanguageType);
    }
    ::DeleteFileW(path);
}

// The steps that end the process stand in for another instance of the
// program: the settings they loaded at their start are stale at their end
// (the first update step outlives the old program's own save), so they
// write nothing back. A normal start still does.
TEST(MaintenanceStep, ThatEndsTheProcessWritesNoSettingsBack)
{
    const struct
    {
        const char* pszName;
        int CLumetraApp::*flag;
        bool bEnds;
    } cases[] = {
        {"first update step", &CLumetraApp::m_bUpdateStep1, true},
        {"machine-wide registration", &CLumetraApp::m_bAdminCreateFileAssoc, true},
        {"its removal", &CLumetraApp::m_bAdminDeleteFileAssoc, true},
        {"normal start", nullptr, false},
    };
    const std::wstring settingsPath = (CSettings::GetProductKeyPath() + L"\\Settings").Str();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        CScratchRegistry registry(true);
        testreg::WriteDWord(HKEY_CURRENT_USER, settingsPath, L"WindowPosX", 100);
        {
            CLumetraApp app;
            if (c.flag)
                app.*c.flag = 1;
            // Meanwhile the program the step stands in for saves its own.
            testreg::WriteDWord(HKEY_CURRENT_USER, settingsPath, L"WindowPosX", 200);
            BoxAnswerer answerer;
            EXPECT_EQ(c.bEnds, app.RunMaintenanceStep());
        }
        EXPECT_EQ(c.bEnds ? 200u : 100u, testreg::ReadDWord(HKEY_CURRENT_USER, settingsPath, L"WindowPosX"));
    }
}

// A language file is outside input: its placeholders are filled, never
// handed to printf, and take no more values than there are.
TEST(UpdateStep1, FillsTheLanguagesErrorTextWithoutFormattingIt)
{
    CScratchRegistry registry;
    CLumetraApp app;
    ASSERT_EQ(S_OK, LoadLanguageText(app.m_LanguageTables, "[Code]\nUPDATE_MSGBOX_FILEERROR=Failed: %s %s %n %x\n"));
    BoxAnswerer answerer;
    app.UpdateStep1(); // the test program is no update copy
    ASSERT_EQ(1u, BoxAnswerer::s_texts.size());
    const std::wstring& text = BoxAnswerer::s_texts[0];
    EXPECT_EQ(0u, text.rfind(L"Failed: ", 0)) << text;
    EXPECT_GT(text.size(), std::wstring(L"Failed: %s %s %n %x").size()) << "the reason is filled in";
    EXPECT_EQ(text.size() - 9, text.rfind(L" %s %n %x")) << text;
}

} // namespace
