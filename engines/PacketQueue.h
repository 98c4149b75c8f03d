#pragma once

#include <atomic>

struct AVPacket;
struct SDL_mutex;

// Packets read for one stream, oldest first. The reader thread appends, the
// video thread peeks at the front and removes it. The count, the bytes and
// the clock are atomic words, read without the mutex by the reader's refill
// test and the prefill wait.
class PacketQueue
{
public:
    enum class Storage
    {
        KeepPackets,
        // Counts each packet and releases it at once: for a stream nothing
        // plays (audio), whose packets would otherwise pile up for the whole run.
        CountOnly,
    };

    explicit PacketQueue(Storage storage = Storage::KeepPackets);
    ~PacketQueue();
    PacketQueue(const PacketQueue&) = delete;
    PacketQueue& operator=(const PacketQueue&) = delete;

    // Takes over the packet's data; the caller's packet is left blank.
    void Put(AVPacket* packet);
    void Flush();

    // The oldest packet, still queued; null when empty. Only the thread that
    // removes packets may use it, until it calls RemoveFirst.
    AVPacket* PeekFirst();
    void RemoveFirst();

    int GetCount() const { return m_nCount; }
    // Packet data held; always 0 for CountOnly.
    long long GetBytes() const { return m_nBytes; }
    int GetClock() const { return m_nClock; }
    void SetClock(int clock) { m_nClock = clock; }

    // Also guards whatever the consumer of this queue shares with other threads.
    SDL_mutex* GetMutex() const { return m_pMutex; }

private:
    struct PacketQueueNode
    {
        AVPacket* pPacket;
        PacketQueueNode* pNext;
    };

    PacketQueueNode* m_pFirst = nullptr;
    PacketQueueNode* m_pLast = nullptr;
    SDL_mutex* m_pMutex;
    std::atomic<int> m_nCount{0};
    std::atomic<long long> m_nBytes{0};
    std::atomic<int> m_nClock{0};
    const Storage m_storage;
};

// Holds an SDL mutex for one scope.
class SdlMutexLock
{
public:
    explicit SdlMutexLock(SDL_mutex* mutex);
    ~SdlMutexLock();
    SdlMutexLock(const SdlMutexLock&) = delete;
    SdlMutexLock& operator=(const SdlMutexLock&) = delete;

private:
    SDL_mutex* m_pMutex;
};
