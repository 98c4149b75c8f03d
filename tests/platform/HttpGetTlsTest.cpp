#include "platform/framework/HttpGet.h"
#include "platform/framework/String.h"

#include "tests/support/LoopbackNames.h"
#include "tests/support/TlsTestServers.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

// Against the loopback HTTPS servers that tls-server.sh starts for the suite,
// one per kind of certificate, under a test root trusted for the suite.
namespace
{

class HttpGetTls : public TlsServersTest
{
protected:
    static HttpGetResult Get(const std::string& kind, const std::wstring& object, DWORD timeoutMs, HttpGetReply& reply,
                             const std::wstring& host = L"localhost")
    {
        HttpGetLimits limits;
        limits.nDeadline = ::GetTickCount64() + timeoutMs;
        return HttpGet(true, host, s_pServers->Port(kind), object, "Connection: close\r\n", limits, true, reply);
    }
};

TEST_F(HttpGetTls, ReadsAListAndARedirectFromATrustedServer)
{
    HttpGetReply reply;
    // Nothing of the check waits on the network: a list of revoked
    // certificates on a server that never answers holds nothing up.
    for (const char* kind : {"trusted", "unreachable-crl"})
    {
        const ULONGLONG start = ::GetTickCount64();
        ASSERT_EQ(HttpGetResult::Ok, Get(kind, L"/list.m3u", 5000, reply)) << kind;
        EXPECT_LT(::GetTickCount64() - start, 8000u) << kind;
        EXPECT_EQ(200, reply.nStatus);
        EXPECT_EQ("#EXTM3U\r\nhttp://127.0.0.1:9/one.mp3\r\n", std::string(reply.body.begin(), reply.body.end()));
    }

    ASSERT_EQ(HttpGetResult::Ok, Get("trusted", L"/redirect", 20000, reply));
    EXPECT_EQ(302, reply.nStatus);
    EXPECT_EQ(L"/list.m3u", reply.strLocation);
}

// A certificate serves the address it names, and only that. A server is
// asked for no name when an address reaches it (RFC 6066).
TEST_F(HttpGetTls, ACertificateForAnAddressServesThatAddress)
{
    HttpGetReply reply;
    EXPECT_EQ(HttpGetResult::Ok, Get("address", L"/list.m3u", 20000, reply, L"127.0.0.1"));
    EXPECT_EQ(200, reply.nStatus);
    const std::vector<std::string> asked = s_pServers->ServerNames("address");
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ("-", asked.back());
    EXPECT_EQ(HttpGetResult::Untrusted, Get("address", L"/list.m3u", 20000, reply, L"localhost"));
}

// The host is compared, asked of the server and named in the Host header
// in the form the certificate's names carry: a name outside ASCII in its
// IDNA form, as it was looked up, and, but for the header, without the
// root's dot. A name as long as DNS allows is a name like any other. A name
// the certificate does not carry is still refused.
TEST_F(HttpGetTls, NamesTheCertificateCarriesInTheirDnsForm)
{
    const std::string longName = TlsTestServers::LongName();
    const LoopbackNames names({"lumetra.test", "lumetra.test.", "xn--mnchen-3ya.test", "munchen.test", longName});
    const std::string port = ":" + std::to_string(s_pServers->Port("named"));
    const struct
    {
        std::wstring host;
        std::string asked;      // of the server, in the handshake
        std::string hostHeader; // without the port; empty when refused before the request
    } cases[] = {
        {L"lumetra.test", "lumetra.test", "lumetra.test"},
        {L"lumetra.test.", "lumetra.test", "lumetra.test."},
        {L"m\u00fcnchen.test", "xn--mnchen-3ya.test", "xn--mnchen-3ya.test"},
        {L"xn--mnchen-3ya.test", "xn--mnchen-3ya.test", "xn--mnchen-3ya.test"},
        {std::wstring(longName.begin(), longName.end()), longName, longName},
        {L"munchen.test", "munchen.test", ""},
    };
    for (const auto& test : cases)
    {
        const std::string host = CString(test.host.c_str()).ToUtf8();
        const bool bTrusted = !test.hostHeader.empty();
        HttpGetReply reply;
        EXPECT_EQ(bTrusted ? HttpGetResult::Ok : HttpGetResult::Untrusted,
                  Get("named", L"/list.m3u", 20000, reply, test.host))
            << host;
        EXPECT_EQ(bTrusted ? 200 : 0, reply.nStatus) << host;
        const std::vector<std::string> asked = s_pServers->ServerNames("named");
        ASSERT_FALSE(asked.empty()) << host;
        EXPECT_EQ(test.asked, asked.back()) << host;
        if (bTrusted)
        {
            const std::vector<std::string> hosts = s_pServers->HostHeaders("named");
            ASSERT_FALSE(hosts.empty()) << host;
            EXPECT_EQ(test.hostHeader + port, hosts.back()) << host;
        }
    }
}

// The certificate must lead to a trusted root through a sound chain, be
// valid now, be fit for serving and name the host asked for; a server that
// fails any of it never sees the request.
TEST_F(HttpGetTls, RefusesEveryCertificateNotForItsServer)
{
    const struct
    {
        const char* kind;
        const wchar_t* host;
    } cases[] = {
        {"self-signed", L"localhost"},   {"untrusted-root", L"localhost"}, {"expired", L"localhost"},
        {"not-yet-valid", L"localhost"}, {"client-auth", L"localhost"},    {"code-signing", L"localhost"},
        {"not-a-ca", L"localhost"},      {"missing-issuer", L"localhost"}, // its issuer is not fetched
        {"trusted", L"127.0.0.1"},                                         // the name is certified, not the address
        {"cn-only", L"localhost"}, // the name in the subject's common name alone
    };
    for (const auto& test : cases)
    {
        const size_t before = s_pServers->Requests(test.kind).size();
        HttpGetReply reply;
        const ULONGLONG start = ::GetTickCount64();
        EXPECT_EQ(HttpGetResult::Untrusted, Get(test.kind, L"/list.m3u", 5000, reply, test.host)) << test.kind;
        EXPECT_LT(::GetTickCount64() - start, 8000u) << test.kind;
        EXPECT_TRUE(reply.body.empty()) << test.kind;
        EXPECT_EQ(before, s_pServers->Requests(test.kind).size()) << test.kind << " was asked for something";
    }
}

// Over TLS as over plain HTTP, the deadline covers the handshake and every
// header, and the caps hold while the headers and the body still come; a
// reset is no end of the reply.
TEST_F(HttpGetTls, MisbehavingServersEndByTheDeadlineOrTheCaps)
{
    const struct
    {
        const wchar_t* pszObject;
        const char* kind;
        HttpGetResult expected;
    } cases[] = {
        {L"/", "silent", HttpGetResult::TimedOut},                   // never starts the handshake
        {L"/slow-head", "trusted", HttpGetResult::TimedOut},         // a header byte every half second
        {L"/head-flood", "trusted", HttpGetResult::HeadersTooLarge}, // headers without end
        {L"/big-body", "trusted", HttpGetResult::BodyTooLarge},      // 8 MiB against 4
        {L"/reset-midway", "trusted", HttpGetResult::NoConnection},  // no length, cut by a reset
    };
    for (const auto& test : cases)
    {
        HttpGetReply reply;
        const ULONGLONG start = ::GetTickCount64();
        EXPECT_EQ(test.expected, Get(test.kind, test.pszObject, 3000, reply)) << test.pszObject;
        // The deadline is 3 s; the margin is for a busy machine.
        EXPECT_LT(::GetTickCount64() - start, 5500u) << test.pszObject;
        EXPECT_TRUE(reply.body.empty()) << test.pszObject;
    }
}

// A reply ends where the server ends it, though the connection stays open:
// at TLS's close_notify, at the last chunk. A record cut in its middle by a
// reset is an error at once, never a shorter list; so is a body without a
// length that the connection's close ends without close_notify, which
// anyone on the way could have sent.
TEST_F(HttpGetTls, RepliesEndWhereTheServerEndsThem)
{
    const struct
    {
        const wchar_t* pszObject;
        HttpGetResult expected;
    } cases[] = {
        {L"/list.m3u?end=close-notify", HttpGetResult::Ok},
        {L"/list.m3u?end=chunked", HttpGetResult::Ok},
        {L"/list.m3u?end=cut-record", HttpGetResult::NoConnection},
        {L"/list.m3u?end=cut-close", HttpGetResult::NoConnection},
    };
    for (const auto& test : cases)
    {
        HttpGetReply reply;
        const ULONGLONG start = ::GetTickCount64();
        EXPECT_EQ(test.expected, Get("trusted", test.pszObject, 20000, reply)) << test.pszObject;
        const ULONGLONG elapsed = ::GetTickCount64() - start;
        // Far from the deadline: nothing waits for the server to close.
        EXPECT_LT(elapsed, 10000u) << test.pszObject;
        if (test.expected == HttpGetResult::Ok)
        {
            EXPECT_EQ("#EXTM3U\r\nhttp://127.0.0.1:9/one.mp3\r\n", std::string(reply.body.begin(), reply.body.end()))
                << test.pszObject;
        }
        else
        {
            EXPECT_TRUE(reply.body.empty()) << test.pszObject;
        }
    }
}

// Of the alerts a server sends amid a reply only close_notify ends it, as
// a GnuTLS server sends them: a warning is no end (Wine's Schannel reports
// it as a failure), a fatal one an error; never is part of a list taken
// for the whole, nor does anything wait for the deadline.
TEST_F(HttpGetTls, OnlyCloseNotifyAmongAlertsEndsAReply)
{
    ASSERT_NE(0, s_pServers->Port("gnutls")) << "no GnuTLS server (GnuTLS comes with Wine)";
    const std::string whole = "#EXTM3U\r\nhttp://127.0.0.1:9/one.mp3\r\n";
    const struct
    {
        const wchar_t* end;
        std::set<HttpGetResult> results; // the whole list, or an error
    } cases[] = {
        {L"close-notify", {HttpGetResult::Ok}},
        {L"warning-alert", {HttpGetResult::Ok, HttpGetResult::NoConnection}},
        {L"fatal-alert", {HttpGetResult::NoConnection}},
    };
    for (const auto& test : cases)
    {
        const std::string name = CString(test.end).ToUtf8();
        HttpGetReply reply;
        const ULONGLONG start = ::GetTickCount64();
        const HttpGetResult result = Get("gnutls", std::wstring(L"/list.m3u?end=") + test.end, 20000, reply);
        EXPECT_LT(::GetTickCount64() - start, 10000u) << name;
        EXPECT_EQ(test.results.count(result), 1u) << name << " gave " << static_cast<int>(result);
        if (result == HttpGetResult::Ok)
        {
            EXPECT_EQ(whole, std::string(reply.body.begin(), reply.body.end())) << name;
        }
        else
        {
            EXPECT_TRUE(reply.body.empty()) << name;
        }
    }
}

// Giving up ends a handshake that the server never answers.
TEST_F(HttpGetTls, GivingUpEndsAHandshakeAtOnce)
{
    const ULONGLONG start = ::GetTickCount64();
    HttpGetLimits limits;
    limits.nDeadline = start + 30000;
    limits.giveUp = [start] { return ::GetTickCount64() - start >= 500; };
    HttpGetReply reply;
    EXPECT_EQ(HttpGetResult::Cancelled,
              HttpGet(true, L"localhost", s_pServers->Port("silent"), L"/", "", limits, true, reply));
    EXPECT_LT(::GetTickCount64() - start, 5000u);
}

} // namespace
