#include <gtest/gtest.h>

#include "core/Allgemein.h"
#include "core/MachineRegistration.h"
#include "core/Settings.h"
#include "player/LumetraApp.h"
#include "tests/support/AssocFakes.h"
#include "tests/support/FileBytes.h"
#include "tests/support/RegistryValues.h"
#include "tests/support/ScratchRegistry.h"

namespace
{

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

} // namespace
