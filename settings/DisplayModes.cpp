/*
 * Wraps the Win32 display enumeration calls behind IDisplaySystem and builds from it the monitor
 * and resolution lists that a settings page shows. GetSystemDisplaySystem returns one
 * function-local static with no state of its own, so every caller shares it. ListMonitors,
 * GetDisplayDeviceName and ListResolutions take the interface as a parameter, so a fake can answer
 * the enumeration in tests. The name GetDisplayDeviceName returns can be passed to
 * ListResolutions, which turns an empty name into a null device pointer.
 */
#include "settings/DisplayModes.h"

namespace
{

class CSystemDisplaySystem : public IDisplaySystem
{
public:
    bool GetDevice(DWORD nDevice, DISPLAY_DEVICEW& device) override
    {
        // Resetting the struct and setting cb before every call matters because ListMonitors
        // reuses one struct across iterations, and the API reads cb to know the struct's size.
        device = {};
        device.cb = sizeof(device);
        return ::EnumDisplayDevicesW(nullptr, nDevice, &device, 0) != FALSE;
    }
    bool GetCurrentMode(const wchar_t* pszDeviceName, DEVMODEW& mode) override
    {
        return GetMode(pszDeviceName, ENUM_CURRENT_SETTINGS, mode);
    }
    bool GetMode(const wchar_t* pszDeviceName, DWORD nMode, DEVMODEW& mode) override
    {
        // dmSize must hold the struct size, and zeroing leaves dmDriverExtra at 0, so no
        // driver-private bytes are asked for behind the struct.
        mode = {};
        mode.dmSize = sizeof(mode);
        return ::EnumDisplaySettingsW(pszDeviceName, nMode, &mode) != FALSE;
    }
    bool GetMonitorDeviceName(HWND hWnd, CString& strDeviceName) override
    {
        MONITORINFOEXW info = {};
        info.cbSize = sizeof(info);
        // MONITOR_DEFAULTTONEAREST maps even a window lying off every monitor to one, so a null
        // handle here means the lookup itself failed.
        HMONITOR hMonitor = ::MonitorFromWindow(hWnd, MONITOR_DEFAULTTONEAREST);
        if (!hMonitor || !::GetMonitorInfoW(hMonitor, &info))
            return false;
        strDeviceName = info.szDevice;
        return true;
    }
};

} // namespace

IDisplaySystem& GetSystemDisplaySystem()
{
    static CSystemDisplaySystem system;
    return system;
}

bool StartsWithNoCase(const CString& strText, const CString& strStart)
{
    return strText.Left(strStart.GetLength()).CompareNoCase(strStart) == 0;
}

std::vector<CMonitorEntry> ListMonitors(IDisplaySystem& display)
{
    std::vector<CMonitorEntry> monitors;
    DISPLAY_DEVICEW device = {};
    // Enumeration stops at the first index GetDevice refuses, so any device after a gap is never
    // listed.
    for (DWORD nDevice = 0; display.GetDevice(nDevice, device); ++nDevice)
    {
        // Skipped devices still use up an index, so nDevice keeps the system's number rather than
        // the entry's position: with device 1 a mirror, the entries carry 0 and 2.
        if (device.StateFlags & DISPLAY_DEVICE_MIRRORING_DRIVER)
            continue;
        CMonitorEntry entry;
        entry.strDeviceName = device.DeviceName;
        entry.strText = entry.strDeviceName + L" ";
        if (device.StateFlags & DISPLAY_DEVICE_PRIMARY_DEVICE)
            entry.strText += L"(primary) ";
        entry.strText += device.DeviceString;
        entry.nDevice = static_cast<int>(nDevice);
        monitors.push_back(entry);
    }
    return monitors;
}

CString GetDisplayDeviceName(IDisplaySystem& display, int nDevice, HWND hMainWnd)
{
    CString strName;
    // A failed lookup leaves strName empty, which callers take to mean the display the program
    // runs on.
    if (nDevice < 0)
    {
        display.GetMonitorDeviceName(hMainWnd, strName);
        return strName;
    }
    DISPLAY_DEVICEW device = {};
    if (display.GetDevice(static_cast<DWORD>(nDevice), device))
        strName = device.DeviceName;
    return strName;
}

bool ListResolutions(IDisplaySystem& display, const CString& strDeviceName, std::vector<CString>& resolutions)
{
    resolutions.clear();
    const wchar_t* pszDevice = strDeviceName.IsEmpty() ? nullptr : static_cast<const wchar_t*>(strDeviceName);
    DEVMODEW current = {};
    if (!display.GetCurrentMode(pszDevice, current))
        return false;

    DEVMODEW mode = {};
    for (DWORD nMode = 0; display.GetMode(pszDevice, nMode, mode); ++nMode)
    {
        // Only modes that match the current depth, flags and frequency survive. At a current
        // 32-bit 60 Hz mode, a 75 Hz 1920 x 1080 mode is skipped, and so is a 1080 x 1920 one,
        // because its width is less than its height. A zero height is skipped too.
        if (mode.dmBitsPerPel != current.dmBitsPerPel || mode.dmDisplayFlags != current.dmDisplayFlags ||
            mode.dmDisplayFrequency != current.dmDisplayFrequency || mode.dmPelsHeight == 0 ||
            mode.dmPelsWidth < mode.dmPelsHeight)
            continue;
        CString strText;
        strText.Format(L"%i x %i", static_cast<int>(mode.dmPelsWidth), static_cast<int>(mode.dmPelsHeight));
        bool bListed = false;
        // The system can report one size several times, differing in fields not compared above, so
        // the text is added only if no entry already listed starts with it.
        for (const CString& strListed : resolutions)
            bListed = bListed || StartsWithNoCase(strListed, strText);
        if (!bListed)
            resolutions.push_back(strText);
    }
    return true;
}
