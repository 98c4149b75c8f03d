#pragma once

// The main window's status-bar parts. Parts up to the frame rate belong to
// the open media and are emptied with it; the last one shows the version.
enum StatusBarPart
{
    kStatusPosition = 0,
    kStatusDuration = 1,
    kStatusZoomX = 2,
    kStatusZoomY = 3,
    kStatusSourceSize = 4,
    kStatusDisplaySize = 5,
    kStatusFrameRate = 6,
    kStatusVersion = 7,
    kStatusPartCount = 8,
};

// How many parts, from the first, show the open media.
constexpr int kMediaStatusPartCount = kStatusVersion;
