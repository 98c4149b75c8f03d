#include "player/LumetraDlg.h"

#include "core/Allgemein.h"
#include "core/DebugDlg.h"
#include "core/PopupMenu.h"
#include "core/Settings.h"
#include "core/Translation.h"
#include "engines/Media.h"
#include "platform/framework/ControlBars.h"
#include "platform/framework/GdiObjects.h"
#include "platform/framework/ToolBarCtrl.h"
#include "player/CmdLineInfo.h"
#include "player/StatusBarParts.h"
#include "player/WindowLayout.h"
#include "player/controls/ImageButton.h"
#include "resources/resource.h"

#include <cstdlib>
#include <ctime>
#include <new>

namespace
{

// Sub-menu items of both menus: the item with the command id becomes a named
// sub-menu, loaded from its own resource or created empty. Menu-bar places
// are (top-level menu, item); context-menu places are items of its sub-menu 0.
struct NamedSubMenu
{
    const wchar_t* name;
    UINT commandId;
    UINT menuResource;
    int menuBarMenu;
    int menuBarItem;
    int contextMenuItem;
};

const NamedSubMenu kNamedSubMenus[] = {
    {L"IDM_DATEI_CDDVDABSPIELEN", IDM_DATEI_CDDVDABSPIELEN, IDR_MENU_CDDVD, 0, 1, 1},
    {L"IDM_DATEI_ZULETZTGEOEFFNET", IDM_DATEI_ZULETZTGEOEFFNET, 0, 0, 2, 2},
    {L"IDM_WIEDERGABE_STREAMS", IDM_WIEDERGABE_STREAMS, 0, 1, 3, 10},
    {L"IDM_WIEDERGABE_STREAMS_AUDIO", IDM_WIEDERGABE_STREAMS_AUDIO, 0, 1, 4, 11},
    {L"IDM_WIEDERGABE_STREAMS_SUBTITLE", IDM_WIEDERGABE_STREAMS_SUBTITLE, IDR_MENU_SUBTITLE, 1, 5, 12},
    {L"IDM_WIEDERGABE_STREAMS_ANGLE", IDM_WIEDERGABE_STREAMS_ANGLE, 0, 1, 6, 13},
    {L"IDM_WIEDERGABE_STREAMS_CHAPTER", IDM_WIEDERGABE_STREAMS_CHAPTER, 0, 2, 0, 14},
    {L"IDM_WIEDERGABE_ABSPIELGESCHWINDIGKEIT", IDM_WIEDERGABE_ABSPIELGESCHWINDIGKEIT, IDR_MENU_PLAYSPEED, 1, 11, 16},
    {L"IDM_WIEDERGABE_AUDIO", IDM_WIEDERGABE_AUDIO, IDR_MENU_AUDIO, 1, 13, 17},
    {L"IDM_NAVIGATION_MARKIERUNG", IDM_NAVIGATION_MARKIERUNG, IDR_MENU_MARK, 2, 18, 19},
    {L"IDM_ANSICHT_ZOOM", IDM_ANSICHT_ZOOM, IDR_MENU_ZOOM, 3, 3, 18},
    {L"IDM_EXTRAS_PLAYLIST", IDM_EXTRAS_PLAYLIST, IDR_MENU_PLAYLIST, 0, 3, 3},
    {L"IDM_EXTRAS_DSFILTER", IDM_EXTRAS_DSFILTER, 0, 4, 2, 8},
};

// Top-level menus, registered so that the translation can retitle them;
// -1: no place in the context menu.
struct TopLevelMenu
{
    const wchar_t* name;
    int menuBarPos;
    int contextMenuPos;
};

const TopLevelMenu kTopLevelMenus[] = {
    {L"IDM_DATEI", 0, -1},   {L"IDM_WIEDERGABE", 1, 21}, {L"IDM_NAVIGATION", 2, 22},
    {L"IDM_ANSICHT", 3, 23}, {L"IDM_EXTRAS", 4, 24},     {L"IDM_HILFE", 5, -1},
};

// The media's status parts are as wide as these texts in the bar's font;
// the version part takes the rest.
const wchar_t* const kStatusPartSamples[kMediaStatusPartCount] = {
    L"99:99:99__", L"99:99:99__", L"9999%__", L"9999%__", L"9999 x 9999__", L"9999 x 9999__", L"99.99 fps__",
};

const COLORREF kToolBarTransparentColour = RGB(255, 0, 255);
const int kSliderHeight = 22;

} // namespace

