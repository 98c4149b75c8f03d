#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <vector>

// A true-colour picture in memory: the built-in logo drawn in the idle
// window and the screenshots saved from video. Reads JPEG, writes JPEG and
// BMP; pixels are kept as a top-down 24-bit DIB, so drawing needs no copy.
class CImage
{
public:
    enum class Format
    {
        Bmp,
        Jpeg,
    };
    static const int kDefaultJpegQuality = 90;

    CImage() = default;

    bool IsValid() const { return m_width > 0; }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    COLORREF GetPixel(int x, int y) const; // black outside the picture
    void Clear();

    // Each loader or creator replaces the picture; on failure the image is
    // empty.
    bool LoadJpeg(const void* data, size_t size);
    bool LoadJpegResource(HMODULE module, UINT id, const wchar_t* type = L"JPEG");
    // Any bitmap that is not selected into a device context.
    bool CreateFromBitmap(HBITMAP bitmap);

    // Scales to the new size (bilinear).
    bool Resample(int width, int height);

    // A failed write leaves no partial file behind.
    bool Save(const wchar_t* path, Format format) const;
    bool SaveJpeg(const wchar_t* path, int quality = kDefaultJpegQuality) const;
    bool SaveBmp(const wchar_t* path) const;

    // At its own size with the top left corner at (x, y), or stretched into
    // target. An empty image draws nothing and returns false.
    bool Draw(HDC dc, int x, int y) const;
    bool Draw(HDC dc, const RECT& target) const;

    // Writes data as the whole new content of path, through a temporary file
    // renamed over it: a failed write leaves no file and an earlier one intact.
    static bool WriteWholeFile(const wchar_t* path, const void* data, size_t size);

private:
    static size_t StrideOf(int width) { return (static_cast<size_t>(width) * 3 + 3) & ~size_t(3); }
    bool Allocate(int width, int height);
    const uint8_t* Row(int y) const { return m_pixels.data() + StrideOf(m_width) * y; }
    uint8_t* Row(int y) { return m_pixels.data() + StrideOf(m_width) * y; }
    BITMAPINFO DibHeader(bool topDown) const;

    int m_width = 0;
    int m_height = 0;
    std::vector<uint8_t> m_pixels; // BGR rows, top row first, each padded to 4 bytes
};
