#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "engines/BoundedWork.h"

struct AVFormatContext;
struct AVIOContext;
struct FFmpegOptions;

// One open and probe of a media address, run on a thread of its own so that
// the caller's wait ends by the open's bound whatever a demuxer or the system
// does meanwhile: a read that blocks on a slow disk or a network share, a
// nested input FFmpeg opens without asking anyone. An open the caller stops
// waiting for is abandoned: it is asked to stop, and frees what it holds when
// it returns, long after its engine may have gone. This state lives as long
// as either side needs it; the opened container's interrupt callback keeps
// pointing here and answers the engine's stop request.
class FFmpegOpener
{
public:
    // Abandoned opens that may still be running at once on one source (a
    // drive, a share, a web host): an open stuck for good in a system call
    // keeps its thread, and repeated opens of such a source must not pile
    // them up. Beyond this an open of that source fails at once; other
    // sources open as before.
    static constexpr int kMaxAbandonedOpens = BoundedWork::kMaxPerSource;

    // Opens and probes url (UTF-8) within the bound that options give for
    // its kind of source, asking options.giveUp on this thread meanwhile.
    // 0: *ppFormat is the probed container, owned by the caller, who keeps
    // *pOpener for as long as the container lives. Otherwise FFmpeg's error,
    // AVERROR_EXIT for an open cut by its bound or given up, and nothing is
    // left to the caller but *pOpener.
    static int Open(const std::string& url, const FFmpegOptions& options, std::shared_ptr<FFmpegOpener>* pOpener,
                    AVFormatContext** ppFormat);

    // From now on FFmpeg's waits on this container end at once.
    void RequestStop() { m_bStop = true; }

    // Of all sources.
    static int AbandonedOpensRunning() { return BoundedWork::Running(); }

    ~FFmpegOpener();
    FFmpegOpener(const FFmpegOpener&) = delete;
    FFmpegOpener& operator=(const FFmpegOpener&) = delete;

private:
    FFmpegOpener() = default;

    // On the open's thread.
    void RunOpen();
    int OpenAndProbe();
    int OpenInputFile();
    int FindStreamInfo();
    void CloseInput();
    void StartStep(const char* pszStep) const;
    static int InterruptCallback(void* pOpener);
    bool ShouldStop();

    // On the caller's thread: the caller stopped waiting for the open.
    void Abandon();

    // Set before the thread starts, read-only afterwards.
    std::string m_strUrl;
    bool m_bLocalSource = false;
    std::chrono::steady_clock::time_point m_deadline;
    long long m_nMaxOpenBytes = 0;
    int m_nNetworkTimeoutMs = 0;
    std::function<void()> m_beforeOpen;
    std::function<void(const char*)> m_onStartStep;

    // Asked by the interrupt callback, from whichever thread FFmpeg calls it.
    std::atomic<bool> m_bStop{false};
    std::atomic<bool> m_bOpening{false};
    // Set when the deadline or the byte cap ended the open; it stays cut.
    std::atomic<bool> m_bCut{false};

    // The open's thread's own until it finishes.
    AVFormatContext* m_pFormat = nullptr;
    // The main input, opened here so that the open can count what it reads:
    // FFmpeg frees an input it opened before it closes the connection under
    // it, and a TLS close still asks the interrupt callback. Counted only
    // while opening.
    AVIOContext* m_pInput = nullptr;

    // The hand-over between the two threads: whichever side comes second to
    // an abandoned open closes what it opened.
    std::mutex m_lock;
    bool m_bFinished = false;
    bool m_bAbandoned = false;
    int m_nResult = 0;
};
