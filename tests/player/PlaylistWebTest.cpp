/*
 * Tests that fetch playlists over HTTP from a loopback server, through FetchWebList directly and
 * through LoadPlaylist. The fixture clears proxy settings from the environment, checks that no
 * playlist entries are alive, and clears the playlist after each test. FetchWebList is checked for
 * its result codes and bytes, with WebListLimits shrinking the deadline and the size caps.
 * LoadPlaylist is checked for what ends up in the playlist: only web addresses are kept, a failed
 * or refused fetch leaves the playlist as it was, and names that are no list make no connection at
 * all.
 */
#include "player/PlaylistFiles.h"

#include "player/Playlist.h"
#include "player/WebList.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/NoProxy.h"
#include "tests/support/TlsTestServers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

class PlaylistWebTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(CPlaylistEntry::s_nCount, 0);
        // Keeps the results independent of any proxy variables set in the environment.
        ClearProxyEnvironment();
    }
    // Removes the entries so that the next SetUp finds none alive.
    void TearDown() override { m_playlist.Clear(); }

    std::vector<std::wstring> Paths() const
    {
        std::vector<std::wstring> paths;
        for (const CPlaylistEntry* entry = m_playlist.m_pHead; entry; entry = entry->m_pNext)
            paths.push_back(entry->m_strPath.Str());
        return paths;
    }

    LoopbackHttpServer m_server;
    CPlaylist m_playlist;
};

// The m3u mixes web addresses with a relative name, local, UNC and file: paths and a concat:
// entry; only the http and mms addresses are kept. The lmp keeps only its https media.
// LoadPlaylist returns 1, makes entry 1 current and clears the file name set beforehand.
TEST_F(PlaylistWebTest, AWebListGivesOnlyItsWebAddresses)
{
    m_server.AddBody("/radio.m3u",
                     "#EXTM3U\r\nhttp://radio.example/one\r\nrelative.mp3\r\nC:\\Windows\\win.ini\r\n"
                     "\\\\server\\share\\x.mp3\r\nfile:///C:/x.mp3\r\nconcat:a|b\r\nmms://radio.example/two\r\n");
    m_server.AddBody("/radio.lmp", "<lumetra><playlist><media>https://radio.example/three</media>"
                                   "<media>x.mp3</media></playlist></lumetra>");
    m_playlist.SetFileName(L"C:\\earlier.lmp");

    ASSERT_EQ(1, LoadPlaylist(m_playlist, m_server.Url("/radio.m3u").c_str()));
    EXPECT_EQ((std::vector<std::wstring>{L"http://radio.example/one", L"mms://radio.example/two"}), Paths());
    EXPECT_EQ(1, m_playlist.GetCurrentIndex());
    EXPECT_EQ(CString(), m_playlist.GetFileName());

    // An lmp from the web is no file Save could write to.
    ASSERT_EQ(1, LoadPlaylist(m_playlist, m_server.Url("/radio.lmp").c_str()));
    EXPECT_EQ(std::vector<std::wstring>{L"https://radio.example/three"}, Paths());
    EXPECT_EQ(CString(), m_playlist.GetFileName());

    // Each load makes exactly one request; the first is checked for the headers it sends.
    const std::vector<std::string> requests = m_server.Requests();
    ASSERT_EQ(2u, requests.size());
    for (const char* header :
         {"\r\nUser-Agent: MP3", "\r\nAccept: */*", "\r\nIcy-MetaData: 1", "\r\nConnection: close"})
        EXPECT_NE(std::string::npos, requests[0].find(header)) << header << " missing in\n" << requests[0];
}

TEST_F(PlaylistWebTest, OnlyATwoHundredReplyIsAList)
{
    const struct
    {
        int status;
        WebListResult result;
    } cases[] = {
        {200, WebListResult::Ok},        {203, WebListResult::Ok},        {404, WebListResult::HttpError},
        {500, WebListResult::HttpError}, {302, WebListResult::HttpError}, // no Location: nothing to follow
        {204, WebListResult::HttpError},                                  // no content, whatever comes after the head
    };
    const std::string body = "http://radio.example/a\r\n";
    // Bytes are filled only on Ok, with the whole body for 200 and 203, and nothing for any other
    // status.
    for (const auto& test : cases)
    {
        const std::string path = "/s" + std::to_string(test.status) + ".m3u";
        m_server.AddBody(path, body, test.status);
        std::vector<BYTE> bytes;
        EXPECT_EQ(test.result, FetchWebList(m_server.Url(path).c_str(), bytes)) << test.status;
        EXPECT_EQ(test.result == WebListResult::Ok ? body.size() : 0u, bytes.size()) << test.status;
    }

    // The error page leaves the playlist as it was.
    m_playlist.AddEntry(L"C:\\kept.mp3");
    EXPECT_EQ(0, LoadPlaylist(m_playlist, m_server.Url("/s404.m3u").c_str()));
    EXPECT_EQ(0, LoadPlaylist(m_playlist, m_server.Url("/unknown.m3u").c_str()));
    EXPECT_EQ(std::vector<std::wstring>{L"C:\\kept.mp3"}, Paths());
}

