// SDL 1.2 draws into a window of ours through SDL_WINDOWID. Our build of SDL
// must leave that window's procedure and the thread's message queue alone.
#include <gtest/gtest.h>
#include <windows.h>
#include <SDL.h>

#include <atomic>
#include <cstdlib>
#include <thread>

namespace
{

std::atomic<int> g_mouseDowns{0};
std::atomic<int> g_mouseMoves{0};
std::atomic<int> g_keyDowns{0};

LRESULT CALLBACK HostProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg)
    {
    case WM_LBUTTONDOWN:
        ++g_mouseDowns;
        return 0;
    case WM_MOUSEMOVE:
        ++g_mouseMoves;
        return 0;
    case WM_KEYDOWN:
        ++g_keyDowns;
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

HWND CreateHostWindow(int width, int height)
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = HostProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"SdlHostTestWindow";
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    RegisterClassW(&wc);
    HWND hwnd = CreateWindowExW(0, wc.lpszClassName, L"SDL host", WS_POPUP | WS_VISIBLE, 0, 0, width, height, nullptr,
                                nullptr, wc.hInstance, nullptr);
    UpdateWindow(hwnd);
    return hwnd;
}

void FillOverlay(SDL_Overlay* overlay, Uint8 y, Uint8 u, Uint8 v)
{
    SDL_LockYUVOverlay(overlay);
    // YV12 planes: Y, then V, then U.
    memset(overlay->pixels[0], y, overlay->pitches[0] * overlay->h);
    memset(overlay->pixels[1], v, overlay->pitches[1] * overlay->h / 2);
    memset(overlay->pixels[2], u, overlay->pitches[2] * overlay->h / 2);
    SDL_UnlockYUVOverlay(overlay);
}

void PumpMessages()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
    {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// What the host window shows at a point, read back from its device context.
COLORREF WindowPixel(HWND hwnd, int x, int y)
{
    HDC dc = GetDC(hwnd);
    const COLORREF colour = GetPixel(dc, x, y);
    ReleaseDC(hwnd, dc);
    return colour;
}

// Draws a flat overlay of the given size over the whole surface and
// returns what the window shows in its middle.
COLORREF ShowFlat(HWND hwnd, SDL_Surface* screen, int width, int height, Uint8 y, Uint8 u, Uint8 v)
{
    SDL_Overlay* overlay = SDL_CreateYUVOverlay(width, height, SDL_YV12_OVERLAY, screen);
    EXPECT_NE(overlay, nullptr) << SDL_GetError();
    if (!overlay)
        return CLR_INVALID;
    FillOverlay(overlay, y, u, v);
    SDL_Rect rect{0, 0, static_cast<Uint16>(screen->w), static_cast<Uint16>(screen->h)};
    EXPECT_EQ(SDL_DisplayYUVOverlay(overlay, &rect), 0) << SDL_GetError();
    SDL_FreeYUVOverlay(overlay);
    return WindowPixel(hwnd, screen->w / 2, screen->h / 2);
}

bool IsRed(COLORREF c)
{
    return GetRValue(c) >= 200 && GetGValue(c) <= 60 && GetBValue(c) <= 60;
}
bool IsBlue(COLORREF c)
{
    return GetRValue(c) <= 60 && GetGValue(c) <= 60 && GetBValue(c) >= 200;
}

} // namespace

