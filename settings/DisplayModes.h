#pragma once

#include <windows.h>

#include <vector>

#include "platform/framework/String.h"

// The system's display devices and modes; tests put a fake in its place.
class IDisplaySystem
{
public:
    virtual ~IDisplaySystem() = default;

    // Display device number n; false past the last one.
    virtual bool GetDevice(DWORD nDevice, DISPLAY_DEVICEW& device) = 0;
    // Device name null: the display the program runs on.
    virtual bool GetCurrentMode(const wchar_t* pszDeviceName, DEVMODEW& mode) = 0;
    // Mode number n of the device; false past the last one.
    virtual bool GetMode(const wchar_t* pszDeviceName, DWORD nMode, DEVMODEW& mode) = 0;
    // The device name of the monitor nearest to the window.
    virtual bool GetMonitorDeviceName(HWND hWnd, CString& strDeviceName) = 0;
};

IDisplaySystem& GetSystemDisplaySystem();

// A display device the user can pick for full screen.
struct CMonitorEntry
{
    CString strText; // device name, " (primary) " for the primary one, then the adapter
    CString strDeviceName;
    int nDevice;
};

// Every device that is not a mirroring driver, in the system's order.
std::vector<CMonitorEntry> ListMonitors(IDisplaySystem& display);

// The device name of device number n (-1: the monitor nearest the window);
// empty when there is none, which means the display the program runs on.
CString GetDisplayDeviceName(IDisplaySystem& display, int nDevice, HWND hMainWnd);

// "%i x %i" for each mode of the device with the current mode's depth,
// flags and frequency that is not portrait, in the system's order, each text
// once. False when the current mode cannot be read.
bool ListResolutions(IDisplaySystem& display, const CString& strDeviceName, std::vector<CString>& resolutions);

// Whether a text starts with another, letter case aside: how a combo box's
// own search finds an entry.
bool StartsWithNoCase(const CString& strText, const CString& strStart);
