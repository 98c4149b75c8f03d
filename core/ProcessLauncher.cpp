/*
 * Provides a process-wide launcher pointer that starts at a ShellExecuteEx-based implementation
 * and can be swapped with Replace, so Current always returns a usable launcher. The elevated start
 * waits through WaitServingMessages, which keeps this thread's messages flowing during the wait.
 */
#include "core/ProcessLauncher.h"

#include <shellapi.h>

namespace
{

class CShellProcessLauncher : public CProcessLauncher
{
public:
    bool RunElevatedAndWait(const CString& program, const CString& parameters) override
    {
        SHELLEXECUTEINFOW info = {};
        info.cbSize = sizeof(info);
        info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_DDEWAIT | SEE_MASK_FLAG_NO_UI;
        info.lpVerb = L"runas";
        info.lpFile = program;
        info.lpParameters = parameters;
        info.nShow = SW_SHOWNORMAL;
        // Success with a null hProcess leaves nothing to wait for, and that counts as not started.
        if (!::ShellExecuteExW(&info) || !info.hProcess)
            return false;
        // At the bound the caller goes on as after a declined prompt; what
        // the elevated program did is read from the registry afterwards.
        WaitServingMessages(info.hProcess, kElevatedWaitMs);
        ::CloseHandle(info.hProcess);
        return true;
    }
};

CShellProcessLauncher g_shellLauncher;
CProcessLauncher* g_pLauncher = &g_shellLauncher;

} // namespace

bool WaitServingMessages(HANDLE handle, DWORD timeoutMs)
{
    const DWORD start = ::GetTickCount();
    for (;;)
    {
        // Unsigned subtraction keeps elapsed right when GetTickCount wraps. Once the bound has
        // passed, the wait is 0, a last poll; with 300000 ms and 299990 elapsed, 10 ms are left.
        const DWORD elapsed = ::GetTickCount() - start;
        const DWORD wait = elapsed >= timeoutMs ? 0 : timeoutMs - elapsed;
        const DWORD result = ::MsgWaitForMultipleObjects(1, &handle, FALSE, wait, QS_ALLINPUT);
        if (result == WAIT_OBJECT_0)
            return true;
        // WAIT_OBJECT_0 + 1 means input arrived; a timeout or a failure ends the wait as false.
        if (result != WAIT_OBJECT_0 + 1)
            return false;
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        {
            if (msg.message == WM_QUIT)
            {
                ::PostQuitMessage(static_cast<int>(msg.wParam));
                return false;
            }
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
    }
}

bool CProcessLauncher::StartProgram(const CString& program, const CString& parameters)
{
    SHELLEXECUTEINFOW info = {};
    info.cbSize = sizeof(info);
    info.fMask = SEE_MASK_FLAG_NO_UI;
    info.lpFile = program;
    info.lpParameters = parameters;
    info.nShow = SW_SHOWNORMAL;
    return ::ShellExecuteExW(&info) != FALSE;
}

CProcessLauncher& CProcessLauncher::Current()
{
    return *g_pLauncher;
}

CProcessLauncher* CProcessLauncher::Replace(CProcessLauncher* launcher)
{
    CProcessLauncher* previous = g_pLauncher;
    g_pLauncher = launcher ? launcher : &g_shellLauncher;
    return previous;
}
