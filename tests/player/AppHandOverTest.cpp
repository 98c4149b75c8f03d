#include "player/LumetraApp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Allgemein.h"
#include "core/RunningInstance.h"
#include "core/Settings.h"
#include "player/CmdLineInfo.h"
#include "tests/support/RegistryValues.h"
#include "tests/support/ScratchRegistry.h"

namespace
{

// One hand-over message as the receiver sees it: the code, and the atom's
// text for the text codes (the atom then deleted, as the receiver does) or
// the flag for the others.
struct CReceived
{
    int nCode;
    std::wstring strValue;
    bool operator==(const CReceived& other) const { return nCode == other.nCode && strValue == other.strValue; }
};

std::ostream& operator<<(std::ostream& os, const CReceived& received)
{
    return os << received.nCode << "=" << CString(received.strValue.c_str()).ToUtf8();
}

CReceived Decode(const MSG& message)
{
    const int code = static_cast<int>(message.wParam);
    if (code < 1001 || code > 1007)
        return {code, std::to_wstring(message.lParam)};
    const ATOM atom = static_cast<ATOM>(message.lParam);
    if (!atom)
        return {code, L"<no atom>"};
    wchar_t name[256] = {};
    ::GlobalGetAtomNameW(atom, name, 256);
    ::GlobalDeleteAtom(atom);
    return {code, name};
}

// Reads this thread's hand-over messages for the window up to the end code.
std::vector<CReceived> ReceiveHandOver(HWND window, DWORD timeoutMs)
{
    std::vector<CReceived> received;
    const DWORD start = ::GetTickCount();
    while (::GetTickCount() - start < timeoutMs)
    {
        MSG message;
        if (!::PeekMessageW(&message, window, WM_PLAYER_NOTIFY, WM_PLAYER_NOTIFY, PM_REMOVE))
        {
            ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_POSTMESSAGE);
            continue;
        }
        received.push_back(Decode(message));
        if (received.back().nCode == -1)
            break;
    }
    return received;
}

std::vector<CReceived> Expected(const std::vector<std::wstring>& texts, const std::vector<int>& flags)
{
    const int textCodes[] = {1001, 1002, 1003, 1004, 1006, 1007};
    const int flagCodes[] = {3001, 3002, 3003, 3004, 4001, 4002, 4003, 4004, 4005, 4006, 4007, 4008, 4009, 4010};
    std::vector<CReceived> expected;
    for (size_t i = 0; i < texts.size(); ++i)
        expected.push_back({textCodes[i], texts[i]});
    for (size_t i = 0; i < flags.size(); ++i)
        expected.push_back({flagCodes[i], std::to_wstring(flags[i])});
    expected.push_back({-1, L"0"});
    return expected;
}

