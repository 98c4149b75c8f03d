#include "platform/dvd/ClockGuard.h"

#include <gtest/gtest.h>

#include <objbase.h>
#include <uuids.h>

#include <thread>

// Wine's system clock, released right after an advice, used to keep its
// advise thread asleep for good; the release, and the graph closing with it,
// never returned. Without the guard this loop hangs within a few rounds.
TEST(ClockGuard, ClockReleasedRightAfterAnAdviceLetsGo)
{
    ASSERT_TRUE(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_MULTITHREADED)));
    const HANDLE fired = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
    const HANDLE released = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
    for (int round = 0; round < 100; ++round)
    {
        IReferenceClock* clock = nullptr;
        ASSERT_TRUE(SUCCEEDED(::CoCreateInstance(CLSID_SystemClock, nullptr, CLSCTX_INPROC_SERVER, IID_IReferenceClock,
                                                 reinterpret_cast<void**>(&clock))));
        KeepClockReleasable(clock);
        REFERENCE_TIME now = 0;
        clock->GetTime(&now);
        DWORD_PTR cookie = 0;
        ASSERT_TRUE(SUCCEEDED(clock->AdviseTime(now, 10000000, reinterpret_cast<HEVENT>(fired), &cookie)));
        clock->Unadvise(cookie);

        std::thread release([clock, released] {
            clock->Release();
            ::SetEvent(released);
        });
        if (::WaitForSingleObject(released, 10000) != WAIT_OBJECT_0)
        {
            release.detach(); // still stuck inside the clock
            FAIL() << "the clock's release did not return (round " << round << ")";
        }
        release.join();
    }
    ::CloseHandle(released);
    ::CloseHandle(fired);
    ::CoUninitialize();
}
