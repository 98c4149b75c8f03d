#include "player/DiscFolder.h"

#include "core/Allgemein.h"
#include "core/FileAssocs.h"
#include "player/DiscDrives.h"

#include <windows.h>

namespace
{

// Appends folder + every name the pattern finds, as the search returns them.
bool AppendFound(const CString& folder, const CString& pattern, std::vector<CString>& paths)
{
    WIN32_FIND_DATAW data = {};
    const HANDLE hFind = ::FindFirstFileW(folder + pattern, &data);
    if (hFind == INVALID_HANDLE_VALUE)
        return false;
    const size_t nBefore = paths.size();
    do
    {
        paths.push_back(folder + data.cFileName);
    } while (::FindNextFileW(hFind, &data));
    ::FindClose(hFind);
    return paths.size() > nBefore;
}

} // namespace

DiscFolderKind RecogniseDiscFolder(const CString& folder)
{
    if (CAllgemein::DirectoryExists(folder + L"VIDEO_TS"))
        return DiscFolderKind::DvdVideoSubfolder;
    if (CAllgemein::FileExists(folder + L"VIDEO_TS.IFO"))
        return DiscFolderKind::DvdVideo;
    return DiscFolderKind::Media;
}

std::vector<CString> ListDiscFolderMedia(const CString& folder, const CFileAssocs* pTypes)
{
    return ListDiscFolderMedia(folder, DiscFolderMediaTypes(pTypes));
}

std::vector<CString> DiscFolderMediaTypes(const CFileAssocs* pTypes)
{
    std::vector<CString> extensions;
    for (const CFileAssocs* pType = pTypes; pType; pType = pType->m_pNext)
    {
        if (pType->m_nFlags & (FILEASSOC_VIDEO | FILEASSOC_AUDIO | FILEASSOC_PLAYLIST))
            extensions.push_back(pType->m_strExtension);
    }
    return extensions;
}

std::vector<CString> ListDiscFolderMedia(const CString& folder, const std::vector<CString>& extensions)
{
    std::vector<CString> paths;
    if (AppendFound(folder + L"MPEGAV\\", L"*.dat", paths))
        return paths;
    if (AppendFound(folder + L"MPEG2\\", L"*.mpg", paths))
        return paths;
    for (const CString& extension : extensions)
        AppendFound(folder, L"*." + extension, paths);
    return paths;
}

DiscFolderContent ReadDiscFolder(const CString& folder, const std::vector<CString>& extensions)
{
    DiscFolderContent content = {RecogniseDiscFolder(folder), {}};
    if (content.kind == DiscFolderKind::Media)
        content.media = ListDiscFolderMedia(folder, extensions);
    return content;
}

CString GetDiscDisplayName(const CString& pathGiven, CDriveSystem& drives)
{
    const int nDrive = pathGiven.Find(L":\\");
    if (nDrive < 0)
        return pathGiven;
    // A folder chosen by its own path ends in a backslash: its name is the
    // part before. A drive root keeps its backslash.
    CString path = pathGiven;
    while (path.GetLength() > nDrive + 2 && path.Right(1) == L"\\")
        path = path.Left(path.GetLength() - 1);
    // Windows names folders without regard to case: "video_ts" is the same
    // folder.
    const auto isVideoTs = [](const CString& name) { return name.CompareNoCase(L"VIDEO_TS") == 0; };
    if (path.GetLength() == 3 || isVideoTs(path.Mid(nDrive + 2)))
    {
        CString label;
        if (drives.GetVolumeLabel(path.Left(nDrive + 2), label))
            return label;
        return path;
    }
    const int nLast = path.ReverseFind(L'\\');
    CString name = path.Mid(nLast + 1);
    // The DVD structure's own folder is named by the folder that holds it;
    // only that last part of the path is left out.
    if (isVideoTs(name))
    {
        const CString folder = path.Left(nLast);
        name = folder.Mid(folder.ReverseFind(L'\\') + 1);
    }
    return name;
}
