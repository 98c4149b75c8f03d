/*
 * Tests the video window that FakeMedia engines share. The window is created once and stays alive
 * while engines attach to it and detach from it. State is shared through globals that the engine
 * both reads and writes: the window handle, the current engine, the zoom mode and factors, the
 * full-screen and display-mode flags, the cursor state and the time of the last mouse move. Tests
 * set these globals before a call and check them afterwards. The fixture's base supplies the owner
 * window, the settings and a fake system with a clock, the window under the cursor, a timer
 * interval, a cursor count and recorded display changes. CreateVideoWindow must come before
 * showing, layout or full screen. Tests that go full screen leave it again, so later cases start
 * windowed.
 */
#include "engines/VideoLayout.h"
#include "tests/engines/FakeMedia.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

// The timer id that the video window's WM_TIMER handling treats as the cursor timer. Id
// kCursorTimer + 1 is shown below to be ignored.
constexpr UINT kCursorTimer = 143;

class VideoWindowTest : public EngineTestBase
{
protected:
    // Drops messages still posted to the owner from earlier, so TakePosted sees only this test's
    // messages.
    void SetUp() override { owner.DropPosted(); }

    // An engine with a 640 x 360 picture in the shared window, which is shown
    // with its 320 x 240 video area.
    std::unique_ptr<FakeMedia> OpenEngine()
    {
        auto media = std::make_unique<FakeMedia>(owner.Get(), &settings);
        media->m_nSourceWidth = 640;
        media->m_nSourceHeight = 360;
        media->CreateVideoWindow();
        ShowWindow(g_hVideoWnd, SW_SHOW);
        // Passing -1 for both sizes lays the picture out for the window's current client size, as
        // the zoom commands test relies on.
        media->UpdateVideoLayout(-1, -1);
        return media;
    }

    // The two corners are mapped together as two POINTs, from screen coordinates to the parent's
    // client coordinates.
    static RECT RectInParent(HWND hWnd)
    {
        RECT rc;
        GetWindowRect(hWnd, &rc);
        MapWindowPoints(nullptr, GetParent(hWnd), reinterpret_cast<POINT*>(&rc), 2);
        return rc;
    }
};