// Every way a server can hold a list back ends by the deadline or a cap,
// without reading what the server would go on sending.
TEST_F(PlaylistWebTest, MisbehavingServersAreGivenUp)
{
    // Shrunk limits keep each case short: a 1.5 s deadline, 8 KiB of headers and 64 KiB of body.
    WebListLimits limits;
    limits.nTotalTimeoutMs = 1500;
    limits.nMaxHeaderBytes = 8 * 1024;
    limits.nMaxBytes = 64 * 1024;

    const std::string list = "http://radio.example/a\r\n";
    const std::string filler(16 * 1024, 'x');
    std::string headerFlood;
    while (headerFlood.size() < 16 * 1024)
        headerFlood += "X-Flood: " + std::string(60, 'a') + "\r\n";
    m_server.AddBody("/list.m3u", list);
    // One byte over the body cap fails as TooLarge while exactly the cap is Ok, so the cap is
    // inclusive.
    m_server.AddBody("/big.m3u", std::string(limits.nMaxBytes + 1, 'x'));
    m_server.AddBody("/fits.m3u", std::string(limits.nMaxBytes, 'x'));
    // A reply with an ICY status line instead of an HTTP one is accepted as a 200, with its body
    // as the list.
    m_server.AddRaw("/icy.m3u", "ICY 200 OK\r\nicy-name: x\r\n\r\n" + list);
    // A 5-byte chunk "http:" and a 0x13 = 19-byte chunk carrying an extension
    // ("//radio.example/a\r\n") join to the same list text.
    m_server.AddRaw("/chunked.m3u", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                                    "5\r\nhttp:\r\n13;x=y\r\n//radio.example/a\r\n\r\n0\r\n\r\n");
    // A relative Location is followed against the current address.
    m_server.AddRaw("/moved.m3u", "HTTP/1.0 301 Moved\r\nLocation: list.m3u\r\nContent-Length: 0\r\n\r\n");
    m_server.AddEndless("/heavy-redirect.m3u",
                        "HTTP/1.0 302 Found\r\nLocation: /list.m3u\r\nContent-Length: 1000000000\r\n\r\n", filler, 0);
    // A redirect to itself is followed until the redirect limit, which the connection count below
    // checks.
    m_server.AddRaw("/loop.m3u", "HTTP/1.0 302 Found\r\nLocation: /loop.m3u\r\nContent-Length: 0\r\n\r\n");
    // A redirect to a non-http scheme is refused as BadRedirect.
    m_server.AddRaw("/elsewhere.m3u", "HTTP/1.0 302 Found\r\nLocation: file:///C:/list.m3u\r\n\r\n");
    // WinInet would take port 70000 for 4464.
    m_server.AddRaw("/far-port.m3u", "HTTP/1.0 302 Found\r\nLocation: http://127.0.0.1:70000/list.m3u\r\n\r\n");
    // The header line never ends, so only the deadline stops this fetch.
    m_server.AddEndless("/slow-head.m3u", "HTTP/1.0 200 OK\r\nX-Slow: ", "a", 100);
    // More than 16 KiB of headers against the 8 KiB header cap.
    m_server.AddEndless("/header-flood.m3u", "HTTP/1.0 200 OK\r\n", headerFlood, 0);
    m_server.AddTrickle("/slow-body.m3u", list, 100);
    // A 200 with no length and an endless body stops at the body cap.
    m_server.AddEndless("/endless.m3u", "HTTP/1.0 200 OK\r\n\r\n", filler, 0);
    m_server.AddSilence("/silent.m3u");

    const struct
    {
        const char* path;
        WebListResult result;
    } cases[] = {
        {"/big.m3u", WebListResult::TooLarge},
        {"/fits.m3u", WebListResult::Ok},
        {"/icy.m3u", WebListResult::Ok},
        {"/chunked.m3u", WebListResult::Ok},
        {"/moved.m3u", WebListResult::Ok},
        {"/heavy-redirect.m3u", WebListResult::Ok},
        {"/loop.m3u", WebListResult::BadRedirect},
        {"/elsewhere.m3u", WebListResult::BadRedirect},
        {"/far-port.m3u", WebListResult::BadRedirect},
        {"/slow-head.m3u", WebListResult::TimedOut},
        {"/header-flood.m3u", WebListResult::TooLarge},
        {"/slow-body.m3u", WebListResult::TimedOut},
        {"/endless.m3u", WebListResult::TooLarge},
        {"/silent.m3u", WebListResult::TimedOut},
    };
    for (const auto& test : cases)
    {
        std::vector<BYTE> bytes;
        const int connectionsBefore = m_server.ConnectionCount();
        const ULONGLONG start = GetTickCount64();
        // Every case ends within the timing bound below, including the ones that end by timeout.
        EXPECT_EQ(test.result, FetchWebList(m_server.Url(test.path).c_str(), bytes, limits)) << test.path;
        // The 1.5 s deadline and a margin for a busy machine.
        EXPECT_LT(GetTickCount64() - start, 5000u) << test.path;
        const std::string text(bytes.begin(), bytes.end());
        const int connections = m_server.ConnectionCount() - connectionsBefore;
        // The first connection plus one for each followed redirect, up to nMaxRedirects.
        if (std::string(test.path) == "/loop.m3u")
        {
            EXPECT_EQ(connections, 1 + limits.nMaxRedirects);
        }
        // For these cases the bytes must equal the list exactly, once the ICY line, the chunks or
        // the redirect hops are dealt with.
        if (std::string(test.path) == "/icy.m3u" || std::string(test.path) == "/chunked.m3u" ||
            std::string(test.path) == "/moved.m3u" || std::string(test.path) == "/heavy-redirect.m3u")
        {
            EXPECT_EQ(text, list) << test.path;
        }
    }
}

