#include "player/LumetraDlg.h"

#include "core/Allgemein.h"
#include "core/DebugDlg.h"
#include "core/PopupMenu.h"
#include "platform/framework/ToolBarCtrl.h"
#include "platform/framework/WinApp.h"
#include "player/CmdLineInfo.h"
#include "player/LumetraApp.h"
#include "player/controls/ImageButton.h"
#include "resources/resource.h"

namespace
{

// Characters of the first version's tip, the terminating zero included.
const int kTrayTipLength = 64;

// Key, default tip and image index of every tool-bar button; the keys are
// those of the language section "ToolBar".
struct ToolBarButtonRow
{
    const wchar_t* key;
    const wchar_t* tip;
    int image;
};

const ToolBarButtonRow kToolBarButtons[] = {
    {L"PrevTrackChapter", L"Prev. track/chapter", 0},
    {L"FastRewind", L"Schnelles Zurückspulen", 1},
    {L"Play", L"Wiedergabe", 2},
    {L"Pause", L"Pause", 3},
    {L"FastForward", L"Schnelles Vorspulen", 4},
    {L"NextTrackChapter", L"Next track/chapter", 5},
    {L"Open", L"Öffnen...", 6},
    {L"Screenshot", L"Screenshot", 29},
    {L"Stop", L"Stopp", 8},
    {L"Loop", L"Endlosschleife einschalten", 9},
    {L"NoLoop", L"Endlosschleife ausschalten", 10},
    {L"PreviousFrame", L"Vorheriger Frame", 11},
    {L"NextFrame", L"Nächster Frame", 12},
    {L"NoShutdown", L"Shutdown ausschalten", 13},
    {L"NoMute", L"Ton einschalten", 14},
    {L"Mute", L"Ton ausschalten", 15},
    {L"Clipping", L"Bildschirm komplett ausfüllen", 16},
    {L"NotOnTop", L"\"Immer oben\" ausschalten", 17},
    {L"JumpLastPosition", L"Springe zur zuletzt abgespielten Stelle", 20},
    {L"OnTop", L"\"Immer oben\" einschalten", 26},
    {L"FillScreen", L"Bildschirm füllen ohne Video abzuschneiden", 27},
    {L"Shutdown", L"Shutdown einschalten", 28},
    {L"Quit", L"Beenden", 31},
    {L"RootMenu", L"Root menu", 32},
    {L"Resume", L"Resume", 33},
    {L"Playlist", L"Playlist", 24},
};

} // namespace

BEGIN_MESSAGE_TABLE(CLumetraDlg, CDialog)
    MSG_WM_PAINT(&CLumetraDlg::OnPaint)
    MSG_WM_QUERYDRAGICON(&CLumetraDlg::OnQueryDragIcon)
    MSG_WM_DESTROY(&CLumetraDlg::OnDestroy)
    MSG_WM_HSCROLL(&CLumetraDlg::OnHScroll)
    MSG_WM_TIMER(&CLumetraDlg::OnTimer)
    // Window modes and layout
    MSG_WM_SIZE(&CLumetraDlg::OnSize)
    MSG_WM_MOVE(&CLumetraDlg::OnMove)
    MSG_WM_RBUTTONDOWN(&CLumetraDlg::OnRButtonDown)
    MSG_WM_MOUSEMOVE(&CLumetraDlg::OnMouseMove)
    MSG_WM_CTLCOLOR(&CLumetraDlg::OnCtlColor)
    MSG_WM_LBUTTONUP(&CLumetraDlg::OnLButtonUp)
    MSG_WM_LBUTTONDOWN(&CLumetraDlg::OnLButtonDown)
END_MESSAGE_TABLE()

