/*
 * Turns the window size, source size, ratio and zoom mode into zoom factors and a centred
 * destination rectangle, and maps window points back onto source pixels. ComputeZoomFactors picks
 * the factors; ComputeVideoLayout scales the source by them and centres the result.
 */
#include "engines/VideoLayout.h"

namespace
{
ZoomFactors ComputeZoomFactors(const VideoLayoutInput& in)
{
    // An empty window, or a source without size in the modes that divide by
    // it, shows nothing rather than dividing by zero.
    const bool bScalesToWindow = in.nZoomMode == ZOOM_FILL || in.nZoomMode == ZOOM_FIT;
    if (in.nWidth <= 0 || in.nHeight <= 0 || (bScalesToWindow && (in.nSourceWidth <= 0 || in.nSourceHeight <= 0)))
        return {0.0, 0.0};
    if (in.nZoomMode == ZOOM_OWN_SIZE)
        return {1.0, 1.0};
    // ZOOM_CUSTOM and any unlisted mode keep the factors passed in.
    if (!bScalesToWindow)
        return in.current;

    const double dToWidth = static_cast<double>(in.nWidth) / in.nSourceWidth;
    const double dToHeight = static_cast<double>(in.nHeight) / in.nSourceHeight;
    if (!in.bKeepAspect)
        return {dToWidth, dToHeight};

    const double dWindowRatio = static_cast<double>(in.nWidth) / in.nHeight;
    // Fill: the larger factor fits, so the other side overflows; fit: the smaller.
    const bool bFitHeight = in.nZoomMode == ZOOM_FILL ? in.dRatio > dWindowRatio : in.dRatio <= dWindowRatio;
    const double dFactor = bFitHeight ? dToHeight : dToWidth;
    return {dFactor, dFactor};
}
} // namespace

VideoPlacement ComputeVideoLayout(const VideoLayoutInput& input)
{
    VideoPlacement placement;
    placement.zoom = ComputeZoomFactors(input);
    // Truncated toward zero, so 400 x 1.111 gives 444.
    placement.nWidth = static_cast<int>(placement.zoom.x * input.nSourceWidth);
    placement.nHeight = static_cast<int>(placement.zoom.y * input.nSourceHeight);
    placement.x = (input.nWidth - placement.nWidth) / 2;
    placement.y = (input.nHeight - placement.nHeight) / 2;
    return placement;
}

POINT WindowPointToPicture(POINT point, const RECT& destination, const RECT& source)
{
    const int nDestWidth = destination.right - destination.left;
    const int nDestHeight = destination.bottom - destination.top;
    if (nDestWidth <= 0 || nDestHeight <= 0)
        return point;
    // MulDiv rounds the scaled offset to the nearest integer.
    return {source.left + ::MulDiv(point.x - destination.left, source.right - source.left, nDestWidth),
            source.top + ::MulDiv(point.y - destination.top, source.bottom - source.top, nDestHeight)};
}
