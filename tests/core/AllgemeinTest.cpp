/*
 * Tests the CAllgemein helpers: path splitting and joining, relative paths, string length, ordinal
 * sorting, file exception texts, file lock states, disk file checks, platform names, the version
 * resource and icons. The file tests share a fixture that gives each test a fresh scratch path and
 * deletes it afterwards. The platform tests expect a native 64-bit process and a test program that
 * carries the player's version resource.
 */
#include <gtest/gtest.h>

#include <list>

#include "core/Allgemein.h"
#include "tests/support/FileBytes.h"

namespace
{

// One row holds a path with its expected folder, file name and extension; an empty string stands
// where a part is absent.
struct CPathCase
{
    const wchar_t* pszPath;
    const wchar_t* pszFolder;
    const wchar_t* pszFileName;
    const wchar_t* pszExtension;
};

TEST(AllgemeinPaths, SplitsPathsAtTheLastSeparator)
{
    // The extension is everything after the last dot, even across a backslash, so
    // "C:\My.Folder\video" gives "Folder\video". A bare name yields an extension but no file name,
    // and a trailing backslash leaves the file name and extension empty.
    const CPathCase cases[] = {
        {L"C:\\Media\\a.avi", L"C:\\Media\\", L"a.avi", L"avi"},
        {L"a.avi", L"", L"", L"avi"}, // a bare name has no folder and no file name
        {L"C:\\My.Folder\\video", L"C:\\My.Folder\\", L"video", L"Folder\\video"},
        {L"D:\\clip.MP4", L"D:\\", L"clip.MP4", L"MP4"},
        {L"C:\\Media\\", L"C:\\Media\\", L"", L""},
        {L"", L"", L"", L""},
    };
    for (const CPathCase& c : cases)
    {
        // Names the failing row's path, as UTF-8, in each failure message.
        SCOPED_TRACE(testing::Message() << "path " << CString(c.pszPath).ToUtf8());
        EXPECT_EQ(CString(c.pszFolder), CAllgemein::GetFolder(c.pszPath));
        EXPECT_EQ(CString(c.pszFileName), CAllgemein::GetFileName(c.pszPath));
        EXPECT_EQ(CString(c.pszExtension), CAllgemein::GetFileExtension(c.pszPath));
    }
}

TEST(AllgemeinPaths, AddsOneTrailingBackslash)
{
    EXPECT_EQ(CString(L"C:\\Media\\"), CAllgemein::AddTrailingBackslash(L"C:\\Media"));
    EXPECT_EQ(CString(L"C:\\Media\\"), CAllgemein::AddTrailingBackslash(L"C:\\Media\\"));
    // Empty input gets a lone backslash.
    EXPECT_EQ(CString(L"\\"), CAllgemein::AddTrailingBackslash(L""));
}

TEST(AllgemeinPaths, MakesPathsRelativeToAFolderIgnoringCase)
{
    // The folder prefix matches without regard to case, and the rest keeps the path's own
    // spelling. A path on another drive, or one shorter than the folder, comes back whole.
    EXPECT_EQ(CString(L"sub\\x.mp3"), CAllgemein::MakeRelativePath(L"C:\\Lists\\", L"c:\\lists\\sub\\x.mp3"));
    EXPECT_EQ(CString(L"D:\\x.mp3"), CAllgemein::MakeRelativePath(L"C:\\Lists\\", L"D:\\x.mp3"));
    EXPECT_EQ(CString(L"C:\\Li"), CAllgemein::MakeRelativePath(L"C:\\Lists\\", L"C:\\Li"));
}

TEST(AllgemeinPaths, ModulePathNamesTheRunningProgram)
{
    const CString path = CAllgemein::GetModulePath();
    EXPECT_TRUE(CAllgemein::FileExists(path));
    // The file name is compared without case.
    EXPECT_EQ(0, CAllgemein::GetFileName(path).CompareNoCase(L"core_tests.exe"));
    EXPECT_TRUE(CAllgemein::DirectoryExists(CAllgemein::GetFolder(path)));
    EXPECT_FALSE(CAllgemein::DirectoryExists(path));
}

TEST(AllgemeinText, StringLengthStopsAtTheFirstNul)
{
    // The embedded NUL ends the count at 3, and nullptr counts as 0.
    EXPECT_EQ(3, CAllgemein::GetStringLength(L"abc\0def"));
    EXPECT_EQ(0, CAllgemein::GetStringLength(L""));
    EXPECT_EQ(0, CAllgemein::GetStringLength(nullptr));
}

std::list<CString> Texts(std::initializer_list<const wchar_t*> texts)
{
    // Builds a list from literals, so expected and sorted lists compare with ==.
    return std::list<CString>(texts.begin(), texts.end());
}

TEST(AllgemeinText, SortIsOrdinalAndCaseSensitive)
{
    // Ordinal order puts every uppercase letter before the lowercase ones: "A", "B", "a", "b".
    std::list<CString> list = Texts({L"b", L"A", L"a", L"B"});
    CAllgemein::SortStringList(list);
    EXPECT_EQ(Texts({L"A", L"B", L"a", L"b"}), list);

    // The empty string sorts first, duplicates are kept, and the character beyond ASCII sorts
    // last.
    list = Texts({L"C:\\x\\b.mp3", L"C:\\X\\a.mp3", L"C:\\x\\a.mp3", L"C:\\x\\b.mp3", L"\x00e4", L""});
    CAllgemein::SortStringList(list);
    EXPECT_EQ(Texts({L"", L"C:\\X\\a.mp3", L"C:\\x\\a.mp3", L"C:\\x\\b.mp3", L"C:\\x\\b.mp3", L"\x00e4"}), list);

    // Empty and one-element lists come back unchanged.
    for (std::list<CString> small : {Texts({}), Texts({L"z"})})
    {
        const std::list<CString> before = small;
        CAllgemein::SortStringList(small);
        EXPECT_EQ(before, small);
    }
}

TEST(AllgemeinText, FileExceptionTexts)
{
    EXPECT_EQ(CString(L"No error occurred."), CAllgemein::GetFileExceptionText(0));
    EXPECT_EQ(CString(L"The file could not be located."), CAllgemein::GetFileExceptionText(2));
    EXPECT_EQ(CString(L"SHARE.EXE was not loaded, or a shared region was locked."),
              CAllgemein::GetFileExceptionText(11));
    EXPECT_EQ(CString(L"The end of file was reached."), CAllgemein::GetFileExceptionText(14));
    // Causes outside the mapped ones, including 1, 15 and -1, give the unknown text, spelled as
    // the helper returns it.
    for (int cause : {1, 15, -1})
        EXPECT_EQ(CString(L"Unknown error occured."), CAllgemein::GetFileExceptionText(cause)) << cause;
}

class AllgemeinFiles : public testing::Test
{
protected:
    // SetUp only names the file; tests that need it create it themselves.
    void SetUp() override { m_strPath = ScratchFilePath(L"lumetra-lock", L".tmp"); }
    void TearDown() override { ::DeleteFileW(m_strPath); }

