#include "player/controls/LumeSliderCtrl.h"

#include <algorithm>

BEGIN_MESSAGE_TABLE(CLumeSliderCtrl, CSliderCtrl)
    MSG_MESSAGE(WM_SETFOCUS, &CLumeSliderCtrl::OnSetFocus)
    MSG_WM_LBUTTONDOWN(&CLumeSliderCtrl::OnLButtonDown)
    MSG_WM_MOUSEMOVE(&CLumeSliderCtrl::OnMouseMove)
    MSG_WM_LBUTTONUP(&CLumeSliderCtrl::OnLButtonUp)
END_MESSAGE_TABLE()

bool CLumeSliderCtrl::SetPosFromPoint(POINT point)
{
    const int min = GetRangeMin();
    const int max = GetRangeMax();
    RECT channel = {};
    GetChannelRect(&channel);
    // The track bar reports its channel along the x axis for either orientation.
    const int length = channel.right - channel.left;
    if (length <= 0)
        return false; // no channel to point into (a slider of no width)
    const int coordinate = (GetStyle() & TBS_VERT) ? point.y : point.x;

    // Not clamped: a point before the channel's start gives a value below
    // min, which still counts as a change; the track bar limits what it
    // stores. Only the conversion is bounded, one step beyond each end.
    const double fraction = static_cast<double>(coordinate - channel.left) / length;
    const double exact = min + fraction * (static_cast<double>(max) - min) + 0.5;
    const double bounded = std::clamp(exact, static_cast<double>(min) - 1.0, static_cast<double>(max) + 1.0);
    const long long pos = static_cast<long long>(bounded); // toward zero

    if (pos == GetPos())
        return false;
    SetPos(static_cast<int>(std::clamp<long long>(pos, min, max)));
    return true;
}

LRESULT CLumeSliderCtrl::OnSetFocus(WPARAM, LPARAM)
{
    return 0; // no focus rectangle
}

void CLumeSliderCtrl::OnLButtonDown(UINT, POINT point)
{
    m_bTracking = 1;
    m_bMoved = 0;
    SetCapture(m_hWnd);
    SetFocus();
    if (SetPosFromPoint(point))
    {
        m_bMoved = 1;
        NotifyParent(TB_THUMBTRACK);
    }
}

void CLumeSliderCtrl::OnMouseMove(UINT, POINT point)
{
    if (!m_bTracking)
    {
        Default();
        return;
    }
    if (SetPosFromPoint(point))
    {
        m_bMoved = 1;
        NotifyParent(TB_THUMBTRACK);
    }
}

void CLumeSliderCtrl::OnLButtonUp(UINT, POINT point)
{
    if (!m_bTracking)
    {
        Default();
        return;
    }
    m_bTracking = 0;
    ReleaseCapture();
    if (SetPosFromPoint(point))
    {
        NotifyParent(TB_THUMBTRACK);
        m_bMoved = 1;
    }
    if (m_bMoved)
    {
        NotifyParent(TB_THUMBPOSITION);
        m_bMoved = 0;
    }
}

void CLumeSliderCtrl::NotifyParent(UINT code) const
{
    HWND parent = GetParent(m_hWnd);
    if (!parent)
        return;
    WPARAM wParam = MAKEWPARAM(code, static_cast<WORD>(GetPos()));
    ::PostMessageW(parent, WM_HSCROLL, wParam, reinterpret_cast<LPARAM>(m_hWnd));
}
