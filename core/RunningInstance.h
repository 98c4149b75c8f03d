#pragma once

#include <windows.h>

#include <vector>

#include "platform/framework/String.h"

// A running process of the player's program file.
struct CInstanceProcess
{
    DWORD dwProcessId;
    ULONGLONG nCreationTime; // FILETIME ticks
};

// The instance a second start hands its command line to: the earliest-started
// of all instances, equal start times ordered by process id. Returns 0 when
// that is the own process, so exactly one of several starts goes on.
DWORD ChooseHandOverInstance(const std::vector<CInstanceProcess>& instances, const CInstanceProcess& own);

// The first top-level window of the process whose title begins with the
// prefix (case-sensitive), or null.
HWND FindInstanceWindow(DWORD processId, const CString& titlePrefix);
