#include "platform/nettrust/HostName.h"
#include "platform/nettrust/NameLookupHook.h"
#include "platform/nettrust/NetTrust.h"

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

namespace
{

constexpr DWORD kGiveUpPollMs = 10;

// Lookups whose thread has not finished, their callers gone or not: in all,
// and per name. Made once and never destroyed: a lookup left to finish alone
// may end as the process quits, after the statics are gone.
struct PendingLookups
{
    SRWLOCK lock = SRWLOCK_INIT;
    long nAll = 0;
    std::map<std::string, long> perName;
};

PendingLookups& Pending()
{
    static PendingLookups* const s_pPending = new PendingLookups;
    return *s_pPending;
}

// The name a lookup is counted under: its ASCII form, in lower case and
// without the root's dot, so that every spelling of one name counts alike.
std::string CountedName(const std::string& ascii)
{
    std::string name = WithoutRootDot(ascii);
    for (char& c : name)
    {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return name;
}

bool TakeSlot(const std::string& name)
{
    PendingLookups& pending = Pending();
    ::AcquireSRWLockExclusive(&pending.lock);
    long& nOfName = pending.perName[name];
    const bool bRoom = pending.nAll < LUMETRA_MAX_PENDING_LOOKUPS && nOfName < LUMETRA_MAX_PENDING_LOOKUPS_PER_NAME;
    if (bRoom)
    {
        ++pending.nAll;
        ++nOfName;
    }
    else if (nOfName == 0)
    {
        pending.perName.erase(name);
    }
    ::ReleaseSRWLockExclusive(&pending.lock);
    return bRoom;
}

void ReleaseSlot(const std::string& name)
{
    PendingLookups& pending = Pending();
    ::AcquireSRWLockExclusive(&pending.lock);
    --pending.nAll;
    const auto found = pending.perName.find(name);
    if (found != pending.perName.end() && --found->second <= 0)
        pending.perName.erase(found);
    ::ReleaseSRWLockExclusive(&pending.lock);
}

SRWLOCK g_hookLock = SRWLOCK_INIT;
std::shared_ptr<const NameLookupHook> g_pHook;

// One lookup, shared by its caller and its thread; whichever lets go last
// frees it.
struct Lookup
{
    std::string node;
    std::string countedAs;
    std::string service;
    bool bHasService = false;
    addrinfo hints = {};
    std::shared_ptr<const NameLookupHook> pHook;
    HANDLE hDone = nullptr;
    int nError = 0;
    addrinfo* pResult = nullptr;
    std::atomic<int> nRefs{2};

    ~Lookup()
    {
        if (pResult)
            ::freeaddrinfo(pResult);
        if (hDone)
            ::CloseHandle(hDone);
    }
};

void Release(Lookup* lookup)
{
    if (--lookup->nRefs == 0)
        delete lookup;
}

void Run(Lookup* lookup)
{
    WSADATA data;
    const bool bStarted = ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
    addrinfo* result = nullptr;
    int error = EAI_FAIL;
    if (bStarted && (!lookup->pHook || (*lookup->pHook)(lookup->node)))
        error = ::getaddrinfo(lookup->node.c_str(), lookup->bHasService ? lookup->service.c_str() : nullptr,
                              &lookup->hints, &result);
    lookup->nError = error;
    lookup->pResult = result;
    // The slot is free before the caller hears of the answer.
    ReleaseSlot(lookup->countedAs);
    ::SetEvent(lookup->hDone);
    Release(lookup);
    if (bStarted)
        ::WSACleanup();
}

int Direct(const char* node, const char* service, const addrinfo* hints, addrinfo** res, int* gai_error)
{
    const int error = ::getaddrinfo(node, service, hints, res);
    if (error == 0)
        return LUMETRA_LOOKUP_OK;
    *res = nullptr;
    *gai_error = error;
    return LUMETRA_LOOKUP_FAILED;
}

int LookUp(const char* node, const char* service, const addrinfo* hints, addrinfo** res, int* gai_error,
           lumetra_give_up_fn give_up, void* opaque)
{
    if (give_up && give_up(opaque))
        return LUMETRA_LOOKUP_GIVEN_UP;
    // No name server for a local address, nor for a caller who asks for an
    // address written as such.
    if (!node || (hints && (hints->ai_flags & AI_NUMERICHOST)))
        return Direct(node, service, hints, res, gai_error);
    const addrinfo asked = hints ? *hints : addrinfo{};
    addrinfo numeric = asked;
    numeric.ai_flags |= AI_NUMERICHOST;
    if (::getaddrinfo(node, service, &numeric, res) == 0)
        return LUMETRA_LOOKUP_OK;
    *res = nullptr;

    auto lookup = std::make_unique<Lookup>();
    // The resolver takes a name outside ASCII by its IDNA form; one that has
    // none is handed on as it is, for the resolver to refuse.
    if (!DnsFormOfName(node, lookup->node))
        lookup->node = node;
    lookup->countedAs = CountedName(lookup->node);
    if (!TakeSlot(lookup->countedAs))
    {
        *gai_error = EAI_AGAIN;
        return LUMETRA_LOOKUP_BUSY;
    }
    lookup->bHasService = service != nullptr;
    lookup->service = service ? service : "";
    lookup->hints = asked;
    ::AcquireSRWLockShared(&g_hookLock);
    lookup->pHook = g_pHook;
    ::ReleaseSRWLockShared(&g_hookLock);
    lookup->hDone = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    bool bStarted = false;
    if (lookup->hDone)
    {
        try
        {
            std::thread(Run, lookup.get()).detach();
            bStarted = true;
        }
        catch (const std::system_error&)
        {
        }
    }
    if (!bStarted)
    {
        ReleaseSlot(lookup->countedAs);
        *gai_error = EAI_AGAIN;
        return LUMETRA_LOOKUP_FAILED;
    }
    Lookup* shared = lookup.release();

    while (::WaitForSingleObject(shared->hDone, give_up ? kGiveUpPollMs : INFINITE) != WAIT_OBJECT_0)
    {
        if (!give_up || give_up(opaque))
        {
            Release(shared);
            return LUMETRA_LOOKUP_GIVEN_UP;
        }
    }
    int result = LUMETRA_LOOKUP_OK;
    if (shared->nError != 0)
    {
        *gai_error = shared->nError;
        result = LUMETRA_LOOKUP_FAILED;
    }
    *res = std::exchange(shared->pResult, nullptr);
    Release(shared);
    return result;
}

} // namespace

extern "C" int lumetra_getaddrinfo(const char* node, const char* service, const struct addrinfo* hints,
                                   struct addrinfo** res, int* gai_error, lumetra_give_up_fn give_up, void* opaque)
{
    *res = nullptr;
    *gai_error = 0;
    WSADATA data;
    if (::WSAStartup(MAKEWORD(2, 2), &data) != 0)
    {
        *gai_error = EAI_FAIL;
        return LUMETRA_LOOKUP_FAILED;
    }
    const int result = LookUp(node, service, hints, res, gai_error, give_up, opaque);
    ::WSACleanup();
    return result;
}

extern "C" int lumetra_pending_lookups(void)
{
    PendingLookups& pending = Pending();
    ::AcquireSRWLockShared(&pending.lock);
    const long nPending = pending.nAll;
    ::ReleaseSRWLockShared(&pending.lock);
    return static_cast<int>(nPending);
}

void SetNameLookupHookForTests(NameLookupHook hook)
{
    auto pHook = hook ? std::make_shared<const NameLookupHook>(std::move(hook)) : nullptr;
    ::AcquireSRWLockExclusive(&g_hookLock);
    g_pHook.swap(pHook);
    ::ReleaseSRWLockExclusive(&g_hookLock);
}
