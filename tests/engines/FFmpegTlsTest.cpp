// Media over https: the server's certificate is checked as the list fetch
// checks it, for every https open FFmpeg makes, nested ones included.
#include <winsock2.h>

#include <windows.h>

#include "platform/nettrust/NetTrust.h"
#include "tests/engines/FFmpegTestHost.h"
#include "tests/support/BlockedNames.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/LoopbackNames.h"
#include "tests/support/NoProxy.h"
#include "tests/support/TlsTestServers.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/error.h>
}

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace
{

class FFmpegTls : public TlsServersTest
{
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_FIXTURES();
        TlsServersTest::SetUp();
        if (IsSkipped())
            return;
        ClearProxyEnvironment();
    }

    static std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }
};

// A server reached by its address is asked for no name (RFC 6066).
TEST_F(FFmpegTls, PlaysFromAServerTrustedForItsNameOrAddress)
{
    const struct
    {
        const char* kind;
        const char* host;
        const char* asked;
    } cases[] = {{"trusted", "localhost", "localhost"}, {"address", "127.0.0.1", "-"}};
    for (const auto& test : cases)
    {
        const std::wstring url = s_pServers->Url(test.kind, "/media/clip.ts", test.host);
        EngineHost host;
        auto engine = host.Open(url.c_str());
        ASSERT_TRUE(engine->IsOpened()) << Narrow(url);
        EXPECT_TRUE(PumpUntil([&] { return host.pictures.Count() >= 10; }, 5000)) << Narrow(url);
        const std::vector<std::string> asked = s_pServers->ServerNames(test.kind);
        ASSERT_FALSE(asked.empty()) << Narrow(url);
        EXPECT_EQ(test.asked, asked.back()) << Narrow(url);
    }
}

// The host is compared, asked of the server and named in the Host header in
// the form the certificate's names carry, as the list fetch does: a name
// outside ASCII in its IDNA form and, but for the header, without the root's
// dot. A name as long as DNS allows plays like any other.
TEST_F(FFmpegTls, NamesTheCertificateCarriesInTheirDnsForm)
{
    const std::string longName = TlsTestServers::LongName();
    const LoopbackNames names({"lumetra.test.", "xn--mnchen-3ya.test", "munchen.test", longName});
    const std::string port = ":" + std::to_string(s_pServers->Port("named"));
    const struct
    {
        std::string host;       // UTF-8
        std::string asked;      // of the server, in the handshake
        std::string hostHeader; // without the port; empty when refused before the request
    } cases[] = {
        {"lumetra.test.", "lumetra.test", "lumetra.test."},
        {"m\xc3\xbcnchen.test", "xn--mnchen-3ya.test", "xn--mnchen-3ya.test"},
        {longName, longName, longName},
        {"munchen.test", "munchen.test", ""},
    };
    for (const auto& test : cases)
    {
        const bool bPlays = !test.hostHeader.empty();
        const CString url = CString::FromUtf8("https://" + test.host + port + "/media/clip.ts");
        EngineHost host;
        auto engine = host.Open(url);
        EXPECT_EQ(bPlays, engine->IsOpened()) << test.host;
        if (bPlays)
        {
            EXPECT_TRUE(PumpUntil([&] { return host.pictures.Count() >= 10; }, 5000)) << test.host;
            const std::vector<std::string> hosts = s_pServers->HostHeaders("named");
            ASSERT_FALSE(hosts.empty()) << test.host;
            EXPECT_EQ(test.hostHeader + port, hosts.back()) << test.host;
        }
        const std::vector<std::string> asked = s_pServers->ServerNames("named");
        ASSERT_FALSE(asked.empty()) << test.host;
        EXPECT_EQ(test.asked, asked.back()) << test.host;
    }
}

// A host whose name server never answers, opened again and again, holds
// back only the lookups of its own name: its later opens fail at once, and
// another host still plays.
TEST_F(FFmpegTls, AHostWhoseLookupsHangHoldsBackNoOtherHost)
{
    BlockedNames names;
    const CString dead = CString::FromUtf8("http://" + BlockedNames::Name("dead") + "/live.ts");
    for (int n = 0; n <= LUMETRA_MAX_PENDING_LOOKUPS_PER_NAME; ++n)
    {
        FFmpegOptions options;
        options.nOpenTimeoutMs = 600;
        EngineHost host;
        auto engine = host.Open(dead, options);
        EXPECT_FALSE(engine->IsOpened());
    }
    EXPECT_EQ(LUMETRA_MAX_PENDING_LOOKUPS_PER_NAME, names.StartedWhenAtLeast(LUMETRA_MAX_PENDING_LOOKUPS_PER_NAME));

    EngineHost host;
    auto engine = host.Open(s_pServers->Url("trusted", "/media/clip.ts").c_str());
    ASSERT_TRUE(engine->IsOpened());
    EXPECT_TRUE(PumpUntil([&] { return host.pictures.Count() >= 10; }, 5000));
}

// Every certificate the list fetch refuses is refused here too, before the
// request: the server sends nothing, so nothing of it is played.
TEST_F(FFmpegTls, RefusesEveryCertificateNotForItsServerBeforeTheRequest)
{
    const struct
    {
        const char* kind;
        const char* host;
    } cases[] = {
        {"self-signed", "localhost"},   {"untrusted-root", "localhost"}, {"expired", "localhost"},
        {"not-yet-valid", "localhost"}, {"client-auth", "localhost"},    {"code-signing", "localhost"},
        {"not-a-ca", "localhost"},      {"trusted", "127.0.0.1"},        {"address", "localhost"},
        {"cn-only", "localhost"},
    };
    for (const auto& test : cases)
    {
        const size_t before = s_pServers->Requests(test.kind).size();
        EngineHost host;
        const auto start = std::chrono::steady_clock::now();
        auto engine = host.Open(s_pServers->Url(test.kind, "/media/clip.ts", test.host).c_str());
        EXPECT_FALSE(engine->IsOpened()) << test.kind << " at " << test.host;
        // Refused at the handshake, long before the open's deadline.
        EXPECT_LT(SecondsBetween(start, std::chrono::steady_clock::now()), 5.0) << test.kind;
        EXPECT_EQ(before, s_pServers->Requests(test.kind).size()) << test.kind << " was asked for something";
    }
}

