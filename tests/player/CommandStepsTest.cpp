#include "player/CodecDialog.h"
#include "player/CommandSteps.h"
#include "player/StatusTexts.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

TEST(CommandStepsTest, ZoomStepsWithAndWithoutKeptProportions)
{
    // Four steps to the right with the proportions kept: both 120 %.
    ZoomPair zoom = {1.0, 1.0};
    for (int i = 0; i < 4; ++i)
        zoom = StepZoom(zoom, ZoomAxis::Horizontal, kZoomStep, true);
    EXPECT_STREQ(L"120%", FormatZoomPercent(zoom.dX));
    EXPECT_STREQ(L"120%", FormatZoomPercent(zoom.dY));

    // Without them a vertical step leaves the horizontal factor alone; with
    // them one step makes different factors equal.
    zoom = StepZoom({1.5, 1.0}, ZoomAxis::Vertical, -kZoomStep, false);
    EXPECT_DOUBLE_EQ(1.5, zoom.dX);
    EXPECT_DOUBLE_EQ(0.95, zoom.dY);
    zoom = StepZoom({1.5, 1.0}, ZoomAxis::Vertical, kZoomStep, true);
    EXPECT_DOUBLE_EQ(1.05, zoom.dX);
    EXPECT_DOUBLE_EQ(1.05, zoom.dY);
}

// Each press asks for the rate the engine last reported doubled.
std::vector<double> RateSequence(RateRequest (*step)(double), double dStart, int nPresses)
{
    std::vector<double> rates;
    double dRate = dStart;
    for (int i = 0; i < nPresses; ++i)
    {
        dRate = step(dRate).dRate;
        rates.push_back(dRate);
    }
    return rates;
}

TEST(CommandStepsTest, RateSequencesAndTheirFallBacks)
{
    EXPECT_EQ(RateSequence(FastForwardRate, 1.0, 6), (std::vector<double>{2, 4, 8, 16, 32, 1}));
    EXPECT_EQ(RateSequence(FastBackwardRate, 1.0, 7), (std::vector<double>{-1, -2, -4, -8, -16, -32, -1}));

    struct Case
    {
        RateRequest (*step)(double);
        double dCurrent;
        double dRate;
        std::optional<double> fallBack;
    };
    const Case cases[] = {
        {FastForwardRate, -8.0, 1.0, 1.0}, // from backwards
        {FastForwardRate, 0.0, 1.0, 1.0},  // a stopped or refusing engine
        {FastForwardRate, 0.5, 1.0, 1.0},  // from slow
        {FastForwardRate, 32.0, 1.0, 1.0},    {FastBackwardRate, 0.5, -1.0, -1.0},
        {FastBackwardRate, -0.5, -1.0, -1.0}, {FastBackwardRate, -32.0, -1.0, std::nullopt},
    };
    for (const Case& c : cases)
    {
        const RateRequest request = c.step(c.dCurrent);
        EXPECT_EQ(c.dRate, request.dRate) << c.dCurrent;
        EXPECT_EQ(c.fallBack, request.fallBack) << c.dCurrent;
    }
    EXPECT_EQ(-0.5, FixedRate(-0.5).dRate);
    EXPECT_EQ(1.0, FixedRate(-0.5).fallBack);
}

TEST(CommandStepsTest, VolumeStepsWithAndWithoutCtrl)
{
    struct Case
    {
        VolumeState (*step)(VolumeState, bool);
        int nVolume;
        bool bFine;
        VolumeState expected;
    };
    const Case cases[] = {
        {QuieterVolume, 0, false, {-45, 0}},            // 100 -> 90 %
        {QuieterVolume, 0, true, {-4, 0}},              // 100 -> 99 %
        {QuieterVolume, -1301, false, {-10000, -1301}}, // 5 % -> 0 %: muted
        {QuieterVolume, -10000, false, {-10000, 7}},    // nothing left: the kept volume stays
        {LouderVolume, -10000, false, {-999, 7}},       // 0 -> 10 %
        {LouderVolume, -45, false, {0, 7}},             // 90 -> 100 %
        {LouderVolume, -4, true, {0, 7}},
        {LouderVolume, 0, false, {0, 7}},      // at full volume
        {LouderVolume, -500, true, {-494, 7}}, // 31 -> 32 %
    };
    for (const Case& c : cases)
    {
        const VolumeState state = c.step({c.nVolume, 7}, c.bFine);
        EXPECT_EQ(c.expected.nVolume, state.nVolume) << c.nVolume << (c.bFine ? " fine" : "");
        EXPECT_EQ(c.expected.nVolumeBeforeMute, state.nVolumeBeforeMute) << c.nVolume;
    }
}

TEST(CommandStepsTest, MuteAndUnmute)
{
    // 73 % muted and unmuted is 73 % again.
    VolumeState state = ToggleMuteVolume({-136, 0});
    EXPECT_EQ(-10000, state.nVolume);
    EXPECT_EQ(-136, state.nVolumeBeforeMute);
    EXPECT_EQ(-136, ToggleMuteVolume(state).nVolume);

    // A volume between two whole percents comes back as its percent.
    EXPECT_EQ(-508, ToggleMuteVolume(ToggleMuteVolume({-500, 0})).nVolume);

    // Nothing kept (a start while muted): full volume.
    EXPECT_EQ(0, ToggleMuteVolume({-10000, -10000}).nVolume);

    // Stepped down to 0 %: mute returns to the level before the last step.
    state = QuieterVolume({-1301, 0}, false);
    EXPECT_EQ(-1301, ToggleMuteVolume(state).nVolume);
}

TEST(CommandStepsTest, ScreenshotPrefixKeepsOnlyFileNameCharacters)
{
    struct Case
    {
        const wchar_t* folder;
        const wchar_t* name;
        const wchar_t* expected;
    };
    const Case cases[] = {
        {L"C:\\Shots", L"MOVIE", L"C:\\Shots\\MOVIE"},
        {L"C:\\Shots\\", L"clip.final.mp4", L"C:\\Shots\\clip.final"},
        {L"C:\\Shots", L"..\\..\\Windows\\evil.vob", L"C:\\Shots\\....Windowsevil"},
        {L"C:\\Shots", L"A:B*C?D\"E<F>G|H/I", L"C:\\Shots\\ABCDEFGHI"},
        {L"C:\\Shots", L"LINE\nBREAK\tTAB", L"C:\\Shots\\LINEBREAKTAB"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(c.expected, ScreenshotPrefix(c.folder, c.name)) << c.name;
}

TEST(CommandStepsTest, CodecDurationAlwaysEndsInThreeZeros)
{
    EXPECT_STREQ(L"01:02:03,000", FormatCodecDuration(372345));
    EXPECT_STREQ(L"00:00:00,000", FormatCodecDuration(99));
    EXPECT_STREQ(L"100:00:00,000", FormatCodecDuration(36000000));
}

} // namespace
