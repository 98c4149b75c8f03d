#pragma once

#include "platform/framework/File.h"

// A line-oriented text file in the ANSI code page. Text mode (the default
// unless typeBinary is given) writes "\n" as "\r\n" and reads either ending.
class CStdioFile : public CFile
{
public:
    CStdioFile() = default;
    CStdioFile(const wchar_t* path, UINT openFlags); // throws when it cannot open

    BOOL Open(const wchar_t* path, UINT openFlags, CFileException* error = nullptr) override;
    virtual void WriteString(const wchar_t* text);
    // The next line without its line end; FALSE at the end of the file.
    virtual BOOL ReadString(CString& line);

protected:
    bool m_textMode = true;
};
