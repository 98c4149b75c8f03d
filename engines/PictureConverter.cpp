/*
 * Converts decoded frames into an SDL YV12 overlay through a cached swscale context, and makes
 * overlays already filled with black. OverlaySizeFor fixes an overlay's size from the picture's
 * size. Convert refuses any overlay of another size, so an overlay for a picture must have exactly
 * the size OverlaySizeFor gives it.
 */
#include "engines/PictureConverter.h"

extern "C" {
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}
#include <SDL.h>

#include <cstring>

OverlaySize OverlaySizeFor(int nWidth, int nHeight)
{
    // Example: 1x720 becomes 2x720; 1920x1080 stays as it is.
    return {nWidth < 2 ? 2 : nWidth, nHeight < 2 ? 2 : nHeight};
}

PictureConverter::~PictureConverter()
{
    sws_freeContext(m_pContext);
}

bool PictureConverter::Convert(const AVFrame* frame, SDL_Overlay* overlay)
{
    // The comparison uses the clamped size, so a 1x1 picture needs a 2x2 overlay.
    const OverlaySize size = OverlaySizeFor(frame->width, frame->height);
    if (size.nWidth != overlay->w || size.nHeight != overlay->h)
        return false;
    // The cached call keeps the context while size and format stay the same. The frame is scaled
    // to the overlay size, so a side of 1 is stretched to 2.
    m_pContext =
        sws_getCachedContext(m_pContext, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
                             size.nWidth, size.nHeight, AV_PIX_FMT_YUV420P, SWS_BICUBIC, nullptr, nullptr, nullptr);
    if (!m_pContext)
        return false;

    // YV12 keeps its planes as Y, V, U; the scaler writes Y, U, V.
    uint8_t* const planes[3] = {overlay->pixels[0], overlay->pixels[2], overlay->pixels[1]};
    const int pitches[3] = {overlay->pitches[0], overlay->pitches[2], overlay->pitches[1]};
    SDL_LockYUVOverlay(overlay);
    sws_scale(m_pContext, frame->data, frame->linesize, 0, frame->height, planes, pitches);
    SDL_UnlockYUVOverlay(overlay);
    return true;
}

SDL_Overlay* CreateBlackOverlay(OverlaySize size, SDL_Surface* pSurface)
{
    SDL_Overlay* overlay = SDL_CreateYUVOverlay(size.nWidth, size.nHeight, SDL_YV12_OVERLAY, pSurface);
    // An overlay that cannot be locked is returned without the black fill.
    if (!overlay || SDL_LockYUVOverlay(overlay) != 0)
        return overlay;
    // Y, V, U: luma 16 and neutral chroma are video black.
    const int rows[3] = {overlay->h, (overlay->h + 1) / 2, (overlay->h + 1) / 2};
    const int values[3] = {16, 128, 128};
    for (int plane = 0; plane < overlay->planes && plane < 3; ++plane)
        memset(overlay->pixels[plane], values[plane], static_cast<size_t>(overlay->pitches[plane]) * rows[plane]);
    SDL_UnlockYUVOverlay(overlay);
    return overlay;
}
