#pragma once

#include "platform/framework/String.h"

// The texts of the status bar and the information queries, as pure functions
// of the engine's values. Positions and durations are in hundredths of a
// second; the full int range formats, so times of a hundred hours and more
// simply get more hour digits.

// "hh:mm:ss" of a position or duration, negative values formatted as they are.
CString FormatMediaTime(int nHundredths);
// The clock's "hh:mm:ss": a negative position shows as 00:00:00.
CString FormatClockTime(int nHundredths);
// "25.00 fps"; empty without video.
CString FormatFrameRate(double dFramesPerSecond, bool bHasVideo);
// A zoom factor as a whole percentage, "105%".
CString FormatZoomPercent(double dFactor);
// "640 x 360".
CString FormatVideoSize(int nWidth, int nHeight);
// The media name up to its last ".", or the whole name without one.
CString MediaTitleFromName(const CString& strName);