// Window w x h, source sw x sh: the zoom factors and where the picture goes.
TEST_F(VideoWindowTest, LayoutOfEveryZoomMode)
{
    // The picture is centred and scaled by the factors. For own size at 240 x 180 with a 640 x 360
    // source: x = (240 - 640) / 2 = -200 and y = (180 - 360) / 2 = -90. Fit takes min(240/640,
    // 180/360) = 0.375, giving 240 x 135 at y = 22, with 22.5 truncated. Fill takes the max, 0.5,
    // giving 320 x 180 at x = -40. Without aspect, each axis keeps its own factor. A zero window
    // side or a missing source side gives factors 0, except that own size keeps 1. The placement
    // then has zero size at the window's centre.
    const struct
    {
        const char* pszName;
        int nWidth, nHeight, nSourceWidth, nSourceHeight, nMode;
        bool bAspect;
        ZoomFactors current, zoom;
        FakeMedia::Placement picture;
    } cases[] = {
        {"own size", 240, 180, 640, 360, ZOOM_OWN_SIZE, true, {2, 2}, {1, 1}, {-200, -90, 640, 360}},
        {"custom factors stay", 240, 180, 640, 360, ZOOM_CUSTOM, true, {1.5, 0.25}, {1.5, 0.25}, {-360, 45, 960, 90}},
        {"unknown mode keeps the factors", 240, 180, 640, 360, 7, true, {0.5, 0.5}, {0.5, 0.5}, {-40, 0, 320, 180}},
        {"16:9 filling 4:3 is cut left and right",
         240,
         180,
         640,
         360,
         ZOOM_FILL,
         true,
         {1, 1},
         {0.5, 0.5},
         {-40, 0, 320, 180}},
        {"16:9 fitting 4:3 gets bars", 240, 180, 640, 360, ZOOM_FIT, true, {1, 1}, {0.375, 0.375}, {0, 22, 240, 135}},
        {"2:1 filling a portrait window", 100, 200, 400, 200, ZOOM_FILL, true, {1, 1}, {1, 1}, {-150, 0, 400, 200}},
        {"2:1 fitting a portrait window", 100, 200, 400, 200, ZOOM_FIT, true, {1, 1}, {0.25, 0.25}, {0, 75, 100, 50}},
        {"portrait filling a wide window", 400, 200, 200, 400, ZOOM_FILL, true, {1, 1}, {2, 2}, {0, -300, 400, 800}},
        {"portrait fitting a wide window", 400, 200, 200, 400, ZOOM_FIT, true, {1, 1}, {0.5, 0.5}, {150, 0, 100, 200}},
        {"fill without aspect stretches", 240, 180, 640, 360, ZOOM_FILL, false, {1, 1}, {0.375, 0.5}, {0, 0, 240, 180}},
        {"fit without aspect stretches", 240, 180, 640, 360, ZOOM_FIT, false, {1, 1}, {0.375, 0.5}, {0, 0, 240, 180}},
        {"zero height", 240, 0, 640, 360, ZOOM_OWN_SIZE, true, {1, 1}, {0, 0}, {120, 0, 0, 0}},
        {"zero height replaces custom factors", 240, 0, 640, 360, ZOOM_CUSTOM, true, {1.5, 2}, {0, 0}, {120, 0, 0, 0}},
        {"zero width", 0, 180, 640, 360, ZOOM_FIT, true, {1, 1}, {0, 0}, {0, 90, 0, 0}},
        {"no source size, own size", 240, 180, 0, 0, ZOOM_OWN_SIZE, true, {1, 1}, {1, 1}, {120, 90, 0, 0}},
        {"no source size, fill", 240, 180, 0, 0, ZOOM_FILL, true, {1, 1}, {0, 0}, {120, 90, 0, 0}},
        {"no source size, fit", 240, 180, 0, 0, ZOOM_FIT, true, {1, 1}, {0, 0}, {120, 90, 0, 0}},
        {"no source size, stretched fill", 240, 180, 0, 0, ZOOM_FILL, false, {1, 1}, {0, 0}, {120, 90, 0, 0}},
        {"no source size, stretched fit", 240, 180, 0, 0, ZOOM_FIT, false, {1, 1}, {0, 0}, {120, 90, 0, 0}},
        {"no source height, fit", 240, 180, 640, 0, ZOOM_FIT, true, {1, 1}, {0, 0}, {120, 90, 0, 0}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        FakeMedia media(owner.Get(), &settings);
        media.m_nSourceWidth = c.nSourceWidth;
        media.m_nSourceHeight = c.nSourceHeight;
        settings.m_bAspectRatio = c.bAspect;
        // The mode and the current factors are inputs. Custom and unknown modes keep the current
        // factors, unless the window is empty.
        g_nZoomMode = c.nMode;
        g_dZoomX = c.current.x;
        g_dZoomY = c.current.y;

        const ZoomFactors zoom = media.UpdateVideoLayout(c.nWidth, c.nHeight);

        EXPECT_DOUBLE_EQ(zoom.x, c.zoom.x);
        EXPECT_DOUBLE_EQ(zoom.y, c.zoom.y);
        // The factors are also written back to the globals, so later zoom commands start from
        // them.
        EXPECT_DOUBLE_EQ(g_dZoomX, c.zoom.x);
        EXPECT_DOUBLE_EQ(g_dZoomY, c.zoom.y);
        // Each layout call places the picture exactly once.
        ASSERT_EQ(media.placements.size(), 1u);
        const FakeMedia::Placement& p = media.placements[0];
        EXPECT_EQ(p.x, c.picture.x);
        EXPECT_EQ(p.y, c.picture.y);
        EXPECT_EQ(p.nWidth, c.picture.nWidth);
        EXPECT_EQ(p.nHeight, c.picture.nHeight);
    }
}

// Without video, the stored factors are returned as they are and nothing is placed.
TEST_F(VideoWindowTest, LayoutWithoutVideoChangesNothing)
{
    FakeMedia media(owner.Get(), &settings);
    media.bHasVideo = false;
    g_nZoomMode = ZOOM_FIT;
    g_dZoomX = 0.7;
    g_dZoomY = 0.8;
    const ZoomFactors zoom = media.UpdateVideoLayout(240, 180);
    EXPECT_EQ(zoom.x, 0.7);
    EXPECT_EQ(zoom.y, 0.8);
    EXPECT_TRUE(media.placements.empty());
}

// A point where the mouse is, on a 720 x 576 picture drawn at the
// destination: a disc's menu buttons lie in the picture's own pixels.
TEST(VideoLayout, WindowPointsLandOnThePicture)
{
    // A point maps by the ratio of picture size to destination size, measured from the
    // destination's corner. For the bars case, x = 356 * 720 / 1280 = 200.25 gives 200, and y =
    // (365 - 32) * 576 / 960 = 199.8 gives 200, so the result is rounded, not truncated. Points
    // left of the picture are not clamped. An empty destination passes the point through
    // unchanged.
    const RECT picture = {0, 0, 720, 576};
    const struct
    {
        const char* pszName;
        RECT destination;
        POINT window, onPicture;
    } cases[] = {
        {"own size", {0, 0, 720, 576}, {200, 250}, {200, 250}},
        {"full screen, fitted with bars", {0, 32, 1280, 992}, {356, 365}, {200, 200}},
        {"zoomed past the window", {-200, -90, 1240, 1062}, {200, 160}, {200, 125}},
        {"compact", {0, 0, 360, 288}, {100, 125}, {200, 250}},
        {"left of the picture", {100, 0, 820, 576}, {50, 10}, {-50, 10}},
        {"no destination yet", {0, 0, 0, 0}, {30, 40}, {30, 40}},
    };
    for (const auto& c : cases)
    {
        const POINT p = WindowPointToPicture(c.window, c.destination, picture);
        EXPECT_EQ(p.x, c.onPicture.x) << c.pszName;
        EXPECT_EQ(p.y, c.onPicture.y) << c.pszName;
    }
}

TEST_F(VideoWindowTest, ZoomCommandsLayOutForTheClientSize)
{
    auto media = OpenEngine(); // client 320 x 240, source 640 x 360

    // Fit in 320 x 240 gives min(0.5, 0.667) = 0.5, so the picture is 320 x 180, centred at y =
    // (240 - 180) / 2 = 30.
    media->SetVideoZoomMode(ZOOM_FIT);
    EXPECT_EQ(media->GetVideoZoomMode(), ZOOM_FIT);
    EXPECT_DOUBLE_EQ(media->GetVideoZoom().x, 0.5);
    EXPECT_EQ(media->placements.back().nWidth, 320);
    EXPECT_EQ(media->placements.back().y, 30);

    // Setting factors switches the mode to custom. The negative x factor is clamped to 0, so the
    // picture's width becomes 0.
    media->SetVideoZoom(-0.5, 1.2);
    EXPECT_EQ(g_nZoomMode, ZOOM_CUSTOM);
    EXPECT_EQ(g_dZoomX, 0.0);
    EXPECT_EQ(g_dZoomY, 1.2);
    EXPECT_EQ(media->placements.back().nWidth, 0);
}

TEST_F(VideoWindowTest, SizingTheWindowLaysOutThePicture)
{
    auto media = OpenEngine();
    // Sizing to 180 x 180 in fill mode gives max(180/640, 180/360) = 0.5, so the picture is 320 x
    // 180 at x = (180 - 320) / 2 = -70. The new windowed width is also stored.
    g_nZoomMode = ZOOM_FILL;
    SetWindowPos(g_hVideoWnd, nullptr, 0, 0, 180, 180, SWP_NOMOVE | SWP_NOZORDER);
    ASSERT_FALSE(media->placements.empty());
    EXPECT_DOUBLE_EQ(g_dZoomX, 0.5);
    EXPECT_EQ(media->placements.back().x, -70);
    EXPECT_EQ(media->m_nWindowedWidth, 180);
}

TEST_F(VideoWindowTest, FirstEngineCreatesTheWindowLaterOnesAttach)
{
    auto first = std::make_unique<FakeMedia>(owner.Get(), &settings);
    // Only the first CreateVideoWindow creates the window. It starts hidden as a child of the
    // owner, placed at the 320 x 240 video area (10,20)-(330,260), and no cursor timer runs while
    // windowed.
    first->CreateVideoWindow();
    HWND hVideo = g_hVideoWnd;
    ASSERT_NE(hVideo, nullptr);
    EXPECT_EQ(first->GetVideoWindow(), hVideo);
    EXPECT_EQ(g_pCurrentMedia, first.get());

    wchar_t szClass[64], szTitle[64];
    GetClassNameW(hVideo, szClass, 64);
    GetWindowTextW(hVideo, szTitle, 64);
    EXPECT_STREQ(szClass, L"LumetraVideoWindow");
    EXPECT_STREQ(szTitle, L"Lumetra - FULLSCREEN");
    EXPECT_EQ(static_cast<UINT>(GetClassLongPtrW(hVideo, GCL_STYLE)),
              UINT(CS_NOCLOSE | CS_PARENTDC | CS_HREDRAW | CS_VREDRAW));
    EXPECT_TRUE(GetWindowLongW(hVideo, GWL_STYLE) & WS_CHILD);
    EXPECT_FALSE(IsWindowVisible(hVideo));
    EXPECT_EQ(GetParent(hVideo), owner.Get());
    const RECT rc = RectInParent(hVideo);
    EXPECT_EQ(rc.left, 10);
    EXPECT_EQ(rc.top, 20);
    EXPECT_EQ(rc.right, 330);
    EXPECT_EQ(rc.bottom, 260);
    EXPECT_EQ(state.system.nTimerMs, 0u);

    auto second = std::make_unique<FakeMedia>(owner.Get(), &settings);
    // A later engine reuses the same window and becomes the current engine.
    second->CreateVideoWindow();
    EXPECT_EQ(g_hVideoWnd, hVideo);
    EXPECT_EQ(g_pCurrentMedia, second.get());

    // An engine deleted late must not detach its successor.
    first.reset();
    EXPECT_EQ(g_pCurrentMedia, second.get());
    second.reset();
    EXPECT_EQ(g_pCurrentMedia, nullptr);
    EXPECT_TRUE(IsWindow(hVideo));
}

TEST_F(VideoWindowTest, MouseMessagesReachTheOwnerWithVideoWindowCoordinates)
{
    auto media = OpenEngine();
    const UINT routed[] = {WM_MOUSEMOVE,   WM_LBUTTONDOWN,   WM_LBUTTONUP,     WM_LBUTTONDBLCLK,
                           WM_RBUTTONDOWN, WM_RBUTTONUP,     WM_RBUTTONDBLCLK, WM_MBUTTONDOWN,
                           WM_MBUTTONUP,   WM_MBUTTONDBLCLK, WM_MOUSEWHEEL,    WM_MOUSEHWHEEL};
    // The wheel delta of 120 sits in the high word next to a key flag. Both must reach the owner
    // unchanged.
    const WPARAM wParam = MK_CONTROL | 0x00780000;
    const LPARAM lParam = MAKELPARAM(17, 23);
    for (UINT uMsg : routed)
    {
        SCOPED_TRACE(uMsg);
        // Each routed message is reported handled with 1 and posted to the owner with its wParam
        // and lParam untouched, so coordinates stay relative to the video window.
        EXPECT_EQ(SendMessageW(g_hVideoWnd, uMsg, wParam, lParam), 1);
        MSG msg;
        ASSERT_TRUE(owner.TakePosted(uMsg, uMsg, &msg));
        EXPECT_EQ(msg.wParam, wParam);
        EXPECT_EQ(msg.lParam, lParam);
    }

    // The extra buttons are left to the default handling.
    MSG msg;
    SendMessageW(g_hVideoWnd, WM_XBUTTONDOWN, MAKEWPARAM(0, XBUTTON1), lParam);
    EXPECT_FALSE(owner.TakePosted(WM_XBUTTONDOWN, WM_XBUTTONDOWN, &msg));

    // Between engines the mouse is swallowed.
    media.reset();
    EXPECT_EQ(SendMessageW(g_hVideoWnd, WM_LBUTTONDOWN, 0, lParam), 1);
    EXPECT_FALSE(owner.TakePosted(WM_MOUSEFIRST, WM_MOUSELAST, &msg));
}

TEST_F(VideoWindowTest, AltF4ClosesTheOwner)
{
    auto media = OpenEngine();
    MSG msg;
    // Bit 29 of lParam marks Alt as held. Alt with another key, or F4 without Alt, must not close
    // the owner.
    SendMessageW(g_hVideoWnd, WM_SYSKEYDOWN, 'A', 0x20000000);
    SendMessageW(g_hVideoWnd, WM_KEYDOWN, VK_F4, 0);
    EXPECT_FALSE(owner.TakePosted(WM_CLOSE, WM_CLOSE, &msg));

    // Alt+F4 posts WM_CLOSE to the owner with both parameters zero.
    SendMessageW(g_hVideoWnd, WM_SYSKEYDOWN, VK_F4, 0x20000000);
    ASSERT_TRUE(owner.TakePosted(WM_CLOSE, WM_CLOSE, &msg));
    EXPECT_EQ(msg.wParam, 0u);
    EXPECT_EQ(msg.lParam, 0);
    // WM_CLOSE was only taken from the queue and never handled, so anything else posted is dropped
    // to keep the owner open for later tests.
    owner.DropPosted();
}

// The callback returns FALSE, so enumeration stops after the first monitor. The name and rectangle
// returned are that monitor's.
CString FirstMonitorName(RECT* pRect)
{
    struct Found
    {
        CString strName;
        RECT rc;
    } found;
    EnumDisplayMonitors(
        nullptr, nullptr,
        [](HMONITOR hMonitor, HDC, LPRECT prc, LPARAM lParam) -> BOOL {
            MONITORINFOEXW info = {};
            info.cbSize = sizeof(info);
            GetMonitorInfoW(hMonitor, &info);
            auto* pFound = reinterpret_cast<Found*>(lParam);
            pFound->strName = info.szDevice;
            pFound->rc = *prc;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&found));
    *pRect = found.rc;
    return found.strName;
}

TEST_F(VideoWindowTest, MonitorSearchMatchesTheDeviceNameExactly)
{
    RECT rcMonitor;
    const CString strName = FirstMonitorName(&rcMonitor);
    ASSERT_FALSE(strName.IsEmpty());

    MonitorSearch search = {strName.GetString(), {}, false};
    EnumDisplayMonitors(nullptr, nullptr, MonitorEnumProc, reinterpret_cast<LPARAM>(&search));
    EXPECT_TRUE(search.bFound);
    EXPECT_TRUE(EqualRect(&search.rcMonitor, &rcMonitor));

    CString strOtherCase = strName;
    strOtherCase.MakeLower();
    // The device name must match exactly, including case. A lower-cased name, a device that is not
    // present and an empty name all miss.
    for (const wchar_t* pszName : {strOtherCase.GetString(), L"\\\\.\\DISPLAY9", L""})
    {
        MonitorSearch miss = {pszName, {}, false};
        EnumDisplayMonitors(nullptr, nullptr, MonitorEnumProc, reinterpret_cast<LPARAM>(&miss));
        EXPECT_FALSE(miss.bFound) << pszName;
    }
}

// Full screen on the chosen monitor and back, for the device named in the
// settings, the owner's own monitor ("Current") and a monitor gone since.
TEST_F(VideoWindowTest, FullScreenOnTheChosenMonitorAndBack)
{
    RECT rcMonitor;
    const CString strMonitor = FirstMonitorName(&rcMonitor);
    // The named device, "Current" and a missing device are all expected to end on the first
    // monitor found.
    for (const CString& strDevice : {strMonitor, CString(L"Current"), CString(L"\\\\.\\GONE")})
    {
        SCOPED_TRACE(strDevice.GetString());
        settings.m_strDisplayDevice = strDevice;
        auto media = OpenEngine();
        const LONG_PTR windowedStyle = GetWindowLongPtrW(g_hVideoWnd, GWL_STYLE);

        media->SetFullscreen(true);
        EXPECT_TRUE(g_bFullscreen);
        // In full screen the window becomes a maximised, topmost top-level window with no WS_CHILD
        // style. The cursor timer then runs every 250 ms.
        EXPECT_EQ(GetAncestor(g_hVideoWnd, GA_PARENT), GetDesktopWindow());
        EXPECT_FALSE(GetWindowLongW(g_hVideoWnd, GWL_STYLE) & WS_CHILD);
        EXPECT_TRUE(IsZoomed(g_hVideoWnd));
        EXPECT_TRUE(IsWindowVisible(g_hVideoWnd));
        EXPECT_TRUE(GetWindowLongW(g_hVideoWnd, GWL_EXSTYLE) & WS_EX_TOPMOST);
        MONITORINFOEXW info = {};
        info.cbSize = sizeof(info);
        GetMonitorInfoW(MonitorFromWindow(g_hVideoWnd, MONITOR_DEFAULTTONULL), &info);
        EXPECT_STREQ(info.szDevice, strMonitor.GetString());
        EXPECT_EQ(state.system.nTimerMs, 250u);
        EXPECT_TRUE(state.system.displayChanges.empty()); // "Current" display settings

        // Leaving full screen puts back the owner as parent, the exact windowed style and the
        // video area rectangle, and stops the timer.
        media->SetFullscreen(false);
        EXPECT_FALSE(g_bFullscreen);
        EXPECT_EQ(GetParent(g_hVideoWnd), owner.Get());
        EXPECT_EQ(GetWindowLongPtrW(g_hVideoWnd, GWL_STYLE), windowedStyle);
        EXPECT_FALSE(GetWindowLongW(g_hVideoWnd, GWL_EXSTYLE) & WS_EX_TOPMOST);
        EXPECT_TRUE(IsWindowVisible(g_hVideoWnd));
        const RECT rc = RectInParent(g_hVideoWnd);
        EXPECT_TRUE(EqualRect(&rc, &media->m_rcVideoArea));
        EXPECT_EQ(state.system.nTimerMs, 0u);
        // The full-screen sizes were not remembered as windowed sizes.
        EXPECT_EQ(media->m_nWindowedWidth, 320);
    }
}

TEST_F(VideoWindowTest, FullScreenChangesTheDisplayModeOnlyWhenAsked)
{
    const struct
    {
        const char* pszName;
        const wchar_t* pszDisplaySettings;
        LONG lResult;
        size_t nChanges; // including the restore
        bool bRestored;
    } cases[] = {
        {"current mode", L"Current", DISP_CHANGE_SUCCESSFUL, 0, false},
        {"800 x 600", L"800 x 600", DISP_CHANGE_SUCCESSFUL, 2, true},
        {"refused", L"800 x 600", DISP_CHANGE_BADMODE, 1, false},
    };
    RECT rcMonitor;
    const CString strMonitor = FirstMonitorName(&rcMonitor);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        state.system.displayChanges.clear();
        state.system.lDisplayChangeResult = c.lResult;
        settings.m_strDisplaySettings = c.pszDisplaySettings;
        settings.ParseDisplaySettings();
        auto media = OpenEngine();

        media->SetFullscreen(true);
        EXPECT_TRUE(IsZoomed(g_hVideoWnd));
        if (c.nChanges > 0)
        {
            ASSERT_GE(state.system.displayChanges.size(), 1u);
            const auto& change = state.system.displayChanges[0];
            EXPECT_EQ(change.strDevice, strMonitor);
            ASSERT_TRUE(change.bHasMode);
            // Only width and height are set in the requested mode, and it is applied with
            // CDS_FULLSCREEN to the monitor's device.
            EXPECT_EQ(change.mode.dmFields, DWORD(DM_PELSWIDTH | DM_PELSHEIGHT));
            EXPECT_EQ(change.mode.dmPelsWidth, 800u);
            EXPECT_EQ(change.mode.dmPelsHeight, 600u);
            EXPECT_EQ(change.dwFlags, DWORD(CDS_FULLSCREEN));
        }
        EXPECT_EQ(g_bDisplayModeChanged, c.bRestored);

        media->SetFullscreen(false);
        ASSERT_EQ(state.system.displayChanges.size(), c.nChanges);
        if (c.bRestored)
        {
            // The restore carries no device, no mode and no flags, which returns the display to
            // its registry settings.
            const auto& restore = state.system.displayChanges.back();
            EXPECT_TRUE(restore.strDevice.IsEmpty());
            EXPECT_FALSE(restore.bHasMode);
            EXPECT_EQ(restore.dwFlags, 0u);
        }
        EXPECT_FALSE(g_bDisplayModeChanged);
    }
}

