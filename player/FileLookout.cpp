#include "player/FileLookout.h"

#include "engines/BoundedWork.h"
#include "engines/WebAddress.h"
#include "player/DiskLook.h"
#include "player/Playlist.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <iterator>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

namespace
{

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
    // The place of the name being looked at, which a look left alone counts against.
    std::wstring lookingPlace;
    bool bStop = false;
    bool bLeftAlone = false;
};

FileLookout::FileLookout(MissingFileTest isMissing)
    : m_isMissing(isMissing),
      m_nBatch(kFirstBatch)
{
}

FileLookout::~FileLookout()
{
    Stop();
}

// A name on a place that stopped answering, or that has too much work stuck
// there already, is not looked at: it fails at once, as a missing one does.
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
        const bool bLocal = !name.IsEmpty() && !IsWebAddress(name);
        shared->lookingPlace = bLocal ? BoundedWork::SourceOf(name) : std::wstring();
        const bool bAnswering = !bLocal || BoundedWork::MayAsk(shared->lookingPlace);
        shared->bLooking = bLocal && bAnswering;
        lock.unlock();
        const bool bMissing = !bAnswering || shared->isMissing(name);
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
        BoundedWork::Ended(shared->lookingPlace);
}

bool FileLookout::Start(int nFrom)
{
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
            BoundedWork::Abandoned(m_pShared->lookingPlace);
        }
    }
    m_pShared->changed.notify_all();
    if (bLooking)
        m_thread.detach();
    else
        m_thread.join();
    m_pShared.reset();
}

FileLookout::Next FileLookout::FindNextToOpen(const CPlaylist& playlist, int nFrom, int nLast,
                                              const std::function<bool()>& giveUp)
{
    if (nFrom > nLast)
        return {nFrom, false};
    // A walk that does not go on where the last answer left off starts afresh.
    if (m_pShared && nFrom != m_nNext)
        Stop();
    if (!m_pShared && !Start(nFrom))
        return {nFrom, false};

    const std::shared_ptr<Shared> shared = m_pShared;
    std::unique_lock<std::mutex> lock(shared->lock);
    if (shared->nFound != kNone)
    {
        shared->nFound = kNone;
        shared->changed.notify_all();
    }
    // Only a look that the system holds counts, not a thread that waits to
    // be run on a busy machine: the time runs from the last answer, or from
    // the moment the thread was last seen not looking.
    size_t nLookedBefore = shared->nLooked;
    auto lastAnswer = BoundedWork::Clock::now();
    const auto deadline = [&] {
        if (shared->nLooked != nLookedBefore || !shared->bLooking)
        {
            nLookedBefore = shared->nLooked;
            lastAnswer = BoundedWork::Clock::now();
        }
        return lastAnswer + std::chrono::milliseconds(DiskLook::kAnswerMs);
    };
    for (;;)
    {
        const BoundedWork::Outcome outcome = BoundedWork::Wait(
            lock, shared->changed, [&] { return shared->nFound != kNone || shared->nLooked == shared->names.size(); },
            deadline, giveUp);
        if (outcome == BoundedWork::Outcome::GivenUp)
            return {0, false};
        if (outcome == BoundedWork::Outcome::TimedOut)
        {
            // The disk does not answer: the entry goes to the engine, and the
            // looks start afresh after it.
            const int nPosition = m_nFirst + static_cast<int>(shared->nLooked);
            lock.unlock();
            Stop();
            return {nPosition, true};
        }
        if (shared->nFound != kNone)
        {
            // The entry may run a message loop as it opens, in which the
            // playlist may change: the names after it are copied afresh.
            shared->names.resize(shared->nFound + 1);
            m_nBatch = kFirstBatch;
            m_nNext = m_nFirst + static_cast<int>(shared->nFound) + 1;
            return {m_nNext - 1, false};
        }
        const int nGivenEnd = m_nFirst + static_cast<int>(shared->names.size());
        if (nGivenEnd > nLast)
        {
            m_nNext = nLast + 1;
            return {m_nNext, false};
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
    }
}
