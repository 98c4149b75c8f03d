/*
 * Tests CImage through pictures built from a pixel function: pixel copying, JPEG and BMP save and
 * reload, resampling, and calls that must fail. MakeBitmap writes each COLORREF into a top-down
 * 32-bit DIB section, and MakeImage copies that into a CImage and frees the bitmap. The ImageTest
 * fixture gives each test a scratch file path that TearDown deletes. Lossless paths are compared
 * pixel for pixel; JPEG output is held to per-channel distance bounds.
 */
#include "platform/imaging/Image.h"
#include "platform/framework/String.h"
#include "tests/support/FileBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

namespace
{
using PixelFunction = std::function<COLORREF(int x, int y)>;

// A 32-bit DIB section filled by the function, as a screenshot bitmap is.
HBITMAP MakeBitmap(int width, int height, const PixelFunction& colour)
{
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    // A negative height makes the DIB top-down, so pixels[y * width + x] with y 0 is the top row.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    auto* pixels = static_cast<DWORD*>(bits);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            COLORREF c = colour(x, y);
            // COLORREF keeps red in the low byte, while a 32-bit BI_RGB pixel keeps blue there and
            // red in bits 16 to 23. For example, RGB(1, 2, 3) is stored as 0x010203.
            pixels[y * width + x] = (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
        }
    return bitmap;
}

CImage MakeImage(int width, int height, const PixelFunction& colour)
{
    HBITMAP bitmap = MakeBitmap(width, height, colour);
    CImage image;
    // The bitmap is deleted right after, so every later pixel check depends on what
    // CreateFromBitmap kept.
    EXPECT_TRUE(image.CreateFromBitmap(bitmap));
    DeleteObject(bitmap);
    return image;
}

// Smooth colour fields with one hard edge, the kind of picture a video frame is.
COLORREF Pattern(int x, int y)
{
    // Red rises from 0 at x 0 to 255 at x 63, and green rises from 0 to 255 over y 0 to 47. Blue
    // jumps from 40 to 220 between x 31 and x 32; for example, Pattern(32, 0) = RGB(129, 0, 220).
    int r = x * 255 / 63;
    int g = y * 255 / 47;
    int b = x < 32 ? 40 : 220;
    return RGB(r, g, b);
}

int ChannelDistance(COLORREF a, COLORREF b)
{
    // Takes the largest of the three channel differences, so one channel that is far off is not
    // averaged away.
    return std::max({std::abs(GetRValue(a) - GetRValue(b)), std::abs(GetGValue(a) - GetGValue(b)),
                     std::abs(GetBValue(a) - GetBValue(b))});
}

class ImageTest : public testing::Test
{
protected:
    // Every test gets the same scratch path. TearDown deletes the file whether or not one was
    // written.
    void SetUp() override { m_path = ScratchFilePath(L"image-test", L".pic"); }
    void TearDown() override { DeleteFileW(m_path); }

    bool FileExists() const { return GetFileAttributesW(m_path) != INVALID_FILE_ATTRIBUTES; }

