#pragma once

#include <windows.h>

#include <string>

// Gives a test a fresh, empty HKEY_CURRENT_USER: a scratch key below the real
// one ("Software\LumetraTests\<pid>-<counter>") takes its place for the whole
// process while the guard lives, and is deleted afterwards. With
// redirectMachine, HKEY_LOCAL_MACHINE is redirected likewise to a second
// scratch key. Guards do not nest. While HKEY_LOCAL_MACHINE is redirected,
// COM finds no registered classes.
class CScratchRegistry
{
public:
    explicit CScratchRegistry(bool redirectMachine = false);
    ~CScratchRegistry();
    CScratchRegistry(const CScratchRegistry&) = delete;
    CScratchRegistry& operator=(const CScratchRegistry&) = delete;

    // Path of the user scratch key below the real HKEY_CURRENT_USER.
    const std::wstring& UserPath() const { return m_userPath; }

private:
    std::wstring m_userPath;
    std::wstring m_machinePath;
    HKEY m_hUser = nullptr;
    HKEY m_hMachine = nullptr;
};
