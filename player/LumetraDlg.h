#pragma once

#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <vector>

#include "core/ToolBarButtons.h"
#include "platform/framework/Dialog.h"
#include "platform/framework/FolderBrowser.h"
#include "platform/framework/ImageList.h"
#include "platform/framework/Menu.h"
#include "platform/framework/StatusBarCtrl.h"
#include "platform/framework/String.h"
#include "platform/framework/ToolTipCtrl.h"
#include "platform/imaging/Image.h"
#include "engines/Media.h"
#include "player/controls/LumeSliderCtrl.h"
#include "player/DvdEngineFactory.h"
#include "player/FileEngineFactory.h"
#include "player/AudioSettingsDlg.h"
#include "player/CommandSteps.h"
#include "player/DiscFolder.h"
#include "player/DiskLook.h"
#include "player/InfoDlg.h"
#include "player/KeyTable.h"
#include "player/Playlist.h"
#include "player/PlaylistDlg.h"
#include "player/PowerManagement.h"
#include "player/SettingsUi.h"
#include "player/WindowLayout.h"

class CCmdLineInfo;
class CDebugDlg;
class CImageButton;
class CLanguageTables;
class CMedia;
class CPopupMenu;
class CSettings;
class CToolBarCtrl;
class FFmpeg;
class CDirectShow;
class CDVD;
class CCodecDialog;

// Opens a web address in the user's browser; tests put their own in its place.
using AddressOpener = void (*)(HWND hOwner, const CString& strAddress);
void OpenAddressInBrowser(HWND hOwner, const CString& strAddress);

// The notification-area icon's messages.
constexpr UINT WM_PLAYER_TRAYICON = WM_APP + 6;
// Keys the main window re-posts to itself (virtual key, key data).
constexpr UINT WM_PLAYER_KEYDOWN = WM_APP + 2;
constexpr UINT WM_PLAYER_KEYUP = WM_APP + 3;
// Posted by the main window to itself: the window work of the hand-overs
// received until then, done once however many came in a burst. A message of
// its own, so that it never stands in front of the hand-overs queued behind
// it when the window looks for them.
constexpr UINT WM_PLAYER_HANDOVER_WORK = WM_APP + 7;
// Posted by the main window to itself when a wait that held messages is
// over: they run then, in the order they came.
constexpr UINT WM_PLAYER_RUN_HELD = WM_APP + 8;
// The media of the command line, held when the first paint came during a
// wait.
constexpr UINT WM_PLAYER_OPEN_COMMAND_LINE = WM_APP + 9;

// The program's main window, run modally by the application: its modal loop
// is the program's message loop. It owns the current engine, the menus, the
// bars and sliders, the sub-menu registry, the trace window and the
// notification-area icon; the settings store, the language tables and the
// command line belong to the application.
class CLumetraDlg : public CDialog
{
    DECLARE_MESSAGE_TABLE()

public:
    CLumetraDlg(CCmdLineInfo* pCmdLineInfo, CLanguageTables* pLanguage, CSettings* pSettings, CWnd* pParent = nullptr);
    ~CLumetraDlg() override;

    // Restores what the window changed outside itself and releases what it
    // owns. Runs once, on whichever road the dialog ends; later calls do nothing.
    void TearDownMainWindow();
    bool IsTornDown() const { return m_bTornDown; }

