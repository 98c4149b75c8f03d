// A name server that never answers holds an open no longer than its deadline.
#include <winsock2.h>

#include <windows.h>

#include "tests/engines/FFmpegTestHost.h"
#include "tests/support/NoProxy.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

// Run by silent-name-server.sh, where the system's own lookup of the name
// waits 10 s; skipped elsewhere.
TEST(SilentNameServer, AMediaOpenEndsByItsDeadline)
{
    const char* name = std::getenv("LUMETRA_SILENT_NAME");
    if (!name)
        GTEST_SKIP() << "no silent name server (silent-name-server.sh runs one)";
    ClearProxyEnvironment();
    // Over TCP (http, and rtsp's control connection) and over UDP.
    for (const char* scheme : {"http://%s/live.ts", "rtsp://%s/live", "udp://%s:5004"})
    {
        char url[512];
        snprintf(url, sizeof url, scheme, name);
        FFmpegOptions options;
        options.nOpenTimeoutMs = 2000;
        options.nNetworkTimeoutMs = 60000;
        EngineHost host;
        const auto start = std::chrono::steady_clock::now();
        auto engine = host.Open(CString(url), options);
        EXPECT_LT(SecondsBetween(start, std::chrono::steady_clock::now()), 5.0) << url;
        EXPECT_FALSE(engine->IsOpened()) << url;
        const auto closing = std::chrono::steady_clock::now();
        engine.reset();
        EXPECT_LT(SecondsBetween(closing, std::chrono::steady_clock::now()), 2.0) << url;
    }
}
