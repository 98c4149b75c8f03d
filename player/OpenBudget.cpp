#include "player/OpenBudget.h"

OpenBudget::OpenBudget(ULONGLONG nStartMs, DWORD nTotalMs, DWORD nPerEntryMs)
    : m_nStartMs(nStartMs),
      m_nTotalMs(nTotalMs),
      m_nPerEntryMs(nPerEntryMs)
{
}

DWORD OpenBudget::NextTimeout(ULONGLONG nNowMs) const
{
    const ULONGLONG nSpent = nNowMs > m_nStartMs ? nNowMs - m_nStartMs : 0;
    if (nSpent >= m_nTotalMs)
        return 0;
    const ULONGLONG nLeft = m_nTotalMs - nSpent;
    if (nLeft < kMinEntryMs)
        return 0;
    return static_cast<DWORD>(nLeft < m_nPerEntryMs ? nLeft : m_nPerEntryMs);
}