    // Main window: data model
    HICON m_hIcon;
    int m_nIdleHeight;
    int m_nIdleWidth;
    bool m_bSubtitlesOn = false;
    HMENU m_pStreamsMenu = nullptr;
    HMENU m_pStreamsAudioMenu = nullptr;
    HMENU m_pStreamsSubtitleMenu = nullptr;
    HMENU m_pStreamsAngleMenu = nullptr;
    HMENU m_pStreamsChapterMenu = nullptr;
    HMENU m_pDiscMenu = nullptr;
    HMENU m_pHistoryMenu = nullptr;
    HMENU m_pFilterMenu = nullptr;
    std::unique_ptr<CPopupMenu> m_pPopupMenus; // head of the chain
    HCURSOR m_hHandCursor;
    int m_nLastPreviewPos = -1; // 1/100 s
    DWORD m_dwLastSliderTick = 0;
    int m_bDragging;
    int m_nVolumeSliderWidth;
    CSettings* m_pSettings;
    CLanguageTables* m_pLanguage;
    COLORREF m_crBackground;
    bool m_bCtrlDown;
    bool m_bLButtonDown;
    CMenu m_ContextMenu;
    bool m_bLoop;
    bool m_bExitAfterPlayback;
    CToolBarButtons m_ToolBarButtons;
    // The start and end jumps alternate between the mark and the media's own start or end.
    enum class StartJump
    {
        ToMediaStart = 0,
        ToStartMark = 1,
    };
    enum class EndJump
    {
        ToMediaEnd = 2,
        ToEndMark = 3,
    };
    EndJump m_nEndJumpState;
    StartJump m_nStartJumpState;
    CImageList m_ToolBarImages;
    CImageList m_ToolBarHotImages;
    std::unique_ptr<CToolBarCtrl> m_pToolBar;
    std::unique_ptr<CImageButton> m_pMuteButton;
    int m_nToolBarButtonWidth;
    int m_nToolBarButtonHeight;
    CToolTipCtrl m_ToolTip;
    int m_nMarkEnd = 0;   // 1/100 s
    int m_nMarkStart = 0; // 1/100 s
    CCmdLineInfo* m_pCmdLineInfo;
    CString m_strModulePath;
    CString m_strProductVersion;
    bool m_bCommandLineOpened;
    CImage m_imgLogo;
    bool m_bFitModeApplied = false;
    CString m_strTitleSuffix;
    CString m_strMediaName;
    CString m_strSourcePath;
    RECT m_rcToolBar = {};
    RECT m_rcStatusBar = {};
    int m_nVolumeBeforeMute;
    CString m_strAppTitle;
    PlaybackState m_nPlayState; // as the engine reported it, then as the window set it
    std::unique_ptr<CDebugDlg> m_pDebugDlg;
    HMENU m_pMenuBar;
    bool m_bFullScreen;
    CStatusBarCtrl m_StatusBar;
    CLumeSliderCtrl m_PositionSlider;
    CLumeSliderCtrl m_VolumeSlider;
    RECT m_rcPositionSlider = {};
    RECT m_rcVolumeSlider = {};
    RECT m_rcMuteButton = {};
    CMedia* m_pMedia;  // owned; null without media
    FFmpeg* m_pFFmpeg; // the same engine when it is the FFmpeg one
    DWORD m_dwHandOverTick;
    int m_nHandOverIndex;
    HBRUSH m_hBackgroundBrush; // owned

    // Main window: initialisation and first paint
    static constexpr UINT kTrayIconId = 1;
    // The notification-area icon's identity (window and id) with the size
    // of the structure's first version.
    NOTIFYICONDATAW MakeTrayIconData() const;
    // A saved window position is used only when the whole window fits on the
    // primary display there.
    static bool IsSavedPositionOnDisplay(POINT position, SIZE window, SIZE display);

    // Tool bar
    void CreateToolBar();
    void InsertToolBarButton(CToolBarCtrl* pToolBar, int nPosition, UINT nCommand, int nImage, const CString& strTip,
                             int nTipImage, BYTE fsState, BYTE fsStyle);
    // pToolBar null: the current tool bar.
    void SetToolBarButtonImage(UINT nCommand, int nImage, const CString& strTip, CToolBarCtrl* pToolBar = nullptr);

    // Menus
    void AttachSubMenu(const wchar_t* pszName, UINT nCommand, UINT nMenuResource, HMENU hMenuBarParent, int nMenuBarPos,
                       HMENU hContextMenuParent, int nContextMenuPos);
    void CheckMenuItemBoth(UINT nFlags, UINT nCommand);
    // True when the item's state in the menu bar changed.
    bool EnableMenuItemBoth(UINT nFlags, UINT nCommand);
    void ShowContextMenu();
    void CreatePopupMenuStreams();

    // Status bar and clock
    void OnTimer(UINT_PTR nIDEvent);
    void OnHScroll(UINT nSBCode, UINT nPos, HWND hScrollBar);
    void UpdateZoomStatus();
    CString GetPositionText();
    CString GetDurationText();
    CString GetFrameRateText();
    CString GetDisplayWidthText();
    CString GetDisplayHeightText();
    CString GetSourceWidthText();
    CString GetSourceHeightText();
    CString GetMediaTitleText() const;
    CString GetMediaPathText() const;
    void DebugTrace(CString strText);

