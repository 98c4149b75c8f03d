/*
 * Owns the single video window shared by all engines, with its window procedure, creation, layout
 * and full-screen switching. VideoWindowProc forwards mouse input to the current engine's owner,
 * passes resizes to UpdateVideoLayout and repaints through RepaintVideo. The CMedia methods keep
 * the globals in step with the window. CreateVideoWindow either registers the class and creates
 * the window, or hands an existing window to a new engine. EnterFullscreen and LeaveFullscreen are
 * paired: the first may change the display mode, makes the window top-level and starts the cursor
 * timer, and the second undoes each of these.
 */
#include "engines/VideoWindow.h"

#include "core/Settings.h"
#include "engines/Media.h"
#include "engines/VideoLayout.h"
#include "engines/VideoWindowSystem.h"
#include "resources/resource.h"

HWND g_hVideoWnd = nullptr;
CMedia* g_pCurrentMedia = nullptr;
bool g_bFullscreen = false;
bool g_bDisplayModeChanged = false;
bool g_bCursorVisible = true;
int g_nZoomMode = ZOOM_OWN_SIZE;
double g_dZoomX = 1.0;
double g_dZoomY = 1.0;
DWORD g_dwLastMouseMove = ::GetTickCount();

const wchar_t kVideoWindowClassName[] = L"LumetraVideoWindow";

namespace
{
// First cursor step after entering full screen.
constexpr UINT kCursorTimerOnEnterMs = 250;
// First cursor step when a new engine takes over the window during full screen.
constexpr UINT kCursorTimerOnNewEngineMs = 40;
constexpr DWORD kCursorHideDelayMs = 1000;

// In full screen: hides the cursor once the mouse has rested over the video
// window for a while, shows it again otherwise.
void StepCursor()
{
    CVideoWindowSystem& system = VideoWindowSystem();
    HWND hUnderCursor = system.GetWindowUnderCursor();
    // A renderer window inside the video window counts as the video window.
    if (hUnderCursor)
    {
        // Only one level is climbed, which covers a renderer window that is a direct child.
        if (HWND hParent = GetParent(hUnderCursor))
            hUnderCursor = hParent;
    }
    // Unsigned subtraction survives the tick count wrapping: 0xFFFFFF00 to 0x00000100 gives 512.
    const DWORD dwResting = system.GetTickCount() - g_dwLastMouseMove;
    if (dwResting > kCursorHideDelayMs && hUnderCursor && hUnderCursor == g_hVideoWnd)
    {
        // ShowCursor keeps a display counter, and the flag lets each hide be matched by exactly
        // one show.
        if (g_bCursorVisible)
        {
            system.ShowCursor(FALSE);
            g_bCursorVisible = false;
        }
    }
    else if (!g_bCursorVisible)
    {
        system.ShowCursor(TRUE);
        g_bCursorVisible = true;
    }
}

bool IsRoutedMouseMessage(UINT uMsg)
{
    // Covers moves, the left, right and middle button messages and the vertical wheel, which lie
    // in one range; the horizontal wheel lies outside it.
    return (uMsg >= WM_MOUSEMOVE && uMsg <= WM_MOUSEWHEEL) || uMsg == WM_MOUSEHWHEEL;
}

CString GetMonitorDeviceName(HMONITOR hMonitor)
{
    MONITORINFOEXW info = {};
    info.cbSize = sizeof(info);
    // An empty name makes EnterFullscreen pass a null device when it changes the display mode.
    if (!hMonitor || !GetMonitorInfoW(hMonitor, &info))
        return CString();
    return CString(info.szDevice);
}
} // namespace

LRESULT CALLBACK VideoWindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (IsRoutedMouseMessage(uMsg))
    {
        // The owner handles the mouse (context menu, double click, wheel) as
        // if it had happened on its own video area.
        if (g_pCurrentMedia)
            PostMessageW(g_pCurrentMedia->m_hOwner, uMsg, wParam, lParam);
        // DefWindowProc is skipped, so the video window itself does nothing with these.
        return 1;
    }

    switch (uMsg)
    {
    case WM_CREATE:
        if (auto* pCreate = reinterpret_cast<CREATESTRUCTW*>(lParam))
            g_pCurrentMedia = static_cast<CMedia*>(pCreate->lpCreateParams);
        break;
    case WM_SIZE:
        if (g_pCurrentMedia)
            g_pCurrentMedia->UpdateVideoLayout(LOWORD(lParam), HIWORD(lParam));
        break;
    case WM_PAINT:
        // Uncovered or restored: the engine draws its last picture again
        // (the class has no background brush to fill the gap meanwhile).
        if (g_pCurrentMedia)
        {
            PAINTSTRUCT ps;
            // Begin and EndPaint validate the update region; without them WM_PAINT would keep
            // arriving.
            BeginPaint(hWnd, &ps);
            EndPaint(hWnd, &ps);
            g_pCurrentMedia->RepaintVideo();
            return 0;
        }
        // With no engine, DefWindowProc validates the region instead.
        break;
    case WM_SYSKEYDOWN:
        // The class has no close command; Alt+F4 in full screen closes the player.
        if (wParam == VK_F4 && g_pCurrentMedia)
            PostMessageW(g_pCurrentMedia->m_hOwner, WM_CLOSE, 0, 0);
        break;
    case WM_TIMER:
        if (wParam == ID_MouseMove_Timer && g_pCurrentMedia)
            StepCursor();
        break;
    }
    // Handled messages that do not return early still reach DefWindowProc, so Alt+F4 and the timer
    // also get default handling.
    return DefWindowProcW(hWnd, uMsg, wParam, lParam);
}

