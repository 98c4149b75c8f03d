#include "engines/VolumeUnits.h"

#include <algorithm>
#include <cmath>

int NormalizeVolume(int nVolume)
{
    return nVolume < kVolumeSilent || nVolume > kVolumeFull ? 0 : nVolume;
}

int NormalizeBalance(int nBalance)
{
    return nBalance < kBalanceLeft || nBalance > kBalanceRight ? 0 : nBalance;
}

// The stored volume is loaded without a range check; outside the range the
// formulas leave the int range (or the domain of log10), so both ends are
// held to what the sliders show.
int VolumeToPercent(int nVolume)
{
    const int nClamped = std::clamp(nVolume, kVolumeSilent, kVolumeFull);
    return static_cast<int>(std::pow(10.0, (nClamped + 10000) * 0.001) / 1e8);
}

int PercentToVolume(int nPercent)
{
    const int nClamped = std::clamp(nPercent, 0, 100);
    return static_cast<int>(1000.0 * std::log10(nClamped * 1e8 + 1.0) - 10000.0);
}
