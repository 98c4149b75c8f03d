/*
 * Tests the HTTP wrappers CInternetSession, CHttpConnection and CHttpFile against a
 * LoopbackHttpServer in the test process. It covers the request line and headers sent, status and
 * body reading, refusal of non-HTTP addresses before any connection, time-outs, line-by-line
 * UTF-16 reading, and Abort from another thread. The fixture runs ClearProxyEnvironment before
 * each test so requests reach the loopback server. The server records every request, so a test can
 * inspect what was sent.
 */
#include "platform/framework/Internet.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/NoProxy.h"
#include "tests/support/Utf16Text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>

namespace
{

class InternetTest : public testing::Test
{
protected:
    void SetUp() override { ClearProxyEnvironment(); }

    // Reads 1000-byte chunks until Read returns 0, so a 70000-byte body takes 70 full reads.
    static std::string ReadAll(CInternetFile& file)
    {
        std::string body;
        char buffer[1000];
        while (const UINT read = file.Read(buffer, sizeof buffer))
            body.append(buffer, read);
        return body;
    }

    LoopbackHttpServer m_server;
};

TEST_F(InternetTest, OpenUrlSendsTheHeaderBlockAndReadsStatusAndBody)
{
    // Far larger than one read buffer, so ReadAll must loop; the Content-Length the client reports
    // must be the text "70000".
    const std::string body(70000, 'x');
    m_server.AddBody("/list.m3u", body);
    m_server.AddBody("/gone.m3u", "<html>gone</html>", 410);

    CInternetSession session;
    // The caller's block carries its own User-Agent, which is later checked to appear only once in
    // the request.
    const wchar_t headers[] = L"User-Agent: MP3\r\nAccept: */*\r\nIcy-MetaData: 1\r\nConnection: close\r\n";
    std::unique_ptr<CHttpFile> file = session.OpenURL(m_server.Url("/list.m3u").c_str(), 1,
                                                      INTERNET_FLAG_TRANSFER_BINARY | INTERNET_FLAG_RELOAD, headers);
    DWORD status = 0;
    ASSERT_TRUE(file->QueryInfoStatusCode(status));
    EXPECT_EQ(200u, status);
    CString length;
    ASSERT_TRUE(file->QueryInfo(HTTP_QUERY_CONTENT_LENGTH, length));
    EXPECT_EQ(CString(L"70000"), length);
    EXPECT_EQ(body, ReadAll(*file));
    file->Close();
    // Reading after Close throws rather than returning 0 bytes.
    EXPECT_THROW(file->Read(&status, 1), CInternetException);

    // An error page is still a reply: the caller decides by the status.
    file = session.OpenURL(m_server.Url("/gone.m3u").c_str(), 1, INTERNET_FLAG_RELOAD, headers);
    ASSERT_TRUE(file->QueryInfoStatusCode(status));
    EXPECT_EQ(410u, status);

    // One recorded request per OpenURL call that reached the server.
    const std::vector<std::string> requests = m_server.Requests();
    ASSERT_EQ(2u, requests.size());
    const std::string& request = requests[0];
    // Position 0 means the request starts with this request line.
    EXPECT_EQ(0u, request.find("GET /list.m3u HTTP/1.1\r\n")) << request;
    // Each header is searched with a leading CRLF, so it must start a line and not just appear
    // inside another value. The Host header carries the server's port.
    for (const char* header : {"\r\nUser-Agent: MP3", "\r\nAccept: */*", "\r\nIcy-MetaData: 1", "\r\nConnection: close",
                               "\r\nHost: 127.0.0.1:"})
        EXPECT_NE(std::string::npos, request.find(header)) << header << " missing in\n" << request;
    // Our agent replaces WinInet's, it is not sent twice.
    EXPECT_EQ(request.find("User-Agent"), request.rfind("User-Agent")) << request;
}

TEST_F(InternetTest, OnlyHttpAndHttpsAddressesAreOpened)
{
    CInternetSession session;
    const std::wstring port = m_server.Url("").substr(std::wstring(L"http://").size());
    const std::wstring refused[] = {
        L"ftp://" + port + L"/list.m3u",
        L"file:///C:/list.m3u",
        L"gopher://" + port + L"/x",
        L"C:\\list.m3u",
        L"\\\\server\\share\\list.m3u",
        port + L"/list.m3u",
        L"http://",
        L"",
    };
    for (const std::wstring& url : refused)
    {
        try
        {
            session.OpenURL(url.c_str());
            ADD_FAILURE() << "opened " << std::string(url.begin(), url.end());
        }
        catch (const CInternetException& error)
        {
            EXPECT_EQ(static_cast<DWORD>(ERROR_INTERNET_UNRECOGNIZED_SCHEME), error.m_dwError);
        }
    }
    // No connection reached the server, so every refusal happened before a socket was opened.
    EXPECT_EQ(0, m_server.ConnectionCount());
    EXPECT_TRUE(CInternetSession::IsHttpUrl(L"https://example.org/a.pls"));
    // The scheme check ignores case and accepts https.
    EXPECT_TRUE(CInternetSession::IsHttpUrl(L"HTTP://example.org"));
}

TEST_F(InternetTest, ASilentServerEndsInATimeOutNotAHang)
{
    // The reply would come after 20 s; the session gives up long before.
    m_server.AddBody("/late.m3u", "late", 200, 20000);
    CInternetSession session;
    // Both time-outs set here are far below the server's 20000 ms delay, so the throw below can
    // only come from giving up.
    session.SetTimeouts(2000, 500);
    // The throw may come from OpenURL or from Read; both are inside the checked block.
    EXPECT_THROW(
        {
            std::unique_ptr<CHttpFile> file = session.OpenURL(m_server.Url("/late.m3u").c_str());
            char buffer[16];
            file->Read(buffer, sizeof buffer);
        },
        CInternetException);
}

TEST_F(InternetTest, AnUnreachableHostThrows)
{
    CInternetSession session;
    session.SetTimeouts(2000, 2000);
    // Port 1 on the loopback: nothing listens, the connection is refused.
    EXPECT_THROW(session.OpenURL(L"http://127.0.0.1:1/list.m3u"), CInternetException);
}

} // namespace