TEST(SdlHostWindow, KeepsWindowProcedureAndQueueWhileDrawing)
{
    const int width = 160, height = 120;
    HWND hwnd = CreateHostWindow(width, height);
    ASSERT_NE(hwnd, nullptr);

    // A message waiting before SDL starts must still be ours afterwards.
    const UINT marker = WM_APP + 42;
    PostMessageW(hwnd, marker, 0, 0);

    char windowId[64];
    snprintf(windowId, sizeof windowId, "SDL_WINDOWID=%llu", (unsigned long long)(UINT_PTR)hwnd);
    SDL_putenv(windowId);
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_NOPARACHUTE), 0) << SDL_GetError();
    SDL_Surface* screen = SDL_SetVideoMode(width, height, 0, SDL_HWSURFACE | SDL_NOFRAME);
    ASSERT_NE(screen, nullptr) << SDL_GetError();

    EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrW(hwnd, GWLP_WNDPROC)), HostProc);
    MSG waiting;
    EXPECT_TRUE(PeekMessageW(&waiting, hwnd, marker, marker, PM_REMOVE)) << "SDL dispatched the host thread's queue";

    SDL_Overlay* overlay = SDL_CreateYUVOverlay(width, height, SDL_YV12_OVERLAY, screen);
    ASSERT_NE(overlay, nullptr) << SDL_GetError();
    FillOverlay(overlay, 82, 90, 240); // pure red in BT.601

    // Draw from another thread, as the video thread does, while the host gets input.
    std::atomic<bool> drawing{true};
    std::thread painter([&] {
        SDL_Rect dest{0, 0, (Uint16)width, (Uint16)height};
        while (drawing)
        {
            SDL_DisplayYUVOverlay(overlay, &dest);
            SDL_Delay(5);
        }
    });
    for (int i = 0; i < 20; ++i)
    {
        PostMessageW(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(10 + i, 10));
        SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 20));
        PostMessageW(hwnd, WM_KEYDOWN, VK_SPACE, 0);
        PumpMessages();
        Sleep(5);
    }
    Sleep(100);
    drawing = false;
    painter.join();

    EXPECT_EQ(g_mouseDowns.load(), 20);
    EXPECT_EQ(g_mouseMoves.load(), 20);
    EXPECT_EQ(g_keyDowns.load(), 20);

    const COLORREF centre = WindowPixel(hwnd, width / 2, height / 2);
    EXPECT_GE(GetRValue(centre), 200) << std::hex << centre;
    EXPECT_LE(GetGValue(centre), 50) << std::hex << centre;
    EXPECT_LE(GetBValue(centre), 50) << std::hex << centre;

    SDL_FreeYUVOverlay(overlay);
    SDL_Quit();
    EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrW(hwnd, GWLP_WNDPROC)), HostProc);
    DestroyWindow(hwnd);
}

// A player sets the same mode again on every resize and makes its overlay
// anew: our SDL keeps the window's bitmap and the overlay's pixels for that,
// and what reaches the window must not suffer.
TEST(SdlHostWindow, SameSizeModeAndOverlayReuseStillDraw)
{
    HWND hwnd = CreateHostWindow(320, 240);
    ASSERT_NE(hwnd, nullptr);
    SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    char windowId[64];
    snprintf(windowId, sizeof windowId, "SDL_WINDOWID=%llu", (unsigned long long)(UINT_PTR)hwnd);
    SDL_putenv(windowId);
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_NOPARACHUTE), 0) << SDL_GetError();

    SDL_Surface* screen = SDL_SetVideoMode(320, 240, 0, SDL_HWSURFACE | SDL_NOFRAME);
    ASSERT_NE(screen, nullptr) << SDL_GetError();
    void* const bitmap = screen->pixels;
    EXPECT_PRED1(IsRed, ShowFlat(hwnd, screen, 160, 120, 81, 90, 240));

    // The same size again: the bitmap stays, cleared, and draws.
    screen = SDL_SetVideoMode(320, 240, 0, SDL_HWSURFACE | SDL_NOFRAME);
    ASSERT_NE(screen, nullptr) << SDL_GetError();
    EXPECT_EQ(screen->pixels, bitmap);
    EXPECT_EQ(static_cast<const Uint32*>(screen->pixels)[120 * screen->pitch / 4 + 160] &
                  (screen->format->Rmask | screen->format->Gmask | screen->format->Bmask),
              0u);
    EXPECT_PRED1(IsBlue, ShowFlat(hwnd, screen, 160, 120, 41, 240, 110));

    // An overlay of the freed one's size takes its pixels; another size
    // gets its own, and both draw.
    SDL_Overlay* first = SDL_CreateYUVOverlay(160, 120, SDL_YV12_OVERLAY, screen);
    ASSERT_NE(first, nullptr);
    Uint8* const firstPixels = first->pixels[0];
    SDL_FreeYUVOverlay(first);
    SDL_Overlay* second = SDL_CreateYUVOverlay(160, 120, SDL_YV12_OVERLAY, screen);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->pixels[0], firstPixels);
    SDL_FreeYUVOverlay(second);
    EXPECT_PRED1(IsRed, ShowFlat(hwnd, screen, 96, 64, 81, 90, 240));

    // Another size makes a bitmap of its own.
    screen = SDL_SetVideoMode(200, 100, 0, SDL_HWSURFACE | SDL_NOFRAME);
    ASSERT_NE(screen, nullptr) << SDL_GetError();
    EXPECT_EQ(screen->w, 200);
    EXPECT_EQ(screen->h, 100);
    EXPECT_PRED1(IsBlue, ShowFlat(hwnd, screen, 160, 120, 41, 240, 110));

    SDL_Quit();
    SDL_putenv(const_cast<char*>("SDL_WINDOWID="));
    DestroyWindow(hwnd);
}
