// Our SDL build converts and stretches YV12 overlays with libyuv. The picture
// must stay what SDL's own C conversion draws: both paths run on the same test
// pattern (SDL_VIDEO_YUV_SIMD=0 selects SDL's code when the overlay is made)
// and are compared per channel.
#include <gtest/gtest.h>
#include <windows.h>
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{

// The screen is exactly twice the overlay in each direction, so the "twice the size" target fills
// the display. The overlay's even sides give chroma planes of exactly half each way.
const int kScreenWidth = 640;
const int kScreenHeight = 480;
const int kOverlayWidth = 320;
const int kOverlayHeight = 240;

// The channels are ints, not Uint8, so FirstMismatch can subtract them and take abs without
// wrapping.
struct Rgb
{
    int r, g, b;
};

HWND HostWindow()
{
    // The window is created once, on the first call, and lives for the rest of the process. Its
    // procedure is plain DefWindowProcW because these tests count no input.
    static HWND hwnd = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"SdlOverlaySimdTestWindow";
        RegisterClassW(&wc);
        return CreateWindowExW(0, wc.lpszClassName, L"SDL overlay", WS_POPUP | WS_VISIBLE, 0, 0, kScreenWidth,
                               kScreenHeight, nullptr, nullptr, wc.hInstance, nullptr);
    }();
    return hwnd;
}

// Smooth ramps for the picture's body and saturated bars along the top,
// which also drive the conversion into its clipping.
void FillPattern(SDL_Overlay* overlay)
{
    // YV12 and IYUV keep chroma at half resolution in both directions, so cw and ch size the U and
    // V planes. For example, 320x240 gives 160x120.
    const int w = overlay->w, h = overlay->h, cw = w / 2, ch = h / 2;
    // Plane 1 is V in YV12 and U in IYUV.
    const bool yv12 = overlay->format == SDL_YV12_OVERLAY;
    Uint8* uPlane = overlay->pixels[yv12 ? 2 : 1];
    Uint8* vPlane = overlay->pixels[yv12 ? 1 : 2];
    // Each row is one Y, U, V triple. The bar index x * 8 / w splits the width into eight equal
    // bars. For example, x = 319 with w = 320 gives 7, never 8.
    static const Uint8 bars[8][3] = {{235, 128, 128}, {210, 16, 146}, {170, 166, 16}, {145, 54, 34},
                                     {106, 202, 222}, {81, 90, 240},  {41, 240, 110}, {255, 0, 255}};
    SDL_LockYUVOverlay(overlay);
    // Only the top quarter of luma rows are bars. Below them, luma ramps from 16 at x = 0 to 16 +
    // 219 = 235 at x = w - 1.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            overlay->pixels[0][y * overlay->pitches[0] + x] =
                y < h / 4 ? bars[x * 8 / w][0] : static_cast<Uint8>(16 + x * 219 / (w - 1));
    for (int y = 0; y < ch; ++y)
        for (int x = 0; x < cw; ++x)
        {
            // With ch / 4 = 30 of 120 chroma rows, the chroma bars cover the same 60 of 240
            // picture rows as the luma bars.
            const bool bar = y < ch / 4;
            // U ramps down the picture from 0 to 255, and V ramps across it from 255 to 0, so
            // every chroma pair in the body occurs somewhere.
            uPlane[y * overlay->pitches[yv12 ? 2 : 1] + x] =
                bar ? bars[x * 8 / cw][1] : static_cast<Uint8>(y * 255 / (ch - 1));
            vPlane[y * overlay->pitches[yv12 ? 1 : 2] + x] =
                bar ? bars[x * 8 / cw][2] : static_cast<Uint8>(255 - x * 255 / (cw - 1));
        }
    SDL_UnlockYUVOverlay(overlay);
}

Uint32 ReadPixel(const SDL_Surface* surface, int x, int y)
{
    // Each row is pitch bytes long, which can exceed w * BytesPerPixel.
    const Uint8* p =
        static_cast<const Uint8*>(surface->pixels) + y * surface->pitch + x * surface->format->BytesPerPixel;
    switch (surface->format->BytesPerPixel)
    {
    case 2:
        return *reinterpret_cast<const Uint16*>(p);
    case 3:
        // Three-byte pixels are assembled byte by byte, lowest address as lowest byte, so no
        // unaligned four-byte read runs past the row.
        return p[0] | p[1] << 8 | p[2] << 16;
    default:
        return *reinterpret_cast<const Uint32*>(p);
    }
}

