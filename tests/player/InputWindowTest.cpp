/*
 * Drives the player window's input path. Raw key and wheel messages go through
 * PreTranslateMessage, while player key messages are sent straight to the window. The fake DVD
 * engine, the menu bar and the settings are then checked. Consumed key messages come back as
 * WM_PLAYER_KEYDOWN or WM_PLAYER_KEYUP with their original codes, and pumping lets the window
 * handle them. CtrlKey presses Ctrl and a key but releases only Ctrl.
 */
#include "tests/player/DispatchWindowFixture.h"

#include <vector>

namespace
{

class InputWindowTest : public DispatchWindowFixture
{
protected:
    // Builds the message the queue would deliver, aimed at the dialog unless a child is given, and
    // returns whether the dialog consumed it.
    BOOL PreTranslate(UINT message, WPARAM wParam, LPARAM lParam, HWND hTarget = nullptr)
    {
        MSG msg = {hTarget ? hTarget : dlg->m_hWnd, message, wParam, lParam, 0, {0, 0}};
        return dlg->PreTranslateMessage(&msg);
    }

    void Key(UINT nKey)
    {
        // Sent rather than posted, so the handler has run on return; 0xC0000001 sets the
        // previous-state and transition bits of a release with a repeat count of 1.
        dlg->SendMessage(WM_PLAYER_KEYDOWN, nKey, 1);
        dlg->SendMessage(WM_PLAYER_KEYUP, nKey, 0xC0000001);
    }

    void CtrlKey(UINT nKey)
    {
        dlg->SendMessage(WM_PLAYER_KEYDOWN, VK_CONTROL, 1);
        dlg->SendMessage(WM_PLAYER_KEYDOWN, nKey, 1);
        // Only Ctrl is released; the arrow's own release is never sent.
        dlg->SendMessage(WM_PLAYER_KEYUP, VK_CONTROL, 0xC0000001);
    }
};

TEST_F(InputWindowTest, KeyPressesAreConsumedAndComeBackAsPlayerKeys)
{
    OpenWindow();
    Pump();

    // From a child window too (here the position slider).
    EXPECT_TRUE(PreTranslate(WM_KEYDOWN, 'X', 0x2D0001, dlg->m_PositionSlider.m_hWnd));
    // Takes the re-posted key from the queue; both wParam and lParam come back unchanged.
    MSG posted = {};
    ASSERT_TRUE(PeekMessageW(&posted, dlg->m_hWnd, WM_PLAYER_KEYDOWN, WM_PLAYER_KEYDOWN, PM_REMOVE));
    EXPECT_EQ(posted.wParam, static_cast<WPARAM>('X'));
    EXPECT_EQ(posted.lParam, 0x2D0001);

    // The release comes back the same way.
    EXPECT_TRUE(PreTranslate(WM_KEYUP, 'X', 0xC02D0001));
    ASSERT_TRUE(PeekMessageW(&posted, dlg->m_hWnd, WM_PLAYER_KEYDOWN, WM_PLAYER_KEYUP, PM_REMOVE));
    EXPECT_EQ(posted.message, static_cast<UINT>(WM_PLAYER_KEYUP));
    EXPECT_EQ(posted.wParam, static_cast<WPARAM>('X'));

    // System keys keep their meaning: nothing is re-posted.
    PreTranslate(WM_SYSKEYDOWN, VK_F4, 0x20000001);
    EXPECT_FALSE(PeekMessageW(&posted, dlg->m_hWnd, WM_PLAYER_KEYDOWN, WM_PLAYER_KEYUP, PM_REMOVE));

    // Wheels are consumed with and without media.
    EXPECT_TRUE(PreTranslate(WM_MOUSEWHEEL, MAKEWPARAM(0, 60), 0));
    EXPECT_TRUE(PreTranslate(WM_MOUSEHWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), 0));
}

