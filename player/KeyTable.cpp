/*
 * Maps keys and mouse input to player commands. KeyDownCommand finds the table row for a key and
 * swaps in its Ctrl command when Ctrl is held and one exists. It drops the command when its DVD or
 * full-screen condition fails, and fills in the playlist-count argument. CWheelNotches gathers
 * wheel deltas into whole notches for WheelSeekCommand; tilt, middle and extra buttons map
 * directly.
 */
#include "player/KeyTable.h"

#include <strmif.h>

namespace
{

enum class Argument
{
    AsGiven,
    PlaylistCount, // the number of playlist entries
};

struct KeyBinding
{
    UINT nVirtualKey;
    InputCommand command;
    InputCommand ctrlCommand; // None: as without Ctrl
    Argument argument = Argument::AsGiven;
};

using C = PlayerCommand;

// One row per key, searched in order; an empty ctrlCommand means Ctrl changes nothing. With Ctrl,
// an arrow key selects a DVD button in that direction instead of zooming.
const KeyBinding kKeyTable[] = {
    {VK_RETURN, {C::DvdActivateButton}, {}},
    {VK_CONTROL, {C::CtrlDown}, {}},
    {VK_ESCAPE, {C::LeaveFullScreen}, {}},
    {VK_SPACE, {C::TogglePlayPause}, {}},
    {VK_END, {C::JumpToMarkEnd}, {}},
    {VK_HOME, {C::JumpToMarkStart}, {}},
    {VK_LEFT, {C::ZoomNarrower}, {C::DvdSelectButton, DVD_Relative_Left}},
    {VK_UP, {C::ZoomTaller}, {C::DvdSelectButton, DVD_Relative_Upper}},
    {VK_RIGHT, {C::ZoomWider}, {C::DvdSelectButton, DVD_Relative_Right}},
    {VK_DOWN, {C::ZoomShorter}, {C::DvdSelectButton, DVD_Relative_Lower}},
    {VK_INSERT, {C::OpenFiles}, {}},
    {VK_DELETE, {C::ResetMarks}, {}},
    {'A', {C::AspectRatio}, {}},
    {'E', {C::MediaProperties}, {}},
    {'F', {C::ToggleClipping}, {}},
    {'I', {C::SetMarkStart}, {}},
    {'J', {C::JumpToLastPosition}, {}},
    {'K', {C::CompactView}, {}},
    {'L', {C::EndlessLoop}, {}},
    {'M', {C::ToggleMute}, {C::FullVolume}},
    {'O', {C::SetMarkEnd}, {}},
    {'R', {C::VideoReset}, {}},
    {'S', {C::Stop}, {C::ShutdownAfterPlayback}},
    {'T', {C::AlwaysOnTop}, {}},
    {'V', {C::ToggleFullScreen}, {}},
    {'X', {C::SeekSteps, 1}, {}},
    {'Y', {C::SeekSteps, -1}, {}},
    {VK_APPS, {C::ContextMenu}, {}},
    {VK_NUMPAD1, {C::OpenPlaylistItem, 1}, {}},
    {VK_NUMPAD3, {C::OpenPlaylistItem}, {}, Argument::PlaylistCount},
    {VK_NUMPAD4, {C::PreviousChapterOrTitle}, {}},
    {VK_NUMPAD5, {C::TogglePlayPause}, {}},
    {VK_NUMPAD6, {C::NextChapterOrTitle}, {}},
    {VK_NUMPAD7, {C::SlowForwards}, {}},
    {VK_NUMPAD8, {C::NormalSpeed}, {}},
    {VK_NUMPAD9, {C::FastForwards}, {}},
    {VK_ADD, {C::Louder}, {}},
    {VK_SUBTRACT, {C::Quieter}, {}},
    {VK_F4, {C::TitleBar}, {}},
    {VK_F5, {C::MenuBar}, {}},
    {VK_F6, {C::PositionBar}, {}},
    {VK_F7, {C::ToolBar}, {}},
    {VK_F8, {C::StatusBar}, {}},
    {VK_F12, {C::Screenshot}, {}},
};
// Fixes the row count at 44, so adding or removing a key means updating this check too.
static_assert(sizeof(kKeyTable) / sizeof(kKeyTable[0]) == 44, "the key table has 44 keys");

bool ConditionHolds(PlayerCommand command, const KeyContext& context)
{
    switch (command)
    {
    case C::DvdActivateButton:
    case C::DvdSelectButton:
        return context.engine == EngineKind::Dvd;
    case C::LeaveFullScreen:
        return context.bFullScreen;
    default:
        return true;
    }
}

const int kWheelNotch = 120; // WHEEL_DELTA

bool IsOpen(EngineKind engine)
{
    return engine != EngineKind::None;
}

} // namespace

InputCommand KeyDownCommand(UINT nVirtualKey, const KeyContext& context)
{
    for (const KeyBinding& binding : kKeyTable)
    {
        if (binding.nVirtualKey != nVirtualKey)
            continue;
        InputCommand command = binding.command;
        if (context.bCtrl && binding.ctrlCommand.command != C::None)
            command = binding.ctrlCommand;
        // The condition is checked on the chosen command. Ctrl+Left with no DVD engine therefore
        // gives no command at all, rather than falling back to zooming.
        if (!ConditionHolds(command.command, context))
            return {};
        if (binding.argument == Argument::PlaylistCount)
            command.nArgument = context.nPlaylistCount;
        return command;
    }
    return {};
}

int CWheelNotches::Add(int nDelta)
{
    // A turn against the pending direction drops the leftover, so the leftover cannot absorb a
    // reversal.
    if ((nDelta > 0 && m_nPending < 0) || (nDelta < 0 && m_nPending > 0))
        m_nPending = 0;
    m_nPending += nDelta;
    // For example, from zero, deltas of 60 then 100 give 0 and then 1 notch, leaving 40. A
    // following -30 clears the 40 and leaves -30.
    const int nNotches = m_nPending / kWheelNotch; // toward zero
    m_nPending -= nNotches * kWheelNotch;
    return nNotches;
}

InputCommand WheelSeekCommand(int nNotches, EngineKind engine)
{
    // With no engine or no whole notch there is nothing to seek.
    if (!IsOpen(engine) || nNotches == 0)
        return {};
    return {C::SeekSteps, nNotches};
}

InputCommand TiltWheelCommand(int nDelta, EngineKind engine)
{
    const bool bDvd = engine == EngineKind::Dvd;
    // A positive tilt steps forward: chapters on a DVD, titles in the playlist otherwise.
    if (nDelta > 0)
        return {bDvd ? C::DvdNextChapter : C::PlaylistNextTitle};
    return {bDvd ? C::DvdPreviousChapter : C::PlaylistPreviousTitle};
}

InputCommand MiddleButtonCommand(EngineKind engine)
{
    return IsOpen(engine) ? InputCommand{C::TogglePlayPause} : InputCommand{};
}

InputCommand ExtraButtonCommand(WORD nButton)
{
    switch (nButton)
    {
    case XBUTTON1:
        return {C::Quieter};
    case XBUTTON2:
        return {C::Louder};
    default:
        return {};
    }
}
