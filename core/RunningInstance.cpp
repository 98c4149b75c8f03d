/*
 * Finds the main window of an instance of the same program file that was already running, so that
 * a second start can hand over to it. FindRunningInstanceWindow walks all processes and keeps
 * those whose module base name matches this program's file name, together with their creation
 * times. ChooseHandOverInstance picks the earliest-started of them. FindInstanceWindow then walks
 * the top-level windows through MatchInstanceWindow, looking for that process's window of the
 * given class. The count out-parameter reports every matching process seen, the own one included.
 */
#include "core/RunningInstance.h"

#include <psapi.h>

#include "core/Allgemein.h"

namespace
{

// Creation time decides first and the process id only on a tie: (pid 900, t 100) starts before
// (pid 40, t 120), and at equal t pid 40 comes before pid 900.
bool StartsBefore(const CInstanceProcess& a, const CInstanceProcess& b)
{
    if (a.nCreationTime != b.nCreationTime)
        return a.nCreationTime < b.nCreationTime;
    return a.dwProcessId < b.dwProcessId;
}

bool ReadCreationTime(HANDLE process, ULONGLONG& creationTime)
{
    FILETIME created, exited, kernel, user;
    if (!::GetProcessTimes(process, &created, &exited, &kernel, &user))
        return false;
    // Joins the two 32-bit halves into one 64-bit tick count, so start times compare as plain
    // integers.
    creationTime = (static_cast<ULONGLONG>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
    return true;
}

struct CWindowSearch
{
    DWORD dwProcessId;
    const wchar_t* pszClassName;
    HWND hFound;
};

// Returning TRUE lets EnumWindows go on to the next window, and FALSE stops it, so the first
// matching window in enumeration order is kept.
BOOL CALLBACK MatchInstanceWindow(HWND window, LPARAM param)
{
    auto* search = reinterpret_cast<CWindowSearch*>(param);
    DWORD processId = 0;
    ::GetWindowThreadProcessId(window, &processId);
    if (processId != search->dwProcessId)
        return TRUE;

    wchar_t className[256] = {};
    ::GetClassNameW(window, className, 256);
    if (_wcsicmp(className, search->pszClassName) != 0)
        return TRUE;
    search->hFound = window;
    return FALSE;
}

} // namespace

const wchar_t kMainWindowClass[] = L"LumetraClass";

// Process ids are reused, so they only order instances that started at the
// same moment; comparing them first let a newer instance win.
DWORD ChooseHandOverInstance(const std::vector<CInstanceProcess>& instances, const CInstanceProcess& own)
{
    // Starting from the own entry means only an instance that starts strictly before it can win;
    // the own process is in the list too and is skipped. Example: own (pid 50, t 90) and another
    // (pid 80, t 90) tie on time, 80 is not below 50, so 0 is returned.
    const CInstanceProcess* earliest = &own;
    for (const CInstanceProcess& instance : instances)
    {
        if (instance.dwProcessId != own.dwProcessId && StartsBefore(instance, *earliest))
            earliest = &instance;
    }
    return earliest == &own ? 0 : earliest->dwProcessId;
}

HWND FindInstanceWindow(DWORD processId, const wchar_t* className)
{
    CWindowSearch search = {processId, className, nullptr};
    ::EnumWindows(MatchInstanceWindow, reinterpret_cast<LPARAM>(&search));
    return search.hFound;
}

HWND CAllgemein::FindRunningInstanceWindow(int& count)
{
    count = 0;
    const CString programName = GetFileName(GetModulePath());

    CInstanceProcess own = {::GetCurrentProcessId(), 0};
    if (!ReadCreationTime(::GetCurrentProcess(), own.nCreationTime))
        return nullptr;

    std::vector<DWORD> processIds(20000);
    DWORD bytes = 0;
    if (!::EnumProcesses(processIds.data(), static_cast<DWORD>(processIds.size() * sizeof(DWORD)), &bytes))
        return nullptr;
    processIds.resize(bytes / sizeof(DWORD));

    std::vector<CInstanceProcess> instances;
    for (DWORD processId : processIds)
    {
        const HANDLE process = ::OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, processId);
        if (!process)
            continue;
        wchar_t baseName[MAX_PATH] = {};
        const bool isInstance =
            ::GetModuleBaseNameW(process, nullptr, baseName, MAX_PATH) > 0 && programName.CompareNoCase(baseName) == 0;
        CInstanceProcess instance = {processId, 0};
        const bool timeRead = isInstance && ReadCreationTime(process, instance.nCreationTime);
        ::CloseHandle(process);
        if (!isInstance)
            continue;
        ++count;
        // Without the start time this instance cannot be ordered, so null is returned, with count
        // holding the instances seen so far.
        if (!timeRead)
            return nullptr;
        instances.push_back(instance);
    }

    const DWORD chosen = ChooseHandOverInstance(instances, own);
    // count includes the own process, so 1 means no other instance is running; chosen 0 means this
    // process started first and goes on itself.
    if (count <= 1 || chosen == 0)
        return nullptr;

    // Waits up to 60 seconds for the chosen instance to be idle for input, so that its main window
    // can exist before the search; if the process cannot be opened, the search runs at once.
    const HANDLE process = ::OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE, chosen);
    if (process)
    {
        ::WaitForInputIdle(process, 60000);
        ::CloseHandle(process);
    }
    return FindInstanceWindow(chosen, kMainWindowClass);
}
