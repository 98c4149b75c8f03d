/*
 * Maps tool-bar button ids to the player command each one triggers, with no argument.
 */
#include "player/PlayerCommand.h"

#include "resources/resource.h"

InputCommand ToolBarButtonCommand(UINT nId)
{
    switch (nId)
    {
    case IDTBB_PLAY: return {PlayerCommand::StartPlayback};
    case IDTBB_PAUSE: return {PlayerCommand::PausePlayback};
    case IDTBB_VOLLBILD: return {PlayerCommand::ToggleFullScreen};
    case IDTBB_OPEN: return {PlayerCommand::OpenFiles};
    case IDTBB_PREVTRACKCHAPTER: return {PlayerCommand::PreviousChapterOrTitle};
    case IDTBB_STOP: return {PlayerCommand::Stop};
    case IDTBB_RESUME: return {PlayerCommand::Resume};
    case IDTBB_LOOP: return {PlayerCommand::EndlessLoop};
    case IDTBB_JUMPLASTPOSITION: return {PlayerCommand::JumpToLastPosition};
    case IDTBB_NEXTTRACKCHAPTER: return {PlayerCommand::NextChapterOrTitle};
    case IDTBB_MUTE: return {PlayerCommand::ToggleMute};
    case IDTBB_SHUTDOWN: return {PlayerCommand::ShutdownAfterPlayback};
    case IDTBB_ONTOP: return {PlayerCommand::AlwaysOnTop};
    case IDTBB_CLIPPING: return {PlayerCommand::ToggleClipping};
    case IDTBB_SCREENSHOT: return {PlayerCommand::Screenshot};
    case IDTBB_QUIT: return {PlayerCommand::Quit};
    case IDTBB_FASTBACKWARD: return {PlayerCommand::FastBackwards};
    case IDTBB_FASTFORWARD: return {PlayerCommand::FastForwards};
    case IDTBB_ROOTMENU: return {PlayerCommand::RootMenu};
    case IDTBB_PLAYLIST: return {PlayerCommand::TogglePlaylistWindow};
    // An id that is not a tool-bar button gives None with argument 0.
    default: return {};
    }
}
