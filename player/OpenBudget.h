#pragma once

#include <windows.h>

// How long the opening of playlist entries, one after another, may take in
// all: a list of addresses that each hold their open to the end of its
// time-out must not keep the window busy for the sum of them.
class OpenBudget
{
public:
    static constexpr DWORD kTotalMs = 12000;
    static constexpr DWORD kPerEntryMs = 8000;
    // Less than this left: the next entry is not tried.
    static constexpr DWORD kMinEntryMs = 1000;

    explicit OpenBudget(ULONGLONG nStartMs, DWORD nTotalMs = kTotalMs, DWORD nPerEntryMs = kPerEntryMs);

    // The time-out for the entry opened now; 0 when the budget is spent.
    DWORD NextTimeout(ULONGLONG nNowMs) const;

private:
    ULONGLONG m_nStartMs;
    DWORD m_nTotalMs;
    DWORD m_nPerEntryMs;
};
