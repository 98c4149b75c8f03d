/*
 * Reads and writes whole files as byte strings through Win32 handles, and makes per-process
 * scratch paths in the temporary folder that start with no file there.
 */
#include "tests/support/FileBytes.h"

#include <windows.h>

std::string ReadFileBytes(const CString& path)
{
    HANDLE file =
        CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return "<missing>";
    std::string bytes;
    char buffer[4096];
    DWORD read = 0;
    // A successful read of zero bytes marks the end of the file, and a failed read also ends the
    // loop with the bytes read so far.
    while (ReadFile(file, buffer, sizeof(buffer), &read, nullptr) && read > 0)
        bytes.append(buffer, read);
    CloseHandle(file);
    return bytes;
}

CString ScratchFilePath(const wchar_t* stem, const wchar_t* extension)
{
    wchar_t folder[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, folder);
    CString path;
    path.Format(L"%s%s-%lu%s", folder, stem, GetCurrentProcessId(), extension);
    DeleteFileW(path);
    return path;
}

bool WriteFileBytes(const CString& path, const std::string& bytes)
{
    HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    // An empty string writes nothing and still counts as success, leaving an empty file from
    // CREATE_ALWAYS.
    const bool ok =
        bytes.empty() ||
        (WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) && written == bytes.size());
    CloseHandle(file);
    return ok;
}
