#include <gtest/gtest.h>

#include <string>

#include "core/Allgemein.h"
#include "core/RunningInstance.h"

namespace
{

struct CChoiceCase
{
    const char* pszName;
    std::vector<CInstanceProcess> instances; // the own process included
    CInstanceProcess own;
    DWORD expected;
};

TEST(RunningInstance, HandsOverToTheEarliestStartedInstance)
{
    const CChoiceCase cases[] = {
        {"alone", {{40, 500}}, {40, 500}, 0},
        {"one older instance", {{40, 500}, {80, 100}}, {40, 500}, 80},
        // A reused small id must not make the newer process win.
        {"older instance with the larger id", {{12, 900}, {96, 100}}, {12, 900}, 96},
        {"the own process is the oldest", {{96, 100}, {12, 900}}, {96, 100}, 0},
        {"three instances", {{30, 300}, {20, 200}, {10, 400}}, {10, 400}, 20},
        {"equal start times go by id", {{30, 100}, {20, 100}, {50, 100}}, {50, 100}, 20},
        {"equal start time, own id smaller", {{30, 100}, {20, 100}}, {20, 100}, 0},
    };
    for (const CChoiceCase& c : cases)
        EXPECT_EQ(c.expected, ChooseHandOverInstance(c.instances, c.own)) << c.pszName;
}

// Two starts at nearly the same moment must not hand over to each other.
TEST(RunningInstance, ExactlyOneOfSeveralStartsGoesOn)
{
    const std::vector<CInstanceProcess> instances = {{7, 100}, {3, 100}, {9, 50}, {4, 70}};
    int goingOn = 0;
    for (const CInstanceProcess& own : instances)
        goingOn += ChooseHandOverInstance(instances, own) == 0 ? 1 : 0;
    EXPECT_EQ(1, goingOn);
}

// The player's main window class, registered while the object lives. Declared
// before the windows of that class, so that they go first.
class CMainWindowClass
{
public:
    CMainWindowClass()
    {
        WNDCLASSW windowClass = {};
        windowClass.lpfnWndProc = ::DefWindowProcW;
        windowClass.hInstance = ::GetModuleHandleW(nullptr);
        windowClass.lpszClassName = kMainWindowClass;
        m_bRegistered = ::RegisterClassW(&windowClass) != 0;
    }
    ~CMainWindowClass()
    {
        if (m_bRegistered)
            ::UnregisterClassW(kMainWindowClass, ::GetModuleHandleW(nullptr));
    }
    CMainWindowClass(const CMainWindowClass&) = delete;
    CMainWindowClass& operator=(const CMainWindowClass&) = delete;

    bool m_bRegistered;
};

class CTestWindow
{
public:
    CTestWindow(const wchar_t* className, const wchar_t* title)
        : m_hWnd(::CreateWindowExW(0, className, title, WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr))
    {
    }
    ~CTestWindow() { ::DestroyWindow(m_hWnd); }
    HWND m_hWnd;
};

// In full screen the detached video window's title also begins with the
// application name; only the main window's class identifies the target.
TEST(RunningInstance, MainWindowIsFoundByItsClassNotItsTitle)
{
    const CMainWindowClass mainWindowClass;
    ASSERT_TRUE(mainWindowClass.m_bRegistered);

    const DWORD self = ::GetCurrentProcessId();
    {
        CTestWindow videoWindow(L"STATIC", L"LumetraX64 - a.avi - PLAY");
        EXPECT_EQ(nullptr, FindInstanceWindow(self, kMainWindowClass));

        CTestWindow mainWindow(kMainWindowClass, L"");
        CTestWindow laterVideoWindow(L"STATIC", L"LumetraX64 - b.avi");
        EXPECT_EQ(mainWindow.m_hWnd, FindInstanceWindow(self, kMainWindowClass));
        EXPECT_EQ(nullptr, FindInstanceWindow(self + 4, kMainWindowClass));
    }
}

// Run only as the second instance that the test below starts.
TEST(RunningInstanceSecondStart, DISABLED_FindsTheFirstInstance)
{
    wchar_t expected[32] = {};
    ASSERT_NE(0u, ::GetEnvironmentVariableW(L"LUMETRA_TEST_FIRST_WINDOW", expected, 32));
    int count = 0;
    const HWND window = CAllgemein::FindRunningInstanceWindow(count);
    EXPECT_EQ(2, count);
    EXPECT_EQ(reinterpret_cast<HWND>(static_cast<INT_PTR>(_wtoi64(expected))), window);
}

TEST(RunningInstance, SecondStartFindsTheFirstInstancesWindow)
{
    const CMainWindowClass mainWindowClass;
    ASSERT_TRUE(mainWindowClass.m_bRegistered);
    CTestWindow videoWindow(L"STATIC", L"LumetraX64 - a.avi");
    CTestWindow player(kMainWindowClass, L"LumetraX64");
    ::SetEnvironmentVariableW(L"LUMETRA_TEST_FIRST_WINDOW",
                              std::to_wstring(reinterpret_cast<INT_PTR>(player.m_hWnd)).c_str());

    std::wstring commandLine = L"\"" + CAllgemein::GetModulePath().Str() +
                               L"\" --gtest_also_run_disabled_tests --gtest_filter=RunningInstanceSecondStart.*";
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    ASSERT_TRUE(
        ::CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process));
    // Keep serving messages: the second start waits until this one is idle.
    while (::MsgWaitForMultipleObjects(1, &process.hProcess, FALSE, 60000, QS_ALLINPUT) == WAIT_OBJECT_0 + 1)
    {
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            ::DispatchMessageW(&msg);
    }
    DWORD exitCode = 1;
    ::GetExitCodeProcess(process.hProcess, &exitCode);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    ::SetEnvironmentVariableW(L"LUMETRA_TEST_FIRST_WINDOW", nullptr);
    EXPECT_EQ(0u, exitCode);
}

TEST(RunningInstance, ALoneStartFindsNoOtherInstance)
{
    int count = -1;
    EXPECT_EQ(nullptr, CAllgemein::FindRunningInstanceWindow(count));
    EXPECT_EQ(1, count);
}

} // namespace
