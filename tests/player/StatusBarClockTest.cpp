/*
 * Checks how the player dialog drives its status bar and position slider from a clock timer and
 * from slider scroll messages, using a ScriptedMedia engine that records each pause, seek and play
 * as a string in `calls`. SetUp gives the slider a range of kDuration, clears dragging and
 * looping, marks playback as running and attaches the scripted engine; TearDown detaches it. Each
 * test then calls `Tick()` or `Scroll()` and compares the status parts, slider position and
 * recorded calls.
 */
#include "tests/player/BarsTestWindow.h"

#include "engines/VideoWindow.h"

namespace
{

using Calls = std::vector<std::string>;

// Positions past ten hours and past what a 16-bit scroll field holds.
const int kDuration = 4000000;

class StatusBarClock : public BarsWindowSuite
{
protected:
    // The dialog comes from the suite and outlives each test, so every field a test can change is
    // reset here rather than relied on from construction.
    void SetUp() override
    {
        dialog().m_PositionSlider.SetRange(0, kDuration);
        dialog().m_PositionSlider.SetPos(0);
        dialog().m_bDragging = 0;
        dialog().m_bLoop = false;
        dialog().m_nPlayState = MEDIA_STATE_RUNNING;
        dialog().m_pMedia = &media;
    }
    // Detaching stops the dialog from keeping a pointer to this fixture's `media` after the
    // fixture is destroyed.
    void TearDown() override { dialog().m_pMedia = nullptr; }

    CString Part(int nPart) { return dialog().m_StatusBar.GetText(nPart); }
    void Tick() { dialog().OnTimer(ID_Clock_Timer); }
    // What the slider sends; the message's own position is only 16 bits wide.
    void Scroll(UINT nCode)
    {
        // The cast keeps only the low 16 bits: a thumb at 3723456 arrives as 53440, yet the tests
        // expect seeks to 3723456, so they pass only if the handler reads the slider itself.
        dialog().OnHScroll(nCode, static_cast<WORD>(dialog().m_PositionSlider.GetPos()),
                           dialog().m_PositionSlider.m_hWnd);
    }
    // The thumb has rested on its place for longer than the preview delay.
    void RestThumb() { dialog().m_dwLastSliderTick = GetTickCount() - 600; }

