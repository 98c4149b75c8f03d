// Web addresses: what they may reach, and what happens when they stall.
#include <winsock2.h>

#include <windows.h>

#include "engines/FFmpegOpener.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/ProcessThreads.h"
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
    // The 1 s time-out and a margin for a busy machine.
    EXPECT_LT(SecondsBetween(start, std::chrono::steady_clock::now()), 4.0);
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

namespace
{

// A UDP port on which nobody sends.
int QuietUdpPort()
{
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    const SOCKET probe = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
    int length = sizeof address;
    getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    closesocket(probe);
    WSACleanup();
    return ntohs(address.sin_port);
}

std::string Narrow(const std::wstring& text)
{
    return std::string(text.begin(), text.end());
}

// A text file in the temporary folder, removed with this.
class ScratchFile
{
public:
    ScratchFile(const wchar_t* extension, const std::string& text)
    {
        wchar_t folder[MAX_PATH], name[MAX_PATH];
        GetTempPathW(MAX_PATH, folder);
        GetTempFileNameW(folder, L"lum", 0, name);
        m_strPath = CString(name) + extension;
        MoveFileW(name, m_strPath);
        const HANDLE file = CreateFileW(m_strPath, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD written = 0;
        WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
        CloseHandle(file);
    }
    ~ScratchFile() { DeleteFileW(m_strPath); }
    const CString& Path() const { return m_strPath; }

private:
    CString m_strPath;
};

constexpr const char* kVobSubIndex = "# VobSub index file, v7 (do not modify this line!)\n"
                                     "size: 720x480\nid: en, index: 0\ntimestamp: 00:00:01:000, filepos: 000000000\n";

} // namespace

// Whatever a source does while it is opened, the open ends by its deadline
// with the engine not opened, and the engine closes at once.
TEST(FFmpegNetwork, MisbehavingSourcesEndTheOpenByItsDeadline)
{
    LoopbackHttpServer server;
    LoopbackHttpServer silentHost(true);
    std::string noise(64 * 1024, '\0');
    unsigned seed = 12345;
    for (char& c : noise)
    {
        seed = seed * 1103515245 + 12345;
        c = static_cast<char>(seed >> 16);
    }
    server.AddTrickle("/trickle.ts", "G", 200);
    server.AddEndless("/slow-head.ts", "HTTP/1.0 200 OK\r\nX-Slow: ", "a", 200);
    server.AddEndless("/noise.ts", "HTTP/1.0 200 OK\r\n\r\n", noise, 0);
    server.AddSilence("/silent.ts");
    server.AddBody("/self.m3u8",
                   "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=1000\n" + Narrow(server.Url("/self.m3u8")) + "\n");
    // Inputs that a source names, each on a server that never answers: an
    // HLS variant, key and segment, and a VobSub index's pictures.
    server.AddBody("/variant.m3u8",
                   "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=1000\n" + Narrow(server.Url("/silent.m3u8")) + "\n");
    server.AddSilence("/silent.m3u8");
    server.AddBody("/key.m3u8", "#EXTM3U\n#EXT-X-TARGETDURATION:4\n#EXT-X-KEY:METHOD=AES-128,URI=\"" +
                                    Narrow(server.Url("/silent.key")) + "\"\n#EXTINF:3.0,\n" +
                                    Narrow(server.Url("/never.ts")) + "\n#EXT-X-ENDLIST\n");
    server.AddSilence("/silent.key");
    server.AddBody("/segment.m3u8", HlsPlaylist(Narrow(server.Url("/silent.ts"))));
    server.AddBody("/subs.idx", kVobSubIndex);
    server.AddSilence("/subs.sub");
    const std::string silentHostPort = "127.0.0.1:" + std::to_string(silentHost.Port());
    // A local session description of a stream that never sends.
    const std::string description = "v=0\r\no=- 0 0 IN IP4 127.0.0.1\r\ns=quiet\r\nc=IN IP4 127.0.0.1\r\nt=0 0\r\n"
                                    "m=video " +
                                    std::to_string(QuietUdpPort()) + " RTP/AVP 96\r\na=rtpmap:96 H264/90000\r\n";
    const ScratchFile sdp(L".sdp", description);
    // Noise may pass for some format, and the self-naming list for one
    // without segments: cut short, they are still failed opens.
    const std::string cases[] = {
        Narrow(server.Url("/trickle.ts")),
        Narrow(server.Url("/slow-head.ts")),
        Narrow(server.Url("/noise.ts")),
        Narrow(server.Url("/silent.ts")),
        Narrow(server.Url("/self.m3u8")),
        Narrow(server.Url("/variant.m3u8")),
        Narrow(server.Url("/key.m3u8")),
        Narrow(server.Url("/segment.m3u8")),
        Narrow(server.Url("/subs.idx")),
        "rtsp://" + silentHostPort + "/live",
        "mmsh://" + silentHostPort + "/live",
        "udp://127.0.0.1:" + std::to_string(QuietUdpPort()),
        "sap://127.0.0.1:" + std::to_string(QuietUdpPort()),
        sdp.Path().ToUtf8(),
    };
    FFmpegOptions options;
    options.nOpenTimeoutMs = 2000;
    // Longer than the whole open may take: only the deadline may end it.
    options.nNetworkTimeoutMs = 60000;
    // Twice: the first round leaves the threads Wine starts on first use.
    int threadsAfterFirstRound = 0;
    for (int round = 1; round <= 2; ++round)
        for (const std::string& address : cases)
        {
            EngineHost host;
            const auto start = std::chrono::steady_clock::now();
            auto engine = host.Open(CString(std::wstring(address.begin(), address.end())), options);
            // The 2 s deadline and a margin for a busy machine.
            EXPECT_LT(SecondsBetween(start, std::chrono::steady_clock::now()), 5.0) << address;
            EXPECT_FALSE(engine->IsOpened()) << address;
            EXPECT_FALSE(engine->HasVideo()) << address;
            EXPECT_FALSE(FFmpegTestProbe::ReaderRuns(*engine)) << address;
            EXPECT_NE(host.trace.Text().Find(L"FFMPEG:Error opening file::Code:"), -1) << address;
            const auto closing = std::chrono::steady_clock::now();
            engine.reset();
            EXPECT_LT(SecondsBetween(closing, std::chrono::steady_clock::now()), 5.0) << address;
            // Nothing of the open lives on: an open that waited where the
            // deadline does not reach would still be running. One left
            // behind at its deadline ends a moment later.
            EXPECT_TRUE(PumpUntil([] { return FFmpegOpener::AbandonedOpensRunning() == 0; }, 3000)) << address;
            if (round == 1)
                threadsAfterFirstRound = ThreadsOfThisProcess();
            else
                EXPECT_TRUE(PumpUntil([&] { return ThreadsOfThisProcess() <= threadsAfterFirstRound; }, 1000))
                    << address << ": " << ThreadsOfThisProcess() << " threads, " << threadsAfterFirstRound
                    << " after the first round";
        }
}

// A list read as one of its own variants names itself again: it is read a
// few times, not for as long as the open may take.
TEST(FFmpegNetwork, HlsListThatNamesItselfIsReadAFewTimes)
{
    LoopbackHttpServer server;
    server.AddBody("/self.m3u8",
                   "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=1000\n" + Narrow(server.Url("/self.m3u8")) + "\n");
    FFmpegOptions options;
    options.nOpenTimeoutMs = 2000;
    EngineHost host;
    auto engine = host.Open(server.Url("/self.m3u8").c_str(), options);
    EXPECT_FALSE(engine->IsOpened());
    EXPECT_LE(server.Requests().size(), 4u);
}

// The deadline is for the open only: a live stream plays on past it.
TEST(FFmpegNetwork, LiveStreamPlaysOnPastTheOpenDeadline)
{
    SKIP_WITHOUT_FIXTURES();
    LoopbackHttpServer server;
    // The clip again and again, a copy every 400 ms: a stream without end.
    server.AddTrickle("/live.ts", ReadWholeFile(FixturePath(L"clip.ts")), 400);
    FFmpegOptions options;
    options.nOpenTimeoutMs = 1000;
    EngineHost host;
    auto engine = host.Open(server.Url("/live.ts").c_str(), options);
    ASSERT_TRUE(engine->IsOpened());
    ASSERT_TRUE(engine->HasVideo());
    PumpFor(2500);
    const size_t shown = host.pictures.Count();
    EXPECT_TRUE(PumpUntil([&] { return host.pictures.Count() >= shown + 10; }, 10000))
        << host.pictures.Count() << " pictures shown";
}

// What a local file may hold at open, a web source may not send before its
// first picture: the byte cap ends it, and the cut open fails.
TEST(FFmpegNetwork, WebSourceThatSendsMoreThanTheCapBeforeItsStreamsFails)
{
    SKIP_WITHOUT_FIXTURES();
    LoopbackHttpServer server;
    // 40 MiB of attachments before the first packet.
    server.AddBody("/attachments.mkv", ReadWholeFile(FixturePath(L"attachments.mkv")));
    EngineHost host;
    auto engine = host.Open(server.Url("/attachments.mkv").c_str());
    EXPECT_FALSE(engine->IsOpened());
    EXPECT_FALSE(FFmpegTestProbe::ReaderRuns(*engine));
    EXPECT_NE(host.trace.Text().Find(L"FFMPEG:Error opening file::Code:"), -1);
}

// A local file has a bound of its own, which a local list naming a server
// that never answers meets.
TEST(FFmpegNetwork, LocalListOfASilentServerEndsByTheLocalBound)
{
    LoopbackHttpServer server;
    server.AddSilence("/segment.ts");
    const ScratchFile list(L".m3u8", "#EXTM3U\n#EXT-X-TARGETDURATION:4\n#EXTINF:3.0,\n" +
                                         Narrow(server.Url("/segment.ts")) + "\n#EXT-X-ENDLIST\n");
    FFmpegOptions options;
    options.nOpenTimeoutMs = 2000;
    options.nNetworkTimeoutMs = 60000;
    EngineHost host;
    const auto start = std::chrono::steady_clock::now();
    auto engine = host.Open(list.Path(), options);
    EXPECT_LT(SecondsBetween(start, std::chrono::steady_clock::now()), 6.0);
    EXPECT_FALSE(engine->IsOpened());
    EXPECT_GE(server.ConnectionCount(), 1);
}
