/*
 * A singly linked first-in, first-out list of packet nodes, guarded by an SDL mutex. Put appends
 * at m_pLast, PeekFirst and RemoveFirst work at m_pFirst, and Flush empties the list, each keeping
 * the atomic count and byte total in step under the lock. In CountOnly mode no node is ever made,
 * so the list stays empty and only the count grows. SdlMutexLock does the scoped locking and takes
 * no lock when the mutex is null.
 */
#include "engines/PacketQueue.h"

#include <new>

extern "C" {
#include <libavcodec/avcodec.h>
}
#include <SDL.h>

PacketQueue::PacketQueue(Storage storage)
    : m_pMutex(SDL_CreateMutex()),
      m_storage(storage)
{
}

PacketQueue::~PacketQueue()
{
    // Packets are freed while the mutex still exists, since Flush locks it.
    Flush();
    if (m_pMutex)
        SDL_DestroyMutex(m_pMutex);
}

void PacketQueue::Put(AVPacket* packet)
{
    if (m_storage == Storage::CountOnly)
    {
        av_packet_unref(packet);
        ++m_nCount;
        return;
    }

    // A packet that cannot be stored is dropped, as if it had never been read.
    PacketQueueNode* node = new (std::nothrow) PacketQueueNode{av_packet_alloc(), nullptr};
    // av_packet_make_refcounted gives the packet data of its own, so moving it into the node
    // leaves nothing tied to the reader's buffers.
    if (!node || !node->pPacket || av_packet_make_refcounted(packet) < 0)
    {
        if (node)
            av_packet_free(&node->pPacket);
        delete node;
        av_packet_unref(packet);
        return;
    }
    av_packet_move_ref(node->pPacket, packet);

    // The node is built outside the lock; only the linking and the totals need it.
    SdlMutexLock lock(m_pMutex);
    if (m_pLast)
        m_pLast->pNext = node;
    else
        m_pFirst = node;
    m_pLast = node;
    ++m_nCount;
    // Only payload size is counted, so GetBytes excludes node and packet overhead.
    m_nBytes += node->pPacket->size;
}

void PacketQueue::Flush()
{
    SdlMutexLock lock(m_pMutex);
    for (PacketQueueNode* node = m_pFirst; node;)
    {
        PacketQueueNode* next = node->pNext;
        av_packet_free(&node->pPacket);
        delete node;
        node = next;
    }
    m_pFirst = m_pLast = nullptr;
    m_nCount = 0;
    m_nBytes = 0;
}

AVPacket* PacketQueue::PeekFirst()
{
    SdlMutexLock lock(m_pMutex);
    return m_pFirst ? m_pFirst->pPacket : nullptr;
}

void PacketQueue::RemoveFirst()
{
    PacketQueueNode* node;
    {
        SdlMutexLock lock(m_pMutex);
        node = m_pFirst;
        if (!node)
            return;
        m_pFirst = node->pNext;
        if (!m_pFirst)
            m_pLast = nullptr;
        --m_nCount;
        // Subtracts the same size Put added, so the total returns to 0 when the list empties.
        m_nBytes -= node->pPacket->size;
    }
    // The node is already unlinked, so it can be freed after the lock is released.
    av_packet_free(&node->pPacket);
    delete node;
}

SdlMutexLock::SdlMutexLock(SDL_mutex* mutex)
    : m_pMutex(mutex)
{
    if (m_pMutex)
        SDL_mutexP(m_pMutex);
}

SdlMutexLock::~SdlMutexLock()
{
    if (m_pMutex)
        SDL_mutexV(m_pMutex);
}
