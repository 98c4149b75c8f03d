#pragma once

#include <windows.h>

// How long the opening of playlist entries, one after another, may take. A
// list of web addresses that each hold their open to the end of its time-out
// must not keep the window busy for the sum of them; a local file, which
// opens as far as its demuxer reads and may sit on a slow disk, gets a bound
// of its own. Either way the window answers again within 30 s.
class OpenBudget
{
public:
    // Web addresses are tried only within the first kWebTotalMs, each for at
    // most kWebEntryMs.
    static constexpr DWORD kWebTotalMs = 12000;
    static constexpr DWORD kWebEntryMs = 8000;
    // A local file gets up to kLocalEntryMs, whatever web addresses took
    // before it, within the first kTotalMs.
    static constexpr DWORD kLocalEntryMs = 20000;
    static constexpr DWORD kTotalMs = 24000;
    // Less than this left: the next entry is not tried.
    static constexpr DWORD kMinEntryMs = 1000;

    explicit OpenBudget(ULONGLONG nStartMs);

    // The time-out for the entry opened now; 0 when the budget is spent.
    DWORD NextTimeout(ULONGLONG nNowMs, bool bWebAddress) const;

private:
    ULONGLONG m_nStartMs;
};
