/*
 * Tests the application object on a scratch registry. It checks which language
 * LoadLanguageFromRegistry loads from the stored settings, and when it falls back to an injected
 * chooser. It also checks that destruction writes the settings back. Finally, it checks that on
 * exit COM is still initialised when the last association interface is released, and is
 * uninitialised afterwards.
 */
#include "player/LumetraApp.h"

#include <objbase.h>

#include <gtest/gtest.h>

#include <optional>
#include <thread>

#include "core/Allgemein.h"
#include "core/AssocRegistration.h"
#include "core/Settings.h"
#include "tests/support/RegistryValues.h"
#include "tests/support/ScratchRegistry.h"

namespace
{

// The full path of the settings key under HKEY_CURRENT_USER that the cases write and read.
const std::wstring kSettingsPath = (CSettings::GetProductKeyPath() + L"\\Settings").Str();

// One registry setup. A nullopt type or a null string leaves that value unwritten, and the
// expected resource id is what loading must end with.
struct CLanguageCase
{
    const char* pszName;
    std::optional<DWORD> type;
    const wchar_t* pszResource;
    const wchar_t* pszFile;
    int nExpectedResourceId; // 0: nothing loaded
};

class AppLanguage : public testing::TestWithParam<CLanguageCase>
{
protected:
    CScratchRegistry m_registry;
};

// A chooser that records its calls and answers as the test says.
int g_nChooserCalls = 0;
// These are globals because the chooser is a plain function pointer with no context argument.
INT_PTR g_nChooserAnswer = IDCANCEL;

// On IDOK it stores a built-in language in the settings and loads resource 248, the id the German
// case also expects. On cancel it changes nothing and only counts the call.
INT_PTR FakeLanguageChooser(CLanguageTables* pLanguage, CSettings* pSettings)
{
    ++g_nChooserCalls;
    if (g_nChooserAnswer == IDOK)
    {
        pSettings->m_strLanguageResource = L"IDR_LNG_GERMAN";
        pSettings->m_nLanguageType = 0;
        pLanguage->LoadResource(248);
    }
    return g_nChooserAnswer;
}

// Without a loadable language the chooser decides whether the start goes on.
TEST_P(AppLanguage, LoadsTheLanguageTheRegistryNamesElseAsksTheChooser)
{
    const CLanguageCase& c = GetParam();
    SCOPED_TRACE(c.pszName);
    if (c.type)
        testreg::WriteDWord(HKEY_CURRENT_USER, kSettingsPath, L"LanguageType", *c.type);
    if (c.pszResource)
        testreg::WriteString(HKEY_CURRENT_USER, kSettingsPath, L"LanguageResource", c.pszResource);
    if (c.pszFile)
        testreg::WriteString(HKEY_CURRENT_USER, kSettingsPath, L"LanguageFile", c.pszFile);

    CSettingsUi ui;
    ui.pfnRunLanguageChooser = FakeLanguageChooser;
    // Each answer gets a fresh application object, so chooser calls and loaded state do not carry
    // over between rounds.
    for (INT_PTR nAnswer : {IDCANCEL, IDOK})
    {
        g_nChooserCalls = 0;
        g_nChooserAnswer = nAnswer;
        CLumetraApp app(ui);
        app.LoadLanguageFromRegistry();
        const bool bLoaded = c.nExpectedResourceId != 0;
        EXPECT_EQ(g_nChooserCalls, bLoaded ? 0 : 1);
        // A language counts as ok when loaded from the registry or confirmed by the chooser. For
        // the unknown name, IDOK gives 1 with id 248, and IDCANCEL gives 0 with id 0.
        EXPECT_EQ(app.m_bLanguageOk, bLoaded || nAnswer == IDOK ? 1 : 0);
        EXPECT_EQ(app.m_LanguageTables.m_nResourceId, bLoaded ? c.nExpectedResourceId : nAnswer == IDOK ? 248 : 0);
        app.m_pSettings->m_bPersistent = 0; // each round starts from the same registry
    }

    // A program without a chooser cannot start without a language.
    CLumetraApp bare;
    // Built without a CSettingsUi it has no chooser to ask, so only a language named in the
    // registry makes it ok.
    bare.LoadLanguageFromRegistry();
    EXPECT_EQ(bare.m_bLanguageOk, c.nExpectedResourceId != 0 ? 1 : 0);
    // Without this, destruction would write settings back, as AppExit shows, and change the
    // registry the case set up.
    bare.m_pSettings->m_bPersistent = 0;
}

// gtest parameter names allow only letters, digits and underscores, so the cases are named by
// index while SCOPED_TRACE shows the description.
INSTANTIATE_TEST_SUITE_P(
    Registry, AppLanguage,
    testing::Values(CLanguageCase{"built-in English", 0u, L"IDR_LNG_ENGLISH", nullptr, 250},
                    CLanguageCase{"built-in German", 0u, L"IDR_LNG_GERMAN", nullptr, 248},
                    CLanguageCase{"no settings at all", std::nullopt, nullptr, nullptr, 0},
                    CLanguageCase{"type without a name", 0u, nullptr, nullptr, 0},
                    CLanguageCase{"unknown resource name", 0u, L"IDR_LNG_KLINGON", nullptr, 0},
                    CLanguageCase{"defined but not built in", 0u, L"IDR_LNG_HESSISCH", nullptr, 0},
                    CLanguageCase{"file gone from the program folder", 1u, L"IDR_LNG_ENGLISH", L"Gone.lng", 0}),
    [](const testing::TestParamInfo<CLanguageCase>& info) { return "case" + std::to_string(info.index); });

// Settings changed on the object reach the registry when it is destroyed, with no explicit save.
TEST(AppExit, WritesTheSettingsBack)
{
    CScratchRegistry registry;
    {
        CLumetraApp app;
        app.m_pSettings->m_bSingleInstanceMode = 1;
        app.m_pSettings->m_nVolume = -1234;
    }
    EXPECT_EQ(1u, testreg::ReadDWord(HKEY_CURRENT_USER, kSettingsPath, L"SingleInstanceMode"));
    EXPECT_TRUE(testreg::ValueExists(HKEY_CURRENT_USER, kSettingsPath, L"Volume"));
}

// Records whether COM was still up on its thread when it was released.
class CComProbe : public CAssocRegistration
{
public:
    // Reads the calling thread's apartment at destruction. S_OK means COM was still initialised
    // there, and CO_E_NOTINITIALIZED means it was not.
    explicit CComProbe(HRESULT* pApartmentAtRelease)
        : m_pApartmentAtRelease(pApartmentAtRelease)
    {
    }
    ~CComProbe() override
    {
        APTTYPE type;
        APTTYPEQUALIFIER qualifier;
        *m_pApartmentAtRelease = ::CoGetApartmentType(&type, &qualifier);
    }
    // The association calls are never made here and only report E_NOTIMPL.
    HRESULT QueryAppIsDefault(const wchar_t*, const wchar_t*, BOOL*) override { return E_NOTIMPL; }
    HRESULT SetAppAsDefault(const wchar_t*, const wchar_t*) override { return E_NOTIMPL; }

private:
    HRESULT* m_pApartmentAtRelease;
};

// The last interface goes before COM is shut down, and the application's
// CoInitialize is balanced, on a thread of its own so nothing else holds COM.
TEST(AppExit, ReleasesTheLastInterfaceBeforeComGoes)
{
    CScratchRegistry registry;
    HRESULT apartmentAtRelease = E_FAIL;
    HRESULT apartmentAfterExit = S_OK;
    // The new thread starts with COM uninitialised, so the query after the app's destruction only
    // succeeds if the app's CoInitialize was left unbalanced.
    std::thread([&] {
        {
            CLumetraApp app;
            // Drops the registration the app made and plants the probe in its place, so the app's
            // teardown is what releases the probe.
            CAllgemein::ReleaseAssociationRegistration();
            g_pAssocRegistration = new CComProbe(&apartmentAtRelease);
        }
        APTTYPE type;
        APTTYPEQUALIFIER qualifier;
        apartmentAfterExit = ::CoGetApartmentType(&type, &qualifier);
    }).join();
    EXPECT_EQ(S_OK, apartmentAtRelease);
    EXPECT_EQ(CO_E_NOTINITIALIZED, apartmentAfterExit);
    // The teardown also resets the global pointer.
    EXPECT_EQ(nullptr, g_pAssocRegistration);
}

} // namespace
