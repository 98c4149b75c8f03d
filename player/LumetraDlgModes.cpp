#include "player/LumetraDlg.h"

#include "core/Settings.h"
#include "engines/DVD.h"
#include "engines/Media.h"
#include "engines/VideoWindow.h"
#include "engines/VideoWindowSystem.h"
#include "platform/framework/ToolBarCtrl.h"
#include "player/controls/ImageButton.h"
#include "resources/resource.h"

#include <utility>

namespace
{
// Where the cursor was when mouse activity was last noted; the video window
// hides the cursor in full screen once it has rested long enough.
POINT g_ptLastCursorPos = {};

constexpr UINT kFrameChangeFlags = SWP_FRAMECHANGED | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE;
constexpr DWORD kTitleBarStyles = WS_CAPTION | WS_SYSMENU;

using Bar = CLumetraDlg::WindowBar;

// The compact view hides the status bar first and shows it last.
constexpr Bar kCompactHideOrder[] = {Bar::Status, Bar::Title, Bar::Menu, Bar::Tool, Bar::Position};
constexpr Bar kCompactShowOrder[] = {Bar::Title, Bar::Menu, Bar::Tool, Bar::Position, Bar::Status};

RECT NormalizedWindowRect(const CWnd& wnd)
{
    RECT rc = {};
    wnd.GetWindowRect(&rc);
    if (rc.left > rc.right)
        std::swap(rc.left, rc.right);
    if (rc.top > rc.bottom)
        std::swap(rc.top, rc.bottom);
    return rc;
}

void SizeControl(CWnd& control, int nWidth, int nHeight, UINT nExtraFlags = 0)
{
    control.SetWindowPos(nullptr, 0, 0, nWidth, nHeight, SWP_NOZORDER | SWP_NOMOVE | nExtraFlags);
}

// Saves the control's rectangle and shrinks it to nothing. A control that is
// collapsed already keeps the rectangle saved before: its real size.
void CollapseControl(CWnd* pControl, RECT& rcSaved)
{
    if (!pControl || !pControl->m_hWnd)
        return;
    const RECT rc = NormalizedWindowRect(*pControl);
    if (rc.right > rc.left || rc.bottom > rc.top)
        rcSaved = rc;
    SizeControl(*pControl, 0, 0);
}

void ExpandControl(CWnd* pControl, const RECT& rcSaved)
{
    if (pControl && pControl->m_hWnd)
        SizeControl(*pControl, rcSaved.right - rcSaved.left, rcSaved.bottom - rcSaved.top);
}
} // namespace

int& CLumetraDlg::BarSetting(WindowBar bar)
{
    switch (bar)
    {
    case WindowBar::Title:
        return m_pSettings->m_bTitleBar;
    case WindowBar::Menu:
        return m_pSettings->m_bMenuBar;
    case WindowBar::Tool:
        return m_pSettings->m_bToolBar;
    case WindowBar::Position:
        return m_pSettings->m_bPositionBar;
    case WindowBar::Status:
        break;
    }
    return m_pSettings->m_bStatusBar;
}

UINT CLumetraDlg::BarCommand(WindowBar bar)
{
    switch (bar)
    {
    case WindowBar::Title:
        return IDM_ANSICHT_TITLEBAR;
    case WindowBar::Menu:
        return IDM_ANSICHT_MENUBAR;
    case WindowBar::Tool:
        return IDM_ANSICHT_TOOLBAR;
    case WindowBar::Position:
        return IDM_ANSICHT_POSITIONSBAR;
    case WindowBar::Status:
        break;
    }
    return IDM_ANSICHT_STATUSBAR;
}

void CLumetraDlg::SetTitleBarStyles(bool bOn)
{
    ModifyStyle(bOn ? 0 : kTitleBarStyles, bOn ? kTitleBarStyles : 0);
    SetWindowPos(nullptr, 0, 0, 0, 0, kFrameChangeFlags);
}

