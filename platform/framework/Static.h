#pragma once

#include "platform/framework/Wnd.h"

// A static text or picture control.
class CStatic : public CWnd
{
public:
    BOOL Create(const wchar_t* text, DWORD style, const RECT& rect, CWnd* parent, UINT id);
};
