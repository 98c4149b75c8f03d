/*
 * Writes and removes the program's registry entries. Register puts below HKEY_LOCAL_MACHINE a
 * ProgID whose open command runs this module, a Capabilities key with one FileAssociations value
 * per valid extension, and a RegisteredApplications value naming that Capabilities path. It then
 * associates or restores each extension through CAllgemein. Unregister and RemoveUserKeys delete
 * these trees, machine-wide and per user. Registry failures are not reported: a key that cannot be
 * created or opened is skipped.
 */
#include "core/MachineRegistration.h"

#include <windows.h>

#include "core/Allgemein.h"
#include "core/FileAssocs.h"
#include "core/RegistryKey.h"

namespace
{

const REGSAM kCreateAccess = KEY_READ | KEY_CREATE_SUB_KEY | KEY_SET_VALUE;
const wchar_t kMakerKey[] = L"SOFTWARE\\Daverin-Software";
const wchar_t kRegisteredApplications[] = L"SOFTWARE\\RegisteredApplications";
const wchar_t kUninstallKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

// Only recorded, never registered as a class: one per build, so a 32-bit and
// a 64-bit installation never share one.
const wchar_t kClassId[] = L"{208209FF-A062-4F75-ACDD-DEF987027F12}";
const wchar_t kClassIdX64[] = L"{DBB309FE-2069-4977-A61A-88CE354B6176}";

// The name carries CAllgemein's platform suffix, so the product key below the maker's key is
// chosen by that suffix.
CString ProductKeyName()
{
    return CString(L"Lumetra") + CAllgemein::GetPlatformSuffix();
}

bool CreateKey(CRegistryKey& key, HKEY parent, const CString& path)
{
    return key.Create(parent, path, kCreateAccess);
}

void SetSubKeyDefault(HKEY parent, const wchar_t* subKey, const CString& value)
{
    CRegistryKey key;
    if (CreateKey(key, parent, subKey))
        key.SetString(nullptr, value);
}

// Depth first, then the key itself; a key that does not open is left alone.
void DeleteKeyTree(HKEY root, const CString& parentPath, const CString& name)
{
    CRegistryKey parent;
    if (parent.Open(root, parentPath, KEY_READ | KEY_WRITE))
        DeleteRegistryTree(parent, name);
}

// Only the first sub-key is asked for, and ERROR_NO_MORE_ITEMS means there is none. Any other
// result, including ERROR_MORE_DATA for a name longer than the buffer, counts as not empty, so the
// key is kept.
bool HasNoSubKeys(HKEY key)
{
    wchar_t name[256];
    DWORD length = ARRAYSIZE(name);
    return ::RegEnumKeyExW(key, 0, name, &length, nullptr, nullptr, nullptr, nullptr) == ERROR_NO_MORE_ITEMS;
}

void DeleteKeyIfEmpty(HKEY root, const CString& path)
{
    // The inner block closes the handle before the delete; RegDeleteKeyW itself refuses a key that
    // still has sub-keys.
    bool empty = false;
    {
        CRegistryKey key;
        if (!key.Open(root, path, KEY_READ))
            return;
        empty = HasNoSubKeys(key);
    }
    if (empty)
        ::RegDeleteKeyW(root, path);
}

void ForEachAssociated(const CFileAssocs* pHead, void (*action)(const CString&))
{
    for (const CFileAssocs* pEntry = pHead; pEntry; pEntry = pEntry->m_pNext)
        if (pEntry->m_nFlags & FILEASSOC_ASSOCIATED)
            action(pEntry->m_strExtension);
}

void WriteProgId(const CString& appName, const CString& programPath)
{
    CRegistryKey progId;
    if (!CreateKey(progId, HKEY_LOCAL_MACHINE, MachineRegistration::ProgIdPath()))
        return;
    progId.SetString(nullptr, appName + L" media file");
    SetSubKeyDefault(progId, L"DefaultIcon", programPath);
    SetSubKeyDefault(progId, L"CLSID", CAllgemein::IsNative64BitProcess() ? kClassIdX64 : kClassId);
    // The path is quoted so that a folder with spaces stays one argument: for C:\Program
    // Files\Player\player.exe the command reads "C:\Program Files\Player\player.exe" "%1".
    SetSubKeyDefault(progId, L"shell\\open\\command", L"\"" + programPath + L"\" \"%1\"");
}

void WriteCapabilities(const CString& appName, const CString& programPath)
{
    CRegistryKey capabilities;
    if (CreateKey(capabilities, HKEY_LOCAL_MACHINE, MachineRegistration::CapabilitiesPath()))
    {
        capabilities.SetString(L"ApplicationDescription", L"Media player for video and audio files");
        capabilities.SetString(L"ApplicationIcon", programPath);
        capabilities.SetString(L"ApplicationName", appName);
    }
    CRegistryKey registered;
    if (CreateKey(registered, HKEY_LOCAL_MACHINE, kRegisteredApplications))
        registered.SetString(appName, MachineRegistration::CapabilitiesPath());
}

} // namespace

