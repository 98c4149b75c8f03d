/*
 * Maps CFile's open flags onto CreateFileW access, sharing and disposition, then wraps reads,
 * writes and seeks on the handle. Failures after opening become a CFileException built from
 * GetLastError. Abort closes without reporting and is used by Open and the destructor, while Close
 * throws on failure.
 */
#include "platform/framework/File.h"

namespace
{
DWORD AccessOf(UINT flags)
{
    // The low two bits select access; modeReadWrite (2) gives read and write, and an undefined 3
    // falls back to read.
    switch (flags & 0x3)
    {
    case CFile::modeWrite:
        return GENERIC_WRITE;
    case CFile::modeReadWrite:
        return GENERIC_READ | GENERIC_WRITE;
    default:
        return GENERIC_READ;
    }
}

DWORD ShareOf(UINT flags)
{
    // Bits 0x70 select sharing; shareExclusive and shareCompat both map to no sharing.
    switch (flags & 0x70)
    {
    case CFile::shareDenyWrite:
        return FILE_SHARE_READ;
    case CFile::shareDenyRead:
        return FILE_SHARE_WRITE;
    case CFile::shareDenyNone:
        return FILE_SHARE_READ | FILE_SHARE_WRITE;
    default:
        return 0; // exclusive, also the compatibility mode
    }
}

DWORD DispositionOf(UINT flags)
{
    // modeCreate alone truncates an existing file; with modeNoTruncate an existing file is opened
    // as it is.
    if (flags & CFile::modeCreate)
        return (flags & CFile::modeNoTruncate) ? OPEN_ALWAYS : CREATE_ALWAYS;
    return OPEN_EXISTING;
}
} // namespace

CFile::CFile(const wchar_t* path, UINT openFlags)
{
    CFileException error;
    if (!Open(path, openFlags, &error))
        throw error;
}

CFile::~CFile()
{
    Abort();
}

BOOL CFile::Open(const wchar_t* path, UINT openFlags, CFileException* error)
{
    // A handle that is already open is closed first, so reusing the object does not leak it.
    Abort();
    m_strFileName = path;
    m_hFile = CreateFileW(path, AccessOf(openFlags), ShareOf(openFlags), nullptr, DispositionOf(openFlags),
                          FILE_ATTRIBUTE_NORMAL, nullptr);
    if (m_hFile != INVALID_HANDLE_VALUE)
        return TRUE;
    if (error)
    {
        LONG osError = static_cast<LONG>(GetLastError());
        *error = CFileException(CFileException::OsErrorToCause(osError), osError, path);
    }
    return FALSE;
}

void CFile::ThrowLastError() const
{
    CFileException::ThrowOsError(static_cast<LONG>(GetLastError()), m_strFileName);
}

UINT CFile::Read(void* buffer, UINT count)
{
    DWORD read = 0;
    // A zero count skips ReadFile and returns 0.
    if (count > 0 && !ReadFile(m_hFile, buffer, count, &read, nullptr))
        ThrowLastError();
    return read;
}

void CFile::Write(const void* buffer, UINT count)
{
    DWORD written = 0;
    if (count == 0)
        return;
    if (!WriteFile(m_hFile, buffer, count, &written, nullptr))
        ThrowLastError();
    // A short write that reports no error is treated as a full disk.
    if (written < count)
        throw CFileException(CFileException::diskFull, ERROR_DISK_FULL, m_strFileName);
}

ULONGLONG CFile::Seek(LONGLONG offset, UINT from)
{
    LARGE_INTEGER distance, position;
    distance.QuadPart = offset;
    // from is passed straight to SetFilePointerEx, so it must be a SeekPosition value.
    if (!SetFilePointerEx(m_hFile, distance, &position, from))
        ThrowLastError();
    return static_cast<ULONGLONG>(position.QuadPart);
}

ULONGLONG CFile::SeekToEnd()
{
    return Seek(0, end);
}

ULONGLONG CFile::GetPosition() const
{
    LARGE_INTEGER zero = {}, position;
    if (!SetFilePointerEx(m_hFile, zero, &position, FILE_CURRENT))
        ThrowLastError();
    return static_cast<ULONGLONG>(position.QuadPart);
}

ULONGLONG CFile::GetLength() const
{
    LARGE_INTEGER size;
    if (!GetFileSizeEx(m_hFile, &size))
        ThrowLastError();
    return static_cast<ULONGLONG>(size.QuadPart);
}

void CFile::Flush()
{
    if (IsOpen() && !FlushFileBuffers(m_hFile))
        ThrowLastError();
}

void CFile::Close()
{
    if (!IsOpen())
        return;
    HANDLE handle = m_hFile;
    // The handle is cleared before CloseHandle, so after a throw the object counts as closed and
    // the destructor does not close it a second time.
    m_hFile = INVALID_HANDLE_VALUE;
    if (!CloseHandle(handle))
        ThrowLastError();
}

void CFile::Abort()
{
    if (IsOpen())
        CloseHandle(m_hFile);
    m_hFile = INVALID_HANDLE_VALUE;
}

void CFile::Remove(const wchar_t* path)
{
    if (!DeleteFileW(path))
        CFileException::ThrowOsError(static_cast<LONG>(GetLastError()), path);
}

void CFile::Rename(const wchar_t* oldPath, const wchar_t* newPath)
{
    if (!MoveFileW(oldPath, newPath))
        CFileException::ThrowOsError(static_cast<LONG>(GetLastError()), oldPath);
}
