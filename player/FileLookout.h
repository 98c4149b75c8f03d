#pragma once

#include <windows.h>

#include "player/FileEngineFactory.h"

#include <functional>
#include <memory>
#include <thread>

class CPlaylist;

// Looks at the disk ahead of the walk that opens playlist entries, so that a
// local file that is not there fails at the cost of that look, with no
// engine, window or thread made for it. The looks run on a thread of their
// own, one after another, and the walk waits only where it has caught up: a
// look at a share that stopped answering blocks as long as the system likes,
// and the window must not. A look that the system holds for
// DiskLook::kAnswerMs is left to end alone and counts against its place, as
// any abandoned work does; its entry goes to the engine, whose open is
// bounded, and the looks start afresh after it. A file on a place that
// stopped answering lately, or has too much work stuck, fails at once.
class FileLookout
{
public:
    explicit FileLookout(MissingFileTest isMissing);
    ~FileLookout();
    FileLookout(const FileLookout&) = delete;
    FileLookout& operator=(const FileLookout&) = delete;

    struct Next
    {
        // The first position from nFrom up to nLast whose entry is worth
        // opening: a web address, a file that is there, or one whose look
        // gave no answer. The entries before it fail at once. nLast + 1 when
        // all do; a position past nLast comes back as it is; 0 when giveUp
        // ended the wait.
        int nPosition;
        // The system held the entry's look, which was left to end alone.
        bool bLookHeld;
    };
    // giveUp is asked every 15 ms while the walk waits.
    Next FindNextToOpen(const CPlaylist& playlist, int nFrom, int nLast, const std::function<bool()>& giveUp);

private:
    struct Shared;
    static void Run(std::shared_ptr<Shared> shared);
    bool Start(int nFrom);
    // Stops the thread, which is left to end alone when it is inside a look.
    void Stop();

    MissingFileTest m_isMissing;
    std::shared_ptr<Shared> m_pShared;
    std::thread m_thread;
    // The position of the thread's first name, and the one the walk asks
    // for next when it goes on where the last answer left off.
    int m_nFirst = 0;
    int m_nNext = 0;
    // Names are copied in growing batches: a list whose first entry plays
    // costs no copy of the rest.
    size_t m_nBatch;
};
