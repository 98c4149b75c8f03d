/*
 * Checks MachineRegistration against a scratch registry. Register writes the ProgId, the
 * capabilities and the RegisteredApplications entry under HKEY_LOCAL_MACHINE, and offers every
 * type of the given list under FileAssociations. It points the current user's class key at the
 * ProgId only for types flagged FILEASSOC_ASSOCIATED. Unregister and RemoveUserKeys remove the
 * product's machine and user keys, but keep the maker key while another product sits under it.
 * CFileTypes builds a head-first list the way the settings store does, and owns its entries.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/Allgemein.h"
#include "core/FileAssocs.h"
#include "core/MachineRegistration.h"
#include "core/Settings.h"
#include "tests/support/RegistryValues.h"
#include "tests/support/ScratchRegistry.h"

using namespace testreg;

namespace
{

// Expected registry paths: the machine-wide ones are read under HKEY_LOCAL_MACHINE, and the
// per-user class keys of .mp3 and .ogg under HKEY_CURRENT_USER.
const std::wstring kProgId = L"SOFTWARE\\Classes\\LumetraX64";
const std::wstring kCapabilities = L"SOFTWARE\\Daverin-Software\\LumetraX64\\Capabilities";
const std::wstring kFileAssociations = kCapabilities + L"\\FileAssociations";
const std::wstring kUserClassMp3 = L"Software\\Classes\\.mp3";
const std::wstring kUserClassOgg = L"Software\\Classes\\.ogg";

// A file-type list as the settings store keeps it, head first.
class CFileTypes
{
public:
    ~CFileTypes()
    {
        // Reads m_pNext before each delete, since the entry is gone afterwards.
        while (m_pHead)
        {
            CFileAssocs* pNext = m_pHead->m_pNext;
            delete m_pHead;
            m_pHead = pNext;
        }
    }
    CFileTypes& Add(const wchar_t* extension, int flags)
    {
        // Pushes at the head, so after Add("mp3").Add("ogg") the list starts with ogg. Returning
        // *this is what allows that chaining.
        m_pHead = new CFileAssocs(extension, flags, m_pHead);
        return *this;
    }
    const CFileAssocs* Head() const { return m_pHead; }

private:
    CFileAssocs* m_pHead = nullptr;
};

class MachineRegistrationTest : public testing::Test
{
protected:
    CScratchRegistry m_registry{true};
};

TEST_F(MachineRegistrationTest, RegistersTheApplicationForEveryUser)
{
    CFileTypes types;
    types.Add(L"mp3", FILEASSOC_AUDIO | FILEASSOC_ASSOCIATED).Add(L"ogg", FILEASSOC_AUDIO);
    MachineRegistration::Register(types.Head());

    EXPECT_EQ(L"LumetraX64 media file", ReadString(HKEY_LOCAL_MACHINE, kProgId, nullptr));
    // The registered icon and the open command both use the running module's own path; the command
    // quotes it and passes "%1".
    const std::wstring program = CAllgemein::GetModulePath().Str();
    EXPECT_EQ(program, ReadString(HKEY_LOCAL_MACHINE, kProgId + L"\\DefaultIcon", nullptr));
    EXPECT_EQ(L"\"" + program + L"\" \"%1\"",
              ReadString(HKEY_LOCAL_MACHINE, kProgId + L"\\shell\\open\\command", nullptr));
    // The 64-bit build records its own class identifier.
    EXPECT_EQ(L"{DBB309FE-2069-4977-A61A-88CE354B6176}", ReadString(HKEY_LOCAL_MACHINE, kProgId + L"\\CLSID", nullptr));
    EXPECT_EQ(L"Media player for video and audio files",
              ReadString(HKEY_LOCAL_MACHINE, kCapabilities, L"ApplicationDescription"));
    EXPECT_EQ(program, ReadString(HKEY_LOCAL_MACHINE, kCapabilities, L"ApplicationIcon"));
    EXPECT_EQ(L"LumetraX64", ReadString(HKEY_LOCAL_MACHINE, kCapabilities, L"ApplicationName"));
    EXPECT_EQ(kCapabilities, ReadString(HKEY_LOCAL_MACHINE, L"SOFTWARE\\RegisteredApplications", L"LumetraX64"));
    // Every listed type is offered, whatever its bit; only the marked one is taken over.
    EXPECT_EQ(L"LumetraX64", ReadString(HKEY_LOCAL_MACHINE, kFileAssociations, L".mp3"));
    EXPECT_EQ(L"LumetraX64", ReadString(HKEY_LOCAL_MACHINE, kFileAssociations, L".ogg"));
    EXPECT_EQ(L"LumetraX64", ReadString(HKEY_CURRENT_USER, kUserClassMp3, nullptr));
    // EXPECT_NE on an optional passes whether the .ogg key is missing or holds some other value.
    EXPECT_NE(std::optional<std::wstring>(L"LumetraX64"), ReadString(HKEY_CURRENT_USER, kUserClassOgg, nullptr));
}

TEST_F(MachineRegistrationTest, RebuildsTheOfferedTypesFromTheList)
{
    {
        CFileTypes before;
        before.Add(L"mp3", FILEASSOC_ASSOCIATED).Add(L"ogg", FILEASSOC_ASSOCIATED);
        MachineRegistration::Register(before.Head());
    }
    CFileTypes after;
    after.Add(L"mp3", 0);
    MachineRegistration::Register(after.Head());
    // Offered types are rewritten from the new list, so .ogg drops out of FileAssociations.
    EXPECT_EQ(std::vector<std::wstring>{L".mp3"}, ValueNames(HKEY_LOCAL_MACHINE, kFileAssociations));
    // Still in the list with its bit clear: given back. Gone from the list: left as it is.
    EXPECT_NE(std::optional<std::wstring>(L"LumetraX64"), ReadString(HKEY_CURRENT_USER, kUserClassMp3, nullptr));
    EXPECT_EQ(L"LumetraX64", ReadString(HKEY_CURRENT_USER, kUserClassOgg, nullptr));

    CFileTypes none;
    // An empty list, passed as nullptr, keeps the FileAssociations key but leaves it without
    // values.
    MachineRegistration::Register(none.Head());
    EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, kFileAssociations));
    EXPECT_TRUE(ValueNames(HKEY_LOCAL_MACHINE, kFileAssociations).empty());
}

TEST_F(MachineRegistrationTest, UnregisterKeepsWhatOtherProductsOfTheMakerUse)
{
    CFileTypes types;
    types.Add(L"mp3", FILEASSOC_ASSOCIATED);
    // Both passes share one scratch registry. The second pass adds a sibling product key under the
    // maker before registering again.
    for (bool bOtherProduct : {false, true})
    {
        SCOPED_TRACE(bOtherProduct ? "another product" : "alone");
        if (bOtherProduct)
            CreateKey(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Daverin-Software\\Other");
        MachineRegistration::Register(types.Head());
        ASSERT_TRUE(MachineRegistration::IsRegistered());

        MachineRegistration::Unregister(types.Head());
        EXPECT_FALSE(MachineRegistration::IsRegistered());
        EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kProgId));
        EXPECT_FALSE(ValueExists(HKEY_LOCAL_MACHINE, L"SOFTWARE\\RegisteredApplications", L"LumetraX64"));
        EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Daverin-Software\\LumetraX64"));
        // The maker key survives only when another product's key remains under it.
        EXPECT_EQ(bOtherProduct, KeyExists(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Daverin-Software"));
        EXPECT_NE(std::optional<std::wstring>(L"LumetraX64"), ReadString(HKEY_CURRENT_USER, kUserClassMp3, nullptr));
    }
}

TEST_F(MachineRegistrationTest, RemoveUserKeysLeavesNothingOfTheProduct)
{
    for (bool bOtherProduct : {false, true})
    {
        SCOPED_TRACE(bOtherProduct ? "another product" : "alone");
        {
            // Saving creates the product key under HKEY_CURRENT_USER. The block ends the settings
            // object before the cleanup runs.
            CSettings settings(1);
            settings.SaveToRegistry();
        }
        CAllgemein::RegisterApplication();
        CAllgemein::RegisterUserProgId();
        if (bOtherProduct)
            CreateKey(HKEY_CURRENT_USER, L"Software\\Daverin-Software\\Other");
        ASSERT_TRUE(KeyExists(HKEY_CURRENT_USER, CSettings::GetProductKeyPath().Str()));

        // RemoveUserKeys must remove the product key, the user ProgId class and the uninstall
        // entry. It must also remove the maker key unless another product is still under it.
        MachineRegistration::RemoveUserKeys();
        EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, CSettings::GetProductKeyPath().Str()));
        EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, L"Software\\Classes\\LumetraX64"));
        EXPECT_FALSE(
            KeyExists(HKEY_CURRENT_USER, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\LumetraX64"));
        EXPECT_EQ(bOtherProduct, KeyExists(HKEY_CURRENT_USER, L"Software\\Daverin-Software"));
    }
}

} // namespace
