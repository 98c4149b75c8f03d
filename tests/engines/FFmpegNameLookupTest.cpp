// A name server that never answers holds an open no longer than its deadline,
// and leaves few threads behind.
#include <winsock2.h>

#include <windows.h>

#include "platform/framework/HttpGet.h"
#include "platform/nettrust/NetTrust.h"
#include "tests/engines/FFmpegTestHost.h"
#include "tests/support/BlockedNames.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/NoProxy.h"
#include "tests/support/ProcessThreads.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{

// Names an FFmpeg protocol looks up for its source filters: a UDP address's
// sources or blocked sources, an RTP address's sources (which RTP looks up
// and then hands to UDP), and an SDP file's source filter.
std::vector<std::string> SourceFilterSources(const std::string& a, const std::string& b, const std::string& c)
{
    const std::string names = a + "," + b + "," + c;
    return {
        "udp://127.0.0.1:1234?sources=" + names,
        "udp://127.0.0.1:1234?block=" + names,
        "rtp://127.0.0.1:1234?sources=" + names,
        "v=0\r\no=- 0 0 IN IP4 127.0.0.1\r\ns=lookup\r\nc=IN IP4 127.0.0.1\r\nt=0 0\r\n"
        "a=source-filter: incl IN IP4 127.0.0.1 " +
            a + " " + b + " " + c + "\r\nm=video 1234 RTP/AVP 96\r\na=rtpmap:96 H264/90000\r\n",
    };
}

// An SDP text goes into a local file, which is opened instead.
class SourceOpener
{
public:
    explicit SourceOpener(const std::string& source)
    {
        if (source.compare(0, 4, "v=0\r") != 0)
        {
            m_strPath = CString(std::wstring(source.begin(), source.end()));
            return;
        }
        wchar_t folder[MAX_PATH], file[MAX_PATH];
        GetTempPathW(MAX_PATH, folder);
        GetTempFileNameW(folder, L"sdp", 0, file);
        m_strFile = file;
        m_strPath = m_strFile + L".sdp";
        MoveFileW(m_strFile, m_strPath);
        const HANDLE handle = CreateFileW(m_strPath, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD written = 0;
        WriteFile(handle, source.data(), static_cast<DWORD>(source.size()), &written, nullptr);
        CloseHandle(handle);
    }
    ~SourceOpener()
    {
        if (!m_strFile.IsEmpty())
            DeleteFileW(m_strPath);
    }
    const CString& Path() const { return m_strPath; }

private:
    CString m_strFile;
    CString m_strPath;
};

// Wine and SDL start threads and devices of their own at a first
// connection and a first engine, which takes seconds on a busy machine.
void WarmUp()
{
    HttpGetReply reply;
    HttpGetLimits limits;
    limits.nDeadline = ::GetTickCount64() + 1000;
    HttpGet(false, L"127.0.0.1", 9, L"/", "", limits, true, reply);
    EngineHost host;
    FFmpegOptions options;
    options.nOpenTimeoutMs = 500;
    host.Open(L"http://127.0.0.1:9/x.ts", options);
}

// Opens each source with a 2 s deadline: each must end by then, names and
// all.
void OpenEachByItsDeadline(const std::vector<std::string>& sources)
{
    WarmUp();
    for (const std::string& source : sources)
    {
        SourceOpener opener(source);
        FFmpegOptions options;
        options.nOpenTimeoutMs = 2000;
        options.nNetworkTimeoutMs = 60000;
        EngineHost host;
        const auto start = std::chrono::steady_clock::now();
        auto engine = host.Open(opener.Path(), options);
        EXPECT_LT(SecondsBetween(start, std::chrono::steady_clock::now()), 5.0) << source;
        EXPECT_FALSE(engine->IsOpened()) << source;
        const auto closing = std::chrono::steady_clock::now();
        engine.reset();
        EXPECT_LT(SecondsBetween(closing, std::chrono::steady_clock::now()), 2.0) << source;
    }
}

} // namespace

// Source filters name hosts too: the first lookup ends by the open's
// deadline, and none starts once the open is cut.
TEST(FFmpegNameLookup, SourceFilterLookupsEndByTheOpensDeadline)
{
    for (const std::string& source :
         SourceFilterSources(BlockedNames::Name("a"), BlockedNames::Name("b"), BlockedNames::Name("c")))
    {
        BlockedNames names;
        OpenEachByItsDeadline({source});
        EXPECT_EQ(1, names.StartedWhenAtLeast(1)) << source;
    }
}

