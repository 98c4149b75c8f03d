#pragma once

struct AVFrame;
struct SwsContext;
struct SDL_Overlay;
struct SDL_Surface;

// The size of the overlay a picture is shown in: its own, but at least 2x2.
// SDL's YV12 overlay halves each side for its colour planes, and shows
// nothing of a side of 1.
struct OverlaySize
{
    int nWidth;
    int nHeight;
};
OverlaySize OverlaySizeFor(int nWidth, int nHeight);

// Converts decoded pictures to planar YUV 4:2:0 into an SDL YV12 overlay of
// the size OverlaySizeFor gives. The scaler follows the pictures: it is rebuilt whenever a
// picture's size or pixel format differs from the last one's.
class PictureConverter
{
public:
    PictureConverter() = default;
    ~PictureConverter();
    PictureConverter(const PictureConverter&) = delete;
    PictureConverter& operator=(const PictureConverter&) = delete;

    // False, and the overlay untouched, when the overlay's size is not the
    // one for the picture or no scaler exists for the picture's format.
    bool Convert(const AVFrame* frame, SDL_Overlay* overlay);

private:
    SwsContext* m_pContext = nullptr;
};

// A YV12 overlay of the given size on the surface, filled with black; null
// when SDL cannot make one. Every page of a fresh overlay is written once
// here, so the first picture's conversion on the video thread does not pay
// for the first touch of several megabytes (about 10 ms at 1080p under Wine):
// the resize that makes the overlay runs while that picture decodes.
SDL_Overlay* CreateBlackOverlay(OverlaySize size, SDL_Surface* pSurface);
