/*
 * Each method forwards straight to the Win32 call of the same purpose. VideoWindowSystem() returns
 * whichever object SetVideoWindowSystem last installed, or the built-in real one.
 */
#include "engines/VideoWindowSystem.h"

DWORD CVideoWindowSystem::GetTickCount()
{
    return ::GetTickCount();
}

HWND CVideoWindowSystem::GetWindowUnderCursor()
{
    POINT ptCursor;
    // Null tells the caller that no window is known to be under the cursor.
    if (!::GetCursorPos(&ptCursor))
        return nullptr;
    return ::WindowFromPoint(ptCursor);
}

int CVideoWindowSystem::ShowCursor(BOOL bShow)
{
    return ::ShowCursor(bShow);
}

LONG CVideoWindowSystem::ChangeDisplaySettingsEx(const wchar_t* pszDeviceName, DEVMODEW* pDevMode, DWORD dwFlags)
{
    return ::ChangeDisplaySettingsExW(pszDeviceName, pDevMode, nullptr, dwFlags, nullptr);
}

void CVideoWindowSystem::SetTimer(HWND hWnd, UINT_PTR nId, UINT nElapse)
{
    ::SetTimer(hWnd, nId, nElapse, nullptr);
}

void CVideoWindowSystem::KillTimer(HWND hWnd, UINT_PTR nId)
{
    ::KillTimer(hWnd, nId);
}

namespace
{
CVideoWindowSystem g_realSystem;
CVideoWindowSystem* g_pSystem = &g_realSystem;
} // namespace

CVideoWindowSystem& VideoWindowSystem()
{
    return *g_pSystem;
}

void SetVideoWindowSystem(CVideoWindowSystem* pSystem)
{
    // Null falls back to the static instance, so VideoWindowSystem() never dereferences a null
    // pointer.
    g_pSystem = pSystem ? pSystem : &g_realSystem;
}