// Shows or hides one bar without touching its setting.
void CLumetraDlg::ShowWindowBar(WindowBar bar, bool bShow)
{
    switch (bar)
    {
    case WindowBar::Title:
        SetTitleBarStyles(bShow);
        break;
    case WindowBar::Menu:
        ::SetMenu(m_hWnd, bShow ? m_pMenuBar : nullptr);
        break;
    case WindowBar::Tool:
        if (!m_pToolBar || !m_pToolBar->m_hWnd)
            break;
        if (bShow)
            SizeControl(*m_pToolBar, m_rcToolBar.right - m_rcToolBar.left, m_rcToolBar.bottom - m_rcToolBar.top,
                        SWP_SHOWWINDOW);
        else
        {
            m_rcToolBar = NormalizedWindowRect(*m_pToolBar);
            m_pToolBar->SetWindowPos(nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE);
        }
        break;
    case WindowBar::Position:
        if (bShow)
        {
            ExpandControl(&m_PositionSlider, m_rcPositionSlider);
            ExpandControl(&m_VolumeSlider, m_rcVolumeSlider);
            ExpandControl(m_pMuteButton.get(), m_rcMuteButton);
        }
        else
        {
            CollapseControl(&m_PositionSlider, m_rcPositionSlider);
            CollapseControl(&m_VolumeSlider, m_rcVolumeSlider);
            CollapseControl(m_pMuteButton.get(), m_rcMuteButton);
        }
        break;
    case WindowBar::Status:
        if (!m_StatusBar.m_hWnd)
            break;
        if (bShow)
        {
            ExpandControl(&m_StatusBar, m_rcStatusBar);
            m_StatusBar.ShowWindow(SW_SHOWNORMAL);
        }
        else
        {
            CollapseControl(&m_StatusBar, m_rcStatusBar);
            m_StatusBar.ShowWindow(SW_HIDE);
        }
        break;
    }
}

// The video area keeps its size; the window grows or shrinks by the bar.
void CLumetraDlg::ToggleWindowBar(WindowBar bar)
{
    if (IsZoomed(m_hWnd))
        OnAnsichtWiederherstellen();
    const RECT rcVideo = GetVideoRect();
    int& bSetting = BarSetting(bar);
    const bool bShow = !bSetting;
    ShowWindowBar(bar, bShow);
    CheckMenuItemBoth(bShow ? MF_CHECKED : MF_UNCHECKED, BarCommand(bar));
    bSetting = bShow ? 1 : 0;
    ResizeToVideoSize(rcVideo.right - rcVideo.left, rcVideo.bottom - rcVideo.top);
    RelayoutWindow();
}

// Compact view has every bar out of the way and their commands grayed: the
// keys do nothing there either.
void CLumetraDlg::ToggleWindowBarCommand(WindowBar bar)
{
    if (!m_pSettings->m_bCompactView)
        ToggleWindowBar(bar);
}

void CLumetraDlg::OnAnsichtTitlebar()
{
    ToggleWindowBarCommand(WindowBar::Title);
}

void CLumetraDlg::OnAnsichtMenubar()
{
    ToggleWindowBarCommand(WindowBar::Menu);
}

void CLumetraDlg::OnAnsichtToolbar()
{
    ToggleWindowBarCommand(WindowBar::Tool);
}

void CLumetraDlg::OnAnsichtPositionsbar()
{
    ToggleWindowBarCommand(WindowBar::Position);
}

void CLumetraDlg::OnAnsichtStatusbar()
{
    ToggleWindowBarCommand(WindowBar::Status);
}

// Hides every bar the user wants and grays the bar commands; leaving shows
// again exactly the bars whose settings are on, which the view never changes.
void CLumetraDlg::OnAnsichtVideopur()
{
    if (IsZoomed(m_hWnd))
        OnAnsichtWiederherstellen();
    const RECT rcVideo = GetVideoRect();
    const bool bEnter = !m_pSettings->m_bCompactView;
    CheckMenuItemBoth(bEnter ? MF_CHECKED : MF_UNCHECKED, IDM_ANSICHT_VIDEOPUR);
    for (WindowBar bar : bEnter ? kCompactHideOrder : kCompactShowOrder)
    {
        if (BarSetting(bar))
            ShowWindowBar(bar, !bEnter);
    }
    for (WindowBar bar : kCompactShowOrder)
        EnableMenuItemBoth(bEnter ? MF_GRAYED : MF_ENABLED, BarCommand(bar));
    m_pSettings->m_bCompactView = bEnter ? 1 : 0;
    ResizeToVideoSize(rcVideo.right - rcVideo.left, rcVideo.bottom - rcVideo.top);
    RelayoutWindow();
}

void CLumetraDlg::OnAnsichtMaximieren()
{
    if (!m_pMedia)
        return;
    // Maximising needs a caption; a window without one gets it back just for the step.
    if (m_pSettings->m_bCompactView || !m_pSettings->m_bTitleBar)
    {
        SetTitleBarStyles(true);
        ShowWindow(SW_SHOWMAXIMIZED);
        SetTitleBarStyles(false);
    }
    else
        ShowWindow(SW_SHOWMAXIMIZED);
    EnableMenuItemBoth(MF_ENABLED, IDM_ANSICHT_WIEDERHERSTELLEN);
    if (GetStyle() & WS_MAXIMIZEBOX)
        EnableMenuItemBoth(MF_GRAYED, IDM_ANSICHT_MAXIMIEREN);
}