    // Window modes and layout
    enum class WindowBar
    {
        Title,
        Menu,
        Tool,
        Position,
        Status,
    };
    int GetToolBarHeight() const;    // 0 while hidden, on either side
    int GetTopToolBarHeight() const; // 0 unless docked on top
    SIZE GetVideoAreaSize() const;
    RECT GetVideoRect() const; // client coordinates
    // What a new engine sizes its first picture output to: the video area.
    RECT GetEngineVideoRect() const;
    void ResizeToVideoSize(int nWidth, int nHeight);
    void RelayoutWindow();
    void LayoutControlRow();
    void FitWindowToMedia(bool bUseSaved);
    void CenterWindowOnScreen();
    // False when "/wndpos:" carried no value.
    bool PlaceWindowFromCommandLine();
    void EnterFullScreen();
    void LeaveFullScreen();
    void ToggleFullScreen();
    void SetBackgroundColor(COLORREF crBackground);
    void NoteMouseActivity();
    void OnAnsichtTitlebar();
    void OnAnsichtMenubar();
    void OnAnsichtToolbar();
    void OnAnsichtPositionsbar();
    void OnAnsichtStatusbar();
    void OnAnsichtVideopur();
    void OnAnsichtImmeroben();
    void OnAnsichtMaximieren();
    void OnAnsichtWiederherstellen();
    void OnAnsichtMinimieren();
    void OnAnsichtVollbild();
    void OnAnsichtOriginal();

    // Recent files and last positions
    void SaveLastPosition();
    // A stored last position greater than zero for the open media.
    bool HasLastPosition() const;
    void OnWiedergabeSpringeletztestelle();
    void AddToHistory();
    // Deletes the recent-files list (its menu's command 58000).
    void ClearHistory();
    void BuildHistoryMenu();

    // Playlist model
    CPlaylist m_Playlist;

    // Playlist window and commands: LumetraDlgPlaylist.cpp, LumetraDlgPlaylistBuild.cpp
    CPlaylistDlg m_PlaylistDlg; // created hidden at initialisation
    void OnDateiOffnen();
    // Sorts the paths and, when there are any, makes them the playlist and
    // opens entry 1.
    void CreatePlaylist(std::list<CString>& paths);
    // Appends one path; its position, -1 for an empty path.
    int AddFileToPlaylist(CString strPath);
    void ClearPlaylist();
    void OnPlaylistOeffnen();
    void OnPlaylistEditor();
    void OnPlaylistSpeichern();
    void OnPlaylistSpeichernunter();
    void OnPlaylistErstertitel();
    void OnPlaylistLetztertitel();
    void OnPlaylistVorherigertitel();
    void OnPlaylistNaechstertitel();
    void OnPlaylistShuffle();
    void OnFileStreaming();
    void OnFileSaveAs();
    void ShowPlaylistWindow(bool bShow);
    void TogglePlaylistWindow();
    void HidePlaylistWindow();
    // The playlist window's notices; false for other codes.
    bool OnPlaylistNotice(WPARAM nCode, LPARAM lParam);
    void OnDropFiles(HDROP hDrop);

    // Command-line options
    // Applies the kept command line to the window and the open media: at the
    // end of the initialisation, after each open and after each hand-over.
    void ProcessCommandLineParameters();

    // Opening media
    // Opens the entry at a 1-based position (0: the last, past the end: the
    // first) and, while one fails, the entries after it; the window is idle
    // when none opens. Nothing opens once the teardown has run.
    void OpenPlaylistItem(unsigned int nPosition);
    // The media named on the command line; once, from the first paint.
    void OpenCommandLineMedia();
    // Replaces the playlist by a web address or by the files a path or
    // pattern finds (unchanged when it finds none), then opens entry 1.
    void CreatePlaylist(CString strPath);
    // Brings the playlist commands in line with the playlist; with
    // bOpenFirst, opens entry 1.
    void UpdatePlaylistCommands(BOOL bOpenFirst);
    // Makes the engine for every media path; tests put fakes in.
    FileEngineFactory m_pfnCreateFileEngine = CreateFFmpegEngine;
    // Tells, before an engine is made, that a local file is not there; tests
    // put theirs in with their engines.
    MissingFileTest m_pfnIsMissingFile = IsMissingLocalFile;
    // The clock the opening of playlist entries is timed by; tests put theirs.
    ULONGLONG(WINAPI* m_pfnTickCount)() = ::GetTickCount64;

