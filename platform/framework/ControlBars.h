#pragma once

#include <windows.h>

// Control bars: tool bars and status bars docked along the top or bottom edge
// of their parent's client area. A bar keeps the height it has; the docking
// gives it the full client width and stacks the bars in creation order, each
// taking its edge of what the earlier ones left. A bar docks at the bottom
// when its style holds CCS_BOTTOM, else at the top; hidden bars take no room.

// The framework's ids of the bars, and the range RepositionBars looks at.
constexpr UINT AFX_IDW_TOOLBAR = 0xE800;
constexpr UINT AFX_IDW_STATUS_BAR = 0xE801;
constexpr UINT AFX_IDW_CONTROLBAR_FIRST = 0xE800;
constexpr UINT AFX_IDW_CONTROLBAR_LAST = 0xE8FF;

enum class BarLayout
{
    Place, // move the bars
    Query, // only work out what they leave
};

// Docks the visible child bars whose ids lie in [first, last]; returns the
// client rectangle the bars leave free.
RECT RepositionBars(HWND hParent, UINT first, UINT last, BarLayout layout = BarLayout::Place);
