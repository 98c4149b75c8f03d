/*
 * Test doubles and per-test setup for the video window code. FakeMedia is a CMedia whose video,
 * size and aspect answers are fields set by the test, and it logs each destination placement.
 * FakeVideoWindowSystem replaces the clock, cursor, display mode and timer with fields and logs.
 * VideoWindowState clears the global window state and installs the fake system for one test's
 * lifetime, then undoes both. OwnerWindow and TakePostedMessage give tests a visible parent whose
 * posted messages they can take one by one. EngineTestBase builds the state first, then the owner,
 * then the settings.
 */
#pragma once

#include "core/Settings.h"
#include "engines/Media.h"
#include "engines/VideoWindow.h"
#include "engines/VideoWindowSystem.h"

#include <gtest/gtest.h>

#include <vector>

// An engine whose answers the test sets; it records where the layout puts
// the picture.
class FakeMedia : public CMedia
{
public:
    struct Placement
    {
        int x, y, nWidth, nHeight;
    };

    // The default video area is 320x240, with its corner at (10,20).
    FakeMedia(HWND hOwner, CSettings* pSettings, RECT rcVideoArea = {10, 20, 330, 260})
        : CMedia(GetModuleHandleW(nullptr), hOwner, pSettings, rcVideoArea, L"Lumetra", nullptr)
    {
    }

    void SaveState() override {}
    void RestoreState() override {}
    LONGLONG GetCurrentFrame() override { return -1; }
    bool SaveScreenshot(CString, CString) override { return true; }
    // Logs each request in order, then lets the base class place the window as usual, so a test
    // can check both the log and the window.
    void SetBasicVideoDestinationPosition(int x, int y, int nWidth, int nHeight) override
    {
        placements.push_back({x, y, nWidth, nHeight});
        CMedia::SetBasicVideoDestinationPosition(x, y, nWidth, nHeight);
    }
    // From here to GetBalance the answers are fixed stubs; only video presence, native size and
    // aspect ratio can be set by a test.
    HRESULT GetState(int*) override { return E_FAIL; }
    bool HasVideo() override { return bHasVideo; }
    bool HasAudio() override { return false; }
    HRESULT Stop() override { return E_FAIL; }
    HRESULT Play() override { return E_FAIL; }
    HRESULT Pause() override { return E_FAIL; }
    void TogglePlayPause() override {}
    HRESULT SetPosition(int) override { return E_FAIL; }
    void SetVolume(int) override {}
    int GetVolume() override { return 0; }
    int GetDuration() override { return 0; }
    int GetCurrentPosition() override { return 0; }
    double GetFrameRate() override { return 0.0; }
    void SetBalance(int) override {}
    int GetBalance() override { return 0; }
    // By default this fails and reports 0:0 unless a test sets the fields.
    HRESULT GetPreferredAspectRatio(int* pX, int* pY) override
    {
        *pX = nAspectX;
        *pY = nAspectY;
        return hrAspect;
    }
    int GetStreamCount(int) override { return 0; }
    HRESULT GetStreamInfo(int, GUID*, BOOL*, int*, CString*, LONGLONG*) override { return E_FAIL; }
    HRESULT SelectStream(int, int) override { return E_FAIL; }
    HRESULT SetRate(double) override { return E_FAIL; }
    double GetRate() override { return 0.0; }
    // The destination size is always the native size, whatever the scripted result.
    void GetDestinationVideoSize(int* pWidth, int* pHeight) override { GetNativeVideoSize(pWidth, pHeight); }
    HRESULT GetNativeVideoSize(int* pWidth, int* pHeight) override
    {
        *pWidth = nNativeWidth;
        *pHeight = nNativeHeight;
        return hrNative;
    }

    bool bHasVideo = true;
    int nNativeWidth = 0;
    int nNativeHeight = 0;
    HRESULT hrNative = S_OK;
    int nAspectX = 0;
    int nAspectY = 0;
    HRESULT hrAspect = E_FAIL;
    std::vector<Placement> placements;
};

// Stands in for the clock, the cursor, the display mode and the timer.
class FakeVideoWindowSystem : public CVideoWindowSystem
{
public:
    struct DisplayChange
    {
        CString strDevice; // empty for none
        bool bHasMode;
        DEVMODEW mode;
        DWORD dwFlags;
    };

