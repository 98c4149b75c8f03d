/*
 * Works out and applies the main window's geometry. It measures the tool bar, the control row and
 * the status bar, plus the frame around the client area, and derives the video area from the
 * client size. It sizes the window around a wanted video size and places the position slider,
 * volume slider and mute button in a row under the video. RelayoutWindow is the main entry: with
 * video it sizes to the engine's video window, otherwise to the idle size. OnSize and OnMove keep
 * the video window and the saved position in step.
 */
#include "player/LumetraDlg.h"

#include "core/Settings.h"
#include "engines/DirectShow.h"
#include "engines/Media.h"
#include "platform/framework/ControlBars.h"
#include "platform/framework/ToolBarCtrl.h"
#include "player/CmdLineInfo.h"
#include "player/Displays.h"
#include "player/controls/ImageButton.h"

namespace
{
// Returns the outer size of a window; a null handle gives 0 x 0, so a control that was never
// created counts as zero high.
SIZE OuterSize(HWND hWnd)
{
    RECT rc = {};
    if (hWnd)
        GetWindowRect(hWnd, &rc);
    return {rc.right - rc.left, rc.bottom - rc.top};
}

void PlaceControl(CWnd& control, const RECT& rc)
{
    if (!control.m_hWnd)
        return;
    // A control in its place already keeps its picture.
    RECT rcNow = {};
    ::GetWindowRect(control.m_hWnd, &rcNow);
    ::MapWindowPoints(nullptr, ::GetParent(control.m_hWnd), reinterpret_cast<POINT*>(&rcNow), 2);
    if (::EqualRect(&rcNow, &rc))
        return;
    // Invalidate followed by UpdateWindow repaints the moved control at once instead of waiting
    // for a later paint.
    control.SetWindowPos(nullptr, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, SWP_NOZORDER);
    control.Invalidate();
    control.UpdateWindow();
}
} // namespace

int CLumetraDlg::GetToolBarHeight() const
{
    // A hidden tool bar counts as zero high, so hiding it through ShowWindowBar removes its height
    // from every layout.
    if (!m_pToolBar || !m_pToolBar->m_hWnd || !(m_pToolBar->GetStyle() & WS_VISIBLE))
        return 0;
    return OuterSize(m_pToolBar->m_hWnd).cy;
}

int CLumetraDlg::GetTopToolBarHeight() const
{
    // Only tool-bar position 0 sits above the video; any other position adds nothing at the top.
    return m_pSettings->m_nToolBarPos == 0 ? GetToolBarHeight() : 0;
}

BarHeights CLumetraDlg::MeasureBars() const
{
    // The control-row height is taken from the position slider alone.
    return {GetToolBarHeight(), m_pSettings->m_nToolBarPos == 0, OuterSize(m_PositionSlider.m_hWnd).cy,
            OuterSize(m_StatusBar.m_hWnd).cy};
}

SIZE CLumetraDlg::MeasureFrame() const
{
    RECT rcWindow = {};
    RECT rcClient = {};
    GetWindowRect(&rcWindow);
    GetClientRect(&rcClient);
    // The client rectangle starts at 0,0, so its right and bottom are its size. For example, a
    // window of 816 x 639 around a client area of 800 x 600 gives a frame of 16 x 39.
    return {(rcWindow.right - rcWindow.left) - rcClient.right, (rcWindow.bottom - rcWindow.top) - rcClient.bottom};
}

SIZE CLumetraDlg::GetClientSize() const
{
    RECT rcClient = {};
    GetClientRect(&rcClient);
    return {rcClient.right, rcClient.bottom};
}

SIZE CLumetraDlg::GetVideoAreaSize() const
{
    return VideoAreaSize(GetClientSize(), MeasureBars());
}

RECT CLumetraDlg::GetVideoRect() const
{
    return VideoAreaRect(GetClientSize(), MeasureBars());
}

RECT CLumetraDlg::GetEngineVideoRect() const
{
    return GetVideoRect();
}

// The size it has already is not set again: the system would lay the frame
// out anew, which is slow, for nothing.
void CLumetraDlg::SetWindowSize(SIZE size)
{
    RECT rc = {};
    ::GetWindowRect(m_hWnd, &rc);
    if (rc.right - rc.left == size.cx && rc.bottom - rc.top == size.cy)
        return;
    SetWindowPos(nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER);
}

