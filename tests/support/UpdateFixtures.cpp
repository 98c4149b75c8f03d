/*
 * Locates the signed update fixtures through a folder named by an environment variable, read again
 * on every call, and provides scratch folders in the temporary folder, named by process id and a
 * per-process counter, each emptied and removed when its guard is destroyed.
 */
#include <windows.h>

#include "tests/support/FileBytes.h"
#include "tests/support/UpdateFixtures.h"

#include <algorithm>
#include <vector>

namespace
{

CString FixtureFolder()
{
    wchar_t folder[MAX_PATH] = {};
    // Zero means the variable is not there; the empty result then makes Available false.
    if (GetEnvironmentVariableW(L"LUMETRA_UPDATE_FIXTURES", folder, MAX_PATH) == 0)
        return CString();
    return folder;
}

} // namespace

bool UpdateFixtures::Available()
{
    return !FixtureFolder().IsEmpty();
}

CString UpdateFixtures::Path(const wchar_t* name)
{
    return FixtureFolder() + L"\\" + name;
}

std::string UpdateFixtures::Bytes(const wchar_t* name)
{
    return ReadFileBytes(Path(name));
}

CString UpdateFixtures::PublicKey()
{
    return CString::FromUtf8(ReadFileBytes(Path(L"public-key.txt")));
}

ScratchFolder::ScratchFolder()
{
    static int s_nCount = 0;
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    m_strFolder.Format(L"%supdate-%lu-%i", temp, GetCurrentProcessId(), ++s_nCount);
    CreateDirectoryW(m_strFolder, nullptr);
}

ScratchFolder::~ScratchFolder()
{
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(m_strFolder + L"\\*", &found);
    if (search != INVALID_HANDLE_VALUE)
    {
        do
        {
            // DeleteFileW refuses read-only files, so attributes are reset first; the folder
            // itself can be removed only once it is empty.
            const CString path = Path(found.cFileName);
            SetFileAttributesW(path, FILE_ATTRIBUTE_NORMAL);
            DeleteFileW(path);
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }
    RemoveDirectoryW(m_strFolder);
}

std::wstring ScratchFolder::List() const
{
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(m_strFolder + L"\\*", &found);
    if (search != INVALID_HANDLE_VALUE)
    {
        do
        {
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                names.push_back(found.cFileName);
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }
    std::sort(names.begin(), names.end());
    std::wstring list;
    for (const std::wstring& name : names)
        list += (list.empty() ? L"" : L" ") + name;
    return list;
}