TEST_F(VideoWindowTest, EngineCreatedInFullScreenRestartsTheCursorTimerFast)
{
    auto media = OpenEngine();
    // The engine is destroyed while still in full screen, so the next engine attaches to a
    // full-screen window.
    media->SetFullscreen(true);
    media.reset();
    auto next = std::make_unique<FakeMedia>(owner.Get(), &settings);
    next->CreateVideoWindow();
    // An engine attaching in full screen starts the cursor timer at 40 ms rather than 250 ms.
    EXPECT_EQ(state.system.nTimerMs, 40u);
    // Left at the end so later tests start windowed.
    next->SetFullscreen(false);
}

TEST_F(VideoWindowTest, WithoutTheWindowFullScreenAndWindowServicesDoNothing)
{
    // CreateVideoWindow is never called, so there is no window. Every call below must do nothing,
    // and sizes and factors report 0.
    FakeMedia media(owner.Get(), &settings);
    media.SetFullscreen(true);
    EXPECT_FALSE(g_bFullscreen);
    media.HideVideoWindow();
    media.RestoreVideoWindowRect();
    int nWidth = -1, nHeight = -1;
    media.GetVideoWindowSize(&nWidth, &nHeight);
    EXPECT_EQ(nWidth, 0);
    EXPECT_EQ(nHeight, 0);
    EXPECT_EQ(media.GetVideoWindow(), nullptr);
    EXPECT_DOUBLE_EQ(media.UpdateVideoLayout(-1, -1).x, 0.0); // empty client rectangle
}