BOOL CLumetraDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_pSettings->m_hMainWnd = m_hWnd;
    SetIcon(m_hIcon, TRUE);
    SetIcon(m_hIcon, FALSE);
    ApplyProcessPriority();
    // No system boxes for drives without a medium.
    ::SetErrorMode(SEM_FAILCRITICALERRORS);

    m_pMenuBar = GetMenu();
    m_ContextMenu.LoadMenu(IDR_MENU_CONTEXT);
    AttachNamedSubMenus();
    RegisterTopLevelMenus();
    KeepSubMenuHandles();
    BuildHistoryMenu();

    CAllgemein::RegisterApplication();
    CAllgemein::ReapplyFileAssociations();

    CreateStatusBar();
    LoadToolBarImages();
    m_ToolTip.Create(this);
    CreateToolBar();
    CreateMuteButton();
    CreateSliders();
    MakeRoomForControlBars();

    if (m_pLanguage)
    {
        TranslateMenusAndToolBar(m_ContextMenu, m_pMenuBar, m_pLanguage, m_pPopupMenus.get(), &m_ToolBarButtons,
                                 m_ToolTip, m_pToolBar ? m_pToolBar->m_hWnd : nullptr, m_hWnd);
    }

    ReplaySavedWindowModes();
    RelayoutWindow();

    m_strModulePath = CAllgemein::GetModulePath();
    m_strProductVersion = CAllgemein::GetProductVersion();
    if (m_StatusBar.m_hWnd)
        m_StatusBar.SetText(L"\t\t" + m_strProductVersion, kStatusVersion, SBT_NOBORDERS);
    EnterIdleState();

    if (HasOption(&CCmdLineInfo::GetDebug))
        CreateTraceWindow();
    // Stays hidden until asked for.
    m_PlaylistDlg.Create(m_pLanguage, this);
    ProcessCommandLineParameters();
    if (HasOption(&CCmdLineInfo::GetSystray))
        AddTrayIcon();
    // Without it, minimising hides the window from the task bar.
    if (HasOption(&CCmdLineInfo::GetHide))
        ModifyStyleEx(WS_EX_APPWINDOW, 0);

    // A frameless compact start without logo has nothing to wait for: its
    // media opens before the first paint.
    if (HasOption(&CCmdLineInfo::GetNoBorder) &&
        (m_pSettings->m_bCompactView || HasOption(&CCmdLineInfo::GetCompact)) && HasOption(&CCmdLineInfo::GetNoSplash))
    {
        m_bCommandLineOpened = true;
        OpenCommandLineMedia();
    }

    // The playlist shuffle draws from the runtime's generator.
    srand(static_cast<unsigned>(time(nullptr)));
    RestoreWindowPosition();
    return TRUE;
}

void CLumetraDlg::AttachNamedSubMenus()
{
    const HMENU contextMenu = m_ContextMenu.GetSubMenu(0);
    for (const NamedSubMenu& sub : kNamedSubMenus)
        AttachSubMenu(sub.name, sub.commandId, sub.menuResource, ::GetSubMenu(m_pMenuBar, sub.menuBarMenu),
                      sub.menuBarItem, contextMenu, sub.contextMenuItem);
}

void CLumetraDlg::RegisterTopLevelMenus()
{
    const HMENU contextMenu = m_ContextMenu.GetSubMenu(0);
    for (const TopLevelMenu& menu : kTopLevelMenus)
    {
        const bool inContextMenu = menu.contextMenuPos >= 0;
        m_pPopupMenus = std::make_unique<CPopupMenu>(m_pPopupMenus.release(), menu.name, m_pMenuBar, menu.menuBarPos,
                                                     inContextMenu ? contextMenu : nullptr, menu.contextMenuPos);
    }
}

void CLumetraDlg::KeepSubMenuHandles()
{
    m_pStreamsMenu = m_pPopupMenus->GetMenuBarPopup(L"IDM_WIEDERGABE_STREAMS");
    m_pStreamsAudioMenu = m_pPopupMenus->GetMenuBarPopup(L"IDM_WIEDERGABE_STREAMS_AUDIO");
    m_pStreamsSubtitleMenu = m_pPopupMenus->GetMenuBarPopup(L"IDM_WIEDERGABE_STREAMS_SUBTITLE");
    m_pStreamsAngleMenu = m_pPopupMenus->GetMenuBarPopup(L"IDM_WIEDERGABE_STREAMS_ANGLE");
    m_pStreamsChapterMenu = m_pPopupMenus->GetMenuBarPopup(L"IDM_WIEDERGABE_STREAMS_CHAPTER");
    m_pDiscMenu = m_pPopupMenus->GetMenuBarPopup(L"IDM_DATEI_CDDVDABSPIELEN");
    m_pHistoryMenu = m_pPopupMenus->GetMenuBarPopup(L"IDM_DATEI_ZULETZTGEOEFFNET");
    m_pFilterMenu = m_pPopupMenus->GetMenuBarPopup(L"IDM_EXTRAS_DSFILTER");
}

