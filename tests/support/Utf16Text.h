#pragma once

#include <string>

// Text as UTF-16LE bytes, the way the update server writes its replies.
inline std::string Utf16Le(const std::wstring& text)
{
    std::string bytes;
    for (wchar_t ch : text)
    {
        bytes += static_cast<char>(ch & 0xFF);
        bytes += static_cast<char>(ch >> 8);
    }
    return bytes;
}
