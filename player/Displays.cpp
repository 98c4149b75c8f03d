/*
 * Collects each monitor's rectangle through the enumeration callback, which appends to the vector
 * passed in lParam.
 */
#include "player/Displays.h"

namespace
{
BOOL CALLBACK AddDisplay(HMONITOR, HDC, LPRECT pRect, LPARAM lParam)
{
    reinterpret_cast<std::vector<RECT>*>(lParam)->push_back(*pRect);
    return TRUE;
}
} // namespace

std::vector<RECT> GetDisplayRects()
{
    std::vector<RECT> displays;
    ::EnumDisplayMonitors(nullptr, nullptr, &AddDisplay, reinterpret_cast<LPARAM>(&displays));
    // Falls back to one screen at the origin so that callers never receive an empty list.
    if (displays.empty())
        displays.push_back({0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)});
    return displays;
}
