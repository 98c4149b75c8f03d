/*
 * Tests the input tables that need no window. KeyDownCommand maps a key plus a context to a
 * command and argument; the context holds the Ctrl state, engine kind, full-screen flag and
 * playlist size. CWheelNotches adds wheel deltas into whole notches of 120, and the wheel and
 * button functions choose commands by engine kind. The key cases form one parametrised test run
 * over three instantiations. Each case carries a name, so a failure reports the key instead of raw
 * bytes. Plain fills in the common context: file engine, no Ctrl, windowed, three playlist items.
 */
#include "player/KeyTable.h"

#include <gtest/gtest.h>

#include <strmif.h>

#include <ostream>

namespace
{

using C = PlayerCommand;

// One table row: the key, the context fields copied into KeyContext, and the expected command; {}
// is the default InputCommand used for keys that do nothing.
struct KeyCase
{
    const char* name;
    UINT nKey;
    bool bCtrl;
    EngineKind engine;
    bool bFullScreen;
    int nPlaylistCount;
    InputCommand expected;
};

// Prints only the case name, so gtest shows the row by name instead of its bytes.
void PrintTo(const KeyCase& keyCase, std::ostream* os)
{
    *os << keyCase.name;
}

// A playlist of three is what lets Numpad3 open item 3 in the main table.
KeyCase Plain(const char* name, UINT nKey, InputCommand expected)
{
    return {name, nKey, false, EngineKind::File, false, 3, expected};
}

class KeyTableTest : public ::testing::TestWithParam<KeyCase>
{};

TEST_P(KeyTableTest, KeyGivesItsCommand)
{
    const KeyCase& keyCase = GetParam();
    KeyContext context;
    context.bCtrl = keyCase.bCtrl;
    context.engine = keyCase.engine;
    context.bFullScreen = keyCase.bFullScreen;
    context.nPlaylistCount = keyCase.nPlaylistCount;
    const InputCommand command = KeyDownCommand(keyCase.nKey, context);
    // Commands are compared as ints, so a failure prints their numbers.
    EXPECT_EQ(static_cast<int>(command.command), static_cast<int>(keyCase.expected.command));
    EXPECT_EQ(command.nArgument, keyCase.expected.nArgument);
}

// Every key of the table with a file open, no Ctrl, windowed.
INSTANTIATE_TEST_SUITE_P(
    AllKeysWithAFileOpen, KeyTableTest,
    ::testing::Values(
        Plain("Enter", VK_RETURN, {}), Plain("Ctrl", VK_CONTROL, {C::CtrlDown}), Plain("EscWindowed", VK_ESCAPE, {}),
        Plain("Space", VK_SPACE, {C::TogglePlayPause}), Plain("End", VK_END, {C::JumpToMarkEnd}),
        Plain("Home", VK_HOME, {C::JumpToMarkStart}), Plain("Left", VK_LEFT, {C::ZoomNarrower}),
        Plain("Up", VK_UP, {C::ZoomTaller}), Plain("Right", VK_RIGHT, {C::ZoomWider}),
        Plain("Down", VK_DOWN, {C::ZoomShorter}), Plain("Insert", VK_INSERT, {C::OpenFiles}),
        Plain("Delete", VK_DELETE, {C::ResetMarks}), Plain("A", 'A', {C::AspectRatio}),
        Plain("E", 'E', {C::MediaProperties}), Plain("F", 'F', {C::ToggleClipping}), Plain("I", 'I', {C::SetMarkStart}),
        Plain("J", 'J', {C::JumpToLastPosition}), Plain("K", 'K', {C::CompactView}), Plain("L", 'L', {C::EndlessLoop}),
        Plain("M", 'M', {C::ToggleMute}), Plain("O", 'O', {C::SetMarkEnd}), Plain("R", 'R', {C::VideoReset}),
        Plain("S", 'S', {C::Stop}), Plain("T", 'T', {C::AlwaysOnTop}), Plain("V", 'V', {C::ToggleFullScreen}),
        Plain("X", 'X', {C::SeekSteps, 1}), Plain("Y", 'Y', {C::SeekSteps, -1}),
        Plain("Apps", VK_APPS, {C::ContextMenu}), Plain("Numpad1", VK_NUMPAD1, {C::OpenPlaylistItem, 1}),
        Plain("Numpad3", VK_NUMPAD3, {C::OpenPlaylistItem, 3}),
        Plain("Numpad4", VK_NUMPAD4, {C::PreviousChapterOrTitle}), Plain("Numpad5", VK_NUMPAD5, {C::TogglePlayPause}),
        Plain("Numpad6", VK_NUMPAD6, {C::NextChapterOrTitle}), Plain("Numpad7", VK_NUMPAD7, {C::SlowForwards}),
        Plain("Numpad8", VK_NUMPAD8, {C::NormalSpeed}), Plain("Numpad9", VK_NUMPAD9, {C::FastForwards}),
        Plain("NumpadPlus", VK_ADD, {C::Louder}), Plain("NumpadMinus", VK_SUBTRACT, {C::Quieter}),
        Plain("F4", VK_F4, {C::TitleBar}), Plain("F5", VK_F5, {C::MenuBar}), Plain("F6", VK_F6, {C::PositionBar}),
        Plain("F7", VK_F7, {C::ToolBar}), Plain("F8", VK_F8, {C::StatusBar}), Plain("F12", VK_F12, {C::Screenshot}),
        Plain("KeyOutsideTheTable", 'B', {}), Plain("F1OutsideTheTable", VK_F1, {}),
        Plain("MainKeyboardPlusIsNotNumpadPlus", VK_OEM_PLUS, {})),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

// Ctrl changes M, S and, with a DVD, the arrows; the other keys ignore it.
INSTANTIATE_TEST_SUITE_P(
    CtrlVariants, KeyTableTest,
    ::testing::Values(
        KeyCase{"CtrlM_FullVolume", 'M', true, EngineKind::File, false, 0, {C::FullVolume}},
        KeyCase{"CtrlS_Shutdown", 'S', true, EngineKind::File, false, 0, {C::ShutdownAfterPlayback}},
        KeyCase{"CtrlSpace_AsSpace", VK_SPACE, true, EngineKind::File, false, 0, {C::TogglePlayPause}},
        KeyCase{"CtrlX_AsX", 'X', true, EngineKind::File, false, 0, {C::SeekSteps, 1}},
        KeyCase{"CtrlLeftWithoutDvd_Nothing", VK_LEFT, true, EngineKind::File, false, 0, {}},
        KeyCase{"CtrlDownWithoutMedia_Nothing", VK_DOWN, true, EngineKind::None, false, 0, {}},
        KeyCase{"CtrlLeftOnDvd", VK_LEFT, true, EngineKind::Dvd, false, 0, {C::DvdSelectButton, DVD_Relative_Left}},
        KeyCase{"CtrlUpOnDvd", VK_UP, true, EngineKind::Dvd, false, 0, {C::DvdSelectButton, DVD_Relative_Upper}},
        KeyCase{"CtrlRightOnDvd", VK_RIGHT, true, EngineKind::Dvd, false, 0, {C::DvdSelectButton, DVD_Relative_Right}},
        KeyCase{"CtrlDownOnDvd", VK_DOWN, true, EngineKind::Dvd, false, 0, {C::DvdSelectButton, DVD_Relative_Lower}},
        KeyCase{"LeftOnDvdWithoutCtrl_Zoom", VK_LEFT, false, EngineKind::Dvd, false, 0, {C::ZoomNarrower}}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

// Conditions other than Ctrl: the DVD engine, full screen, the playlist, no media.
INSTANTIATE_TEST_SUITE_P(
    Conditions, KeyTableTest,
    ::testing::Values(
        KeyCase{"EnterOnDvd_ActivatesButton", VK_RETURN, false, EngineKind::Dvd, false, 0, {C::DvdActivateButton}},
        KeyCase{"CtrlEnterOnDvd", VK_RETURN, true, EngineKind::Dvd, false, 0, {C::DvdActivateButton}},
        KeyCase{"EnterWithoutMedia", VK_RETURN, false, EngineKind::None, false, 0, {}},
        KeyCase{"EscInFullScreen", VK_ESCAPE, false, EngineKind::File, true, 0, {C::LeaveFullScreen}},
        KeyCase{"Numpad3EmptyPlaylist_Item0", VK_NUMPAD3, false, EngineKind::None, false, 0, {C::OpenPlaylistItem, 0}},
        KeyCase{"SpaceWithoutMedia_HandlerDecides", VK_SPACE, false, EngineKind::None, false, 0, {C::TogglePlayPause}},
        KeyCase{"InsertWithoutMedia_Opens", VK_INSERT, false, EngineKind::None, false, 0, {C::OpenFiles}},
        KeyCase{"VWithoutMedia_HandlerDecides", 'V', false, EngineKind::None, false, 0, {C::ToggleFullScreen}}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

// Deltas add to a running total; each full 120 becomes a notch and the remainder is kept. For
// example, 40 three times gives 1, then 100 and 380 make 480 for 4 notches, and -240 gives -2.
TEST(WheelNotchesTest, SmallDeltasAddUpToWholeNotchesAndKeepTheRest)
{
    CWheelNotches wheel;
    EXPECT_EQ(wheel.Add(40), 0);
    EXPECT_EQ(wheel.Add(40), 0);
    EXPECT_EQ(wheel.Add(40), 1);  // 120
    EXPECT_EQ(wheel.Add(100), 0); // 100 kept
    EXPECT_EQ(wheel.Add(380), 4); // 480
    EXPECT_EQ(wheel.Add(-240), -2);
    EXPECT_EQ(wheel.Add(-130), -1); // 10 kept
    EXPECT_EQ(wheel.Add(-110), -1);
}

// A change of sign drops the kept remainder, and Reset does the same. After Reset, -119 and -1 add
// up to -120, one notch back.
TEST(WheelNotchesTest, ATurnTheOtherWayStartsAfresh)
{
    CWheelNotches wheel;
    EXPECT_EQ(wheel.Add(110), 0);
    EXPECT_EQ(wheel.Add(-110), 0);
    EXPECT_EQ(wheel.Add(10), 0); // would be a notch if the 110 had been kept
    wheel.Reset();
    EXPECT_EQ(wheel.Add(-119), 0);
    EXPECT_EQ(wheel.Add(-1), -1);
}

// A wheel seek needs media and a nonzero count, which it passes as the step. A tilt picks by sign
// only: a DVD steps chapters, anything else steps playlist titles, and 0 counts as backward. The
// middle button acts only with media, and extra buttons other than XBUTTON1 and XBUTTON2 give
// nothing.
TEST(MouseBindingsTest, WheelsAndButtons)
{
    EXPECT_EQ(WheelSeekCommand(2, EngineKind::File), (InputCommand{C::SeekSteps, 2}));
    EXPECT_EQ(WheelSeekCommand(-1, EngineKind::Dvd), (InputCommand{C::SeekSteps, -1}));
    EXPECT_EQ(WheelSeekCommand(0, EngineKind::File), InputCommand{});
    EXPECT_EQ(WheelSeekCommand(3, EngineKind::None), InputCommand{});

    EXPECT_EQ(TiltWheelCommand(120, EngineKind::Dvd), InputCommand{C::DvdNextChapter});
    EXPECT_EQ(TiltWheelCommand(-120, EngineKind::Dvd), InputCommand{C::DvdPreviousChapter});
    EXPECT_EQ(TiltWheelCommand(1, EngineKind::File), InputCommand{C::PlaylistNextTitle});
    EXPECT_EQ(TiltWheelCommand(0, EngineKind::None), InputCommand{C::PlaylistPreviousTitle});

    EXPECT_EQ(MiddleButtonCommand(EngineKind::File), InputCommand{C::TogglePlayPause});
    EXPECT_EQ(MiddleButtonCommand(EngineKind::None), InputCommand{});

    EXPECT_EQ(ExtraButtonCommand(XBUTTON1), InputCommand{C::Quieter});
    EXPECT_EQ(ExtraButtonCommand(XBUTTON2), InputCommand{C::Louder});
    EXPECT_EQ(ExtraButtonCommand(3), InputCommand{});
}

} // namespace