// Pixels are stored row-major at y * w + x, the indexing FirstMismatch expects.
std::vector<Rgb> Snapshot(SDL_Surface* surface)
{
    std::vector<Rgb> pixels;
    pixels.reserve(surface->w * surface->h);
    for (int y = 0; y < surface->h; ++y)
        for (int x = 0; x < surface->w; ++x)
        {
            Uint8 r, g, b;
            SDL_GetRGB(ReadPixel(surface, x, y), surface->format, &r, &g, &b);
            pixels.push_back({r, g, b});
        }
    return pixels;
}

SDL_Overlay* MakeOverlay(Uint32 format, SDL_Surface* display, bool simd)
{
    // The variable is read only while the overlay is created. It is cleared right after, so later
    // overlays don't pick up the choice.
    SDL_putenv(const_cast<char*>(simd ? "SDL_VIDEO_YUV_SIMD=1" : "SDL_VIDEO_YUV_SIMD=0"));
    SDL_Overlay* overlay = SDL_CreateYUVOverlay(kOverlayWidth, kOverlayHeight, format, display);
    SDL_putenv(const_cast<char*>("SDL_VIDEO_YUV_SIMD="));
    if (overlay)
        FillPattern(overlay);
    return overlay;
}

// Draws the overlay into rect on a cleared display and reads it back.
std::vector<Rgb> Draw(SDL_Overlay* overlay, SDL_Surface* display, SDL_Rect rect)
{
    // Clearing the display first means both snapshots hold 0 outside the rect. This lets the whole
    // display be compared, not just the target area.
    SDL_FillRect(display, nullptr, 0);
    EXPECT_EQ(SDL_DisplayYUVOverlay(overlay, &rect), 0) << SDL_GetError();
    return Snapshot(display);
}

struct Mismatch
{
    // x = -1 means no mismatch was found; the test checks m.x < 0.
    int x = -1, y = -1;
    Rgb expected{}, actual{};
};

// The first pixel whose channels all differ by more than tolerance from
// the reference's at the same place, or, with slack, from every reference
// pixel around it (both stretches sample points, their phases may differ by
// a pixel).
Mismatch FirstMismatch(const std::vector<Rgb>& reference, const std::vector<Rgb>& actual, int width, int height,
                       int tolerance, int slack)
{
    // A pair is close only when all three channels are within tolerance. A pixel fails when no
    // candidate is close in that sense.
    const auto close = [&](const Rgb& a, const Rgb& b) {
        return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
    };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const Rgb& pixel = actual[y * width + x];
            bool found = false;
            // slack 0 checks only the same position, while slack 1 checks the 3x3 block, clipped
            // at the display's edges. The search stops at the first close candidate.
            for (int dy = -slack; dy <= slack && !found; ++dy)
                for (int dx = -slack; dx <= slack && !found; ++dx)
                {
                    const int rx = x + dx, ry = y + dy;
                    found = rx >= 0 && ry >= 0 && rx < width && ry < height && close(reference[ry * width + rx], pixel);
                }
            if (!found)
                return {x, y, reference[y * width + x], pixel};
        }
    return {};
}

class SdlOverlaySimd : public ::testing::Test
{
protected:
    // SDL_WINDOWID must be set before SDL_Init so SDL draws into HostWindow. The screen surface is
    // shared by every test in the suite, and the test re-checks it because an ASSERT here only
    // leaves it null.
    static void SetUpTestSuite()
    {
        char windowId[64];
        snprintf(windowId, sizeof windowId, "SDL_WINDOWID=%llu",
                 static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(HostWindow())));
        SDL_putenv(windowId);
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_NOPARACHUTE), 0) << SDL_GetError();
        s_pScreen = SDL_SetVideoMode(kScreenWidth, kScreenHeight, 0, SDL_HWSURFACE | SDL_NOFRAME);
        ASSERT_NE(s_pScreen, nullptr) << SDL_GetError();
    }
    static void TearDownTestSuite()
    {
        // Clearing SDL_WINDOWID after SDL_Quit keeps it from reaching any later SDL_Init in this
        // process.
        SDL_Quit();
        SDL_putenv(const_cast<char*>("SDL_WINDOWID="));
    }

    static SDL_Surface* s_pScreen;
};

SDL_Surface* SdlOverlaySimd::s_pScreen = nullptr;