    // Bound to the dialog and attached in SetUp; its `nPosition`, `bHasVideo`, sizes and
    // `nDuration` are what the dialog reads back.
    ScriptedMedia media{dialog()};
};

TEST_F(StatusBarClock, TickMovesTheSliderAndWritesPositionAndFrameRate)
{
    EXPECT_EQ(8, dialog().m_StatusBar.GetParts());

    // 3723456 hundredths is 37234 s: 10 h (36000 s), 20 min (1200 s), 34 s, with the .56 dropped;
    // it fits in the slider's range of 4000000.
    media.nPosition = 3723456;
    Tick();
    EXPECT_EQ(3723456, dialog().m_PositionSlider.GetPos());
    EXPECT_STREQ(L"10:20:34", Part(0));
    EXPECT_STREQ(L"25.00 fps", Part(6));

    // At -150 the clock part clamps to zero, while GetPositionText keeps the sign; without video
    // the frame-rate part is empty.
    media.nPosition = -150;
    media.bHasVideo = false;
    Tick();
    EXPECT_STREQ(L"00:00:00", Part(0));
    EXPECT_STREQ(L"", Part(6));
    EXPECT_STREQ(L"00:00:-01", dialog().GetPositionText());

    // Another timer, or a stray tick without media, changes nothing.
    media.nPosition = 100;
    // Only ID_Clock_Timer updates the clock. The tick with no media must return before touching
    // `media`, so no call is recorded.
    dialog().OnTimer(ID_MouseMove_Timer);
    dialog().m_pMedia = nullptr;
    Tick();
    EXPECT_STREQ(L"00:00:00", Part(0));
    EXPECT_TRUE(media.calls.empty());
}

TEST_F(StatusBarClock, DraggedThumbPreviewsOnceAfterRestingAndReleaseSeeksFullPosition)
{
    media.nPosition = 1000;
    dialog().m_PositionSlider.SetPos(3723456);
    Scroll(TB_THUMBTRACK);
    EXPECT_EQ(1, dialog().m_bDragging);
    EXPECT_EQ(Calls({"pause"}), media.calls);

    // While the thumb moves the clock shows its place and leaves the slider.
    Tick();
    EXPECT_STREQ(L"10:20:34", Part(0));
    EXPECT_EQ(3723456, dialog().m_PositionSlider.GetPos());
    EXPECT_EQ(Calls({"pause"}), media.calls);

    // After the thumb rests, one tick seeks to the thumb and pauses again. Part 0 then shows the
    // engine's own 1000, which is 00:00:10, not the thumb's place.
    RestThumb();
    Tick();
    EXPECT_STREQ(L"00:00:10", Part(0)); // the engine's position after the preview
    Tick();                             // the same place is not sought twice
    EXPECT_EQ(Calls({"pause", "seek 3723456", "pause"}), media.calls);

    media.calls.clear();
    dialog().m_PositionSlider.SetPos(3900000);
    // Releasing the thumb clears the drag flag and resumes play, because SetUp left the state as
    // running.
    Scroll(TB_THUMBPOSITION);
    EXPECT_EQ(0, dialog().m_bDragging);
    EXPECT_EQ(Calls({"pause", "seek 3900000", "play"}), media.calls);
}

TEST_F(StatusBarClock, ReleaseResumesWhatWasPlaying)
{
    // Any seeking scroll code, here a page step, pauses, seeks, and then restores the earlier
    // state. A stopped state gets no closing call.
    const struct
    {
        PlaybackState nPlayState;
        Calls calls;
    } cases[] = {
        {MEDIA_STATE_STOPPED, {"pause", "seek 70000"}}, // stopped: stays paused
        {MEDIA_STATE_PAUSED, {"pause", "seek 70000", "pause"}},
        {MEDIA_STATE_RUNNING, {"pause", "seek 70000", "play"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.nPlayState);
        dialog().m_nPlayState = c.nPlayState;
        media.calls.clear();
        dialog().m_PositionSlider.SetPos(70000);
        Scroll(TB_PAGEDOWN);
        EXPECT_EQ(c.calls, media.calls);
        EXPECT_EQ(0, dialog().m_bDragging);
    }

    // Line steps and the end of a drag do not seek.
    media.calls.clear();
    // None of these codes moves playback; TB_ENDTRACK only ends a drag, and the seek comes from
    // TB_THUMBPOSITION.
    for (UINT nCode : {TB_LINEUP, TB_LINEDOWN, TB_TOP, TB_BOTTOM, TB_ENDTRACK})
        Scroll(nCode);
    EXPECT_TRUE(media.calls.empty());
}

TEST_F(StatusBarClock, EndlessLoopJumpsBackOnlyRightAfterTheEndMark)
{
    dialog().m_bLoop = true;
    dialog().m_nMarkStart = 1000;
    dialog().m_nMarkEnd = 5000;
    // With marks 1000..5000, a running tick at 5000 or 5050 jumps to the start mark, but not at
    // 4999 or 5060, and never while paused. So the jump window closes between 5050 and 5060.
    const struct
    {
        int nPosition;
        PlaybackState nPlayState;
        bool bJumps;
    } cases[] = {
        {4999, MEDIA_STATE_RUNNING, false}, {5000, MEDIA_STATE_RUNNING, true}, {5050, MEDIA_STATE_RUNNING, true},
        {5060, MEDIA_STATE_RUNNING, false}, {5020, MEDIA_STATE_PAUSED, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.nPosition);
        media.calls.clear();
        media.nPosition = c.nPosition;
        dialog().m_nPlayState = c.nPlayState;
        Tick();
        EXPECT_EQ(c.bJumps ? Calls({"seek 1000"}) : Calls(), media.calls);
    }

    // An end mark at the end of the media is left to the end-of-media handling.
    dialog().m_nPlayState = MEDIA_STATE_RUNNING;
    dialog().m_nMarkEnd = kDuration;
    media.nPosition = kDuration;
    media.calls.clear();
    Tick();
    EXPECT_TRUE(media.calls.empty());
}

TEST_F(StatusBarClock, ZoomPartsAndInformationTexts)
{
    g_dZoomX = 1.05;
    g_dZoomY = 0.5;
    media.nNativeWidth = 640;
    media.nNativeHeight = 360;
    dialog().UpdateZoomStatus();
    // The globals are restored before the checks, so a failing check cannot leave zoom changed for
    // later tests on the shared window.
    g_dZoomX = g_dZoomY = 1.0;
    EXPECT_STREQ(L"105%", Part(2));
    EXPECT_STREQ(L"50%", Part(3));
    EXPECT_STREQ(L"640 x 360", Part(5));

    media.nDuration = 36000000;
    dialog().m_strMediaName = L"clip.part1.mkv";
    EXPECT_STREQ(L"100:00:00", dialog().GetDurationText());
    EXPECT_STREQ(L"640", dialog().GetDisplayWidthText());
    EXPECT_STREQ(L"360", dialog().GetDisplayHeightText());
    EXPECT_STREQ(L"clip.part1", dialog().GetMediaTitleText());
    EXPECT_STREQ(L"clip.part1.mkv", dialog().GetMediaPathText());

    dialog().m_pMedia = nullptr;
    for (const CString& text :
         {dialog().GetPositionText(), dialog().GetDurationText(), dialog().GetFrameRateText(),
          dialog().GetDisplayWidthText(), dialog().GetDisplayHeightText(), dialog().GetSourceWidthText(),
          dialog().GetSourceHeightText(), dialog().GetMediaTitleText(), dialog().GetMediaPathText()})
        EXPECT_STREQ(L"", text);
    // Clears the name so that later tests do not see this media title.
    dialog().m_strMediaName.Empty();
}

} // namespace