CLumetraDlg::CLumetraDlg(CCmdLineInfo* pCmdLineInfo, CLanguageTables* pLanguage, CSettings* pSettings, CWnd* pParent)
    : CDialog(IDD_LUMETRA_DIALOG, pParent),
      m_hIcon(::LoadIconW(GetResourceInstance(), MAKEINTRESOURCEW(IDR_MAINFRAME))),
      m_nIdleHeight(250),
      m_nIdleWidth(450),
      m_hHandCursor(::LoadCursorW(GetResourceInstance(), MAKEINTRESOURCEW(IDC_HANDPOINT))),
      m_bDragging(0),
      m_nVolumeSliderWidth(80),
      m_pSettings(pSettings),
      m_pLanguage(pLanguage),
      m_crBackground(RGB(0, 0, 0)),
      m_bCtrlDown(false),
      m_bLButtonDown(false),
      m_bLoop(false),
      m_bExitAfterPlayback(false),
      m_nEndJumpState(EndJump::ToEndMark),
      m_nStartJumpState(StartJump::ToStartMark),
      m_nToolBarButtonWidth(23),
      m_nToolBarButtonHeight(22),
      m_pCmdLineInfo(pCmdLineInfo),
      m_bCommandLineOpened(false),
      m_nVolumeBeforeMute(0),
      m_strAppTitle(CAllgemein::GetAppName() + L" FFmpeg" + L" ALPHA"),
      m_nPlayState(MEDIA_STATE_STOPPED),
      m_pMenuBar(nullptr),
      m_bFullScreen(false),
      m_pMedia(nullptr),
      m_pFFmpeg(nullptr),
      m_dwHandOverTick(::GetTickCount()),
      m_nHandOverIndex(0),
      m_hBackgroundBrush(nullptr),
      m_PlaylistDlg(&m_Playlist, pSettings, this)
{
    SetBackgroundColor(m_crBackground);
    m_imgLogo.LoadJpegResource(GetResourceInstance(), IDR_MAIN, L"JPEG");
    if (HasOption(&CCmdLineInfo::GetNoSplash))
        m_nIdleHeight = 0;
    for (const ToolBarButtonRow& row : kToolBarButtons)
        m_ToolBarButtons.Add(row.key, row.tip, row.image);
}

CLumetraDlg::~CLumetraDlg()
{
    // The window normally ran the teardown when it was destroyed; this covers
    // a window that never came up.
    TearDownMainWindow();
}

bool CLumetraDlg::HasOption(int (CCmdLineInfo::*flag)() const) const
{
    return m_pCmdLineInfo && (m_pCmdLineInfo->*flag)();
}

void CLumetraDlg::DoDataExchange(CDataExchange*)
{
}

HICON CLumetraDlg::OnQueryDragIcon()
{
    return m_hIcon;
}

// Every road out of the dialog (the close box, Exit, Quit, the remote quit,
// "/close" after playback, an accepted update) ends with the window being
// destroyed, so the teardown runs here and none of them can skip it.
void CLumetraDlg::OnDestroy()
{
    TearDownMainWindow();
    // Hand-overs still queued go with the window; nobody else would delete
    // their atoms.
    MSG message;
    while (::PeekMessageW(&message, m_hWnd, WM_PLAYER_NOTIFY, WM_PLAYER_NOTIFY, PM_REMOVE))
        DropHandOverMessage(message.wParam, message.lParam);
    Default();
}

// File > Exit ends the dialog directly; the teardown runs as the window goes.
void CLumetraDlg::OnDateiBeenden()
{
    EndDialog(0);
}

void CLumetraDlg::TearDownMainWindow()
{
    if (m_bTornDown)
        return;
    m_bTornDown = true;

    // Saves the last position; nothing opens after this, and nothing held
    // runs.
    CloseMedia(true);
    DropHeldMessages();

    m_pToolBar.reset();
    m_pMuteButton.reset();
    m_pDebugDlg.reset();
    m_pPopupMenus.reset();

    if (HasOption(&CCmdLineInfo::GetSystray))
        RemoveTrayIcon();

    if (m_hBackgroundBrush)
        ::DeleteObject(m_hBackgroundBrush);
    m_hBackgroundBrush = nullptr;
}

NOTIFYICONDATAW CLumetraDlg::MakeTrayIconData() const
{
    // The first version of the structure, at this build's size: the
    // 32-bit figure would cut the tip short in a 64-bit build.
    NOTIFYICONDATAW data = {};
    data.cbSize = NOTIFYICONDATAW_V1_SIZE;
    data.hWnd = m_hWnd;
    data.uID = kTrayIconId;
    return data;
}

void CLumetraDlg::AddTrayIcon()
{
    NOTIFYICONDATAW data = MakeTrayIconData();
    data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    data.uCallbackMessage = WM_PLAYER_TRAYICON;
    data.hIcon = m_hIcon;
    lstrcpynW(data.szTip, m_strAppTitle, kTrayTipLength);
    ::Shell_NotifyIconW(NIM_ADD, &data);
}

void CLumetraDlg::RemoveTrayIcon()
{
    NOTIFYICONDATAW data = MakeTrayIconData();
    ::Shell_NotifyIconW(NIM_DELETE, &data);
}
