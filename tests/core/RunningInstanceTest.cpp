#include <gtest/gtest.h>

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
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = ::DefWindowProcW;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kMainWindowClass;
    ASSERT_NE(0, ::RegisterClassW(&windowClass));

    const DWORD self = ::GetCurrentProcessId();
    {
        CTestWindow videoWindow(L"STATIC", L"LumetraX64 - a.avi - PLAY");
        EXPECT_EQ(nullptr, FindInstanceWindow(self, kMainWindowClass));

        CTestWindow mainWindow(kMainWindowClass, L"");
        CTestWindow laterVideoWindow(L"STATIC", L"LumetraX64 - b.avi");
        EXPECT_EQ(mainWindow.m_hWnd, FindInstanceWindow(self, kMainWindowClass));
        EXPECT_EQ(nullptr, FindInstanceWindow(self + 4, kMainWindowClass));
    }
    ::UnregisterClassW(kMainWindowClass, ::GetModuleHandleW(nullptr));
}

TEST(RunningInstance, ALoneStartFindsNoOtherInstance)
{
    int count = -1;
    EXPECT_EQ(nullptr, CAllgemein::FindRunningInstanceWindow(count));
    EXPECT_EQ(1, count);
}

} // namespace
