#pragma once

#include "player/PlayerCommand.h"

#include <windows.h>

// Other programs query and drive the running player with this message:
// wParam is a code below, lParam is not read. A query answers with a global
// atom whose name is the answer (the caller reads and deletes it); a command
// answers 0.
constexpr UINT WM_PLAYER_REMOTE = WM_APP + 5;

enum class RemoteCode : int
{
    MediaTitle = 1,
    Pause = 2,
    Play = 3,
    Volume = 4,
    Position = 5,
    DisplayWidth = 6,
    DisplayHeight = 7,
    SourceWidth = 8,
    SourceHeight = 9,
    Version = 10,
    FrameRate = 11,
    Duration = 12,
    PlayPause = 23,
    Stop = 24,
    StepForwards = 25,
    StepBackwards = 26,
    Close = 27,
    Quit = 28,
    ShowPlaylist = 29,
    HidePlaylist = 30,
    PreviousChapterOrTitle = 31,
    NextChapterOrTitle = 32,
    MediaPath = 33,
};

// Codes 1, 4 to 12 and 33.
bool IsRemoteQuery(int nCode);

// The command a remote code runs; None for queries and unassigned codes.
InputCommand RemoteControlCommand(int nCode);

// Codes of WM_PLAYER_NOTIFY: the items a second start hands over, in the
// order it posts them, and the notices of the playlist window.
enum HandOverCode : int
{
    kHandOverEnd = -1,
    kHandOverFile = 1001,
    kHandOverSize = 1002,
    kHandOverWndPos = 1003,
    kHandOverJumpToPos = 1004,
    kHandOverUnused = 1005,
    kHandOverBorderCol = 1006,
    kHandOverAudio = 1007,
    kHandOverFullscreen = 3001,
    kHandOverNoFullscreen = 3002,
    kHandOverCompact = 3003,
    kHandOverNoCompact = 3004,
    kHandOverLoop = 4001,
    kHandOverNoLoop = 4002,
    kHandOverCenter = 4003,
    kHandOverNoSplash = 4004,
    kHandOverPlay = 4005,
    kHandOverPause = 4006,
    kHandOverBorder = 4007,
    kHandOverNoBorder = 4008,
    kHandOverMute = 4009,
    kHandOverNoMute = 4010,
};

// The end of a hand-over plays the file it brought only when the previous
// hand-over ended more than a double-click time ago: several starts in quick
// succession (files selected together in the shell) append their files and
// the first of them plays. Tick counts wrap; their difference does not.
bool HandOverPlaysFile(DWORD dwNow, DWORD dwLastHandOver, UINT nDoubleClickTime, int nHandOverIndex);
