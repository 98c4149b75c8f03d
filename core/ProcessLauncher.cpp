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
        if (!::ShellExecuteExW(&info) || !info.hProcess)
            return false;
        ::WaitForSingleObject(info.hProcess, INFINITE);
        ::CloseHandle(info.hProcess);
        return true;
    }
};

CShellProcessLauncher g_shellLauncher;
CProcessLauncher* g_pLauncher = &g_shellLauncher;

} // namespace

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
