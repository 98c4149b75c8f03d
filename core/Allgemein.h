#pragma once

#include <windows.h>

#include <list>

#include "platform/framework/String.h"

// What a test for exclusive write access found.
enum class FileLockState
{
    Free,
    Locked,
    Missing,
};

// The player's general-purpose functions. Never instantiated: every
// operation is static.
class CAllgemein
{
public:
    CAllgemein() = delete;
    virtual ~CAllgemein() = default;

    // Paths and names; paths use backslashes.
    static CString GetModulePath();
    static CString GetFolder(const CString& path);        // up to and including the last backslash
    static CString GetFullPath(const CString& path);      // the path itself when the system cannot say
    static CString GetFileName(const CString& path);      // after the last backslash
    static CString GetFileExtension(const CString& path); // after the last dot, case kept
    static CString AddTrailingBackslash(const CString& path);
    static CString MakeRelativePath(const CString& folder, const CString& path);
    static int GetStringLength(const wchar_t* text);

    // File system tests.
    static bool FileExists(const CString& path);
    static bool DirectoryExists(const CString& path);
    static FileLockState GetFileLockState(const CString& path);
    static bool IsFileLocked(const CString& path); // false for a missing file
    // An existing file on a disk, opened for reading; INVALID_HANDLE_VALUE for
    // anything else. Device names (CON, NUL, COM1, "\\.\" paths), pipes and
    // folders are refused: reading a device may block for as long as it likes.
    static HANDLE OpenDiskFileForReading(const CString& path);
    static bool IsDiskFile(const CString& path);

    // Ascending by UTF-16 code units, so upper case before lower case.
    static void SortStringList(std::list<CString>& list);
    static HICON ExtractSystemIcon(const wchar_t* libraryName, int iconIndex); // caller owns the icon
    static HICON GetFolderIcon();
    static CString GetFileExceptionText(int cause); // a CFileException cause

    // Platform and product.
    static bool IsNative64BitProcess();
    static CString GetPlatformSuffix(); // "X64" or empty
    static CString GetAppName();        // ProgID and registered-application name
    static CString GetProductVersion();
    // A program file's product version ("1.3.4.0", no alpha); false without one.
    static bool GetFileProductVersion(const CString& path, CString& version);
    static HWND FindRunningInstanceWindow(int& count);

    // Registration of the player as handler of file extensions
    // (FileAssocRegistration.cpp). Extensions come without their dot.
    static void AssociateExtension(const CString& extension);
    static void UnassociateExtension(const CString& extension);
    // The per-user class keys, also where the default-programs interface exists.
    static void AssociateExtensionForUser(const CString& extension);
    static void UnassociateExtensionForUser(const CString& extension);
    static void ClearExtensionDefault(const CString& extension);
    static bool IsExtensionAssociated(const CString& extension);
    static void ReapplyFileAssociations();
    static void RegisterApplication();
    static void RegisterUserProgId();
    static void NotifyAssociationsChanged();
    static void CreateAssociationRegistration();
    static void ReleaseAssociationRegistration();
    static bool HasAssociationRegistration();
    // Starts this program again with administrator rights and waits for it;
    // false when it did not start (for instance, elevation declined).
    static bool RunElevatedAndWait(const CString& parameters);

    // Text decoding (TextDecoding.cpp).
    static int DecodeTextBuffer(wchar_t* output, const BYTE* input, int byteCount);
};