    HANDLE CreateFile(DWORD share)
    {
        // The share mode lets a test hold the file open in a chosen way.
        return ::CreateFileW(m_strPath, GENERIC_WRITE, share, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    }

    CString m_strPath;
};

TEST_F(AllgemeinFiles, LockStateTellsMissingFreeAndLockedApart)
{
    // A missing file is not locked, so that a caller waiting for it to come free does not wait for ever.
    EXPECT_EQ(FileLockState::Missing, CAllgemein::GetFileLockState(m_strPath));
    EXPECT_FALSE(CAllgemein::IsFileLocked(m_strPath));
    EXPECT_FALSE(CAllgemein::FileExists(m_strPath));
    // A path beneath a missing file's name is also Missing.
    EXPECT_EQ(FileLockState::Missing, CAllgemein::GetFileLockState(m_strPath + L"\\no\\such"));

    // An open handle with write access and read sharing counts as Locked; after CloseHandle the
    // state is Free.
    const HANDLE open = CreateFile(FILE_SHARE_READ);
    ASSERT_NE(INVALID_HANDLE_VALUE, open);
    EXPECT_EQ(FileLockState::Locked, CAllgemein::GetFileLockState(m_strPath));
    EXPECT_TRUE(CAllgemein::IsFileLocked(m_strPath));
    ::CloseHandle(open);

    EXPECT_EQ(FileLockState::Free, CAllgemein::GetFileLockState(m_strPath));
    EXPECT_FALSE(CAllgemein::IsFileLocked(m_strPath));
    EXPECT_TRUE(CAllgemein::FileExists(m_strPath));
    EXPECT_FALSE(CAllgemein::DirectoryExists(m_strPath));
}

// Reading a device may block for as long as it likes: only files on a disk
// count, whatever the spelling of the device's name.
TEST_F(AllgemeinFiles, OnlyFilesOnADiskAreDiskFiles)
{
    // The file is created and closed before the checks, so it exists and nothing holds it.
    const HANDLE created = CreateFile(0);
    ASSERT_NE(INVALID_HANDLE_VALUE, created);
    ::CloseHandle(created);
    EXPECT_TRUE(CAllgemein::IsDiskFile(m_strPath));
    const HANDLE opened = CAllgemein::OpenDiskFileForReading(m_strPath);
    EXPECT_NE(INVALID_HANDLE_VALUE, opened);
    ::CloseHandle(opened);

    const CString folder = CAllgemein::GetFolder(m_strPath);
    // Refused names include reserved device names with or without an extension or folder,
    // device-namespace paths in both slash forms, a Unix-style path on drive Z, the folder itself,
    // a missing file and the empty string.
    const CString refused[] = {L"COM1",
                               L"com2.mp4",
                               L"CON",
                               L"nul",
                               L"AUX",
                               L"LPT1",
                               L"CONIN$",
                               folder + L"con",
                               folder + L"NUL.m3u",
                               L"\\\\.\\COM1",
                               L"\\\\.\\pipe\\lumetra-none",
                               L"\\\\?\\GLOBALROOT\\Device\\Null",
                               L"//./COM1",
                               L"//./pipe/lumetra-none",
                               L"//?/GLOBALROOT/Device/Null",
                               L"Z:\\dev\\null",
                               folder,
                               m_strPath + L".missing",
                               L""};
    for (const CString& name : refused)
    {
        EXPECT_FALSE(CAllgemein::IsDiskFile(name)) << name.Str();
        EXPECT_EQ(INVALID_HANDLE_VALUE, CAllgemein::OpenDiskFileForReading(name)) << name.Str();
    }
    // With the long-path prefix in front of a drive path, the name still counts as a disk file.
    EXPECT_TRUE(CAllgemein::IsDiskFile(L"\\\\?\\" + m_strPath)) << "a long-path prefix before a drive is a file";
}

TEST(AllgemeinPlatform, NativeProcessCarriesTheX64Suffix)
{
    // wine64 runs the tests as a native 64-bit process.
    EXPECT_TRUE(CAllgemein::IsNative64BitProcess());
    // The app name is the base name with the platform suffix appended.
    EXPECT_EQ(CString(L"X64"), CAllgemein::GetPlatformSuffix());
    EXPECT_EQ(CString(L"LumetraX64"), CAllgemein::GetAppName());
}

TEST(AllgemeinPlatform, ProductVersionComesFromTheVersionResource)
{
    // The test program carries the player's resources: "1, 0, 0, 1".
    EXPECT_EQ(CString(L"1.0.0.1\x03B1"), CAllgemein::GetProductVersion());
}

TEST(AllgemeinPlatform, FolderIconIsASystemIcon)
{
    // The caller owns the returned icon and frees it with DestroyIcon; a missing library yields
    // nullptr.
    const HICON icon = CAllgemein::GetFolderIcon();
    ASSERT_NE(nullptr, icon);
    ::DestroyIcon(icon);
    EXPECT_EQ(nullptr, CAllgemein::ExtractSystemIcon(L"no-such-library.dll", 0));
}

} // namespace
