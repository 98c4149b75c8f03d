/*
 * Path, file and icon helpers built on CString and plain Win32 calls. Path splitting works on the
 * last backslash or dot, and GetFullPath resolves a path against the current folder.
 * OpenDiskFileForReading refuses device names by passing the path through GetFullPath and then
 * NamesDevice, and it returns a handle only for disk files; IsDiskFile opens and closes that
 * handle as a yes-or-no test. IsFileLocked reduces the three-way result of GetFileLockState, and
 * GetFolderIcon is one call to ExtractSystemIcon.
 */
#include "core/Allgemein.h"

#include <shellapi.h>

#include <iterator>
#include <string>
#include <utility>

#include "platform/framework/FileException.h"

CString CAllgemein::GetModulePath()
{
    // A path cut short names no file, so it counts as none.
    wchar_t path[MAX_PATH] = {};
    const DWORD length = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    return length < MAX_PATH ? CString(path, static_cast<int>(length)) : CString();
}

// The backslash is kept: "C:\a\b.txt" gives "C:\a\". A path with no backslash, such as "b.txt",
// gives an empty folder.
CString CAllgemein::GetFolder(const CString& path)
{
    const int slash = path.ReverseFind(L'\\');
    return slash < 0 ? CString() : path.Left(slash + 1);
}

CString CAllgemein::GetFullPath(const CString& path)
{
    // The first call returns the size the result needs, including the terminator. The second call
    // returns the length without it.
    const DWORD size = ::GetFullPathNameW(path, 0, nullptr, nullptr);
    if (size == 0)
        return path;
    std::wstring full(size, L'\0');
    const DWORD length = ::GetFullPathNameW(path, size, full.data(), nullptr);
    // A result that no longer fits the buffer, or a failed call, falls back to the input
    // unchanged, as a size of zero does above.
    if (length == 0 || length >= size)
        return path;
    full.resize(length);
    return CString(full.c_str());
}

CString CAllgemein::GetFileName(const CString& path)
{
    const int slash = path.ReverseFind(L'\\');
    // "C:\a\b.txt" gives "b.txt", but a bare "b.txt" with no backslash gives an empty name rather
    // than itself.
    return slash < 0 ? CString() : path.Mid(slash + 1);
}

CString CAllgemein::GetFileExtension(const CString& path)
{
    const int dot = path.ReverseFind(L'.');
    // The dot is dropped: "b.txt" gives "txt". Without a dot the result is empty.
    return dot < 0 ? CString() : path.Mid(dot + 1);
}

CString CAllgemein::AddTrailingBackslash(const CString& path)
{
    if (!path.IsEmpty() && path[path.GetLength() - 1] == L'\\')
        return path;
    // An empty path becomes "\" on its own.
    return path + L'\\';
}

CString CAllgemein::MakeRelativePath(const CString& folder, const CString& path)
{
    // The prefix test ignores case: the folder "C:\Music\" and the path "c:\music\a.mp3" give
    // "a.mp3". Any other path comes back whole.
    if (path.Left(folder.GetLength()).CompareNoCase(folder) == 0)
        return path.Mid(folder.GetLength());
    return path;
}

int CAllgemein::GetStringLength(const wchar_t* text)
{
    return text ? static_cast<int>(wcslen(text)) : 0;
}

bool CAllgemein::FileExists(const CString& path)
{
    // Any attributes count, so a folder also exists here.
    return ::GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES;
}

