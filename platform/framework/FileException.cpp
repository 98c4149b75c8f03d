/*
 * Builds file exceptions from a cause, a system error code and a file name, and keeps their text
 * ready for what(). OsErrorToCause sorts Win32 error codes into the framework's causes.
 * ThrowOsError combines that mapping with a throw, so callers can turn a failed system call
 * straight into an exception.
 */
#include "platform/framework/FileException.h"

CFileException::CFileException(int cause, LONG osError, const wchar_t* fileName)
    : m_cause(cause),
      m_lOsError(osError),
      m_strFileName(fileName)
{
    CString text;
    // The text is formatted once and kept as UTF-8 in m_what, so the pointer that what() returns
    // stays valid for as long as the exception lives.
    text.Format(L"file error %d (system error %ld): %s", cause, static_cast<long>(osError), m_strFileName.GetString());
    m_what = text.ToUtf8();
}

// Several codes share one cause, such as the five bad-path errors; NO_ERROR maps to none, and any
// code not listed maps to genericException.
int CFileException::OsErrorToCause(LONG osError)
{
    switch (osError)
    {
    case NO_ERROR:
        return none;
    case ERROR_FILE_NOT_FOUND:
        return fileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
        return badPath;
    case ERROR_TOO_MANY_OPEN_FILES:
        return tooManyOpenFiles;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
        return accessDenied;
    case ERROR_INVALID_HANDLE:
        return invalidFile;
    case ERROR_CURRENT_DIRECTORY:
        return removeCurrentDir;
    case ERROR_CANNOT_MAKE:
        return directoryFull;
    case ERROR_SEEK:
    case ERROR_NEGATIVE_SEEK:
        return badSeek;
    case ERROR_CRC:
    case ERROR_GEN_FAILURE:
    case ERROR_WRITE_FAULT:
    case ERROR_READ_FAULT:
        return hardIO;
    case ERROR_SHARING_VIOLATION:
        return sharingViolation;
    case ERROR_LOCK_VIOLATION:
        return lockViolation;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return diskFull;
    case ERROR_HANDLE_EOF:
        return endOfFile;
    default:
        return genericException;
    }
}

void CFileException::ThrowOsError(LONG osError, const wchar_t* fileName)
{
    // The cause comes from the code, and the raw code is also kept in m_lOsError.
    throw CFileException(OsErrorToCause(osError), osError, fileName);
}

const char* CFileException::what() const noexcept
{
    return m_what.c_str();
}
