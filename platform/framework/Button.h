#pragma once

#include "platform/framework/Wnd.h"

// A push button, check box or radio button. An owner-drawn button draws
// itself: the parent's WM_DRAWITEM for it arrives at DrawItem.
class CButton : public CWnd
{
public:
    BOOL Create(const wchar_t* caption, DWORD style, const RECT& rect, CWnd* parent, UINT id);

    virtual void DrawItem(DRAWITEMSTRUCT* item);

    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};
