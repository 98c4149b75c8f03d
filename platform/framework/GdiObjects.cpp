/*
 * Loads bitmaps from the framework's resource module and makes fonts sized in points for the
 * screen's vertical resolution.
 */
#include "platform/framework/GdiObjects.h"

#include "platform/framework/WinApp.h"

BOOL CBitmap::LoadBitmap(UINT id)
{
    return Attach(::LoadBitmapW(GetResourceInstance(), MAKEINTRESOURCEW(id)));
}

BOOL CFont::CreatePointFont(int tenthsOfPoint, const wchar_t* faceName)
{
    HDC screen = ::GetDC(nullptr);
    LOGFONTW font = {};
    // At 96 dots per inch, 90 tenths gives MulDiv(90, 96, 720) = 12, so the height is -12; a
    // negative value asks for a character height rather than a cell height.
    font.lfHeight = -::MulDiv(tenthsOfPoint, ::GetDeviceCaps(screen, LOGPIXELSY), 720);
    ::ReleaseDC(nullptr, screen);
    lstrcpynW(font.lfFaceName, faceName, LF_FACESIZE);
    return CreateFontIndirect(&font);
}
