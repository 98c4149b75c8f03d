#include "core/FileAddress.h"

#include <string>

namespace
{

int HexValue(char ch)
{
    if (ch >= '0' && ch <= '9')
        return ch - '0';
    if (ch >= 'a' && ch <= 'f')
        return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F')
        return ch - 'A' + 10;
    return -1;
}

// A '%' without two hex digits after it is a character of the name: Windows
// file names may hold one.
std::string PercentDecoded(const std::string& text)
{
    std::string bytes;
    bytes.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i)
    {
        const int high = text[i] == '%' && i + 2 < text.size() ? HexValue(text[i + 1]) : -1;
        const int low = high >= 0 ? HexValue(text[i + 2]) : -1;
        if (low >= 0)
        {
            bytes += static_cast<char>(high * 16 + low);
            i += 2;
        }
        else
            bytes += text[i];
    }
    return bytes;
}

// "C:" or "C|", the way old addresses wrote a drive.
bool IsDriveSpec(const CString& text)
{
    const wchar_t letter = text[0];
    return ((letter >= L'A' && letter <= L'Z') || (letter >= L'a' && letter <= L'z')) &&
           (text[1] == L':' || text[1] == L'|') && (text.GetLength() == 2 || text[2] == L'/');
}

} // namespace

CString LocalPathOfFileAddress(const CString& name)
{
    // "file:/C:/..." is the form without an authority, as RFC 8089 allows:
    // read as "file:///C:/...", with an empty host.
    int nRestStart = 0;
    if (name.Left(7).CompareNoCase(L"file://") == 0)
        nRestStart = 7;
    else if (name.Left(6).CompareNoCase(L"file:/") == 0)
        nRestStart = 5;
    else
        return name;

    const std::string bytes = PercentDecoded(name.Mid(nRestStart).ToUtf8());
    if (bytes.find('\0') != std::string::npos)
        return name;
    // Older writers encoded the ANSI code page instead of UTF-8.
    const CString rest = CString::FromUtf8OrAnsi(bytes.data(), static_cast<int>(bytes.size()));

    CString path;
    const int slash = rest.Find(L'/');
    const CString host = slash < 0 ? rest : rest.Left(slash);
    if (IsDriveSpec(rest))
    {
        // file://C:/... : the drive where the host belongs.
        path = rest;
    }
    else if (host.IsEmpty() || host.CompareNoCase(L"localhost") == 0)
    {
        path = slash < 0 ? CString() : rest.Mid(slash);
        // "/C:/dir" is the drive path; "//server/share" a UNC path; "/dir" a
        // folder on the current drive.
        if (IsDriveSpec(path.Mid(1)))
            path = path.Mid(1);
    }
    else
    {
        path = L"//" + rest;
    }
    if (path.IsEmpty())
        return name;
    if (IsDriveSpec(path) && path[1] == L'|')
        path = path.Left(1) + L":" + path.Mid(2);
    path.Replace(L'/', L'\\');
    return path;
}
