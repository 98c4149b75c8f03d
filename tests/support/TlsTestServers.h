#pragma once

#include <windows.h>
#include <wincrypt.h>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

// The loopback HTTPS servers that tls-server.sh starts for a suite (their
// folder in LUMETRA_TLS_SERVER), one per kind of certificate, with their test
// root trusted in the user's roots while the object lives. A process's chain
// engine reads the roots once: make the object before the first handshake.
class TlsTestServers
{
public:
    TlsTestServers();
    ~TlsTestServers();
    TlsTestServers(const TlsTestServers&) = delete;
    TlsTestServers& operator=(const TlsTestServers&) = delete;

    // Empty when the servers are there and their root is trusted; else why not.
    const std::string& Problem() const { return m_problem; }

    // The port of a kind ("trusted", "expired"...; see tls-server.py), 0 for none.
    unsigned short Port(const std::string& kind) const;
    // "https://HOST:PORT" of that kind followed by the path.
    std::wstring Url(const std::string& kind, const std::string& path, const std::string& host = "localhost") const;
    // The paths asked of that kind's server so far, in order.
    std::vector<std::string> Requests(const std::string& kind) const;
    // The names its handshakes asked for so far (SNI; "-" for none), in order.
    std::vector<std::string> ServerNames(const std::string& kind) const;
    // The Host headers of its requests so far ("-" for none), in order.
    std::vector<std::string> HostHeaders(const std::string& kind) const;

    // A name of the "named" kind's certificate as long as DNS allows: 253
    // characters.
    static std::string LongName();

private:
    std::vector<std::string> Logged(const char* log, const std::string& kind) const;

    std::string m_folder;
    std::map<std::string, unsigned short> m_ports;
    PCCERT_CONTEXT m_pRoot = nullptr;
    std::string m_problem;
};

// A suite against those servers. The chain engine of a process reads the
// roots once: the test root is trusted before the suite's first handshake.
// Each test is skipped when the servers are not there.
class TlsServersTest : public testing::Test
{
protected:
    static void SetUpTestSuite() { s_pServers = std::make_unique<TlsTestServers>(); }
    static void TearDownTestSuite() { s_pServers.reset(); }

    void SetUp() override
    {
        if (!s_pServers->Problem().empty())
            GTEST_SKIP() << s_pServers->Problem();
    }

    static inline std::unique_ptr<TlsTestServers> s_pServers;
};
