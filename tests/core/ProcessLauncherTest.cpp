#include "core/ProcessLauncher.h"

#include <gtest/gtest.h>

namespace
{

DWORD WINAPI SleepFor(void* milliseconds)
{
    ::Sleep(static_cast<DWORD>(reinterpret_cast<UINT_PTR>(milliseconds)));
    return 0;
}

HANDLE StartSleeper(DWORD milliseconds)
{
    return ::CreateThread(nullptr, 0, SleepFor, reinterpret_cast<void*>(static_cast<UINT_PTR>(milliseconds)), 0,
                          nullptr);
}

int g_nTimerTicks = 0;
void CALLBACK CountTick(HWND, UINT, UINT_PTR, DWORD)
{
    ++g_nTimerTicks;
}

} // namespace

// The wait for an elevated program ends at its bound, and meanwhile the
// thread's messages are served (a timer keeps ticking).
TEST(ProcessLauncherTest, WaitIsBoundedAndServesMessages)
{
    g_nTimerTicks = 0;
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 20, CountTick);
    HANDLE slow = StartSleeper(1500);
    EXPECT_FALSE(WaitServingMessages(slow, 300));
    EXPECT_GT(g_nTimerTicks, 0);
    ::KillTimer(nullptr, timer);

    HANDLE quick = StartSleeper(50);
    EXPECT_TRUE(WaitServingMessages(quick, 5000));
    ::CloseHandle(quick);
    ::WaitForSingleObject(slow, INFINITE);
    ::CloseHandle(slow);
}
