// The real engine drawing into the shared video window: what reaches the
// screen, and what reaches the owner meanwhile.
#include "tests/engines/FFmpegTestHost.h"
#include "tests/engines/FakeMedia.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace
{

// Far enough apart that a picture drawn only in part, or in the wrong
// place, misses some of them.
std::vector<POINT> SamplePoints(HWND hWnd)
{
    RECT rc;
    GetClientRect(hWnd, &rc);
    const int right = rc.right - 5, bottom = rc.bottom - 5;
    return {{4, 4}, {right, 4}, {4, bottom}, {right, bottom}, {rc.right / 2, rc.bottom / 2}};
}

void ExpectRedEverywhere(HWND hVideo)
{
    HDC hdc = GetDC(hVideo);
    for (const POINT& point : SamplePoints(hVideo))
    {
        const COLORREF colour = GetPixel(hdc, point.x, point.y);
        SCOPED_TRACE(testing::Message() << "at " << point.x << "," << point.y << " colour 0x" << std::hex << colour);
        ASSERT_NE(colour, CLR_INVALID);
        // Red through 4:2:0 and the overlay's YUV to RGB: near, not exact.
        EXPECT_GE(GetRValue(colour), 200);
        EXPECT_LE(GetGValue(colour), 60);
        EXPECT_LE(GetBValue(colour), 60);
    }
    ReleaseDC(hVideo, hdc);
}

// What another window leaves behind, then the repaint Windows asks for.
void PaintBlackAndInvalidate(HWND hVideo)
{
    RECT rc;
    GetClientRect(hVideo, &rc);
    HDC hdc = GetDC(hVideo);
    FillRect(hdc, &rc, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(GetPixel(hdc, rc.right / 2, rc.bottom / 2), RGB(0, 0, 0));
    ReleaseDC(hVideo, hdc);
    InvalidateRect(hVideo, nullptr, FALSE);
    PumpFor(100);
}

} // namespace

class FFmpegSolidColourTest : public testing::TestWithParam<const wchar_t*>
{};

TEST_P(FFmpegSolidColourTest, ClipFillsTheWindowWithItsColour)
{
    SKIP_WITHOUT_FIXTURES();
    EngineHost host;
    auto engine = host.Open(FixturePath(GetParam()));
    ASSERT_TRUE(engine->HasVideo());
    ASSERT_TRUE(PumpUntil([&] { return host.pictures.Count() >= 10; }, 5000));

    HWND hVideo = engine->GetVideoWindow();
    ASSERT_TRUE(IsWindowVisible(hVideo));
    ExpectRedEverywhere(hVideo);
}

// Also a picture of one pixel, in VP9, Motion JPEG and AV1.
INSTANTIATE_TEST_SUITE_P(Containers, FFmpegSolidColourTest,
                         testing::Values(L"red.mkv", L"red444.mp4", L"red-png.mkv", L"red-1x1.webm", L"red-1x1.mkv",
                                         L"red-1x1-av1.mkv"));

// A new file whose first picture is slow to come (a stream that stalls, a
// slow disk) shows black until then, not the last file's picture.
TEST(FFmpegVideoWindow, NoOldPictureBeforeTheFirstPicture)
{
    SKIP_WITHOUT_FIXTURES();
    EngineHost host;
    {
        auto red = host.Open(FixturePath(L"red.mkv"));
        ASSERT_TRUE(PumpUntil([&] { return host.pictures.Count() >= 5; }, 5000));
        ExpectRedEverywhere(red->GetVideoWindow());
    }

    // The reader's first read waits until the test lets it go.
    auto released = std::make_shared<std::atomic<bool>>(false);
    FFmpegOptions options = StalledReader(released);
    const size_t shownBefore = host.pictures.Count();
    auto engine = host.Open(FixturePath(L"clip.mkv"), options);
    ASSERT_TRUE(engine->HasVideo());
    HWND hVideo = engine->GetVideoWindow();
    ASSERT_TRUE(IsWindowVisible(hVideo));
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round == 0 ? "at once" : "after a repaint");
        HDC hdc = GetDC(hVideo);
        for (const POINT& point : SamplePoints(hVideo))
        {
            const COLORREF colour = GetPixel(hdc, point.x, point.y);
            EXPECT_LE(GetRValue(colour) + GetGValue(colour) + GetBValue(colour), 60)
                << "at " << point.x << "," << point.y << " colour 0x" << std::hex << colour;
        }
        ReleaseDC(hVideo, hdc);
        InvalidateRect(hVideo, nullptr, FALSE);
        PumpFor(100);
    }
    EXPECT_EQ(host.pictures.Count(), shownBefore);
    *released = true;
    EXPECT_TRUE(PumpUntil([&] { return host.pictures.Count() >= shownBefore + 5; }, 5000));
}

