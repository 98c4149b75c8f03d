/*
 * A push button that paints a 16 x 16 icon over its standard face. OnPaint lets the default button
 * draw first, then draws the icon at a position worked out only while m_bRecalc is set. SetIcon
 * sets that flag, so the position follows the caption and size as they were at the first paint
 * after each SetIcon.
 */
#include "player/controls/XPButton.h"

namespace
{
const int kIconSize = 16;

int CaptionWidth(HWND button, HDC dc, const CString& caption)
{
    // Measured in the font the button draws its caption with.
    HFONT font = reinterpret_cast<HFONT>(SendMessageW(button, WM_GETFONT, 0, 0));
    // The old font is restored only if a font was selected. A button without WM_GETFONT's font is
    // measured in the DC's current font.
    HGDIOBJ oldFont = font ? SelectObject(dc, font) : nullptr;
    SIZE extent = {};
    GetTextExtentPoint32W(dc, caption, caption.GetLength(), &extent);
    if (oldFont)
        SelectObject(dc, oldFont);
    return extent.cx;
}
} // namespace

BEGIN_MESSAGE_TABLE(CXPButton, CButton)
    MSG_WM_PAINT(&CXPButton::OnPaint)
END_MESSAGE_TABLE()

void CXPButton::SetIcon(HICON icon)
{
    m_hIcon = icon;
    m_bRecalc = TRUE;
    Invalidate(TRUE);
}

void CXPButton::OnPaint()
{
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(m_hWnd, &paint);
    // The standard button is painted into this same paint DC first, so the icon lands on top of
    // its face and caption.
    DefWindowProc(WM_PAINT, reinterpret_cast<WPARAM>(dc), 0); // the standard button first

    if (m_bRecalc)
    {
        CString caption = GetWindowText();
        RECT window;
        GetWindowRect(&window);
        // The window rectangle is used, not the client rectangle, so the size includes any border.
        const int width = window.right - window.left;
        const int height = window.bottom - window.top;
        // The icon sits left of a centred caption with a 4-pixel shift: width 100 and caption 40
        // give (100 - 40 - 16) / 2 - 4 = 18. With an empty caption, width 100 gives 42.
        m_ptIcon.x = caption.IsEmpty() ? (width - kIconSize) / 2
                                       : (width - CaptionWidth(m_hWnd, dc, caption) - kIconSize) / 2 - 4;
        m_ptIcon.y = (height - kIconSize) / 2;
        m_bRecalc = FALSE;
    }
    // With no icon set, only the standard button is shown, though the position is still worked
    // out.
    if (m_hIcon)
        DrawIconEx(dc, m_ptIcon.x, m_ptIcon.y, m_hIcon, kIconSize, kIconSize, 0, nullptr, DI_NORMAL);
    EndPaint(m_hWnd, &paint);
}
