#pragma once

#include "platform/framework/StdioFile.h"

// A text file that writes UTF-16LE, with a byte-order mark before the first
// text when opened with modeWriteUtf16. Line ends are written as given: the
// file is always opened in binary mode.
class CStdioFileEx : public CStdioFile
{
public:
    enum : UINT
    {
        modeWriteUtf16 = 0x200000
    };

    CStdioFileEx() = default;

    BOOL Open(const wchar_t* path, UINT openFlags, CFileException* error = nullptr) override;
    void WriteString(const wchar_t* text) override;

private:
    bool m_bUtf16 = false;
};
