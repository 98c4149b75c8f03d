/*
 * Counts the threads owned by the current process by walking a system-wide thread snapshot, which
 * lists every process's threads, so each entry is filtered by its owner's process id.
 */
#include "tests/support/ProcessThreads.h"

#include <windows.h>
#include <tlhelp32.h>

int ThreadsOfThisProcess()
{
    int threads = 0;
    const HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    THREADENTRY32 entry = {};
    entry.dwSize = sizeof entry;
    for (BOOL more = ::Thread32First(snapshot, &entry); more; more = ::Thread32Next(snapshot, &entry))
    {
        if (entry.th32OwnerProcessID == ::GetCurrentProcessId())
            ++threads;
    }
    ::CloseHandle(snapshot);
    return threads;
}
