// The open's bound, held by the engine's own wait whatever FFmpeg does.
#include <winsock2.h>

#include <windows.h>

#include "engines/BoundedWork.h"
#include "engines/FFmpegOpener.h"
#include "tests/support/FileBytes.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/NoProxy.h"
#include "tests/engines/FFmpegTestHost.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavformat/avformat.h>
}

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

namespace
{

// Holds every open that reaches it until the test lets them go, as a read
// from a disk or a share that stopped answering would.
class Gate
{
public:
    void Pass()
    {
        std::unique_lock<std::mutex> lock(m_lock);
        m_changed.wait(lock, [this] { return m_bOpen; });
    }
    void Open()
    {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_bOpen = true;
        }
        m_changed.notify_all();
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_bOpen = false;
};

// The gate may outlive the test in an open left behind: the open owns it too.
FFmpegOptions HeldAt(const std::shared_ptr<Gate>& gate, int nOpenTimeoutMs)
{
    FFmpegOptions options;
    options.nOpenTimeoutMs = nOpenTimeoutMs;
    options.beforeOpen = [gate] { gate->Pass(); };
    return options;
}

bool NoOpenLeftRunning()
{
    return PumpUntil([] { return FFmpegOpener::AbandonedOpensRunning() == 0; }, 5000);
}

// The gate of an open left behind until the program's statics are gone.
std::shared_ptr<Gate>* g_pGateAtExit = nullptr;

// Made before every static of the default priority, so destroyed after them
// all: the open held at the gate ends here, as a stuck open does when the
// program quits just before its read returns.
struct OpenEndsLast
{
    ~OpenEndsLast()
    {
        if (!g_pGateAtExit)
            return;
        (*g_pGateAtExit)->Open();
        for (int i = 0; i < 1000 && FFmpegOpener::AbandonedOpensRunning() > 0; ++i)
            Sleep(10);
    }
};
OpenEndsLast s_openEndsLast __attribute__((init_priority(101)));

} // namespace

// The bounds the player uses: a web source that sends nothing ends near 8 s.
TEST(FFmpegDefaultBounds, WebSourceThatSendsNothingEndsNearItsBound)
{
    LoopbackHttpServer server;
    server.AddSilence("/silent.ts");
    FFmpegOptions options;
    // Longer than the bound: only the open's bound may end it.
    options.nNetworkTimeoutMs = 60000;
    EngineHost host;
    const auto start = std::chrono::steady_clock::now();
    auto engine = host.Open(server.Url("/silent.ts").c_str(), options);
    const double seconds = SecondsBetween(start, std::chrono::steady_clock::now());
    EXPECT_GE(seconds, FFmpegOptions::kWebOpenTimeoutMs / 1000.0 - 0.5);
    EXPECT_LT(seconds, 11.0);
    EXPECT_FALSE(engine->IsOpened());
    engine.reset();
    EXPECT_TRUE(NoOpenLeftRunning());
}

// ... and a local file whose disk is slow is not held to it.
TEST(FFmpegDefaultBounds, SlowLocalFileIsNotCutAtTheWebBound)
{
    SKIP_WITHOUT_FIXTURES();
    FFmpegOptions options;
    options.beforeOpen = [] { Sleep(FFmpegOptions::kWebOpenTimeoutMs + 2000); };
    EngineHost host;
    auto engine = host.Open(FixturePath(L"clip.mkv"), options);
    ASSERT_TRUE(engine->IsOpened());
    EXPECT_TRUE(engine->HasVideo());
    EXPECT_TRUE(PumpUntil([&] { return host.pictures.Count() >= 3; }, 5000));
}

// An open that blocks where no interrupt callback reaches it: the
// constructor returns by the bound with the engine not opened, and the open
// frees what it holds once it returns.
TEST(FFmpegOpenBound, OpenBlockedOutsideFFmpegEndsByItsBound)
{
    SKIP_WITHOUT_FIXTURES();
    auto gate = std::make_shared<Gate>();
    {
        EngineHost host;
        const auto start = std::chrono::steady_clock::now();
        auto engine = host.Open(FixturePath(L"clip.mkv"), HeldAt(gate, 1500));
        EXPECT_LT(SecondsBetween(start, std::chrono::steady_clock::now()), 3.0);
        EXPECT_FALSE(engine->IsOpened());
        EXPECT_FALSE(FFmpegTestProbe::ReaderRuns(*engine));
        EXPECT_NE(host.trace.Text().Find(L"FFMPEG:Error opening file::Code:"), -1);
        EXPECT_EQ(FFmpegOpener::AbandonedOpensRunning(), 1);
    }
    // The engine is gone; the open ends when its read returns.
    gate->Open();
    EXPECT_TRUE(NoOpenLeftRunning());
}

