#include "player/PlaylistFiles.h"

#include "player/Playlist.h"
#include "player/WebList.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/NoProxy.h"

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
        ClearProxyEnvironment();
    }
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
    };
    const std::string body = "http://radio.example/a\r\n";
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

TEST_F(PlaylistWebTest, OversizedSlowAndEndlessRepliesAreGivenUp)
{
    WebListLimits limits;
    limits.nConnectTimeoutMs = 2000;
    limits.nReceiveTimeoutMs = 500;
    limits.nTotalTimeoutMs = 1500;
    limits.nMaxBytes = 64 * 1024;

    m_server.AddBody("/big.m3u", std::string(limits.nMaxBytes + 1, 'x'));
    m_server.AddBody("/fits.m3u", std::string(limits.nMaxBytes, 'x'));
    m_server.AddBody("/late.m3u", "http://radio.example/a", 200, 20000);
    m_server.AddTrickle("/endless.m3u", "http://radio.example/a\r\n", 20);

    const struct
    {
        const char* path;
        WebListResult result;
    } cases[] = {
        {"/big.m3u", WebListResult::TooLarge},
        {"/fits.m3u", WebListResult::Ok},
        {"/endless.m3u", WebListResult::TimedOut},
        // Last: the server answers one request at a time and this one holds it.
        {"/late.m3u", WebListResult::NoReply},
    };
    for (const auto& test : cases)
    {
        std::vector<BYTE> bytes;
        EXPECT_EQ(test.result, FetchWebList(m_server.Url(test.path).c_str(), bytes, limits)) << test.path;
    }
}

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
