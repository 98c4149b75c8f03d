#pragma once

#include <windows.h>

// How long the opening of playlist entries, one after another, may take. A
// list of web addresses that each hold their open to the end of its time-out
// must not keep the window busy for the sum of them; a local file, which
// opens as far as its demuxer reads and may sit on a slow disk, gets a bound
// of its own. However many entries fail, the walk ends within kTotalMs, so
// that the window answers again within 30 s.
class OpenBudget
{
public:
    // Every entry's time-out ends within the first kTotalMs of the walk;
    // less than kMinEntryMs left and nothing further is opened.
    static constexpr DWORD kTotalMs = 24000;
    static constexpr DWORD kMinEntryMs = 1000;
    // A local file gets up to kLocalEntryMs, whatever web addresses took
    // before it.
    static constexpr DWORD kLocalEntryMs = 20000;
    // Web addresses get at most kWebEntryMs each, and kWebTotalMs together:
    // past that a web address is skipped and the local files after it still
    // get their turn. An address that fails within kAtOnceMs (a refused
    // connection, an unknown host) uses up none of it.
    static constexpr DWORD kWebEntryMs = 8000;
    static constexpr DWORD kWebTotalMs = 12000;
    static constexpr DWORD kAtOnceMs = 1000;

    explicit OpenBudget(ULONGLONG nStartMs);

    // Nothing further may be opened.
    bool IsSpent(ULONGLONG nNowMs) const;
    // The time-out for the entry opened now; 0 when it is not to be tried.
    DWORD NextTimeout(ULONGLONG nNowMs, bool bWebAddress) const;
    // An entry that was tried from nStartMs and had failed by nEndMs.
    void CountFailure(ULONGLONG nStartMs, ULONGLONG nEndMs, bool bWebAddress);

private:
    ULONGLONG Spent(ULONGLONG nNowMs) const;

    ULONGLONG m_nStartMs;
    ULONGLONG m_nWebSpentMs = 0;
};
