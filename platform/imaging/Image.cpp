/*
 * Holds a picture as one vector of BGR rows, top row first, each padded to a multiple of four
 * bytes, with the width and height beside it; a width of zero marks an empty picture. Allocate is
 * the one place that sizes the buffer, and each loader clears first, so a failure leaves the
 * picture empty. DibHeader describes that same buffer to GDI: top-down for drawing and for reading
 * a bitmap, bottom-up for a BMP file, whose rows are then written in reverse. SaveBmp builds the
 * whole file in memory and hands it to WriteWholeFile, which the JPEG writer uses as well.
 */
#include "platform/imaging/Image.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace
{
// JPEG's own limit; keeps every size computation far from overflow.
const int kMaxSide = 65535;

// Both sides must be at least 1, so a zero or negative size from a bitmap or a JPEG header fails
// here, before anything is allocated.
bool IsValidSize(int width, int height)
{
    return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide;
}

// Borrows the screen's device context for GetDIBits and gives it back when it goes out of scope;
// copying is deleted so that each object releases it once.
class ScreenDC
{
public:
    ScreenDC()
        : m_dc(GetDC(nullptr))
    {
    }
    ~ScreenDC() { ReleaseDC(nullptr, m_dc); }
    ScreenDC(const ScreenDC&) = delete;
    ScreenDC& operator=(const ScreenDC&) = delete;
    operator HDC() const { return m_dc; }

private:
    HDC m_dc;
};
} // namespace

COLORREF CImage::GetPixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return RGB(0, 0, 0);
    // Each pixel is three bytes in blue, green, red order, so the bytes are reversed into RGB().
    const uint8_t* pixel = Row(y) + x * 3;
    return RGB(pixel[2], pixel[1], pixel[0]);
}

void CImage::Clear()
{
    m_width = m_height = 0;
    m_pixels.clear();
    // Asks the vector to give back its memory as well as its contents.
    m_pixels.shrink_to_fit();
}

bool CImage::Allocate(int width, int height)
{
    Clear();
    if (!IsValidSize(width, height))
        return false;
    // Each row takes StrideOf(width) bytes: a width of 5 needs 15 bytes, rounded up to 16.
    m_pixels.assign(StrideOf(width) * height, 0);
    m_width = width;
    m_height = height;
    return true;
}

BITMAPINFO CImage::DibHeader(bool topDown) const
{
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = m_width;
    // A negative height tells GDI that the first row in memory is the top one.
    info.bmiHeader.biHeight = topDown ? -m_height : m_height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    info.bmiHeader.biSizeImage = static_cast<DWORD>(m_pixels.size());
    return info;
}

bool CImage::LoadJpegResource(HMODULE module, UINT id, const wchar_t* type)
{
    Clear();
    HRSRC resource = FindResourceW(module, MAKEINTRESOURCEW(id), type);
    HGLOBAL loaded = resource ? LoadResource(module, resource) : nullptr;
    const void* data = loaded ? LockResource(loaded) : nullptr;
    return data && LoadJpeg(data, SizeofResource(module, resource));
}

bool CImage::CreateFromBitmap(HBITMAP bitmap)
{
    BITMAP description = {};
    // A bitmap's height may be negative; only its magnitude is used as the size.
    if (!bitmap || !GetObjectW(bitmap, sizeof(description), &description) ||
        !Allocate(description.bmWidth, std::abs(description.bmHeight)))
    {
        Clear();
        return false;
    }
    BITMAPINFO info = DibHeader(true);
    ScreenDC screen;
    // With a top-down header, GetDIBits fills m_pixels top row first as 24-bit BGR; copying fewer
    // lines than the height counts as failure.
    if (GetDIBits(screen, bitmap, 0, m_height, m_pixels.data(), &info, DIB_RGB_COLORS) != m_height)
    {
        Clear();
        return false;
    }
    return true;
}