    // Waits (LumetraDlgWait.cpp)
    //
    // An open, a fetch, a list read or a look at a disk keeps the window's
    // thread waiting, and its give-up check (below) looks at the queue every
    // 15 ms meanwhile: what other threads send runs then (a remote query is
    // answered), what was posted to the window is taken in the order it
    // came, and what waits to be painted is painted. None of the commands
    // among it may run in the middle of an open: while a wait lasts, every
    // message that asks the window to act is held, and the held messages run
    // once the outermost wait is over, one after another in the order they
    // came, before anything that comes after them; a quit among them gives
    // the wait up, and nothing held runs after it. Remote queries and the
    // system's own messages are answered as at any time.
    class CWaitScope
    {
    public:
        explicit CWaitScope(CLumetraDlg& dlg);
        ~CWaitScope();
        CWaitScope(const CWaitScope&) = delete;
        CWaitScope& operator=(const CWaitScope&) = delete;

    private:
        CLumetraDlg& m_dlg;
    };
    bool IsWaiting() const { return m_nWaitDepth > 0; }
    // A close or quit is pending (waiting in the queue, held, or the close
    // box pressed), or the dialog is ending: nothing more is fetched or
    // opened, so the window can go. Serves the queue as a wait does.
    bool IsQuitPending();
    // The give-up check of every wait: a quit is pending, or a second start
    // has handed over a list that will replace the playlist; a fetch or an
    // open that waits meanwhile ends, and the list walk stops. Touches no
    // disk and no network.
    bool IsWaitGivenUp();
    // What a user or another program asks the window to do: input, commands,
    // closing, the program's own messages.
    static bool AsksForAction(UINT message, WPARAM wParam);
    // A message that ends the program when it runs.
    static bool IsQuitMessage(UINT message, WPARAM wParam);
    // True when the message was held for after the wait.
    bool HoldDuringWait(UINT message, WPARAM wParam, LPARAM lParam);
    struct HeldMessage
    {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        // The command it asks for, and the playlist it was meant for.
        PlayerCommand command;
        unsigned int nPlaylistGeneration;
        // A hand-over of a list, which replaces the playlist anyway.
        bool bReplacesPlaylist;
    };
    // A sender that loops cannot make it grow without end: beyond this (the
    // system's own bound on a queue) only a quit is still kept.
    static constexpr size_t kMaxHeldMessages = 10000;
    std::deque<HeldMessage> m_HeldMessages;
    // A quit was held and has not run yet.
    bool m_bQuitHeld = false;
    int m_nWaitDepth = 0;

    // Playback control, closing and end of media
    // Takes the engine's state; an engine that writes none leaves the window's.
    void ReadPlayState(CMedia* pEngine);
    void StartPlayback();
    void PausePlayback();
    void StopPlayback(bool bToMarkStart);
    void OnWiedergabeWiedergabePause();
    void OnWiedergabeStopp();
    void OnDateiSchliessen();
    void OnWiedergabeSpringezumarkierungsvideoanfang();
    void OnWiedergabeSpringezumarkierungsvideoende();
    void CloseMedia(bool bEnterIdle);
    void EnterIdleState();
    void ResetMediaMenus();
    void HandleEndOfMedia(bool bToMarkStart);
    void OnLateNoPictures(LPARAM nSerial);
    void OpenNeighbourFile(bool bNext);

    // Message dispatch, graph events and input
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    CDirectShow* m_pDirectShow = nullptr; // the open engine when it is the DVD engine
    CDVD* m_pDVD = nullptr;               // the same engine

    // Command table (LumetraDlgCommands.cpp)
    //
    // Every command is one row: its PlayerCommand, its menu id and its
    // tool-bar button id (0 for none), when it applies, and its one handler.
    // Menus, keys, mouse buttons, the tool bar and the remote control all run
    // commands through the table; a command that does not apply does nothing.
    // A new command is a PlayerCommand value, a handler and a row in the
    // enum's order (a compile-time check finds a missing or misplaced row).
    enum class CommandNeeds
    {
        Nothing, // always applies
        Media,   // an engine is open
        Video,   // an engine with video is open
        Dvd,     // the DVD engine is open
    };
    // A handler without argument (the menu commands) or with the command's.
    class CommandHandler
    {
    public:
        constexpr CommandHandler() = default; // a command whose handler comes with a later part
        constexpr CommandHandler(void (CLumetraDlg::*pfnPlain)())
            : m_pfnPlain(pfnPlain)
        {
        }
        constexpr CommandHandler(void (CLumetraDlg::*pfnWithArgument)(int))
            : m_pfnWithArgument(pfnWithArgument)
        {
        }
        constexpr bool IsSet() const { return m_pfnPlain || m_pfnWithArgument; }
        void Run(CLumetraDlg& dlg, int nArgument) const;