TEST_F(VideoWindowTest, RestoresItsRectangleOnlyOutsideFullScreen)
{
    auto media = OpenEngine();
    media->m_rcVideoArea = {5, 6, 205, 106};
    // Outside full screen, the window is moved to the stored video area, here 200 x 100.
    media->RestoreVideoWindowRect();
    int nWidth, nHeight;
    media->GetVideoWindowSize(&nWidth, &nHeight);
    EXPECT_EQ(nWidth, 200);
    EXPECT_EQ(nHeight, 100);

    media->SetFullscreen(true);
    RECT rcBefore, rcAfter;
    GetWindowRect(g_hVideoWnd, &rcBefore);
    // In full screen the call must leave the window's rectangle as it is.
    media->RestoreVideoWindowRect();
    GetWindowRect(g_hVideoWnd, &rcAfter);
    EXPECT_TRUE(EqualRect(&rcBefore, &rcAfter));
    media->SetFullscreen(false);

    media->HideVideoWindow();
    EXPECT_FALSE(IsWindowVisible(g_hVideoWnd));
}

// The cursor timer, driven with the clock and the window under the cursor of
// the fake system.
TEST_F(VideoWindowTest, CursorHidesAfterASecondAtRestOverTheVideo)
{
    auto media = OpenEngine();
    media->SetFullscreen(true);
    HWND hRenderer =
        CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, g_hVideoWnd, nullptr, nullptr, nullptr);
    // The steps run in order, and each one sends a single cursor timer tick. nCursorCount is the
    // fake cursor display count: -1 means hidden once.
    FakeVideoWindowSystem& system = state.system;
    const struct
    {
        const char* pszName;
        DWORD dwLastMove, dwNow;
        HWND hUnder;
        bool bVisible;
        int nCursorCount;
    } steps[] = {
        {"just moved", 5000, 5100, g_hVideoWnd, true, 0},
        {"resting exactly a second", 5000, 6000, g_hVideoWnd, true, 0},
        {"resting longer", 5000, 6001, g_hVideoWnd, false, -1},
        {"hidden only once", 5000, 9000, g_hVideoWnd, false, -1},
        {"moved again", 8500, 9000, g_hVideoWnd, true, 0},
        {"over a renderer window inside", 5000, 9000, hRenderer, false, -1},
        {"over the owner", 5000, 9000, owner.Get(), true, 0},
        {"cursor position unreadable", 5000, 9000, nullptr, true, 0},
        {"tick count wrapped, half a second", 0xFFFFFF00, 0x100, g_hVideoWnd, true, 0},
        {"tick count wrapped, longer", 0xFFFFFF00, 0x300, g_hVideoWnd, false, -1},
    };
    for (const auto& s : steps)
    {
        SCOPED_TRACE(s.pszName);
        g_dwLastMouseMove = s.dwLastMove;
        system.dwNow = s.dwNow;
        system.hUnderCursor = s.hUnder;
        SendMessageW(g_hVideoWnd, WM_TIMER, kCursorTimer, 0);
        EXPECT_EQ(g_bCursorVisible, s.bVisible);
        EXPECT_EQ(system.nCursorCount, s.nCursorCount);
    }

    // Another timer does not step the cursor; leaving full screen shows it.
    system.hUnderCursor = g_hVideoWnd;
    // The tick with the other timer id leaves the cursor hidden. Leaving full screen shows it
    // again and brings the count back to 0.
    SendMessageW(g_hVideoWnd, WM_TIMER, kCursorTimer + 1, 0);
    EXPECT_FALSE(g_bCursorVisible);
    media->SetFullscreen(false);
    EXPECT_TRUE(g_bCursorVisible);
    EXPECT_EQ(system.nCursorCount, 0);
    DestroyWindow(hRenderer);
}

} // namespace