// An HLS list of many variants on hosts that never answer, cut by its
// deadline: the first variant's lookup waits until then, and no other starts.
TEST(FFmpegNameLookup, AListCutByItsDeadlineStartsNoFurtherLookups)
{
    ClearProxyEnvironment();
    std::string master = "#EXTM3U\n";
    for (int i = 0; i < 20; ++i)
        master += "#EXT-X-STREAM-INF:BANDWIDTH=" + std::to_string(1000 + i) + "\nhttp://" +
                  BlockedNames::Name("v" + std::to_string(i)) + "/v.m3u8\n";
    LoopbackHttpServer server;
    server.AddBody("/master.m3u8", master);
    BlockedNames names;
    FFmpegOptions options;
    options.nOpenTimeoutMs = 1500;
    options.nNetworkTimeoutMs = 60000;
    EngineHost host;
    const auto start = std::chrono::steady_clock::now();
    auto engine = host.Open(server.Url("/master.m3u8").c_str(), options);
    EXPECT_LT(SecondsBetween(start, std::chrono::steady_clock::now()), 5.0);
    EXPECT_FALSE(engine->IsOpened());
    EXPECT_EQ(1, names.StartedWhenAtLeast(1));
}

// Lookups of one name left waiting, by the list fetch and by the engine
// alike, are few in the process: beyond the name's cap a lookup of it fails
// at once on either road and leaves no thread. Another name still waits.
TEST(FFmpegNameLookup, OnlyAFewLookupsOfANameWaitAtOnceForListsAndMediaAlike)
{
    ClearProxyEnvironment();
    WarmUp();
    const int threadsBefore = ThreadsOfThisProcess();
    BlockedNames names;
    const std::string name = BlockedNames::Name("hung");
    const auto fetch = [](const std::string& host) {
        HttpGetReply reply;
        HttpGetLimits limits;
        limits.nDeadline = ::GetTickCount64() + 600;
        return HttpGet(false, std::wstring(host.begin(), host.end()), 80, L"/list.m3u", "", limits, true, reply);
    };
    int attempts = 0;
    for (int round = 0; round < 3; ++round)
    {
        ++attempts;
        // Waited until the deadline, or refused at once.
        EXPECT_EQ(attempts <= LUMETRA_MAX_PENDING_LOOKUPS_PER_NAME ? HttpGetResult::TimedOut
                                                                   : HttpGetResult::NoConnection,
                  fetch(name))
            << attempts;

        EngineHost host;
        FFmpegOptions options;
        options.nOpenTimeoutMs = 600;
        const std::string url = "http://" + name + "/live.ts";
        auto engine = host.Open(CString(std::wstring(url.begin(), url.end())), options);
        ++attempts;
        EXPECT_FALSE(engine->IsOpened()) << url;
    }
    EXPECT_EQ(LUMETRA_MAX_PENDING_LOOKUPS_PER_NAME, names.StartedWhenAtLeast(LUMETRA_MAX_PENDING_LOOKUPS_PER_NAME));
    EXPECT_LE(ThreadsOfThisProcess(), threadsBefore + LUMETRA_MAX_PENDING_LOOKUPS_PER_NAME);

    EXPECT_EQ(HttpGetResult::TimedOut, fetch(BlockedNames::Name("other")));
    EXPECT_EQ(LUMETRA_MAX_PENDING_LOOKUPS_PER_NAME + 1,
              names.StartedWhenAtLeast(LUMETRA_MAX_PENDING_LOOKUPS_PER_NAME + 1));
}

// Run by silent-name-server.sh, where the system's own lookup of the name
// waits 10 s; skipped elsewhere.
TEST(SilentNameServer, AMediaOpenEndsByItsDeadline)
{
    const char* name = std::getenv("LUMETRA_SILENT_NAME");
    if (!name)
        GTEST_SKIP() << "no silent name server (silent-name-server.sh runs one)";
    ClearProxyEnvironment();
    // Over TCP (http, and rtsp's control connection) and over UDP.
    std::vector<std::string> sources;
    for (const char* scheme : {"http://%s/live.ts", "rtsp://%s/live", "udp://%s:5004"})
    {
        char url[512];
        snprintf(url, sizeof url, scheme, name);
        sources.push_back(url);
    }
    OpenEachByItsDeadline(sources);
}

TEST(SilentNameServer, SourceFilterLookupsEndByTheOpensDeadline)
{
    const char* name = std::getenv("LUMETRA_SILENT_NAME");
    if (!name)
        GTEST_SKIP() << "no silent name server (silent-name-server.sh runs one)";
    // Lookups that earlier tests left to the name server end in the
    // system's own time; until then they count against the cap.
    for (int i = 0; i < 300 && lumetra_pending_lookups() > 0; ++i)
        Sleep(100);
    const std::string silent = name;
    OpenEachByItsDeadline(SourceFilterSources("a." + silent, "b." + silent, "c." + silent));
}
