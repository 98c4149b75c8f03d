/*
 * Checks the engine's shared media behaviour through FakeMedia, using the fixture's owner window
 * and settings. It covers how the source size follows the aspect ratio, the ratio and trace
 * output, and the media path. It also covers when the windowed size is remembered and when it is
 * written back to the settings.
 */
#include "tests/engines/FFmpegTestHost.h"
#include "tests/engines/FakeMedia.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

using MediaTest = EngineTestBase;

TEST_F(MediaTest, SourceSizeFollowsThePreferredAspectRatio)
{
    // At 16:9, 720x576 keeps width 720 and gets a height of 720*9/16 = 405; at 4:3 the height is
    // 720*3/4 = 540. At 3:4 the height stays 576 and the width becomes 576*3/4 = 432. A failed
    // aspect query or a zero aspect height leaves the native size. S_FALSE from the native query,
    // though a success code, is expected to give 0x0.
    const struct
    {
        const char* pszName;
        int nNativeWidth, nNativeHeight;
        HRESULT hrNative;
        int nAspectX, nAspectY;
        HRESULT hrAspect;
        int nWidth, nHeight;
    } cases[] = {
        {"16:9 DVD keeps its width", 720, 576, S_OK, 16, 9, S_OK, 720, 405},
        {"4:3 DVD keeps its width", 720, 576, S_OK, 4, 3, S_OK, 720, 540},
        {"square pixels stay", 640, 480, S_OK, 4, 3, S_OK, 640, 480},
        {"portrait ratio keeps the height", 720, 576, S_OK, 3, 4, S_OK, 432, 576},
        {"no aspect ratio", 720, 576, S_OK, 0, 0, E_FAIL, 720, 576},
        {"aspect height 0", 720, 576, S_OK, 4, 0, S_OK, 720, 576},
        {"native size fails", 720, 576, S_FALSE, 16, 9, S_OK, 0, 0},
        {"native height 0", 720, 0, S_OK, 16, 9, S_OK, 720, 0},
        {"native width 0", 0, 576, S_OK, 3, 4, S_OK, 0, 576},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        FakeMedia media(owner.Get(), &settings);
        media.nNativeWidth = c.nNativeWidth;
        media.nNativeHeight = c.nNativeHeight;
        media.hrNative = c.hrNative;
        media.nAspectX = c.nAspectX;
        media.nAspectY = c.nAspectY;
        media.hrAspect = c.hrAspect;
        media.RefreshSourceVideoSize();
        // Primed with -1 so a call that writes nothing fails the checks.
        int nWidth = -1, nHeight = -1;
        media.GetSourceVideoSize(&nWidth, &nHeight);
        EXPECT_EQ(nWidth, c.nWidth);
        EXPECT_EQ(nHeight, c.nHeight);
    }
}

TEST_F(MediaTest, RatioOfASourceWithoutHeightIsNotFinite)
{
    FakeMedia media(owner.Get(), &settings);
    media.hrNative = S_FALSE;
    media.RefreshSourceVideoSize();
    // With S_FALSE the source height is 0, so the ratio divides by zero and comes out infinite or
    // NaN.
    EXPECT_FALSE(std::isfinite(media.GetRatio()));

    media.m_nSourceWidth = 720;
    media.m_nSourceHeight = 405;
    EXPECT_DOUBLE_EQ(media.GetRatio(), 720.0 / 405.0);
}

