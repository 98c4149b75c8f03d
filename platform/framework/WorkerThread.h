#pragma once

#include <windows.h>

#include <functional>

// One worker thread running a function. The object owns the thread: it is
// joined at the latest by the destructor, never left running detached.
class CWorkerThread
{
public:
    CWorkerThread() = default;
    ~CWorkerThread();
    CWorkerThread(const CWorkerThread&) = delete;
    CWorkerThread& operator=(const CWorkerThread&) = delete;

    // False when a thread is already running or could not be started.
    bool Start(std::function<void()> work);
    bool IsStarted() const { return m_thread != nullptr; }
    bool IsFinished() const; // true also when never started

    void Join();
    // Waits for the end of the thread while serving the messages other
    // threads send to this thread's windows, so a worker that updates the
    // user interface with SendMessage cannot deadlock the wait. True when
    // the thread ended (it is then joined), false on timeout.
    bool JoinServingSentMessages(DWORD timeoutMs = INFINITE);

private:
    void Release();

    HANDLE m_thread = nullptr;
};
