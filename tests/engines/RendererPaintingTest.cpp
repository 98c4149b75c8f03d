/*
 * Tests that CRendererPainting paints only the part of a renderer window that lies outside the
 * picture, and asks the renderer to draw the picture itself. The window uses SilentProc, so
 * whatever Fill draws stays on screen until something else paints over it. Each check reads a
 * pixel through At, which first runs any painting still pending. CRepaintCounter counts the
 * references the painting object holds and the repaint requests it makes. Once the painting object
 * is gone, the window must have SilentProc back and must no longer paint the background.
 */
#include "engines/RendererPainting.h"
#include "platform/dvd/DvdPictureRepaint.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace
{

// Paints nothing, as Wine's video renderer's window: pictures are drawn
// into it from outside as they arrive.
LRESULT CALLBACK SilentProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    // Validating without drawing stops further WM_PAINT messages and leaves the pixels that Fill
    // drew in place.
    if (uMsg == WM_PAINT)
    {
        ::ValidateRect(hWnd, nullptr);
        return 0;
    }
    // Returning nonzero reports the background as erased, so nothing is erased at all.
    if (uMsg == WM_ERASEBKGND)
        return 1;
    return ::DefWindowProcW(hWnd, uMsg, wParam, lParam);
}

// Release only decrements the count and never deletes, because the object lives on the test's
// stack. refs starts at 1 for that owner, so any extra reference shows up as 2.
class CRepaintCounter : public IDvdPictureRepaint
{
public:
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        // Only the two listed interfaces are served. On E_NOINTERFACE, ppv is left as it was.
        if (riid != IID_IUnknown && riid != IID_IDvdPictureRepaint)
            return E_NOINTERFACE;
        *ppv = this;
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(++refs); }
    STDMETHODIMP_(ULONG) Release() override { return static_cast<ULONG>(--refs); }
    STDMETHODIMP RepaintPicture() override
    {
        ++repaints;
        return S_OK;
    }

    LONG refs = 1;
    int repaints = 0;
};

class RendererPaintingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = SilentProc;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        // On a second run in the same process, RegisterClassW fails because the class already
        // exists. Its result is ignored, and CreateWindowExW still finds the class registered
        // earlier with the same procedure.
        wc.lpszClassName = L"LumetraTestSilentRenderer";
        ::RegisterClassW(&wc);
        hParent = ::CreateWindowExW(0, wc.lpszClassName, L"renderer test", WS_POPUP | WS_VISIBLE, 0, 0, 320, 240,
                                    nullptr, nullptr, wc.hInstance, nullptr);
        // The child covers the parent's whole 320 x 240 client area, so every point the test reads
        // lies in the renderer window.
        hRenderer = ::CreateWindowExW(0, wc.lpszClassName, L"", WS_CHILD | WS_VISIBLE, 0, 0, 320, 240, hParent, nullptr,
                                      wc.hInstance, nullptr);
        // The old, larger menu, drawn all over the window.
        Fill(RECT{0, 0, 320, 240}, kGrey);
    }
    // Destroying the parent also destroys the child, so one call frees both windows.
    void TearDown() override { ::DestroyWindow(hParent); }

    void Fill(const RECT& rc, COLORREF colour) const
    {
        // Paints straight through a window DC, outside WM_PAINT, the way pictures arrive from
        // outside.
        const HDC hDC = ::GetDC(hRenderer);
        const HBRUSH hBrush = ::CreateSolidBrush(colour);
        ::FillRect(hDC, &rc, hBrush);
        ::DeleteObject(hBrush);
        ::ReleaseDC(hRenderer, hDC);
    }
    // UpdateWindow first, so any region the painting object invalidated is painted before the
    // pixel is read.
    COLORREF At(int x, int y) const
    {
        ::UpdateWindow(hRenderer);
        const HDC hDC = ::GetDC(hRenderer);
        const COLORREF colour = ::GetPixel(hDC, x, y);
        ::ReleaseDC(hRenderer, hDC);
        return colour;
    }

    static constexpr COLORREF kGrey = RGB(128, 128, 128);
    static constexpr COLORREF kBackground = RGB(0, 0, 255);
    HWND hParent = nullptr;
    HWND hRenderer = nullptr;
};

} // namespace

// The picture made smaller: all around it the background shows, the
// picture itself is left to the renderer and asked for again; given back,
// the window paints as before.
TEST_F(RendererPaintingTest, PaintsAroundThePictureAndAsksForIt)
{
    CRepaintCounter repaint;
    {
        // The constructor takes a reference on the repaint interface, moving refs from 1 to 2.
        CRendererPainting painting(hRenderer, &repaint, kBackground);
        EXPECT_EQ(repaint.refs, 2);
        // A centred 160 x 120 picture. Points (10,10) and (300,200) lie outside it and must turn
        // blue, while the centre keeps its grey.
        painting.SetPicture(RECT{80, 60, 240, 180});
        EXPECT_EQ(At(10, 10), kBackground);
        EXPECT_EQ(At(300, 200), kBackground);
        EXPECT_EQ(At(160, 120), kGrey) << "the picture is the renderer's to draw";
        EXPECT_GE(repaint.repaints, 1);

        // (100,80) lay inside the old picture (80..240, 60..180) but lies outside the new one
        // (120..200, 90..150), so that band must now be painted as background.
        painting.SetPicture(RECT{120, 90, 200, 150});
        EXPECT_EQ(At(100, 80), kBackground) << "what lay around the smaller picture stayed";
        EXPECT_EQ(At(160, 120), kGrey);

        painting.SetColour(RGB(0, 255, 0));
        EXPECT_EQ(At(10, 10), RGB(0, 255, 0));

        // No picture yet: the whole window is background.
        painting.SetPicture(RECT{});
        EXPECT_EQ(At(160, 120), RGB(0, 255, 0));
    }
    // Destroying the painting object releases its reference, bringing refs back to 1, and puts
    // SilentProc back.
    EXPECT_EQ(repaint.refs, 1);
    EXPECT_EQ(reinterpret_cast<WNDPROC>(::GetWindowLongPtrW(hRenderer, GWLP_WNDPROC)), &SilentProc);
    // Grey again and fully invalidated. With SilentProc restored, nothing paints blue or green, so
    // grey must stay.
    Fill(RECT{0, 0, 320, 240}, kGrey);
    ::InvalidateRect(hRenderer, nullptr, TRUE);
    EXPECT_EQ(At(10, 10), kGrey);
}
