/*
 * Makes the player the handler of file extensions along one of two routes. When the shell's
 * default-programs object exists, the player is set as default through it at the effective level.
 * Otherwise the default value of the per-user class key ".ext" is pointed at the player's ProgID.
 * Before taking over an extension, the previous handler is saved under a backup key in the
 * product's settings, and unassociating restores it from there. CreateAssociationRegistration
 * decides the route and should run first. RegisterApplication writes the ProgID (per-user route
 * only) and an uninstall entry.
 */
#include "core/Allgemein.h"

#include <shlobj.h>
#include <shobjidl.h>

#include "core/AssocRegistration.h"
#include "core/FileAssocs.h"
#include "core/ProcessLauncher.h"
#include "core/RegistryKey.h"
#include "core/Settings.h"

CAssocRegistration* g_pAssocRegistration = nullptr;

namespace
{

// The shell's own default-programs object.
class CShellAssocRegistration : public CAssocRegistration
{
public:
    explicit CShellAssocRegistration(IApplicationAssociationRegistration* registration)
        : m_pRegistration(registration)
    {
    }
    // Owns the one reference handed over at construction and gives it back here.
    ~CShellAssocRegistration() override { m_pRegistration->Release(); }

    HRESULT QueryAppIsDefault(const wchar_t* dottedExtension, const wchar_t* appName, BOOL* pIsDefault) override
    {
        // AL_EFFECTIVE asks for the default that applies to the user, whichever level set it.
        return m_pRegistration->QueryAppIsDefault(dottedExtension, AT_FILEEXTENSION, AL_EFFECTIVE, appName, pIsDefault);
    }