    private:
        void (CLumetraDlg::*m_pfnPlain)() = nullptr;
        void (CLumetraDlg::*m_pfnWithArgument)(int) = nullptr;
    };
    struct CommandRow
    {
        PlayerCommand command;
        UINT nMenuId;    // 0: no menu item
        UINT nToolBarId; // 0: no tool-bar button
        CommandNeeds needs;
        CommandHandler handler;
    };
    static const CommandRow& GetCommandRow(PlayerCommand command);
    // By menu id or tool-bar button id; null for an id of no command.
    static const CommandRow* FindCommandById(UINT nId);
    bool CommandApplies(CommandNeeds needs) const;
    // Runs what a key, a mouse button, a tool-bar button or the remote
    // control asks for.
    void RunPlayerCommand(const InputCommand& command);
    // A menu or tool-bar id; false when no command has it.
    bool RunCommandId(UINT nId);

    // Video commands (LumetraDlgVideo.cpp)
    void OnVideoVergroessernLinksrechts();
    void OnVideoVerkleinernLinksrechts();
    void OnVideoVergroessernObenunten();
    void OnVideoVerkleinernObenunten();
    void OnVideoReset();
    void OnVideoFillscreenwithoutclipping();
    void OnVideoFillscreen();
    void OnVideoToggleclippingfull();
    void OnVideoAspectratio();
    void OnVideoScreenshot();
    void OnVideoEigenschaften();

    // Playback and navigation commands (LumetraDlgNavigation.cpp)
    void OnWiedergabeNormal();
    void OnPlayspeedPlayfastbackwards();
    void OnPlayspeedPlayslowbackwards();
    void OnPlayspeedPlayslowforwards();
    void OnPlayspeedPlayfastforwards();
    void OnWiedergabeSchnelleszurueckspulen();
    void OnWiedergabeSchnellesvorspulen();
    void OnNavigationPlaypreviouschapter();
    void OnNavigationPlaynextchapter();
    void OnNavigationReplaychapter();
    void OnNavigationResume();
    void OnNavigationReturnfromsubmenu();
    void OnNavigationShowtopmenu();
    void OnNavigationShowrootmenu();
    void OnNavigationShowsubpicturemenu();
    void OnNavigationShowaudiomenu();
    void OnNavigationShowanglemenu();
    void OnNavigationShowchaptermenu();
    void OnWiedergabeMarkierungsanfangsetzen();
    void OnWiedergabeMarkierungsendesetzen();
    void OnWiedergabeAllesmarkieren();
    void OnWiedergabeEndlosschleife();
    void OnWiedergabeShutdown();
    // Moves the position by n seek steps of "JumpingRange" seconds; before
    // the start of a playlist title, into the end of the one before.
    void SeekSteps(int nSteps);
    void PreviousChapterOrTitle();
    void NextChapterOrTitle();
    // A disc stopped (at its end, or by Stop) plays again once a menu or a
    // menu button takes it somewhere: the title then reads PLAY.
    void PlayDiscIfStopped(HRESULT hrNavigation);
    // A stopped disc waits at its start, as the navigator's own stop has no
    // title to step in: the chapter and seek steps leave it there, and Play,
    // a menu or a button play it.
    bool IsDiscStopped() const;

    // Audio commands (LumetraDlgAudio.cpp)
    // Brings the volume slider, the mute button, the audio menu and the
    // engine in line with the setting "Volume".
    void ApplyVolume();
    void OnAudioLeiser();
    void OnAudioLauter();
    void OnAudioStumm();
    void OnAudioSettings();
    void OnAudioAudiotrackoeffnen();
    // No engine takes a separate audio file: changes nothing.
    void AttachAudioTrack(CString strPath);
    CAudioSettingsDlg m_AudioSettingsDlg;

    // About box (LumetraDlgAbout.cpp)
    void OnHilfeInfo();
    CInfoDlg m_InfoDlg;

