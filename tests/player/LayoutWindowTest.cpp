/*
 * Checks how the main window stacks its tool bar, video area, control row and status bar, using
 * the fixture's real modeless window. LayoutWindow adds two bar-height helpers and ExpectIdleRow,
 * which checks the 450 x 250 idle area and the row of position slider, volume slider and mute
 * button under it at a given top. The tests toggle bars through menu commands, open fake media of
 * a known size, push stored sizes through FitWindowToMedia and move the window to see what the
 * settings keep. Each test runs all its cases on one window.
 */
#include "tests/player/LayoutWindowFixture.h"

#include "platform/framework/ToolBarCtrl.h"
#include "player/CmdLineInfo.h"
#include "player/controls/ImageButton.h"

namespace
{
constexpr int kIdleWidth = 450;
constexpr int kIdleHeight = 250;

class LayoutWindow : public MainWindowFixture
{
protected:
    int ToolBarHeight() const { return HeightOf(dlg->m_pToolBar->m_hWnd); }
    int StatusHeight() const { return HeightOf(dlg->m_StatusBar); }

    // The idle area of 450 x 250 at videoTop, the control row right under it.
    void ExpectIdleRow(int nVideoTop, int nRowHeight)
    {
        // The control row starts where the idle area ends; with a 30-pixel tool bar on top, for
        // example, the row spans y = 280 to 302.
        const int y = nVideoTop + kIdleHeight;
        EXPECT_EQ(Str(dlg->GetVideoRect()), Str({0, nVideoTop, kIdleWidth, y}));
        if (nRowHeight == 0)
        {
            EXPECT_EQ(HeightOf(dlg->m_PositionSlider), 0);
            return;
        }
        // The row splits 450 pixels into a 347-pixel position slider, an 80-pixel volume slider
        // and a 23-pixel mute button, which ends exactly at the right edge.
        EXPECT_EQ(Str(ClientRectOf(dlg->m_PositionSlider)), Str({0, y, 347, y + nRowHeight}));
        EXPECT_EQ(Str(ClientRectOf(dlg->m_VolumeSlider)), Str({347, y, 427, y + nRowHeight}));
        EXPECT_EQ(Str(ClientRectOf(dlg->m_pMuteButton->m_hWnd)), Str({427, y, 450, y + nRowHeight}));
    }
};

// Without media every bar toggle keeps the idle area and changes the window
// by the bar alone; showing the bar again gives the first layout back.
TEST_F(LayoutWindow, EachBarHiddenAndShownAroundTheIdleArea)
{
    OpenWindow();
    const int nToolBar = ToolBarHeight();
    const int nStatus = StatusHeight();
    const int nRow = 22;
    ASSERT_GT(nToolBar, 0);
    ASSERT_GT(nStatus, 0);

    const SIZE client = ClientSize();
    const SIZE window = WindowSize();
    EXPECT_EQ(client.cx, kIdleWidth);
    // Client height is the idle area plus every bar stacked on it, e.g. 250 + 30 + 22 + 20 = 322
    // for a 30-pixel tool bar and a 20-pixel status bar.
    EXPECT_EQ(client.cy, kIdleHeight + nToolBar + nRow + nStatus);
    ExpectIdleRow(nToolBar, nRow);
    EXPECT_EQ(Str(ClientRectOf(dlg->m_pToolBar->m_hWnd)), Str({0, 0, kIdleWidth, nToolBar}));
    EXPECT_EQ(Str(ClientRectOf(dlg->m_StatusBar)), Str({0, client.cy - nStatus, kIdleWidth, client.cy}));

    // Title and menu bars lie outside the client area, so their shrink is 0 even though the outer
    // window still gets shorter; only the tool bar moves the video top, to 0.
    const struct
    {
        const char* name;
        UINT nCommand;
        int CSettings::*pSetting;
        int nClientShrink;
        int nVideoTop;
        int nRowHeight;
    } bars[] = {
        {"title bar", IDM_ANSICHT_TITLEBAR, &CSettings::m_bTitleBar, 0, nToolBar, nRow},
        {"menu bar", IDM_ANSICHT_MENUBAR, &CSettings::m_bMenuBar, 0, nToolBar, nRow},
        {"tool bar", IDM_ANSICHT_TOOLBAR, &CSettings::m_bToolBar, nToolBar, 0, nRow},
        {"position bar", IDM_ANSICHT_POSITIONSBAR, &CSettings::m_bPositionBar, nRow, nToolBar, 0},
        {"status bar", IDM_ANSICHT_STATUSBAR, &CSettings::m_bStatusBar, nStatus, nToolBar, nRow},
    };
    // Each bar is hidden and shown again on the same window, so a bar that fails to come back
    // spoils every later pass.
    for (const auto& bar : bars)
    {
        SCOPED_TRACE(bar.name);
        Command(bar.nCommand);
        // The menu bar and the context menu share the command, so both check marks must go with
        // the setting.
        EXPECT_EQ(settings.*bar.pSetting, 0);
        EXPECT_EQ(MenuBarState(bar.nCommand) & MF_CHECKED, 0u);
        EXPECT_EQ(ContextMenuState(bar.nCommand) & MF_CHECKED, 0u);
        EXPECT_EQ(ClientSize().cx, kIdleWidth);
        EXPECT_EQ(ClientSize().cy, client.cy - bar.nClientShrink);
        EXPECT_LT(WindowSize().cy, window.cy);
        ExpectIdleRow(bar.nVideoTop, bar.nRowHeight);

        // Showing the bar must restore the outer window to its exact first size, not just a size
        // that fits.
        Command(bar.nCommand);
        EXPECT_EQ(settings.*bar.pSetting, 1);
        EXPECT_NE(MenuBarState(bar.nCommand) & MF_CHECKED, 0u);
        EXPECT_NE(ContextMenuState(bar.nCommand) & MF_CHECKED, 0u);
        EXPECT_EQ(WindowSize().cx, window.cx);
        EXPECT_EQ(WindowSize().cy, window.cy);
        ExpectIdleRow(nToolBar, nRow);
    }
    EXPECT_TRUE(dlg->m_StatusBar.IsWindowVisible());
    EXPECT_EQ(Str(ClientRectOf(dlg->m_StatusBar)), Str({0, client.cy - nStatus, kIdleWidth, client.cy}));
}

// Docked at the bottom, the tool bar lies between the control row and the
// status bar, and the video area starts at the top of the client area.
TEST_F(LayoutWindow, ToolBarAtTheBottomSitsBetweenControlRowAndStatusBar)
{
    // Position 1 docks the tool bar at the bottom; it is set before OpenWindow so the new window
    // reads it.
    settings.m_nToolBarPos = 1;
    OpenWindow();
    const int nToolBar = ToolBarHeight();
    const int nStatus = StatusHeight();
    const SIZE client = ClientSize();
    EXPECT_EQ(client.cy, kIdleHeight + 22 + nToolBar + nStatus);
    EXPECT_EQ(dlg->GetTopToolBarHeight(), 0);
    ExpectIdleRow(0, 22);
    EXPECT_EQ(Str(ClientRectOf(dlg->m_pToolBar->m_hWnd)),
              Str({0, kIdleHeight + 22, kIdleWidth, kIdleHeight + 22 + nToolBar}));
    EXPECT_EQ(Str(ClientRectOf(dlg->m_StatusBar)), Str({0, client.cy - nStatus, kIdleWidth, client.cy}));

    // Hiding the bottom tool bar leaves the video top at 0 and only moves the status bar up by the
    // tool bar's height.
    Command(IDM_ANSICHT_TOOLBAR);
    EXPECT_EQ(ClientSize().cy, client.cy - nToolBar);
    ExpectIdleRow(0, 22);
    EXPECT_EQ(Str(ClientRectOf(dlg->m_StatusBar)),
              Str({0, client.cy - nToolBar - nStatus, kIdleWidth, client.cy - nToolBar}));
}

// With media the video area keeps its size when a bar goes, and the video
// window covers it; minimising lays nothing out, so custom zoom factors
// survive it.
TEST_F(LayoutWindow, VideoAreaKeepsItsSizeThroughBarTogglesAndMinimising)
{
    OpenWindow();
    // A 640 x 360 video gives a video area of exactly that size under the tool bar, which the
    // video window and the engine's area must match.
    OpenMedia(640, 360);
    const int nToolBar = ToolBarHeight();
    const int nStatus = StatusHeight();
    EXPECT_EQ(Str(dlg->GetVideoRect()), Str({0, nToolBar, 640, nToolBar + 360}));
    EXPECT_EQ(Str(ClientRectOf(g_hVideoWnd)), Str(dlg->GetVideoRect()));
    EXPECT_EQ(Str(media->m_rcVideoArea), Str(dlg->GetVideoRect()));
    // The position slider takes what the fixed controls leave: 640 - 80 - 23 = 537.
    EXPECT_EQ(Str(ClientRectOf(dlg->m_PositionSlider)), Str({0, nToolBar + 360, 537, nToolBar + 382}));
    const SIZE window = WindowSize();

    Command(IDM_ANSICHT_STATUSBAR);
    EXPECT_EQ(Str(dlg->GetVideoRect()), Str({0, nToolBar, 640, nToolBar + 360}));
    EXPECT_EQ(WindowSize().cy, window.cy - nStatus);
    EXPECT_EQ(Str(ClientRectOf(g_hVideoWnd)), Str(dlg->GetVideoRect()));
    Command(IDM_ANSICHT_STATUSBAR);
    EXPECT_EQ(WindowSize().cy, window.cy);

    media->SetVideoZoom(1.5, 1.25);
    Command(IDM_ANSICHT_MINIMIEREN);
    EXPECT_TRUE(dlg->IsIconic());
    dlg->ShowWindow(SW_RESTORE);
    Pump();
    EXPECT_EQ(g_nZoomMode, ZOOM_CUSTOM);
    EXPECT_DOUBLE_EQ(g_dZoomX, 1.5);
    EXPECT_DOUBLE_EQ(g_dZoomY, 1.25);
    // After the restore the video window covers the same 640 x 360 area it had before minimising.
    EXPECT_EQ(Str(ClientRectOf(g_hVideoWnd)), Str({0, nToolBar, 640, nToolBar + 360}));
}

// A stored size that no display can show (0 once collapsed the window for
// good, with the video area gone) gives way to the video's own size.
TEST_F(LayoutWindow, StoredSizeThatNoDisplayShowsGivesWayToTheVideosOwn)
{
    OpenWindow();
    OpenMedia(640, 360);
    const int nToolBar = ToolBarHeight();
    const struct
    {
        int nWidth;
        int nHeight;
        SIZE video;
    } cases[] = {
        {320, 180, {320, 180}}, // a size a display shows is used
        {0, 0, {640, 360}},     {0, 180, {640, 360}},      {0x7FFFFFFF, 0x7FFFFFFF, {640, 360}},
        {-5, -5, {640, 360}},   {100000, 180, {640, 360}},
    };
    for (const auto& c : cases)
    {
        // Shrinking the video first means a case that changes nothing cannot pass on the previous
        // case's result.
        dlg->ResizeToVideoSize(200, 100);
        settings.m_nWindowWidth = c.nWidth;
        settings.m_nWindowHeight = c.nHeight;
        // Only 320 x 180 is kept; zero, negative, the largest int and a 100000-pixel width all
        // fall back to the video's 640 x 360.
        dlg->FitWindowToMedia(true);
        Pump();
        EXPECT_EQ(Str(dlg->GetVideoRect()), Str({0, nToolBar, c.video.cx, nToolBar + c.video.cy}))
            << c.nWidth << " x " << c.nHeight;
        EXPECT_EQ(Str(ClientRectOf(g_hVideoWnd)), Str(dlg->GetVideoRect())) << c.nWidth << " x " << c.nHeight;
    }
}

// Positions: the window's own moves are remembered only once the window has
// started and only while on screen; "wndpos:" places it from a corner.
TEST_F(LayoutWindow, RemembersOnScreenMovesAndPlacesFromTheCommandLine)
{
    settings.m_bKeepWindowPos = 1;
    OpenWindow();
    // With m_bCommandLineOpened false, the move to 30,40 leaves the saved x untouched.
    dlg->m_bCommandLineOpened = false;
    dlg->SetWindowPos(nullptr, 30, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    const int nSavedX = settings.m_nWindowPosX;
    EXPECT_NE(nSavedX, 30);

    // Once started, the on-screen move to 120,80 is saved; the later move to x = -50 is not, so
    // 120,80 remains.
    dlg->m_bCommandLineOpened = true;
    dlg->SetWindowPos(nullptr, 120, 80, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    EXPECT_EQ(settings.m_nWindowPosX, 120);
    EXPECT_EQ(settings.m_nWindowPosY, 80);
    dlg->SetWindowPos(nullptr, -50, 90, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    EXPECT_EQ(settings.m_nWindowPosX, 120);
    EXPECT_EQ(settings.m_nWindowPosY, 80);

    CCmdLineInfo cmdLine(nullptr);
    dlg->m_pCmdLineInfo = &cmdLine;
    EXPECT_FALSE(dlg->PlaceWindowFromCommandLine());

    // A single number still reports success but leaves the window at x = -50, where the earlier
    // move put it.
    cmdLine.SetWndPos(L"100");
    EXPECT_TRUE(dlg->PlaceWindowFromCommandLine());
    RECT rc = {};
    dlg->GetWindowRect(&rc);
    EXPECT_EQ(rc.left, -50);

    cmdLine.SetWndPos(L"100,50");
    EXPECT_TRUE(dlg->PlaceWindowFromCommandLine());
    dlg->GetWindowRect(&rc);
    EXPECT_EQ(rc.left, 100);
    EXPECT_EQ(rc.top, 50);

    DEVMODEW mode = {};
    mode.dmSize = sizeof(mode);
    ASSERT_TRUE(EnumDisplaySettingsW(nullptr, ENUM_CURRENT_SETTINGS, &mode));
    // With rightbottom the offsets count back from the display's bottom-right; on 1024 x 768 the
    // window's top-left lands at 724, 568.
    cmdLine.SetWndPos(L"300,200,rightbottom");
    EXPECT_TRUE(dlg->PlaceWindowFromCommandLine());
    dlg->GetWindowRect(&rc);
    EXPECT_EQ(rc.left, static_cast<int>(mode.dmPelsWidth) - 300);
    EXPECT_EQ(rc.top, static_cast<int>(mode.dmPelsHeight) - 200);
    dlg->m_pCmdLineInfo = nullptr;

    // Centring halves the space the screen metrics leave around the window, with integer division.
    dlg->CenterWindowOnScreen();
    dlg->GetWindowRect(&rc);
    EXPECT_EQ(rc.left, (GetSystemMetrics(SM_CXSCREEN) - WindowSize().cx) / 2);
    EXPECT_EQ(rc.top, (GetSystemMetrics(SM_CYSCREEN) - WindowSize().cy) / 2);
}
} // namespace