TEST_F(MediaTest, TracesNamedAfterClassAndOperation)
{
    ScratchTrace trace;
    FakeMedia media(owner.Get(), &settings);
    media.m_pDebugDlg = trace.Get();
    media.nNativeWidth = 720;
    media.nNativeHeight = 576;
    media.nAspectX = 16;
    media.nAspectY = 9;
    media.hrAspect = S_OK;

    media.RefreshSourceVideoSize();
    media.GetRatio();
    media.SetVideoWindowPosition(320, 240);
    media.SetBasicVideoDestinationPosition(-4, 5, 330, 230);

    const CString text = trace.Text();
    // Each line is searched for anywhere in the trace, so neither order nor extra lines are
    // checked. The ratio prints with six decimals and positions as x,y;w*h.
    for (const wchar_t* pszLine :
         {L"CMedia_RefreshSourceVideoSize::720*405\r\n", L"CMedia_GetSourceVideoSize::720*405\r\n",
          L"CMedia_GetRatio::1.777778\r\n", L"CMedia_SetVideoWindowPosition::0,0;320*240\r\n",
          L"CMedia_SetBasicVideoDestinationPosition::-4,5;330*230\r\n"})
        EXPECT_GE(text.Find(pszLine), 0) << pszLine;
}

TEST_F(MediaTest, PathIsTheMediaPath)
{
    FakeMedia media(owner.Get(), &settings);
    media.m_strPath = L"C:\\Videos\\clip.mkv";
    EXPECT_EQ(media.GetMediaPath(), L"C:\\Videos\\clip.mkv");
    EXPECT_FALSE(media.IsOpened());
}

// The windowed size is remembered only from a normal layout, and the engine
// leaves the last one in the settings when it goes.
TEST_F(MediaTest, RemembersTheWindowedSizeOnlyFromANormalLayout)
{
    settings.m_bKeepWindowSize = TRUE;
    auto media = std::make_unique<FakeMedia>(owner.Get(), &settings);
    media->CreateVideoWindow();
    // The video window must be visible for a size to count, as the hidden-window step below shows.
    ShowWindow(g_hVideoWnd, SW_SHOW);

    media->SetVideoWindowPosition(320, 240);
    EXPECT_EQ(media->m_nWindowedWidth, 320);
    EXPECT_EQ(media->m_nWindowedHeight, 240);

    // Maximized, minimized, hidden, fullscreen and closing: none of these layouts may replace the
    // remembered 320x240.
    ShowWindow(owner.Get(), SW_MAXIMIZE);
    media->SetVideoWindowPosition(1000, 700);
    ShowWindow(owner.Get(), SW_MINIMIZE);
    media->SetVideoWindowPosition(0, 0);
    ShowWindow(owner.Get(), SW_RESTORE);
    ShowWindow(g_hVideoWnd, SW_HIDE);
    media->SetVideoWindowPosition(1, 1);
    ShowWindow(g_hVideoWnd, SW_SHOW);
    g_bFullscreen = true;
    media->SetVideoWindowPosition(1280, 1024);
    g_bFullscreen = false;
    media->SetClosing();
    media->SetVideoWindowPosition(2, 2);
    EXPECT_EQ(media->m_nWindowedWidth, 320);
    EXPECT_EQ(media->m_nWindowedHeight, 240);

    // Destroying the engine writes the remembered size into the settings.
    media.reset();
    EXPECT_EQ(settings.m_nWindowWidth, 320);
    EXPECT_EQ(settings.m_nWindowHeight, 240);
}

TEST_F(MediaTest, LeavesTheStoredWindowSizeAloneWithoutKeepWindowSizeOrASize)
{
    settings.m_nWindowWidth = 500;
    settings.m_nWindowHeight = 400;

    settings.m_bKeepWindowSize = FALSE;
    auto media = std::make_unique<FakeMedia>(owner.Get(), &settings);
    media->m_nWindowedWidth = 320;
    media->m_nWindowedHeight = 240;
    media.reset();

    settings.m_bKeepWindowSize = TRUE;
    // Here the flag is on but only the width is set, so the size is still not written and 500x400
    // stays.
    media = std::make_unique<FakeMedia>(owner.Get(), &settings);
    media->m_nWindowedWidth = 320;
    media.reset();

    EXPECT_EQ(settings.m_nWindowWidth, 500);
    EXPECT_EQ(settings.m_nWindowHeight, 400);
}

} // namespace