    HRESULT SetAppAsDefault(const wchar_t* appName, const wchar_t* dottedExtension) override
    {
        return m_pRegistration->SetAppAsDefault(appName, dottedExtension, AT_FILEEXTENSION);
    }

private:
    IApplicationAssociationRegistration* m_pRegistration;
};

// Upper bound in characters for a class key's default value; a longer value fails to read and then
// counts as empty.
constexpr int kMaxClassDefaultChars = 1000;
constexpr DWORD kMaxRegisteredAppNameChars = 2000;
const wchar_t kHelpLink[] = L"https://www.daverin-software.com/";

// "mp4" gives "Software\Classes\.mp4"; every caller opens it under HKEY_CURRENT_USER.
CString ClassKeyPath(const CString& extension)
{
    return L"Software\\Classes\\." + extension;
}

CString BackupKeyPath()
{
    return CSettings::GetProductKeyPath() + L"\\FileAssociationsBackup";
}

CString UserProgIdPath()
{
    return L"Software\\Classes\\" + CAllgemein::GetAppName();
}

// A value that cannot be read counts as empty.
CString ReadDefaultValue(const CRegistryKey& key)
{
    CString value;
    if (!key.QueryString(nullptr, value, kMaxClassDefaultChars))
        value.Empty();
    return value;
}

// Case is ignored; the name carries the platform suffix, so a ProgID written by the other build
// does not count as the player's.
bool IsPlayerProgId(const CString& progId)
{
    return progId.CompareNoCase(CAllgemein::GetAppName()) == 0;
}

bool IsAppDefault(const CString& dottedExtension, const wchar_t* appName)
{
    BOOL isDefault = FALSE;
    // A failed query counts as "not default".
    return SUCCEEDED(g_pAssocRegistration->QueryAppIsDefault(dottedExtension, appName, &isDefault)) && isDefault;
}

void AssociateWithDefaultPrograms(const CString& extension)
{
    const CString dotted = L"." + extension;
    const CString appName = CAllgemein::GetAppName();
    // Already default: nothing is saved, so a backup from an earlier takeover is kept rather than
    // replaced by the player's own name.
    if (IsAppDefault(dotted, appName))
        return;

    CRegistryKey registered;
    if (registered.Open(HKEY_LOCAL_MACHINE, L"SOFTWARE\\RegisteredApplications"))
    {
        wchar_t name[kMaxRegisteredAppNameChars + 1];
        // Finds the registered application that is default now, so its name can be restored later;
        // only the first match is saved, and with no match no backup is written and an older value
        // stays.
        for (DWORD index = 0;; ++index)
        {
            // Reset on every pass because RegEnumValueW overwrites it with the name's length; the
            // extra character is room for the terminator.
            DWORD length = kMaxRegisteredAppNameChars + 1;
            const LONG result = ::RegEnumValueW(registered, index, name, &length, nullptr, nullptr, nullptr, nullptr);
            // Any error ends the walk, not only the end of the values: a
            // deleted key would answer the same error at every index.
            if (result != ERROR_SUCCESS)
                break;
            if (!IsAppDefault(dotted, name))
                continue;
            CRegistryKey backup;
            if (backup.Create(HKEY_CURRENT_USER, BackupKeyPath()))
                backup.SetString(extension, name);
            break;
        }
    }
    // Taken over whether or not a backup could be written; the result is not checked.
    g_pAssocRegistration->SetAppAsDefault(appName, dotted);
}

void AssociateForUser(const CString& extension)
{
    const CString classPath = ClassKeyPath(extension);
    const CString appName = CAllgemein::GetAppName();
    CRegistryKey classKey;
    if (!classKey.Open(HKEY_CURRENT_USER, classPath, KEY_READ | KEY_WRITE))
    {
        // No class key before: it is created pointing at the player and no backup is written, so
        // unassociating later removes the default.
        if (classKey.Create(HKEY_CURRENT_USER, classPath))
            classKey.SetString(nullptr, appName);
        return;
    }

    const bool hadDefault = classKey.HasValue(nullptr);
    const CString previous = ReadDefaultValue(classKey);
    // Returning here keeps the backup of the real previous handler instead of overwriting it with
    // the player's own ProgID.
    if (IsPlayerProgId(previous))
        return;

    // No backup stands for "no handler before", which unassociating
    // restores by removing the default value again.
    CRegistryKey backup;
    if (backup.Create(HKEY_CURRENT_USER, BackupKeyPath()))
    {
        // An empty default is saved as empty; only a missing default deletes the backup value.
        if (hadDefault)
            backup.SetString(extension, previous);
        else
            backup.DeleteValue(extension);
    }
    classKey.SetString(nullptr, appName);
}

void UnassociateWithDefaultPrograms(const CString& extension)
{
    const CString dotted = L"." + extension;
    if (!IsAppDefault(dotted, CAllgemein::GetAppName()))
        return;

    CRegistryKey backup;
    if (!backup.Open(HKEY_CURRENT_USER, BackupKeyPath(), KEY_READ | KEY_WRITE))
        return;
    CString previous;
    // Without a saved handler the shell default stays with the player; the backup value is deleted
    // either way.
    if (backup.QueryString(extension, previous, kMaxRegistryText))
        g_pAssocRegistration->SetAppAsDefault(previous, dotted);
    backup.DeleteValue(extension);
}

void UnassociateForUser(const CString& extension)
{
    CRegistryKey classKey;
    // Nothing changes when another handler has taken the extension since.
    if (!classKey.Open(HKEY_CURRENT_USER, ClassKeyPath(extension), KEY_READ | KEY_WRITE) ||
        !IsPlayerProgId(ReadDefaultValue(classKey)))
        return;

    CRegistryKey backup;
    if (!backup.Open(HKEY_CURRENT_USER, BackupKeyPath(), KEY_READ | KEY_WRITE))
    {
        CAllgemein::ClearExtensionDefault(extension);
        return;
    }
    CString previous;
    if (backup.QueryString(extension, previous, kMaxRegistryText))
        classKey.SetString(nullptr, previous);
    else
        CAllgemein::ClearExtensionDefault(extension);
    backup.DeleteValue(extension);
}

// A null value only makes sure the subkey exists, as "shell\open" needs.
void SetSubKeyDefault(HKEY parent, const wchar_t* subKey, const CString* value)
{
    CRegistryKey key;
    if (key.Create(parent, subKey) && value)
        key.SetString(nullptr, *value);
}

} // namespace

// Extensions that would not be safe in a key path are refused by every
// operation below.

void CAllgemein::AssociateExtension(const CString& extension)
{
    if (!CFileAssocs::IsValidExtension(extension))
        return;
    if (g_pAssocRegistration)
        AssociateWithDefaultPrograms(extension);
    else
        AssociateForUser(extension);
}

void CAllgemein::UnassociateExtension(const CString& extension)
{
    if (!CFileAssocs::IsValidExtension(extension))
        return;
    if (g_pAssocRegistration)
        UnassociateWithDefaultPrograms(extension);
    else
        UnassociateForUser(extension);
}

void CAllgemein::AssociateExtensionForUser(const CString& extension)
{
    if (CFileAssocs::IsValidExtension(extension))
        AssociateForUser(extension);
}

void CAllgemein::UnassociateExtensionForUser(const CString& extension)
{
    if (CFileAssocs::IsValidExtension(extension))
        UnassociateForUser(extension);
}

