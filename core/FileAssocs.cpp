/*
 * Keeps the settings' list of file types as a doubly linked list whose entries link themselves in
 * on construction and out on destruction. It checks that an extension can serve as a registry key
 * name. It also reads a stored list from a registry key, one value at a time.
 */
#include "core/FileAssocs.h"

#include <vector>

CFileAssocs::CFileAssocs(const CString& extension, int flags, CFileAssocs* pNext)
    : m_strExtension(extension),
      m_nFlags(flags),
      m_pNext(pNext),
      m_pPrev(nullptr)
{
    // The new entry sits before pNext; the caller must make it the new head, since its own
    // previous link stays null.
    if (m_pNext)
        m_pNext->m_pPrev = this;
}

CFileAssocs::~CFileAssocs()
{
    if (m_pPrev)
        m_pPrev->m_pNext = m_pNext;
    if (m_pNext)
        m_pNext->m_pPrev = m_pPrev;
}

bool CFileAssocs::IsValidExtension(const wchar_t* extension)
{
    if (!extension)
        return false;
    int length = 0;
    // length counts the characters already passed, so the check below sees the index of the
    // current one.
    for (const wchar_t* p = extension; *p; ++p, ++length)
    {
        const wchar_t ch = *p;
        const bool control = ch < 0x20 || (ch >= 0x7F && ch <= 0x9F);
        // The 255th character sits at index 254 and fails here, so at most 254 are accepted.
        if (control || ch == L'\\' || length >= kMaxExtensionLength)
            return false;
    }
    return length > 0;
}

bool EnumerateFileAssociations(HKEY key, const std::function<void(const CString& extension, int flags)>& visit)
{
    DWORD maxNameLength = 0;
    DWORD maxDataSize = 0;
    if (::RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &maxNameLength,
                           &maxDataSize, nullptr, nullptr) != ERROR_SUCCESS)
        return false;

    // The reported maximum excludes the terminator, hence one more; the extra data byte keeps the
    // buffer non-empty when every value is empty.
    std::vector<wchar_t> name(maxNameLength + 1);
    std::vector<BYTE> data(maxDataSize + 1);
    for (DWORD index = 0;; ++index)
    {
        DWORD nameLength = static_cast<DWORD>(name.size());
        DWORD dataSize = static_cast<DWORD>(data.size());
        const LONG result =
            ::RegEnumValueW(key, index, name.data(), &nameLength, nullptr, nullptr, data.data(), &dataSize);
        if (result == ERROR_NO_MORE_ITEMS)
            return true;
        // Any other error ends the walk: a key that another process deleted
        // answers ERROR_KEY_DELETED at every index, for ever.
        if (result != ERROR_SUCCESS)
            return false;
        // A name whose wcslen differs from the reported length holds an embedded NUL, and the
        // CString built from it would name another extension.
        if (dataSize == 0 || wcslen(name.data()) != nameLength || !CFileAssocs::IsValidExtension(name.data()))
            continue;
        // Only the first data byte counts as the flags; the rest of the data is ignored.
        visit(CString(name.data()), data[0]);
    }
}
