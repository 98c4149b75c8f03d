#pragma once

#include <windows.h>

#include "platform/framework/String.h"

// How the first update step ended.
enum class ReplaceOutcome
{
    Started,     // the new program is in place and started with "/update_step_2"
    NotACopy,    // the running file is no first copy: nothing to replace
    Timeout,     // the old program still held its file at the bound
    NotVerified, // the second copy failed its signature or is no later build
    FileError,   // the replacement failed; the program file is as it was
    StartFailed, // in place, but the new program did not start
};

struct ReplaceResult
{
    ReplaceOutcome outcome = ReplaceOutcome::FileError;
    DWORD dwError = 0; // the system's error code of a FileError
};

// The first update step, run by the first copy (copyPath: its own path):
// waits up to maxWaitMs for the program file to be free, checks the second
// copy against its signature file and the program's own version, puts it in
// place in one step and starts it with "/update_step_2".
ReplaceResult ReplaceAndRestart(const CString& copyPath, const CString& publicKey, DWORD maxWaitMs);

// The second update step's clean-up beside the program: the first copy (it
// may still be ending, so a few tries), the signature and a left-over second
// copy. False when the first copy stays.
bool RemoveUpdateCopies(const CString& programPath, DWORD maxWaitMs);