TEST_F(InputWindowTest, DvdKeysDriveTheNavigatorOnlyWithTheirModifiers)
{
    OpenWindow();
    FakeDvd& engine = OpenDvd();

    // Enter activates the current button, and each Ctrl chord selects the neighbouring button in
    // its direction.
    Key(VK_RETURN);
    CtrlKey(VK_LEFT);
    CtrlKey(VK_UP);
    CtrlKey(VK_RIGHT);
    CtrlKey(VK_DOWN);
    EXPECT_EQ(engine.nButtonActivations, 1);
    EXPECT_EQ(engine.relativeButtons, (std::vector<DVD_RELATIVE_BUTTON>{DVD_Relative_Left, DVD_Relative_Upper,
                                                                        DVD_Relative_Right, DVD_Relative_Lower}));
    // Every CtrlKey released Ctrl, so the window no longer counts it as held.
    EXPECT_FALSE(dlg->m_bCtrlDown);

    Key(VK_LEFT); // without Ctrl: the zoom, not the menu buttons
    // Still four entries: the plain arrow selected no button.
    EXPECT_EQ(engine.relativeButtons.size(), 4u);
}

// Ctrl, a key and both releases queued at once, as a busy window takes
// them: Ctrl applies to the key and is released afterwards.
TEST_F(InputWindowTest, QueuedCtrlKeyIsTakenInOrder)
{
    OpenWindow();
    FakeDvd& engine = OpenDvd();
    Pump();

    // Each raw message is consumed now and re-posted; the Pump below handles them in queue order.
    EXPECT_TRUE(PreTranslate(WM_KEYDOWN, VK_CONTROL, 0x1D0001));
    EXPECT_TRUE(PreTranslate(WM_KEYDOWN, VK_RIGHT, 0x4D0001));
    EXPECT_TRUE(PreTranslate(WM_KEYUP, VK_RIGHT, 0xC04D0001));
    EXPECT_TRUE(PreTranslate(WM_KEYUP, VK_CONTROL, 0xC01D0001));
    Pump();
    EXPECT_EQ(engine.relativeButtons, (std::vector<DVD_RELATIVE_BUTTON>{DVD_Relative_Right}));
    EXPECT_FALSE(dlg->m_bCtrlDown); // a later Space starts at once, with no countdown
}

TEST_F(InputWindowTest, TiltedWheelChangesChaptersOfADvd)
{
    OpenWindow();
    FakeDvd& engine = OpenDvd();

    // Each tilt steps by its sign alone, whatever its size: 120 and 30 both step forward, giving 2
    // next and 1 previous.
    PreTranslate(WM_MOUSEHWHEEL, MAKEWPARAM(0, 120), 0);
    PreTranslate(WM_MOUSEHWHEEL, MAKEWPARAM(0, 30), 0);
    PreTranslate(WM_MOUSEHWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), 0);
    EXPECT_EQ(engine.nNextChapters, 2);
    EXPECT_EQ(engine.nPreviousChapters, 1);
}

TEST_F(InputWindowTest, FunctionKeysToggleTheBarsThroughTheirMenuCommands)
{
    OpenWindow();
    ASSERT_NE(dlg->GetMenu(), nullptr);

    // F5 goes through the menu-bar command, which removes the menu and clears its check mark; Pump
    // lets the change finish first.
    Key(VK_F5);
    Pump();
    EXPECT_EQ(dlg->GetMenu(), nullptr);
    EXPECT_FALSE(MenuBarState(IDM_ANSICHT_MENUBAR) & MF_CHECKED);

    Key(VK_F5);
    Pump();
    EXPECT_NE(dlg->GetMenu(), nullptr);
    EXPECT_TRUE(MenuBarState(IDM_ANSICHT_MENUBAR) & MF_CHECKED);

    // Compared against the starting value, so the test holds whichever value the settings begin
    // with.
    const int bOnTop = settings.m_bAlwaysOnTop;
    Key('T');
    EXPECT_EQ(settings.m_bAlwaysOnTop, !bOnTop);
    EXPECT_EQ((MenuBarState(IDM_ANSICHT_IMMEROBEN) & MF_CHECKED) != 0, !bOnTop);
    Key('T');
    EXPECT_EQ(settings.m_bAlwaysOnTop, bOnTop);
}

} // namespace