    // Settings and help (LumetraDlgSettings.cpp)
    CSettingsUi m_SettingsUi; // the settings layer's dialogs, from the application
    // The settings dialog while it is open, else null. The settings layer
    // builds on this one, so the window knows it by its base class.
    std::unique_ptr<CDialog> m_pSettingsDlg;
    CPowerManagement m_PowerManagement;
    AddressOpener m_pfnOpenAddress = OpenAddressInBrowser;
    void SuspendPowerManagement();
    void RestorePowerManagement();
    // The priority class of a "ProcessPriority" index, 0 for none.
    static DWORD GetPriorityClass(int nProcessPriority);
    void ApplyProcessPriority();
    void ApplyGeneralSettings();
    void OnDateiEinstellungen();
    void OnDonateDonate();
    void OnHilfeUpdate();

    // Hand-over, remote control and the end of the session (LumetraDlgRemote.cpp)
    // The answer text of a remote query; empty without media, except for
    // the version and the volume.
    CString GetRemoteAnswerText(int nCode);
    // Writes the settings and the open file's last position, for a session
    // that ends without the process's normal exit.
    void SaveSessionState();
    // Runs a modal dialog from the main window; in full screen with the
    // cursor shown and the dialog above the full-screen video window.
    INT_PTR RunModalDialog(const std::function<INT_PTR()>& runDialog);
    // The time within which hand-overs count as one; tests shorten it.
    UINT(WINAPI* m_pfnGetDoubleClickTime)() = ::GetDoubleClickTime;

    // Countdowns and the shutdown after playback (LumetraDlgRemote.cpp)
    // With "shutdown after playback" checked: the countdown, then Windows
    // shut down; with "/close" the program then ends.
    void ShutdownIfRequested();
    // Ends the Windows session and powers off; tests put a fake in.
    using SystemShutdown = bool (*)();
    SystemShutdown m_pfnShutDownSystem = ShutDownAndPowerOff;
    static bool ShutDownAndPowerOff();

    // DVD and disc opening (LumetraDlgDisc.cpp)
    void OnDvdOpenfolder();
    // A DVD-Video folder or disc, a Video CD, a Super Video CD, else a folder
    // of media files, which becomes a sorted playlist.
    void OpenDiscFolder(CString strFolder);
    // strPath: a VIDEO_TS folder, or a folder holding VIDEO_TS.IFO.
    void OpenDvd(CString strPath);
    CString GetMediaDisplayName(CString strPath);
    void UpdateStreamMenuChecks();
    // Makes the DVD engine; tests put fakes in.
    DvdEngineFactory m_pfnCreateDvdEngine = CreateDvdEngine;
    // The shell's folder browser; tests answer in its place.
    FolderBrowser m_pfnBrowseForFolder = BrowseForFolder;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;

    void OnPaint();
    HICON OnQueryDragIcon();
    void OnDestroy();
    void OnDateiBeenden();

private:
    // False also without a command line.
    bool HasOption(int (CCmdLineInfo::*flag)() const) const;
    void AttachNamedSubMenus();
    void RegisterTopLevelMenus();
    void KeepSubMenuHandles();
    void CreateStatusBar();
    void LoadToolBarImages();
    void CreateMuteButton();
    void CreateSliders();
    void MakeRoomForControlBars();
    void ReplaySavedWindowModes();
    void CreateTraceWindow();
    void AddTrayIcon();
    void RemoveTrayIcon();
    void RestoreWindowPosition();

    // Status bar and clock
    void OnClockTick();
    void KeepEndlessLoop();
    void OnPositionSliderScroll(UINT nSBCode);
    void OnVolumeSliderScroll(UINT nSBCode);

    // Window modes and layout
    void OnSize(UINT nType, int cx, int cy);
    void OnMove(int x, int y);
    void OnLButtonDown(UINT nFlags, POINT point);
    void OnLButtonUp(UINT nFlags, POINT point);
    void OnMouseMove(UINT nFlags, POINT point);
    void OnRButtonDown(UINT nFlags, POINT point);
    HBRUSH OnCtlColor(HDC hDC, HWND hWnd, UINT nCtlColor);
    BarHeights MeasureBars() const;
    SIZE MeasureFrame() const; // window size less client size
    SIZE GetClientSize() const;
    void SetWindowSize(SIZE size);
    // The window size that gives the video area this size.
    void SizeWindowAroundVideoArea(SIZE video);
    void MoveVideoWindowToVideoArea();
    void PlaceControlRow(const ControlRowRects& row);
    void PlaceIdleControlRow();
    int& BarSetting(WindowBar bar);
    static UINT BarCommand(WindowBar bar);
    void SetTitleBarStyles(bool bOn);
    void ShowWindowBar(WindowBar bar, bool bShow);
    void ToggleWindowBar(WindowBar bar);
    void ToggleWindowBarCommand(WindowBar bar);

