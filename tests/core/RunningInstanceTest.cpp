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
    explicit CTestWindow(const wchar_t* title)
        : m_hWnd(::CreateWindowExW(0, L"STATIC", title, WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr))
    {
    }
    ~CTestWindow() { ::DestroyWindow(m_hWnd); }
    HWND m_hWnd;
};

TEST(RunningInstance, WindowIsFoundByItsTitlePrefix)
{
    const DWORD self = ::GetCurrentProcessId();
    EXPECT_EQ(nullptr, FindInstanceWindow(self, L"LumetraX64"));

    CTestWindow other(L"Other player");
    CTestWindow wrongCase(L"lumetraX64 - a.avi");
    EXPECT_EQ(nullptr, FindInstanceWindow(self, L"LumetraX64"));

    CTestWindow player(L"LumetraX64 - a.avi - PLAY");
    EXPECT_EQ(player.m_hWnd, FindInstanceWindow(self, L"LumetraX64"));
    EXPECT_EQ(nullptr, FindInstanceWindow(self + 4, L"LumetraX64"));
}

TEST(RunningInstance, ALoneStartFindsNoOtherInstance)
{
    int count = -1;
    EXPECT_EQ(nullptr, CAllgemein::FindRunningInstanceWindow(count));
    EXPECT_EQ(1, count);
}

} // namespace
