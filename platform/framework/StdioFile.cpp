/*
 * Adds line-oriented text reading and writing on top of CFile, converting between CString and the
 * ANSI code page. Open records whether the file is in text mode, and WriteString and ReadString
 * consult that flag when handling "\r\n". ReadString reads in chunks and seeks back past each line
 * end so that the next call starts on the next line.
 */
#include "platform/framework/StdioFile.h"

#include <string>

CStdioFile::CStdioFile(const wchar_t* path, UINT openFlags)
{
    CFileException error;
    if (!Open(path, openFlags, &error))
        throw error;
}

BOOL CStdioFile::Open(const wchar_t* path, UINT openFlags, CFileException* error)
{
    // The text-mode flag is set before CFile::Open, so it follows the flags of the most recent
    // Open even when that Open fails.
    m_textMode = !(openFlags & typeBinary);
    return CFile::Open(path, openFlags, error);
}

void CStdioFile::WriteString(const wchar_t* text)
{
    CString out(text);
    if (m_textMode)
        out.Replace(L"\n", L"\r\n");
    std::string bytes = out.ToCodePage(CP_ACP);
    Write(bytes.data(), static_cast<UINT>(bytes.size()));
}

BOOL CStdioFile::ReadString(CString& line)
{
    std::string bytes;
    char chunk[512];
    bool any = false;
    for (;;)
    {
        UINT read = Read(chunk, sizeof(chunk));
        if (read == 0)
            break;
        any = true;
        const char* newline = static_cast<const char*>(memchr(chunk, '\n', read));
        if (!newline)
        {
            bytes.append(chunk, read);
            continue;
        }
        // Example: 512 bytes read with the newline at offset 9 gives used 10, keeps 9 bytes of
        // text and seeks back 502 bytes.
        UINT used = static_cast<UINT>(newline - chunk) + 1;
        bytes.append(chunk, used - 1);
        Seek(static_cast<LONGLONG>(used) - static_cast<LONGLONG>(read), current); // give back what follows the line
        break;
    }
    // In text mode a "\r" just before the "\n" is dropped, so both "\r\n" and "\n" endings yield
    // the same line.
    if (m_textMode && !bytes.empty() && bytes.back() == '\r')
        bytes.pop_back();
    line = CString::FromCodePage(CP_ACP, bytes.data(), static_cast<int>(bytes.size()));
    // FALSE only when nothing at all was read, so an empty line still returns TRUE, and a last
    // line without a line end is returned as well.
    return any;
}
