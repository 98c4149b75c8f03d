/*
 * Keeps the renderer's window painted outside the picture by swapping its window procedure for
 * PaintingProc, which fills the client area minus the picture rectangle with the background colour
 * and then asks the repaint interface to draw the picture again. Each handled window maps to a
 * shared SState in g_windows. The constructor registers that state before swapping the procedure,
 * so the first message routed to PaintingProc already finds it. The destructor restores the old
 * procedure before erasing the entry. SetPicture and SetColour change the state under its own
 * lock, then invalidate the window so the next WM_PAINT uses the new values.
 */
#include "engines/RendererPainting.h"

#include "platform/dvd/DvdPictureRepaint.h"

#include <map>
#include <mutex>

struct CRendererPainting::SState
{
    // Procedure in place before the swap; every message other than erase and paint is passed on to
    // it.
    WNDPROC pfnPrevious = nullptr;
    IDvdPictureRepaint* pRepaint = nullptr;
    std::mutex lock; // the renderer's window may belong to a thread of its own
    // Client coordinates; while it stays empty, the whole client area is filled with the
    // background colour.
    RECT rcPicture{};
    COLORREF crBackground = RGB(0, 0, 0);

    // Drops the reference the constructor took, once the last holder of this state is gone, which
    // may be a message still running in PaintingProc.
    ~SState()
    {
        if (pRepaint)
            pRepaint->Release();
    }
};

namespace
{

// The painted windows; a message being handled keeps its state alive while
// the window is given back.
std::mutex g_windowsLock;
std::map<HWND, std::shared_ptr<CRendererPainting::SState>> g_windows;

std::shared_ptr<CRendererPainting::SState> StateOf(HWND hWnd)
{
    std::lock_guard<std::mutex> lock(g_windowsLock);
    const auto found = g_windows.find(hWnd);
    return found != g_windows.end() ? found->second : nullptr;
}

void PaintAroundThePicture(HWND hWnd, CRendererPainting::SState& state)
{
    PAINTSTRUCT ps;
    const HDC hDC = ::BeginPaint(hWnd, &ps);
    RECT rcPicture;
    COLORREF crBackground;
    {
        // Copied under the lock, so the lock is not held while painting or calling the renderer.
        std::lock_guard<std::mutex> lock(state.lock);
        rcPicture = state.rcPicture;
        crBackground = state.crBackground;
    }
    RECT rcClient;
    ::GetClientRect(hWnd, &rcClient);
    const HRGN hAround = ::CreateRectRgnIndirect(&rcClient);
    const HRGN hPicture = ::CreateRectRgnIndirect(&rcPicture);
    ::CombineRgn(hAround, hAround, hPicture, RGN_DIFF);
    const HBRUSH hBrush = ::CreateSolidBrush(crBackground);
    ::FillRgn(hDC, hAround, hBrush);
    ::DeleteObject(hBrush);
    ::DeleteObject(hPicture);
    ::DeleteObject(hAround);
    ::EndPaint(hWnd, &ps);
    // The picture itself comes from the renderer, and only with a picture.
    RECT rcOverlap;
    // Asked for after EndPaint has validated the update region, and skipped when the invalidated
    // part misses the picture.
    if (state.pRepaint && ::IntersectRect(&rcOverlap, &ps.rcPaint, &rcPicture))
        state.pRepaint->RepaintPicture();
}

LRESULT CALLBACK PaintingProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    const std::shared_ptr<CRendererPainting::SState> state = StateOf(hWnd);
    if (!state)
        return ::DefWindowProcW(hWnd, uMsg, wParam, lParam);
    switch (uMsg)
    {
    case WM_ERASEBKGND:
        return 1; // painted with WM_PAINT, around the picture only
    case WM_PAINT:
        PaintAroundThePicture(hWnd, *state);
        return 0;
    default:
        // A window without state was handled above, so pfnPrevious here is the one saved for this
        // window.
        return ::CallWindowProcW(state->pfnPrevious, hWnd, uMsg, wParam, lParam);
    }
}

} // namespace

CRendererPainting::CRendererPainting(HWND hRenderer, IDvdPictureRepaint* pRepaint, COLORREF crBackground)
    : m_hRenderer(hRenderer),
      m_pState(std::make_shared<SState>())
{
    m_pState->pRepaint = pRepaint;
    if (pRepaint)
        pRepaint->AddRef();
    m_pState->crBackground = crBackground;
    if (!m_hRenderer)
        return;
    {
        std::lock_guard<std::mutex> lock(g_windowsLock);
        // Entered before the procedure swap, so messages arriving right after it find their state.
        g_windows[m_hRenderer] = m_pState;
    }
    m_pState->pfnPrevious = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrW(m_hRenderer, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&PaintingProc)));
    if (!m_pState->pfnPrevious)
    {
        // Not a window of ours to paint.
        std::lock_guard<std::mutex> lock(g_windowsLock);
        g_windows.erase(m_hRenderer);
        // A null handle makes the destructor and both setters skip all window work.
        m_hRenderer = nullptr;
        return;
    }
    ::InvalidateRect(m_hRenderer, nullptr, FALSE);
}

// The procedure goes back first, so no new message reaches PaintingProc once the entry is erased.
CRendererPainting::~CRendererPainting()
{
    if (!m_hRenderer)
        return;
    ::SetWindowLongPtrW(m_hRenderer, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pState->pfnPrevious));
    std::lock_guard<std::mutex> lock(g_windowsLock);
    g_windows.erase(m_hRenderer);
}

void CRendererPainting::SetPicture(const RECT& rcPicture)
{
    {
        std::lock_guard<std::mutex> lock(m_pState->lock);
        m_pState->rcPicture = rcPicture;
    }
    // FALSE is enough, since PaintingProc answers WM_ERASEBKGND itself and paints everything in
    // WM_PAINT.
    if (m_hRenderer)
        ::InvalidateRect(m_hRenderer, nullptr, FALSE);
}

void CRendererPainting::SetColour(COLORREF crBackground)
{
    {
        std::lock_guard<std::mutex> lock(m_pState->lock);
        m_pState->crBackground = crBackground;
    }
    if (m_hRenderer)
        ::InvalidateRect(m_hRenderer, nullptr, FALSE);
}
