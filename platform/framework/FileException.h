/*
 * Declares the exception thrown by the file classes. It carries a Cause value, the system error
 * code it came from and the file name, and gives a UTF-8 description through what().
 */
#pragma once

#include "platform/framework/String.h"

#include <exception>
#include <string>

// Thrown by the file classes; caught by reference.
class CFileException : public std::exception
{
public:
    enum Cause
    {
        none,
        genericException,
        fileNotFound,
        badPath,
        tooManyOpenFiles,
        accessDenied,
        invalidFile,
        removeCurrentDir,
        directoryFull,
        badSeek,
        hardIO,
        sharingViolation,
        lockViolation,
        diskFull,
        endOfFile,
    };

    // With the defaults, cause is none and the system error is -1.
    explicit CFileException(int cause = none, LONG osError = -1, const wchar_t* fileName = nullptr);

    static int OsErrorToCause(LONG osError);
    [[noreturn]] static void ThrowOsError(LONG osError, const wchar_t* fileName = nullptr);

    const char* what() const noexcept override;

    // Holds a Cause value, stored as int.
    int m_cause;
    LONG m_lOsError;
    CString m_strFileName;

private:
    std::string m_what;
};
