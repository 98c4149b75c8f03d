#pragma once

#include <windows.h>

#include <vector>

// The rectangles of every display attached to the desktop, in virtual-screen
// coordinates; the primary screen's when none can be enumerated.
std::vector<RECT> GetDisplayRects();
