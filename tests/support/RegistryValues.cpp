/*
 * Test helpers that write, create and read registry values below a given root, each call opening
 * its own key through a scoped handle closed on return. Writes open the key with create, so a
 * missing path is made; reads open for reading only, so a missing key or value yields false,
 * nullopt or an empty list.
 */
#include "tests/support/RegistryValues.h"

#include <gtest/gtest.h>

namespace testreg
{

namespace
{

// Scoped key handle: m_hKey stays null when the open or create fails, so callers test the handle
// instead of a result code.
class CKey
{
public:
    CKey(HKEY root, const std::wstring& path, bool create)
    {
        const LONG result =
            create ? ::RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &m_hKey, nullptr)
                   : ::RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &m_hKey);
        if (result != ERROR_SUCCESS)
            m_hKey = nullptr;
        // Only a failed create is reported as a test failure; an absent key on a read is an
        // expected outcome.
        if (create)
        {
            EXPECT_EQ(ERROR_SUCCESS, result) << "cannot create key";
        }
    }
    ~CKey()
    {
        if (m_hKey)
            ::RegCloseKey(m_hKey);
    }
    HKEY m_hKey = nullptr;
};

} // namespace

void WriteRaw(HKEY root, const std::wstring& path, const wchar_t* name, DWORD type, const void* data, DWORD size)
{
    CKey key(root, path, true);
    EXPECT_EQ(ERROR_SUCCESS, ::RegSetValueExW(key.m_hKey, name, 0, type, static_cast<const BYTE*>(data), size));
}

void WriteDWord(HKEY root, const std::wstring& path, const wchar_t* name, DWORD value)
{
    WriteRaw(root, path, name, REG_DWORD, &value, sizeof(value));
}

void WriteString(HKEY root, const std::wstring& path, const wchar_t* name, const std::wstring& value)
{
    // The size counts the terminating NUL: "ab" gives (2 + 1) * 2 = 6 bytes.
    WriteRaw(root, path, name, REG_SZ, value.c_str(), static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
}

void CreateKey(HKEY root, const std::wstring& path)
{
    CKey key(root, path, true);
}

bool KeyExists(HKEY root, const std::wstring& path)
{
    return CKey(root, path, false).m_hKey != nullptr;
}

bool ValueExists(HKEY root, const std::wstring& path, const wchar_t* name)
{
    CKey key(root, path, false);
    return key.m_hKey && ::RegQueryValueExW(key.m_hKey, name, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

std::optional<DWORD> ReadDWord(HKEY root, const std::wstring& path, const wchar_t* name)
{
    CKey key(root, path, false);
    DWORD type = 0, value = 0, size = sizeof(value);
    if (!key.m_hKey ||
        ::RegQueryValueExW(key.m_hKey, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS ||
        type != REG_DWORD)
        return std::nullopt;
    return value;
}

std::optional<std::wstring> ReadString(HKEY root, const std::wstring& path, const wchar_t* name)
{
    CKey key(root, path, false);
    DWORD type = 0, size = 0;
    if (!key.m_hKey || ::RegQueryValueExW(key.m_hKey, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
        type != REG_SZ)
        return std::nullopt;
    // The first query only measured the data in bytes; one extra wchar_t keeps a terminator even
    // when the stored data lacks one, e.g. 6 bytes gives 6 / 2 + 1 = 4 characters.
    std::wstring text(size / sizeof(wchar_t) + 1, L'\0');
    ::RegQueryValueExW(key.m_hKey, name, nullptr, nullptr, reinterpret_cast<BYTE*>(&text[0]), &size);
    // Rebuilding from c_str() drops the stored NUL and anything after it.
    return std::wstring(text.c_str());
}

std::vector<std::wstring> ValueNames(HKEY root, const std::wstring& path)
{
    std::vector<std::wstring> names;
    CKey key(root, path, false);
    wchar_t name[16384];
    for (DWORD index = 0; key.m_hKey; ++index)
    {
        // The length is in and out: the buffer's capacity going in, the name's length without its
        // NUL coming back, so it is reset on each pass.
        DWORD length = 16384;
        if (::RegEnumValueW(key.m_hKey, index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        names.emplace_back(name, length);
    }
    return names;
}

} // namespace testreg