// An HLS list from a trusted server whose segment lies on one that is not:
// the segment is never asked for. The same list with a trusted segment plays.
TEST_F(FFmpegTls, ANestedOpenIsCheckedToo)
{
    {
        const std::string segment = Narrow(s_pServers->Url("self-signed", "/media/clip.ts"));
        const size_t before = s_pServers->Requests("self-signed").size();
        EngineHost host;
        auto engine = host.Open(s_pServers->Url("trusted", "/nested.m3u8?segment=" + segment).c_str());
        PumpFor(1000);
        EXPECT_EQ(host.pictures.Count(), 0u);
        EXPECT_EQ(before, s_pServers->Requests("self-signed").size());
    }
    const std::string segment = Narrow(s_pServers->Url("trusted", "/media/clip.ts"));
    EngineHost host;
    auto engine = host.Open(s_pServers->Url("trusted", "/nested.m3u8?segment=" + segment).c_str());
    ASSERT_TRUE(engine->IsOpened());
    EXPECT_TRUE(PumpUntil([&] { return host.pictures.Count() >= 10; }, 5000));
}

// An HLS list whose server ends it and keeps the connection open plays at
// once, over https (close_notify, the last chunk) and plain http (the last
// chunk); one whose record is cut in its middle by a reset fails at once.
// The open's deadline is far, so that only the reply's end can end the
// list's reading early.
TEST_F(FFmpegTls, RepliesEndWhereTheServerEndsThem)
{
    const std::string segment = Narrow(s_pServers->Url("trusted", "/media/clip.ts"));
    LoopbackHttpServer plain;
    const std::string list = "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:4\n#EXT-X-MEDIA-SEQUENCE:0\n"
                             "#EXTINF:3.0,\n" +
                             segment + "\n#EXT-X-ENDLIST\n";
    char size[16];
    snprintf(size, sizeof size, "%zx", list.size());
    plain.AddRaw("/chunked.m3u8",
                 "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + std::string(size) + "\r\n" + list +
                     "\r\n0\r\n\r\n",
                 true);
    const struct
    {
        std::wstring url;
        bool bPlays;
    } cases[] = {
        {s_pServers->Url("trusted", "/nested.m3u8?segment=" + segment + "&end=close-notify"), true},
        {s_pServers->Url("trusted", "/nested.m3u8?segment=" + segment + "&end=chunked"), true},
        {plain.Url("/chunked.m3u8"), true},
        {s_pServers->Url("trusted", "/nested.m3u8?segment=" + segment + "&end=cut-record"), false},
        // The same ends from another peer, and a fatal alert amid the list.
        {s_pServers->Url("gnutls", "/nested.m3u8?segment=" + segment + "&end=close-notify"), true},
        {s_pServers->Url("gnutls", "/nested.m3u8?segment=" + segment + "&end=fatal-alert"), false},
    };
    for (const auto& test : cases)
    {
        FFmpegOptions options;
        options.nOpenTimeoutMs = 30000;
        options.nNetworkTimeoutMs = 60000;
        EngineHost host;
        const auto start = std::chrono::steady_clock::now();
        auto engine = host.Open(test.url.c_str(), options);
        EXPECT_LT(SecondsBetween(start, std::chrono::steady_clock::now()), 10.0) << Narrow(test.url);
        EXPECT_EQ(test.bPlays, engine->IsOpened()) << Narrow(test.url);
        if (test.bPlays)
        {
            EXPECT_TRUE(PumpUntil([&] { return host.pictures.Count() >= 10; }, 5000)) << Narrow(test.url);
        }
    }
}

// A page that is no media, and a body that passes the byte cap: the open
// fails after the connection was made, and closing it sends TLS's close
// notify, which asks the interrupt callback once more. What the callback
// counts must outlive the input.
TEST_F(FFmpegTls, FailedOpensCloseTheirConnectionCleanly)
{
    CString cut;
    cut.Format(L"FFMPEG:Error opening file::Code:%i,Message:unknown error", AVERROR_EXIT);
    const struct
    {
        const char* pszPath;
        long long nMaxOpenBytes;
        CString strTraceLine;
    } cases[] = {
        {"/list.m3u", FFmpegOptions().nMaxOpenBytes, L"FFMPEG:Error opening file::Code:-42,Message:unknown format"},
        {"/big-body", 256 << 10, cut},
    };
    for (const auto& c : cases)
    {
        FFmpegOptions options;
        options.nMaxOpenBytes = c.nMaxOpenBytes;
        EngineHost host;
        const auto start = std::chrono::steady_clock::now();
        auto engine = host.Open(s_pServers->Url("trusted", c.pszPath).c_str(), options);
        EXPECT_LT(SecondsBetween(start, std::chrono::steady_clock::now()), 12.0) << c.pszPath;
        EXPECT_FALSE(engine->IsOpened()) << c.pszPath;
        EXPECT_NE(host.trace.Text().Find(c.strTraceLine), -1) << host.trace.Text().ToUtf8();
        const auto closing = std::chrono::steady_clock::now();
        engine.reset();
        EXPECT_LT(SecondsBetween(closing, std::chrono::steady_clock::now()), 2.0) << c.pszPath;
    }
}

} // namespace
