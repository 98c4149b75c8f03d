#pragma once

#include <windows.h>

#include <functional>

#include "platform/framework/String.h"

// Texts the player reads back from the registry fit buffers of this many
// characters, the NUL included; a longer value counts as missing.
constexpr int kMaxRegistryText = 260;

// An open registry key, closed when the object goes.
class CRegistryKey
{
public:
    CRegistryKey() = default;
    ~CRegistryKey();
    CRegistryKey(const CRegistryKey&) = delete;
    CRegistryKey& operator=(const CRegistryKey&) = delete;

    bool Open(HKEY parent, const wchar_t* subKey, REGSAM access = KEY_READ);
    bool Create(HKEY parent, const wchar_t* subKey, REGSAM access = KEY_READ | KEY_WRITE);
    void Close();
    bool IsOpen() const { return m_hKey != nullptr; }
    operator HKEY() const { return m_hKey; }

    bool HasValue(const wchar_t* name) const;
    // Only a REG_DWORD is taken.
    bool QueryDWord(const wchar_t* name, DWORD& value) const;
    // Only a REG_SZ or REG_EXPAND_SZ of even size that ends with its NUL and
    // fits into maxChars characters, the NUL included, is taken.
    bool QueryString(const wchar_t* name, CString& value, int maxChars) const;
    bool SetDWord(const wchar_t* name, DWORD value);
    bool SetString(const wchar_t* name, const CString& value); // REG_SZ, NUL stored
    bool DeleteValue(const wchar_t* name);

private:
    HKEY m_hKey = nullptr;
};

bool RegistryKeyExists(HKEY parent, const wchar_t* subKey);

// Deletes the sub-key `name` of `parent` with everything below it.
void DeleteRegistryTree(HKEY parent, const CString& name);

// Replaces the sub-key `name` of `parent` by a key that `fill` writes. The new
// key is built aside and swapped in by renaming, so a failure on the way
// leaves the old key as it was, never a missing or half-written one.
bool ReplaceRegistryKey(HKEY parent, const CString& name, const std::function<bool(HKEY key)>& fill);

// Puts back the old key when a process died between the two renames of
// ReplaceRegistryKey.
void RecoverReplacedRegistryKey(HKEY parent, const CString& name);

// A mutex of the user's session, held for the object's life. Processes that
// replace one key by ReplaceRegistryKey, or read it meanwhile, take turns with
// it: they share the staging and retired names, so two at once would delete
// or swap in each other's half-written keys. A holder that hangs is waited
// for timeoutMs at most; the caller then goes on without the lock.
class CRegistryKeyLock
{
public:
    CRegistryKeyLock(const CString& name, DWORD timeoutMs);
    ~CRegistryKeyLock();
    CRegistryKeyLock(const CRegistryKeyLock&) = delete;
    CRegistryKeyLock& operator=(const CRegistryKeyLock&) = delete;

    bool IsHeld() const { return m_bHeld; }

private:
    HANDLE m_hMutex = nullptr;
    bool m_bHeld = false;
};
