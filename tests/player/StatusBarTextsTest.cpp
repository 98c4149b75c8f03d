/*
 * Table-driven tests of the stand-alone formatters for status bar and information texts, and of
 * where the context menu opens relative to the cursor. None of these tests needs a window.
 */
#include "player/ContextMenuPlacement.h"
#include "player/StatusTexts.h"

#include <gtest/gtest.h>

#include <climits>

namespace
{

struct TimeCase
{
    int nHundredths;
    const wchar_t* pszMediaTime; // GetPositionText, GetDurationText
    const wchar_t* pszClockTime; // status part 0
};

TEST(StatusBarTexts, TimesInHundredthsOfASecond)
{
    // Media and clock times match except for negative input, where the clock clamps to zero.
    // INT_MAX is 21474836 s: 5965 h (21474000 s), 13 min and 56 s. The hour field grows past two
    // digits.
    const TimeCase cases[] = {
        {0, L"00:00:00", L"00:00:00"},
        {99, L"00:00:00", L"00:00:00"},
        {100, L"00:00:01", L"00:00:01"},
        {65535, L"00:10:55", L"00:10:55"}, // the last position a 16-bit field holds
        {65536, L"00:10:55", L"00:10:55"},
        {359999, L"00:59:59", L"00:59:59"},
        {360000, L"01:00:00", L"01:00:00"},
        {3599999, L"09:59:59", L"09:59:59"},
        {3723456, L"10:20:34", L"10:20:34"}, // past ten hours
        {36000000, L"100:00:00", L"100:00:00"},
        {INT_MAX, L"5965:13:56", L"5965:13:56"},
        {-150, L"00:00:-01", L"00:00:00"}, // a negative engine position
        {-360000, L"-01:00:00", L"00:00:00"},
    };
    for (const TimeCase& c : cases)
    {
        SCOPED_TRACE(c.nHundredths);
        EXPECT_STREQ(c.pszMediaTime, FormatMediaTime(c.nHundredths));
        EXPECT_STREQ(c.pszClockTime, FormatClockTime(c.nHundredths));
    }
}

TEST(StatusBarTexts, FrameRateZoomAndSizes)
{
    EXPECT_STREQ(L"25.00 fps", FormatFrameRate(25.0, true));
    // Two decimals are kept, and without video the text is empty whatever the rate.
    EXPECT_STREQ(L"29.97 fps", FormatFrameRate(29.97002997, true));
    EXPECT_STREQ(L"", FormatFrameRate(25.0, false)); // audio only

    EXPECT_STREQ(L"105%", FormatZoomPercent(1.05));
    EXPECT_STREQ(L"100%", FormatZoomPercent(1.0));
    EXPECT_STREQ(L"33%", FormatZoomPercent(1.0 / 3.0));
    EXPECT_STREQ(L"1250%", FormatZoomPercent(12.5));

    EXPECT_STREQ(L"640 x 360", FormatVideoSize(640, 360));
}

TEST(StatusBarTexts, MediaTitleStopsAtTheLastDot)
{
    EXPECT_STREQ(L"clip.part1", MediaTitleFromName(L"clip.part1.mkv"));
    EXPECT_STREQ(L"clip", MediaTitleFromName(L"clip"));
    EXPECT_STREQ(L"C:\\videos\\movie", MediaTitleFromName(L"C:\\videos\\movie.avi"));
    EXPECT_STREQ(L"", MediaTitleFromName(L""));
}

TEST(ContextMenuPlacement, OpensUpAndLeftOfTheCursorButNeverOffTheTopLeft)
{
    // The menu point is the cursor moved 8 up and 8 left, with each axis clamped at 0 on its own:
    // (3,400) gives (0,392), and (-200,40) gives (0,32).
    const struct
    {
        POINT ptCursor;
        POINT ptMenu;
    } cases[] = {
        {{500, 300}, {492, 292}}, {{8, 8}, {0, 0}}, {{3, 5}, {0, 0}}, {{3, 400}, {0, 392}}, {{-200, 40}, {0, 32}},
    };
    for (const auto& c : cases)
    {
        const POINT pt = ContextMenuPoint(c.ptCursor);
        EXPECT_EQ(c.ptMenu.x, pt.x) << c.ptCursor.x << "," << c.ptCursor.y;
        EXPECT_EQ(c.ptMenu.y, pt.y) << c.ptCursor.x << "," << c.ptCursor.y;
    }
}

} // namespace