// Run under Wine's heap checks, which see what such an open touches after
// the statics it counts itself in are gone.
TEST(FFmpegHeapCheck, DISABLED_OpenLeftBehindMayEndAsTheProgramEnds)
{
    SKIP_WITHOUT_FIXTURES();
    g_pGateAtExit = new std::shared_ptr<Gate>(std::make_shared<Gate>());
    EngineHost host;
    auto engine = host.Open(FixturePath(L"clip.mkv"), HeldAt(*g_pGateAtExit, 300));
    EXPECT_FALSE(engine->IsOpened());
    EXPECT_EQ(FFmpegOpener::AbandonedOpensRunning(), 1);
}

// Opens stuck for good must not pile up threads: beyond a few on one drive,
// an open of that drive fails at once, while other drives open as before;
// once they end, opens work again.
TEST(FFmpegOpenBound, OpensStuckForGoodAreCappedPerDrive)
{
    SKIP_WITHOUT_FIXTURES();
    ASSERT_TRUE(NoOpenLeftRunning());
    auto gate = std::make_shared<Gate>();
    for (int i = 0; i < FFmpegOpener::kMaxAbandonedOpens; ++i)
    {
        EngineHost host;
        auto engine = host.Open(FixturePath(L"clip.mkv"), HeldAt(gate, 300));
        EXPECT_FALSE(engine->IsOpened());
    }
    EXPECT_EQ(FFmpegOpener::AbandonedOpensRunning(), FFmpegOpener::kMaxAbandonedOpens);
    {
        EngineHost host;
        auto engine = host.Open(FixturePath(L"clip.mkv"), HeldAt(gate, 60000));
        EXPECT_FALSE(engine->IsOpened());
        EXPECT_EQ(FFmpegOpener::AbandonedOpensRunning(), FFmpegOpener::kMaxAbandonedOpens) << "no thread was made";
    }
    {
        const CString copy = CopyToOtherDrive(L"clip.mkv");
        ASSERT_FALSE(copy.IsEmpty());
        EngineHost host;
        auto engine = host.Open(copy);
        EXPECT_TRUE(engine->IsOpened());
        EXPECT_TRUE(engine->HasVideo());
        engine.reset();
        DeleteFileW(copy);
    }
    gate->Open();
    ASSERT_TRUE(NoOpenLeftRunning());
    EngineHost host;
    auto engine = host.Open(FixturePath(L"clip.mkv"));
    EXPECT_TRUE(engine->IsOpened());
}

// The window's give-up hook: asked on the constructing thread while it
// waits, it ends the wait at once and the open fails.
TEST(FFmpegOpenBound, GiveUpEndsTheWaitPromptly)
{
    LoopbackHttpServer server;
    server.AddSilence("/silent.ts");
    const DWORD constructingThread = GetCurrentThreadId();
    std::vector<DWORD> askedOn;
    const auto start = std::chrono::steady_clock::now();
    FFmpegOptions options;
    options.giveUp = [&] {
        askedOn.push_back(GetCurrentThreadId());
        return std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(300);
    };
    EngineHost host;
    auto engine = host.Open(server.Url("/silent.ts").c_str(), options);
    EXPECT_LT(SecondsBetween(start, std::chrono::steady_clock::now()), 1.0);
    EXPECT_FALSE(engine->IsOpened());
    EXPECT_NE(host.trace.Text().Find(L"FFMPEG:Error opening file::Code:"), -1);
    // About every 15 ms over 300 ms, on the constructing thread alone.
    EXPECT_GE(askedOn.size(), 5u);
    for (DWORD thread : askedOn)
        EXPECT_EQ(thread, constructingThread);
    engine.reset();
    EXPECT_TRUE(NoOpenLeftRunning());
}

