#pragma once

#include "engines/PacketQueue.h"

#include <windows.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

struct AVFormatContext;
struct AVPacket;
class FFmpegOpener;

// The engine's reader thread and everything it touches: the container, the
// packet queues and the flags between the threads. A read that never returns
// (a share that died under a playing clip) keeps all of it alive past its
// engine: the engine abandons the reader, counted against its place as a
// stuck open is, and the reader frees it when that read returns at last.
class FFmpegReader
{
public:
    using ReadPacketFn = std::function<int(AVFormatContext*, AVPacket*)>;
    using StartStepFn = std::function<void(const char*)>;

    // Packets per present stream below which the reader starts reading, and
    // up to which it goes on.
    static constexpr int kRefillThreshold = 20;
    static constexpr int kRefillTarget = 40;
    // How far the video queue may grow while the reader reads on for the
    // audio stream's sake: an audio track that never delivers would
    // otherwise make it read the whole input into memory.
    static constexpr int kMaxVideoPackets = 250;
    static constexpr long long kMaxVideoBytes = 64LL << 20;
    // The first video packets, which the video thread's first decoder takes
    // past the video queue: no more than the prefill brings.
    static constexpr int kProbePackets = kRefillThreshold;

    // source is the place (BoundedWork::SourceOf) an abandoned reader is
    // counted against.
    FFmpegReader(std::wstring source, ReadPacketFn readPacket, StartStepFn onStartStep);
    ~FFmpegReader();
    FFmpegReader(const FFmpegReader&) = delete;
    FFmpegReader& operator=(const FFmpegReader&) = delete;

    // The thread holds its own reference; false when the system has no room for it.
    static bool Start(const std::shared_ptr<FFmpegReader>& pReader);
    bool Runs() const { return m_thread.joinable(); }
    // Asks the thread to stop and waits for it; one that spends nWaitMs in a
    // read is left to end alone. A thread outside a read is always waited
    // for: on a busy machine it may need a while to get its turn, and it
    // ends once it has. False when it was abandoned.
    bool Stop(DWORD nWaitMs);
    // Closes the container; nothing while a thread runs or was left inside a read.
    void CloseInput();

    // Progress: every packet queued, a read that ended, and whatever the
    // threads tell each other through Notify. A waiter takes the count,
    // checks its condition, then waits for the count to move or the step
    // to pass, so it never misses a change.
    uint64_t ProgressCount() const { return m_nProgress; }
    void WaitForProgress(uint64_t nSeen, std::chrono::milliseconds step);
    void Notify();

    bool VideoQueueFull() const;

    // Streams queued, set before Start; the video stream may be dropped later.
    std::atomic<int> nVideoStream{-1};
    int nAudioStream = -1;
    // Whether the video thread's first decoder still wants its copies.
    std::atomic<bool> bProbing{false};
    // Set when the audio stream has not delivered its share of the prefill in
    // time: from then on only the video stream is waited for.
    std::atomic<bool> bPrefillSkipsAudio{false};

    // The open's state, which the container's interrupt callback points at,
    // and the container; both set by the open, before Start.
    std::shared_ptr<FFmpegOpener> pOpener;
    AVFormatContext* pFormat = nullptr;
    PacketQueue audioQueue{PacketQueue::Storage::CountOnly};
    PacketQueue videoQueue;
    PacketQueue probeQueue;
    std::atomic<int> nLastReadResult{0};
    std::atomic<bool> bStop{false};

private:
    static void Run(std::shared_ptr<FFmpegReader> self);
    void ReadPackets();
    int ReadPacket(AVPacket* pPacket);
    void StartStep(const char* pszStep) const;

    const std::wstring m_strSource;
    const ReadPacketFn m_readPacket;
    const StartStepFn m_onStartStep;

    std::atomic<bool> m_bInRead{false};
    std::atomic<uint64_t> m_nProgress{0};
    std::mutex m_progressLock;
    std::condition_variable m_progressChanged;

    // The hand-over between the engine and a thread it may abandon.
    std::thread m_thread;
    std::mutex m_endLock;
    std::condition_variable m_ended;
    bool m_bEnded = false;
    bool m_bAbandoned = false;
};
