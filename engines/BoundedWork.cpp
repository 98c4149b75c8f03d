/*
 * Runs a piece of work on a thread of its own, waits for it no longer than a bound, and keeps one
 * process-wide count of work that was left running, per source. Run first checks HasRoom, then
 * starts a thread that shares a WorkState with the caller and waits through Wait. When the work
 * ended it joins the thread; otherwise it marks the state abandoned and counts the work through
 * Abandoned, and the work's thread calls Ended itself once it returns. The registry's mutex guards
 * the counts, and each WorkState's mutex guards the finished and abandoned flags, so the two sides
 * agree on who closes the count. SourceOf turns a name into the key the counts use: a lowercased
 * web host, share or drive.
 */
#include "engines/BoundedWork.h"

#include "engines/WebAddress.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace
{

// What the registry keeps for one source.
struct Source
{
    // Never zero while the entry is in the map: Ended erases the entry when the count drops to
    // zero.
    int nRunning = 0;
    BoundedWork::Clock::time_point lastLeft; // when work was last left to end alone
};

// Abandoned work may end while the process exits, after its statics were
// destroyed: the count is made once and never destroyed.
struct Registry
{
    std::mutex lock;
    // Abandoned creates entries and Ended erases them, so a source that is missing here has no
    // work running.
    std::map<std::wstring, Source> running; // only sources with work running
    // The sum of nRunning over all entries.
    int nTotal = 0;
};

Registry& TheRegistry()
{
    // The pointer is never deleted, so the registry outlives every static destructor; a
    // function-local static is set up once, even when several threads call this.
    static Registry* const s_pRegistry = new Registry;
    return *s_pRegistry;
}

// text is a copy, so MakeLower changes only the copy.
std::wstring Lower(CString text)
{
    return text.MakeLower().GetString();
}

// How often Wait wakes to ask giveUp even when nothing notifies it.
constexpr auto kGiveUpInterval = std::chrono::milliseconds(15);

// What the waiting caller and the work's thread share; it lives as long as
// either side needs it.
struct WorkState
{
    std::mutex lock;
    std::condition_variable finishedChanged;
    // Set by the work's thread once the work returned; read and written only under lock.
    bool bFinished = false;
    // Set by the waiting caller when it goes on without the work; the thread reads it under the
    // same lock to learn whether it must call Ended.
    bool bAbandoned = false;
    std::wstring source;
};

// "server\share" of "server\share\rest", or all of it.
CString ShareOf(const CString& rest)
{
    // "srv\share\dir\f" gives "srv\share"; "srv" and "srv\share" come back whole.
    const int nServerEnd = rest.Find(L'\\');
    if (nServerEnd < 0)
        return rest;
    const int nShareEnd = rest.Find(L'\\', nServerEnd + 1);
    return nShareEnd < 0 ? rest : rest.Left(nShareEnd);
}

// The host of "scheme://user@host:port/path", or of "scheme:host:port/path".
CString WebHostOf(const CString& address)
{
    const int nSchemeEnd = address.Find(L':');
    CString rest = address.Mid(nSchemeEnd + 1);
    while (rest.Left(1) == L"/")
        rest = rest.Mid(1);
    const int nPathStart = rest.FindOneOf(L"/?#");
    CString host = nPathStart < 0 ? rest : rest.Left(nPathStart);
    const int nAt = host.ReverseFind(L'@');
    if (nAt >= 0)
        host = host.Mid(nAt + 1);
    if (host.Left(1) == L"[")
    {
        const int nClose = host.Find(L']');
        return nClose < 0 ? host : host.Left(nClose + 1);
    }
    const int nPort = host.Find(L':');
    return nPort < 0 ? host : host.Left(nPort);
}

} // namespace

// "file:" is dropped and slashes become backslashes before GetFullPathNameW, so a relative name
// maps to the drive it resolves to. "\\?\UNC\Srv\Share\a" gives "\\srv\share", "D:\x" gives "d:";
// anything else is the whole lowercased path.
std::wstring BoundedWork::SourceOf(const CString& name)
{
    if (IsWebAddress(name))
        return L"web:" + Lower(WebHostOf(name));
    CString path = name;
    if (path.Left(5).CompareNoCase(L"file:") == 0)
        path = path.Mid(5);
    path.Replace(L'/', L'\\');
    wchar_t full[MAX_PATH * 4];
    const DWORD nLength = ::GetFullPathNameW(path, static_cast<DWORD>(std::size(full)), full, nullptr);
    // A return of zero is a failure, and one at least the buffer's size is the length needed
    // rather than a filled buffer: in both cases the name stays as it was.
    if (nLength > 0 && nLength < std::size(full))
        path = full;
    if (path.Left(8).CompareNoCase(L"\\\\?\\UNC\\") == 0)
        return L"\\\\" + Lower(ShareOf(path.Mid(8)));
    // "\\?\C:\x" and "\\.\C:\x" both go on as "C:\x" and end as the drive.
    if (path.Left(4) == L"\\\\?\\" || path.Left(4) == L"\\\\.\\")
        path = path.Mid(4);
    if (path.Left(2) == L"\\\\")
        return L"\\\\" + Lower(ShareOf(path.Mid(2)));
    if (path.GetLength() >= 2 && path[1] == L':')
        return Lower(path.Left(2));
    return Lower(path);
}