BOOL CALLBACK MonitorEnumProc(HMONITOR hMonitor, HDC, LPRECT prcMonitor, LPARAM lParam)
{
    auto* pSearch = reinterpret_cast<MonitorSearch*>(lParam);
    MONITORINFOEXW info = {};
    info.cbSize = sizeof(info);
    if (GetMonitorInfoW(hMonitor, &info) && wcscmp(info.szDevice, pSearch->pszDeviceName) == 0)
    {
        pSearch->rcMonitor = *prcMonitor;
        pSearch->bFound = true;
        // FALSE ends the enumeration at the first match.
        return FALSE;
    }
    return TRUE;
}

void CMedia::CreateVideoWindow()
{
    if (g_hVideoWnd)
    {
        // The window is created once, and later engines only take it over.
        g_pCurrentMedia = this;
    }
    else
    {
        WNDCLASSW wc = {};
        wc.style = CS_NOCLOSE | CS_PARENTDC | CS_HREDRAW | CS_VREDRAW;
        wc.lpfnWndProc = VideoWindowProc;
        wc.hInstance = m_hInstance;
        wc.hIcon = m_hIcon;
        wc.lpszClassName = kVideoWindowClassName;
        if (RegisterClassW(&wc))
        {
            const CString strTitle = m_strTitle + L" - FULLSCREEN";
            // If registration fails, the handle stays null and SetFullscreen and the other window
            // calls do nothing.
            g_hVideoWnd =
                CreateWindowExW(0, kVideoWindowClassName, strTitle, m_dwWindowStyle, m_rcVideoArea.left,
                                m_rcVideoArea.top, m_rcVideoArea.right - m_rcVideoArea.left,
                                m_rcVideoArea.bottom - m_rcVideoArea.top, m_hOwner, nullptr, m_hInstance, this);
        }
    }
    if (g_hVideoWnd && g_bFullscreen)
        VideoWindowSystem().SetTimer(g_hVideoWnd, ID_MouseMove_Timer, kCursorTimerOnNewEngineMs);
}

ZoomFactors CMedia::UpdateVideoLayout(int nWidth, int nHeight)
{
    // Without video, the stored factors come back untouched and nothing moves.
    if (!HasVideo())
        return {g_dZoomX, g_dZoomY};

    // -1 asks for the current client size; without a window this is 0x0, which gives zero factors.
    if (nWidth == -1 || nHeight == -1)
    {
        RECT rcClient = {};
        if (g_hVideoWnd)
            GetClientRect(g_hVideoWnd, &rcClient);
        nWidth = rcClient.right - rcClient.left;
        nHeight = rcClient.bottom - rcClient.top;
    }

    VideoLayoutInput input;
    input.nWidth = nWidth;
    input.nHeight = nHeight;
    input.dRatio = GetRatio();
    GetSourceVideoSize(&input.nSourceWidth, &input.nSourceHeight);
    input.nZoomMode = g_nZoomMode;
    // No settings counts as keeping the aspect ratio.
    input.bKeepAspect = !m_pSettings || m_pSettings->m_bAspectRatio;
    input.current = {g_dZoomX, g_dZoomY};

    // The window is positioned before the destination inside it is set.
    SetVideoWindowPosition(nWidth, nHeight);

    const VideoPlacement placement = ComputeVideoLayout(input);
    g_dZoomX = placement.zoom.x;
    g_dZoomY = placement.zoom.y;
    SetBasicVideoDestinationPosition(placement.x, placement.y, placement.nWidth, placement.nHeight);
    return placement.zoom;
}

void CMedia::SetVideoZoom(double dX, double dY)
{
    // Negative factors become zero, as for a window without a size.
    g_dZoomX = dX < 0.0 ? 0.0 : dX;
    g_dZoomY = dY < 0.0 ? 0.0 : dY;
    // Custom mode makes ComputeZoomFactors keep these factors rather than recompute them.
    g_nZoomMode = ZOOM_CUSTOM;
    UpdateVideoLayout(-1, -1);
}

void CMedia::SetVideoZoomMode(int nMode)
{
    g_nZoomMode = nMode;
    UpdateVideoLayout(-1, -1);
}

int CMedia::GetVideoZoomMode() const
{
    return g_nZoomMode;
}

ZoomFactors CMedia::GetVideoZoom() const
{
    return {g_dZoomX, g_dZoomY};
}

HWND CMedia::GetVideoWindow() const
{
    return g_hVideoWnd;
}

void CMedia::HideVideoWindow()
{
    if (g_hVideoWnd)
        ShowWindow(g_hVideoWnd, SW_HIDE);
}

