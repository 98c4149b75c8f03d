#pragma once

#include <windows.h>

#include "platform/framework/String.h"

#include <vector>

// The arithmetic of the main window's layout, kept apart from the window
// calls so that it can be checked without windows. From the top of the
// client area down: the tool bar when docked on top, the video area, the
// control row (position slider, volume slider, mute button), the tool bar
// when docked at the bottom, the status bar.

// Heights measured from the bar windows; a hidden bar measures 0.
struct BarHeights
{
    int nToolBar;       // 0 unless the tool bar exists and is visible
    bool bToolBarOnTop; // ToolBarPos 0
    int nControlRow;    // height of the position slider
    int nStatusBar;

    int TopToolBar() const { return bToolBarOnTop ? nToolBar : 0; }
    int Total() const { return nToolBar + nControlRow + nStatusBar; }
};

// Client width, and the client height less every bar.
SIZE VideoAreaSize(SIZE client, const BarHeights& bars);
// The video area in client coordinates, right under a top tool bar.
RECT VideoAreaRect(SIZE client, const BarHeights& bars);
// Outer window size whose video area is `video`; `frame` is window size
// less client size. Held at the ends of the int range, never wrapped.
SIZE WindowSizeForVideoArea(SIZE video, const BarHeights& bars, SIZE frame);

// Stored sizes and positions come from the registry, which anything can
// write: they are used only when they can be shown on one of the displays
// (given as their rectangles). A video area of 0 or less would collapse the
// window, and one whose window is larger than every display cannot be seen.
bool IsStoredVideoSizeShowable(SIZE video, const BarHeights& bars, SIZE frame, const std::vector<RECT>& displays);
// A stored window rectangle no larger than some display, with at least a
// square of kMinVisiblePixels of it on one, so that it can be reached.
constexpr int kMinVisiblePixels = 32;
bool IsStoredWindowRectShowable(const RECT& rc, const std::vector<RECT>& displays);

// The three controls of the control row, left to right.
struct ControlRowRects
{
    RECT rcPositionSlider;
    RECT rcVolumeSlider;
    RECT rcMuteButton;
};

struct ControlRowHeights
{
    int nPositionSlider;
    int nVolumeSlider;
    int nMuteButton;
};

// The row at client y across `nWidth`: the position slider takes what the
// volume slider and the mute button at the right edge leave.
ControlRowRects LayoutControlRowRects(int nWidth, int y, const ControlRowHeights& heights, int nVolumeSliderWidth,
                                      int nMuteButtonWidth);

// Start-up rule for the compact view from "/compact", "/nocompact" and the
// saved CompactView: "/compact" alone switches it on, "/nocompact" alone
// keeps it off, both or neither leave it as saved.
bool StartsInCompactView(bool bCompactOption, bool bNoCompactOption, bool bSavedCompactView);

// The "wndpos:" option: "x,y" or "x,y,corner", the corner one of
// "lefttop", "righttop", "leftbottom", "rightbottom" (exact case), counted
// from that corner of the display.
enum class WindowCorner
{
    LeftTop,
    RightTop,
    LeftBottom,
    RightBottom,
};

struct WindowPosOption
{
    bool bHasValue;      // the option carried a value at all
    bool bMove;          // x and y were both given
    POINT pt;            // as typed, before the corner is applied
    WindowCorner corner; // unknown corner names count as LeftTop
};

WindowPosOption ParseWindowPosOption(const CString& strValue);
bool CornerNeedsDisplaySize(WindowCorner corner);
// The top-left point on a display of the given size.
POINT ApplyWindowCorner(POINT pt, WindowCorner corner, SIZE display);
