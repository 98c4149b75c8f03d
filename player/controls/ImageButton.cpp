/*
 * An owner-drawn button that swaps between two image lists on hover and shows a tool tip. The tool
 * tip is created lazily, either by the first SetToolTipText (called from OnCreate with the text
 * given to the constructor) or by the first PreTranslateMessage, which relays mouse messages to
 * it. WindowProc flags hover on the first mouse move and starts a timer that clears the flag once
 * the cursor is outside the window. DrawItem then centres the chosen list's image in the client
 * area.
 */
#include "player/controls/ImageButton.h"

BEGIN_MESSAGE_TABLE(CImageButton, CButton)
    MSG_MESSAGE(WM_CREATE, &CImageButton::OnCreate)
    MSG_WM_SIZE(&CImageButton::OnSize)
END_MESSAGE_TABLE()

CImageButton::CImageButton(int image, CImageList* normalImages, CImageList* hoverImages, const wchar_t* toolTip)
    : m_nImage(image),
      m_pNormalImages(normalImages),
      m_pHoverImages(hoverImages),
      m_strToolTip(toolTip)
{
}

void CImageButton::SetImage(int image)
{
    m_nImage = image;
    // Invalidating is what makes DrawItem run again with the new index.
    Invalidate(TRUE);
}

void CImageButton::CreateToolTip()
{
    // The tool tip is created only once; every later call returns at once.
    if (m_ToolTip.m_hWnd)
        return;
    m_ToolTip.Create(this);
    m_ToolTip.Activate(TRUE);
}

void CImageButton::SetToolTipText(const wchar_t* text)
{
    m_strToolTip = text;
    CreateToolTip();
    // The tool is registered only on the first call. Later calls just replace its text.
    if (m_ToolTip.GetToolCount() == 0)
        m_ToolTip.AddTool(this, m_strToolTip, nullptr, kToolId);
    m_ToolTip.Activate(FALSE);
    m_ToolTip.UpdateTipText(m_strToolTip, this, kToolId);
    m_ToolTip.Activate(TRUE);
}

LRESULT CImageButton::OnCreate(WPARAM, LPARAM)
{
    // A -1 from the default handler means creation failed. In that case the tool tip is never set
    // up and the failure is passed on.
    if (Default() == -1)
        return -1;
    SetToolTipText(m_strToolTip);
    return 0;
}

void CImageButton::OnSize(UINT, int, int)
{
    Default();
}

BOOL CImageButton::PreTranslateMessage(MSG* msg)
{
    // Relaying needs the tool tip window, so a message that arrives before SetToolTipText still
    // creates it here.
    CreateToolTip();
    m_ToolTip.RelayEvent(msg);
    return CButton::PreTranslateMessage(msg);
}

LRESULT CImageButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Hover starts on the first mouse move only. Later moves leave the timer alone until the
    // cursor has been seen outside.
    if (message == WM_MOUSEMOVE && !m_bHover)
    {
        m_bHover = true;
        SetTimer(kHoverTimer, kHoverTimerMs);
        Invalidate(TRUE);
    }
    else if (message == WM_TIMER && wParam == kHoverTimer)
    {
        POINT cursor;
        RECT window;
        GetCursorPos(&cursor);
        GetWindowRect(&window);
        // GetCursorPos and GetWindowRect both use screen coordinates, so the test needs no
        // conversion.
        if (!PtInRect(&window, cursor))
        {
            m_bHover = false;
            KillTimer(kHoverTimer);
            Invalidate(TRUE);
        }
    }
    // Every message, including the timer tick, still reaches the base button.
    return CButton::WindowProc(message, wParam, lParam);
}

void CImageButton::DrawItem(DRAWITEMSTRUCT* item)
{
    // If either image list is missing, nothing is drawn, including in the normal state.
    if (!m_pNormalImages || !m_pHoverImages)
        return;
    IMAGEINFO info = {};
    // The size comes from the normal list only, so the hover image is drawn at that same size and
    // position.
    if (!m_pNormalImages->GetImageInfo(m_nImage, &info))
        return;
    const SIZE size = {info.rcImage.right - info.rcImage.left, info.rcImage.bottom - info.rcImage.top};
    RECT client;
    GetClientRect(&client);
    // For a 24 x 24 client and a 16 x 16 image, the image is drawn at (4, 4).
    const POINT at = {(client.right - size.cx) / 2, (client.bottom - size.cy) / 2};
    const CImageList* images = m_bHover ? m_pHoverImages : m_pNormalImages;
    images->DrawEx(item->hDC, m_nImage, at, size, CLR_DEFAULT, CLR_DEFAULT, ILD_NORMAL);
}
