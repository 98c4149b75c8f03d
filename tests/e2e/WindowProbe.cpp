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
//   lumetra-probe colour X Y    the colour at the screen point X Y: "r g b",
//                               the mean of the 5 x 5 pixels around it
//   lumetra-probe picture-colour X Y W H
//                               the same at the point X Y of a W x H picture
//                               stretched over the video window
//   lumetra-probe picture-colours X Y W H SECONDS
//                               the same every 100 ms for SECONDS, a line
//                               each: a busy machine starts a probe in
//                               seconds, one look after the other would
//                               miss what shows for a few
//   lumetra-probe clocks SECONDS  the clock every 100 ms for SECONDS, a line
//                               each: the milliseconds since the first, the
//                               clock's text, a tab and the window title
//   lumetra-probe ctrl-key VK   the key VK with Ctrl held
//   lumetra-probe keys VK...    the keys one after the other, all posted at
//                               once, so the player takes them in one go
//   lumetra-probe click X Y     a left click at the screen point X Y, in the
//                               window under it; prints that window's class
//   lumetra-probe menu-state ID "checked" or "unchecked", then "grayed" or
//                               "enabled", for the menu-bar command ID as
//                               the user sees it on opening the menus to it
//                               (read inside the player by ProbeHook.dll)
//   lumetra-probe paints        asks the main window to paint itself anew and
//                               waits up to 10 s until it has; prints
//                               "painted" and the milliseconds it took
//   lumetra-probe close-box     clicks the main window's close box with the
//                               mouse, as the user does
//   lumetra-probe choose-folder PATH
//                               chooses PATH in the player's open folder
//                               browser and presses OK once the browser shows
//                               it chosen; fails while none is open or before
#include <windows.h>
#include <commctrl.h>

#include <shlobj.h>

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
    if (!SendMessageTimeoutW(hWnd, WM_GETTEXT, ARRAYSIZE(text), reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 5000,
                             &result))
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

void PostKey(HWND hTarget, UINT nVirtualKey, bool bDown)
{
    const LPARAM scanCode = static_cast<LPARAM>(MapVirtualKeyW(nVirtualKey, MAPVK_VK_TO_VSC)) << 16;
    const LPARAM flags = bDown ? 1 : 1 | (1LL << 30) | (1LL << 31);
    PostMessageW(hTarget, bDown ? WM_KEYDOWN : WM_KEYUP, nVirtualKey, flags | scanCode);
}

// The window that has the keyboard focus in the player's thread.
HWND FocusWindow(HWND hMain)
{
    GUITHREADINFO info = {};
    info.cbSize = sizeof(info);
    if (GetGUIThreadInfo(GetWindowThreadProcessId(hMain, nullptr), &info))
        return info.hwndFocus ? info.hwndFocus : info.hwndActive ? info.hwndActive : hMain;
    return hMain;
}

void PrintClass(HWND hWnd)
{
    wchar_t className[256] = {};
    GetClassNameW(hWnd, className, ARRAYSIZE(className));
    PrintUtf8(className);
}

// A key as the user types it: down and up go to the window that has the
// keyboard focus in the player's thread, through its message loop. With
// bCtrl, Ctrl goes down before and up after it.
bool PressKey(HWND hMain, UINT nVirtualKey, bool bCtrl = false)
{
    const HWND hTarget = FocusWindow(hMain);
    if (bCtrl)
        PostKey(hTarget, VK_CONTROL, true);
    PostKey(hTarget, nVirtualKey, true);
    PostKey(hTarget, nVirtualKey, false);
    if (bCtrl)
        PostKey(hTarget, VK_CONTROL, false);
    PrintClass(hTarget);
    return true;
}

