/*
 * Pure layout arithmetic for the main window, working only on sizes, rectangles and strings handed
 * in by the caller. The client area is split top to bottom by the heights in BarHeights, and
 * WindowSizeForVideoArea inverts that split to get an outer window size from a video size. The two
 * Is…Showable checks decide whether registry-stored sizes and rectangles may be reused against a
 * list of display rectangles. The control row is laid out from the right edge, and the "wndpos:"
 * value is parsed into a point and corner that ApplyWindowCorner turns into a top-left point. Sums
 * are done in 64 bits and narrowed through ClampToInt, so results saturate at INT_MIN or INT_MAX.
 */
#include "player/WindowLayout.h"

#include <algorithm>
#include <climits>
#include <cwchar>

namespace
{
// Held at the ends of the int range, never wrapped.
int ClampToInt(long long value)
{
    // For example, 3000000000 returns INT_MAX and -3000000000 returns INT_MIN, while any value
    // inside the int range passes unchanged.
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}
} // namespace

SIZE VideoAreaSize(SIZE client, const BarHeights& bars)
{
    // All three bars are subtracted, bottom ones included, with no lower bound. Client 640 x 480
    // with bars 30 + 20 + 22 gives 640 x 408, and bars taller than the client give a negative
    // height.
    return {client.cx, client.cy - bars.Total()};
}

RECT VideoAreaRect(SIZE client, const BarHeights& bars)
{
    const SIZE video = VideoAreaSize(client, bars);
    const int top = bars.TopToolBar();
    // With a 30-pixel tool bar on top, client 640 x 480 and bars totalling 72, this gives {0, 30,
    // 640, 438}. A bottom tool bar leaves top at 0 but still shortens the height.
    return {0, top, client.cx, top + video.cy};
}

SIZE WindowSizeForVideoArea(SIZE video, const BarHeights& bars, SIZE frame)
{
    // The int operands are widened before adding, so the sum cannot wrap. A video width of INT_MAX
    // plus a 16-pixel frame gives INT_MAX, not a negative width.
    return {ClampToInt(LONGLONG{video.cx} + frame.cx), ClampToInt(LONGLONG{video.cy} + bars.Total() + frame.cy)};
}

namespace
{
LONGLONG WidthOf(const RECT& rc)
{
    return LONGLONG{rc.right} - rc.left;
}

LONGLONG HeightOf(const RECT& rc)
{
    return LONGLONG{rc.bottom} - rc.top;
}

bool FitsOnADisplay(LONGLONG nWidth, LONGLONG nHeight, const std::vector<RECT>& displays)
{
    for (const RECT& display : displays)
    {
        // Both extents must fit the same display: a window that is wide enough for one display and
        // tall enough for another is rejected. An empty display list always gives false.
        if (nWidth <= WidthOf(display) && nHeight <= HeightOf(display))
            return true;
    }
    return false;
}
} // namespace

bool IsStoredVideoSizeShowable(SIZE video, const BarHeights& bars, SIZE frame, const std::vector<RECT>& displays)
{
    // A zero or negative stored size is refused before any display is consulted, even when it
    // would otherwise fit.
    if (video.cx <= 0 || video.cy <= 0)
        return false;
    return FitsOnADisplay(LONGLONG{video.cx} + frame.cx, LONGLONG{video.cy} + bars.Total() + frame.cy, displays);
}

bool IsStoredWindowRectShowable(const RECT& rc, const std::vector<RECT>& displays)
{
    // The extents are computed in 64 bits, so a reversed rectangle (right < left) shows up as a
    // non-positive width instead of wrapping.
    if (WidthOf(rc) <= 0 || HeightOf(rc) <= 0 || !FitsOnADisplay(WidthOf(rc), HeightOf(rc), displays))
        return false;
    for (const RECT& display : displays)
    {
        // This is the width of the overlap with this display. It is zero or negative when the
        // rectangles do not meet horizontally.
        const LONGLONG nVisibleWidth = LONGLONG{std::min(rc.right, display.right)} - std::max(rc.left, display.left);
        const LONGLONG nVisibleHeight = LONGLONG{std::min(rc.bottom, display.bottom)} - std::max(rc.top, display.top);
        // The required overlap is the smaller of 32 and the window's own extent. A 20-pixel-wide
        // window only needs all 20 pixels on screen, and a 500-pixel window needs 32.
        const LONGLONG nNeededWidth = std::min<LONGLONG>(kMinVisiblePixels, WidthOf(rc));
        const LONGLONG nNeededHeight = std::min<LONGLONG>(kMinVisiblePixels, HeightOf(rc));
        if (nVisibleWidth >= nNeededWidth && nVisibleHeight >= nNeededHeight)
            return true;
    }
    return false;
}

