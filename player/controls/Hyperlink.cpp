/*
 * Turns a static control into a link. SetUrl makes it clickable, builds a bold underlined copy of
 * its current font and resizes the window to the caption drawn in that font. The parent's
 * WM_CTLCOLORSTATIC comes back through OnChildNotify to CtlColor, which sets blue text on the
 * button-face colour. A left click opens the stored address, and destruction deletes the font
 * after the default handling.
 */
#include "player/controls/Hyperlink.h"

#include "platform/framework/WinApp.h"
#include "resources/resource.h"

#include <shellapi.h>

BEGIN_MESSAGE_TABLE(CHyperlink, CStatic)
    MSG_WM_LBUTTONDOWN(&CHyperlink::OnLButtonDown)
    MSG_MESSAGE(WM_SETCURSOR, &CHyperlink::OnSetCursor)
    MSG_WM_DESTROY(&CHyperlink::OnDestroy)
END_MESSAGE_TABLE()

void CHyperlink::SetUrl(const wchar_t* url)
{
    // Without SS_NOTIFY, a static control lets mouse clicks fall through to the window below it,
    // so OnLButtonDown would never run.
    ModifyStyle(0, SS_NOTIFY);

    LOGFONTW description = {};
    HFONT current = GetFont();
    // When no font has been set, the stock GUI font is copied, so the link always has a
    // description to start from.
    GetObjectW(current ? static_cast<HGDIOBJ>(current) : GetStockObject(DEFAULT_GUI_FONT), sizeof(description),
               &description);
    description.lfUnderline = TRUE;
    description.lfWeight = FW_BOLD;
    m_Font.CreateFontIndirect(&description); // replaces the font of an earlier call
    SetFont(m_Font, TRUE);

    m_strUrl = url;

    // Measured in the link font: a window's fresh context holds the system
    // font, which would size the control for text it does not show.
    CString caption = GetWindowText();
    RECT measured = {};
    HDC dc = GetDC(m_hWnd);
    HGDIOBJ oldFont = SelectObject(dc, m_Font);
    // DT_CALCRECT only measures into `measured` and draws nothing. Without DT_WORDBREAK, the
    // caption is measured as a single line.
    DrawTextW(dc, caption, caption.GetLength(), &measured, DT_CALCRECT);
    SelectObject(dc, oldFont);
    ReleaseDC(m_hWnd, dc);
    // Only the size changes: SWP_NOMOVE keeps the control where the dialog placed it.
    SetWindowPos(nullptr, 0, 0, measured.right - measured.left, measured.bottom - measured.top,
                 SWP_NOMOVE | SWP_NOZORDER);
}

BOOL CHyperlink::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (message != WM_CTLCOLORSTATIC)
        return CStatic::OnChildNotify(message, wParam, lParam, result);
    *result = reinterpret_cast<LRESULT>(CtlColor(reinterpret_cast<HDC>(wParam)));
    // Returning TRUE marks the message as handled, and *result carries the brush the static paints
    // its background with.
    return TRUE;
}

HBRUSH CHyperlink::CtlColor(HDC dc)
{
    SetTextColor(dc, RGB(0, 0, 255));
    SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
    // The brush is made on the first colour request and then reused. Later changes to the system
    // colour reach the text background but not this brush.
    if (!m_Background.GetSafeHandle())
        m_Background.CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
    return m_Background;
}

void CHyperlink::OpenUrl()
{
    ShellExecuteW(m_hWnd, L"open", m_strUrl, nullptr, nullptr, SW_SHOWNORMAL);
}

void CHyperlink::OnLButtonDown(UINT, POINT)
{
    OpenUrl();
    // The default click handling still runs after the address is opened.
    Default();
}

LRESULT CHyperlink::OnSetCursor(WPARAM, LPARAM)
{
    SetCursor(LoadCursorW(GetResourceInstance(), MAKEINTRESOURCEW(IDC_HANDPOINT)));
    return TRUE;
}

void CHyperlink::OnDestroy()
{
    Default();
    // The font is deleted only after Default, so the window has finished with it before it goes
    // away.
    m_Font.DeleteObject();
}
