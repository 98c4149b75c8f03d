// A name server that never answers holds an open no longer than its deadline.
#include <winsock2.h>

#include <windows.h>

#include "tests/engines/FFmpegTestHost.h"
#include "tests/support/NoProxy.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

// Run by silent-name-server.sh, where the system's own lookup of the name
// waits 10 s; skipped elsewhere.
TEST(SilentNameServer, AMediaOpenEndsByItsDeadline)
{
    const char* name = std::getenv("LUMETRA_SILENT_NAME");
    if (!name)
        GTEST_SKIP() << "no silent name server (silent-name-server.sh runs one)";
    ClearProxyEnvironment();
    const std::string url = std::string("http://") + name + "/live.ts";
    FFmpegOptions options;
    options.nOpenTimeoutMs = 2000;
    options.nNetworkTimeoutMs = 60000;
    EngineHost host;
    const auto start = std::chrono::steady_clock::now();
    auto engine = host.Open(CString(std::wstring(url.begin(), url.end())), options);
    EXPECT_LT(SecondsBetween(start, std::chrono::steady_clock::now()), 5.0);
    EXPECT_FALSE(engine->IsOpened());
    const auto closing = std::chrono::steady_clock::now();
    engine.reset();
    EXPECT_LT(SecondsBetween(closing, std::chrono::steady_clock::now()), 2.0);
}
