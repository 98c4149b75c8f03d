#include "platform/framework/HttpGet.h"

#include "tests/support/BlockedNames.h"
#include "tests/support/LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{

std::vector<BYTE> Bytes(const std::string& text)
{
    return std::vector<BYTE>(text.begin(), text.end());
}

// Chunked bodies come from the server as they are: every size line and line
// end is read strictly, and nothing is taken from a body that breaks them.
TEST(HttpGetChunked, DecodesSoundBodiesAndRefusesBrokenOnes)
{
    const std::string overlongExtension = "5;x=" + std::string(2000, 'a') + "\r\nhello\r\n0\r\n\r\n";
    const struct
    {
        std::string chunked;
        bool bDecodes;
        std::string body;
    } cases[] = {
        {"5\r\nhello\r\n6\r\n world\r\n0\r\n\r\n", true, "hello world"},
        {"5;name=value\r\nhello\r\n0\r\n\r\n", true, "hello"},        // an extension
        {"5 \r\nhello\r\n0\r\n\r\n", true, "hello"},                  // blanks before the line end
        {"5\nhello\n0\n\n", true, "hello"},                           // LF alone
        {"A\r\n0123456789\r\n0\r\n", true, "0123456789"},             // no empty line after the last chunk
        {"0000000000000000005\r\nhello\r\n0\r\n\r\n", true, "hello"}, // leading zeros
        {"", false, ""},                                              // nothing at all
        {"5\r\nhello\r\n", false, ""},                                // cut before the last chunk
        {"0x5\r\nhello\r\n0\r\n\r\n", false, ""},                     // not a hexadecimal size
        {"-5\r\nhello\r\n0\r\n\r\n", false, ""},
        {"+5\r\nhello\r\n0\r\n\r\n", false, ""},
        {"5x\r\nhello\r\n0\r\n\r\n", false, ""}, // junk after the digits
        {"5 6\r\nhello\r\n0\r\n\r\n", false, ""},
        {";x\r\nhello\r\n0\r\n\r\n", false, ""}, // no digits at all
        {"\r\nhello\r\n0\r\n\r\n", false, ""},
        {"1000000000000000\r\nhello\r\n0\r\n\r\n", false, ""}, // 16 digits
        {"FFFFFFFFFFFFFFFF\r\nhello\r\n", false, ""},          // beyond any size
        {"10\r\nhello\r\n0\r\n\r\n", false, ""},               // larger than what came
        {"5\r\nhelloX0\r\n\r\n", false, ""},                   // no line end after the data
        {"5\r\nhello\r0\r\n\r\n", false, ""},                  // a CR alone
        {"5hello\r\n0\r\n\r\n", false, ""},                    // no line end after the size
        {"5\r\nhello", false, ""},                             // the data's line end missing
        {"5", false, ""},                                      // the size line unended
        {overlongExtension, false, ""},                        // an overlong size line
        {std::string(5000, '0'), false, ""},                   // an unended line of zeros
    };
    for (const auto& test : cases)
    {
        std::vector<BYTE> body = Bytes("left over");
        EXPECT_EQ(test.bDecodes, DecodeChunkedBody(Bytes(test.chunked), body)) << test.chunked.substr(0, 60);
        if (test.bDecodes)
        {
            EXPECT_EQ(test.body, std::string(body.begin(), body.end())) << test.chunked.substr(0, 60);
        }
    }
}

HttpGetResult Get(const LoopbackHttpServer& server, const std::string& path, DWORD timeoutMs, HttpGetReply& reply)
{
    HttpGetLimits limits;
    limits.nDeadline = ::GetTickCount64() + timeoutMs;
    return HttpGet(false, L"127.0.0.1", static_cast<unsigned short>(server.Port()),
                   std::wstring(path.begin(), path.end()), "Connection: close\r\n", limits, true, reply);
}

