/*
 * Maps the codes of the remote-control message to queries, which the caller answers with a value,
 * and to player commands. HandOverPlaysFile decides whether a finished hand-over from a second
 * start plays its file.
 */
#include "player/RemoteControl.h"

bool IsRemoteQuery(int nCode)
{
    // Any int may be cast here; a value with no enumerator falls to default and is no query.
    switch (static_cast<RemoteCode>(nCode))
    {
    case RemoteCode::MediaTitle:
    case RemoteCode::Volume:
    case RemoteCode::Position:
    case RemoteCode::DisplayWidth:
    case RemoteCode::DisplayHeight:
    case RemoteCode::SourceWidth:
    case RemoteCode::SourceHeight:
    case RemoteCode::Version:
    case RemoteCode::FrameRate:
    case RemoteCode::Duration:
    case RemoteCode::MediaPath:
        return true;
    default:
        return false;
    }
}

InputCommand RemoteControlCommand(int nCode)
{
    switch (static_cast<RemoteCode>(nCode))
    {
    case RemoteCode::Pause:
        return {PlayerCommand::PausePlayback};
    case RemoteCode::Play:
        return {PlayerCommand::StartPlayback};
    case RemoteCode::PlayPause:
        return {PlayerCommand::TogglePlayPause};
    case RemoteCode::Stop:
        return {PlayerCommand::Stop};
    case RemoteCode::StepForwards:
        // One step forward; StepBackwards passes -1 to the same command.
        return {PlayerCommand::SeekSteps, 1};
    case RemoteCode::StepBackwards:
        return {PlayerCommand::SeekSteps, -1};
    case RemoteCode::Close:
        return {PlayerCommand::CloseMedia};
    case RemoteCode::Quit:
        return {PlayerCommand::Quit};
    case RemoteCode::PreviousChapterOrTitle:
        return {PlayerCommand::PreviousChapterOrTitle};
    case RemoteCode::NextChapterOrTitle:
        return {PlayerCommand::NextChapterOrTitle};
    case RemoteCode::ShowPlaylist:
        return {PlayerCommand::PlaylistEditor};
    case RemoteCode::HidePlaylist:
        return {PlayerCommand::HidePlaylistWindow};
    default:
        return {};
    }
}

bool HandOverPlaysFile(DWORD dwNow, DWORD dwLastHandOver, UINT nDoubleClickTime, int nHandOverIndex)
{
    // Unsigned subtraction keeps the gap right across a wrap: now 100 after a last hand-over of
    // 0xFFFFFF00 gives 356. A gap exactly equal to the double-click time does not play, nor does
    // an index of -1.
    return dwNow - dwLastHandOver > nDoubleClickTime && nHandOverIndex != -1;
}
