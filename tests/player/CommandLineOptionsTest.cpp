#include "player/CommandLineOptions.h"

#include <gtest/gtest.h>

#include <climits>
#include <ostream>

namespace
{
// A size text, the source video it may scale and the video area it asks
// for; {0, 0} with bValid false means the text is ignored.
struct SizeCase
{
    const wchar_t* text;
    SIZE source;
    bool bValid;
    SIZE video;
};

void PrintTo(const SizeCase& c, std::ostream* os)
{
    *os << '"' << CString(c.text).ToUtf8() << "\" on " << c.source.cx << "x" << c.source.cy;
}

class VideoSizeOptionTest : public ::testing::TestWithParam<SizeCase>
{};

TEST_P(VideoSizeOptionTest, GivesTheVideoArea)
{
    const SizeCase& c = GetParam();
    const VideoSizeOption option = ParseVideoSizeOption(c.text);
    EXPECT_EQ(option.bValid, c.bValid);
    if (!c.bValid)
        return;
    const SIZE video = ResolveVideoSize(option, c.source);
    EXPECT_EQ(video.cx, c.video.cx);
    EXPECT_EQ(video.cy, c.video.cy);
}

constexpr int kMax = kMaxOptionVideoExtent;

INSTANTIATE_TEST_SUITE_P(
    Sizes, VideoSizeOptionTest,
    ::testing::Values(
        // Pixels, either separator, fractions truncated, spaces as a number reader skips them.
        SizeCase{L"640x480", {320, 240}, true, {640, 480}}, SizeCase{L"640X480", {320, 240}, true, {640, 480}},
        SizeCase{L"640.9x480.9", {320, 240}, true, {640, 480}}, SizeCase{L" 640 x 480", {320, 240}, true, {640, 480}},
        SizeCase{L"640x480px", {320, 240}, true, {640, 480}},
        // Factors of the source video.
        SizeCase{L"2x", {320, 240}, true, {640, 480}}, SizeCase{L"0.5x", {320, 240}, true, {160, 120}},
        SizeCase{L"1.5X", {321, 241}, true, {481, 361}},
        // Nothing to read as a size.
        SizeCase{L"", {320, 240}, false, {}}, SizeCase{L"640", {320, 240}, false, {}},
        SizeCase{L"x480", {320, 240}, false, {}}, SizeCase{L"0x480", {320, 240}, false, {}},
        SizeCase{L"abcx480", {320, 240}, false, {}}, SizeCase{L"infx480", {320, 240}, false, {}},
        SizeCase{L"nanx", {320, 240}, false, {}},
        // The first x splits, so a hexadecimal width reads as 0.
        SizeCase{L"0x280x480", {320, 240}, false, {}},
        // A negative side is no video area.
        SizeCase{L"-640x480", {320, 240}, false, {}}, SizeCase{L"640x-480", {320, 240}, false, {}},
        SizeCase{L"-2x", {320, 240}, false, {}},
        // Held at the largest area the window can report, never wrapped.
        SizeCase{L"100000x480", {320, 240}, true, {kMax, 480}},
        SizeCase{L"1e308x1e308", {320, 240}, true, {kMax, kMax}},
        SizeCase{L"1e999x1e999", {320, 240}, true, {kMax, kMax}}, SizeCase{L"200x", {320, 240}, true, {kMax, kMax}},
        SizeCase{L"2x", {20000, 10000}, true, {kMax, 20000}},
        // A huge factor of a source without video stays 0.
        SizeCase{L"1e999x", {0, 0}, true, {0, 0}}));

struct JumpCase
{
    const wchar_t* text;
    bool bValid;
    int nHundredths;
};

void PrintTo(const JumpCase& c, std::ostream* os)
{
    *os << '"' << CString(c.text).ToUtf8() << '"';
}

class JumpPositionTest : public ::testing::TestWithParam<JumpCase>
{};

TEST_P(JumpPositionTest, GivesHundredthsOfASecond)
{
    const JumpCase& c = GetParam();
    int nHundredths = -1;
    EXPECT_EQ(ParseJumpPosition(c.text, &nHundredths), c.bValid);
    if (c.bValid)
    {
        EXPECT_EQ(nHundredths, c.nHundredths);
    }
}

INSTANTIATE_TEST_SUITE_P(Positions, JumpPositionTest,
                         ::testing::Values(JumpCase{L"90", true, 9000}, JumpCase{L"1.5", true, 150},
                                           JumpCase{L"90s", true, 9000}, JumpCase{L" 12", true, 1200},
                                           JumpCase{L"1e3", true, 100000},
                                           // Above zero but under a hundredth: the start, as asked.
                                           JumpCase{L"0.001", true, 0}, JumpCase{L"0", false, 0},
                                           JumpCase{L"", false, 0}, JumpCase{L"abc", false, 0},
                                           JumpCase{L"-5", false, 0}, JumpCase{L"inf", false, 0},
                                           JumpCase{L"0x10", false, 0},
                                           // Past the int range of hundredths: held at its end.
                                           JumpCase{L"21474837", true, INT_MAX}, JumpCase{L"1e300", true, INT_MAX},
                                           JumpCase{L"1e999", true, INT_MAX}));

struct ColourCase
{
    const wchar_t* text;
    bool bValid;
    COLORREF colour;
};

void PrintTo(const ColourCase& c, std::ostream* os)
{
    *os << '"' << CString(c.text).ToUtf8() << '"';
}

class BorderColourTest : public ::testing::TestWithParam<ColourCase>
{};

TEST_P(BorderColourTest, GivesTheColour)
{
    const ColourCase& c = GetParam();
    COLORREF colour = RGB(1, 2, 3);
    EXPECT_EQ(ParseBorderColour(c.text, &colour), c.bValid);
    EXPECT_EQ(colour, c.bValid ? c.colour : RGB(1, 2, 3));
}

INSTANTIATE_TEST_SUITE_P(
    Colours, BorderColourTest,
    ::testing::Values(ColourCase{L"255,0,0", true, RGB(255, 0, 0)}, ColourCase{L"0,0,0", true, RGB(0, 0, 0)},
                      ColourCase{L"255,255,255", true, RGB(255, 255, 255)},
                      ColourCase{L" 10, 20, 30", true, RGB(10, 20, 30)},
                      // Each part is read up to its first non-digit; the blue text is all after the second comma.
                      ColourCase{L"12px,34,56,78", true, RGB(12, 34, 56)}, ColourCase{L"a,b,c", true, RGB(0, 0, 0)},
                      ColourCase{L",,", true, RGB(0, 0, 0)},
                      // Low 8 bits of the number, however long it is.
                      ColourCase{L"300,0,0", true, RGB(44, 0, 0)}, ColourCase{L"256,512,-1", true, RGB(0, 0, 255)},
                      ColourCase{L"100000000000000000300,-300,12345678901234567890123", true, RGB(44, 212, 203)},
                      // Fewer than two commas.
                      ColourCase{L"255,0", false, 0}, ColourCase{L"255", false, 0}, ColourCase{L"", false, 0}));

TEST(PairedOptionTest, OppositeOptionsGivenTogetherCancelOut)
{
    EXPECT_EQ(ChoosePairedOption(false, false), PairedOption::Neither);
    EXPECT_EQ(ChoosePairedOption(true, false), PairedOption::On);
    EXPECT_EQ(ChoosePairedOption(false, true), PairedOption::Off);
    EXPECT_EQ(ChoosePairedOption(true, true), PairedOption::Both);
}
} // namespace