// A drive whose reads never answer, as a sleeping network drive: the opens
// of its files are given up at their bound and stay stuck in the system,
// up to the cap; further opens of it fail at once, while a file on another
// drive and a web address open as before.
TEST(FFmpegOpenBound, DeadDriveHoldsBackOnlyItsOwnFiles)
{
    SKIP_WITHOUT_FIXTURES();
    SKIP_WITHOUT_DEAD_DRIVE();
    const CString drive = DeadDrive();
    DeadDriveHanging hanging;
    const std::wstring source = BoundedWork::SourceOf(drive + L"\\hang1.mp4");
    const int nStuckBefore = BoundedWork::Running(source);
    FFmpegOptions shortBound;
    shortBound.nOpenTimeoutMs = 500;
    for (int i = 1; i <= 6 && BoundedWork::Running(source) < FFmpegOpener::kMaxAbandonedOpens; ++i)
    {
        CString name;
        name.Format(L"\\hang%i.mp4", i);
        EngineHost host;
        auto engine = host.Open(drive + name, shortBound);
        EXPECT_FALSE(engine->IsOpened());
    }
    EXPECT_GT(BoundedWork::Running(source), nStuckBefore);
    ASSERT_EQ(BoundedWork::Running(source), FFmpegOpener::kMaxAbandonedOpens);
    {
        FFmpegOptions longBound;
        longBound.nOpenTimeoutMs = 60000;
        EngineHost host;
        auto engine = host.Open(drive + L"\\hang6.mp4", longBound);
        EXPECT_FALSE(engine->IsOpened());
        EXPECT_EQ(BoundedWork::Running(source), FFmpegOpener::kMaxAbandonedOpens) << "no thread was made";
    }
    {
        EngineHost host;
        auto engine = host.Open(FixturePath(L"clip.mkv"));
        EXPECT_TRUE(engine->IsOpened());
        EXPECT_TRUE(PumpUntil([&] { return host.pictures.Count() >= 2; }, 10000));
    }
    {
        ClearProxyEnvironment();
        LoopbackHttpServer server;
        server.AddBody("/clip.ts", ReadFileBytes(FixturePath(L"clip.ts")));
        EngineHost host;
        auto engine = host.Open(server.Url("/clip.ts").c_str());
        EXPECT_TRUE(engine->IsOpened());
    }
    // Once the drive answers, even with errors, the opens stuck there end.
    hanging.Release();
    EXPECT_TRUE(NoOpenLeftRunning());
}

// A share that dies while its clip plays: the reader waits in a read that
// never answers. Closing does not wait for it: the reader is left to end
// alone, counted against its place like a stuck open, and ends once the
// drive answers.
TEST(FFmpegOpenBound, ClosingWhileTheReaderHangsReturnsAtOnce)
{
    SKIP_WITHOUT_FIXTURES();
    SKIP_WITHOUT_DEAD_DRIVE();
    DeadDriveHanging hanging;
    const CString path = FixturePath(L"clip.mkv");
    const std::wstring source = BoundedWork::SourceOf(path);
    const int nBefore = BoundedWork::Running(source);
    // From a moment on, each read goes to the dead drive, as the clip's would
    // on a share that died.
    auto bDead = std::make_shared<std::atomic<bool>>(false);
    auto bInRead = std::make_shared<std::atomic<bool>>(false);
    const CString deadFile = DeadDrive() + L"\\hang1.mp4";
    FFmpegOptions options;
    options.readPacket = [bDead, bInRead, deadFile](AVFormatContext* pFormat, AVPacket* pPacket) {
        if (!*bDead)
            return av_read_frame(pFormat, pPacket);
        *bInRead = true;
        HANDLE file = CreateFileW(deadFile, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        char buffer[4096];
        DWORD read = 0;
        ReadFile(file, buffer, sizeof buffer, &read, nullptr);
        CloseHandle(file);
        return AVERROR(EIO);
    };
    EngineHost host;
    auto engine = host.Open(path, options);
    ASSERT_TRUE(engine->HasVideo());
    ASSERT_TRUE(PumpUntil([&] { return host.pictures.Count() >= 3; }, 5000));
    *bDead = true;
    // The reader reads on as the pictures take the packets out.
    ASSERT_TRUE(PumpUntil([&] { return bInRead->load(); }, 10000));

    const auto start = std::chrono::steady_clock::now();
    engine.reset();
    EXPECT_LT(SecondsBetween(start, std::chrono::steady_clock::now()), 5.0);
    EXPECT_EQ(BoundedWork::Running(source), nBefore + 1);

    hanging.Release();
    EXPECT_TRUE(PumpUntil([&] { return BoundedWork::Running(source) == nBefore; }, 5000));
}
