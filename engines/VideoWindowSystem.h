#pragma once

#include <windows.h>

// The system calls of the video window whose effects reach beyond it: the
// clock and cursor the cursor timer reads, the display mode, and the timer
// itself. Tests put their own in place with SetVideoWindowSystem.
class CVideoWindowSystem
{
public:
    virtual ~CVideoWindowSystem() = default;

    virtual DWORD GetTickCount();
    // The window under the cursor; null when the cursor position cannot be read.
    virtual HWND GetWindowUnderCursor();
    virtual int ShowCursor(BOOL bShow);
    // pDevMode null with flags 0 restores the mode stored in the registry.
    virtual LONG ChangeDisplaySettingsEx(const wchar_t* pszDeviceName, DEVMODEW* pDevMode, DWORD dwFlags);
    virtual void SetTimer(HWND hWnd, UINT_PTR nId, UINT nElapse);
    virtual void KillTimer(HWND hWnd, UINT_PTR nId);
};

CVideoWindowSystem& VideoWindowSystem();
// Not owned; null puts the real system back.
void SetVideoWindowSystem(CVideoWindowSystem* pSystem);
