// Showing pictures: pacing, the position clock, size changes and resizing.
#include "tests/engines/FFmpegTestHost.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <atomic>
#include <cmath>
#include <set>
#include <utility>

namespace
{

double TimeStampSeconds(const FFmpegShownPicture& picture)
{
    return picture.nTimeStamp * picture.dSecondsPerTick;
}

struct ClockCase
{
    const wchar_t* pszFile;
    double dClockFactor;   // hundredths of a second per time-stamp unit
    double dFrameDuration; // seconds
};

class FFmpegClockTest : public testing::TestWithParam<ClockCase>
{};

} // namespace

TEST(FFmpegVideo, ShowsEachPictureAtItsTimeStamp)
{
    SKIP_WITHOUT_FIXTURES();
    EngineHost host;
    auto engine = host.Open(FixturePath(L"clip.mkv"));
    ASSERT_TRUE(engine->HasVideo());
    ASSERT_TRUE(PumpUntil([&] { return host.pictures.Count() >= 75; }, 10000))
        << host.pictures.Count() << " pictures shown";

    // Shown time against time stamp, both from the first picture: the clip
    // takes its own three seconds, give or take the hiccups of a machine
    // busy five times over its cores (0.3 s seen there). Pictures shown as
    // they are decoded, or by a wrong time base, are off by seconds.
    const auto pictures = host.pictures.Pictures();
    double worst = 0;
    for (const auto& picture : pictures)
    {
        const double shown = SecondsBetween(pictures.front().shownAt, picture.shownAt);
        const double due = TimeStampSeconds(picture) - TimeStampSeconds(pictures.front());
        worst = std::max(worst, std::fabs(shown - due));
    }
    EXPECT_LT(worst, 1.0);
    const double span = SecondsBetween(pictures.front().shownAt, pictures.back().shownAt);
    EXPECT_GT(span, 2.0);
    EXPECT_LT(span, 4.5);
}

TEST_P(FFmpegClockTest, PositionFollowsTheTimeStampsInTheStreamsTimeBase)
{
    SKIP_WITHOUT_FIXTURES();
    EngineHost host;
    auto engine = host.Open(FixturePath(GetParam().pszFile));
    ASSERT_TRUE(engine->HasVideo());
    // Both known before the threads run, not read by the video thread from
    // stream state the reader may be changing.
    EXPECT_DOUBLE_EQ(FFmpegTestProbe::ClockFactor(*engine), GetParam().dClockFactor);
    EXPECT_DOUBLE_EQ(FFmpegTestProbe::FrameDuration(*engine), GetParam().dFrameDuration);
    ASSERT_TRUE(PumpUntil([&] { return host.pictures.Count() >= 75; }, 10000));
    PumpFor(200);

    // The clock follows the packets, which come in decoding order: it ends
    // within a few frames of the last picture.
    const double lastPicture = TimeStampSeconds(host.pictures.Pictures().back()) * 100;
    EXPECT_NEAR(engine->GetCurrentPosition(), lastPicture, 20);
    // At the end of the input the last picture and the clock stay.
    const int position = engine->GetCurrentPosition();
    PumpFor(300);
    EXPECT_EQ(engine->GetCurrentPosition(), position);
    EXPECT_EQ(host.pictures.Count(), 75u);
}

INSTANTIATE_TEST_SUITE_P(TimeBases, FFmpegClockTest,
                         testing::Values(ClockCase{L"clip.mkv", 100.0 / 1000, 0.04},
                                         ClockCase{L"clip.ts", 100.0 / 90000, 0.04}));

// AV1 in Matroska and, with a sound track, in MP4.
TEST(FFmpegVideo, Av1ClipsPlay)
{
    SKIP_WITHOUT_FIXTURES();
    for (const wchar_t* name : {L"av1.mkv", L"av1.mp4"})
    {
        SCOPED_TRACE(CString(name).ToUtf8());
        EngineHost host;
        auto engine = host.Open(FixturePath(name));
        ASSERT_TRUE(engine->IsOpened());
        ASSERT_TRUE(engine->HasVideo());
        ASSERT_TRUE(PumpUntil([&] { return host.pictures.Count() >= 25 && engine->GetCurrentPosition() >= 50; }, 10000))
            << host.pictures.Count() << " pictures shown, position " << engine->GetCurrentPosition();
        const auto pictures = host.pictures.Pictures();
        EXPECT_EQ(pictures.front().nWidth, 160);
        EXPECT_EQ(pictures.front().nHeight, 120);
        EXPECT_LT(TimeStampSeconds(pictures.front()), 0.04) << "the first picture was not shown";
    }
}

