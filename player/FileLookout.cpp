#include "player/FileLookout.h"

#include "player/Playlist.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <iterator>
#include <mutex>
#include <system_error>
#include <vector>

namespace
{

// How often the waiting walk is asked whether it gives up.
constexpr auto kGiveUpInterval = std::chrono::milliseconds(15);

constexpr size_t kFirstBatch = 64;
constexpr size_t kMaxBatch = 4096;
constexpr size_t kNone = static_cast<size_t>(-1);

} // namespace

// What the walk and the looking thread share; it outlives a walk that left
// the thread inside a look.
struct FileLookout::Shared
{
    explicit Shared(MissingFileTest test)
        : isMissing(test)
    {
    }

    const MissingFileTest isMissing;
    std::mutex lock;
    std::condition_variable changed;
    // The names from the thread's first position on, in the walk's order.
    std::vector<CString> names;
    size_t nLooked = 0;
    // A name worth opening: the thread looks no further until the walk asks
    // again, so that nothing is looked at while the entry opens.
    size_t nFound = kNone;
    bool bLooking = false;
    bool bStop = false;
    bool bLeftAlone = false;
};

std::atomic<int> FileLookout::s_nStuckLooks{0};

FileLookout::FileLookout(MissingFileTest isMissing)
    : m_isMissing(isMissing),
      m_nBatch(kFirstBatch)
{
}

FileLookout::~FileLookout()
{
    Stop();
}

void FileLookout::Run(std::shared_ptr<Shared> shared)
{
    std::unique_lock<std::mutex> lock(shared->lock);
    for (;;)
    {
        shared->changed.wait(
            lock, [&] { return shared->bStop || (shared->nFound == kNone && shared->nLooked < shared->names.size()); });
        if (shared->bStop)
            break;
        const CString name = shared->names[shared->nLooked];
        shared->bLooking = true;
        lock.unlock();
        const bool bMissing = shared->isMissing(name);
        lock.lock();
        shared->bLooking = false;
        if (shared->bStop)
            break;
        if (!bMissing)
            shared->nFound = shared->nLooked;
        ++shared->nLooked;
        // The walk waits only for a name worth opening or for more names:
        // a run of missing files costs it one wake.
        if (!bMissing || shared->nLooked == shared->names.size())
            shared->changed.notify_all();
    }
    if (shared->bLeftAlone)
        --s_nStuckLooks;
}

bool FileLookout::Start(int nFrom)
{
    if (s_nStuckLooks >= kMaxStuckLooks)
        return false;
    auto shared = std::make_shared<Shared>(m_isMissing);
    try
    {
        m_thread = std::thread(Run, shared);
    }
    catch (const std::system_error&)
    {
        return false;
    }
    m_pShared = shared;
    m_nFirst = nFrom;
    m_nNext = nFrom;
    m_nBatch = kFirstBatch;
    return true;
}

void FileLookout::Stop()
{
    if (!m_pShared)
        return;
    bool bLooking = false;
    {
        std::lock_guard<std::mutex> lock(m_pShared->lock);
        m_pShared->bStop = true;
        bLooking = m_pShared->bLooking;
        if (bLooking)
        {
            m_pShared->bLeftAlone = true;
            ++s_nStuckLooks;
        }
    }
    m_pShared->changed.notify_all();
    if (bLooking)
        m_thread.detach();
    else
        m_thread.join();
    m_pShared.reset();
}

int FileLookout::FindNextToOpen(const CPlaylist& playlist, int nFrom, int nLast, const std::function<bool()>& giveUp)
{
    if (nFrom > nLast)
        return nFrom;
    // A walk that does not go on where the last answer left off starts afresh.
    if (m_pShared && nFrom != m_nNext)
        Stop();
    if (!m_pShared && !Start(nFrom))
        return nFrom;

    const std::shared_ptr<Shared> shared = m_pShared;
    std::unique_lock<std::mutex> lock(shared->lock);
    if (shared->nFound != kNone)
    {
        shared->nFound = kNone;
        shared->changed.notify_all();
    }
    size_t nLookedBefore = shared->nLooked;
    auto lastAnswer = std::chrono::steady_clock::now();
    for (;;)
    {
        if (shared->nFound != kNone)
        {
            // The entry may run a message loop as it opens, in which the
            // playlist may change: the names after it are copied afresh.
            shared->names.resize(shared->nFound + 1);
            m_nBatch = kFirstBatch;
            m_nNext = m_nFirst + static_cast<int>(shared->nFound) + 1;
            return m_nNext - 1;
        }
        const int nGivenEnd = m_nFirst + static_cast<int>(shared->names.size());
        if (shared->nLooked == shared->names.size())
        {
            if (nGivenEnd > nLast)
            {
                m_nNext = nLast + 1;
                return m_nNext;
            }
            // Copied without the lock: the thread has nothing to look at meanwhile.
            lock.unlock();
            std::vector<CString> batch;
            const int nEnd =
                static_cast<int>(std::min<long long>(nLast + 1LL, nGivenEnd + static_cast<long long>(m_nBatch)));
            batch.reserve(static_cast<size_t>(nEnd - nGivenEnd));
            for (int n = nGivenEnd; n < nEnd; ++n)
                batch.push_back(playlist.GetPath(n));
            m_nBatch = std::min(m_nBatch * 2, kMaxBatch);
            lock.lock();
            shared->names.insert(shared->names.end(), std::make_move_iterator(batch.begin()),
                                 std::make_move_iterator(batch.end()));
            shared->changed.notify_all();
            continue;
        }
        if (shared->changed.wait_for(lock, kGiveUpInterval, [&] {
                return shared->nFound != kNone || shared->nLooked == shared->names.size();
            }))
            continue;
        // Only a look that the system holds counts, not a thread that waits
        // to be run on a busy machine.
        const auto now = std::chrono::steady_clock::now();
        if (shared->nLooked != nLookedBefore || !shared->bLooking)
        {
            nLookedBefore = shared->nLooked;
            lastAnswer = now;
        }
        else if (now - lastAnswer >= std::chrono::milliseconds(kAnswerMs))
        {
            // The disk does not answer: the entry goes to the engine, and the
            // looks start afresh after it.
            const int nPosition = m_nFirst + static_cast<int>(shared->nLooked);
            lock.unlock();
            Stop();
            return nPosition;
        }
        // Asked without the lock: the looks go on meanwhile.
        lock.unlock();
        const bool bGiveUp = giveUp && giveUp();
        lock.lock();
        if (bGiveUp)
            return 0;
    }
}
