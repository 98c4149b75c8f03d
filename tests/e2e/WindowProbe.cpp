// Reads and drives the running player's main window for the end-to-end
// scripts. The window is found by its class.
//   lumetra-probe title         the window title
//   lumetra-probe clock         the first status-bar part (the position)
//   lumetra-probe video-rect    the video window on the screen, in the main window
//                               or detached for full screen: left top width height
//   lumetra-probe video-parent  "main" while the video window sits in the main
//                               window, "none" while it is a window of its own
//   lumetra-probe main-rect     the main window on the screen: left top width height
//   lumetra-probe screen        the desktop: left top width height
//   lumetra-probe key VK        presses and releases the key VK (decimal) in
//                               the player's focused window; prints its class
//   lumetra-probe command ID    posts the menu command ID
//   lumetra-probe menu          enters the menu bar as Alt does (Down opens it)
//   lumetra-probe close         posts WM_CLOSE, as the close box does
//   lumetra-probe box CAPTION   prints the text of the message box with that
//                               caption, then presses its OK button
//   lumetra-probe dlg-text CAPTION ID   prints the text of control ID of the
//                               dialog with that caption
//   lumetra-probe dlg-click CAPTION ID  clicks button ID of that dialog
//   lumetra-probe hold PATH SECONDS     keeps the file open for reading (no
//                               sharing but reading) for that long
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

void PrintRect(const RECT& rc)
{
    std::printf("%ld %ld %ld %ld\n", rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top);
}

// The visible video window of the player, inside the main window or, in full
// screen, detached as a top-level window of the same process.
HWND FindVideoWindow(HWND hMain)
{
    const wchar_t* const kClass = L"LumetraVideoWindow";
    HWND hVideo = FindWindowExW(hMain, nullptr, kClass, nullptr);
    if (hVideo && IsWindowVisible(hVideo))
        return hVideo;
    DWORD mainProcess = 0;
    GetWindowThreadProcessId(hMain, &mainProcess);
    for (hVideo = FindWindowExW(nullptr, nullptr, kClass, nullptr); hVideo;
         hVideo = FindWindowExW(nullptr, hVideo, kClass, nullptr))
    {
        DWORD process = 0;
        GetWindowThreadProcessId(hVideo, &process);
        if (process == mainProcess && IsWindowVisible(hVideo))
            return hVideo;
    }
    return nullptr;
}

// A key as the user types it: down and up go to the window that has the
// keyboard focus in the player's thread, through its message loop.
bool PressKey(HWND hMain, UINT nVirtualKey)
{
    GUITHREADINFO info = {};
    info.cbSize = sizeof(info);
    HWND hTarget = hMain;
    if (GetGUIThreadInfo(GetWindowThreadProcessId(hMain, nullptr), &info))
        hTarget = info.hwndFocus ? info.hwndFocus : info.hwndActive ? info.hwndActive : hMain;
    const LPARAM scanCode = static_cast<LPARAM>(MapVirtualKeyW(nVirtualKey, MAPVK_VK_TO_VSC)) << 16;
    if (!PostMessageW(hTarget, WM_KEYDOWN, nVirtualKey, 1 | scanCode) ||
        !PostMessageW(hTarget, WM_KEYUP, nVirtualKey, 1 | scanCode | (1LL << 30) | (1LL << 31)))
        return false;
    wchar_t className[256] = {};
    GetClassNameW(hTarget, className, ARRAYSIZE(className));
    PrintUtf8(className);
    return true;
}

// A message box shows its text in a static control of id 0xFFFF.
bool AnswerMessageBox(const wchar_t* caption)
{
    const HWND hBox = FindWindowW(L"#32770", caption);
    if (!hBox)
        return false;
    const HWND hText = GetDlgItem(hBox, 0xFFFF);
    if (!hText || !PrintWindowText(hText))
        return false;
    return PostMessageW(hBox, WM_COMMAND, IDOK, 0) != FALSE;
}

bool DialogControl(const wchar_t* caption, const wchar_t* id, HWND& hDialog, HWND& hControl)
{
    hDialog = FindWindowW(L"#32770", caption);
    hControl = hDialog ? GetDlgItem(hDialog, static_cast<int>(std::wcstoul(id, nullptr, 10))) : nullptr;
    return hControl != nullptr;
}

bool HoldFile(const wchar_t* path, const wchar_t* seconds)
{
    const HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    std::printf("held\n");
    std::fflush(stdout);
    Sleep(static_cast<DWORD>(std::wcstoul(seconds, nullptr, 10)) * 1000);
    CloseHandle(file);
    return true;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 2)
    {
        std::fputs("usage: lumetra-probe title|clock|video-rect|video-parent|main-rect|screen|key VK|command ID|menu|close|"
                   "box CAPTION|dlg-text CAPTION ID|dlg-click CAPTION ID|hold PATH SECONDS\n",
                   stderr);
        return 2;
    }
    if (std::wstring(argv[1]) == L"box" && argc > 2)
        return AnswerMessageBox(argv[2]) ? 0 : 1;
    HWND hDialog = nullptr;
    HWND hControl = nullptr;
    if (std::wstring(argv[1]) == L"dlg-text" && argc > 3)
        return DialogControl(argv[2], argv[3], hDialog, hControl) && PrintWindowText(hControl) ? 0 : 1;
    if (std::wstring(argv[1]) == L"dlg-click" && argc > 3)
    {
        if (!DialogControl(argv[2], argv[3], hDialog, hControl))
            return 1;
        const WPARAM command = MAKEWPARAM(GetDlgCtrlID(hControl), BN_CLICKED);
        return PostMessageW(hDialog, WM_COMMAND, command, reinterpret_cast<LPARAM>(hControl)) ? 0 : 1;
    }
    if (std::wstring(argv[1]) == L"hold" && argc > 3)
        return HoldFile(argv[2], argv[3]) ? 0 : 1;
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
    RECT rc = {};
    if (verb == L"video-rect")
    {
        const HWND hVideo = FindVideoWindow(hMain);
        if (!hVideo || !GetWindowRect(hVideo, &rc))
            return 1;
        PrintRect(rc);
        return 0;
    }
    if (verb == L"video-parent")
    {
        const HWND hVideo = FindVideoWindow(hMain);
        if (!hVideo)
            return 1;
        const HWND hParent = GetAncestor(hVideo, GA_PARENT);
        std::printf("%s\n", hParent == hMain ? "main" : hParent == GetDesktopWindow() ? "none" : "other");
        return 0;
    }
    if (verb == L"main-rect" || verb == L"screen")
    {
        if (!GetWindowRect(verb == L"screen" ? GetDesktopWindow() : hMain, &rc))
            return 1;
        PrintRect(rc);
        return 0;
    }
    if (verb == L"key" && argc > 2)
        return PressKey(hMain, static_cast<UINT>(std::wcstoul(argv[2], nullptr, 10))) ? 0 : 1;
    if (verb == L"command" && argc > 2)
        return PostMessageW(hMain, WM_COMMAND, static_cast<WPARAM>(std::wcstoul(argv[2], nullptr, 10)), 0) ? 0 : 1;
    if (verb == L"close")
        return PostMessageW(hMain, WM_CLOSE, 0, 0) ? 0 : 1;
    if (verb == L"menu")
        return PostMessageW(hMain, WM_SYSCOMMAND, SC_KEYMENU, 0) ? 0 : 1;
    std::fputs("unknown request\n", stderr);
    return 2;
}
