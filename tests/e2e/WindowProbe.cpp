// Reads and drives the running player's main window for the end-to-end
// scripts. The window is found by its class.
//   lumetra-probe title         the window title
//   lumetra-probe clock         the first status-bar part (the position)
//   lumetra-probe video-rect    the video window on the screen: left top width height
//   lumetra-probe command ID    posts the menu command ID
//   lumetra-probe close         posts WM_CLOSE, as the close box does
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace
{

void PrintUtf8(const wchar_t* text)
{
    char buffer[2048] = {};
    WideCharToMultiByte(CP_UTF8, 0, text, -1, buffer, sizeof(buffer) - 1, nullptr, nullptr);
    std::printf("%s\n", buffer);
}

// WM_GETTEXT is carried across processes; a status bar answers it with its first part.
bool PrintWindowText(HWND hWnd)
{
    wchar_t text[1024] = {};
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutW(hWnd, WM_GETTEXT, ARRAYSIZE(text), reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG,
                             5000, &result))
        return false;
    PrintUtf8(text);
    return true;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 2)
    {
        std::fputs("usage: lumetra-probe title|clock|video-rect|command ID|close\n", stderr);
        return 2;
    }
    const HWND hMain = FindWindowW(L"LumetraClass", nullptr);
    if (!hMain)
    {
        std::fputs("no LumetraClass window\n", stderr);
        return 1;
    }
    const std::wstring verb = argv[1];
    if (verb == L"title")
        return PrintWindowText(hMain) ? 0 : 1;
    if (verb == L"clock")
    {
        const HWND hStatus = FindWindowExW(hMain, nullptr, STATUSCLASSNAMEW, nullptr);
        return hStatus && PrintWindowText(hStatus) ? 0 : 1;
    }
    if (verb == L"video-rect")
    {
        const HWND hVideo = FindWindowExW(hMain, nullptr, L"LumetraVideoWindow", nullptr);
        RECT rc = {};
        if (!hVideo || !IsWindowVisible(hVideo) || !GetWindowRect(hVideo, &rc))
            return 1;
        std::printf("%ld %ld %ld %ld\n", rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top);
        return 0;
    }
    if (verb == L"command" && argc > 2)
        return PostMessageW(hMain, WM_COMMAND, static_cast<WPARAM>(std::wcstoul(argv[2], nullptr, 10)), 0) ? 0 : 1;
    if (verb == L"close")
        return PostMessageW(hMain, WM_CLOSE, 0, 0) ? 0 : 1;
    std::fputs("unknown request\n", stderr);
    return 2;
}