// Its first ten pictures cannot be decoded; the rest play.
TEST(FFmpegVideo, ClipWithDamagedStartPlaysFromItsFirstGoodPicture)
{
    SKIP_WITHOUT_FIXTURES();
    EngineHost host;
    auto engine = host.Open(FixturePath(L"damagedstart.mkv"));
    ASSERT_TRUE(engine->IsOpened());
    ASSERT_TRUE(engine->HasVideo());
    ASSERT_TRUE(PumpUntil([&] { return host.pictures.Count() >= 40; }, 10000))
        << host.pictures.Count() << " pictures shown";
    PumpFor(200);

    const auto pictures = host.pictures.Pictures();
    EXPECT_EQ(pictures.size(), 40u);
    EXPECT_DOUBLE_EQ(TimeStampSeconds(pictures.front()), 0.4);
    EXPECT_NEAR(engine->GetCurrentPosition(), 196, 5);
}

TEST(FFmpegVideo, FollowsPictureSizeAndFormatChangesInMidStream)
{
    SKIP_WITHOUT_FIXTURES();
    EngineHost host;
    auto engine = host.Open(FixturePath(L"sizechange.ts"));
    ASSERT_TRUE(engine->HasVideo());
    // Three joined parts of 25 pictures: 160x120, 320x240, 176x144 in 4:4:4.
    PumpUntil([&] { return host.pictures.Count() >= 75; }, 10000);
    PumpFor(200);

    std::set<std::pair<int, int>> sizes;
    for (const auto& picture : host.pictures.Pictures())
        sizes.insert({picture.nWidth, picture.nHeight});
    EXPECT_EQ(sizes, (std::set<std::pair<int, int>>{{160, 120}, {320, 240}, {176, 144}}));
    EXPECT_GE(host.pictures.Count(), 70u);
    int width = 0, height = 0;
    engine->GetNativeVideoSize(&width, &height);
    EXPECT_EQ(width, 176);
    EXPECT_EQ(height, 144);
}

TEST(FFmpegVideo, StreamWithoutSizeAfterProbingShowsItsPictures)
{
    SKIP_WITHOUT_FIXTURES();
    EngineHost host;
    // Joined in mid-stream: the size comes with the first key frame.
    auto engine = host.Open(FixturePath(L"nosize.ts"));
    ASSERT_TRUE(engine->HasVideo());
    ASSERT_TRUE(PumpUntil([&] { return host.pictures.Count() >= 10; }, 10000))
        << host.pictures.Count() << " pictures shown";

    const auto pictures = host.pictures.Pictures();
    EXPECT_EQ(pictures.front().nWidth, 160);
    EXPECT_EQ(pictures.front().nHeight, 120);
    int width = 0, height = 0;
    EXPECT_EQ(engine->GetNativeVideoSize(&width, &height), S_OK);
    EXPECT_EQ(width, 160);
    EXPECT_EQ(height, 120);
}

TEST(FFmpegVideo, PassingReadErrorLosesNoPicture)
{
    SKIP_WITHOUT_FIXTURES();
    // After 30 packets, mid-way between two key frames, reads fail for a
    // moment as in a network hiccup, then go on. Unpaced, the video queue
    // runs dry meanwhile.
    std::atomic<int> read{0};
    std::atomic<bool> bFailing{false};
    std::chrono::steady_clock::time_point failUntil;
    FFmpegOptions options;
    options.bPaced = false;
    options.readPacket = [&](AVFormatContext* pFormat, AVPacket* pPacket) {
        if (read == 30)
        {
            if (!bFailing.exchange(true))
                failUntil = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
            if (std::chrono::steady_clock::now() < failUntil)
                return AVERROR(EIO);
        }
        const int result = av_read_frame(pFormat, pPacket);
        read += result == 0;
        return result;
    };
    EngineHost host;
    auto engine = host.Open(FixturePath(L"clip.mkv"), options);
    ASSERT_TRUE(engine->HasVideo());
    ASSERT_TRUE(PumpUntil([&] { return host.pictures.Count() >= 75; }, 5000))
        << host.pictures.Count() << " pictures shown";
    PumpFor(200);

    EXPECT_TRUE(bFailing);
    const auto pictures = host.pictures.Pictures();
    EXPECT_EQ(pictures.size(), 75u);
    for (size_t i = 1; i < pictures.size(); ++i)
        EXPECT_GT(pictures[i].nTimeStamp, pictures[i - 1].nTimeStamp) << "picture " << i;
}

