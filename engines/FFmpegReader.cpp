/*
 * Reads packets from the opened container on a thread of its own, sorts them into the video, audio
 * and probe queues, and moves a progress count that waiters block on. Start gives the thread its
 * own shared reference, so the reader lives while either the engine or the thread holds it. Stop
 * asks the thread to end and waits. A thread still inside a read after the wait is detached and
 * counted as abandoned, and it reports its own end when the read returns. CloseInput frees the
 * container only once no thread can still use it.
 */
#include "engines/FFmpegReader.h"

#include "engines/BoundedWork.h"
#include "engines/FFmpegOpener.h"

#include <system_error>
#include <utility>

extern "C" {
#include <libavformat/avformat.h>
}
#include <SDL.h>

FFmpegReader::FFmpegReader(std::wstring source, ReadPacketFn readPacket, StartStepFn onStartStep)
    : m_strSource(std::move(source)),
      m_readPacket(std::move(readPacket)),
      m_onStartStep(std::move(onStartStep))
{
}

FFmpegReader::~FFmpegReader()
{
    // Only the thread itself lets go last, once it was abandoned.
    if (m_thread.joinable())
        m_thread.detach();
    audioQueue.Flush();
    videoQueue.Flush();
    probeQueue.Flush();
    avformat_close_input(&pFormat);
}

bool FFmpegReader::Start(const std::shared_ptr<FFmpegReader>& pReader)
{
    try
    {
        // The thread's copy of pReader keeps the reader alive. std::thread throws
        // std::system_error when no thread can start.
        pReader->m_thread = std::thread(Run, pReader);
        return true;
    }
    catch (const std::system_error&)
    {
        return false;
    }
}

void FFmpegReader::Run(std::shared_ptr<FFmpegReader> self)
{
    // A share of the network of its own: an abandoned reader may outlive the engine's.
    avformat_network_init();
    self->ReadPackets();
    bool bAbandoned;
    {
        // Stop sets m_bAbandoned under this same lock, so either Stop sees m_bEnded and joins, or
        // this thread sees the flag and reports its end.
        std::lock_guard<std::mutex> lock(self->m_endLock);
        self->m_bEnded = true;
        bAbandoned = self->m_bAbandoned;
    }
    self->m_ended.notify_all();
    if (bAbandoned)
        BoundedWork::Ended(self->m_strSource);
    avformat_network_deinit();
}

bool FFmpegReader::Stop(DWORD nWaitMs)
{
    // Stopping the opener makes the interrupt callback end FFmpeg's waits, and Notify wakes any
    // progress waiter.
    bStop = true;
    bProbing = false;
    if (pOpener)
        pOpener->RequestStop();
    Notify();
    if (!m_thread.joinable())
        return true;
    {
        std::unique_lock<std::mutex> lock(m_endLock);
        // A thread outside a read gets another nWaitMs each round. For example, a thread in
        // SDL_Delay after a 200 ms wait is simply waited for again.
        while (!m_ended.wait_for(lock, std::chrono::milliseconds(nWaitMs), [this] { return m_bEnded; }))
        {
            if (!m_bInRead)
                continue;
            // Inside a read the system does not return from: counted under
            // the lock, so the thread's own end cannot come first.
            m_bAbandoned = true;
            BoundedWork::Abandoned(m_strSource);
            m_thread.detach();
            return false;
        }
    }
    m_thread.join();
    return true;
}

void FFmpegReader::CloseInput()
{
    {
        std::lock_guard<std::mutex> lock(m_endLock);
        // An abandoned thread or a running one may still be using pFormat.
        if (m_bAbandoned || m_thread.joinable())
            return;
    }
    avformat_close_input(&pFormat);
}

void FFmpegReader::WaitForProgress(uint64_t nSeen, std::chrono::milliseconds step)
{
    std::unique_lock<std::mutex> lock(m_progressLock);
    // The predicate compares against the count taken earlier, so a Notify since then returns at
    // once.
    m_progressChanged.wait_for(lock, step, [&] { return m_nProgress != nSeen; });
}

void FFmpegReader::Notify()
{
    {
        std::lock_guard<std::mutex> lock(m_progressLock);
        ++m_nProgress;
    }
    m_progressChanged.notify_all();
}

bool FFmpegReader::VideoQueueFull() const
{
    return videoQueue.GetCount() >= kMaxVideoPackets || videoQueue.GetBytes() >= kMaxVideoBytes;
}

void FFmpegReader::ReadPackets()
{
    const bool hasAudio = nAudioStream >= 0;
    // The audio stream keeps the reader going only while the video queue
    // has room.
    const auto anyQueueBelow = [&](int count) {
        // For example, with 30 video and 10 audio packets queued and the video caps not reached,
        // the check against 40 passes.
        return (nVideoStream >= 0 && videoQueue.GetCount() < count) ||
               (hasAudio && audioQueue.GetCount() < count && !VideoQueueFull());
    };

    AVPacket* packet = av_packet_alloc();
    int nProbePackets = 0;
    while (packet && !bStop)
    {
        // Reading starts below 20 packets in a stream and goes on until 40, so reads come in runs
        // rather than one packet at a time.
        if (anyQueueBelow(kRefillThreshold))
        {
            while (anyQueueBelow(kRefillTarget) && !bStop)
            {
                const int result = ReadPacket(packet);
                nLastReadResult = result;
                // After an error or end of input, the outer loop tries again after its 5 ms delay.
                if (result != 0)
                {
                    // Someone may be waiting for a packet that will not come.
                    Notify();
                    break;
                }
                if (packet->stream_index == nVideoStream)
                {
                    // Only the first kProbePackets video packets, and only while probing is
                    // wanted, get a copy for the probe queue.
                    if (bProbing && nProbePackets < kProbePackets)
                    {
                        if (nProbePackets == 0)
                            StartStep("first video packet read");
                        ++nProbePackets;
                        AVPacket* copy = av_packet_clone(packet);
                        if (copy)
                            probeQueue.Put(copy);
                        av_packet_free(&copy);
                    }
                    videoQueue.Put(packet);
                }
                else if (packet->stream_index == nAudioStream)
                    audioQueue.Put(packet);
                else
                    av_packet_unref(packet);
                Notify();
            }
        }
        SDL_Delay(5);
    }
    av_packet_free(&packet);
}

int FFmpegReader::ReadPacket(AVPacket* pPacket)
{
    // Stop abandons the thread only while this flag is set.
    m_bInRead = true;
    const int result = m_readPacket ? m_readPacket(pFormat, pPacket) : av_read_frame(pFormat, pPacket);
    m_bInRead = false;
    return result;
}

void FFmpegReader::StartStep(const char* pszStep) const
{
    if (m_onStartStep)
        m_onStartStep(pszStep);
}
