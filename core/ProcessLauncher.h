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

    static CProcessLauncher& Current();
    // Puts `launcher` in place (null: the shell's) and returns the one before.
    static CProcessLauncher* Replace(CProcessLauncher* launcher);
};