bool BoundedWork::HasRoom(const std::wstring& source)
{
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.lock);
    const auto found = registry.running.find(source);
    // Both caps must hold: fewer than kMaxInAll in all, and fewer than kMaxPerSource on this
    // source; a source with no entry counts as zero.
    return registry.nTotal < kMaxInAll && (found == registry.running.end() || found->second.nRunning < kMaxPerSource);
}

bool BoundedWork::MayAsk(const std::wstring& source)
{
    if (!HasRoom(source))
        return false;
    // Web work that is given up is told to stop and soon ends: an address
    // is held to the web's own bounds, not to its host's last one.
    if (source.compare(0, 4, L"web:") == 0)
        return true;
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.lock);
    const auto found = registry.running.find(source);
    // A drive or share is refused only while work on it that was left less than kLatelyMs ago
    // still runs; once all of it ended, the entry is gone and it passes again.
    return found == registry.running.end() ||
           Clock::now() - found->second.lastLeft >= std::chrono::milliseconds(kLatelyMs);
}

void BoundedWork::Abandoned(const std::wstring& source)
{
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.lock);
    // operator[] makes the entry with a zero count on first use.
    Source& entry = registry.running[source];
    ++entry.nRunning;
    entry.lastLeft = Clock::now();
    ++registry.nTotal;
}

void BoundedWork::Ended(const std::wstring& source)
{
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.lock);
    const auto found = registry.running.find(source);
    // An Ended for a source without running work changes nothing, so the counts never go below
    // zero.
    if (found == registry.running.end())
        return;
    if (--found->second.nRunning == 0)
        registry.running.erase(found);
    --registry.nTotal;
}

int BoundedWork::Running()
{
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.lock);
    return registry.nTotal;
}

int BoundedWork::Running(const std::wstring& source)
{
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.lock);
    const auto found = registry.running.find(source);
    return found == registry.running.end() ? 0 : found->second.nRunning;
}

BoundedWork::Outcome BoundedWork::Wait(std::unique_lock<std::mutex>& lock, std::condition_variable& changed,
                                       const std::function<bool()>& isDone,
                                       const std::function<Clock::time_point()>& deadline,
                                       const std::function<bool()>& giveUp)
{
    for (;;)
    {
        if (isDone())
            return Outcome::Done;
        const Clock::time_point until = deadline();
        const Clock::time_point now = Clock::now();
        if (now >= until)
            return Outcome::TimedOut;
        // The predicate form waits again after a spurious wake; the wake comes at the deadline or
        // after kGiveUpInterval, whichever is first.
        changed.wait_until(lock, std::min(now + kGiveUpInterval, until), isDone);
        if (isDone())
            return Outcome::Done;
        if (!giveUp)
            continue;
        // Asked without the lock: the work must be able to go on meanwhile.
        lock.unlock();
        const bool bGiveUp = giveUp();
        lock.lock();
        if (bGiveUp)
            return Outcome::GivenUp;
    }
}

BoundedWork::Outcome BoundedWork::Run(const std::wstring& source, DWORD nTimeoutMs, const std::function<bool()>& giveUp,
                                      std::function<void()> work)
{
    // The work is not called at all then.
    if (!HasRoom(source))
        return Outcome::NoRoom;
    // Shared with the thread, so the state outlives this call when the thread is detached.
    auto state = std::make_shared<WorkState>();
    state->source = source;
    std::thread thread;
    try
    {
        thread = std::thread([state, work = std::move(work)] {
            work();
            bool bAbandoned;
            {
                std::lock_guard<std::mutex> lock(state->lock);
                state->bFinished = true;
                bAbandoned = state->bAbandoned;
            }
            state->finishedChanged.notify_all();
            if (bAbandoned)
                Ended(state->source);
        });
    }
    catch (const std::system_error&)
    {
        return Outcome::NoRoom;
    }

    const Clock::time_point until = Clock::now() + std::chrono::milliseconds(nTimeoutMs);
    std::unique_lock<std::mutex> lock(state->lock);
    // The deadline is fixed here, so the lambda hands back the same time at every wake.
    const Outcome outcome = Wait(
        lock, state->finishedChanged, [&] { return state->bFinished; }, [until] { return until; }, giveUp);
    // Checked under the lock whatever Wait returned: work that ended in the meantime is joined,
    // not counted, and the outcome (GivenUp, say) stands.
    if (state->bFinished)
    {
        lock.unlock();
        thread.join();
        return outcome;
    }
    state->bAbandoned = true;
    // Counted before the lock is released, so the thread, which reads bAbandoned under that lock,
    // can call Ended only after this increment.
    Abandoned(source);
    lock.unlock();
    // A std::thread still joinable when destroyed ends the process; detaching lets the work finish
    // alone.
    thread.detach();
    return outcome;
}