// A click as the window under the point sees it: the mouse arrives, the
// button goes down and up, all in that window's client coordinates.
bool Click(int x, int y)
{
    const POINT screen = {x, y};
    const HWND hTarget = WindowFromPoint(screen);
    if (!hTarget)
        return false;
    POINT client = screen;
    ScreenToClient(hTarget, &client);
    const LPARAM at = MAKELPARAM(client.x, client.y);
    PostMessageW(hTarget, WM_MOUSEMOVE, 0, at);
    PostMessageW(hTarget, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageW(hTarget, WM_LBUTTONUP, 0, at);
    PrintClass(hTarget);
    return true;
}

// Painted once its update region is empty again: only its own thread,
// serving WM_PAINT, empties it.
bool WaitForPaint(HWND hMain)
{
    RedrawWindow(hMain, nullptr, nullptr, RDW_INVALIDATE);
    const ULONGLONG start = GetTickCount64();
    while (GetTickCount64() - start < 10000)
    {
        if (!GetUpdateRect(hMain, nullptr, FALSE))
        {
            std::printf("painted %llu\n", GetTickCount64() - start);
            return true;
        }
        Sleep(10);
    }
    return false;
}

// The close box is where the window says it is (its hit test, which its
// thread answers while it waits); the click is real mouse input.
bool ClickCloseBox(HWND hMain)
{
    RECT rc = {};
    if (!GetWindowRect(hMain, &rc))
        return false;
    for (int y = rc.top; y < rc.top + 48 && y < rc.bottom; y += 2)
    {
        for (int x = rc.right - 1; x > rc.right - 120 && x > rc.left; x -= 2)
        {
            // A window that waits answers at its next look at its queue.
            DWORD_PTR hit = 0;
            if (!SendMessageTimeoutW(hMain, WM_NCHITTEST, 0, MAKELPARAM(x, y), SMTO_NORMAL, 10000, &hit) ||
                hit != HTCLOSE)
                continue;
            const int width = GetSystemMetrics(SM_CXSCREEN);
            const int height = GetSystemMetrics(SM_CYSCREEN);
            INPUT inputs[3] = {};
            for (INPUT& input : inputs)
            {
                input.type = INPUT_MOUSE;
                input.mi.dx = MulDiv(x, 65535, width - 1);
                input.mi.dy = MulDiv(y, 65535, height - 1);
            }
            inputs[0].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
            inputs[1].mi.dwFlags = MOUSEEVENTF_LEFTDOWN | MOUSEEVENTF_ABSOLUTE;
            inputs[2].mi.dwFlags = MOUSEEVENTF_LEFTUP | MOUSEEVENTF_ABSOLUTE;
            return SendInput(3, inputs, sizeof(INPUT)) == 3;
        }
    }
    std::fputs("no close box found\n", stderr);
    return false;
}

// Menus are private to their process under Wine: a window hook loads
// ProbeHook.dll (beside this program) into the player, which reads the state
// on a registered message and writes it into a mapping made here.
bool PrintMenuState(HWND hMain, UINT nCommand)
{
    wchar_t path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring hookPath(path, length);
    hookPath = hookPath.substr(0, hookPath.find_last_of(L"\\/") + 1) + L"ProbeHook.dll";
    const HMODULE hHook = LoadLibraryW(hookPath.c_str());
    const auto pfnHook =
        hHook ? reinterpret_cast<HOOKPROC>(reinterpret_cast<void*>(GetProcAddress(hHook, "ProbeCallWndProc")))
              : nullptr;
    if (!pfnHook)
    {
        std::fputs("ProbeHook.dll not loaded\n", stderr);
        return false;
    }
    const HANDLE hMapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(UINT),
                                               L"Local\\LumetraProbeMenuAnswer");
    auto* pAnswer =
        hMapping ? static_cast<volatile UINT*>(MapViewOfFile(hMapping, FILE_MAP_WRITE, 0, 0, sizeof(UINT))) : nullptr;
    const UINT kNoAnswer = 0xFFFFFFFEu;
    bool bAnswered = false;
    if (pAnswer)
    {
        *pAnswer = kNoAnswer;
        if (const HHOOK hHookHandle =
                SetWindowsHookExW(WH_CALLWNDPROC, pfnHook, hHook, GetWindowThreadProcessId(hMain, nullptr)))
        {
            DWORD_PTR result = 0;
            SendMessageTimeoutW(hMain, RegisterWindowMessageW(L"LumetraProbeMenuState"), nCommand, 0, SMTO_ABORTIFHUNG,
                                5000, &result);
            UnhookWindowsHookEx(hHookHandle);
        }
        const UINT nState = *pAnswer;
        bAnswered = nState != kNoAnswer && nState != 0xFFFFFFFFu;
        if (bAnswered)
            std::printf("%s %s\n", (nState & MF_CHECKED) ? "checked" : "unchecked",
                        (nState & (MF_GRAYED | MF_DISABLED)) ? "grayed" : "enabled");
        UnmapViewOfFile(const_cast<UINT*>(pAnswer));
    }
    if (hMapping)
        CloseHandle(hMapping);
    FreeLibrary(hHook);
    return bAnswered;
}