TEST(FFmpegVideo, WindowWithoutHeightHoldsPictureAndClockUntilRestored)
{
    SKIP_WITHOUT_FIXTURES();
    EngineHost host;
    auto engine = host.Open(FixturePath(L"clip.mkv"));
    ASSERT_TRUE(engine->HasVideo());
    ASSERT_TRUE(PumpUntil([&] { return host.pictures.Count() >= 10; }, 5000));

    // Resizing while pictures are written replaces the overlay under them.
    for (int i = 0; i < 20; ++i)
    {
        engine->SetVideoWindowPosition(200 + 10 * i, 150 + 5 * i);
        PumpFor(10);
    }
    engine->SetVideoWindowPosition(320, 0);
    PumpFor(100);
    const size_t shown = host.pictures.Count();
    const int position = engine->GetCurrentPosition();
    PumpFor(500);
    EXPECT_EQ(host.pictures.Count(), shown);
    EXPECT_EQ(engine->GetCurrentPosition(), position);

    engine->SetVideoWindowPosition(320, 240);
    ASSERT_TRUE(PumpUntil([&] { return host.pictures.Count() >= shown + 10; }, 3000));
    EXPECT_GT(engine->GetCurrentPosition(), position);
    // Going on where it stopped, at the normal pace rather than catching up.
    const auto pictures = host.pictures.Pictures();
    EXPECT_GT(SecondsBetween(pictures[shown].shownAt, pictures[shown + 9].shownAt), 0.25);
}

// Runs only in the heap-checked run (heap-check.sh), which sees damage this
// run cannot; the resizing itself is also covered above.
TEST(FFmpegHeapCheck, DISABLED_ResizingWhilePicturesPlayLeavesTheHeapIntact)
{
    SKIP_WITHOUT_FIXTURES();
    EngineHost host;
    // The decoder's picture size changes twice while the window's does.
    auto engine = host.Open(FixturePath(L"sizechange.ts"));
    ASSERT_TRUE(engine->HasVideo());
    ASSERT_TRUE(PumpUntil([&] { return host.pictures.Count() >= 3; }, 5000));

    // Resizes until half the clip (three 1 s parts of 25 pictures) is shown,
    // however many a busy machine manages by then; the pictures must go on
    // after them.
    const size_t shownBefore = host.pictures.Count();
    const size_t kHalfTheClip = 37;
    int nResizes = 0;
    for (; host.pictures.Count() < kHalfTheClip && nResizes < 100000; ++nResizes)
    {
        engine->SetVideoWindowPosition(160 + (nResizes * 37) % 320, 120 + (nResizes * 23) % 240);
        PumpFor(0);
        Sleep(3);
    }
    const size_t shownAfterResizes = host.pictures.Count();
    EXPECT_GT(nResizes, 1);
    EXPECT_GT(shownAfterResizes, shownBefore) << "no pictures during the resizes";
    EXPECT_TRUE(PumpUntil([&] { return host.pictures.Count() > shownAfterResizes; }, 10000))
        << "the pictures stopped after " << nResizes << " resizes";

    HANDLE heaps[256];
    const DWORD count = GetProcessHeaps(256, heaps);
    ASSERT_LE(count, 256u);
    for (DWORD i = 0; i < count; ++i)
        EXPECT_TRUE(HeapValidate(heaps[i], 0, nullptr)) << "heap " << heaps[i];
}

