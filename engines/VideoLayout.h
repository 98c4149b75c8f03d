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

// A point of the window, where the picture's source rectangle (in the
// picture's own pixels) is drawn at destination (client coordinates), on the
// picture. A point outside the picture lands outside it; a destination
// without size leaves the point as it is.
POINT WindowPointToPicture(POINT point, const RECT& destination, const RECT& source);
