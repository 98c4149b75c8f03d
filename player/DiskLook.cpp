/*
 * Single-call answers from the disk: what a name is, which files a pattern matches, and whether a
 * pattern holds wildcards.
 */
#include "player/DiskLook.h"

#include "core/Allgemein.h"

namespace DiskLook
{

NameKind LookAt(const CString& name)
{
    const DWORD attributes = ::GetFileAttributesW(name);
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return NameKind::Missing;
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? NameKind::Folder : NameKind::File;
}

std::optional<std::vector<CString>> FindMatchingFiles(const CString& pattern)
{
    // Search results carry bare names, so the folder of the pattern's full path is put in front of
    // each one.
    const CString folder = CAllgemein::GetFolder(CAllgemein::GetFullPath(pattern));
    WIN32_FIND_DATAW data = {};
    const HANDLE hFind = ::FindFirstFileW(pattern, &data);
    if (hFind == INVALID_HANDLE_VALUE)
        return std::nullopt;
    std::vector<CString> paths;
    do
    {
        // Matched folders are skipped, so a pattern that matches only folders gives an empty list
        // rather than nothing.
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            paths.push_back(folder + data.cFileName);
    } while (::FindNextFileW(hFind, &data));
    ::FindClose(hFind);
    return paths;
}

bool HasWildcards(const CString& pattern)
{
    return pattern.FindOneOf(L"*?") >= 0;
}

} // namespace DiskLook
