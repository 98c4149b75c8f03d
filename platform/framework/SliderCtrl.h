#pragma once

#include "platform/framework/Wnd.h"

// A track bar. Range and position are full 32-bit values: the range is set
// with the one-ended messages, never packed into 16-bit words.
class CSliderCtrl : public CWnd
{
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    int GetPos() const;
    void SetPos(int pos); // redraws; the track bar limits it to the range

    int GetRangeMin() const;
    int GetRangeMax() const;
    void SetRange(int min, int max, BOOL redraw = FALSE);

    void SetPageSize(int size);
    // Full 32-bit ends, like the range.
    void SetSelection(int start, int end, BOOL redraw = FALSE);
    void GetChannelRect(RECT* rect) const;
};
