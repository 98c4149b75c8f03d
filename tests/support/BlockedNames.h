#pragma once

#include <windows.h>

#include <atomic>
#include <memory>
#include <string>

// A name server that never answers the names under "blocked.test", for our
// fetches and FFmpeg's alike (through the lookup hook): each lookup of such
// a name holds its thread until the object goes, which then waits until
// those threads are gone. Other names are looked up as usual.
class BlockedNames
{
public:
    BlockedNames();
    ~BlockedNames();
    BlockedNames(const BlockedNames&) = delete;
    BlockedNames& operator=(const BlockedNames&) = delete;

    // "NAME.blocked.test".
    static std::string Name(const std::string& name);
    // Lookups of blocked names started so far: each on a thread of its own.
    int Started() const { return m_pState->nStarted; }
    // Started() once n lookups have started, or after 20 s: a busy machine
    // may start a lookup's thread well after its caller went on.
    int StartedWhenAtLeast(int n) const;

private:
    struct State
    {
        HANDLE hRelease = nullptr;
        std::atomic<int> nStarted{0};
        ~State() { ::CloseHandle(hRelease); }
    };
    std::shared_ptr<State> m_pState;
};