    // Time moves only when a test sets dwNow, so timeouts can be stepped exactly.
    DWORD GetTickCount() override { return dwNow; }
    HWND GetWindowUnderCursor() override { return hUnderCursor; }
    // Mirrors the system's display counter, starting at 0. For example, two hides and then a show
    // return -1.
    int ShowCursor(BOOL bShow) override
    {
        nCursorCount += bShow ? 1 : -1;
        return nCursorCount;
    }
    // Copies the mode so a test can inspect it after the caller's structure is gone. A null device
    // is stored as an empty string, and a null mode as bHasMode false with a zeroed mode.
    LONG ChangeDisplaySettingsEx(const wchar_t* pszDevice, DEVMODEW* pMode, DWORD dwFlags) override
    {
        displayChanges.push_back(
            {pszDevice ? CString(pszDevice) : CString(), pMode != nullptr, pMode ? *pMode : DEVMODEW{}, dwFlags});
        return lDisplayChangeResult;
    }
    // Only the video window's timer with id 143 is expected; any other window or id fails the
    // test.
    void SetTimer(HWND hWnd, UINT_PTR nId, UINT nElapse) override
    {
        EXPECT_EQ(hWnd, g_hVideoWnd);
        EXPECT_EQ(nId, 143u);
        nTimerMs = nElapse;
    }
    // Any kill stops the timer, whatever window or id is passed.
    void KillTimer(HWND, UINT_PTR) override { nTimerMs = 0; }

    DWORD dwNow = 0;
    HWND hUnderCursor = nullptr;
    int nCursorCount = 0; // ShowCursor calls: +1 show, -1 hide
    LONG lDisplayChangeResult = DISP_CHANGE_SUCCESSFUL;
    std::vector<DisplayChange> displayChanges;
    UINT nTimerMs = 0; // 0: not running
};

// Gives each test a fresh video window state and the fake system, and takes
// both away again, so no window or setting leaks into the next test.
class VideoWindowState
{
public:
    // Resets before installing, so anything a previous test left behind is cleared first.
    VideoWindowState()
    {
        Reset();
        SetVideoWindowSystem(&system);
    }
    ~VideoWindowState()
    {
        // Uninstalls the fake before resetting, the reverse of the constructor's order.
        SetVideoWindowSystem(nullptr);
        Reset();
    }

    FakeVideoWindowSystem system;

private:
    // Destroys the window and unregisters its class so the next test registers it afresh, then
    // puts every global back to its default.
    static void Reset()
    {
        if (g_hVideoWnd)
            DestroyWindow(g_hVideoWnd);
        UnregisterClassW(kVideoWindowClassName, GetModuleHandleW(nullptr));
        g_hVideoWnd = nullptr;
        g_pCurrentMedia = nullptr;
        g_bFullscreen = false;
        g_bDisplayModeChanged = false;
        g_bCursorVisible = true;
        g_nZoomMode = ZOOM_OWN_SIZE;
        g_dZoomX = 1.0;
        g_dZoomY = 1.0;
    }
};

// Takes the first message of the range that was posted to the window itself;
// input the system generates does not count.
inline bool TakePostedMessage(HWND hWnd, UINT uFirst, UINT uLast, MSG* pMsg)
{
    // PM_QS_POSTMESSAGE limits the search to posted messages. Matching messages whose hwnd is
    // another window are removed and dropped, not returned.
    while (PeekMessageW(pMsg, hWnd, uFirst, uLast, PM_REMOVE | PM_QS_POSTMESSAGE))
    {
        if (pMsg->hwnd == hWnd)
            return true;
    }
    return false;
}

// A shown top-level window standing in for the main window.
class OwnerWindow
{
public:
    OwnerWindow()
    {
        WNDCLASSW wc = {};
        // DefWindowProcW as the procedure means the owner does nothing of its own with messages it
        // receives.
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"EngineTestOwner";
        RegisterClassW(&wc);
        m_hWnd = CreateWindowExW(0, wc.lpszClassName, L"owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 400, 340,
                                 nullptr, nullptr, wc.hInstance, nullptr);
    }
    ~OwnerWindow() { DestroyWindow(m_hWnd); }
    // Copying is deleted because two copies would destroy the same window twice.
    OwnerWindow(const OwnerWindow&) = delete;
    OwnerWindow& operator=(const OwnerWindow&) = delete;

    HWND Get() const { return m_hWnd; }

    bool TakePosted(UINT uFirst, UINT uLast, MSG* pMsg) { return TakePostedMessage(m_hWnd, uFirst, uLast, pMsg); }
    // Removes and drops every message posted to the owner.
    void DropPosted()
    {
        MSG msg;
        while (PeekMessageW(&msg, m_hWnd, 0, 0, PM_REMOVE | PM_QS_POSTMESSAGE))
        {
        }
    }

private:
    HWND m_hWnd;
};

// An owner, settings and a clean video window for each test.
class EngineTestBase : public ::testing::Test
{
protected:
    VideoWindowState state;
    OwnerWindow owner;
    CSettings settings{FALSE};
};