    // Command-line options
    void ApplyLoopOption();
    void ApplyMuteOption();
    void ApplyVideoSizeOption();
    void ApplyWindowPositionOption();
    void ApplyFrameOption();
    void ApplyFullScreenOption();
    void ApplyJumpOption();
    void ApplyBorderColourOption();
    void ApplyPlayPauseOption();

    // Opening media
    enum class OpenOutcome
    {
        Opened,
        Failed,     // the path was empty or the engine could not open it
        Superseded, // the teardown ran, or another road closed or replaced the engine meanwhile
    };
    // nOpenTimeoutMs: how long the engine may take to open; 0 its own limit.
    OpenOutcome MediaFileOpen(CString strPath, DWORD nOpenTimeoutMs = 0);
    CMedia* CreateFileEngine(const CString& strPath, DWORD nOpenTimeoutMs);
    // What an engine for the path is made with: the window, the settings,
    // the title and the video area.
    FileEngineParams MakeEngineParams(const CString& strPath);
    void PlaceWindowForFirstOpen();
    void SetUpPositionSlider();
    void EnableOpenMediaCommands(bool bHasVideo);
    void ShowMediaStatusTexts(bool bHasVideo);
    void FitWindowToOpenedMedia(bool bHasVideo);
    // Raised whenever an engine is created or deleted. A routine that ran
    // anything able to pump messages (a modal countdown, an engine call)
    // compares it to tell whether its engine is still the open one.
    unsigned int m_nEngineGeneration = 0;
    bool IsEngineUnchanged(unsigned int nGeneration) const;

    // Playback control, closing and end of media
    // The open media's title with " - PLAY", " - PAUSE" or " - STOP".
    void SetPlayStateTitle(const wchar_t* pszState);
    void ClearMediaStatusTexts();
    void SetToolBarButtonEnabled(UINT nCommand, bool bEnabled);
    void EnableJumpToLastPosition();
    bool HasFileEngine() const;

    // Message dispatch, graph events and input
    // True when handled here, so the system must not carry it out.
    bool OnSysCommand(WPARAM nCommand);
    void OnDynamicCommand(UINT nId);
    bool IsMenuBarItemChecked(UINT nId) const;
    CString GetMenuBarItemText(UINT nId) const;
    void OnFilterCommand(UINT nId);
    void ToggleSubtitlesOff();
    void SelectSubtitle(UINT nId);
    void OnMenuSelect(UINT nItem, HMENU hMenu);
    void RebuildDiscMenu();
    void OnTrayIcon(UINT nMouseMessage);
    void OnGraphNotify();
    // DVD and disc opening (LumetraDlgDisc.cpp)
    void CreateDvdStreamMenus();
    void OnDiscDriveCommand(UINT nId);
    void HandleGraphEvent(long nCode, long nParam1, bool& bSubtitlesOffGrayed);
    void OnDvdDomainChange();
    void ApplyValidUserOperations(ULONG nProhibited, bool& bSubtitlesOffGrayed);
    void OnPlayerKeyDown(UINT nVirtualKey);
    void OnPlayerKeyUp(UINT nVirtualKey);
    EngineKind GetEngineKind() const;
    // What the keys mean now: the engine, Ctrl, full screen, the playlist.
    KeyContext CurrentKeyContext() const;
    CWheelNotches m_WheelNotches;

    // Command table
    static const CommandRow* CommandRows(size_t* pnCount);
    void SetCtrlDown();
    void SetFullVolume();
    void ActivateDvdButton();
    void SelectDvdButton(int nRelativeButton);
    void OpenPlaylistItemAt(int nPosition);

    // Video commands
    // Every media-properties dialog open in a nested loop (a second one can
    // be opened from the tray menu while the first is up).
    std::vector<CCodecDialog*> m_OpenCodecDialogs;
    void StepZoomCommand(ZoomAxis axis, double dDelta);
    // Fit or fill, and the clipping button naming it.
    void SetFitOrFill(int nZoomMode, const wchar_t* pszButtonKey);

    // Playback and navigation commands
    void RequestRate(const RateRequest& request);
    // Check mark, button and slider selection of the loop turned on.
    void ShowLoopOn();