void CLumetraDlg::OnAnsichtWiederherstellen()
{
    ShowWindow(SW_RESTORE);
    EnableMenuItemBoth(MF_GRAYED, IDM_ANSICHT_WIEDERHERSTELLEN);
    if ((GetStyle() & WS_MAXIMIZEBOX) && !m_bFullScreen)
        EnableMenuItemBoth(MF_ENABLED, IDM_ANSICHT_MAXIMIEREN);
}

void CLumetraDlg::OnAnsichtMinimieren()
{
    LeaveFullScreen();
    ShowWindow(SW_SHOWMINIMIZED);
}

void CLumetraDlg::OnAnsichtImmeroben()
{
    // The button shows the current state, its tip the action of the next click.
    const bool bOnTop = !m_pSettings->m_bAlwaysOnTop;
    CheckMenuItemBoth(bOnTop ? MF_CHECKED : MF_UNCHECKED, IDM_ANSICHT_IMMEROBEN);
    SetToolBarButtonImage(IDTBB_ONTOP, m_ToolBarButtons.GetImage(bOnTop ? L"OnTop" : L"NotOnTop"),
                          m_ToolBarButtons.GetText(bOnTop ? L"NotOnTop" : L"OnTop"));
    SetWindowPos(bOnTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    m_pSettings->m_bAlwaysOnTop = bOnTop ? 1 : 0;
}

void CLumetraDlg::EnterFullScreen()
{
    if (!m_pMedia || m_bFullScreen)
        return;
    // A display-mode change serves messages, which may close the engine.
    const unsigned int nGeneration = m_nEngineGeneration;
    m_pMedia->SetFullscreen(true);
    if (!IsEngineUnchanged(nGeneration))
        return;
    CheckMenuItemBoth(MF_CHECKED, IDM_ANSICHT_VOLLBILD);
    LayoutControlRow();
    m_bFullScreen = true;
}

void CLumetraDlg::LeaveFullScreen()
{
    if (!m_pMedia || !m_bFullScreen)
        return;
    m_bFullScreen = false;
    // The engine's way back may move the main window (a display mode
    // change); put it back where it was.
    RECT rc = {};
    GetWindowRect(&rc);
    m_pMedia->SetFullscreen(false);
    SetWindowPos(nullptr, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, SWP_NOZORDER);
    CheckMenuItemBoth(MF_UNCHECKED, IDM_ANSICHT_VOLLBILD);
    MoveVideoWindowToVideoArea();
    LayoutControlRow();
}

void CLumetraDlg::ToggleFullScreen()
{
    if (!m_pMedia || !m_pMedia->HasVideo())
        return;
    if (m_bFullScreen)
        LeaveFullScreen();
    else
        EnterFullScreen();
}

void CLumetraDlg::OnAnsichtVollbild()
{
    ToggleFullScreen();
}

void CLumetraDlg::NoteMouseActivity()
{
    POINT pt = {};
    if (!GetCursorPos(&pt))
        return;
    if (pt.x != g_ptLastCursorPos.x || pt.y != g_ptLastCursorPos.y)
    {
        g_dwLastMouseMove = VideoWindowSystem().GetTickCount();
        g_ptLastCursorPos = pt;
    }
}

void CLumetraDlg::OnLButtonDown(UINT, POINT)
{
    m_bLButtonDown = true;
    Default();
}

// A click is a button-up that follows a button-down in this window. On a DVD
// a click on a menu button presses it; on a picture it switches full screen;
// a click into a window without a picture asks for files to open.
void CLumetraDlg::OnLButtonUp(UINT, POINT point)
{
    if (m_bLButtonDown)
    {
        if (m_pDVD && !m_pDVD->IsNoButtonAtPosition(point))
            PlayDiscIfStopped(m_pDVD->ActivateAtPosition(point));
        else if (m_pMedia && (m_pDVD || m_pMedia->HasVideo()))
            ToggleFullScreen();
        else
            OnDateiOffnen();
    }
    m_bLButtonDown = false;
    Default();
}

void CLumetraDlg::OnMouseMove(UINT nFlags, POINT point)
{
    if (m_pMedia)
        NoteMouseActivity();
    if ((nFlags & MK_LBUTTON) && !m_bFullScreen)
    {
        // Drag the window by its client area. The system's move loop takes
        // the button-up, so the press can no longer end in a click.
        m_bLButtonDown = false;
        const DWORD dwPos = GetMessagePos();
        PostMessage(WM_NCLBUTTONDOWN, HTCAPTION, static_cast<LPARAM>(dwPos));
    }
    // A DVD menu button under the mouse is highlighted.
    if (m_pDVD && m_pDVD->GetButtonAtPosition(point) != 0)
    {
        m_pDVD->SelectAtPosition(point);
        ::SetCursor(m_hHandCursor);
    }
    Default();
}

void CLumetraDlg::OnRButtonDown(UINT, POINT)
{
    ShowContextMenu();
    Default();
}
