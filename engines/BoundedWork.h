#pragma once

#include <windows.h>

#include "platform/framework/String.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>

// Work that the window's thread waits for no longer than a bound: an open or
// a read that a drive, a share or a server stopped answering keeps its thread
// until the system returns, and the waiting caller goes on without it. Such
// abandoned work is counted per source, so that a dead drive holds back the
// work on its own files only, never that of other drives, shares or the
// network.
class BoundedWork
{
public:
    using Clock = std::chrono::steady_clock;

    enum class Outcome
    {
        Done,     // the work ended within the bound
        TimedOut, // the bound passed; the work goes on alone
        GivenUp,  // giveUp said so; the work goes on alone, or was not wanted
        NoRoom,   // the source has too much abandoned work: not started
    };

    // Runs work on a thread of its own and waits for it (Wait), asking
    // giveUp (when set) at least every 15 ms meanwhile. Work left to end
    // alone must hold what it needs itself: the caller's state may be gone
    // by then. The work throws nothing: what it meets, it hands back through
    // its state. GivenUp also when the work ended just as giveUp said so:
    // its result is not wanted then.
    static Outcome Run(const std::wstring& source, DWORD nTimeoutMs, const std::function<bool()>& giveUp,
                       std::function<void()> work);

    // The one wait for work on another thread: until isDone holds, woken by
    // changed (which the work notifies under lock), asking giveUp without the
    // lock at least every 15 ms, until the time deadline gives has passed.
    // deadline is asked once after every wake, so that progress may move it.
    // Returns with the lock held; never NoRoom.
    static Outcome Wait(std::unique_lock<std::mutex>& lock, std::condition_variable& changed,
                        const std::function<bool()>& isDone, const std::function<Clock::time_point()>& deadline,
                        const std::function<bool()>& giveUp);

    // Beyond this many on one source, work on it fails at once. The total
    // only bounds the threads that very many dead sources could leave
    // behind; no source reaches it alone.
    static constexpr int kMaxPerSource = 4;
    static constexpr int kMaxInAll = 256;
    // A drive or share whose work was left to end alone less than this ago,
    // and is still running, stopped answering: questions to it fail at once.
    static constexpr DWORD kLatelyMs = 30000;

    // The drive ("C:"), the share ("\\server\share") or the web host
    // ("web:host") that a file name or an address reaches; names are
    // compared without regard to case.
    static std::wstring SourceOf(const CString& name);

    // Whether new work may start on the source: it is below its cap.
    static bool HasRoom(const std::wstring& source);
    // HasRoom, and the source (a drive or a share) did not stop answering
    // lately.
    static bool MayAsk(const std::wstring& source);
    // Work on the source was given up and goes on; Ended when it returns.
    static void Abandoned(const std::wstring& source);
    static void Ended(const std::wstring& source);

    static int Running();
    static int Running(const std::wstring& source);
};
