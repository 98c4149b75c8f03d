/*
 * Wraps the track-bar control, sending one TBM_ message per call. Ranges and selections are set
 * end by end with the one-ended messages so that neither end is packed into a 16-bit word. Only
 * the second message of each pair passes the caller's redraw flag, so the control repaints at most
 * once.
 */
#include "platform/framework/SliderCtrl.h"

#include "platform/framework/CommonControls.h"

BOOL CSliderCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    // ICC_BAR_CLASSES is requested before CreateEx, because the track-bar class belongs to that
    // common-controls set.
    EnsureCommonControls(ICC_BAR_CLASSES);
    return CreateEx(0, TRACKBAR_CLASSW, L"", style, rect, parent, id);
}

int CSliderCtrl::GetPos() const
{
    return static_cast<int>(SendMessage(TBM_GETPOS));
}

void CSliderCtrl::SetPos(int pos)
{
    // wParam TRUE makes the track bar redraw at the new position.
    SendMessage(TBM_SETPOS, TRUE, pos);
}

int CSliderCtrl::GetRangeMin() const
{
    return static_cast<int>(SendMessage(TBM_GETRANGEMIN));
}

int CSliderCtrl::GetRangeMax() const
{
    return static_cast<int>(SendMessage(TBM_GETRANGEMAX));
}

void CSliderCtrl::SetRange(int min, int max, BOOL redraw)
{
    // TBM_SETRANGE packs both ends into 16-bit words; positions in
    // hundredths of a second pass 65535 after eleven minutes.
    SendMessage(TBM_SETRANGEMIN, FALSE, min);
    SendMessage(TBM_SETRANGEMAX, redraw, max);
}

void CSliderCtrl::SetPageSize(int size)
{
    SendMessage(TBM_SETPAGESIZE, 0, size);
}

void CSliderCtrl::GetChannelRect(RECT* rect) const
{
    SendMessage(TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(rect));
}

void CSliderCtrl::SetSelection(int start, int end, BOOL redraw)
{
    SendMessage(TBM_SETSELSTART, FALSE, start);
    SendMessage(TBM_SETSELEND, redraw, end);
}
