#pragma once

#include "platform/framework/SliderCtrl.h"

// A track bar that jumps to the clicked point and follows the mouse while
// the left button is held. It tells its parent with posted WM_HSCROLL
// notices: TB_THUMBTRACK while the position follows the mouse, one
// TB_THUMBPOSITION when the button is released after a change. The high
// word of a notice holds only the low 16 bits of the position, as the track
// bar's own notices do: parents read the position with GetPos.
class CLumeSliderCtrl : public CSliderCtrl
{
    DECLARE_MESSAGE_TABLE()

public:
    // Moves the thumb to the point (client coordinates); true when the
    // position changed.
    bool SetPosFromPoint(POINT point);

private:
    BYTE m_bTracking = 0; // the left button went down here; the mouse is captured
    BYTE m_bMoved = 0;    // the position changed during the current press

    LRESULT OnSetFocus(WPARAM wParam, LPARAM lParam);
    void OnLButtonDown(UINT flags, POINT point);
    void OnMouseMove(UINT flags, POINT point);
    void OnLButtonUp(UINT flags, POINT point);
    void NotifyParent(UINT code) const;
};
