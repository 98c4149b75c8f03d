/*
 * Tests CAllgemein's file-association code against a scratch registry, along two paths. With no
 * CFakeAssocRegistration in scope an extension is associated through its per-user class key under
 * HKEY_CURRENT_USER\Software\Classes, whose default value becomes the player's ProgID; with one in
 * scope the fake's default for the extension is queried and set instead. Either way the handler
 * being replaced is stored in the FileAssociationsBackup key under the product key, one value per
 * extension, and unassociating puts it back and deletes that value. CSettings drives applying and
 * reapplying the stored list, and CFakeProcessLauncher records any elevated step that gets
 * started.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/Allgemein.h"
#include "core/Settings.h"
#include "tests/support/AssocFakes.h"
#include "tests/support/RegistryValues.h"
#include "tests/support/ScratchRegistry.h"

using namespace testreg;

namespace
{

// Relative to HKEY_CURRENT_USER: the per-user class key of ".mp3", whose default value names its
// handler.
const std::wstring kClassMp3 = L"Software\\Classes\\.mp3";

class FileAssocRegistration : public testing::Test
{
protected:
    // The stored previous handler of an extension, or nullopt when no backup value exists.
    std::optional<std::wstring> Backup(const wchar_t* extension)
    {
        return ReadString(HKEY_CURRENT_USER, m_backup, extension);
    }

    const std::wstring m_backup = CSettings::GetProductKeyPath().Str() + L"\\FileAssociationsBackup";
    CScratchRegistry m_registry{true};
};

// What the current user's class key of an extension held before the player
// took it over, and what giving it back leaves.
struct CPreviousHandler
{
    const char* pszName;
    // Whether the class key existed at all before associating.
    bool bKeyExists;
    // The default value before associating; nullopt means the key had none, which is not the same
    // as an empty string.
    std::optional<std::wstring> defaultValue;
    std::optional<std::wstring> backup; // stored while associated
};

TEST_F(FileAssocRegistration, UserPathGivesBackWhatWasThere)
{
    const CPreviousHandler cases[] = {
        {"no class key", false, std::nullopt, std::nullopt},
        // A missing default stays missing, so the machine's handler shows through.
        {"class key without default", true, std::nullopt, std::nullopt},
        {"empty default", true, L"", L""},
        {"foreign ProgID", true, L"XYZ.File", L"XYZ.File"},
    };
    for (const CPreviousHandler& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        ::RegDeleteTreeW(HKEY_CURRENT_USER, kClassMp3.c_str());
        if (c.bKeyExists)
            CreateKey(HKEY_CURRENT_USER, kClassMp3);
        if (c.defaultValue)
            WriteString(HKEY_CURRENT_USER, kClassMp3, nullptr, *c.defaultValue);

        CAllgemein::AssociateExtension(L"mp3");
        EXPECT_EQ(L"LumetraX64", ReadString(HKEY_CURRENT_USER, kClassMp3, nullptr));
        EXPECT_TRUE(CAllgemein::IsExtensionAssociated(L"mp3"));
        // The backup holds the old default, or nothing when there was no default to restore.
        EXPECT_EQ(c.backup, Backup(L"mp3"));

        // Already associated: nothing changes, the backup stays.
        CAllgemein::AssociateExtension(L"mp3");
        EXPECT_EQ(c.backup, Backup(L"mp3"));

        CAllgemein::UnassociateExtension(L"mp3");
        // Unassociating restores the old default exactly: the same string, an empty one, or no
        // value at all, and ValueExists tells the last two apart.
        EXPECT_EQ(c.defaultValue, ReadString(HKEY_CURRENT_USER, kClassMp3, nullptr));
        EXPECT_EQ(c.defaultValue.has_value(), ValueExists(HKEY_CURRENT_USER, kClassMp3, nullptr));
        // The backup value is removed once it has been used, and the extension no longer counts as
        // associated.
        EXPECT_FALSE(Backup(L"mp3"));
        EXPECT_FALSE(CAllgemein::IsExtensionAssociated(L"mp3"));
    }
}

TEST_F(FileAssocRegistration, UserPathRecognisesThePlayerWhateverTheCase)
{
    WriteString(HKEY_CURRENT_USER, kClassMp3, nullptr, L"lumetrax64");
    // The ProgID comparison ignores case, and a default that already names the player is neither
    // rewritten nor backed up.
    EXPECT_TRUE(CAllgemein::IsExtensionAssociated(L"mp3"));
    CAllgemein::AssociateExtension(L"mp3");
    EXPECT_EQ(L"lumetrax64", ReadString(HKEY_CURRENT_USER, kClassMp3, nullptr));
    EXPECT_FALSE(Backup(L"mp3"));

    EXPECT_FALSE(CAllgemein::IsExtensionAssociated(L"avi"));
    WriteString(HKEY_CURRENT_USER, L"Software\\Classes\\.avi", nullptr, L"Lumetra"); // the 32-bit ProgID
    EXPECT_FALSE(CAllgemein::IsExtensionAssociated(L"avi"));
}

TEST_F(FileAssocRegistration, UserPathLeavesForeignHandlersAlone)
{
    WriteString(HKEY_CURRENT_USER, kClassMp3, nullptr, L"Other.File");
    WriteString(HKEY_CURRENT_USER, m_backup, L"mp3", L"Stale.File");
    // Unassociating does nothing while the default names another handler, so even the stale backup
    // stays.
    CAllgemein::UnassociateExtension(L"mp3");
    EXPECT_EQ(L"Other.File", ReadString(HKEY_CURRENT_USER, kClassMp3, nullptr));
    EXPECT_EQ(L"Stale.File", Backup(L"mp3"));

    // ClearExtensionDefault removes the default value whatever it names, and for an extension
    // without a class key it creates none.
    CAllgemein::ClearExtensionDefault(L"mp3");
    EXPECT_FALSE(ValueExists(HKEY_CURRENT_USER, kClassMp3, nullptr));
    CAllgemein::ClearExtensionDefault(L"avi");
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, L"Software\\Classes\\.avi"));
}

TEST_F(FileAssocRegistration, UnsafeExtensionsReachNoKey)
{
    // A backslash, relative path parts, a line break and the empty name are each refused by all
    // three calls before any key is made.
    for (const wchar_t* bad : {L"x\\shell\\open\\command", L"..\\..\\Run", L"mp3\n", L""})
    {
        CAllgemein::AssociateExtension(bad);
        CAllgemein::UnassociateExtension(bad);
        EXPECT_FALSE(CAllgemein::IsExtensionAssociated(bad));
    }
    // No key appears for the part before a backslash, for the bare dot, or for the backup store.
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, L"Software\\Classes\\.x"));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, L"Software\\Classes\\."));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, m_backup));
}

TEST_F(FileAssocRegistration, DefaultProgramsPathBacksUpTheRegisteredDefault)
{
    // Two registered applications in HKEY_LOCAL_MACHINE; the fake below names "Third Player" as
    // the current default of ".mp3".
    WriteString(HKEY_LOCAL_MACHINE, L"SOFTWARE\\RegisteredApplications", L"Other Player", L"SOFTWARE\\Other");
    WriteString(HKEY_LOCAL_MACHINE, L"SOFTWARE\\RegisteredApplications", L"Third Player", L"SOFTWARE\\Third");
    CFakeAssocRegistration registration;
    registration.m_defaults[L".mp3"] = L"Third Player";

    CAllgemein::AssociateExtension(L"mp3");
    // Associating sets the player as the default through the fake, backs up the old default and
    // writes no per-user class key.
    EXPECT_EQ(L"LumetraX64", registration.m_defaults[L".mp3"]);
    EXPECT_EQ(L"Third Player", Backup(L"mp3"));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, kClassMp3));

    const size_t setCalls = registration.m_setCalls.size();
    // The player is already the default, so a second call makes no further set call.
    CAllgemein::AssociateExtension(L"mp3");
    EXPECT_EQ(setCalls, registration.m_setCalls.size());

    CAllgemein::UnassociateExtension(L"mp3");
    // Unassociating gives the default back to the backed-up application and deletes the backup.
    EXPECT_EQ(L"Third Player", registration.m_defaults[L".mp3"]);
    EXPECT_FALSE(Backup(L"mp3"));
}

TEST_F(FileAssocRegistration, DefaultProgramsPathWithoutPreviousDefaultKeepsThePlayer)
{
    CFakeAssocRegistration registration;
    CAllgemein::AssociateExtension(L"avi");
    EXPECT_EQ(L"LumetraX64", registration.m_defaults[L".avi"]);
    // With no previous default there is nothing to back up, so unassociating leaves the player in
    // place and makes no second set call.
    EXPECT_FALSE(Backup(L"avi"));

    CAllgemein::UnassociateExtension(L"avi");
    EXPECT_EQ(L"LumetraX64", registration.m_defaults[L".avi"]);
    EXPECT_EQ(1u, registration.m_setCalls.size());
}

// What Wine's default-programs object does.
TEST_F(FileAssocRegistration, DefaultProgramsPathWithFailingQueries)
{
    WriteString(HKEY_LOCAL_MACHINE, L"SOFTWARE\\RegisteredApplications", L"Other Player", L"SOFTWARE\\Other");
    WriteString(HKEY_CURRENT_USER, m_backup, L"avi", L"Other Player");
    CFakeAssocRegistration registration;
    // Both the query and the set report E_NOTIMPL.
    registration.m_hrQuery = E_NOTIMPL;
    registration.m_hrSet = E_NOTIMPL;

    CAllgemein::AssociateExtension(L"mp3");
    // With the query failing, associating still makes exactly one set call, for the player and
    // ".mp3", and stores no backup because no previous default is known.
    ASSERT_EQ(1u, registration.m_setCalls.size());
    EXPECT_EQ(L"LumetraX64", registration.m_setCalls[0].first);
    EXPECT_EQ(L".mp3", registration.m_setCalls[0].second);
    EXPECT_FALSE(Backup(L"mp3"));

    CAllgemein::UnassociateExtension(L"avi");
    // Unassociating with a failing query makes no set call and keeps the existing backup.
    EXPECT_EQ(1u, registration.m_setCalls.size());
    EXPECT_EQ(L"Other Player", Backup(L"avi"));
    CAllgemein::ClearExtensionDefault(L"avi"); // per-user path only
}

TEST_F(FileAssocRegistration, ApplyingWithDefaultProgramsStartsTheElevatedStep)
{
    CFakeAssocRegistration registration;
    CFakeProcessLauncher launcher;
    CSettings settings(0);
    settings.AddFileAssociation(L"mp3", FILEASSOC_AUDIO | FILEASSOC_ASSOCIATED);
    // With the fake present, applying starts the program's own module with the admin switch
    // through the launcher, and itself neither sets defaults nor writes a class key.
    settings.ApplyFileAssociations();

    ASSERT_EQ(1u, launcher.m_starts.size());
    EXPECT_EQ(CAllgemein::GetModulePath().Str(), launcher.m_starts[0].first);
    EXPECT_EQ(L"/adminCreateFileAssoc", launcher.m_starts[0].second);
    EXPECT_TRUE(registration.m_setCalls.empty());
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, kClassMp3));
}

TEST_F(FileAssocRegistration, ApplyingPerUserWalksTheWholeList)
{
    // ".avi" starts out associated and backed up, but its settings flags leave out
    // FILEASSOC_ASSOCIATED.
    WriteString(HKEY_CURRENT_USER, L"Software\\Classes\\.avi", nullptr, L"LumetraX64");
    WriteString(HKEY_CURRENT_USER, m_backup, L"avi", L"Old.Avi");
    CFakeProcessLauncher launcher;
    CSettings settings(0);
    settings.AddFileAssociation(L"mp3", FILEASSOC_AUDIO | FILEASSOC_ASSOCIATED);
    settings.AddFileAssociation(L"avi", FILEASSOC_VIDEO);
    settings.ApplyFileAssociations();

    EXPECT_TRUE(launcher.m_starts.empty());
    EXPECT_TRUE(CAllgemein::IsExtensionAssociated(L"mp3"));
    // Without the fake no process is started; "mp3" gets associated and "avi" gets its backed-up
    // handler back, so every entry of the list is applied.
    EXPECT_EQ(L"Old.Avi", ReadString(HKEY_CURRENT_USER, L"Software\\Classes\\.avi", nullptr));
}

// The first start points ".lmp" at the per-user ProgID also where the
// application registration itself writes none.
TEST_F(FileAssocRegistration, FirstStartWritesTheProgIdItPointsAt)
{
    {
        // Scoped so that this CSettings is destroyed before RegisterApplication runs.
        CSettings settings(1);
        settings.m_bPersistent = 0;
    }
    CFakeAssocRegistration registration;
    CAllgemein::RegisterApplication();

    const std::wstring progId = L"Software\\Classes\\LumetraX64";
    EXPECT_EQ(L"LumetraX64", ReadString(HKEY_CURRENT_USER, L"Software\\Classes\\.lmp", nullptr));
    EXPECT_EQ(L"LumetraX64", ReadString(HKEY_CURRENT_USER, progId, nullptr));
    // The open command quotes the module path and the "%1" argument separately.
    EXPECT_EQ(L"\"" + CAllgemein::GetModulePath().Str() + L"\" \"%1\"",
              ReadString(HKEY_CURRENT_USER, progId + L"\\shell\\open\\command", nullptr));
}

TEST_F(FileAssocRegistration, RegisteringTheApplicationPerUser)
{
    CAllgemein::RegisterApplication();
    const std::wstring path = CAllgemein::GetModulePath().Str();
    const std::wstring progId = L"Software\\Classes\\LumetraX64";
    EXPECT_EQ(L"LumetraX64", ReadString(HKEY_CURRENT_USER, progId, nullptr));
    EXPECT_EQ(path, ReadString(HKEY_CURRENT_USER, progId + L"\\DefaultIcon", nullptr));
    // The shell key's default names "open" as the verb, and the open key itself holds no default
    // value.
    EXPECT_EQ(L"open", ReadString(HKEY_CURRENT_USER, progId + L"\\shell", nullptr));
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, progId + L"\\shell\\open"));
    EXPECT_FALSE(ValueExists(HKEY_CURRENT_USER, progId + L"\\shell\\open", nullptr));

    // The uninstall entry is written under HKEY_CURRENT_USER, with the same quoted module path
    // followed by /uninstall.
    const std::wstring uninstall = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\LumetraX64";
    EXPECT_EQ(L"LumetraX64", ReadString(HKEY_CURRENT_USER, uninstall, L"DisplayName"));
    EXPECT_EQ(CAllgemein::GetProductVersion().Str(), ReadString(HKEY_CURRENT_USER, uninstall, L"DisplayVersion"));
    EXPECT_EQ(L"Daverin-Software", ReadString(HKEY_CURRENT_USER, uninstall, L"Publisher"));
    // Only that a help link exists is checked, not its value.
    EXPECT_TRUE(ReadString(HKEY_CURRENT_USER, uninstall, L"HelpLink"));
    EXPECT_EQ(L"\"" + path + L"\" /uninstall", ReadString(HKEY_CURRENT_USER, uninstall, L"UninstallString"));
    EXPECT_EQ(path, ReadString(HKEY_CURRENT_USER, uninstall, L"DisplayIcon"));
}

TEST_F(FileAssocRegistration, ReapplyingRestoresLostAssociationsPerUserOnly)
{
    const std::wstring fileTypes = CSettings::GetProductKeyPath().Str() + L"\\FileAssociations";
    WriteDWord(HKEY_CURRENT_USER, fileTypes, L"mp3", FILEASSOC_AUDIO | FILEASSOC_ASSOCIATED);
    WriteDWord(HKEY_CURRENT_USER, fileTypes, L"avi", FILEASSOC_VIDEO);
    // This third name holds a backslash and is flagged as associated, so a stored entry is
    // filtered just like a direct call.
    WriteDWord(HKEY_CURRENT_USER, fileTypes, L"x\\shell", FILEASSOC_VIDEO | FILEASSOC_ASSOCIATED);
    {
        CFakeAssocRegistration registration;
        CAllgemein::ReapplyFileAssociations();
        // With the fake in scope, reapplying touches nothing: no class key is written and not even
        // a query is made.
        EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, kClassMp3));
        EXPECT_EQ(0, registration.m_nQueries);
    }
    CAllgemein::ReapplyFileAssociations();
    // Without the fake only the flagged "mp3" is associated; the unflagged "avi" and the unsafe
    // name get no key.
    EXPECT_TRUE(CAllgemein::IsExtensionAssociated(L"mp3"));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, L"Software\\Classes\\.avi"));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, L"Software\\Classes\\.x"));
}

} // namespace

namespace
{

TEST(AssocRegistrationObject, IsCreatedOnceAndReleased)
{
    // COM is initialised for the real registration object, and the result of the first creation is
    // checked only at the end.
    ASSERT_TRUE(SUCCEEDED(::CoInitialize(nullptr)));
    CAllgemein::CreateAssociationRegistration();
    const bool created = CAllgemein::HasAssociationRegistration();
    CAllgemein::ReleaseAssociationRegistration();
    EXPECT_FALSE(CAllgemein::HasAssociationRegistration());
    // After a release a second create leaves the object absent, so it is created only once.
    CAllgemein::CreateAssociationRegistration();
    EXPECT_FALSE(CAllgemein::HasAssociationRegistration());
    ::CoUninitialize();
    // Wine offers the object (whose calls then fail), so the default-programs path is taken there.
    EXPECT_TRUE(created);
}

} // namespace