ControlRowRects LayoutControlRowRects(int nWidth, int y, const ControlRowHeights& heights, int nVolumeSliderWidth,
                                      int nMuteButtonWidth)
{
    // The mute button and volume slider are packed against the right edge. For nWidth 400, slider
    // 100 and mute 24, xVolume is 276 and xMute is 376, so the position slider gets 0..276. There
    // is no clamp: widths larger than nWidth make xVolume negative.
    const int xVolume = nWidth - nMuteButtonWidth - nVolumeSliderWidth;
    const int xMute = nWidth - nMuteButtonWidth;
    ControlRowRects rects;
    // All three controls share the top y, but each gets its own height, so their bottoms can
    // differ.
    rects.rcPositionSlider = {0, y, xVolume, y + heights.nPositionSlider};
    rects.rcVolumeSlider = {xVolume, y, xMute, y + heights.nVolumeSlider};
    rects.rcMuteButton = {xMute, y, nWidth, y + heights.nMuteButton};
    return rects;
}

bool StartsInCompactView(bool bCompactOption, bool bNoCompactOption, bool bSavedCompactView)
{
    // Both options given at once cancel out, and the saved value is used.
    if (bCompactOption && bNoCompactOption)
        return bSavedCompactView;
    // /nocompact alone gives false; /compact alone gives true; with neither option this reduces to
    // bSavedCompactView.
    return !bNoCompactOption && (bCompactOption || bSavedCompactView);
}

namespace
{

// Leading digits (after an optional sign), 0 when there are none.
int LeadingInteger(const CString& strText)
{
    // Parsing stops at the first non-digit, so "12px" gives 12 and "abc" gives 0. A result outside
    // the long range comes back as LONG_MAX or LONG_MIN, which ClampToInt then bounds.
    return ClampToInt(wcstol(strText.GetString(), nullptr, 10));
}

WindowCorner CornerFromName(const CString& strName)
{
    if (strName == L"righttop")
        return WindowCorner::RightTop;
    if (strName == L"leftbottom")
        return WindowCorner::LeftBottom;
    if (strName == L"rightbottom")
        return WindowCorner::RightBottom;
    return WindowCorner::LeftTop;
}

int CountFromFarEdge(int nExtent, int value)
{
    return ClampToInt(static_cast<long long>(nExtent) - value);
}
} // namespace

WindowPosOption ParseWindowPosOption(const CString& strValue)
{
    // bHasValue is true for any non-empty value, even a malformed one. bMove stays false and pt
    // stays {0, 0} until both numbers are found.
    WindowPosOption option = {!strValue.IsEmpty(), false, {0, 0}, WindowCorner::LeftTop};
    const int iFirstComma = strValue.Find(L',');
    if (iFirstComma < 0)
        return option;

    const int iSecondComma = strValue.Find(L',', iFirstComma + 1);
    const CString strX = strValue.Left(iFirstComma);
    // Without a second comma, y runs to the end of the string. With one, y is only the text
    // between the two commas: "10,20,righttop" gives "20".
    const CString strY = iSecondComma < 0 ? strValue.Mid(iFirstComma + 1)
                                          : strValue.Mid(iFirstComma + 1, iSecondComma - iFirstComma - 1);
    // Input like ",5" or "5," has an empty part, so it returns with bMove false but bHasValue
    // true.
    if (strX.IsEmpty() || strY.IsEmpty())
        return option;

    option.bMove = true;
    option.pt = {LeadingInteger(strX), LeadingInteger(strY)};
    if (iSecondComma >= 0)
        option.corner = CornerFromName(strValue.Mid(iSecondComma + 1));
    return option;
}

bool CornerNeedsDisplaySize(WindowCorner corner)
{
    // LeftTop leaves the point unchanged by ApplyWindowCorner, so it is the only corner that does
    // not need the display's size.
    return corner != WindowCorner::LeftTop;
}

POINT ApplyWindowCorner(POINT pt, WindowCorner corner, SIZE display)
{
    if (corner == WindowCorner::RightTop || corner == WindowCorner::RightBottom)
        pt.x = CountFromFarEdge(display.cx, pt.x);
    if (corner == WindowCorner::LeftBottom || corner == WindowCorner::RightBottom)
        pt.y = CountFromFarEdge(display.cy, pt.y);
    return pt;
}
