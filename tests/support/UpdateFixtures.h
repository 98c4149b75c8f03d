#pragma once

#include "platform/framework/String.h"

#include <string>

// The signed files made by make-update-fixtures.sh before the suites run:
// newer.dll (product version 9.0.0.0) and older.dll (1.0.0.0) with their
// ".sig", tampered.dll (newer.dll with one byte changed), foreign.dll.sig
// (newer.dll signed with another key) and the public key.
struct UpdateFixtures
{
    // False when the suite runs without them (outside ctest).
    static bool Available();
    static CString Path(const wchar_t* name);
    static std::string Bytes(const wchar_t* name);
    static CString PublicKey();
};

// A folder of its own in the temporary folder, removed with what is in it.
class ScratchFolder
{
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    CString Path(const wchar_t* name) const { return m_strFolder + L"\\" + name; }
    // Names of the files in it, sorted.
    std::wstring List() const;

private:
    CString m_strFolder;
};