TEST(FFmpegVideoWindow, UncoveredOrRestoredWindowShowsTheLastPictureAgain)
{
    SKIP_WITHOUT_FIXTURES();
    EngineHost host;
    auto engine = host.Open(FixturePath(L"red.mkv"));
    ASSERT_TRUE(engine->HasVideo());
    // To the end of the input: no later picture will paint over the window.
    ASSERT_TRUE(PumpUntil([&] { return host.pictures.Count() >= 50; }, 5000));
    PumpFor(200);
    HWND hVideo = engine->GetVideoWindow();

    {
        SCOPED_TRACE("uncovered");
        PaintBlackAndInvalidate(hVideo);
        ExpectRedEverywhere(hVideo);
    }
    {
        SCOPED_TRACE("restored after the video area had no height");
        engine->SetVideoWindowPosition(320, 0);
        engine->SetVideoWindowPosition(320, 240);
        PaintBlackAndInvalidate(hVideo);
        ExpectRedEverywhere(hVideo);
    }
}

TEST(FFmpegVideoWindow, MouseAndAltF4ReachTheOwnerWhilePicturesPlay)
{
    SKIP_WITHOUT_FIXTURES();
    EngineHost host;
    auto engine = host.Open(FixturePath(L"clip.mkv"));
    ASSERT_TRUE(engine->HasVideo());
    ASSERT_TRUE(PumpUntil([&] { return host.pictures.Count() >= 5; }, 5000));
    HWND hVideo = engine->GetVideoWindow();
    HWND hOwner = GetParent(hVideo);
    const size_t shownBefore = host.pictures.Count();

    const WPARAM wParam = MK_LBUTTON | MK_SHIFT;
    const LPARAM lParam = MAKELPARAM(31, 47);
    for (UINT uMsg : {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_RBUTTONUP, WM_MBUTTONDOWN,
                      WM_MOUSEWHEEL, WM_MOUSEHWHEEL})
    {
        SCOPED_TRACE(uMsg);
        EXPECT_EQ(SendMessageW(hVideo, uMsg, wParam, lParam), 1);
        MSG msg;
        ASSERT_TRUE(TakePostedMessage(hOwner, uMsg, uMsg, &msg));
        EXPECT_EQ(msg.wParam, wParam);
        EXPECT_EQ(msg.lParam, lParam);
        PumpFor(20); // the video thread goes on drawing meanwhile
    }

    // Taken straight off the queue, with the system close the default handling
    // adds: dispatched, either would close the host for good.
    SendMessageW(hVideo, WM_SYSKEYDOWN, VK_F4, 0x20000000);
    MSG msg;
    EXPECT_TRUE(TakePostedMessage(hOwner, WM_CLOSE, WM_CLOSE, &msg));
    while (TakePostedMessage(hOwner, WM_SYSCOMMAND, WM_SYSCOMMAND, &msg))
    {
    }
    EXPECT_TRUE(PumpUntil([&] { return host.pictures.Count() > shownBefore + 3; }, 3000))
        << "the engine stopped drawing";
}