void CLumetraDlg::CreateStatusBar()
{
    if (!m_StatusBar.Create(WS_CHILD | WS_VISIBLE, this, AFX_IDW_STATUS_BAR))
        return;

    int rightEdges[kStatusPartCount] = {};
    const HDC dc = ::GetDC(m_StatusBar);
    const HGDIOBJ oldFont = ::SelectObject(dc, m_StatusBar.GetFont());
    int right = 0;
    for (int part = 0; part < kMediaStatusPartCount; ++part)
    {
        SIZE extent = {};
        ::GetTextExtentPoint32W(dc, kStatusPartSamples[part], lstrlenW(kStatusPartSamples[part]), &extent);
        right += extent.cx;
        rightEdges[part] = right;
    }
    rightEdges[kStatusVersion] = -1;
    ::SelectObject(dc, oldFont);
    ::ReleaseDC(m_StatusBar, dc);
    m_StatusBar.SetParts(kStatusPartCount, rightEdges);
}

void CLumetraDlg::LoadToolBarImages()
{
    const struct
    {
        CImageList& list;
        UINT bitmapId;
    } strips[] = {{m_ToolBarImages, IDB_TOOLBARNORMAL}, {m_ToolBarHotImages, IDB_TOOLBARHOVER}};
    for (const auto& strip : strips)
    {
        CBitmap bitmap;
        if (!bitmap.LoadBitmap(strip.bitmapId))
            continue;
        strip.list.Create(16, 16, ILC_COLOR24 | ILC_MASK, 0, 0);
        strip.list.Add(bitmap, kToolBarTransparentColour);
    }
}

void CLumetraDlg::CreateMuteButton()
{
    m_pMuteButton.reset(new (std::nothrow) CImageButton(m_ToolBarButtons.GetImage(L"NoMute"), &m_ToolBarImages,
                                                        &m_ToolBarHotImages, m_ToolBarButtons.GetText(L"Mute")));
    if (!m_pMuteButton)
        return;
    const RECT rect = {0, 0, m_nToolBarButtonWidth - 1, m_nToolBarButtonHeight - 1};
    m_pMuteButton->Create(L"", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON | BS_OWNERDRAW, rect, this, IDTBB_MUTE);
}

void CLumetraDlg::CreateSliders()
{
    const RECT rect = {0, 0, 0, kSliderHeight};
    m_PositionSlider.Create(WS_CHILD | TBS_ENABLESELRANGE, rect, this, ID_Slider);
    m_PositionSlider.SetRange(0, 0);
    m_PositionSlider.ShowWindow(SW_SHOW);

    m_VolumeSlider.Create(WS_CHILD | TBS_ENABLESELRANGE | TBS_NOTICKS, rect, this, ID_VolumeSlider);
    m_VolumeSlider.SetRange(0, 0);
    m_VolumeSlider.ShowWindow(SW_SHOW);
    m_VolumeSlider.SetRange(0, 100);
    m_VolumeSlider.SetPageSize(1);
    m_VolumeSlider.EnableWindow(TRUE);
    ApplyVolume();
}