namespace
{

// Serves the thread's messages until the engine's notice that its video
// gives no picture, which it takes; false when none came in time.
bool TakeNoPicturesNotice(const FFmpeg& engine, int timeoutMs)
{
    const DWORD start = GetTickCount();
    for (;;)
    {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, WM_FFMPEG_NOPICTURES, WM_FFMPEG_NOPICTURES, PM_REMOVE))
        {
            if (static_cast<unsigned>(msg.lParam) == engine.GetSerial())
                return true;
        }
        while (PeekMessageW(&msg, nullptr, 0, WM_FFMPEG_NOPICTURES - 1, PM_REMOVE) ||
               PeekMessageW(&msg, nullptr, WM_FFMPEG_NOPICTURES + 1, 0xFFFFFFFF, PM_REMOVE))
        {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        if (GetTickCount() - start >= static_cast<DWORD>(timeoutMs))
            return false;
        Sleep(10);
    }
}

struct DamagedStartCase
{
    const wchar_t* pszFile;
    double dFirstPicture; // seconds: the first key frame that decodes
    bool bSound;
};

class FFmpegDamagedStartTest : public testing::TestWithParam<DamagedStartCase>
{};

} // namespace

// The decoder refuses everything from a damaged first key frame up to the
// next one, which decodes: the stream is video from there, picture and clock.
TEST_P(FFmpegDamagedStartTest, PlaysFromTheNextKeyFrame)
{
    SKIP_WITHOUT_FIXTURES();
    EngineHost host;
    auto engine = host.Open(FixturePath(GetParam().pszFile));
    ASSERT_TRUE(engine->IsOpened());
    ASSERT_TRUE(engine->HasVideo());
    EXPECT_EQ(engine->HasAudio(), GetParam().bSound);
    ASSERT_TRUE(PumpUntil([&] { return host.pictures.Count() >= 25; }, 10000))
        << host.pictures.Count() << " pictures shown";

    const auto pictures = host.pictures.Pictures();
    EXPECT_NEAR(TimeStampSeconds(pictures.front()), GetParam().dFirstPicture, 0.05);
    EXPECT_EQ(pictures.front().nWidth, 160);
    EXPECT_GE(engine->GetCurrentPosition(), GetParam().dFirstPicture * 100);
    EXPECT_TRUE(engine->HasVideo());
    EXPECT_FALSE(TakeNoPicturesNotice(*engine, 0));
    EXPECT_FALSE(engine->TakeLateNoPictures());
}

INSTANTIATE_TEST_SUITE_P(Files, FFmpegDamagedStartTest,
                         testing::Values(DamagedStartCase{L"damagedkey-vp9.webm", 2.0, false},
                                         DamagedStartCase{L"damagedkey-vp9-opus.webm", 2.0, true},
                                         DamagedStartCase{L"damagedkey-av1.mkv", 2.0, false},
                                         DamagedStartCase{L"damagedkey-av1-opus.webm", 2.0, true},
                                         // Its first 100 packets zeroed, key frames every 4 s.
                                         DamagedStartCase{L"damaged100-hevc.mkv", 4.0, false}));

// Every key frame zeroed: the decoder never gives a picture, which shows
// only at the second key frame, past what the constructor waits for. The
// engine tells its owner, which drops the video: sound plays on alone, and
// without sound the input is one that does not open.
TEST(FFmpegVideo, StreamThatNeverDecodesIsFoundOutWhilePlaying)
{
    SKIP_WITHOUT_FIXTURES();
    for (const bool bSound : {false, true})
    {
        SCOPED_TRACE(bSound ? "with sound" : "alone");
        EngineHost host;
        auto engine = host.Open(FixturePath(bSound ? L"deadkeys-vp9-opus.webm" : L"deadkeys-vp9.webm"));
        // On a slow machine the verdict may come before the constructor
        // ends, which then drops the video itself.
        if (engine->IsOpened() && engine->HasVideo())
        {
            ASSERT_TRUE(TakeNoPicturesNotice(*engine, 10000));
            EXPECT_TRUE(engine->TakeLateNoPictures());
            EXPECT_FALSE(engine->TakeLateNoPictures()) << "dropped twice";
        }
        else
        {
            EXPECT_EQ(engine->IsOpened(), bSound);
        }
        EXPECT_FALSE(engine->HasVideo());
        EXPECT_TRUE(engine->HasAudio() || !bSound);
        EXPECT_EQ(host.pictures.Count(), 0u);
        EXPECT_FALSE(FFmpegTestProbe::VideoThreadRuns(*engine));
    }
}
