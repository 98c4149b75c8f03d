#pragma once

#include "platform/framework/FileException.h"

// A binary file over a Win32 handle. Errors after opening throw
// CFileException; Open reports its failure by result (and fills `error`).
class CFile
{
public:
    enum OpenFlags : UINT
    {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareCompat = 0x0000,
        shareExclusive = 0x0010,
        shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030,
        shareDenyNone = 0x0040,
        modeNoInherit = 0x0080, // handles are never inherited anyway
        modeCreate = 0x1000,
        modeNoTruncate = 0x2000,
        typeText = 0x4000, // read by CStdioFile
        typeBinary = 0x8000,
    };
    enum SeekPosition
    {
        begin = FILE_BEGIN,
        current = FILE_CURRENT,
        end = FILE_END,
    };

    CFile() = default;
    CFile(const wchar_t* path, UINT openFlags); // throws when it cannot open
    virtual ~CFile();                           // closes, ignoring errors
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    virtual BOOL Open(const wchar_t* path, UINT openFlags, CFileException* error = nullptr);
    virtual UINT Read(void* buffer, UINT count); // bytes read; 0 at the end
    virtual void Write(const void* buffer, UINT count);
    virtual ULONGLONG Seek(LONGLONG offset, UINT from);
    ULONGLONG SeekToEnd();
    ULONGLONG GetPosition() const;
    ULONGLONG GetLength() const;
    void Flush();
    virtual void Close();
    void Abort(); // Close without throwing

    bool IsOpen() const { return m_hFile != INVALID_HANDLE_VALUE; }

    static void Remove(const wchar_t* path);
    static void Rename(const wchar_t* oldPath, const wchar_t* newPath);

    HANDLE m_hFile = INVALID_HANDLE_VALUE;

protected:
    [[noreturn]] void ThrowLastError() const;

    CString m_strFileName;
};