// A caller that gives up ends the fetch at once, behind a redirect too, and
// the list counts as given up: it is not tried again as media.
TEST_F(PlaylistWebTest, AFetchItsCallerGivesUpEndsAtOnceAndIsGivenUp)
{
    m_server.AddSilence("/silent.m3u");
    m_server.AddRaw("/moved.m3u", "HTTP/1.0 302 Found\r\nLocation: /silent.m3u\r\nContent-Length: 0\r\n\r\n");
    for (const char* path : {"/silent.m3u", "/moved.m3u"})
    {
        const ULONGLONG start = GetTickCount64();
        WebListLimits limits;
        limits.nTotalTimeoutMs = 30000;
        // giveUp turns true 300 ms after start, long before the 30 s deadline, so the result is
        // Cancelled rather than TimedOut, whether the silent server is reached directly or through
        // a redirect.
        limits.giveUp = [start] { return GetTickCount64() - start >= 300; };
        std::vector<BYTE> bytes;
        const WebListResult result = FetchWebList(m_server.Url(path).c_str(), bytes, limits);
        EXPECT_EQ(WebListResult::Cancelled, result) << path;
        EXPECT_TRUE(IsWebListGivenUp(result)) << path;
        EXPECT_TRUE(bytes.empty()) << path;
        EXPECT_LT(GetTickCount64() - start, 5000u) << path;
    }
}

// A list from a server not trusted for its name is never read, also behind
// a redirect from plain http, and is given up: not tried again as media.
TEST_F(PlaylistWebTest, AListFromAServerNotTrustedForItsNameIsGivenUp)
{
    // When the TLS servers cannot be set up, Problem() says why and the test is skipped rather
    // than failed.
    const TlsTestServers tls;
    if (!tls.Problem().empty())
        GTEST_SKIP() << tls.Problem();
    const std::wstring untrusted = tls.Url("self-signed", "/list.m3u");
    m_server.AddRaw("/to-https.m3u",
                    "HTTP/1.0 302 Found\r\nLocation: " + std::string(untrusted.begin(), untrusted.end()) + "\r\n\r\n");
    m_playlist.AddEntry(L"C:\\kept.mp3");
    // The https address is tried directly and through a 302 from the plain server. Both give
    // Untrusted with no bytes, and LoadPlaylist returns 0 each time.
    for (const std::wstring& url : {untrusted, m_server.Url("/to-https.m3u")})
    {
        std::vector<BYTE> bytes;
        const WebListResult result = FetchWebList(url.c_str(), bytes);
        EXPECT_EQ(WebListResult::Untrusted, result) << std::string(url.begin(), url.end());
        EXPECT_TRUE(IsWebListGivenUp(result));
        EXPECT_TRUE(bytes.empty());
        EXPECT_EQ(0, LoadPlaylist(m_playlist, url.c_str()));
    }
    EXPECT_EQ(std::vector<std::wstring>{L"C:\\kept.mp3"}, Paths());
    // No request reached the self-signed server, so nothing was sent to it before the refusal.
    EXPECT_TRUE(tls.Requests("self-signed").empty());
}

// Refused before any connection: an m3u8 name, a query string, a name with no list extension, a
// bare folder, and the ftp and file schemes. The server counts no connection and the playlist
// keeps its one entry.
TEST_F(PlaylistWebTest, NamesThatAreNoListMakeNoConnection)
{
    const std::wstring base = m_server.Url("");
    const std::wstring names[] = {
        base + L"/list.m3u8", base + L"/list.m3u?session=1", L"http://localhost/list",
        base + L"/",          L"ftp://127.0.0.1/list.m3u",   L"file:///C:/list.m3u",
    };
    m_playlist.AddEntry(L"C:\\kept.mp3");
    for (const std::wstring& name : names)
        EXPECT_EQ(0, LoadPlaylist(m_playlist, name.c_str())) << std::string(name.begin(), name.end());
    EXPECT_EQ(0, m_server.ConnectionCount());
    EXPECT_EQ(1, m_playlist.GetCount());
}

} // namespace