// The bars take their room from the client area: everything else moves out
// of their way and the window grows by what they take.
void CLumetraDlg::MakeRoomForControlBars()
{
    RECT start = {};
    GetClientRect(&start);
    const RECT free = RepositionBars(m_hWnd, AFX_IDW_CONTROLBAR_FIRST, AFX_IDW_CONTROLBAR_LAST, BarLayout::Query);
    const int dx = free.left - start.left;
    const int dy = free.top - start.top;
    for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
    {
        RECT rect = {};
        ::GetWindowRect(child, &rect);
        ScreenToClient(&rect);
        ::SetWindowPos(child, nullptr, rect.left + dx, rect.top + dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    RECT window = {};
    GetWindowRect(&window);
    window.right += (start.right - start.left) - (free.right - free.left);
    window.bottom += (start.bottom - start.top) - (free.bottom - free.top);
    ::MoveWindow(m_hWnd, window.left, window.top, window.right - window.left, window.bottom - window.top, FALSE);
    RepositionBars(m_hWnd, AFX_IDW_CONTROLBAR_FIRST, AFX_IDW_CONTROLBAR_LAST);
}

// Each toggle flips its setting, so a mode saved as off is first set on and
// then toggled off.
void CLumetraDlg::ReplaySavedWindowModes()
{
    CSettings& settings = *m_pSettings;
    if (settings.m_bAlwaysOnTop)
    {
        settings.m_bAlwaysOnTop = 0;
        OnAnsichtImmeroben();
    }
    if (!settings.m_bAspectRatio)
        CheckMenuItemBoth(MF_UNCHECKED, IDM_VIDEO_ASPECTRATIO);

    for (WindowBar bar : {WindowBar::Title, WindowBar::Menu, WindowBar::Tool, WindowBar::Position, WindowBar::Status})
    {
        int& bSetting = BarSetting(bar);
        if (bSetting)
            continue;
        bSetting = 1;
        ToggleWindowBar(bar);
    }

    // The shuffle handler flips the setting too.
    if (settings.m_bPlaylistShuffle)
    {
        settings.m_bPlaylistShuffle = 0;
        OnPlaylistShuffle();
    }

    if (StartsInCompactView(HasOption(&CCmdLineInfo::GetCompact), HasOption(&CCmdLineInfo::GetNoCompact),
                            settings.m_bCompactView != 0))
    {
        settings.m_bCompactView = 0;
        OnAnsichtVideopur();
    }
}

void CLumetraDlg::CreateTraceWindow()
{
    const CString logPath =
        CAllgemein::GetFolder(m_strModulePath) + L"Lumetra" + CAllgemein::GetPlatformSuffix() + L".log";
    m_pDebugDlg = std::make_unique<CDebugDlg>(logPath, this);
    m_pDebugDlg->Create(IDD_DEBUG, this);
    m_pDebugDlg->ShowWindow(SW_SHOW);
}

bool CLumetraDlg::IsSavedPositionOnDisplay(POINT position, SIZE window, SIZE display)
{
    // In 64 bits: the saved values come from the registry and may be huge.
    return position.x >= 0 && position.y >= 0 && LONGLONG{position.x} + window.cx <= display.cx &&
           LONGLONG{position.y} + window.cy <= display.cy;
}

// Otherwise the window stays where the dialog placed it.
void CLumetraDlg::RestoreWindowPosition()
{
    const CSettings& settings = *m_pSettings;
    if (!settings.m_bKeepWindowPos || settings.m_bCenterWindow || HasOption(&CCmdLineInfo::GetCenter))
        return;
    DEVMODEW mode = {};
    mode.dmSize = sizeof(mode);
    if (!::EnumDisplaySettingsW(nullptr, ENUM_CURRENT_SETTINGS, &mode))
        return;
    RECT window = {};
    GetWindowRect(&window);
    const POINT position = {settings.m_nWindowPosX, settings.m_nWindowPosY};
    const SIZE windowSize = {window.right - window.left, window.bottom - window.top};
    const SIZE display = {static_cast<LONG>(mode.dmPelsWidth), static_cast<LONG>(mode.dmPelsHeight)};
    if (IsSavedPositionOnDisplay(position, windowSize, display))
        SetWindowPos(nullptr, position.x, position.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

void CLumetraDlg::OnPaint()
{
    PAINTSTRUCT paint = {};
    const HDC dc = ::BeginPaint(m_hWnd, &paint);
    if (IsIconic())
    {
        SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc));
        RECT client = {};
        GetClientRect(&client);
        const int x = (client.right - client.left - ::GetSystemMetrics(SM_CXICON) + 1) / 2;
        const int y = (client.bottom - client.top - ::GetSystemMetrics(SM_CYICON) + 1) / 2;
        ::DrawIcon(dc, x, y, m_hIcon);
        ::EndPaint(m_hWnd, &paint);
        return;
    }
    if (!HasOption(&CCmdLineInfo::GetNoSplash) && (!m_pMedia || !m_pMedia->HasVideo()))
        m_imgLogo.Draw(dc, 0, GetTopToolBarHeight());
    ::EndPaint(m_hWnd, &paint);

    // From its first paint on the window counts as started: its moves are
    // remembered from then on. Set before the open, so that a paint during
    // the open does not open again. A first paint that a wait serves (a
    // hand-over came before it) opens after the wait, as a held command.
    if (!m_bCommandLineOpened)
    {
        m_bCommandLineOpened = true;
        if (!HoldDuringWait(WM_PLAYER_OPEN_COMMAND_LINE, 0, 0))
            OpenCommandLineMedia();
    }
}
