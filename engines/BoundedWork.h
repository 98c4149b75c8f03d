#pragma once

#include <windows.h>

#include "platform/framework/String.h"

#include <functional>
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
    enum class Outcome
    {
        Done,     // the work ended within the bound
        TimedOut, // the bound passed; the work goes on alone
        GivenUp,  // giveUp said so; the work goes on alone
        NoRoom,   // the source has too much abandoned work: not started
    };

    // Runs work on a thread of its own and waits for it, asking giveUp
    // (when set) at least every 15 ms meanwhile. Work left to end alone must
    // hold what it needs itself: the caller's state may be gone by then. The
    // work throws nothing: what it meets, it hands back through its state.
    static Outcome Run(const std::wstring& source, DWORD nTimeoutMs, const std::function<bool()>& giveUp,
                       std::function<void()> work);

    // Beyond this many on one source, work on it fails at once; the total
    // bounds the threads that many dead sources could leave behind.
    static constexpr int kMaxPerSource = 4;
    static constexpr int kMaxInAll = 32;

    // The drive ("C:"), the share ("\\server\share") or the web host
    // ("web:host") that a file name or an address reaches; names are
    // compared without regard to case.
    static std::wstring SourceOf(const CString& name);

    // Whether new work may start on the source.
    static bool HasRoom(const std::wstring& source);
    // Work on the source was given up and goes on; Ended when it returns.
    static void Abandoned(const std::wstring& source);
    static void Ended(const std::wstring& source);

    static int Running();
    static int Running(const std::wstring& source);
};
