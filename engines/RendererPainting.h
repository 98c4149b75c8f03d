#pragma once

#include <windows.h>

#include <memory>

struct IDvdPictureRepaint;

// Wine's video renderer draws each picture into its destination rectangle as
// the picture arrives and paints nothing else, ever: after a resize what lay
// around the new picture stays on the screen, and while the graph is paused
// so does what lay under it. The renderer's window is made to paint the rest
// of itself with the background colour and to ask for its picture again.
class CRendererPainting
{
public:
    // hRenderer: the renderer's window, of this process. pRepaint (may be
    // null) shows the picture again; it is held.
    CRendererPainting(HWND hRenderer, IDvdPictureRepaint* pRepaint, COLORREF crBackground);
    // Gives the window back its own procedure.
    ~CRendererPainting();
    CRendererPainting(const CRendererPainting&) = delete;
    CRendererPainting& operator=(const CRendererPainting&) = delete;

    // Where the picture lies in the renderer's window now: all of the window
    // is painted again.
    void SetPicture(const RECT& rcPicture);
    void SetColour(COLORREF crBackground);

    struct SState;

private:
    HWND m_hRenderer;
    std::shared_ptr<SState> m_pState;
};
