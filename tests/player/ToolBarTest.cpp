/*
 * Tests the toolbar on the suite's shared dialog, in the order set out below: its initial buttons,
 * states and tips, its recreation at the bottom with pictures, tips and states kept, and its
 * recreation while hidden. The helpers read a command's tooltip, a child's rectangle in dialog
 * client coordinates, and whether a button is truly enabled. Each test builds on the toolbar that
 * the previous test left.
 */
#include "tests/player/BarsTestWindow.h"

#include "platform/framework/ToolBarCtrl.h"

namespace
{

CString TipOf(CLumetraDlg& dialog, UINT nCommand)
{
    CString strTip;
    dialog.m_ToolTip.GetText(strTip, dialog.m_pToolBar.get(), nCommand);
    return strTip;
}

RECT ClientRectOf(CWnd& dialog, HWND hChild)
{
    RECT rc = {};
    GetWindowRect(hChild, &rc);
    // A RECT is laid out as two POINTs, so a count of 2 maps both corners from screen to client
    // coordinates.
    MapWindowPoints(nullptr, dialog.m_hWnd, reinterpret_cast<POINT*>(&rc), 2);
    return rc;
}

bool IsEnabled(CToolBarCtrl& toolBar, UINT nCommand)
{
    // A button counts as enabled only with TBSTATE_ENABLED set and TBSTATE_INDETERMINATE clear.
    return (toolBar.GetState(nCommand) & (TBSTATE_ENABLED | TBSTATE_INDETERMINATE)) == TBSTATE_ENABLED;
}

class ToolBar : public BarsWindowSuite
{
protected:
    // Dereferences the dialog's toolbar without a check. The first test asserts it exists before
    // any use.
    static CToolBarCtrl& toolBar() { return *dialog().m_pToolBar; }
};

// The tests below run in order on one window: at start, then moved to the
// bottom, then re-created while hidden.
TEST_F(ToolBar, StartsOnTopWithOnlyTheAlwaysUsableButtonsAvailableAndEnglishTips)
{
    ASSERT_NE(nullptr, dialog().m_pToolBar);
    EXPECT_EQ(22, toolBar().GetButtonCount());
    EXPECT_EQ(0, ClientRectOf(dialog(), toolBar().m_hWnd).top);

    const UINT available[] = {IDTBB_OPEN, IDTBB_LOOP, IDTBB_ONTOP, IDTBB_SHUTDOWN, IDTBB_QUIT, IDTBB_PLAYLIST};
    const UINT unavailable[] = {
        IDTBB_PREVTRACKCHAPTER, IDTBB_FASTBACKWARD,     IDTBB_PLAY,     IDTBB_PAUSE,  IDTBB_STOP,
        IDTBB_FASTFORWARD,      IDTBB_NEXTTRACKCHAPTER, IDTBB_ROOTMENU, IDTBB_RESUME, IDTBB_JUMPLASTPOSITION,
        IDTBB_CLIPPING,         IDTBB_SCREENSHOT};
    for (UINT nCommand : available)
        EXPECT_TRUE(IsEnabled(toolBar(), nCommand)) << nCommand;
    // Unavailable buttons carry exactly TBSTATE_INDETERMINATE and no other flag, so they are
    // greyed and not enabled.
    for (UINT nCommand : unavailable)
        EXPECT_EQ(TBSTATE_INDETERMINATE, toolBar().GetState(nCommand)) << nCommand;

    // Toggles show their state by picture and the next click's action by tip.
    const CToolBarButtons& keys = dialog().m_ToolBarButtons;
    EXPECT_EQ(keys.GetImage(L"NoLoop"), toolBar().GetButtonImage(IDTBB_LOOP));
    EXPECT_STREQ(L"Loop On", TipOf(dialog(), IDTBB_LOOP));
    EXPECT_EQ(keys.GetImage(L"NotOnTop"), toolBar().GetButtonImage(IDTBB_ONTOP));
    EXPECT_STREQ(L"\"Always On Top\" On", TipOf(dialog(), IDTBB_ONTOP));
    EXPECT_EQ(keys.GetImage(L"FillScreen"), toolBar().GetButtonImage(IDTBB_CLIPPING));
    EXPECT_STREQ(L"Open...", TipOf(dialog(), IDTBB_OPEN));
}

TEST_F(ToolBar, MovedToTheBottomKeepsPicturesTipsAndStates)
{
    const CToolBarButtons& keys = dialog().m_ToolBarButtons;
    // Changes the loop button by hand before recreation, so the checks below show that
    // CreateToolBar carries the picture, the tip and the root-menu state over.
    dialog().SetToolBarButtonImage(IDTBB_LOOP, keys.GetImage(L"Loop"), keys.GetText(L"NoLoop"));
    toolBar().SetState(IDTBB_ROOTMENU, TBSTATE_ENABLED);

    // Position 1 places the toolbar at the bottom. CreateToolBar rebuilds it from the setting, and
    // the button count stays at 22.
    s_window->settings.m_nToolBarPos = 1;
    dialog().CreateToolBar();

    EXPECT_EQ(22, toolBar().GetButtonCount());
    EXPECT_EQ(keys.GetImage(L"Loop"), toolBar().GetButtonImage(IDTBB_LOOP));
    EXPECT_STREQ(L"Loop Off", TipOf(dialog(), IDTBB_LOOP));
    EXPECT_STREQ(L"Open...", TipOf(dialog(), IDTBB_OPEN));
    EXPECT_TRUE(IsEnabled(toolBar(), IDTBB_ROOTMENU));
    EXPECT_EQ(TBSTATE_INDETERMINATE, toolBar().GetState(IDTBB_RESUME));

    // Between the control row and the status bar.
    const RECT rcToolBar = ClientRectOf(dialog(), toolBar().m_hWnd);
    const RECT rcStatus = ClientRectOf(dialog(), dialog().m_StatusBar.m_hWnd);
    EXPECT_TRUE(toolBar().GetStyle() & WS_VISIBLE);
    // At the bottom the toolbar's lower edge meets the status bar's top, and no height is reserved
    // above the video.
    EXPECT_EQ(rcStatus.top, rcToolBar.bottom);
    EXPECT_GT(rcToolBar.bottom - rcToolBar.top, 22);
    EXPECT_EQ(0, dialog().GetTopToolBarHeight());
}

TEST_F(ToolBar, HiddenToolBarStaysHiddenWhenMoved)
{
    // Hides the toolbar without moving or resizing it, so that the only change is WS_VISIBLE.
    toolBar().SetWindowPos(nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE);
    s_window->settings.m_nToolBarPos = 0;
    dialog().CreateToolBar();
    EXPECT_FALSE(toolBar().GetStyle() & WS_VISIBLE);
    EXPECT_STREQ(L"Loop Off", TipOf(dialog(), IDTBB_LOOP));

    toolBar().ShowWindow(SW_SHOW);
    // Relayout after showing is what puts the toolbar back at the top (client y 0); recreation
    // alone did not make it visible.
    dialog().RelayoutWindow();
    EXPECT_EQ(0, ClientRectOf(dialog(), toolBar().m_hWnd).top);
}

} // namespace
