// Web addresses: what they may reach, and what happens when they stall.
#include "tests/support/LoopbackHttpServer.h"
#include "tests/engines/FFmpegTestHost.h"

#include <gtest/gtest.h>

namespace
{

std::string HlsPlaylist(const std::string& segmentUrl)
{
    return "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:4\n#EXT-X-MEDIA-SEQUENCE:0\n"
           "#EXTINF:3.0,\n" +
           segmentUrl + "\n#EXT-X-ENDLIST\n";
}

} // namespace

TEST(FFmpegNetwork, RemotePlaylistReachesWebSegmentsButNoLocalFile)
{
    SKIP_WITHOUT_FIXTURES();
    const CString clip = FixturePath(L"clip.ts");
    LoopbackHttpServer server;
    server.AddBody("/clip.ts", ReadWholeFile(clip));
    const std::wstring segmentUrl = server.Url("/clip.ts");
    server.AddBody("/web.m3u8", HlsPlaylist(std::string(segmentUrl.begin(), segmentUrl.end())));
    server.AddBody("/local.m3u8", HlsPlaylist("file:" + CString(clip).ToUtf8()));

    {
        EngineHost host;
        auto engine = host.Open(server.Url("/web.m3u8").c_str());
        ASSERT_TRUE(engine->IsOpened());
        EXPECT_TRUE(PumpUntil([&] { return host.pictures.Count() >= 10; }, 5000));
    }
    {
        EngineHost host;
        auto engine = host.Open(server.Url("/local.m3u8").c_str());
        PumpFor(1000);
        EXPECT_EQ(host.pictures.Count(), 0u);
    }
}

// The server sends this share of the clip, then silence on a connection that
// stays open. Half the clip stops inside a packet.
class FFmpegStalledStreamTest : public testing::TestWithParam<double>
{};

TEST_P(FFmpegStalledStreamTest, ClosingReturnsPromptly)
{
    SKIP_WITHOUT_FIXTURES();
    LoopbackHttpServer server;
    std::string clip = ReadWholeFile(FixturePath(L"clip.ts"));
    clip.resize(static_cast<size_t>(clip.size() * GetParam()));
    server.AddStalledStream("/live.ts", clip);
    EngineHost host;
    auto engine = host.Open(server.Url("/live.ts").c_str());
    ASSERT_TRUE(engine->IsOpened());
    ASSERT_TRUE(engine->HasVideo());
    // Once the pictures stop, the video thread waits for packets that the
    // reader, blocked on the silent connection, cannot deliver.
    ASSERT_TRUE(PumpUntil([&] { return host.pictures.Count() >= 10; }, 10000))
        << host.pictures.Count() << " pictures shown";
    size_t shown;
    do
    {
        shown = host.pictures.Count();
        PumpFor(500);
    } while (host.pictures.Count() != shown);

    // Far below the 10 s network time-out: the stop requests end the wait.
    const auto start = std::chrono::steady_clock::now();
    engine.reset();
    EXPECT_LT(SecondsBetween(start, std::chrono::steady_clock::now()), 2.0);
}

INSTANTIATE_TEST_SUITE_P(Shares, FFmpegStalledStreamTest, testing::Values(1.0, 0.5));

TEST(FFmpegNetwork, ServerThatNeverAnswersTimesOut)
{
    LoopbackHttpServer server(true);
    FFmpegOptions options;
    options.nNetworkTimeoutMs = 1000;
    EngineHost host;
    const auto start = std::chrono::steady_clock::now();
    auto engine = host.Open(server.Url("/live.ts").c_str(), options);
    EXPECT_LT(SecondsBetween(start, std::chrono::steady_clock::now()), 8.0);
    EXPECT_FALSE(engine->IsOpened());
    EXPECT_NE(host.trace.Text().Find(L"FFMPEG:Error opening file::Code:"), -1);
}

TEST(FFmpegNetwork, LiveStreamWhoseAudioNeverComesStartsWithWhatItHas)
{
    SKIP_WITHOUT_FIXTURES();
    // About 8 of the 30 s, then silence: the reader blocks long before the
    // audio track could fill the prefill, which it never would anyway.
    std::string stream = ReadWholeFile(FixturePath(L"deadaudio.mkv"));
    stream.resize(stream.size() * 8 / 30);
    LoopbackHttpServer server;
    server.AddStalledStream("/live.mkv", stream);
    FFmpegOptions options;
    options.nNetworkTimeoutMs = 60000;
    EngineHost host;
    const auto start = std::chrono::steady_clock::now();
    auto engine = host.Open(server.Url("/live.mkv").c_str(), options);

    // A few seconds, far below the network time-out that would end it otherwise.
    EXPECT_LT(SecondsBetween(start, std::chrono::steady_clock::now()), 10.0);
    ASSERT_TRUE(engine->HasVideo());
    EXPECT_TRUE(PumpUntil([&] { return host.pictures.Count() >= 10; }, 5000));
}