namespace MachineRegistration
{

CString ProgIdPath()
{
    return L"SOFTWARE\\Classes\\" + CAllgemein::GetAppName();
}

CString CapabilitiesPath()
{
    return CString(kMakerKey) + L"\\" + ProductKeyName() + L"\\Capabilities";
}

void Register(const CFileAssocs* pHead)
{
    const CString appName = CAllgemein::GetAppName();
    const CString programPath = CAllgemein::GetModulePath();
    WriteProgId(appName, programPath);
    WriteCapabilities(appName, programPath);

    DeleteKeyTree(HKEY_LOCAL_MACHINE, CapabilitiesPath(), L"FileAssociations");
    CRegistryKey fileAssociations;
    if (CreateKey(fileAssociations, HKEY_LOCAL_MACHINE, CapabilitiesPath() + L"\\FileAssociations"))
    {
        for (const CFileAssocs* pEntry = pHead; pEntry; pEntry = pEntry->m_pNext)
        {
            // The list comes from the user's writable settings, read by an
            // elevated process: an extension the core refuses is not written.
            if (!CFileAssocs::IsValidExtension(pEntry->m_strExtension))
                continue;
            // Extensions are kept without the dot and the value name adds it, so "mp4" is written
            // as ".mp4", with the application name as data, pointing at the ProgID.
            fileAssociations.SetString(L"." + pEntry->m_strExtension, appName);
            if (pEntry->m_nFlags & FILEASSOC_ASSOCIATED)
                CAllgemein::AssociateExtension(pEntry->m_strExtension);
            else
                CAllgemein::UnassociateExtension(pEntry->m_strExtension);
        }
    }
    // This runs even when FileAssociations could not be created, so the shell still learns of the
    // ProgID and capabilities written before.
    CAllgemein::NotifyAssociationsChanged();
}

void Unregister(const CFileAssocs* pHead)
{
    // Associated extensions are restored first, while the ProgID they point at still exists.
    ForEachAssociated(pHead, [](const CString& extension) { CAllgemein::UnassociateExtension(extension); });
    {
        CRegistryKey registered;
        if (registered.Open(HKEY_LOCAL_MACHINE, kRegisteredApplications, KEY_READ | KEY_SET_VALUE))
            registered.DeleteValue(CAllgemein::GetAppName());
    }
    DeleteKeyTree(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Classes", CAllgemein::GetAppName());
    DeleteKeyTree(HKEY_LOCAL_MACHINE, kMakerKey, ProductKeyName());
    // The maker's key can only be empty once the product key is gone; a key still holding another
    // product is kept.
    DeleteKeyIfEmpty(HKEY_LOCAL_MACHINE, kMakerKey);
    CAllgemein::NotifyAssociationsChanged();
}

bool IsRegistered()
{
    CRegistryKey progId;
    return progId.Open(HKEY_LOCAL_MACHINE, ProgIdPath(), KEY_READ);
}

void RemoveUserKeys()
{
    // The per-user paths mirror the machine-wide ones; registry key names ignore case, so Software
    // and SOFTWARE name the same key.
    DeleteKeyTree(HKEY_CURRENT_USER, L"Software\\Classes", CAllgemein::GetAppName());
    DeleteKeyTree(HKEY_CURRENT_USER, L"Software\\Daverin-Software", ProductKeyName());
    DeleteKeyIfEmpty(HKEY_CURRENT_USER, L"Software\\Daverin-Software");
    DeleteKeyTree(HKEY_CURRENT_USER, kUninstallKey, CAllgemein::GetAppName());
}

void UnassociateAll(const CFileAssocs* pHead)
{
    ForEachAssociated(pHead, [](const CString& extension) { CAllgemein::UnassociateExtension(extension); });
    CAllgemein::NotifyAssociationsChanged();
}

} // namespace MachineRegistration
