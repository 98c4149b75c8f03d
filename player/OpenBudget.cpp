#include "player/OpenBudget.h"

OpenBudget::OpenBudget(ULONGLONG nStartMs)
    : m_nStartMs(nStartMs)
{
}

DWORD OpenBudget::NextTimeout(ULONGLONG nNowMs, bool bWebAddress) const
{
    const ULONGLONG nSpent = nNowMs > m_nStartMs ? nNowMs - m_nStartMs : 0;
    const ULONGLONG nTotalMs = bWebAddress ? kWebTotalMs : kTotalMs;
    if (nSpent >= nTotalMs)
        return 0;
    const ULONGLONG nLeft = nTotalMs - nSpent;
    if (nLeft < kMinEntryMs)
        return 0;
    const ULONGLONG nEntryMs = bWebAddress ? kWebEntryMs : kLocalEntryMs;
    return static_cast<DWORD>(nLeft < nEntryMs ? nLeft : nEntryMs);
}