// Removes the default value rather than emptying it: an empty one would hide
// the handler registered for the whole machine.
void CAllgemein::ClearExtensionDefault(const CString& extension)
{
    // Only the per-user route writes class keys, so with the shell object this does nothing.
    if (g_pAssocRegistration || !CFileAssocs::IsValidExtension(extension))
        return;
    CRegistryKey classKey;
    if (classKey.Open(HKEY_CURRENT_USER, ClassKeyPath(extension), KEY_READ | KEY_WRITE))
        classKey.DeleteValue(nullptr);
}

bool CAllgemein::IsExtensionAssociated(const CString& extension)
{
    CRegistryKey classKey;
    // Reads only the per-user class key, not the shell's effective default.
    return CFileAssocs::IsValidExtension(extension) && classKey.Open(HKEY_CURRENT_USER, ClassKeyPath(extension)) &&
           IsPlayerProgId(ReadDefaultValue(classKey));
}

// Associates again every extension that the settings' list flags FILEASSOC_ASSOCIATED but whose
// class key no longer names the player; the shell is told once, after all of them.
void CAllgemein::ReapplyFileAssociations()
{
    if (g_pAssocRegistration)
        return;
    CRegistryKey fileTypesKey;
    if (!fileTypesKey.Open(HKEY_CURRENT_USER, CSettings::GetProductKeyPath() + L"\\FileAssociations"))
        return;

    bool changed = false;
    EnumerateFileAssociations(fileTypesKey, [&changed](const CString& extension, int flags) {
        if ((flags & FILEASSOC_ASSOCIATED) && !IsExtensionAssociated(extension))
        {
            AssociateExtension(extension);
            changed = true;
        }
    });
    if (changed)
        NotifyAssociationsChanged();
}

void CAllgemein::RegisterUserProgId()
{
    CRegistryKey progId;
    if (!progId.Create(HKEY_CURRENT_USER, UserProgIdPath()))
        return;
    const CString appName = GetAppName();
    const CString programPath = GetModulePath();
    const CString open(L"open");
    // For instance "C:\P\x.exe" "%1"; the quotes keep blanks in either path from splitting the
    // command.
    const CString command = L"\"" + programPath + L"\" \"%1\"";
    progId.SetString(nullptr, appName);
    SetSubKeyDefault(progId, L"DefaultIcon", &programPath);
    SetSubKeyDefault(progId, L"shell", &open);
    SetSubKeyDefault(progId, L"shell\\open", nullptr);
    SetSubKeyDefault(progId, L"shell\\open\\command", &command);
}

void CAllgemein::RegisterApplication()
{
    // With the shell object the ProgID is not written here.
    if (!g_pAssocRegistration)
        RegisterUserProgId();

    const CString appName = GetAppName();
    const CString programPath = GetModulePath();
    CRegistryKey uninstall;
    if (!uninstall.Create(HKEY_CURRENT_USER, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + appName))
        return;
    uninstall.SetString(L"DisplayName", appName);
    uninstall.SetString(L"DisplayVersion", GetProductVersion());
    uninstall.SetString(L"Publisher", L"Daverin-Software");
    uninstall.SetString(L"HelpLink", kHelpLink);
    uninstall.SetString(L"UninstallString", L"\"" + programPath + L"\" /uninstall");
    uninstall.SetString(L"DisplayIcon", programPath);
}

void CAllgemein::NotifyAssociationsChanged()
{
    ::SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST | SHCNF_FLUSHNOWAIT, nullptr, nullptr);
}

void CAllgemein::CreateAssociationRegistration()
{
    // Only the first call tries; a failed attempt is not retried, and after a release a later call
    // does not create the object again.
    static bool attempted = false;
    if (attempted)
        return;
    attempted = true;

    IApplicationAssociationRegistration* registration = nullptr;
    // CoCreateInstance needs COM to be initialised on the calling thread; on failure the per-user
    // route is used.
    if (SUCCEEDED(::CoCreateInstance(
            CLSID_ApplicationAssociationRegistration, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER,
            IID_IApplicationAssociationRegistration, reinterpret_cast<void**>(&registration))) &&
        registration)
        g_pAssocRegistration = new CShellAssocRegistration(registration);
}

void CAllgemein::ReleaseAssociationRegistration()
{
    delete g_pAssocRegistration;
    g_pAssocRegistration = nullptr;
}

bool CAllgemein::HasAssociationRegistration()
{
    return g_pAssocRegistration != nullptr;
}

bool CAllgemein::RunElevatedAndWait(const CString& parameters)
{
    return CProcessLauncher::Current().RunElevatedAndWait(GetModulePath(), parameters);
}
