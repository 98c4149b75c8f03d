/*
 * Wraps registry handles and builds a replace-by-rename scheme on them. ReplaceRegistryKey writes
 * the new key under the name plus ".new", moves the old key to the name plus ".old", renames the
 * new key in and deletes the old one. RecoverReplacedRegistryKey undoes a stop between the two
 * renames, and CRegistryKeyLock makes processes that use the same names take turns.
 */
#include "core/RegistryKey.h"

#include <vector>

CRegistryKey::~CRegistryKey()
{
    Close();
}

bool CRegistryKey::Open(HKEY parent, const wchar_t* subKey, REGSAM access)
{
    Close();
    // Any key held before is closed first, and m_hKey is reset on failure so that IsOpen and the
    // value calls see no handle.
    if (::RegOpenKeyExW(parent, subKey, 0, access, &m_hKey) == ERROR_SUCCESS)
        return true;
    m_hKey = nullptr;
    return false;
}

bool CRegistryKey::Create(HKEY parent, const wchar_t* subKey, REGSAM access)
{
    Close();
    if (::RegCreateKeyExW(parent, subKey, 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr, &m_hKey, nullptr) ==
        ERROR_SUCCESS)
        return true;
    m_hKey = nullptr;
    return false;
}

void CRegistryKey::Close()
{
    if (m_hKey)
        ::RegCloseKey(m_hKey);
    m_hKey = nullptr;
}

bool CRegistryKey::HasValue(const wchar_t* name) const
{
    return m_hKey && ::RegQueryValueExW(m_hKey, name, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

bool CRegistryKey::QueryDWord(const wchar_t* name, DWORD& value) const
{
    DWORD type = 0;
    DWORD data = 0;
    DWORD size = sizeof(data);
    if (!m_hKey ||
        ::RegQueryValueExW(m_hKey, name, nullptr, &type, reinterpret_cast<BYTE*>(&data), &size) != ERROR_SUCCESS ||
        type != REG_DWORD || size != sizeof(data))
        return false;
    value = data;
    return true;
}

bool CRegistryKey::QueryString(const wchar_t* name, CString& value, int maxChars) const
{
    if (!m_hKey || maxChars <= 0)
        return false;
    std::vector<wchar_t> buffer(maxChars);
    DWORD type = 0;
    // The size is in bytes, so 260 characters give 520, and a longer value fails with
    // ERROR_MORE_DATA. The checks then demand whole characters with a NUL last; for example, "abc"
    // stored as 8 bytes has buffer[3] == 0.
    DWORD size = static_cast<DWORD>(maxChars * sizeof(wchar_t));
    if (::RegQueryValueExW(m_hKey, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &size) !=
            ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ) || size < sizeof(wchar_t) || size % sizeof(wchar_t) != 0 ||
        buffer[size / sizeof(wchar_t) - 1] != L'\0')
        return false;
    value = buffer.data();
    return true;
}

bool CRegistryKey::SetDWord(const wchar_t* name, DWORD value)
{
    return m_hKey && ::RegSetValueExW(m_hKey, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                                      sizeof(value)) == ERROR_SUCCESS;
}

bool CRegistryKey::SetString(const wchar_t* name, const CString& value)
{
    // The NUL is counted, so "abc" is written as (3 + 1) * 2 = 8 bytes, which is the form
    // QueryString accepts.
    const DWORD size = static_cast<DWORD>((value.GetLength() + 1) * sizeof(wchar_t));
    return m_hKey && ::RegSetValueExW(m_hKey, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.GetString()),
                                      size) == ERROR_SUCCESS;
}

bool CRegistryKey::DeleteValue(const wchar_t* name)
{
    return m_hKey && ::RegDeleteValueW(m_hKey, name) == ERROR_SUCCESS;
}

bool RegistryKeyExists(HKEY parent, const wchar_t* subKey)
{
    CRegistryKey key;
    return key.Open(parent, subKey);
}

namespace
{

CString StagingName(const CString& name)
{
    return name + L".new";
}
CString RetiredName(const CString& name)
{
    return name + L".old";
}

} // namespace

void DeleteRegistryTree(HKEY parent, const CString& name)
{
    ::RegDeleteTreeW(parent, name);
    ::RegDeleteKeyW(parent, name);
}

bool ReplaceRegistryKey(HKEY parent, const CString& name, const std::function<bool(HKEY key)>& fill)
{
    const CString staging = StagingName(name);
    const CString retired = RetiredName(name);
    // A staging key left by an earlier run that stopped part way is removed before the new one is
    // built.
    DeleteRegistryTree(parent, staging);

    CRegistryKey stagingKey;
    const bool filled = stagingKey.Create(parent, staging, KEY_ALL_ACCESS) && fill(stagingKey);
    stagingKey.Close();
    if (!filled)
    {
        DeleteRegistryTree(parent, staging);
        return false;
    }

    const bool hadOld = RegistryKeyExists(parent, name);
    if (hadOld)
    {
        DeleteRegistryTree(parent, retired);
        // If the old key cannot be moved aside, only the staging key has changed, and it is
        // dropped.
        if (::RegRenameKey(parent, name, retired) != ERROR_SUCCESS)
        {
            DeleteRegistryTree(parent, staging);
            return false;
        }
    }
    if (::RegRenameKey(parent, staging, name) != ERROR_SUCCESS)
    {
        if (hadOld)
            ::RegRenameKey(parent, retired, name);
        DeleteRegistryTree(parent, staging);
        return false;
    }
    if (hadOld)
        DeleteRegistryTree(parent, retired);
    return true;
}

void RecoverReplacedRegistryKey(HKEY parent, const CString& name)
{
    // Only a missing key with a retired copy is repaired; when both exist, the retired one stays
    // until the next replace deletes it.
    if (!RegistryKeyExists(parent, name) && RegistryKeyExists(parent, RetiredName(name)))
        ::RegRenameKey(parent, RetiredName(name), name);
}

CRegistryKeyLock::CRegistryKeyLock(const CString& name, DWORD timeoutMs)
    : m_hMutex(::CreateMutexW(nullptr, FALSE, name))
{
    if (!m_hMutex)
        return;
    // An owner that died holding it left nothing half done that the next
    // load does not recover.
    const DWORD result = ::WaitForSingleObject(m_hMutex, timeoutMs);
    // WAIT_ABANDONED still gives this thread ownership, so it counts as held; on a timeout or a
    // failure m_bHeld stays false and the destructor releases nothing.
    m_bHeld = result == WAIT_OBJECT_0 || result == WAIT_ABANDONED;
}

CRegistryKeyLock::~CRegistryKeyLock()
{
    if (m_bHeld)
        ::ReleaseMutex(m_hMutex);
    if (m_hMutex)
        ::CloseHandle(m_hMutex);
}
