/*
 * Hands the parent's reflected WM_DRAWITEM to DrawItem and leaves every other child notification
 * to the base window.
 */
#include "platform/framework/Button.h"

BOOL CButton::Create(const wchar_t* caption, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CreateEx(0, WC_BUTTONW, caption, style, rect, parent, id);
}

// The base draws nothing; an owner-drawn button needs a subclass that overrides this.
void CButton::DrawItem(DRAWITEMSTRUCT*)
{
}

BOOL CButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (message != WM_DRAWITEM)
        return CWnd::OnChildNotify(message, wParam, lParam, result);
    DrawItem(reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
    *result = TRUE;
    return TRUE;
}