// Where a lenient reading of a reply could be led astray, the reply is read
// strictly: the status, the end of the head, continuation lines, lengths.
TEST(HttpGetReplies, AreReadStrictlyWhereItMatters)
{
    LoopbackHttpServer server;
    const std::string list = "http://radio.example/a\r\n";
    const std::string length = "Content-Length: " + std::to_string(list.size()) + "\r\n";
    const struct
    {
        const char* path;
        std::string reply;
        bool bHeld; // the server keeps the connection open after the reply
        HttpGetResult result;
        int status;
        const char* location;
        const std::string* pBody;
    } cases[] = {
        {"/plain", "HTTP/1.0 200 OK\r\n" + length + "\r\n" + list, true, HttpGetResult::Ok, 200, "", &list},
        {"/icy", "ICY 200 OK\r\n\r\n" + list, false, HttpGetResult::Ok, 200, "", &list},
        {"/no-reason", "HTTP/1.0 200\r\n" + length + "\r\n" + list, true, HttpGetResult::Ok, 200, "", &list},
        // The head ends at its first empty line however its lines end.
        {"/lf", "HTTP/1.0 200 OK\n" + length.substr(0, length.size() - 2) + "\n\n" + list, true, HttpGetResult::Ok, 200,
         "", &list},
        {"/lf-cr-lf", "HTTP/1.0 200 OK\n" + length.substr(0, length.size() - 2) + "\n\r\n" + list, true,
         HttpGetResult::Ok, 200, "", &list},
        // A continuation line belongs to the header above it.
        {"/folded", "HTTP/1.0 302 Found\r\nX-Note: a\r\n Location: /elsewhere\r\n" + length + "\r\n" + list, true,
         HttpGetResult::Ok, 302, "", nullptr},
        {"/folded-first", "HTTP/1.0 302 Found\r\n Location: /elsewhere\r\n" + length + "\r\n" + list, true,
         HttpGetResult::Ok, 302, "", nullptr},
        {"/folded-location", "HTTP/1.0 302 Found\r\nLocation: /a\r\n\tb\r\n" + length + "\r\n" + list, true,
         HttpGetResult::Ok, 302, "/a b", nullptr},
        // A chunked body ends at its last chunk, though the server keeps the
        // connection open.
        {"/chunked-held",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhttp:\r\n13\r\n//radio.example/a\r\n\r\n0\r\n\r\n",
         true, HttpGetResult::Ok, 200, "", &list},
        // Lengths: the same one twice is one length; two others are none.
        {"/same-lengths", "HTTP/1.0 200 OK\r\n" + length + length + "\r\n" + list, true, HttpGetResult::Ok, 200, "",
         &list},
        {"/listed-lengths",
         "HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(list.size()) + ", " + std::to_string(list.size()) +
             "\r\n\r\n" + list,
         true, HttpGetResult::Ok, 200, "", &list},
        {"/two-lengths", "HTTP/1.0 200 OK\r\nContent-Length: 5\r\n" + length + "\r\n" + list, false,
         HttpGetResult::BadReply, 0, "", nullptr},
        {"/bad-length", "HTTP/1.0 200 OK\r\nContent-Length: 24x\r\n\r\n" + list, false, HttpGetResult::BadReply, 0, "",
         nullptr},
        // The status is three digits, no more and no fewer.
        {"/four-digits", "HTTP/1.0 2000 OK\r\n\r\n" + list, false, HttpGetResult::BadReply, 0, "", nullptr},
        {"/two-digits", "HTTP/1.0 20 OK\r\n\r\n" + list, false, HttpGetResult::BadReply, 0, "", nullptr},
        // No body comes with 204, whatever the server sends.
        {"/no-content", "HTTP/1.0 204 No Content\r\n\r\n" + list, false, HttpGetResult::Ok, 204, "", nullptr},
        // A reset is no end of a reply without length.
        {"/reset", "HTTP/1.0 200 OK\r\n\r\n" + list.substr(0, 10), false, HttpGetResult::NoConnection, 0, "", nullptr},
    };
    for (const auto& test : cases)
    {
        if (std::string(test.path) == "/reset")
            server.AddReset(test.path, test.reply);
        else
            server.AddRaw(test.path, test.reply, test.bHeld);
    }
    for (const auto& test : cases)
    {
        HttpGetReply reply;
        const ULONGLONG start = ::GetTickCount64();
        EXPECT_EQ(test.result, Get(server, test.path, 3000, reply)) << test.path;
        // Held replies must end by their head and length, long before the deadline.
        EXPECT_LT(::GetTickCount64() - start, test.bHeld ? 2000u : 6000u) << test.path;
        if (test.result != HttpGetResult::Ok)
            continue;
        EXPECT_EQ(test.status, reply.nStatus) << test.path;
        EXPECT_EQ(std::wstring(test.location, test.location + std::strlen(test.location)), reply.strLocation)
            << test.path;
        EXPECT_EQ(test.pBody ? *test.pBody : std::string(), std::string(reply.body.begin(), reply.body.end()))
            << test.path;
    }
}

