/*
 * Gives each guard per-process scratch keys below the real HKEY_CURRENT_USER, named by process id
 * and a counter, and maps the predefined roots onto them with RegOverridePredefKey until the
 * destructor undoes the mapping and deletes the keys. The override is process-wide, so a file-wide
 * flag marks a guard as live.
 */
#include "tests/support/ScratchRegistry.h"

#include <gtest/gtest.h>

namespace
{

const wchar_t kScratchRoot[] = L"Software\\LumetraTests";
int g_nCounter = 0;
bool g_bActive = false;

HKEY CreateScratchKey(const std::wstring& path)
{
    ::RegDeleteTreeW(HKEY_CURRENT_USER, path.c_str());
    HKEY key = nullptr;
    const LONG result = ::RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                          KEY_ALL_ACCESS, nullptr, &key, nullptr);
    EXPECT_EQ(ERROR_SUCCESS, result) << "cannot create the scratch key";
    return key;
}

void DeleteScratchKey(HKEY& key, const std::wstring& path)
{
    if (!key)
        return;
    ::RegCloseKey(key);
    // A null handle marks the key as deleted, so a second call returns at once.
    key = nullptr;
    ::RegDeleteTreeW(HKEY_CURRENT_USER, path.c_str());
    ::RegDeleteKeyW(HKEY_CURRENT_USER, path.c_str());
}

} // namespace

CScratchRegistry::CScratchRegistry(bool redirectMachine)
{
    EXPECT_FALSE(g_bActive) << "scratch registries do not nest";
    g_bActive = true;

    const std::wstring name = std::to_wstring(::GetCurrentProcessId()) + L"-" + std::to_wstring(++g_nCounter);
    m_userPath = std::wstring(kScratchRoot) + L"\\" + name;
    m_hUser = CreateScratchKey(m_userPath);
    if (redirectMachine)
    {
        m_machinePath = m_userPath + L"-machine";
        m_hMachine = CreateScratchKey(m_machinePath);
    }
    // The scratch keys are created before either root is redirected.
    if (m_hMachine)
        ::RegOverridePredefKey(HKEY_LOCAL_MACHINE, m_hMachine);
    if (m_hUser)
        ::RegOverridePredefKey(HKEY_CURRENT_USER, m_hUser);
}

CScratchRegistry::~CScratchRegistry()
{
    ::RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
    ::RegOverridePredefKey(HKEY_LOCAL_MACHINE, nullptr);
    DeleteScratchKey(m_hUser, m_userPath);
    DeleteScratchKey(m_hMachine, m_machinePath);
    g_bActive = false;
}
