// Open to first picture through the real player, as the user sees it: from
// starting Lumetra.exe with a path until the middle of its video window on
// the screen shows the path's first picture (pure red). Usage:
//   player_bench LUMETRA_EXE ROUNDS NAME=PATH...
// Each path runs ROUNDS times, one player at a time, closed by WM_CLOSE.
// Prints, per path, the time to the main window and to the first picture
// (median and fastest), and each path's median against the first path's.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace
{

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

struct WindowSearch
{
    DWORD nProcess;
    const wchar_t* pszClass;
    HWND hFound;
};

// The callback runs once per top-level window. Returning FALSE stops the enumeration, so only the
// first visible window that matches both the process and the class is kept.
BOOL CALLBACK FindProcessWindow(HWND hWnd, LPARAM lParam)
{
    auto* pSearch = reinterpret_cast<WindowSearch*>(lParam);
    DWORD nProcess = 0;
    GetWindowThreadProcessId(hWnd, &nProcess);
    wchar_t className[64] = {};
    GetClassNameW(hWnd, className, ARRAYSIZE(className));
    if (nProcess == pSearch->nProcess && std::wstring(className) == pSearch->pszClass && IsWindowVisible(hWnd))
    {
        pSearch->hFound = hWnd;
        return FALSE;
    }
    return TRUE;
}

HWND FindWindowOf(DWORD nProcess, const wchar_t* pszClass)
{
    WindowSearch search = {nProcess, pszClass, nullptr};
    EnumWindows(FindProcessWindow, reinterpret_cast<LPARAM>(&search));
    return search.hFound;
}

// The video window: a visible child of the main window.
HWND FindVideoWindow(HWND hMain)
{
    // The search covers direct children only and takes the first one of that class. A hidden one
    // counts as none, so polling goes on.
    const HWND hVideo = FindWindowExW(hMain, nullptr, L"LumetraVideoWindow", nullptr);
    return hVideo && IsWindowVisible(hVideo) ? hVideo : nullptr;
}

// Reads the screen, not the window, at the centre of the window's screen rectangle, so whatever is
// drawn there on top is what gets tested. Windows under 16 pixels a side count as no picture.
bool CentreIsRed(HWND hVideo)
{
    RECT rc = {};
    if (!GetWindowRect(hVideo, &rc) || rc.right - rc.left < 16 || rc.bottom - rc.top < 16)
        return false;
    const HDC hScreen = GetDC(nullptr);
    const COLORREF colour = GetPixel(hScreen, (rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
    ReleaseDC(nullptr, hScreen);
    // These bounds accept near red: (200, 40, 40) passes, while (160, 0, 0) does not.
    return colour != CLR_INVALID && GetRValue(colour) > 170 && GetGValue(colour) < 80 && GetBValue(colour) < 80;
}

struct Round
{
    double windowMs = -1;
    double pictureMs = -1;
};

Round RunOnce(const std::wstring& exe, const std::wstring& path)
{
    Round round;
    std::wstring commandLine = L"\"" + exe + L"\" \"" + path + L"\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    // The clock starts before CreateProcessW, so both times include starting the process.
    const auto start = Clock::now();
    if (!CreateProcessW(exe.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return round;
    const auto deadline = start + std::chrono::seconds(60);
    HWND hMain = nullptr;
    // The loop polls every 5 ms for at most 60 s. A timeout, or a process that exits first, leaves
    // pictureMs at -1.
    while (Clock::now() < deadline && WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT)
    {
        if (!hMain && (hMain = FindWindowOf(process.dwProcessId, L"LumetraClass")) != nullptr)
            round.windowMs = Ms(Clock::now() - start);
        const HWND hVideo = hMain ? FindVideoWindow(hMain) : nullptr;
        if (hVideo && CentreIsRed(hVideo))
        {
            round.pictureMs = Ms(Clock::now() - start);
            break;
        }
        Sleep(5);
    }
    // Each player is closed, or killed after 30 s, before the next round starts. Without a main
    // window nothing is posted, and the wait runs its full length.
    if (hMain)
        PostMessageW(hMain, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(process.hProcess, 30000) != WAIT_OBJECT_0)
        TerminateProcess(process.hProcess, 1);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return round;
}

// For an even count the upper middle value is taken: 100, 120, 150 and 400 give 150. An empty list
// gives -1.
double Median(std::vector<double> values)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Each wide character is cast to char, so only ASCII names print as given.
std::string Narrow(const std::wstring& text)
{
    return std::string(text.begin(), text.end());
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 4)
    {
        std::fprintf(stderr, "usage: player_bench LUMETRA_EXE ROUNDS NAME=PATH...\n");
        return 2;
    }
    const std::wstring exe = argv[1];
    // _wtoi gives 0 for text that is not a number, so the clamp makes such input run one round.
    const int rounds = std::max(1, _wtoi(argv[2]));
    double reference = -1;
    std::string referenceName;
    int failures = 0;
    for (int n = 3; n < argc; ++n)
    {
        const std::wstring argument = argv[n];
        const size_t equals = argument.find(L'=');
        const std::wstring name = equals == std::wstring::npos ? argument : argument.substr(0, equals);
        // An argument without "=" serves as both the name and the path.
        const std::wstring path = equals == std::wstring::npos ? argument : argument.substr(equals + 1);
        std::vector<double> windows, pictures;
        for (int r = 0; r < rounds; ++r)
        {
            const Round round = RunOnce(exe, path);
            // A round with no picture is counted as a failure and left out of both medians. The
            // printed count shows how many rounds remain.
            if (round.pictureMs < 0)
            {
                ++failures;
                continue;
            }
            windows.push_back(round.windowMs);
            pictures.push_back(round.pictureMs);
        }
        const double median = Median(pictures);
        std::printf("player open to first picture, %-10s main window %7.0f ms, first picture %7.0f ms median, "
                    "%7.0f ms fastest (%zu of %d rounds)",
                    Narrow(name).c_str(), Median(windows), median,
                    pictures.empty() ? -1.0 : *std::min_element(pictures.begin(), pictures.end()), pictures.size(),
                    rounds);
        // A first path with no picture leaves the reference at -1, so the next path becomes the
        // reference. A median of 450 ms against 300 ms prints "1.50 x" with the reference's name.
        if (reference < 0)
        {
            reference = median;
            referenceName = Narrow(name);
        }
        else if (reference > 0 && median > 0)
        {
            std::printf(", %.2f x %s", median / reference, referenceName.c_str());
        }
        std::printf("\n");
    }
    // The program returns 1 if any single round of any path failed.
    return failures == 0 ? 0 : 1;
}
