/*
 * Tests CWorkerThread. A started job runs exactly once on another thread, and a second Start is
 * refused while it runs. After Join the worker can be started again. JoinServingSentMessages lets
 * a job's SendMessage to a window owned by the waiting thread complete.
 */
#include "platform/framework/WorkerThread.h"
#include "platform/framework/Wnd.h"

#include <gtest/gtest.h>

#include <atomic>

namespace
{
TEST(WorkerThread, RunsTheWorkOnceAndJoins)
{
    std::atomic<int> runs{0};
    std::atomic<DWORD> threadId{0};
    CWorkerThread worker;
    EXPECT_TRUE(worker.IsFinished());
    // This manual-reset event holds the job inside its run, so the refused second start and
    // IsFinished are checked while it is surely still running. The 5000 ms wait keeps a failing
    // test from hanging.
    HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ASSERT_TRUE(worker.Start([&] {
        threadId = GetCurrentThreadId();
        WaitForSingleObject(release, 5000);
        ++runs;
    }));
    EXPECT_FALSE(worker.Start([] {})) << "a second start while running";
    EXPECT_FALSE(worker.IsFinished());
    SetEvent(release);
    worker.Join();
    CloseHandle(release);
    EXPECT_EQ(1, runs.load());
    EXPECT_NE(GetCurrentThreadId(), threadId.load());
    EXPECT_FALSE(worker.IsStarted());
    EXPECT_TRUE(worker.Start([&] { ++runs; })) << "restart after join";
}

TEST(WorkerThread, WaitServesMessagesTheWorkerSends)
{
    CWnd window;
    ASSERT_TRUE(window.CreateEx(0, nullptr, L"target", WS_OVERLAPPEDWINDOW, RECT{0, 0, 100, 100}, nullptr, 0));
    CWorkerThread worker;
    // SendMessage to a window of the test thread blocks until that thread handles messages, so the
    // join has to serve them for the text to arrive.
    ASSERT_TRUE(worker.Start([&] { ::SendMessageW(window.m_hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"done")); }));
    EXPECT_TRUE(worker.JoinServingSentMessages(10000)) << "the worker's SendMessage was never served";
    EXPECT_STREQ(L"done", window.GetWindowText());
}
} // namespace
