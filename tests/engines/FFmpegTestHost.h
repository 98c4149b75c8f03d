#pragma once

#include "core/DebugDlg.h"
#include "core/Settings.h"
#include "engines/FFmpeg.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// Reads the engine's private state for the tests.
class FFmpegTestProbe
{
public:
    static int AudioPackets(const FFmpeg& engine) { return engine.m_audioQueue.GetCount(); }
    static bool ReaderRuns(const FFmpeg& engine) { return engine.m_pReader->Runs(); }
    static bool VideoThreadRuns(const FFmpeg& engine) { return engine.m_videoThread.joinable(); }
    static double ClockFactor(const FFmpeg& engine) { return engine.m_dClockFactor; }
    static double FrameDuration(const FFmpeg& engine) { return engine.m_dFrameDuration; }
    static int LastReadResult(const FFmpeg& engine) { return engine.m_nLastReadResult; }
    static int VideoPackets(const FFmpeg& engine) { return engine.m_videoQueue.GetCount(); }
    static int MaxVideoPackets() { return FFmpegReader::kMaxVideoPackets; }
};

// Collects what the video thread reports about the pictures it shows.
class PictureLog
{
public:
    void Add(const FFmpegShownPicture& picture);
    std::vector<FFmpegShownPicture> Pictures() const;
    size_t Count() const;

private:
    mutable std::mutex m_lock;
    std::vector<FFmpegShownPicture> m_pictures;
};

// Folder of the media files made by make-fixtures.sh, as a Windows path with
// a trailing backslash; empty when the tests run without them.
CString FixtureFolder();
CString FixturePath(const wchar_t* name);

// The drive whose reads never answer (tests/support/dead-drive.sh), as
// "N:"; empty when the tests run without it.
CString DeadDrive();

// For as long as it lives, the dead drive's reads never answer; at its end
// every read there fails, the waiting ones first, as on a drive that came
// back broken: a test process cannot end while one of its threads waits
// for such a read.
class DeadDriveHanging
{
public:
    DeadDriveHanging();
    ~DeadDriveHanging() { Release(); }
    DeadDriveHanging(const DeadDriveHanging&) = delete;
    DeadDriveHanging& operator=(const DeadDriveHanging&) = delete;
    void Release();
};

// The share whose every call hangs (tests/support/dead-drive.sh with
// "share"), as "H:"; empty when the tests run without it.
CString DeadShare();

// For as long as it lives, every call on the dead share hangs; at its end
// every call there fails, the waiting ones first.
class DeadShareHanging
{
public:
    DeadShareHanging();
    ~DeadShareHanging() { Release(); }
    DeadShareHanging(const DeadShareHanging&) = delete;
    DeadShareHanging& operator=(const DeadShareHanging&) = delete;
    void Release();
};

// A copy of a fixture on another drive than the fixtures' (the temp folder
// on C:), deleted by the caller.
CString CopyToOtherDrive(const wchar_t* name);

// A trace log in a scratch file whose text the test can read back.
class ScratchTrace
{
public:
    ScratchTrace();
    ~ScratchTrace();
    CDebugDlg* Get() { return m_pDebugDlg.get(); }
    CString Text() const;

private:
    CString m_strPath;
    std::unique_ptr<CDebugDlg> m_pDebugDlg;
};

// Opens media the way the main window does, into a host window that lives as
// long as the test process (the shared video window is its child for good).
struct EngineHost
{
    EngineHost();
    // The engine's pictures go to pictures; options may set more.
    std::unique_ptr<FFmpeg> Open(const CString& path, FFmpegOptions options = FFmpegOptions());

    CSettings settings{FALSE};
    ScratchTrace trace;
    PictureLog pictures;
};

// Options whose reader holds its first read until the test sets released:
// a source that stalls. It may outlive the test, so it holds its own flag.
FFmpegOptions StalledReader(const std::shared_ptr<std::atomic<bool>>& released);

// Serves the thread's messages until the condition holds or the time is up.
bool PumpUntil(const std::function<bool()>& condition, int timeoutMs);
void PumpFor(int ms);

double SecondsBetween(std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point to);

#define SKIP_WITHOUT_DEAD_DRIVE()                                                                                      \
    if (DeadDrive().IsEmpty())                                                                                         \
    GTEST_SKIP() << "no drive that stops answering (see tests/support/dead-drive.sh)"

#define SKIP_WITHOUT_DEAD_SHARE()                                                                                      \
    if (DeadShare().IsEmpty())                                                                                         \
    GTEST_SKIP() << "no share that stops answering (see tests/support/dead-drive.sh)"

#define SKIP_WITHOUT_FIXTURES()                                                                                        \
    if (FixtureFolder().IsEmpty())                                                                                     \
    GTEST_SKIP() << "LUMETRA_ENGINE_FIXTURES is not set (see make-fixtures.sh)"
