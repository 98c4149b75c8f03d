#pragma once

// Volume in hundredths of a decibel, -10000 (silent) to 0 (full); balance
// -10000 (left) to 10000 (right).
constexpr int kVolumeSilent = -10000;
constexpr int kVolumeFull = 0;
constexpr int kBalanceLeft = -10000;
constexpr int kBalanceRight = 10000;

// Engines take and report a volume or balance outside its range as 0.
int NormalizeVolume(int nVolume);
int NormalizeBalance(int nBalance);

// The 0-100 percent of the volume sliders: p = 10^((v + 10000) / 1000) / 10^8
// and back v = 1000 log10(p 10^8 + 1) - 10000, both truncated toward zero.
// Every whole percent survives the round trip.
int VolumeToPercent(int nVolume);
int PercentToVolume(int nPercent);
