#include "core/StdioFileEx.h"

#include <cwchar>

BOOL CStdioFileEx::Open(const wchar_t* path, UINT openFlags, CFileException* error)
{
    m_bUtf16 = (openFlags & modeWriteUtf16) != 0;
    const UINT baseFlags = (openFlags & ~(modeWriteUtf16 | typeText)) | typeBinary;
    return CStdioFile::Open(path, baseFlags, error);
}

void CStdioFileEx::WriteString(const wchar_t* text)
{
    // The mark goes before the first text of a fresh or emptied file.
    if (m_bUtf16 && IsOpen() && GetPosition() == 0)
    {
        static const BYTE mark[] = {0xFF, 0xFE};
        Write(mark, sizeof(mark));
    }
    if (text == nullptr)
        return;
    // wchar_t is UTF-16LE on Windows: the units go out as they are.
    Write(text, static_cast<UINT>(wcslen(text) * sizeof(wchar_t)));
}
