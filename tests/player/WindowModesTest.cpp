#include "tests/player/LayoutWindowFixture.h"

#include "platform/framework/ToolBarCtrl.h"

namespace
{
class WindowModes : public MainWindowFixture
{
protected:
    bool HasCaption() const { return (dlg->GetStyle() & WS_CAPTION) == WS_CAPTION; }
    bool InBothMenus(UINT nCommand, UINT nFlag) const
    {
        return (MenuBarState(nCommand) & nFlag) && (ContextMenuState(nCommand) & nFlag);
    }
    bool InNeitherMenu(UINT nCommand, UINT nFlag) const
    {
        return !(MenuBarState(nCommand) & nFlag) && !(ContextMenuState(nCommand) & nFlag);
    }
};

const UINT kBarCommands[] = {IDM_ANSICHT_TITLEBAR, IDM_ANSICHT_MENUBAR, IDM_ANSICHT_TOOLBAR, IDM_ANSICHT_POSITIONSBAR,
                             IDM_ANSICHT_STATUSBAR};

// The compact view hides every bar and grays their commands without touching
// their settings; leaving it shows exactly the bars whose settings are on.
TEST_F(WindowModes, CompactViewLeavesTheBarSettingsAlone)
{
    settings.m_bMenuBar = 0;
    settings.m_bStatusBar = 0;
    OpenWindow();
    ASSERT_EQ(GetMenu(dlg->m_hWnd), nullptr);
    const SIZE window = WindowSize();

    Command(IDM_ANSICHT_VIDEOPUR);
    EXPECT_EQ(settings.m_bCompactView, 1);
    EXPECT_TRUE(InBothMenus(IDM_ANSICHT_VIDEOPUR, MF_CHECKED));
    for (UINT nCommand : kBarCommands)
        EXPECT_TRUE(InBothMenus(nCommand, MF_GRAYED)) << nCommand;
    EXPECT_FALSE(HasCaption());
    EXPECT_FALSE(dlg->m_pToolBar->IsWindowVisible());
    EXPECT_EQ(HeightOf(dlg->m_PositionSlider), 0);
    EXPECT_EQ(ClientSize().cx, 450);
    EXPECT_EQ(ClientSize().cy, 250);
    EXPECT_EQ(settings.m_bTitleBar, 1);
    EXPECT_EQ(settings.m_bMenuBar, 0);
    EXPECT_EQ(settings.m_bToolBar, 1);
    EXPECT_EQ(settings.m_bPositionBar, 1);
    EXPECT_EQ(settings.m_bStatusBar, 0);

    Command(IDM_ANSICHT_VIDEOPUR);
    EXPECT_EQ(settings.m_bCompactView, 0);
    EXPECT_TRUE(InNeitherMenu(IDM_ANSICHT_VIDEOPUR, MF_CHECKED));
    for (UINT nCommand : kBarCommands)
        EXPECT_TRUE(InNeitherMenu(nCommand, MF_GRAYED)) << nCommand;
    EXPECT_TRUE(HasCaption());
    EXPECT_EQ(GetMenu(dlg->m_hWnd), nullptr);
    EXPECT_TRUE(dlg->m_pToolBar->IsWindowVisible());
    EXPECT_EQ(HeightOf(dlg->m_PositionSlider), 22);
    EXPECT_FALSE(dlg->m_StatusBar.IsWindowVisible());
    EXPECT_EQ(WindowSize().cx, window.cx);
    EXPECT_EQ(WindowSize().cy, window.cy);
}

// Maximise needs media; restore and the bar toggles bring the window back;
// a hidden title bar stays hidden through maximising. Minimise and always on
// top round trips.
TEST_F(WindowModes, MaximiseRestoreMinimiseAndAlwaysOnTopRoundTrips)
{
    OpenWindow();
    Command(IDM_ANSICHT_MAXIMIEREN);
    EXPECT_FALSE(IsZoomed(dlg->m_hWnd));

    OpenMedia(320, 240);
    const SIZE window = WindowSize();
    Command(IDM_ANSICHT_MAXIMIEREN);
    EXPECT_TRUE(IsZoomed(dlg->m_hWnd));
    EXPECT_TRUE(InNeitherMenu(IDM_ANSICHT_WIEDERHERSTELLEN, MF_GRAYED));
    Command(IDM_ANSICHT_WIEDERHERSTELLEN);
    EXPECT_FALSE(IsZoomed(dlg->m_hWnd));
    EXPECT_TRUE(InBothMenus(IDM_ANSICHT_WIEDERHERSTELLEN, MF_GRAYED));
    EXPECT_EQ(WindowSize().cx, window.cx);
    EXPECT_EQ(WindowSize().cy, window.cy);

    Command(IDM_ANSICHT_TITLEBAR);
    Command(IDM_ANSICHT_MAXIMIEREN);
    EXPECT_TRUE(IsZoomed(dlg->m_hWnd));
    EXPECT_FALSE(HasCaption());
    // A bar toggle restores first and keeps the video area.
    Command(IDM_ANSICHT_TITLEBAR);
    EXPECT_FALSE(IsZoomed(dlg->m_hWnd));
    EXPECT_TRUE(HasCaption());
    EXPECT_EQ(WindowSize().cx, window.cx);
    EXPECT_EQ(WindowSize().cy, window.cy);

    Command(IDM_ANSICHT_MINIMIEREN);
    EXPECT_TRUE(dlg->IsIconic());
    Command(IDM_ANSICHT_WIEDERHERSTELLEN);
    EXPECT_FALSE(dlg->IsIconic());
    EXPECT_EQ(WindowSize().cy, window.cy);

    // Wine leaves WS_EX_TOPMOST off a window that owns topmost tool tips,
    // so the mode is checked by its setting, menus and button.
    Command(IDM_ANSICHT_IMMEROBEN);
    EXPECT_EQ(settings.m_bAlwaysOnTop, 1);
    EXPECT_TRUE(InBothMenus(IDM_ANSICHT_IMMEROBEN, MF_CHECKED));
    EXPECT_EQ(dlg->m_pToolBar->GetButtonImage(IDTBB_ONTOP), dlg->m_ToolBarButtons.GetImage(L"OnTop"));
    Command(IDM_ANSICHT_IMMEROBEN);
    EXPECT_EQ(settings.m_bAlwaysOnTop, 0);
    EXPECT_TRUE(InNeitherMenu(IDM_ANSICHT_IMMEROBEN, MF_CHECKED));
    EXPECT_EQ(dlg->m_pToolBar->GetButtonImage(IDTBB_ONTOP), dlg->m_ToolBarButtons.GetImage(L"NotOnTop"));
}

// Full screen takes the video window out of the main window and brings it
// back over the video area with the main window where it was; any resize of
// the main window and minimising leave full screen too.
TEST_F(WindowModes, FullScreenInAndOutRestoresTheWindow)
{
    OpenWindow();
    OpenMedia(320, 240);
    RECT rcBefore = {};
    dlg->GetWindowRect(&rcBefore);
    const RECT rcVideo = dlg->GetVideoRect();

    media->bHasVideo = false;
    Command(IDM_ANSICHT_VOLLBILD);
    EXPECT_FALSE(dlg->m_bFullScreen);
    media->bHasVideo = true;

    Command(IDM_ANSICHT_VOLLBILD);
    EXPECT_TRUE(dlg->m_bFullScreen);
    EXPECT_TRUE(g_bFullscreen);
    EXPECT_EQ(GetParent(g_hVideoWnd), nullptr);
    EXPECT_TRUE(InBothMenus(IDM_ANSICHT_VOLLBILD, MF_CHECKED));

    Command(IDM_ANSICHT_VOLLBILD);
    EXPECT_FALSE(dlg->m_bFullScreen);
    EXPECT_FALSE(g_bFullscreen);
    EXPECT_EQ(GetParent(g_hVideoWnd), dlg->m_hWnd);
    EXPECT_TRUE(InNeitherMenu(IDM_ANSICHT_VOLLBILD, MF_CHECKED));
    RECT rcAfter = {};
    dlg->GetWindowRect(&rcAfter);
    EXPECT_EQ(Str(rcAfter), Str(rcBefore));
    EXPECT_EQ(Str(ClientRectOf(g_hVideoWnd)), Str(rcVideo));
    EXPECT_EQ(Str(media->m_rcVideoArea), Str(rcVideo));

    Command(IDM_ANSICHT_VOLLBILD);
    dlg->SetWindowPos(nullptr, 0, 0, 500, 400, SWP_NOMOVE | SWP_NOZORDER);
    Pump();
    EXPECT_FALSE(dlg->m_bFullScreen);
    EXPECT_FALSE(g_bFullscreen);
    EXPECT_EQ(Str(ClientRectOf(g_hVideoWnd)), Str(dlg->GetVideoRect()));

    Command(IDM_ANSICHT_VOLLBILD);
    Command(IDM_ANSICHT_MINIMIEREN);
    EXPECT_FALSE(g_bFullscreen);
    EXPECT_TRUE(dlg->IsIconic());
}

// A message box that answers itself once it is up.
INT_PTR RunSelfEndingMessageBox(HWND hOwner)
{
    const UINT_PTR nTimer = SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR, DWORD) {
        if (HWND hBox = FindWindowW(L"#32770", L"Topmost probe"))
            PostMessageW(hBox, WM_COMMAND, IDOK, 0);
    });
    const int nResult = MessageBoxW(hOwner, L"probe", L"Topmost probe", MB_OK);
    KillTimer(nullptr, nTimer);
    return nResult;
}