struct SurfaceFormat
{
    const char* name;
    int bits; // 0: the window's own surface
    Uint32 rmask, gmask, bmask;
    int tolerance; // per channel, on the 0-255 scale
};

} // namespace

TEST_F(SdlOverlaySimd, DrawsWhatSdlsOwnConversionDraws)
{
    ASSERT_NE(s_pScreen, nullptr);
    // Each bit depth is tested with red in the high and in the low bytes, so the channel order of
    // both conversion paths is exercised.
    const SurfaceFormat formats[] = {
        {"window surface", 0, 0, 0, 0, 3},
        {"32-bit RGB", 32, 0xFF0000, 0x00FF00, 0x0000FF, 3},
        {"32-bit BGR", 32, 0x0000FF, 0x00FF00, 0xFF0000, 3},
        {"24-bit RGB", 24, 0xFF0000, 0x00FF00, 0x0000FF, 3},
        {"24-bit BGR", 24, 0x0000FF, 0x00FF00, 0xFF0000, 3},
    };
    struct Target
    {
        const char* name;
        SDL_Rect rect;
        int slack; // pixels
    };
    // The even targets map pixel centres identically in both stretches, so they get no slack. The
    // uneven ones may sample a neighbouring source pixel.
    const Target targets[] = {
        {"own size", {0, 0, kOverlayWidth, kOverlayHeight}, 0},
        {"own size, offset", {17, 9, kOverlayWidth, kOverlayHeight}, 0},
        {"twice the size", {0, 0, 2 * kOverlayWidth, 2 * kOverlayHeight}, 0},
        {"shrunk unevenly", {10, 20, 203, 131}, 1},
        {"enlarged unevenly", {0, 0, 517, 301}, 1},
        {"wider and lower", {3, 5, 600, 150}, 1},
    };
    for (const SurfaceFormat& format : formats)
    {
        // A format with bits of 0 draws into the window's own screen. The others are software
        // surfaces of the screen's size, freed at the end of each loop.
        SDL_Surface* display = format.bits
                                   ? SDL_CreateRGBSurface(SDL_SWSURFACE, kScreenWidth, kScreenHeight, format.bits,
                                                          format.rmask, format.gmask, format.bmask, 0)
                                   : s_pScreen;
        ASSERT_NE(display, nullptr) << format.name;
        for (Uint32 yuvFormat : {SDL_YV12_OVERLAY, SDL_IYUV_OVERLAY})
        {
            // Both overlays are created against the same display, so each path converts into that
            // display's format.
            SDL_Overlay* reference = MakeOverlay(yuvFormat, display, false);
            SDL_Overlay* simd = MakeOverlay(yuvFormat, display, true);
            ASSERT_TRUE(reference && simd) << format.name;
            for (const Target& target : targets)
            {
                SCOPED_TRACE(std::string(format.name) + ", " + target.name +
                             (yuvFormat == SDL_YV12_OVERLAY ? ", YV12" : ", IYUV"));
                const auto expected = Draw(reference, display, target.rect);
                // Draw returns a copy of the pixels, so expected keeps the reference picture even
                // after the display is redrawn here.
                const auto actual = Draw(simd, display, target.rect);
                const Mismatch m =
                    FirstMismatch(expected, actual, display->w, display->h, format.tolerance, target.slack);
                EXPECT_LT(m.x, 0) << "at " << m.x << "," << m.y << ": SDL drew " << m.expected.r << "," << m.expected.g
                                  << "," << m.expected.b << ", now " << m.actual.r << "," << m.actual.g << ","
                                  << m.actual.b;
                // libyuv fills the byte SDL leaves unused with 0xFF: the
                // comparison above really ran against the SIMD path.
                if (display->format->BytesPerPixel == 4)
                {
                    // unused holds the bits outside the colour masks. For example, 32-bit RGB has
                    // masks 0xFFFFFF and unused 0xFF000000. The pixel read lies inside the rect
                    // and comes from the SIMD overlay, which was drawn last.
                    const Uint32 unused = ~(display->format->Rmask | display->format->Gmask | display->format->Bmask);
                    EXPECT_EQ(ReadPixel(display, target.rect.x + 1, target.rect.y + 1) & unused, unused);
                }
            }
            SDL_FreeYUVOverlay(reference);
            SDL_FreeYUVOverlay(simd);
        }
        if (display != s_pScreen)
            SDL_FreeSurface(display);
    }
}
