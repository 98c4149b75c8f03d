// Another program driving the running player through its remote-control
// message, written apart from the player's code: it knows only the window
// class, the message number and the codes.
//   lumetra-remote query CODE     sends a query; prints the answer and
//                                 deletes its atom ("<none>" for no atom)
//   lumetra-remote command CODE   sends a command; prints the result
//   lumetra-remote post CODE      posts the code, as a careless caller would
//   lumetra-remote atom TEXT      "yes" when a global atom of that name exists
//   lumetra-remote shown TITLE    "yes" when the player has a visible window
//                                 of that title
//   lumetra-remote players        the number of players' main windows
//   lumetra-remote handover COUNT PATH  posts COUNT complete hand-overs of
//                                 PATH at once, as that many second starts
//                                 would
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace
{

const UINT kRemoteMessage = WM_APP + 5;
const UINT kHandOverMessage = WM_APP + 4;

// One second start's messages: the file as an atom, no option texts, no
// flags, then the end.
bool PostHandOver(HWND hPlayer, const wchar_t* path)
{
    const ATOM atom = GlobalAddAtomW(path);
    if (!PostMessageW(hPlayer, kHandOverMessage, 1001, atom))
        return false;
    for (const int code : {1002, 1003, 1004, 1006, 1007})
        PostMessageW(hPlayer, kHandOverMessage, code, 0);
    for (const int code : {3001, 3002, 3003, 3004, 4001, 4002, 4003, 4004, 4005, 4006, 4007, 4008, 4009, 4010})
        PostMessageW(hPlayer, kHandOverMessage, code, 0);
    return PostMessageW(hPlayer, kHandOverMessage, static_cast<WPARAM>(-1), 0) != 0;
}

void PrintUtf8(const wchar_t* text)
{
    char buffer[1024] = {};
    WideCharToMultiByte(CP_UTF8, 0, text, -1, buffer, sizeof(buffer) - 1, nullptr, nullptr);
    std::printf("%s\n", buffer);
}

bool Send(HWND hPlayer, WPARAM code, DWORD_PTR& result)
{
    return SendMessageTimeoutW(hPlayer, kRemoteMessage, code, 0, SMTO_ABORTIFHUNG, 10000, &result) != 0;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 3 && !(argc == 2 && std::wstring(argv[1]) == L"players"))
    {
        std::fputs(
            "usage: lumetra-remote query|command|post CODE, atom TEXT, shown TITLE, players or handover COUNT PATH\n",
            stderr);
        return 2;
    }
    const std::wstring verb = argv[1];
    if (verb == L"atom")
    {
        std::printf("%s\n", GlobalFindAtomW(argv[2]) ? "yes" : "no");
        return 0;
    }
    if (verb == L"players")
    {
        int count = 0;
        for (HWND hWnd = FindWindowExW(nullptr, nullptr, L"LumetraClass", nullptr); hWnd;
             hWnd = FindWindowExW(nullptr, hWnd, L"LumetraClass", nullptr))
            ++count;
        std::printf("%d\n", count);
        return 0;
    }
    const HWND hPlayer = FindWindowW(L"LumetraClass", nullptr);
    if (!hPlayer)
    {
        std::fputs("no player window\n", stderr);
        return 1;
    }
    if (verb == L"shown")
    {
        DWORD playerProcess = 0;
        GetWindowThreadProcessId(hPlayer, &playerProcess);
        bool shown = false;
        for (HWND hWnd = FindWindowExW(nullptr, nullptr, nullptr, argv[2]); hWnd && !shown;
             hWnd = FindWindowExW(nullptr, hWnd, nullptr, argv[2]))
        {
            DWORD process = 0;
            GetWindowThreadProcessId(hWnd, &process);
            shown = process == playerProcess && IsWindowVisible(hWnd);
        }
        std::printf("%s\n", shown ? "yes" : "no");
        return 0;
    }
    if (verb == L"handover" && argc >= 4)
    {
        for (long i = std::wcstol(argv[2], nullptr, 10); i > 0; --i)
        {
            if (!PostHandOver(hPlayer, argv[3]))
                return 1;
        }
        return 0;
    }
    const WPARAM code = static_cast<WPARAM>(std::wcstol(argv[2], nullptr, 10));
    DWORD_PTR result = 0;
    if (verb == L"post")
        return PostMessageW(hPlayer, kRemoteMessage, code, 0) ? 0 : 1;
    if (!Send(hPlayer, code, result))
        return 1;
    if (verb == L"command")
    {
        std::printf("%lu\n", static_cast<unsigned long>(result));
        return 0;
    }
    const ATOM atom = static_cast<ATOM>(result);
    if (!atom)
    {
        std::printf("<none>\n");
        return 0;
    }
    wchar_t answer[256] = {};
    const UINT length = GlobalGetAtomNameW(atom, answer, 256);
    GlobalDeleteAtom(atom);
    if (!length)
        return 1;
    PrintUtf8(answer);
    return 0;
}
