#pragma once

#include "engines/Media.h"

// What the picture layout of the video window depends on.
struct VideoLayoutInput
{
    int nWidth; // window client size
    int nHeight;
    int nSourceWidth; // source size after aspect correction
    int nSourceHeight;
    double dRatio;       // source width / source height
    int nZoomMode;       // a VideoZoomMode
    bool bKeepAspect;    // the AspectRatio setting
    ZoomFactors current; // kept by ZOOM_CUSTOM and unknown modes
};

// Where the picture goes: x, y, width and height in client coordinates,
// centred; a picture larger than the window gets negative offsets.
struct VideoPlacement
{
    ZoomFactors zoom;
    int x;
    int y;
    int nWidth;
    int nHeight;
};

VideoPlacement ComputeVideoLayout(const VideoLayoutInput& input);
