/*
 * Checks the conversions between engine volume values and slider percentages. VolumeToPercent and
 * PercentToVolume both truncate, and every whole percent survives a round trip. Input out of range
 * clamps to 0 or 100 percent, or to -10000..0. The Normalize functions replace any value outside
 * their range with 0.
 */
#include "engines/VolumeUnits.h"

#include <gtest/gtest.h>

TEST(VolumeUnits, VolumeToPercentTruncates)
{
    const struct
    {
        int nVolume;
        int nPercent;
    } cases[] = {{0, 100}, {-1, 99}, {-500, 31}, {-1000, 10}, {-2000, 1}, {-2999, 0}, {-10000, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(VolumeToPercent(c.nVolume), c.nPercent) << c.nVolume;
}

TEST(VolumeUnits, PercentToVolumeTruncates)
{
    const struct
    {
        int nPercent;
        int nVolume;
    } cases[] = {{100, 0},   {99, -4},   {75, -124}, {50, -301}, {25, -602},
                 {10, -999}, {5, -1301}, {2, -1698}, {1, -1999}, {0, -10000}};
    for (const auto& c : cases)
        EXPECT_EQ(PercentToVolume(c.nPercent), c.nVolume) << c.nPercent;
}

TEST(VolumeUnits, EveryWholePercentSurvivesTheRoundTrip)
{
    for (int nPercent = 0; nPercent <= 100; ++nPercent)
        EXPECT_EQ(VolumeToPercent(PercentToVolume(nPercent)), nPercent);
}

// The registry's volume is loaded unchecked (a stored 25000 loads as 15000):
// the sliders still get a percentage, never an overflowed int.
TEST(VolumeUnits, ValuesOutsideTheRangeStayOnTheSliderScale)
{
    EXPECT_EQ(VolumeToPercent(15000), 100);
    EXPECT_EQ(VolumeToPercent(1), 100);
    EXPECT_EQ(VolumeToPercent(-20000), 0);
    // INT_MIN must clamp rather than overflow inside the conversion.
    EXPECT_EQ(VolumeToPercent(INT_MIN), 0);
    EXPECT_EQ(PercentToVolume(-5), -10000);
    EXPECT_EQ(PercentToVolume(250), 0);
}

TEST(VolumeUnits, EnginesTakeOutOfRangeVolumeAndBalanceAsZero)
{
    const struct
    {
        // Each value goes through both normalizers: 1 and 10000 are valid balances but not valid
        // volumes, so only the balance keeps them.
        int nValue;
        int nVolume;
        int nBalance;
    } cases[] = {
        {0, 0, 0},     {-10000, -10000, -10000}, {-10001, 0, 0},  {1, 0, 1},       {10000, 0, 10000},
        {10001, 0, 0}, {-5000, -5000, -5000},    {INT_MIN, 0, 0}, {INT_MAX, 0, 0},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(NormalizeVolume(c.nValue), c.nVolume) << c.nValue;
        EXPECT_EQ(NormalizeBalance(c.nValue), c.nBalance) << c.nValue;
    }
}
