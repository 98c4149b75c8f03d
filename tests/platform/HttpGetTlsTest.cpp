#include "platform/framework/HttpGet.h"

#include <wincrypt.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Against the loopback HTTPS server that tls-server.sh starts for the suite
// (its folder in LUMETRA_TLS_SERVER): its self-signed certificate for
// "localhost" is trusted only while the test holds it in the user's roots.
namespace
{

class HttpGetTls : public testing::Test
{
protected:
    // The chain engine of a process reads the roots once: the certificate is
    // trusted for the whole suite, and the other port's never is.
    static void SetUpTestSuite()
    {
        const char* folder = std::getenv("LUMETRA_TLS_SERVER");
        if (!folder)
            return;
        std::ifstream ports(std::string(folder) + "\\ports");
        ports >> s_port >> s_silentPort >> s_otherPort;
        std::ifstream der(std::string(folder) + "\\cert.der", std::ios::binary);
        const std::string certificate{std::istreambuf_iterator<char>(der), std::istreambuf_iterator<char>()};
        HCERTSTORE roots = ::CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_CURRENT_USER, L"Root");
        if (!roots)
            return;
        ::CertAddEncodedCertificateToStore(roots, X509_ASN_ENCODING, reinterpret_cast<const BYTE*>(certificate.data()),
                                           static_cast<DWORD>(certificate.size()), CERT_STORE_ADD_REPLACE_EXISTING,
                                           &s_pTrusted);
        // The registry learns of it only at a commit.
        ::CertControlStore(roots, 0, CERT_STORE_CTRL_COMMIT, nullptr);
        ::CertCloseStore(roots, 0);
    }

    static void TearDownTestSuite()
    {
        if (s_pTrusted)
            ::CertDeleteCertificateFromStore(s_pTrusted);
        s_pTrusted = nullptr;
    }

    void SetUp() override
    {
        if (!std::getenv("LUMETRA_TLS_SERVER"))
            GTEST_SKIP() << "no HTTPS test server (the suite's tls_server fixture starts one)";
        ASSERT_NE(0, s_otherPort) << "no ports from the HTTPS test server";
        ASSERT_NE(nullptr, s_pTrusted) << "its certificate could not be trusted";
    }

    static HttpGetResult Get(const std::wstring& host, unsigned short port, const std::wstring& object, DWORD timeoutMs,
                             HttpGetReply& reply)
    {
        HttpGetLimits limits;
        limits.nDeadline = ::GetTickCount64() + timeoutMs;
        return HttpGet(true, host, port, object, "Connection: close\r\n", limits, true, reply);
    }

    static inline unsigned short s_port = 0;
    static inline unsigned short s_silentPort = 0;
    static inline unsigned short s_otherPort = 0;
    static inline PCCERT_CONTEXT s_pTrusted = nullptr;
};

TEST_F(HttpGetTls, ReadsAListAndARedirectFromATrustedServer)
{
    HttpGetReply reply;
    ASSERT_EQ(HttpGetResult::Ok, Get(L"localhost", s_port, L"/list.m3u", 20000, reply));
    EXPECT_EQ(200, reply.nStatus);
    EXPECT_EQ("#EXTM3U\r\nhttp://127.0.0.1:9/one.mp3\r\n", std::string(reply.body.begin(), reply.body.end()));

    ASSERT_EQ(HttpGetResult::Ok, Get(L"localhost", s_port, L"/redirect", 20000, reply));
    EXPECT_EQ(302, reply.nStatus);
    EXPECT_EQ(L"/list.m3u", reply.strLocation);
}

// The certificate must lead to a trusted root and name the host asked for.
TEST_F(HttpGetTls, RefusesACertificateNotTrustedOrForAnotherName)
{
    HttpGetReply reply;
    EXPECT_EQ(HttpGetResult::Untrusted, Get(L"localhost", s_otherPort, L"/list.m3u", 20000, reply));
    EXPECT_TRUE(reply.body.empty());
    EXPECT_EQ(HttpGetResult::Untrusted, Get(L"127.0.0.1", s_port, L"/list.m3u", 20000, reply));
    EXPECT_TRUE(reply.body.empty());
}

// Over TLS as over plain HTTP, the deadline covers the handshake and every
// header, and the caps hold while the headers and the body still come.
TEST_F(HttpGetTls, MisbehavingServersEndByTheDeadlineOrTheCaps)
{
    struct Case
    {
        const wchar_t* pszObject;
        bool bSilentPort;
        HttpGetResult expected;
    } cases[] = {
        {L"/", true, HttpGetResult::TimedOut},                   // never starts the handshake
        {L"/slow-head", false, HttpGetResult::TimedOut},         // a header byte every half second
        {L"/head-flood", false, HttpGetResult::HeadersTooLarge}, // headers without end
        {L"/big-body", false, HttpGetResult::BodyTooLarge},      // 8 MiB against 4
    };
    for (const Case& test : cases)
    {
        HttpGetReply reply;
        const ULONGLONG start = ::GetTickCount64();
        EXPECT_EQ(test.expected,
                  Get(L"localhost", test.bSilentPort ? s_silentPort : s_port, test.pszObject, 3000, reply))
            << test.pszObject;
        // Generous: the deadline is 3 s.
        EXPECT_LT(::GetTickCount64() - start, 20000u) << test.pszObject;
        EXPECT_TRUE(reply.body.empty()) << test.pszObject;
    }
}

} // namespace