// The system's resolver may wait on a silent name server far longer than a
// fetch may take: the lookup ends by the fetch's deadline too, and the
// lookup left behind holds up no other fetch.
TEST(HttpGetLookup, ANameServerThatNeverAnswersEndsTheFetchByItsDeadline)
{
    const BlockedNames names;
    const std::string silent = BlockedNames::Name("silent");
    HttpGetLimits limits;
    limits.nDeadline = ::GetTickCount64() + 2000;
    HttpGetReply reply;
    const ULONGLONG start = ::GetTickCount64();
    EXPECT_EQ(HttpGetResult::TimedOut,
              HttpGet(false, std::wstring(silent.begin(), silent.end()), 80, L"/list.m3u", "", limits, true, reply));
    EXPECT_LT(::GetTickCount64() - start, 5000u);

    LoopbackHttpServer server;
    server.AddBody("/list.m3u", "http://radio.example/a\r\n");
    EXPECT_EQ(HttpGetResult::Ok, Get(server, "/list.m3u", 3000, reply));
    EXPECT_EQ(200, reply.nStatus);
}

// A caller that gives up ends the fetch at once, whatever it waits for; it
// is asked on its own thread. The deadline is far.
TEST(HttpGetGiveUp, EndsTheFetchAtOnceWhereverItWaits)
{
    const BlockedNames names;
    const std::string silentName = BlockedNames::Name("silent");
    LoopbackHttpServer server;
    server.AddSilence("/silent.m3u");
    server.AddEndless("/slow-head.m3u", "HTTP/1.0 200 OK\r\nX-Slow: ", "a", 20);
    server.AddTrickle("/slow-body.m3u", "#", 20);
    const struct
    {
        std::wstring host;
        const char* path;
    } cases[] = {
        {std::wstring(silentName.begin(), silentName.end()), "/list.m3u"}, // the name lookup
        {L"127.0.0.1", "/silent.m3u"},                                     // the head, which never comes
        {L"127.0.0.1", "/slow-head.m3u"},                                  // a head that never ends
        {L"127.0.0.1", "/slow-body.m3u"},                                  // a body that never ends
    };
    for (const auto& test : cases)
    {
        const DWORD caller = ::GetCurrentThreadId();
        const ULONGLONG start = ::GetTickCount64();
        int asked = 0;
        bool bOtherThread = false;
        HttpGetLimits limits;
        limits.nDeadline = start + 30000;
        limits.giveUp = [&] {
            ++asked;
            bOtherThread = bOtherThread || ::GetCurrentThreadId() != caller;
            return ::GetTickCount64() - start >= 500;
        };
        HttpGetReply reply;
        EXPECT_EQ(HttpGetResult::Cancelled,
                  HttpGet(false, test.host, static_cast<unsigned short>(server.Port()),
                          std::wstring(test.path, test.path + std::strlen(test.path)), "", limits, true, reply))
            << test.path;
        EXPECT_LT(::GetTickCount64() - start, 5000u) << test.path;
        EXPECT_GT(asked, 1) << test.path;
        EXPECT_FALSE(bOtherThread) << test.path;
        EXPECT_TRUE(reply.body.empty()) << test.path;
    }
}

// With a name server that never answers (silent-name-server.sh runs one),
// where the system's own lookup waits 10 s.
TEST(SilentNameServer, AFetchEndsByItsDeadline)
{
    const char* name = std::getenv("LUMETRA_SILENT_NAME");
    if (!name)
        GTEST_SKIP() << "no silent name server (silent-name-server.sh runs one)";
    const std::string host = name;
    HttpGetLimits limits;
    limits.nDeadline = ::GetTickCount64() + 2000;
    HttpGetReply reply;
    const ULONGLONG start = ::GetTickCount64();
    EXPECT_EQ(HttpGetResult::TimedOut,
              HttpGet(false, std::wstring(host.begin(), host.end()), 80, L"/list.m3u", "", limits, true, reply));
    EXPECT_LT(::GetTickCount64() - start, 5000u);
}

} // namespace
