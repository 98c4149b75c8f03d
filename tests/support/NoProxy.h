#pragma once

#include <windows.h>

#include <cstdlib>

// WinInet under Wine takes its proxy from http_proxy: loopback tests must
// reach 127.0.0.1 directly.
inline void ClearProxyEnvironment()
{
    for (const wchar_t* name : {L"http_proxy", L"https_proxy", L"HTTP_PROXY", L"HTTPS_PROXY"})
        SetEnvironmentVariableW(name, nullptr);
    for (const char* assignment : {"http_proxy=", "https_proxy=", "HTTP_PROXY=", "HTTPS_PROXY="})
        _putenv(assignment);
}
