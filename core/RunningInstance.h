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

// The window class of the player's main window. Looked for by class, not by
// title: the detached full-screen video window's title begins with the
// application name too, and a file handed to it would be lost.
extern const wchar_t kMainWindowClass[];

// The first top-level window of the process of that class, or null.
HWND FindInstanceWindow(DWORD processId, const wchar_t* className);