// True when hWnd stays above a plain window brought to the top after it:
// only a topmost window does.
bool StaysAboveANewWindow(HWND hWnd)
{
    HWND hPlain = CreateWindowExW(WS_EX_NOACTIVATE, L"STATIC", L"plain", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr,
                                  nullptr, nullptr);
    SetWindowPos(hPlain, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    bool bAbove = false;
    for (HWND h = GetWindow(hWnd, GW_HWNDNEXT); h; h = GetWindow(h, GW_HWNDNEXT))
        bAbove = bAbove || h == hPlain;
    DestroyWindow(hPlain);
    return bAbove;
}

// A dialog opened in full screen comes above the topmost video window; the
// windows it lifts on the way go back below once it has ended, so leaving
// full screen leaves no window topmost that "Always on top" does not name.
TEST_F(WindowModes, DialogInFullScreenLeavesTheMainWindowAsAlwaysOnTopSays)
{
    OpenWindow();
    OpenMedia(320, 240);
    dlg->ShowWindow(SW_SHOW);
    for (const int bAlwaysOnTop : {0, 1})
    {
        SCOPED_TRACE(bAlwaysOnTop);
        if (settings.m_bAlwaysOnTop != bAlwaysOnTop)
            Command(IDM_ANSICHT_IMMEROBEN);
        Command(IDM_ANSICHT_VOLLBILD);
        ASSERT_TRUE(dlg->m_bFullScreen);
        bool bLiftedMeanwhile = false;
        EXPECT_EQ(dlg->RunModalDialog([&] {
            const INT_PTR nResult = RunSelfEndingMessageBox(dlg->m_hWnd);
            // Activated again as the box ended, the main window came above the video.
            bLiftedMeanwhile = StaysAboveANewWindow(dlg->m_hWnd);
            return nResult;
        }),
                  IDOK);
        EXPECT_TRUE(bLiftedMeanwhile);
        EXPECT_TRUE(StaysAboveANewWindow(g_hVideoWnd)) << "the video window is still topmost";
        Command(IDM_ANSICHT_VOLLBILD);
        ASSERT_FALSE(dlg->m_bFullScreen);
        Pump();
        EXPECT_EQ(StaysAboveANewWindow(dlg->m_hWnd), bAlwaysOnTop != 0);
    }
    Command(IDM_ANSICHT_IMMEROBEN);
}

// A click is a button-up after a button-down in the window; a press that
// turns into a drag of the window is no click. Mouse movement is noted for
// the full-screen cursor.
TEST_F(WindowModes, ClickTogglesFullScreenAndDragMovesTheWindow)
{
    OpenWindow();
    OpenMedia(320, 240);
    const LPARAM lpPoint = MAKELPARAM(50, 60);

    dlg->SendMessage(WM_LBUTTONUP, 0, lpPoint);
    EXPECT_FALSE(dlg->m_bFullScreen);

    dlg->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, lpPoint);
    dlg->SendMessage(WM_LBUTTONUP, 0, lpPoint);
    EXPECT_TRUE(dlg->m_bFullScreen);
    dlg->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, lpPoint);
    dlg->SendMessage(WM_LBUTTONUP, 0, lpPoint);
    EXPECT_FALSE(dlg->m_bFullScreen);
    Pump();

    dlg->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, lpPoint);
    dlg->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(55, 60));
    MSG msg = {};
    ASSERT_TRUE(PeekMessageW(&msg, dlg->m_hWnd, WM_NCLBUTTONDOWN, WM_NCLBUTTONDOWN, PM_REMOVE));
    EXPECT_EQ(msg.wParam, static_cast<WPARAM>(HTCAPTION));
    dlg->SendMessage(WM_LBUTTONUP, 0, lpPoint);
    EXPECT_FALSE(dlg->m_bFullScreen);

    POINT pt = {};
    GetCursorPos(&pt);
    const POINT target = {pt.x + 7, pt.y + 3};
    SetCursorPos(target.x, target.y);
    // The pointer warp may take a moment to show under X.
    for (int i = 0; i < 100 && GetCursorPos(&pt) && (pt.x != target.x || pt.y != target.y); ++i)
    {
        Pump();
        Sleep(10);
    }
    videoState.system.dwNow = 5000;
    dlg->SendMessage(WM_MOUSEMOVE, 0, lpPoint);
    EXPECT_EQ(g_dwLastMouseMove, 5000u);
    videoState.system.dwNow = 6000;
    dlg->SendMessage(WM_MOUSEMOVE, 0, lpPoint);
    EXPECT_EQ(g_dwLastMouseMove, 5000u);
}