bool CImage::Resample(int width, int height)
{
    if (!IsValid() || !IsValidSize(width, height))
        return false;
    if (width == m_width && height == m_height)
        return true;
    // The old pixels move into source without a copy, and then Allocate gives this object a fresh
    // zeroed buffer of the new size.
    CImage source;
    std::swap(source.m_width, m_width);
    std::swap(source.m_height, m_height);
    source.m_pixels.swap(m_pixels);
    Allocate(width, height);

    // Sample at pixel centres, clamped to the edge pixels.
    const double scaleX = static_cast<double>(source.m_width) / width;
    const double scaleY = static_cast<double>(source.m_height) / height;
    for (int y = 0; y < height; ++y)
    {
        // Shrinking 4 wide to 2 gives a scale of 2: x=0 samples 0.5, half of pixels 0 and 1, and
        // x=1 samples 2.5. Enlarging 2 to 4 gives -0.25 at x=0, clamped to 0.
        double sy = std::clamp((y + 0.5) * scaleY - 0.5, 0.0, source.m_height - 1.0);
        int y0 = static_cast<int>(sy);
        // On the last row or column both neighbours are the same pixel, so the blend stays inside
        // the source.
        int y1 = std::min(y0 + 1, source.m_height - 1);
        double fy = sy - y0;
        const uint8_t* top = source.Row(y0);
        const uint8_t* bottom = source.Row(y1);
        uint8_t* out = Row(y);
        for (int x = 0; x < width; ++x)
        {
            double sx = std::clamp((x + 0.5) * scaleX - 0.5, 0.0, source.m_width - 1.0);
            int x0 = static_cast<int>(sx);
            int x1 = std::min(x0 + 1, source.m_width - 1);
            double fx = sx - x0;
            for (int c = 0; c < 3; ++c)
            {
                double upper = top[x0 * 3 + c] + (top[x1 * 3 + c] - top[x0 * 3 + c]) * fx;
                double lower = bottom[x0 * 3 + c] + (bottom[x1 * 3 + c] - bottom[x0 * 3 + c]) * fx;
                // Adding 0.5 before truncating rounds to the nearest value; a blend of byte values
                // stays between 0 and 255.
                out[x * 3 + c] = static_cast<uint8_t>(upper + (lower - upper) * fy + 0.5);
            }
        }
    }
    return true;
}

bool CImage::Save(const wchar_t* path, Format format) const
{
    return format == Format::Bmp ? SaveBmp(path) : SaveJpeg(path);
}

bool CImage::SaveBmp(const wchar_t* path) const
{
    if (!IsValid())
        return false;
    BITMAPINFO info = DibHeader(false);
    BITMAPFILEHEADER file = {};
    file.bfType = 0x4D42; // "BM"
    // The pixel data follows the 14-byte file header and the 40-byte info header, at offset 54.
    file.bfOffBits = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
    file.bfSize = static_cast<DWORD>(file.bfOffBits + m_pixels.size());

    std::vector<uint8_t> bytes(file.bfSize);
    uint8_t* at = bytes.data();
    at = std::copy_n(reinterpret_cast<const uint8_t*>(&file), sizeof(file), at);
    at = std::copy_n(reinterpret_cast<const uint8_t*>(&info.bmiHeader), sizeof(info.bmiHeader), at);
    // Whole padded rows are copied, so each row in the file keeps the four-byte padding that BMP
    // expects.
    const size_t stride = StrideOf(m_width);
    for (int y = m_height - 1; y >= 0; --y) // BMP rows run bottom-up
        at = std::copy_n(Row(y), stride, at);
    return WriteWholeFile(path, bytes.data(), bytes.size());
}

bool CImage::Draw(HDC dc, int x, int y) const
{
    RECT target = {x, y, x + m_width, y + m_height};
    return Draw(dc, target);
}

bool CImage::Draw(HDC dc, const RECT& target) const
{
    if (!IsValid() || !dc)
        return false;
    const int width = target.right - target.left;
    const int height = target.bottom - target.top;
    int oldMode = 0;
    bool stretched = width != m_width || height != m_height;
    if (stretched)
    {
        // HALFTONE averages source pixels when scaling; the brush origin is reset after choosing
        // it, as that mode requires.
        oldMode = SetStretchBltMode(dc, HALFTONE);
        SetBrushOrgEx(dc, 0, 0, nullptr);
    }
    BITMAPINFO info = DibHeader(true);
    int lines = StretchDIBits(dc, target.left, target.top, width, height, 0, 0, m_width, m_height, m_pixels.data(),
                              &info, DIB_RGB_COLORS, SRCCOPY);
    // A zero from SetStretchBltMode means the mode was never changed, so there is nothing to
    // restore.
    if (stretched && oldMode)
        SetStretchBltMode(dc, oldMode);
    return lines > 0;
}

bool CImage::WriteWholeFile(const wchar_t* path, const void* data, size_t size)
{
    // WriteFile takes a DWORD count, so larger data cannot be written in one call.
    if (!path || size > MAXDWORD)
        return false;
    // Written beside the target and renamed over it once whole: a failed
    // write leaves an earlier file of that name as it was.
    const std::wstring temporary = std::wstring(path) + L".part";
    HANDLE file =
        CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    bool ok = WriteFile(file, data, static_cast<DWORD>(size), &written, nullptr) && written == size;
    // The handle is closed even after a failed write, and before the rename, because the file was
    // opened without sharing.
    ok = CloseHandle(file) && ok;
    // MOVEFILE_WRITE_THROUGH returns only once the move has reached the disk.
    ok = ok && MoveFileExW(temporary.c_str(), path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    if (!ok)
        DeleteFileW(temporary.c_str());
    return ok;
}