void CLumetraDlg::SizeWindowAroundVideoArea(SIZE video)
{
    // Twice: a menu bar that wraps or unwraps at the new width changes the
    // frame, which only the second pass sees.
    for (int nPass = 0; nPass < 2; ++nPass)
        SetWindowSize(WindowSizeForVideoArea(video, MeasureBars(), MeasureFrame()));
}

void CLumetraDlg::ResizeToVideoSize(int nWidth, int nHeight)
{
    // Without media the window is not resized.
    if (m_pMedia)
        SizeWindowAroundVideoArea({nWidth, nHeight});
}

void CLumetraDlg::MoveVideoWindowToVideoArea()
{
    // The video area is stored on the engine first, and RestoreVideoWindowRect runs with that area
    // in place.
    m_pMedia->m_rcVideoArea = GetVideoRect();
    m_pMedia->RestoreVideoWindowRect();
}

void CLumetraDlg::RelayoutWindow()
{
    const BarHeights bars = MeasureBars();
    const SIZE frame = MeasureFrame();
    if (m_pMedia && m_pMedia->HasVideo())
    {
        // A maximised or full-screen window keeps its size; only the video window and the control
        // row are placed.
        if (!IsZoomed(m_hWnd) && !m_bFullScreen)
        {
            int nWidth = 0;
            int nHeight = 0;
            m_pMedia->GetVideoWindowSize(&nWidth, &nHeight);
            SetWindowSize(WindowSizeForVideoArea({nWidth, nHeight}, bars, frame));
            // After a single sizing pass, ResizeToVideoSize sizes twice more with fresh
            // measurements, which catches a menu bar that wrapped at the new width.
            ResizeToVideoSize(nWidth, nHeight);
        }
        MoveVideoWindowToVideoArea();
        LayoutControlRow();
        return;
    }

    // Without video, the window wraps the idle area of m_nIdleWidth x m_nIdleHeight.
    SetWindowSize(WindowSizeForVideoArea({m_nIdleWidth, m_nIdleHeight}, bars, frame));
    PlaceIdleControlRow();
}

// Under the idle area, every control as high as the position slider.
void CLumetraDlg::PlaceIdleControlRow()
{
    const BarHeights bars = MeasureBars();
    const int nRow = bars.nControlRow;
    // The row starts below the idle area plus any top tool bar.
    PlaceControlRow(LayoutControlRowRects(m_nIdleWidth, m_nIdleHeight + bars.TopToolBar(), {nRow, nRow, nRow},
                                          m_nVolumeSliderWidth, m_nToolBarButtonWidth));
}

void CLumetraDlg::LayoutControlRow()
{
    const SIZE video = GetVideoAreaSize();
    UpdateZoomStatus();
    // A missing mute button gives a height of 0.
    const ControlRowHeights heights = {OuterSize(m_PositionSlider.m_hWnd).cy, OuterSize(m_VolumeSlider.m_hWnd).cy,
                                       m_pMuteButton ? OuterSize(m_pMuteButton->m_hWnd).cy : 0};
    PlaceControlRow(LayoutControlRowRects(video.cx, GetTopToolBarHeight() + video.cy, heights, m_nVolumeSliderWidth,
                                          m_nToolBarButtonWidth));
}

void CLumetraDlg::PlaceControlRow(const ControlRowRects& row)
{
    PlaceControl(m_PositionSlider, row.rcPositionSlider);
    PlaceControl(m_VolumeSlider, row.rcVolumeSlider);
    if (m_pMuteButton)
        PlaceControl(*m_pMuteButton, row.rcMuteButton);
}

void CLumetraDlg::FitWindowToMedia(bool bUseSaved)
{
    // The saved size is the video size the last engine remembered; one that
    // no display can show (a damaged value) gives way to the video's own.
    const SIZE saved = {m_pSettings->m_nWindowWidth, m_pSettings->m_nWindowHeight};
    // A saved width of -1 means no size was stored.
    if (bUseSaved && saved.cx != -1 &&
        IsStoredVideoSizeShowable(saved, MeasureBars(), MeasureFrame(), GetDisplayRects()))
    {
        ResizeToVideoSize(saved.cx, saved.cy);
        return;
    }
    // Falls back to the source video size; OnAnsichtOriginal also leaves full screen and restores
    // a maximised window first.
    OnAnsichtOriginal();
}