    // Settings and help
    void ApplyChangedLanguage();
    CString GetWebSite() const;

    // Hand-over, remote control and the end of the session
    void OnPlayerNotify(int nCode, LPARAM lParam);
    void ReceiveHandOverText(int nCode, LPARAM lParam);
    void EndHandOver();
    // The road of the command line's file for a handed-over path: a list, then
    // a folder, then a plain path, which is appended; a list that was given up
    // is not appended. True when a list or a folder's media became the
    // playlist, or a DVD folder is to be opened.
    bool TakeHandedOverPath(const CString& strPath);
    void ScheduleHandOverWork();
    // The playlist refresh, the options, the open and the restore that the
    // hand-overs received so far ask for, once for all of them.
    void DoHandOverWork();
    // A hand-over message that will not be handled: its atom is deleted.
    static void DropHandOverMessage(WPARAM wParam, LPARAM lParam);
    CString m_strHandOverPath;      // a list or folder from code 1001, taken at the end
    CString m_strHandOverDvdFolder; // for the hand-over work to open
    int m_nHandOverOpen = -1;       // the position the hand-over work opens; -1 none
    bool m_bHandOverEnded = false;  // an end arrived since the last hand-over work
    bool m_bHandOverListChanged = false;
    bool m_bHandOverWorkPosted = false;
    bool m_bInHandOverWork = false;
    // The query's answer as a global atom for the caller to delete; 0 for
    // an empty answer.
    LRESULT AnswerRemoteQuery(int nCode);
    // Input and queued commands that must not reach the handlers once the
    // teardown has deleted what they use.
    static bool IsIgnoredAfterTeardown(UINT message, WPARAM wParam);

    bool m_bTornDown = false;

    // Waits
    // The one look at the queue during a wait.
    void ServeQueueDuringWait();
    void TakePostedMessages();
    bool m_bTakingPosted = false;
    // A click on the close box, held as the close it asks for.
    void TakeCloseBoxClick();
    // The command a key, a menu, a button or the remote control asks for.
    PlayerCommand CommandOf(UINT message, WPARAM wParam) const;
    // A hand-over that brings a list, or the rest of one whose list came.
    bool ReplacesPlaylist(UINT message, WPARAM wParam, LPARAM lParam) const;
    void ScheduleHeldMessages();
    void RunHeldMessages();
    void DropHeldMessages();
    static void DropHeldMessage(const HeldMessage& held);
    bool m_bHeldRunPosted = false;
    bool m_bRunningHeld = false;
    // The next message is a held one that runs now.
    bool m_bReplayingHeld = false;
    int m_nReplacingHeld = 0;

    // Questions to the disk, asked within their bounds while the window
    // waits (LumetraDlgWait.cpp); nothing when no answer came.
    std::optional<DiskLook::NameKind> LookAtName(const CString& strName);
    bool IsFolder(const CString& strName);
    std::optional<std::vector<CString>> FindMatchingFiles(const CString& strPattern);
    // What a folder (ending in a backslash) holds (LumetraDlgDisc.cpp).
    std::optional<DiscFolderContent> ReadFolder(const CString& strFolder);
    // The names of a folder's files (LumetraDlgPlayback.cpp).
    std::optional<std::vector<CString>> ListFolder(const CString& strFolder);
    template <class Answer>
    std::optional<Answer> AskDisk(const CString& strName, DWORD nBoundMs, std::function<Answer()> question)
    {
        CWaitScope wait(*this);
        return DiskLook::Ask<Answer>(
            strName, nBoundMs, [this] { return IsWaitGivenUp(); }, std::move(question));
    }

    // Playlist window and commands
    void StepPlaylistTitle(int nDirection);
    // Empties the playlist and forgets its file name.
    void ReplacePlaylist();
    // Sorts the paths and, when there are any, makes them the playlist with
    // entry 1 current; nothing is opened or refreshed.
    bool FillPlaylist(std::list<CString>& paths);
    // LoadPlaylist under the wait cursor; true when it added entries.
    // bGivenUp: a web list that misbehaved (no full answer in time, too
    // large, a redirect loop, a certificate not for its server) or a quit
    // that was pending; the path must not be opened as media then, as that
    // would wait for the same server again or read one not to be trusted.
    bool LoadPlaylistShowingWait(const CString& strPath, bool* pbGivenUp = nullptr);
};
