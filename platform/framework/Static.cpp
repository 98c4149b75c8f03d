/*
 * Creates a static control from the system WC_STATICW window class.
 */
#include "platform/framework/Static.h"

BOOL CStatic::Create(const wchar_t* text, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CreateEx(0, WC_STATICW, text, style, rect, parent, id);
}