// A top-level window of the main window's class, as a running instance has.
class CMainWindowStandIn
{
public:
    CMainWindowStandIn()
    {
        CLumetraApp::RegisterMainWindowClass();
        m_hWnd =
            ::CreateWindowExW(0, kMainWindowClass, L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    }
    ~CMainWindowStandIn() { ::DestroyWindow(m_hWnd); }
    HWND m_hWnd;
};

TEST(AppHandOver, MainWindowClassIsACopyOfTheDialogClass)
{
    CMainWindowStandIn mainWindow;
    ASSERT_NE(nullptr, mainWindow.m_hWnd);
    WNDCLASSEXW dialogClass = {};
    dialogClass.cbSize = sizeof(dialogClass);
    WNDCLASSEXW mainClass = {};
    mainClass.cbSize = sizeof(mainClass);
    ASSERT_TRUE(::GetClassInfoExW(nullptr, MAKEINTRESOURCEW(32770), &dialogClass));
    ASSERT_TRUE(::GetClassInfoExW(::GetModuleHandleW(nullptr), kMainWindowClass, &mainClass));
    EXPECT_EQ(dialogClass.cbWndExtra, mainClass.cbWndExtra);
    EXPECT_EQ(dialogClass.style, mainClass.style);
}

TEST(AppHandOver, PostsEveryItemInOrderWithAtomsForTheTexts)
{
    CMainWindowStandIn mainWindow;
    CCmdLineInfo info(nullptr);
    info.ParseCommandLine(L"Lumetra.exe \"C:\\Videos\\a b.avi\" /size:2x /wndpos:10,20,lefttop /jumptopos:90 "
                          L"/bordercol:255,0,0 /audio:C:\\a.mp3 /fullscreen /nocompact /loop /nosplash /pause "
                          L"/noborder /mute /debug /systray /hide /close");
    CLumetraApp::HandOverCommandLine(mainWindow.m_hWnd, info);

    EXPECT_EQ(Expected({L"C:\\Videos\\a b.avi", L"2x", L"10,20,lefttop", L"90", L"255,0,0", L"C:\\a.mp3"},
                       {1, 0, 0, 1, 1, 0, 0, 1, 0, 1, 0, 1, 1, 0}),
              ReceiveHandOver(mainWindow.m_hWnd, 5000));
}

// No file, and a name too long for an atom, both arrive as atom 0.
TEST(AppHandOver, TextsThatCannotBeAtomsGoOverAsNone)
{
    CMainWindowStandIn mainWindow;
    CCmdLineInfo info(nullptr);
    info.ParseCommandLine(L"Lumetra.exe /play");
    CLumetraApp::HandOverCommandLine(mainWindow.m_hWnd, info);
    const std::wstring none = L"<no atom>";
    EXPECT_EQ(Expected({none, none, none, none, none, none}, {0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0}),
              ReceiveHandOver(mainWindow.m_hWnd, 5000));

    info.m_strFileName = CString(L'x', 256);
    CLumetraApp::HandOverCommandLine(mainWindow.m_hWnd, info);
    EXPECT_EQ(L"<no atom>", ReceiveHandOver(mainWindow.m_hWnd, 5000).at(0).strValue);
}

const wchar_t kSecondStartTest[] = L"AppSecondStart.DISABLED_HandsOverAndEnds";
const wchar_t kSecondStartArguments[] =
    L"\"C:\\Videos\\a b.avi\" /size:640x480 /fullscreen /play /debug /language:english";

// A second process of this program file, running the real start-up with
// single-instance mode on: it must find the running instance's main window,
// hand over and end. The parent below starts it; it is not run on its own.
TEST(AppSecondStart, DISABLED_HandsOverAndEnds)
{
    CScratchRegistry registry;
    testreg::WriteDWord(HKEY_CURRENT_USER, (CSettings::GetProductKeyPath() + L"\\Settings").Str(),
                        L"SingleInstanceMode", 1);
    CLumetraApp app;
    EXPECT_FALSE(app.InitInstance());
}

class CChildProcess
{
public:
    explicit CChildProcess(const CString& commandLine)
    {
        STARTUPINFOW startup = {};
        startup.cb = sizeof(startup);
        CString mutableLine = commandLine;
        if (::CreateProcessW(nullptr, mutableLine.GetBuffer(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                             &m_info))
            ::CloseHandle(m_info.hThread);
    }
    ~CChildProcess()
    {
        if (!m_info.hProcess)
            return;
        ::TerminateProcess(m_info.hProcess, 99); // only when it hung; it has ended otherwise
        ::CloseHandle(m_info.hProcess);
    }
    // The exit code, or -1 when it did not end in time.
    DWORD WaitForExit(DWORD timeoutMs) const
    {
        DWORD exitCode = static_cast<DWORD>(-1);
        if (::WaitForSingleObject(m_info.hProcess, timeoutMs) == WAIT_OBJECT_0)
            ::GetExitCodeProcess(m_info.hProcess, &exitCode);
        return exitCode;
    }
    PROCESS_INFORMATION m_info = {};
};

// In full screen the detached video window is in front and its title begins
// with the application name; the hand-over must still reach the main window.
TEST(AppSecondStart, HandsItsCommandLineToTheMainWindowNotTheVideoWindow)
{
    CMainWindowStandIn mainWindow;
    const HWND videoWindow =
        ::CreateWindowExW(WS_EX_TOPMOST, L"STATIC", CAllgemein::GetAppName() + L" FFmpeg ALPHA", WS_POPUP | WS_VISIBLE,
                          0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, videoWindow);

    const CString commandLine = L"\"" + CAllgemein::GetModulePath() + L"\" --gtest_also_run_disabled_tests" +
                                L" --gtest_filter=" + kSecondStartTest + L" " + kSecondStartArguments;
    CChildProcess secondStart(commandLine);
    ASSERT_NE(nullptr, secondStart.m_info.hProcess);
    const std::vector<CReceived> received = ReceiveHandOver(mainWindow.m_hWnd, 60000);
    EXPECT_EQ(0u, secondStart.WaitForExit(60000));

    EXPECT_EQ(Expected({L"C:\\Videos\\a b.avi", L"640x480", L"<no atom>", L"<no atom>", L"<no atom>", L"<no atom>"},
                       {1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0}),
              received);
    MSG stray;
    EXPECT_FALSE(::PeekMessageW(&stray, videoWindow, WM_PLAYER_NOTIFY, WM_PLAYER_NOTIFY, PM_REMOVE));
    ::DestroyWindow(videoWindow);
}

} // namespace