// Read from the screen as the user sees it, averaged a little against the
// coding noise of the picture.
bool PrintScreenColour(int x, int y)
{
    const HDC hScreen = GetDC(nullptr);
    if (!hScreen)
        return false;
    int sum[3] = {};
    int count = 0;
    for (int dy = -2; dy <= 2; ++dy)
    {
        for (int dx = -2; dx <= 2; ++dx)
        {
            const COLORREF colour = GetPixel(hScreen, x + dx, y + dy);
            if (colour == CLR_INVALID)
                continue;
            sum[0] += GetRValue(colour);
            sum[1] += GetGValue(colour);
            sum[2] += GetBValue(colour);
            ++count;
        }
    }
    ReleaseDC(nullptr, hScreen);
    if (count == 0)
        return false;
    std::printf("%d %d %d\n", sum[0] / count, sum[1] / count, sum[2] / count);
    return true;
}

struct BrowserSearch
{
    DWORD nProcess;
    HWND hFound;
};

// The shell's folder browser: a dialog of the player's process holding a tree.
BOOL CALLBACK FindFolderBrowser(HWND hWnd, LPARAM lParam)
{
    auto* pSearch = reinterpret_cast<BrowserSearch*>(lParam);
    DWORD nProcess = 0;
    GetWindowThreadProcessId(hWnd, &nProcess);
    wchar_t className[64] = {};
    GetClassNameW(hWnd, className, ARRAYSIZE(className));
    if (nProcess == pSearch->nProcess && std::wstring(className) == L"#32770" && IsWindowVisible(hWnd) &&
        FindWindowExW(hWnd, nullptr, WC_TREEVIEWW, nullptr))
    {
        pSearch->hFound = hWnd;
        return FALSE;
    }
    return TRUE;
}

