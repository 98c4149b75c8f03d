#pragma once

#include <windows.h>

class CMedia;

// The one video window all engines draw into, and its state for the whole
// run. The main window reads it for its layout, status bar and zoom commands
// and writes g_dwLastMouseMove; everything else changes only through CMedia.
extern HWND g_hVideoWnd;        // created once, never destroyed by the program
extern CMedia* g_pCurrentMedia; // engine that owns the window; null between engines
extern bool g_bFullscreen;
extern bool g_bDisplayModeChanged; // leaving full screen restores the display mode
extern bool g_bCursorVisible;      // our own ShowCursor bookkeeping
extern int g_nZoomMode;            // a VideoZoomMode
extern double g_dZoomX;
extern double g_dZoomY;
extern DWORD g_dwLastMouseMove; // tick count of the last mouse movement

extern const wchar_t kVideoWindowClassName[]; // "LumetraVideoWindow"

LRESULT CALLBACK VideoWindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);

// What MonitorEnumProc looks for and finds.
struct MonitorSearch
{
    const wchar_t* pszDeviceName;
    RECT rcMonitor;
    bool bFound;
};

// Stops at the monitor whose device name equals the sought one exactly.
BOOL CALLBACK MonitorEnumProc(HMONITOR hMonitor, HDC hdc, LPRECT prcMonitor, LPARAM lParam);
