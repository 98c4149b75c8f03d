/*
 * Checks that the pictures in the running module's resources load and draw as the program expects:
 * the JPEG logo by size and by where its pixels land, the two toolbar bitmap strips as masked
 * 16×16 image-list entries, and the icons and hand cursor at their sizes and hotspot. Canvas gives
 * each drawing check a background-filled GDI surface whose pixels are read back with GetPixel.
 * Each test then compares what was drawn against the source image or against the background
 * colour.
 */
#include "platform/framework/GdiObjects.h"
#include "platform/framework/ImageList.h"
#include "platform/imaging/Image.h"
#include "resources/resource.h"

#include <gtest/gtest.h>

namespace
{
// Passed to the image list as the transparent colour, so any pixel of this colour on a canvas
// means the mask did not hide it.
const COLORREF kMagenta = RGB(255, 0, 255);
// Canvas background; a pixel still this colour after drawing counts as untouched.
const COLORREF kWhite = RGB(255, 255, 255);

// A 24-bit memory canvas whose pixels can be read back.
class Canvas
{
public:
    // The DIB is 32 bits per pixel and is selected into a memory DC, then filled with the
    // background before any test draws on it.
    Canvas(int width, int height, COLORREF background)
        : m_dc(CreateCompatibleDC(nullptr))
    {
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = width;
        // A negative height makes the DIB top-down, so At(x, y) counts y from the top, as the
        // drawn image does.
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        m_bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        // The previous object is kept so the destructor can select it back, because GDI does not
        // delete a bitmap that is still selected into a DC.
        m_old = SelectObject(m_dc, m_bitmap);
        RECT all = {0, 0, width, height};
        HBRUSH brush = CreateSolidBrush(background);
        FillRect(m_dc, &all, brush);
        DeleteObject(brush);
    }
    // Order matters: unselect the bitmap, delete it, then delete the DC.
    ~Canvas()
    {
        SelectObject(m_dc, m_old);
        DeleteObject(m_bitmap);
        DeleteDC(m_dc);
    }
    // Copies are refused because two Canvas objects would each free the same DC and bitmap.
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    HDC Dc() const { return m_dc; }
    COLORREF At(int x, int y) const { return GetPixel(m_dc, x, y); }

private:
    HDC m_dc;
    HBITMAP m_bitmap;
    HGDIOBJ m_old;
};

TEST(ImageResourcesTest, BuiltInLogoLoadsAndDraws)
{
    // The logo is 450×250, so drawn at (20, 30) its last pixel lands at (20+449, 30+249) = (469,
    // 279), and (470, 280) and (19, 29) just outside must stay white.
    CImage logo;
    ASSERT_TRUE(logo.LoadJpegResource(GetModuleHandleW(nullptr), IDR_MAIN));
    EXPECT_EQ(450, logo.GetWidth());
    EXPECT_EQ(250, logo.GetHeight());

    Canvas canvas(500, 300, kWhite);
    ASSERT_TRUE(logo.Draw(canvas.Dc(), 20, 30));
    EXPECT_EQ(kWhite, canvas.At(19, 29)) << "nothing drawn outside the picture";
    EXPECT_EQ(logo.GetPixel(0, 0), canvas.At(20, 30));
    EXPECT_EQ(logo.GetPixel(449, 249), canvas.At(469, 279));
    EXPECT_EQ(kWhite, canvas.At(470, 280));

    // Draw with a RECT stretches the whole logo into 225×125. (226, 20) lies right of that target
    // and above the first drawing, which starts at y 30, so it stays white only if the stretch
    // kept inside the rect.
    RECT half = {0, 0, 225, 125};
    ASSERT_TRUE(logo.Draw(canvas.Dc(), half));
    EXPECT_NE(kWhite, canvas.At(224, 124));
    EXPECT_EQ(kWhite, canvas.At(226, 20)) << "stretched into the target only";
}

TEST(ImageResourcesTest, ToolBarStripsGiveThirtyFourMaskedPictures)
{
    // Both strips, normal and hover, must cut into the same 34 pictures.
    for (UINT id : {IDB_TOOLBARNORMAL, IDB_TOOLBARHOVER})
    {
        CBitmap strip;
        ASSERT_TRUE(strip.LoadBitmap(id)) << id;
        CImageList images;
        ASSERT_TRUE(images.Create(16, 16, ILC_COLOR24 | ILC_MASK, 0, 0));
        // Add cuts the strip into 16-pixel-wide pictures, masks every magenta pixel and returns
        // the index of the first picture, which is 0 in an empty list.
        EXPECT_EQ(0, images.Add(strip, kMagenta));
        ASSERT_EQ(34, images.GetImageCount()) << id;

        for (int image = 0; image < images.GetImageCount(); ++image)
        {
            // A fresh canvas for each picture keeps earlier pixels out of the count.
            Canvas canvas(16, 16, kWhite);
            ASSERT_TRUE(images.DrawEx(canvas.Dc(), image, {0, 0}, {16, 16}, CLR_DEFAULT, CLR_DEFAULT, ILD_NORMAL));
            int drawn = 0;
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 16; ++x)
                {
                    COLORREF pixel = canvas.At(x, y);
                    ASSERT_NE(kMagenta, pixel) << "transparent colour shows in image " << image;
                    drawn += pixel != kWhite;
                }
            // Of the 256 pixels, more than 12 must be drawn and at least one left white by the
            // mask.
            EXPECT_GT(drawn, 12) << "image " << image << " is nearly empty";
            EXPECT_LT(drawn, 256) << "image " << image << " has no transparent part";
        }
    }
}

TEST(ImageResourcesTest, IconsAndHandCursorLoad)
{
    HINSTANCE module = GetModuleHandleW(nullptr);
    const UINT icons[] = {IDR_MAINFRAME, IDR_TEXTFILE, IDR_SELECT_ALL, IDR_DESELECT_ALL,
                          IDR_DELETE,    IDR_ADD,      IDR_PLAY,       IDR_SHIELD};
    for (UINT id : icons)
    {
        for (int size : {16, 32})
        {
            // Flags 0 loads a private copy at the requested size, which DestroyIcon frees below.
            HICON icon = static_cast<HICON>(LoadImageW(module, MAKEINTRESOURCEW(id), IMAGE_ICON, size, size, 0));
            ASSERT_NE(nullptr, icon) << id << " at " << size;
            ICONINFO info = {};
            // GetIconInfo creates the colour and mask bitmaps, and the caller must delete them.
            ASSERT_TRUE(GetIconInfo(icon, &info));
            BITMAP colour = {};
            GetObjectW(info.hbmColor, sizeof(colour), &colour);
            EXPECT_EQ(size, colour.bmWidth) << id << " has a picture drawn for this size";
            DeleteObject(info.hbmColor);
            DeleteObject(info.hbmMask);
            DestroyIcon(icon);
        }
    }

    HCURSOR hand = LoadCursorW(module, MAKEINTRESOURCEW(IDC_HANDPOINT));
    ASSERT_NE(nullptr, hand);
    ICONINFO info = {};
    ASSERT_TRUE(GetIconInfo(hand, &info));
    // fIcon false marks a cursor; the hotspot is (11, 0).
    EXPECT_FALSE(info.fIcon);
    EXPECT_EQ(11u, info.xHotspot) << "the tip of the index finger";
    EXPECT_EQ(0u, info.yHotspot);
    // Both bitmaps come from GetIconInfo and are freed here; the cursor itself is not destroyed.
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
}
} // namespace