// The text of the browser's selected tree item, read through memory of the
// player's own: tree messages carry pointers, which no process but the
// browser's may hand it. Empty when it cannot be read.
std::wstring SelectedFolderName(HANDLE hProcess, HWND hBrowser)
{
    const HWND hTree = FindWindowExW(hBrowser, nullptr, WC_TREEVIEWW, nullptr);
    DWORD_PTR hItem = 0;
    if (!hTree || !SendMessageTimeoutW(hTree, TVM_GETNEXTITEM, TVGN_CARET, 0, SMTO_ABORTIFHUNG, 5000, &hItem) || !hItem)
        return std::wstring();
    struct SRemote
    {
        TVITEMW item;
        wchar_t text[MAX_PATH];
    };
    auto* pRemote = static_cast<SRemote*>(
        VirtualAllocEx(hProcess, nullptr, sizeof(SRemote), MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    if (!pRemote)
        return std::wstring();
    SRemote local = {};
    local.item.mask = TVIF_TEXT;
    local.item.hItem = reinterpret_cast<HTREEITEM>(hItem);
    local.item.pszText = pRemote->text;
    local.item.cchTextMax = MAX_PATH;
    DWORD_PTR result = 0;
    std::wstring name;
    if (WriteProcessMemory(hProcess, pRemote, &local, sizeof(local), nullptr) &&
        SendMessageTimeoutW(hTree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(pRemote), SMTO_ABORTIFHUNG, 5000,
                            &result) &&
        ReadProcessMemory(hProcess, pRemote, &local, sizeof(local), nullptr))
    {
        local.text[MAX_PATH - 1] = 0;
        name = local.text;
    }
    // Only freed once the browser has answered: it may still read it after a
    // timeout, and would then read freed memory.
    if (result)
        VirtualFreeEx(hProcess, pRemote, 0, MEM_RELEASE);
    return name;
}

// The browser takes a path by BFFM_SETSELECTION; the path must live in the
// player's own memory for it to read. OK is pressed only once the tree shows
// the folder chosen: expanding the tree down to it enumerates every folder on
// the way, which a loaded machine may take a long while to do.
bool ChooseFolder(HWND hMain, const wchar_t* pszPath)
{
    BrowserSearch search = {0, nullptr};
    GetWindowThreadProcessId(hMain, &search.nProcess);
    EnumWindows(FindFolderBrowser, reinterpret_cast<LPARAM>(&search));
    if (!search.hFound)
        return false;
    const HANDLE hProcess =
        OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, search.nProcess);
    if (!hProcess)
        return false;
    std::wstring path = pszPath;
    while (path.size() > 3 && (path.back() == L'\\' || path.back() == L'/'))
        path.pop_back();
    const std::wstring name = path.substr(path.find_last_of(L"\\/") + 1);
    const SIZE_T nBytes = (path.size() + 1) * sizeof(wchar_t);
    void* pRemote = VirtualAllocEx(hProcess, nullptr, nBytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    bool bAnswered = false;
    if (pRemote && WriteProcessMemory(hProcess, pRemote, path.c_str(), nBytes, nullptr))
    {
        DWORD_PTR result = 0;
        bAnswered = SendMessageTimeoutW(search.hFound, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<LPARAM>(pRemote),
                                        SMTO_ABORTIFHUNG, 60000, &result) != 0;
    }
    // Left to the player when the browser has not answered: it may read the
    // path later still.
    if (pRemote && bAnswered)
        VirtualFreeEx(hProcess, pRemote, 0, MEM_RELEASE);
    const bool bSelected =
        bAnswered && _wcsicmp(SelectedFolderName(hProcess, search.hFound).c_str(), name.c_str()) == 0;
    CloseHandle(hProcess);
    return bSelected && PostMessageW(search.hFound, WM_COMMAND, IDOK, 0);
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
        std::fputs(
            "usage: lumetra-probe title|clock|video-rect|video-parent|main-rect|screen|key VK|ctrl-key VK|keys VK...|"
            "click X Y|colour X Y|picture-colour X Y W H|menu-state ID|choose-folder PATH|command ID|menu|close|"
            "paints|close-box|"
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
    if (verb == L"colour" && argc > 3)
        return PrintScreenColour(std::wcstol(argv[2], nullptr, 10), std::wcstol(argv[3], nullptr, 10)) ? 0 : 1;
    if (verb == L"picture-colour" && argc > 5)
    {
        const HWND hVideo = FindVideoWindow(hMain);
        const long nWidth = std::wcstol(argv[4], nullptr, 10), nHeight = std::wcstol(argv[5], nullptr, 10);
        if (!hVideo || !GetWindowRect(hVideo, &rc) || nWidth <= 0 || nHeight <= 0)
            return 1;
        return PrintScreenColour(rc.left + std::wcstol(argv[2], nullptr, 10) * (rc.right - rc.left) / nWidth,
                                 rc.top + std::wcstol(argv[3], nullptr, 10) * (rc.bottom - rc.top) / nHeight)
                   ? 0
                   : 1;
    }
    if (verb == L"picture-colours" && argc > 6)
    {
        const long nWidth = std::wcstol(argv[4], nullptr, 10), nHeight = std::wcstol(argv[5], nullptr, 10);
        const DWORD dwUntil = GetTickCount() + static_cast<DWORD>(std::wcstol(argv[6], nullptr, 10)) * 1000;
        do
        {
            const HWND hVideo = FindVideoWindow(hMain);
            if (hVideo && GetWindowRect(hVideo, &rc) && nWidth > 0 && nHeight > 0)
                PrintScreenColour(rc.left + std::wcstol(argv[2], nullptr, 10) * (rc.right - rc.left) / nWidth,
                                  rc.top + std::wcstol(argv[3], nullptr, 10) * (rc.bottom - rc.top) / nHeight);
            std::fflush(stdout);
            Sleep(100);
        } while (static_cast<LONG>(GetTickCount() - dwUntil) < 0);
        return 0;
    }
    if (verb == L"clocks" && argc > 2)
    {
        const HWND hStatus = FindWindowExW(hMain, nullptr, STATUSCLASSNAMEW, nullptr);
        const DWORD dwStart = GetTickCount();
        const DWORD dwLength = static_cast<DWORD>(std::wcstol(argv[2], nullptr, 10)) * 1000;
        while (hStatus && GetTickCount() - dwStart < dwLength)
        {
            wchar_t clock[256] = {}, title[256] = {};
            DWORD_PTR result = 0;
            if (SendMessageTimeoutW(hStatus, WM_GETTEXT, ARRAYSIZE(clock), reinterpret_cast<LPARAM>(clock),
                                    SMTO_ABORTIFHUNG, 5000, &result) &&
                SendMessageTimeoutW(hMain, WM_GETTEXT, ARRAYSIZE(title), reinterpret_cast<LPARAM>(title),
                                    SMTO_ABORTIFHUNG, 5000, &result))
            {
                char clockText[300] = {}, titleText[300] = {};
                WideCharToMultiByte(CP_UTF8, 0, clock, -1, clockText, sizeof(clockText) - 1, nullptr, nullptr);
                WideCharToMultiByte(CP_UTF8, 0, title, -1, titleText, sizeof(titleText) - 1, nullptr, nullptr);
                std::printf("%lu %s\t%s\n", static_cast<unsigned long>(GetTickCount() - dwStart), clockText, titleText);
                std::fflush(stdout);
            }
            Sleep(100);
        }
        return hStatus ? 0 : 1;
    }
    if (verb == L"keys" && argc > 2)
    {
        for (int n = 2; n < argc; ++n)
            PressKey(hMain, static_cast<UINT>(std::wcstoul(argv[n], nullptr, 10)));
        return 0;
    }
    if (verb == L"ctrl-key" && argc > 2)
        return PressKey(hMain, static_cast<UINT>(std::wcstoul(argv[2], nullptr, 10)), true) ? 0 : 1;
    if (verb == L"click" && argc > 3)
        return Click(std::wcstol(argv[2], nullptr, 10), std::wcstol(argv[3], nullptr, 10)) ? 0 : 1;
    if (verb == L"menu-state" && argc > 2)
        return PrintMenuState(hMain, static_cast<UINT>(std::wcstoul(argv[2], nullptr, 10))) ? 0 : 1;
    if (verb == L"choose-folder" && argc > 2)
        return ChooseFolder(hMain, argv[2]) ? 0 : 1;
    if (verb == L"command" && argc > 2)
        return PostMessageW(hMain, WM_COMMAND, static_cast<WPARAM>(std::wcstoul(argv[2], nullptr, 10)), 0) ? 0 : 1;
    if (verb == L"paints")
        return WaitForPaint(hMain) ? 0 : 1;
    if (verb == L"close-box")
        return ClickCloseBox(hMain) ? 0 : 1;
    if (verb == L"close")
        return PostMessageW(hMain, WM_CLOSE, 0, 0) ? 0 : 1;
    if (verb == L"menu")
        return PostMessageW(hMain, WM_SYSCOMMAND, SC_KEYMENU, 0) ? 0 : 1;
    std::fputs("unknown request\n", stderr);
    return 2;
}