bool CAllgemein::DirectoryExists(const CString& path)
{
    const DWORD attributes = ::GetFileAttributesW(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

namespace
{

// The system turns a device name such as "COM1", "nul.txt" or "C:\x\con"
// into "\\.\COM1" and so on; "\\?\" is followed by an object name, which
// is a disk path only when it starts with a drive or "UNC\".
bool NamesDevice(const CString& path)
{
    // Resolving first makes relative device names such as "nul.txt" appear in their "\\.\" form.
    const CString name = CAllgemein::GetFullPath(path);
    if (name.Left(4) == L"\\\\.\\")
        return true;
    if (name.Left(4) != L"\\\\?\\")
        return false;
    const CString object = name.Mid(4);
    const bool drive = object.GetLength() >= 2 && object[1] == L':';
    return !drive && object.Left(4).CompareNoCase(L"UNC\\") != 0;
}

} // namespace

HANDLE CAllgemein::OpenDiskFileForReading(const CString& path)
{
    if (path.IsEmpty() || NamesDevice(path))
        return INVALID_HANDLE_VALUE;
    // Without FILE_FLAG_BACKUP_SEMANTICS a folder does not open.
    const HANDLE file = ::CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return INVALID_HANDLE_VALUE;
    // Pipes, consoles and character devices also open, so only FILE_TYPE_DISK keeps the handle.
    // The caller must close it.
    if (::GetFileType(file) == FILE_TYPE_DISK)
        return file;
    ::CloseHandle(file);
    return INVALID_HANDLE_VALUE;
}

bool CAllgemein::IsDiskFile(const CString& path)
{
    const HANDLE file = OpenDiskFileForReading(path);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    ::CloseHandle(file);
    return true;
}

FileLockState CAllgemein::GetFileLockState(const CString& path)
{
    // Write access with no sharing is refused while another handle has the file open. Access
    // denied, as on a read-only file, also ends as Locked, because only the two not-found errors
    // count as Missing.
    const HANDLE file = ::CreateFileW(path, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE)
    {
        ::CloseHandle(file);
        return FileLockState::Free;
    }
    const DWORD error = ::GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
        return FileLockState::Missing;
    return FileLockState::Locked;
}

// A missing file is not locked: a caller waiting for the file to come free
// would otherwise wait for ever.
bool CAllgemein::IsFileLocked(const CString& path)
{
    return GetFileLockState(path) == FileLockState::Locked;
}

// Bubble passes over a shrinking range; equal texts never swap.
void CAllgemein::SortStringList(std::list<CString>& list)
{
    if (list.size() < 2)
        return;
    // Each pass carries the largest remaining text to the end of the list, so end moves back by
    // one. For c, a, b the first pass gives a, b, c; the second pass swaps nothing and stops the
    // loop.
    auto end = std::prev(list.end());
    for (size_t pass = 1; pass < list.size(); ++pass)
    {
        bool swapped = false;
        for (auto current = list.begin(); current != end; ++current)
        {
            auto next = std::next(current);
            if (current->Str() > next->Str())
            {
                std::swap(*current, *next);
                swapped = true;
            }
        }
        if (!swapped)
            break;
        --end;
    }
}

HICON CAllgemein::ExtractSystemIcon(const wchar_t* libraryName, int iconIndex)
{
    wchar_t systemFolder[MAX_PATH] = {};
    const UINT length = ::GetSystemDirectoryW(systemFolder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return nullptr;

    CString library;
    // The library is always looked up in the system folder, never on the search path. A combined
    // path of MAX_PATH or more is refused.
    library.Format(L"%s\\%s", systemFolder, libraryName);
    if (library.GetLength() >= MAX_PATH)
        return nullptr;

    HICON icon = nullptr;
    // Only one small icon is asked for. A return of zero means none was extracted, and the caller
    // owns an icon it gets back.
    if (::ExtractIconExW(library, iconIndex, nullptr, &icon, 1) == 0)
        return nullptr;
    return icon;
}

HICON CAllgemein::GetFolderIcon()
{
    return ExtractSystemIcon(L"shell32.dll", 4);
}

CString CAllgemein::GetFileExceptionText(int cause)
{
    // Each known cause maps to a fixed English text. Any other value, including negative ones,
    // gets the default text.
    switch (cause)
    {
    case CFileException::none:
        return L"No error occurred.";
    case CFileException::fileNotFound:
        return L"The file could not be located.";
    case CFileException::badPath:
        return L"All or part of the path is invalid.";
    case CFileException::tooManyOpenFiles:
        return L"The permitted number of open files was exceeded.";
    case CFileException::accessDenied:
        return L"The file could not be accessed.";
    case CFileException::invalidFile:
        return L"There was an attempt to use an invalid file handle.";
    case CFileException::removeCurrentDir:
        return L"The current working directory cannot be removed.";
    case CFileException::directoryFull:
        return L"There are no more directory entries.";
    case CFileException::badSeek:
        return L"There was an error trying to set the file pointer.";
    case CFileException::hardIO:
        return L"There was a hardware error.";
    case CFileException::sharingViolation:
        return L"SHARE.EXE was not loaded, or a shared region was locked.";
    case CFileException::lockViolation:
        return L"There was an attempt to lock a region that was already locked.";
    case CFileException::diskFull:
        return L"The disk is full.";
    case CFileException::endOfFile:
        return L"The end of file was reached.";
    default:
        return L"Unknown error occured.";
    }
}