// Characters whose bytes hold 0x0A or 0x0D are text, not line ends.
TEST(Utf16LeLinesTest, SplitsOnlyAtLineFeedCharacters)
{
    // Each case is a UTF-16LE byte string and the lines expected from it. A trailing line feed
    // adds no empty last line, and characters containing 0x0A or 0x0D bytes stay text. A leading
    // BOM and the CR of CRLF are dropped, an empty middle line is kept, a trailing odd byte is
    // ignored, and empty input gives no lines.
    const struct
    {
        std::string bytes;
        std::vector<std::wstring> lines;
    } cases[] = {
        {Utf16Le(L"1.3.4.0\nbuild/new.exe\n"), {L"1.3.4.0", L"build/new.exe"}},
        {Utf16Le(L"\x010A\x0D0A\x0A0D\n\x00AD"), {L"\x010A\x0D0A\x0A0D", L"\x00AD"}},
        {Utf16Le(L"\xFEFF"
                 L"a\r\nb\r\n"),
         {L"a", L"b"}},
        {Utf16Le(L"a\n\nb") + "x", {L"a", L"", L"b"}},
        {"", {}},
    };
    for (const auto& c : cases)
    {
        const std::vector<CString> lines = SplitUtf16LeLines(c.bytes);
        ASSERT_EQ(lines.size(), c.lines.size());
        for (size_t i = 0; i < lines.size(); ++i)
            EXPECT_EQ(lines[i].Str(), c.lines[i]) << i;
    }
}

TEST_F(InternetTest, ConnectionReadsTextRepliesLineByLineAndKnowsTheLength)
{
    // Nine UTF-16 characters, so the reply's length is 18 bytes.
    m_server.AddBody("/lines", Utf16Le(L"\x010A one\ntwo"));
    // An HTTP/1.0 reply with no Content-Length, for which QueryContentLength must report false.
    m_server.AddRaw("/nolength", "HTTP/1.0 200 OK\r\n\r\nabc");

    CInternetSession session;
    std::unique_ptr<CHttpConnection> connection =
        session.GetHttpConnection(L"127.0.0.1", static_cast<INTERNET_PORT>(m_server.Port()));
    std::unique_ptr<CHttpFile> file = connection->OpenRequest(L"lines");
    file->SendRequest();
    ULONGLONG length = 0;
    EXPECT_TRUE(file->QueryContentLength(length));
    EXPECT_EQ(length, 18u);
    CString line;
    ASSERT_TRUE(file->ReadString(line));
    EXPECT_EQ(line.Str(), L"\x010A one");
    ASSERT_TRUE(file->ReadString(line));
    EXPECT_EQ(line.Str(), L"two");
    // After the last line, ReadString returns false.
    EXPECT_FALSE(file->ReadString(line));

    file = connection->OpenRequest(L"nolength");
    file->SendRequest();
    EXPECT_FALSE(file->QueryContentLength(length));
}

// Abort from another thread ends a wait on a server that sends nothing or
// a byte at a time, long before the receive time-out would.
TEST_F(InternetTest, AbortEndsAnotherThreadsWait)
{
    m_server.AddSilence("/silent");
    // Three stalls: no reply, a header that keeps growing, and a body that trickles.
    m_server.AddEndless("/slow-head", "HTTP/1.0 200 OK\r\nX: ", "a", 500);
    m_server.AddTrickle("/slow-body", "a", 500);
    for (const char* path : {"/silent", "/slow-head", "/slow-body"})
    {
        CInternetSession session;
        // Time-outs of 60000 ms make sure only Abort can end the wait within the 5000 ms bound
        // below.
        session.SetTimeouts(60000, 60000);
        std::unique_ptr<CHttpConnection> connection = session.GetHttpConnection(L"127.0.0.1", m_server.Port());
        std::unique_ptr<CHttpFile> file = connection->OpenRequest(std::wstring(path, path + strlen(path)).c_str());
        DWORD error = 0;
        // The waiter blocks in SendRequest or Read and stores the error code of the exception;
        // error stays 0 if nothing is thrown.
        std::thread waiter([&] {
            try
            {
                file->SendRequest();
                char buffer[1000];
                while (file->Read(buffer, sizeof buffer) > 0)
                {
                }
            }
            catch (const CInternetException& e)
            {
                error = e.m_dwError;
            }
        });
        // Gives the waiter 1500 ms to reach its blocking call before Abort.
        Sleep(1500);
        const ULONGLONG aborted = GetTickCount64();
        file->Abort();
        waiter.join();
        // Measured after join, so this covers the whole time from Abort until the waiter has
        // ended.
        EXPECT_LT(GetTickCount64() - aborted, 5000u) << path;
        EXPECT_EQ(error, static_cast<DWORD>(ERROR_INTERNET_OPERATION_CANCELLED)) << path;
        file.reset();
    }
}