// The bar keys and commands do nothing in compact view, where their menu items
// are grayed: hiding a bar the view had already collapsed once kept its 0x0
// rectangle, and the bar never came back.
TEST_F(WindowModes, BarTogglesDoNothingInCompactViewAndNoBarLosesItsSize)
{
    OpenWindow();
    const SIZE window = WindowSize();
    Command(IDM_ANSICHT_VIDEOPUR);
    for (UINT nKey : {VK_F4, VK_F5, VK_F6, VK_F7, VK_F8})
        dlg->SendMessage(WM_PLAYER_KEYDOWN, nKey);
    for (UINT nCommand : kBarCommands)
        Command(nCommand);
    Pump();
    EXPECT_EQ(settings.m_bTitleBar, 1);
    EXPECT_EQ(settings.m_bMenuBar, 1);
    EXPECT_EQ(settings.m_bToolBar, 1);
    EXPECT_EQ(settings.m_bPositionBar, 1);
    EXPECT_EQ(settings.m_bStatusBar, 1);

    Command(IDM_ANSICHT_VIDEOPUR);
    EXPECT_EQ(HeightOf(dlg->m_PositionSlider), 22);
    EXPECT_GT(HeightOf(dlg->m_StatusBar), 0);
    EXPECT_TRUE(dlg->m_StatusBar.IsWindowVisible());
    EXPECT_EQ(WindowSize().cx, window.cx);
    EXPECT_EQ(WindowSize().cy, window.cy);

    // Out of compact view the keys toggle again, and a bar comes back at its size.
    dlg->SendMessage(WM_PLAYER_KEYDOWN, VK_F6);
    EXPECT_EQ(settings.m_bPositionBar, 0);
    EXPECT_EQ(HeightOf(dlg->m_PositionSlider), 0);
    dlg->SendMessage(WM_PLAYER_KEYDOWN, VK_F6);
    EXPECT_EQ(HeightOf(dlg->m_PositionSlider), 22);
}
} // namespace
