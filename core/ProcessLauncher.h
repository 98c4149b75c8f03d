#pragma once

#include "platform/framework/String.h"

// Starts programs with administrator rights. Tests put a double in place so
// that no child process is started.
class CProcessLauncher
{
public:
    virtual ~CProcessLauncher() = default;
    // Starts the program with the "runas" verb and waits until it has ended;
    // false when it did not start.
    virtual bool RunElevatedAndWait(const CString& program, const CString& parameters) = 0;
    // Starts the program through the shell (default verb, normal window)
    // without waiting; false when it did not start.
    virtual bool StartProgram(const CString& program, const CString& parameters);

    // How long the shell's launcher waits for an elevated program: a prompt
    // nobody answers, or a program that hangs, must not hold us for ever.
    static constexpr DWORD kElevatedWaitMs = 5 * 60 * 1000;

    static CProcessLauncher& Current();
    // Puts `launcher` in place (null: the shell's) and returns the one before.
    static CProcessLauncher* Replace(CProcessLauncher* launcher);
};

// Waits up to timeoutMs for the handle (a process, a thread) while this
// thread's windows go on getting their messages; true when it was signalled.
bool WaitServingMessages(HANDLE handle, DWORD timeoutMs);
