/*
 * Runs one function on a thread started with _beginthreadex and owns the thread's handle until it
 * is joined. Start moves the function to the heap and hands it to the thread entry, which deletes
 * it after running; the object keeps only the handle. Join, the destructor and
 * JoinServingSentMessages wait for the handle and close it in Release, after which Start may run a
 * new thread.
 */
#include "platform/framework/WorkerThread.h"

#include <memory>
#include <process.h>

namespace
{
unsigned __stdcall RunWork(void* argument)
{
    // Takes ownership of the copy Start allocated, so it is freed when the work returns.
    std::unique_ptr<std::function<void()>> work(static_cast<std::function<void()>*>(argument));
    (*work)();
    return 0;
}
} // namespace

CWorkerThread::~CWorkerThread()
{
    Join();
}

bool CWorkerThread::Start(std::function<void()> work)
{
    // Refuses an empty function, and any Start while a handle is held, even for a finished thread
    // that has not been joined yet.
    if (m_thread || !work)
        return false;
    auto* owned = new std::function<void()>(std::move(work));
    uintptr_t handle = _beginthreadex(nullptr, 0, &RunWork, owned, 0, nullptr);
    if (!handle)
    {
        // No thread will run, so the copy is freed here rather than in RunWork.
        delete owned;
        return false;
    }
    m_thread = reinterpret_cast<HANDLE>(handle);
    return true;
}

bool CWorkerThread::IsFinished() const
{
    // A zero timeout only polls whether the handle is signalled.
    return !m_thread || WaitForSingleObject(m_thread, 0) == WAIT_OBJECT_0;
}

void CWorkerThread::Join()
{
    if (!m_thread)
        return;
    WaitForSingleObject(m_thread, INFINITE);
    Release();
}

bool CWorkerThread::JoinServingSentMessages(DWORD timeoutMs)
{
    if (!m_thread)
        return true;
    // Unsigned subtraction keeps the elapsed time right even when GetTickCount wraps.
    const DWORD start = GetTickCount();
    for (;;)
    {
        DWORD wait = INFINITE;
        if (timeoutMs != INFINITE)
        {
            DWORD elapsed = GetTickCount() - start;
            // With timeoutMs 1000 and 300 ms elapsed, the wait is up to 700 ms. Once the elapsed
            // time reaches the timeout, the wait is 0, which is a final poll.
            wait = elapsed >= timeoutMs ? 0 : timeoutMs - elapsed;
        }
        // Wakes when the thread ends (WAIT_OBJECT_0) or when another thread sends a message
        // (WAIT_OBJECT_0 + 1); posted messages do not wake it.
        DWORD result = MsgWaitForMultipleObjects(1, &m_thread, FALSE, wait, QS_SENDMESSAGE);
        if (result == WAIT_OBJECT_0)
        {
            Release();
            return true;
        }
        if (result != WAIT_OBJECT_0 + 1)
            return false; // timeout or failure
        MSG msg;
        PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE); // runs the sent messages
    }
}

void CWorkerThread::Release()
{
    // After this, IsStarted is false and Start accepts new work.
    CloseHandle(m_thread);
    m_thread = nullptr;
}
