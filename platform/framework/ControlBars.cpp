#include "platform/framework/ControlBars.h"

#include <commctrl.h>

RECT RepositionBars(HWND hParent, UINT first, UINT last, BarLayout layout)
{
    RECT free = {};
    GetClientRect(hParent, &free);
    // GW_HWNDNEXT from the top child walks the children in creation order.
    for (HWND hBar = GetWindow(hParent, GW_CHILD); hBar; hBar = GetWindow(hBar, GW_HWNDNEXT))
    {
        const UINT id = static_cast<UINT>(GetDlgCtrlID(hBar));
        // The bar's own visibility: the parent may not be shown yet.
        if (id < first || id > last || !(GetWindowLongW(hBar, GWL_STYLE) & WS_VISIBLE))
            continue;
        RECT bar = {};
        GetWindowRect(hBar, &bar);
        const int height = bar.bottom - bar.top;
        const bool atBottom = (GetWindowLongW(hBar, GWL_STYLE) & CCS_BOTTOM) == CCS_BOTTOM;
        const int y = atBottom ? free.bottom - height : free.top;
        if (layout == BarLayout::Place)
            SetWindowPos(hBar, nullptr, free.left, y, free.right - free.left, height, SWP_NOZORDER | SWP_NOACTIVATE);
        if (atBottom)
            free.bottom -= height;
        else
            free.top += height;
    }
    return free;
}
