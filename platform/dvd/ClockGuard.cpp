#include "platform/dvd/ClockGuard.h"

namespace
{

constexpr REFERENCE_TIME kWakePeriod = 500000; // 50 ms: the longest a release then waits

} // namespace

void KeepClockReleasable(IReferenceClock* clock)
{
    if (!clock)
        return;
    // One semaphore for the process, never closed: the clock signals it until
    // the clock itself is gone, whichever object asked. It only ever counts to
    // one, so nothing waits on it and nothing piles up.
    static const HANDLE tick = ::CreateSemaphoreW(nullptr, 0, 1, nullptr);
    REFERENCE_TIME now = 0;
    DWORD_PTR cookie = 0;
    if (tick && SUCCEEDED(clock->GetTime(&now)))
        clock->AdvisePeriodic(now, kWakePeriod, reinterpret_cast<HSEMAPHORE>(tick), &cookie);
}
