#pragma once

#include "platform/framework/Wnd.h"

// A status bar control that the parent docks at the bottom (ControlBars.h).
// It is created at the height its font needs and never moves or sizes itself.
class CStatusBarCtrl : public CWnd
{
public:
    BOOL Create(DWORD style, CWnd* parent, UINT id);

    // Right edges of the parts; -1 runs a part to the end of the bar.
    BOOL SetParts(int count, const int* rightEdges);
    int GetParts() const;
    // type: 0, SBT_NOBORDERS, SBT_POPOUT ...
    BOOL SetText(const wchar_t* text, int part, int type = 0);
    CString GetText(int part) const;
};