void CLumetraDlg::OnAnsichtOriginal()
{
    LeaveFullScreen();
    if (IsZoomed(m_hWnd))
        OnAnsichtWiederherstellen();
    if (!m_pMedia)
        return;
    int nWidth = 0;
    int nHeight = 0;
    m_pMedia->GetSourceVideoSize(&nWidth, &nHeight);
    ResizeToVideoSize(nWidth, nHeight);
}

void CLumetraDlg::CenterWindowOnScreen()
{
    const SIZE window = OuterSize(m_hWnd);
    // Centres the window on the primary screen's metrics. For example, a 1920-pixel-wide screen
    // and an 800-pixel-wide window give x = 560.
    const int x = (GetSystemMetrics(SM_CXSCREEN) - window.cx) / 2;
    const int y = (GetSystemMetrics(SM_CYSCREEN) - window.cy) / 2;
    SetWindowPos(nullptr, x, y, 0, 0, SWP_NOZORDER | SWP_NOSIZE);
}

bool CLumetraDlg::PlaceWindowFromCommandLine()
{
    const WindowPosOption option = ParseWindowPosOption(m_pCmdLineInfo ? m_pCmdLineInfo->GetWndPos() : CString());
    // The result says whether the command line gave a position at all; an option that asks for no
    // move still counts as handled.
    if (!option.bHasValue)
        return false;
    if (!option.bMove)
        return true;

    POINT pt = option.pt;
    if (CornerNeedsDisplaySize(option.corner))
    {
        DEVMODEW mode = {};
        mode.dmSize = sizeof(mode);
        // If the display mode cannot be read, the point is used as given, without corner
        // adjustment.
        if (EnumDisplaySettingsW(nullptr, ENUM_CURRENT_SETTINGS, &mode))
        {
            const SIZE display = {static_cast<LONG>(mode.dmPelsWidth), static_cast<LONG>(mode.dmPelsHeight)};
            pt = ApplyWindowCorner(pt, option.corner, display);
        }
    }
    SetWindowPos(nullptr, pt.x, pt.y, 0, 0, SWP_NOZORDER | SWP_NOSIZE);
    return true;
}

void CLumetraDlg::OnSize(UINT nType, int, int)
{
    // Full screen is left first so the layout below works on the windowed size.
    if (m_bFullScreen)
        LeaveFullScreen();
    RepositionBars(m_hWnd, AFX_IDW_CONTROLBAR_FIRST, AFX_IDW_CONTROLBAR_LAST);
    Default();
    RepositionBars(m_hWnd, AFX_IDW_CONTROLBAR_FIRST, AFX_IDW_CONTROLBAR_LAST);
    // A minimised window has no client area: laying the video out for it
    // would zero the zoom factors, and custom factors would not come back.
    if (nType == SIZE_MINIMIZED)
        return;
    if (m_pMedia)
        MoveVideoWindowToVideoArea();
    LayoutControlRow();
}

void CLumetraDlg::OnMove(int, int)
{
    Default();
    // The renderer window learns that its owner moved.
    if (m_pDirectShow)
        m_pDirectShow->NotifyOwnerMove();
    // Positions are stored only after the first paint has set m_bCommandLineOpened, so moves
    // during start-up are not saved.
    if (!m_pSettings->m_bKeepWindowPos || !m_bCommandLineOpened)
        return;
    RECT rc = {};
    GetWindowRect(&rc);
    // Minimised and maximised windows sit at negative positions; keep the last real one.
    if (rc.left >= 0 && rc.top >= 0)
    {
        m_pSettings->m_nWindowPosX = rc.left;
        m_pSettings->m_nWindowPosY = rc.top;
    }
}

void CLumetraDlg::SetBackgroundColor(COLORREF crBackground)
{
    m_crBackground = crBackground;
    // The dialog owns the brush: the old one is deleted before a new one replaces it.
    if (m_hBackgroundBrush)
        DeleteObject(m_hBackgroundBrush);
    m_hBackgroundBrush = CreateSolidBrush(crBackground);
    if (m_pMedia)
        m_pMedia->SetBackgroundColor(crBackground);
}

HBRUSH CLumetraDlg::OnCtlColor(HDC hDC, HWND, UINT nCtlColor)
{
    // Default runs for every kind of control so its normal handling still happens. Only the dialog
    // background gets the custom brush, with a transparent text background.
    const HBRUSH hDefault = reinterpret_cast<HBRUSH>(Default());
    if (nCtlColor != CTLCOLOR_DLG)
        return hDefault;
    SetBkMode(hDC, TRANSPARENT);
    return m_hBackgroundBrush;
}
