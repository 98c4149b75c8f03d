/*
 * Installs a name-lookup hook for the object's life: a name ending in ".blocked.test" counts a
 * start, blocks its thread on a manual-reset event and then fails, while other names go on as
 * usual. The destructor sets the event, polls lumetra_pending_lookups for at most 500 rounds of 10
 * ms, then removes the hook.
 */
#include <winsock2.h>

#include "tests/support/BlockedNames.h"

#include "platform/nettrust/NameLookupHook.h"
#include "platform/nettrust/NetTrust.h"

namespace
{

const char kBlockedDomain[] = ".blocked.test";

bool EndsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

} // namespace

BlockedNames::BlockedNames()
    : m_pState(std::make_shared<State>())
{
    // Manual reset, so one SetEvent frees every held lookup, including ones that start later.
    m_pState->hRelease = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::shared_ptr<State> state = m_pState;
    // The hook holds its own share of State, so the event and counter outlive the object for
    // threads still inside it.
    SetNameLookupHookForTests([state](const std::string& host) {
        if (!EndsWith(host, kBlockedDomain))
            return true;
        ++state->nStarted;
        ::WaitForSingleObject(state->hRelease, INFINITE);
        return false;
    });
}

BlockedNames::~BlockedNames()
{
    ::SetEvent(m_pState->hRelease);
    // The held threads end at once now.
    for (int i = 0; i < 500 && lumetra_pending_lookups() > 0; ++i)
        ::Sleep(10);
    SetNameLookupHookForTests(nullptr);
}

int BlockedNames::StartedWhenAtLeast(int n) const
{
    const ULONGLONG deadline = ::GetTickCount64() + 20000;
    while (Started() < n && ::GetTickCount64() < deadline)
        ::Sleep(10);
    return Started();
}

std::string BlockedNames::Name(const std::string& name)
{
    return name + kBlockedDomain;
}
