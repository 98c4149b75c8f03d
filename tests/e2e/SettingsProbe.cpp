// Reads and drives the running player's settings dialog and its language
// chooser for the end-to-end script, the way a user's keys and clicks do:
// everything is posted, so it goes through the player's message loop.
//   settings-probe open WINDOW           1 when the window is shown, else 0
//                                        (WINDOW: settings or chooser)
//   settings-probe caption WINDOW        the window's caption
//   settings-probe title                 the category title above the page
//   settings-probe key WINDOW ID VK      presses VK in control ID of the window,
//                                        or of the page when not found there
//   settings-probe click ID              clicks button ID of the dialog or the page
//   settings-probe text ID               the text of control ID of the page
//   settings-probe set-text ID TEXT      puts TEXT into control ID of the page
//   settings-probe checked ID            1 when check box ID of the page is ticked
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace
{

const wchar_t kChooserCaption[] = L"Lumetra Sprache/Language";
const int kCategoryTitleId = 1076;

void PrintUtf8(const wchar_t* text)
{
    char buffer[2048] = {};
    WideCharToMultiByte(CP_UTF8, 0, text, -1, buffer, sizeof(buffer) - 1, nullptr, nullptr);
    std::printf("%s\n", buffer);
}

std::wstring TextOf(HWND hWnd)
{
    wchar_t text[1024] = {};
    DWORD_PTR result = 0;
    SendMessageTimeoutW(hWnd, WM_GETTEXT, ARRAYSIZE(text), reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 5000,
                        &result);
    return text;
}

// The settings dialog is the player's dialog with the category title in it.
BOOL CALLBACK FindSettingsDialog(HWND hWnd, LPARAM lParam)
{
    DWORD process = 0;
    GetWindowThreadProcessId(hWnd, &process);
    const HWND hMain = FindWindowW(L"LumetraClass", nullptr);
    DWORD mainProcess = 0;
    GetWindowThreadProcessId(hMain, &mainProcess);
    if (process == mainProcess && IsWindowVisible(hWnd) && GetDlgItem(hWnd, kCategoryTitleId))
    {
        *reinterpret_cast<HWND*>(lParam) = hWnd;
        return FALSE;
    }
    return TRUE;
}

HWND FindWindowNamed(const std::wstring& name)
{
    if (name == L"chooser")
        return FindWindowW(nullptr, kChooserCaption);
    HWND hFound = nullptr;
    if (FindWindowW(L"LumetraClass", nullptr))
        EnumWindows(FindSettingsDialog, reinterpret_cast<LPARAM>(&hFound));
    return hFound;
}

// A window that a look from another process just saw shown is at times not
// found by the next one on a loaded machine: the verbs that act on a window
// look again for a while before they give up. "open" answers at once.
HWND FindShownWindow(const std::wstring& name)
{
    for (int i = 0; i < 30; ++i)
    {
        if (const HWND hWindow = FindWindowNamed(name))
            return hWindow;
        Sleep(100);
    }
    return nullptr;
}

// The page on show: the settings dialog's visible child dialog.
HWND FindPage(HWND hDialog)
{
    for (HWND hChild = FindWindowExW(hDialog, nullptr, L"#32770", nullptr); hChild;
         hChild = FindWindowExW(hDialog, hChild, L"#32770", nullptr))
    {
        if (IsWindowVisible(hChild))
            return hChild;
    }
    return nullptr;
}

// A control of the window itself, else of its page.
HWND FindControl(HWND hWindow, int nId)
{
    if (HWND hControl = GetDlgItem(hWindow, nId))
        return hControl;
    const HWND hPage = FindPage(hWindow);
    return hPage ? GetDlgItem(hPage, nId) : nullptr;
}

bool PressKey(HWND hTarget, UINT nVirtualKey)
{
    const LPARAM scanCode = static_cast<LPARAM>(MapVirtualKeyW(nVirtualKey, MAPVK_VK_TO_VSC)) << 16;
    if (!PostMessageW(hTarget, WM_KEYDOWN, nVirtualKey, 1 | scanCode))
        return false;
    // Enter or Esc may have closed the window before the key comes up.
    PostMessageW(hTarget, WM_KEYUP, nVirtualKey, 1 | scanCode | (1LL << 30) | (1LL << 31));
    return true;
}

int Number(const wchar_t* text)
{
    return static_cast<int>(std::wcstol(text, nullptr, 10));
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 2)
    {
        std::fputs("usage: settings-probe open|caption|title|key|click|text|set-text|checked ...\n", stderr);
        return 2;
    }
    const std::wstring verb = argv[1];
    if (verb == L"open" && argc > 2)
    {
        const HWND hWindow = FindWindowNamed(argv[2]);
        std::printf("%d\n", hWindow && IsWindowVisible(hWindow) ? 1 : 0);
        return 0;
    }
    if (verb == L"caption" && argc > 2)
    {
        const HWND hWindow = FindShownWindow(argv[2]);
        if (!hWindow)
            return 1;
        PrintUtf8(TextOf(hWindow).c_str());
        return 0;
    }
    if (verb == L"key" && argc > 4)
    {
        const HWND hWindow = FindShownWindow(argv[2]);
        const HWND hControl = hWindow ? FindControl(hWindow, Number(argv[3])) : nullptr;
        if (!hControl)
        {
            std::fprintf(stderr, "no %s\n", hWindow ? "such control" : "such window");
            return 1;
        }
        if (!PressKey(hControl, static_cast<UINT>(Number(argv[4]))))
        {
            std::fprintf(stderr, "the key was not posted (error %lu)\n", GetLastError());
            return 1;
        }
        return 0;
    }

    const HWND hDialog = FindShownWindow(L"settings");
    if (!hDialog)
    {
        std::fputs("no settings dialog\n", stderr);
        return 1;
    }
    if (verb == L"title")
    {
        PrintUtf8(TextOf(GetDlgItem(hDialog, kCategoryTitleId)).c_str());
        return 0;
    }
    const HWND hControl = argc > 2 ? FindControl(hDialog, Number(argv[2])) : nullptr;
    if (!hControl)
    {
        std::fputs("no such control\n", stderr);
        return 1;
    }
    if (verb == L"click")
        return PostMessageW(hControl, BM_CLICK, 0, 0) ? 0 : 1;
    if (verb == L"text")
    {
        PrintUtf8(TextOf(hControl).c_str());
        return 0;
    }
    if (verb == L"set-text" && argc > 3)
    {
        DWORD_PTR result = 0;
        return SendMessageTimeoutW(hControl, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(argv[3]), SMTO_ABORTIFHUNG, 5000,
                                   &result)
                   ? 0
                   : 1;
    }
    if (verb == L"checked")
    {
        DWORD_PTR result = 0;
        SendMessageTimeoutW(hControl, BM_GETCHECK, 0, 0, SMTO_ABORTIFHUNG, 5000, &result);
        std::printf("%d\n", result == BST_CHECKED ? 1 : 0);
        return 0;
    }
    std::fputs("unknown request\n", stderr);
    return 2;
}
