#pragma once

#include <windows.h>

// Every command of the main window. Menus, keys, mouse buttons, the tool bar
// and the remote control name a command by this value (menus and tool-bar
// buttons by their ids, looked up in the command table); each value has
// exactly one row in CLumetraDlg's command table (LumetraDlgCommands.cpp),
// which names the one handler that serves them all. Adding a command: a
// value here (before Count), a handler and its row, in the same order.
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
    SeekSteps, // argument: steps, negative backwards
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
    OpenPlaylistItem, // argument: 1-based position
    PreviousChapterOrTitle,
    NextChapterOrTitle,
    PlaylistNextTitle,
    PlaylistPreviousTitle,
    TogglePlaylistWindow,
    // DVD navigator
    DvdActivateButton,
    DvdSelectButton, // argument: DVD_RELATIVE_BUTTON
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
    // Commands of the menus only
    CloseMedia,
    MaximizeWindow,
    MinimizeWindow,
    RestoreWindow,
    VideoOwnSize,
    ZoomFit,
    ZoomFill,
    SlowBackwards,
    SeekBackward,
    SeekForward,
    DvdReplayChapter,
    DvdReturnFromSubmenu,
    DvdTitleMenu,
    DvdSubpictureMenu,
    DvdAudioMenu,
    DvdAngleMenu,
    DvdChapterMenu,
    AudioSettings,
    AudioTrack,
    About,
    PlaylistOpen,
    PlaylistEditor,
    PlaylistSave,
    PlaylistSaveAs,
    PlaylistFirstTitle,
    PlaylistLastTitle,
    PlaylistShuffle,
    OpenStream,
    SaveMediaAs,
    Settings,
    Donate,
    HidePlaylistWindow,
    OpenDiscFolder,
    Update,

    Count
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

// The command of a tool-bar button id (2115 to 2144), from the command table;
// None for the ids without a button.
InputCommand ToolBarButtonCommand(UINT nId);
