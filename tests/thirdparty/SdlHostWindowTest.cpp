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

    HDC dc = GetDC(hwnd);
    COLORREF centre = GetPixel(dc, width / 2, height / 2);
    ReleaseDC(hwnd, dc);
    EXPECT_GE(GetRValue(centre), 200) << std::hex << centre;
    EXPECT_LE(GetGValue(centre), 50) << std::hex << centre;
    EXPECT_LE(GetBValue(centre), 50) << std::hex << centre;

    SDL_FreeYUVOverlay(overlay);
    SDL_Quit();
    EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrW(hwnd, GWLP_WNDPROC)), HostProc);
    DestroyWindow(hwnd);
}
