#pragma once

#include <windows.h>

// What a key, a mouse button or a tool-bar button asks the main window to
// do. Each names the one handler that the menus run too; the handler decides
// for itself whether it applies to the open media.
enum class PlayerCommand
{
    None,
    CtrlDown,
    // Playback
    TogglePlayPause,
    StartPlayback,
    PausePlayback,
    Stop,
    JumpToMarkStart,
    JumpToMarkEnd,
    JumpToLastPosition,
    SeekSteps,             // argument: steps, negative backwards
    SlowForwards,
    NormalSpeed,
    FastForwards,
    FastBackwards,
    ResetMarks,
    SetMarkStart,
    SetMarkEnd,
    EndlessLoop,
    ShutdownAfterPlayback,
    // Files, playlist, chapters
    OpenFiles,
    OpenPlaylistItem,      // argument: 1-based position
    PreviousChapterOrTitle,
    NextChapterOrTitle,
    PlaylistNextTitle,
    PlaylistPreviousTitle,
    TogglePlaylistWindow,
    // DVD navigator
    DvdActivateButton,
    DvdSelectButton,       // argument: DVD_RELATIVE_BUTTON
    DvdNextChapter,
    DvdPreviousChapter,
    Resume,
    RootMenu,
    // Video
    ZoomWider,
    ZoomNarrower,
    ZoomTaller,
    ZoomShorter,
    AspectRatio,
    MediaProperties,
    ToggleClipping,
    VideoReset,
    Screenshot,
    // Audio
    ToggleMute,
    FullVolume,
    Louder,
    Quieter,
    // Window
    CompactView,
    AlwaysOnTop,
    ToggleFullScreen,
    LeaveFullScreen,
    TitleBar,
    MenuBar,
    PositionBar,
    ToolBar,
    StatusBar,
    ContextMenu,
    Quit,
    // Remote control
    CloseMedia,
    ShowPlaylistWindow,
    HidePlaylistWindow,
};

struct InputCommand
{
    PlayerCommand command = PlayerCommand::None;
    int nArgument = 0;
};

inline bool operator==(const InputCommand& a, const InputCommand& b)
{
    return a.command == b.command && a.nArgument == b.nArgument;
}

// The command of a tool-bar button id (2115 to 2144); None for the ids
// without a button.
InputCommand ToolBarButtonCommand(UINT nId);
