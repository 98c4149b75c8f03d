/*
 * Time budget for opening playlist entries one after another, measured in milliseconds from the
 * walk's start time.
 */
#include "player/OpenBudget.h"

#include <algorithm>

OpenBudget::OpenBudget(ULONGLONG nStartMs)
    : m_nStartMs(nStartMs)
{
}

ULONGLONG OpenBudget::Spent(ULONGLONG nNowMs) const
{
    return nNowMs > m_nStartMs ? nNowMs - m_nStartMs : 0;
}

bool OpenBudget::IsSpent(ULONGLONG nNowMs) const
{
    // With 23500 ms spent, 23500 + 1000 > 24000, so the budget is spent.
    return Spent(nNowMs) + kMinEntryMs > kTotalMs;
}

DWORD OpenBudget::NextTimeout(ULONGLONG nNowMs, bool bWebAddress) const
{
    if (IsSpent(nNowMs))
        return 0;
    // With 20000 ms spent, a web address gets min(4000, 8000) = 4000 ms; if earlier web failures
    // took 10000 ms, the web share cuts this to 2000 ms.
    ULONGLONG nTimeoutMs = std::min<ULONGLONG>(kTotalMs - Spent(nNowMs), bWebAddress ? kWebEntryMs : kLocalEntryMs);
    if (bWebAddress)
        nTimeoutMs = std::min<ULONGLONG>(nTimeoutMs, kWebTotalMs - std::min<ULONGLONG>(m_nWebSpentMs, kWebTotalMs));
    return nTimeoutMs < kMinEntryMs ? 0 : static_cast<DWORD>(nTimeoutMs);
}

void OpenBudget::CountFailure(ULONGLONG nStartMs, ULONGLONG nEndMs, bool bWebAddress)
{
    // An end time before the start counts as zero.
    const ULONGLONG nTookMs = nEndMs > nStartMs ? nEndMs - nStartMs : 0;
    if (bWebAddress && nTookMs > kAtOnceMs)
        m_nWebSpentMs += nTookMs;
}