void CMedia::RestoreVideoWindowRect()
{
    // In full screen the window keeps covering the monitor; LeaveFullscreen moves it back itself.
    if (g_hVideoWnd && !g_bFullscreen)
        MoveVideoWindowToArea();
}

void CMedia::MoveVideoWindowToArea()
{
    SetWindowPos(g_hVideoWnd, nullptr, m_rcVideoArea.left, m_rcVideoArea.top, m_rcVideoArea.right - m_rcVideoArea.left,
                 m_rcVideoArea.bottom - m_rcVideoArea.top, SWP_NOZORDER);
}

void CMedia::GetVideoWindowSize(int* pWidth, int* pHeight) const
{
    RECT rcWindow = {};
    // Without a window, both sizes come out as zero.
    if (g_hVideoWnd)
        GetWindowRect(g_hVideoWnd, &rcWindow);
    *pWidth = rcWindow.right - rcWindow.left;
    *pHeight = rcWindow.bottom - rcWindow.top;
}

void CMedia::SetFullscreen(bool bOn)
{
    if (!g_hVideoWnd)
        return;
    if (bOn)
        EnterFullscreen();
    else
        LeaveFullscreen();
}

void CMedia::EnterFullscreen()
{
    CVideoWindowSystem& system = VideoWindowSystem();
    g_bFullscreen = true;

    CString strDevice;
    // "Current" means the monitor nearest the owner window.
    if (m_pSettings && m_pSettings->m_strDisplayDevice != L"Current")
        strDevice = m_pSettings->m_strDisplayDevice;
    else
        strDevice = GetMonitorDeviceName(MonitorFromWindow(m_hOwner, MONITOR_DEFAULTTONEAREST));

    // The display mode changes only when both dimensions are set.
    if (m_pSettings && m_pSettings->m_nFullscreenWidth != 0 && m_pSettings->m_nFullscreenHeight != 0)
    {
        // Temporary: CDS_FULLSCREEN keeps the registry's mode for the restore.
        DEVMODEW mode = {};
        mode.dmSize = sizeof(mode);
        mode.dmPelsWidth = m_pSettings->m_nFullscreenWidth;
        mode.dmPelsHeight = m_pSettings->m_nFullscreenHeight;
        mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;
        // A null device selects the default display device.
        const wchar_t* pszDevice = strDevice.IsEmpty() ? nullptr : strDevice.GetString();
        // The flag is set only on success, so leaving restores only a mode this call changed.
        if (system.ChangeDisplaySettingsEx(pszDevice, &mode, CDS_FULLSCREEN) == DISP_CHANGE_SUCCESSFUL)
            g_bDisplayModeChanged = true;
    }

    // Hidden while it loses its parent and style, so the intermediate states are never shown.
    ShowWindow(g_hVideoWnd, SW_HIDE);
    SetParent(g_hVideoWnd, nullptr);
    SetWindowLongPtrW(g_hVideoWnd, GWL_STYLE, 0);

    MonitorSearch search = {strDevice.GetString(), {}, false};
    EnumDisplayMonitors(nullptr, nullptr, MonitorEnumProc, reinterpret_cast<LPARAM>(&search));
    // When no monitor matches, the window keeps its place, and the maximize below uses whichever
    // monitor it lies on.
    if (search.bFound)
        SetWindowPos(g_hVideoWnd, nullptr, search.rcMonitor.left, search.rcMonitor.top, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER);

    ShowWindow(g_hVideoWnd, SW_SHOWMAXIMIZED);
    // Topmost keeps the window above the taskbar and other windows.
    SetWindowPos(g_hVideoWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    system.SetTimer(g_hVideoWnd, ID_MouseMove_Timer, kCursorTimerOnEnterMs);
}

void CMedia::LeaveFullscreen()
{
    CVideoWindowSystem& system = VideoWindowSystem();
    // The timer stops first, so StepCursor no longer runs while the window goes back.
    system.KillTimer(g_hVideoWnd, ID_MouseMove_Timer);
    if (g_bDisplayModeChanged)
    {
        // Null mode and zero flags return to the mode stored in the registry.
        system.ChangeDisplaySettingsEx(nullptr, nullptr, 0);
        g_bDisplayModeChanged = false;
    }

    SetWindowPos(g_hVideoWnd, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    ShowWindow(g_hVideoWnd, SW_HIDE);
    // The style before the new parent, as SetParent expects, and once more
    // after it: a top-level window is always given WS_CLIPSIBLINGS, which
    // would otherwise stay.
    SetWindowLongPtrW(g_hVideoWnd, GWL_STYLE, m_dwWindowStyle);
    SetParent(g_hVideoWnd, m_hOwner);
    SetWindowLongPtrW(g_hVideoWnd, GWL_STYLE, m_dwWindowStyle);
    MoveVideoWindowToArea();
    ShowWindow(g_hVideoWnd, SW_SHOWNORMAL);

    // Brings back a cursor that StepCursor hid, balancing the ShowCursor counter.
    if (!g_bCursorVisible)
    {
        system.ShowCursor(TRUE);
        g_bCursorVisible = true;
    }
    g_bFullscreen = false;
}