    CString m_path;
};

TEST_F(ImageTest, CreateFromBitmapKeepsEveryPixel)
{
    CImage image = MakeImage(64, 48, Pattern);
    ASSERT_EQ(64, image.GetWidth());
    ASSERT_EQ(48, image.GetHeight());
    EXPECT_EQ(Pattern(0, 0), image.GetPixel(0, 0));
    EXPECT_EQ(Pattern(63, 0), image.GetPixel(63, 0));
    EXPECT_EQ(Pattern(17, 47), image.GetPixel(17, 47)); // rows top-down, not flipped
    // (64, 0) is one column past the right edge, and reading it gives black rather than failing.
    EXPECT_EQ(RGB(0, 0, 0), image.GetPixel(64, 0));
}

TEST_F(ImageTest, JpegRoundTripKeepsThePictureClose)
{
    CImage image = MakeImage(64, 48, Pattern);
    ASSERT_TRUE(image.SaveJpeg(m_path));
    std::string bytes = ReadFileBytes(m_path);
    ASSERT_GT(bytes.size(), 2u);
    EXPECT_EQ("\xFF\xD8", bytes.substr(0, 2));

    CImage loaded;
    ASSERT_TRUE(loaded.LoadJpeg(bytes.data(), bytes.size()));
    ASSERT_EQ(64, loaded.GetWidth());
    ASSERT_EQ(48, loaded.GetHeight());
    long total = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
        {
            int distance = ChannelDistance(Pattern(x, y), loaded.GetPixel(x, y));
            total += distance;
            // Columns 30 to 33 straddle the blue step, where JPEG blurring is largest, so only the
            // average bound below covers them.
            if (x < 30 || x > 33) // away from the hard edge
            {
                EXPECT_LE(distance, 24) << x << "," << y;
            }
        }
    // The total over 64×48 = 3072 pixels is divided with integer division, so the mean distance
    // must round down to at most 5.
    EXPECT_LT(total / (64 * 48), 6);
}

TEST_F(ImageTest, JpegQualityIsPassedToTheEncoder)
{
    // The busy pattern compresses poorly, so quality changes the size a lot; quality 10 must give
    // less than half the bytes of quality 95.
    CImage image = MakeImage(64, 48, [](int x, int y) { return RGB((x * 37) % 256, (y * 91) % 256, (x * y) % 256); });
    ASSERT_TRUE(image.SaveJpeg(m_path, 95));
    size_t fine = ReadFileBytes(m_path).size();
    ASSERT_TRUE(image.SaveJpeg(m_path, 10));
    size_t coarse = ReadFileBytes(m_path).size();
    EXPECT_LT(coarse * 2, fine);

    // The file is deleted first, so FileExists can then show that qualities 0 and 101 were refused
    // without writing anything.
    DeleteFileW(m_path);
    EXPECT_FALSE(image.SaveJpeg(m_path, 0));
    EXPECT_FALSE(image.SaveJpeg(m_path, 101));
    EXPECT_FALSE(FileExists());
}

TEST_F(ImageTest, BmpIsAStandardFileOtherReadersLoad)
{
    // An odd width, so every row carries padding.
    CImage image = MakeImage(5, 3, [](int x, int y) { return RGB(x * 50, y * 100, 7); });
    ASSERT_TRUE(image.Save(m_path, CImage::Format::Bmp));
    std::string bytes = ReadFileBytes(m_path);
    EXPECT_EQ("BM", bytes.substr(0, 2));
    // 14-byte file header plus 40-byte info header plus pixel rows. A 5-pixel row at 3 bytes each
    // is 15 bytes, padded to 16, so 3 rows add 48 bytes with no palette.
    EXPECT_EQ(14u + 40u + 3u * 16u, bytes.size());

    // LoadImageW with LR_LOADFROMFILE is a reader that does not go through CImage, so it shows the
    // file follows the standard layout.
    HBITMAP loaded =
        static_cast<HBITMAP>(LoadImageW(nullptr, m_path, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
    ASSERT_NE(nullptr, loaded);
    CImage reread;
    EXPECT_TRUE(reread.CreateFromBitmap(loaded));
    DeleteObject(loaded);
    ASSERT_EQ(5, reread.GetWidth());
    ASSERT_EQ(3, reread.GetHeight());
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(image.GetPixel(x, y), reread.GetPixel(x, y)) << x << "," << y;
}

TEST_F(ImageTest, ResampleScalesToTheNewSize)
{
    CImage image = MakeImage(40, 30, [](int x, int) { return x < 20 ? RGB(200, 0, 0) : RGB(0, 0, 200); });
    // Width doubles and height halves, so the red half x 0 to 19 maps to x 0 to 39. Samples at 37
    // and 42 stay clear of the edge, where resampling may mix colours.
    ASSERT_TRUE(image.Resample(80, 15));
    EXPECT_EQ(80, image.GetWidth());
    EXPECT_EQ(15, image.GetHeight());
    EXPECT_EQ(RGB(200, 0, 0), image.GetPixel(0, 0));
    EXPECT_EQ(RGB(200, 0, 0), image.GetPixel(37, 14));
    EXPECT_EQ(RGB(0, 0, 200), image.GetPixel(42, 7));
    EXPECT_EQ(RGB(0, 0, 200), image.GetPixel(79, 14));

    ASSERT_TRUE(image.Resample(3, 2));
    EXPECT_EQ(3, image.GetWidth());
    EXPECT_EQ(2, image.GetHeight());

    // A zero width, a negative height and a width of 70000 must each be refused, leaving the 3×2
    // picture in place.
    for (auto size : {std::pair{0, 10}, std::pair{10, -1}, std::pair{70000, 10}})
    {
        EXPECT_FALSE(image.Resample(size.first, size.second));
        EXPECT_EQ(3, image.GetWidth()) << "a refused size leaves the picture";
    }
}

TEST_F(ImageTest, FailuresLeaveAnEmptyPictureAndNoFile)
{
    // The picture starts valid, so the failing load proves it empties the picture. Every later
    // save, resample and draw then runs on an empty picture and must fail without writing a file.
    CImage image = MakeImage(8, 8, Pattern);
    const char garbage[] = "not a picture at all";
    EXPECT_FALSE(image.LoadJpeg(garbage, sizeof(garbage)));
    EXPECT_FALSE(image.IsValid());
    EXPECT_FALSE(image.LoadJpegResource(GetModuleHandleW(nullptr), 9999));
    EXPECT_FALSE(image.CreateFromBitmap(nullptr));

    EXPECT_FALSE(image.SaveJpeg(m_path));
    EXPECT_FALSE(image.SaveBmp(m_path));
    EXPECT_FALSE(image.Resample(10, 10));
    EXPECT_FALSE(FileExists());

    HDC dc = CreateCompatibleDC(nullptr);
    EXPECT_FALSE(image.Draw(dc, 0, 0));
    DeleteDC(dc);

    // A valid picture must still report failure when the target folder does not exist.
    CImage valid = MakeImage(8, 8, Pattern);
    EXPECT_FALSE(valid.SaveJpeg(L"Z:\\no\\such\\folder\\x.jpg"));
}
} // namespace
