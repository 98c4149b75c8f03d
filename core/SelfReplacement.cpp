/*
 * Carries out both update steps beside the program file. ReplaceAndRestart, run from the first
 * copy, waits for the old program to release its file, checks the second copy again, puts it in
 * place and starts it. RemoveUpdateCopies deletes the files left beside the program afterwards.
 * Both poll every kRetryMs up to a bound the caller gives, measured as an unsigned GetTickCount
 * difference so that a wrap of the tick counter does not end the wait early.
 */
#include "core/SelfReplacement.h"

#include "core/Allgemein.h"
#include "core/ProcessLauncher.h"
#include "core/UpdateProtocol.h"
#include "core/UpdateSignature.h"

#include <string>

namespace
{

const DWORD kRetryMs = 100;
const DWORD kMaxSignatureBytes = 16 * 1024;

bool ReadSmallFile(const CString& path, std::string& bytes)
{
    HANDLE file = ::CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    // One byte larger than the limit, so a file longer than kMaxSignatureBytes shows as read >
    // kMaxSignatureBytes and fails, instead of being silently cut; an empty file fails as well.
    char buffer[kMaxSignatureBytes + 1];
    DWORD read = 0;
    const bool bOk = ::ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0 && read <= kMaxSignatureBytes;
    ::CloseHandle(file);
    if (bOk)
        bytes.assign(buffer, read);
    return bOk;
}

} // namespace

ReplaceResult ReplaceAndRestart(const CString& copyPath, const CString& publicKey, DWORD maxWaitMs)
{
    ReplaceResult result;
    CString target;
    if (!GetUpdateTarget(copyPath, target))
    {
        result.outcome = ReplaceOutcome::NotACopy;
        return result;
    }
    const UpdateFiles files = GetUpdateFiles(target);

    // The old program holds its file until it has ended.
    const DWORD start = ::GetTickCount();
    for (;;)
    {
        const FileLockState state = CAllgemein::GetFileLockState(target);
        if (state == FileLockState::Free)
            break;
        // A missing target leaves the outcome at its FileError default, with ERROR_FILE_NOT_FOUND
        // as the code.
        if (state == FileLockState::Missing)
        {
            result.dwError = ERROR_FILE_NOT_FOUND;
            return result;
        }
        if (::GetTickCount() - start >= maxWaitMs)
        {
            result.outcome = ReplaceOutcome::Timeout;
            return result;
        }
        ::Sleep(kRetryMs);
    }

    // Checked again here: the copy lay on disk between download and now.
    std::string signature;
    CString installed;
    // The installed version is read only after the file is free, and it is passed to the check so
    // that an older or equal build is rejected.
    CAllgemein::GetFileProductVersion(target, installed);
    if (!ReadSmallFile(files.strSignature, signature) ||
        CheckDownloadedProgram(files.strCopy2, signature, publicKey, installed) != DownloadCheck::Verified)
    {
        result.outcome = ReplaceOutcome::NotVerified;
        return result;
    }

    // A nonzero system error code means the replacement failed; the outcome stays FileError.
    if (const DWORD error = ReplaceProgramFile(files.strCopy2, target))
    {
        result.dwError = error;
        return result;
    }
    result.outcome = CProcessLauncher::Current().StartProgram(target, L"/update_step_2") ? ReplaceOutcome::Started
                                                                                         : ReplaceOutcome::StartFailed;
    return result;
}

bool RemoveUpdateCopies(const CString& programPath, DWORD maxWaitMs)
{
    const UpdateFiles files = GetUpdateFiles(programPath);
    ::DeleteFileW(files.strSignature);
    ::DeleteFileW(files.strCopy2);
    const DWORD start = ::GetTickCount();
    for (;;)
    {
        // A first copy that is still held by its ending process fails to delete and is tried again
        // after kRetryMs until maxWaitMs has passed.
        if (::DeleteFileW(files.strCopy1))
            return true;
        // Missing is a failure too: the first copy had to be there.
        if (::GetLastError() == ERROR_FILE_NOT_FOUND || ::GetTickCount() - start >= maxWaitMs)
            return false;
        ::Sleep(kRetryMs);
    }
}
