/*
 * Lists the plain files of a folder and, given one of them, finds the nearest other file whose
 * extension is marked as video or audio in a linked type list, stepping forwards or backwards and
 * wrapping at either end. ListFolderFiles supplies the names that FindNeighbourMediaFile searches.
 */
#include "player/NeighbourFile.h"

#include "core/FileAssocs.h"

#include <windows.h>

namespace
{

bool EndsWithTypeOf(const CString& name, const CFileAssocs* pTypes)
{
    // Follows m_pNext until null, so a null pTypes matches nothing.
    for (const CFileAssocs* pType = pTypes; pType; pType = pType->m_pNext)
    {
        if (!(pType->m_nFlags & (FILEASSOC_VIDEO | FILEASSOC_AUDIO)))
            continue;
        // The dot is required, so the name "mp4" alone does not match the extension mp4.
        const CString suffix = L"." + pType->m_strExtension;
        if (name.Right(suffix.GetLength()).CompareNoCase(suffix) == 0)
            return true;
    }
    return false;
}

} // namespace

std::vector<CString> ListFolderFiles(const CString& folder)
{
    std::vector<CString> names;
    WIN32_FIND_DATAW data = {};
    // The pattern is the folder text with "*" appended directly, so folder must already end in a
    // path separator.
    const HANDLE hFind = ::FindFirstFileW(folder + L"*", &data);
    if (hFind == INVALID_HANDLE_VALUE)
        return names;
    do
    {
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            names.emplace_back(data.cFileName);
    } while (::FindNextFileW(hFind, &data));
    ::FindClose(hFind);
    return names;
}

int FindNeighbourMediaFile(const std::vector<CString>& names, const CString& current, bool bNext,
                           const CFileAssocs* pTypes)
{
    const int nCount = static_cast<int>(names.size());
    int nCurrent = -1;
    for (int i = 0; i < nCount && nCurrent < 0; ++i)
    {
        if (names[i] == current)
            nCurrent = i;
    }
    if (nCurrent < 0)
        return -1;
    // Stepping back is a step forward by nCount - 1, which keeps the modulo non-negative. With 5
    // names and current 0, the walk goes 4, 3, 2, 1.
    const int nStep = bNext ? 1 : nCount - 1;
    for (int i = (nCurrent + nStep) % nCount; i != nCurrent; i = (i + nStep) % nCount)
    {
        if (EndsWithTypeOf(names[i], pTypes))
            return i;
    }
    return -1;
}
