#include "player/WindowLayout.h"

#include <gtest/gtest.h>

#include <climits>
#include <ostream>
#include <string>
#include <vector>

namespace
{
// Rectangles compared as text, so a failure shows both.
std::string Str(const RECT& rc)
{
    return "{" + std::to_string(rc.left) + ", " + std::to_string(rc.top) + ", " + std::to_string(rc.right) + ", " +
           std::to_string(rc.bottom) + "}";
}

constexpr int kToolBar = 28;
constexpr int kControlRow = 22;
constexpr int kStatusBar = 20;
constexpr int kVolumeWidth = 80;
constexpr int kMuteWidth = 23;

// One arrangement of the bars, a client area of 640 wide and what the layout
// makes of it: the video area and the control row's top edge.
struct BarCase
{
    const char* name;
    BarHeights bars;
    int nClientHeight;
    RECT rcVideo;
};

void PrintTo(const BarCase& c, std::ostream* os)
{
    *os << c.name;
}

class LayoutWithBars : public ::testing::TestWithParam<BarCase>
{};

TEST_P(LayoutWithBars, VideoAreaAndControlRowFillTheClientBetweenTheBars)
{
    const BarCase& c = GetParam();
    const SIZE client = {640, c.nClientHeight};

    const RECT rcVideo = VideoAreaRect(client, c.bars);
    EXPECT_EQ(Str(rcVideo), Str(c.rcVideo));
    const SIZE video = VideoAreaSize(client, c.bars);
    EXPECT_EQ(video.cx, rcVideo.right - rcVideo.left);
    EXPECT_EQ(video.cy, rcVideo.bottom - rcVideo.top);

    // The control row sits directly under the video area, its controls side
    // by side across the full width.
    const ControlRowRects row = LayoutControlRowRects(
        video.cx, rcVideo.bottom, {c.bars.nControlRow, c.bars.nControlRow, 21}, kVolumeWidth, kMuteWidth);
    EXPECT_EQ(Str(row.rcPositionSlider), Str((RECT{0, rcVideo.bottom, 537, rcVideo.bottom + c.bars.nControlRow})));
    EXPECT_EQ(Str(row.rcVolumeSlider), Str((RECT{537, rcVideo.bottom, 617, rcVideo.bottom + c.bars.nControlRow})));
    EXPECT_EQ(Str(row.rcMuteButton), Str((RECT{617, rcVideo.bottom, 640, rcVideo.bottom + 21})));

    // Whatever is left under the row belongs to a bottom tool bar and the status bar.
    const int nBelowRow = c.nClientHeight - (rcVideo.bottom + c.bars.nControlRow);
    EXPECT_EQ(nBelowRow, c.bars.nStatusBar + (c.bars.bToolBarOnTop ? 0 : c.bars.nToolBar));

    // Sizing the window for this video area gives back the same client area.
    const SIZE frame = {16, 58};
    const SIZE window = WindowSizeForVideoArea(video, c.bars, frame);
    EXPECT_EQ(window.cx - frame.cx, client.cx);
    EXPECT_EQ(window.cy - frame.cy, client.cy);
}

// A 640 x 360 video area with every arrangement of hidden bars: hidden bars
// measure 0, so the client area shrinks by exactly the bar.
INSTANTIATE_TEST_SUITE_P(
    Bars, LayoutWithBars,
    ::testing::Values(
        BarCase{"all_bars_top_toolbar", {kToolBar, true, kControlRow, kStatusBar}, 430, {0, 28, 640, 388}},
        BarCase{"all_bars_bottom_toolbar", {kToolBar, false, kControlRow, kStatusBar}, 430, {0, 0, 640, 360}},
        BarCase{"no_toolbar", {0, true, kControlRow, kStatusBar}, 402, {0, 0, 640, 360}},
        BarCase{"no_toolbar_bottom", {0, false, kControlRow, kStatusBar}, 402, {0, 0, 640, 360}},
        BarCase{"no_position_bar", {kToolBar, true, 0, kStatusBar}, 408, {0, 28, 640, 388}},
        BarCase{"no_status_bar", {kToolBar, true, kControlRow, 0}, 410, {0, 28, 640, 388}},
        BarCase{"no_status_bar_bottom_toolbar", {kToolBar, false, kControlRow, 0}, 410, {0, 0, 640, 360}},
        BarCase{"video_only", {0, true, 0, 0}, 360, {0, 0, 640, 360}}),
    [](const ::testing::TestParamInfo<BarCase>& info) { return std::string(info.param.name); });

TEST(LayoutArithmetic, ControlRowKeepsEachControlsOwnHeight)
{
    const ControlRowRects row = LayoutControlRowRects(100, 250, {22, 24, 21}, kVolumeWidth, kMuteWidth);
    EXPECT_EQ(Str(row.rcPositionSlider), Str((RECT{0, 250, -3, 272})));
    EXPECT_EQ(Str(row.rcVolumeSlider), Str((RECT{-3, 250, 77, 274})));
    EXPECT_EQ(Str(row.rcMuteButton), Str((RECT{77, 250, 100, 271})));
}

// "/compact", "/nocompact" and the saved CompactView.
struct CompactCase
{
    bool bCompact;
    bool bNoCompact;
    bool bSaved;
    bool bStartsCompact;
};

class CompactViewAtStart : public ::testing::TestWithParam<CompactCase>
{};

TEST_P(CompactViewAtStart, FollowsTheOptionsOverTheSavedView)
{
    const CompactCase& c = GetParam();
    EXPECT_EQ(StartsInCompactView(c.bCompact, c.bNoCompact, c.bSaved), c.bStartsCompact);
}

INSTANTIATE_TEST_SUITE_P(TruthTable, CompactViewAtStart,
                         ::testing::Values(CompactCase{false, false, false, false},
                                           CompactCase{false, false, true, true}, CompactCase{true, false, false, true},
                                           CompactCase{true, false, true, true}, CompactCase{false, true, false, false},
                                           CompactCase{false, true, true, false}, CompactCase{true, true, false, false},
                                           CompactCase{true, true, true, true}));

// "wndpos:" values, placed on a 1920 x 1080 display.
struct WindowPosCase
{
    const wchar_t* pszValue;
    bool bHasValue;
    bool bMove;
    POINT ptOnDisplay;
};

void PrintTo(const WindowPosCase& c, std::ostream* os)
{
    *os << CString(c.pszValue).ToUtf8();
}

class WindowPosOptionValues : public ::testing::TestWithParam<WindowPosCase>
{};

TEST_P(WindowPosOptionValues, GiveThePointCountedFromTheNamedCorner)
{
    const WindowPosCase& c = GetParam();
    const WindowPosOption option = ParseWindowPosOption(c.pszValue);
    EXPECT_EQ(option.bHasValue, c.bHasValue);
    EXPECT_EQ(option.bMove, c.bMove);
    if (!option.bMove)
        return;
    const POINT pt = ApplyWindowCorner(option.pt, option.corner, {1920, 1080});
    EXPECT_EQ(pt.x, c.ptOnDisplay.x);
    EXPECT_EQ(pt.y, c.ptOnDisplay.y);
}

INSTANTIATE_TEST_SUITE_P(
    Values, WindowPosOptionValues,
    ::testing::Values(WindowPosCase{L"", false, false, {}}, WindowPosCase{L"100", true, false, {}},
                      WindowPosCase{L",50", true, false, {}}, WindowPosCase{L"100,", true, false, {}},
                      WindowPosCase{L"100,,righttop", true, false, {}}, WindowPosCase{L"100,50", true, true, {100, 50}},
                      WindowPosCase{L"100,50,lefttop", true, true, {100, 50}},
                      WindowPosCase{L"100,50,righttop", true, true, {1820, 50}},
                      WindowPosCase{L"100,50,RightTop", true, true, {100, 50}},
                      WindowPosCase{L"100,50,leftbottom", true, true, {100, 1030}},
                      WindowPosCase{L"100,50,rightbottom", true, true, {1820, 1030}},
                      WindowPosCase{L"100,50,", true, true, {100, 50}}, WindowPosCase{L"12px,x7", true, true, {12, 0}},
                      WindowPosCase{L"-40,-30", true, true, {-40, -30}},
                      // Past the int range the value is held at its end, never wrapped.
                      WindowPosCase{L"-99999999999,5,righttop", true, true, {INT_MAX, 5}}));

TEST(LayoutArithmetic, OnlyCornersOtherThanTopLeftNeedTheDisplay)
{
    EXPECT_FALSE(CornerNeedsDisplaySize(ParseWindowPosOption(L"1,2,lefttop").corner));
    EXPECT_FALSE(CornerNeedsDisplaySize(ParseWindowPosOption(L"1,2,middle").corner));
    EXPECT_TRUE(CornerNeedsDisplaySize(ParseWindowPosOption(L"1,2,leftbottom").corner));
}

// Stored sizes come from the registry: 0 once collapsed the window for good,
// and a value near the int limits wrapped the window size.
TEST(LayoutArithmetic, StoredVideoSizeIsUsedOnlyWhenADisplayCanShowIt)
{
    const BarHeights bars = {kToolBar, true, kControlRow, kStatusBar};
    const SIZE frame = {16, 58};
    const std::vector<RECT> displays = {{0, 0, 1920, 1080}, {1920, 0, 2560, 480}};
    const struct
    {
        SIZE video;
        bool bShowable;
    } cases[] = {
        {{640, 360}, true},      {{1904, 952}, true}, // the window just fills the large display
        {{1905, 360}, false},                         // one pixel too wide for any display
        {{620, 400}, true},                           // too high for the small display, fits the large one
        {{0, 0}, false},         {{640, 0}, false},   {{-1, 360}, false}, {{INT_MAX, INT_MAX}, false},
        {{INT_MIN, 360}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsStoredVideoSizeShowable(c.video, bars, frame, displays), c.bShowable)
            << c.video.cx << " x " << c.video.cy;
    EXPECT_FALSE(IsStoredVideoSizeShowable({640, 360}, bars, frame, {})) << "no display";

    const SIZE huge = WindowSizeForVideoArea({INT_MAX, INT_MAX}, bars, frame);
    EXPECT_EQ(huge.cx, INT_MAX);
    EXPECT_EQ(huge.cy, INT_MAX);
}

TEST(LayoutArithmetic, StoredWindowRectIsUsedOnlyWhereItCanBeReached)
{
    const std::vector<RECT> displays = {{0, 0, 1920, 1080}, {-1280, 0, 0, 1024}};
    const struct
    {
        RECT rc;
        bool bShowable;
    } cases[] = {
        {{100, 100, 500, 400}, true},
        {{-1000, 100, -600, 400}, true},           // on the display left of the primary one
        {{-200, 100, 200, 400}, true},             // across both
        {{1888, 1048, 2288, 1348}, true},          // a corner of 32 x 32 still shows
        {{1889, 100, 2289, 400}, false},           // 31 pixels show: out of reach
        {{100000, 100000, 100400, 100300}, false}, // far off every display
        {{100, 100, INT_MAX, 400}, false},         // wider than any display
        {{INT_MIN, INT_MIN, INT_MIN + 400, INT_MIN + 300}, false},
        {{100, 100, 100, 400}, false}, // no width
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsStoredWindowRectShowable(c.rc, displays), c.bShowable) << Str(c.rc);
}
} // namespace
