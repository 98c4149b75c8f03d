#pragma once

struct AVFrame;
struct SwsContext;
struct SDL_Overlay;

// Converts decoded pictures to planar YUV 4:2:0 into an SDL YV12 overlay of
// the same size. The scaler follows the pictures: it is rebuilt whenever a
// picture's size or pixel format differs from the last one's.
class PictureConverter
{
public:
    PictureConverter() = default;
    ~PictureConverter();
    PictureConverter(const PictureConverter&) = delete;
    PictureConverter& operator=(const PictureConverter&) = delete;

    // False, and the overlay untouched, when the overlay's size is not the
    // picture's or no scaler exists for the picture's format.
    bool Convert(const AVFrame* frame, SDL_Overlay* overlay);

private:
    SwsContext* m_pContext = nullptr;
};
