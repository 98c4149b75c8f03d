/*
 * Checks the playlist file layer: picking a reader from a path's extension, telling relative and
 * web entries apart, loading lists in the formats and encodings of other players, refusing
 * oversized or unreadable input, and saving lmp lists. The fixture gives each test a fresh scratch
 * folder, writes raw bytes into it with Write, and reads loaded entries straight from the
 * playlist's linked list. LoadPlaylist returns 1 when a file gave entries and 0 otherwise.
 * SavePlaylist writes to the playlist's stored file name and also returns 1 or 0. The small
 * encoders turn test text into the exact bytes a list file would hold.
 */
#include "player/PlaylistFiles.h"

#include "core/Allgemein.h"
#include "player/Playlist.h"
#include "player/PlaylistFormats.h"
#include "tests/player/AllocationLimit.h"
#include "tests/support/FileBytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// Puts a byte-order mark first, then each 16-bit unit high byte first for big-endian and low byte
// first otherwise. For example, L"A" becomes FE FF 00 41 or FF FE 41 00.
std::string Utf16(const std::wstring& text, bool bigEndian)
{
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (const wchar_t unit : text)
    {
        const char high = static_cast<char>(unit >> 8);
        const char low = static_cast<char>(unit & 0xFF);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}

std::string Utf8(const std::wstring& text)
{
    return CString(text.c_str()).ToUtf8();
}

std::string Latin1(const std::wstring& text)
{
    return CString(text.c_str()).ToCodePage(28591);
}

// A scratch folder of its own, so that relative entries have a known folder
// and nothing is left behind.
class PlaylistFilesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(CPlaylistEntry::s_nCount, 0);
        m_folder = ScratchFilePath(L"lumetra-lists", L"");
        // Removing first clears whatever an earlier run left, so CreateDirectoryW works on a fresh
        // folder.
        RemoveFolder();
        ASSERT_TRUE(CreateDirectoryW(m_folder, nullptr));
        // The backslash is added only after the folder exists; every later path is m_folder plus a
        // file name.
        m_folder += L"\\";
    }

    void TearDown() override
    {
        m_playlist.Clear();
        RemoveFolder();
    }

    void RemoveFolder()
    {
        WIN32_FIND_DATAW found;
        // AddTrailingBackslash is needed because SetUp calls this before m_folder has its
        // backslash and TearDown calls it after.
        const CString folder = CAllgemein::AddTrailingBackslash(m_folder);
        HANDLE search = FindFirstFileW(folder + L"*", &found);
        if (search != INVALID_HANDLE_VALUE)
        {
            do
            {
                const CString path = folder + found.cFileName;
                // A read-only attribute set by a test would stop DeleteFileW, so each file is made
                // normal first.
                SetFileAttributesW(path, FILE_ATTRIBUTE_NORMAL);
                DeleteFileW(path);
            } while (FindNextFileW(search, &found));
            FindClose(search);
        }
        RemoveDirectoryW(m_folder);
    }

    CString Write(const wchar_t* name, const std::string& bytes)
    {
        const CString path = m_folder + name;
        // EXPECT rather than ASSERT, so the path is still returned when writing failed and the
        // caller's own checks report the result.
        EXPECT_TRUE(WriteFileBytes(path, bytes));
        return path;
    }

    std::vector<std::wstring> Paths() const
    {
        std::vector<std::wstring> paths;
        // Walks the playlist's linked list from m_pHead, so the order is the playlist order.
        for (const CPlaylistEntry* entry = m_playlist.m_pHead; entry; entry = entry->m_pNext)
            paths.push_back(entry->m_strPath.Str());
        return paths;
    }

    std::vector<std::wstring> FilesInFolder() const
    {
        std::vector<std::wstring> names;
        WIN32_FIND_DATAW found;
        HANDLE search = FindFirstFileW(m_folder + L"*", &found);
        if (search != INVALID_HANDLE_VALUE)
        {
            do
            {
                // Folders, including the . and .. entries the search returns, are left out, so
                // only files are counted.
                if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                    names.push_back(found.cFileName);
            } while (FindNextFileW(search, &found));
            FindClose(search);
        }
        return names;
    }

    CString m_folder; // with its trailing backslash
    CPlaylist m_playlist;
};

TEST(PlaylistKind, IsChosenByTheExtensionAlone)
{
    // Case does not matter (LIST.M3U, x.Ram, x.ASX), and a web address ending in .pls counts.
    // Anything after the extension such as ?x=1, an m3u8 ending, or a dot in a folder name gives
    // None.
    const struct
    {
        const wchar_t* path;
        PlaylistKind kind;
    } cases[] = {
        {L"C:\\a\\LIST.M3U", PlaylistKind::Lines},
        {L"list.m3u", PlaylistKind::Lines},
        {L"x.Ram", PlaylistKind::Lines},
        {L"x.pls", PlaylistKind::Pls},
        {L"x.ASX", PlaylistKind::Asx},
        {L"x.lmp", PlaylistKind::Lmp},
        {L"http://host.example/radio.pls", PlaylistKind::Pls},
        {L"list.m3u8", PlaylistKind::None},
        {L"http://host.example/list.m3u?x=1", PlaylistKind::None},
        {L"http://localhost/list", PlaylistKind::None},
        {L"C:\\lists.d\\list", PlaylistKind::None},
        {L"list", PlaylistKind::None},
        {L"clip.mp3", PlaylistKind::None},
    };
    for (const auto& test : cases)
        EXPECT_EQ(test.kind, GetPlaylistKind(test.path)) << CString(test.path).ToUtf8();
}

TEST(PlaylistEntries, RelativeAndWebEntriesAreToldApart)
{
    const struct
    {
        const wchar_t* entry;
        bool relative;
        bool web;
    } cases[] = {
        {L"music\\x.mp3", true, false},
        {L"x.mp3", true, false},
        {L"../x.mp3", true, false},
        {L"D:\\x.mp3", false, false},
        {L"\\\\server\\share\\x.mp3", false, false},
        {L"\\x.mp3", false, false},
        {L"http://radio.example/stream", false, true},
        {L"HTTPS://radio.example/s", false, true},
        {L"mms://radio.example/s", false, true},
        {L"file:///C:/x.mp3", false, false},
        {L"concat:a.mp3|b.mp3", false, false},
        {L"pipe:0", false, false},
        {L"http://", false, false},
        {L"://host/x", false, false},
    };
    for (const auto& test : cases)
    {
        EXPECT_EQ(test.relative, IsRelativeEntry(test.entry)) << CString(test.entry).ToUtf8();
        EXPECT_EQ(test.web, IsWebEntry(test.entry)) << CString(test.entry).ToUtf8();
    }
}

TEST_F(PlaylistFilesTest, ListsWrittenByOtherPlayersLoadAsExpected)
{
    const std::wstring f = m_folder.Str();
    // The m3u text has #EXTINF comments, padded and blank lines, non-ASCII letters, a web address,
    // a UNC path and a root-relative path. The expected list shows lines trimmed, comments and
    // blanks skipped, and only music\x.mp3 resolved against f.
    const std::wstring m3u = L"#EXTM3U\r\n#EXTINF:123,Artist - Title\r\n  music\\x.mp3  \r\n\r\n   \r\n"
                             L"D:\\Musik\\M\x00F6we \x00FC"
                             L"ber.mp3\r\n#EXTINF:-1,Radio\r\nhttp://radio.example/live\r\n"
                             L"\\\\server\\share\\y.mp3\r\n\\root.mp3";
    const std::vector<std::wstring> m3uEntries = {f + L"music\\x.mp3",
                                                  L"D:\\Musik\\M\x00F6we \x00FC"
                                                  L"ber.mp3",
                                                  L"http://radio.example/live", L"\\\\server\\share\\y.mp3",
                                                  L"\\root.mp3"};
    // Every encoding of the m3u text gives the same entries, and the ram case mixes lone CR, lone
    // LF, CRLF and blank lines. In pls only FileN= keys count, in any case: FILE3 with no = is
    // skipped, and the value's leading space stays. In asx, tags match in any case, only an
    // entry's first REF is kept, the href is trimmed, and entries without a usable REF give
    // nothing. File addresses are percent-decoded as UTF-8, drop localhost, accept Z| for a drive,
    // and turn a host into a UNC path.
    const struct
    {
        const wchar_t* name;
        std::string bytes;
        std::vector<std::wstring> entries;
    } lists[] = {
        {L"utf8.m3u", Utf8(m3u), m3uEntries},
        {L"utf8-mark.M3U", "\xEF\xBB\xBF" + Utf8(m3u), m3uEntries},
        {L"utf16le.m3u", Utf16(m3u, false), m3uEntries},
        {L"utf16be.m3u", Utf16(m3u, true), m3uEntries},
        {L"latin1.m3u", Latin1(m3u), m3uEntries},
        // Lone CR, lone LF, no line end at the end.
        {L"ends.ram", "a.rm\rb.rm\nc.rm\r\n\n\rd.rm", {f + L"a.rm", f + L"b.rm", f + L"c.rm", f + L"d.rm"}},
        {L"radio.pls",
         "[playlist]\r\nNumberOfEntries=4\r\nFile1=C:\\a.mp3\r\nTitle1=x\r\nLength1=5\r\n"
         "file2= b.mp3\r\nFILE3\r\nFile4=http://radio.example:8000/\r\nVersion=2\r\n",
         {L"C:\\a.mp3", f + L" b.mp3", L"http://radio.example:8000/"}},
        {L"upper.asx",
         "<ASX VERSION=\"3.0\">\r\n<TITLE>t</TITLE>\r\n"
         "<ENTRY><TITLE>one</TITLE><REF HREF=\"http://radio.example/one\"/><REF HREF=\"http://backup/\"/></ENTRY>\r\n"
         "<Entry><Ref href=\"  two.wma \"/></Entry>\r\n"
         "<entry><title>no ref</title></entry>\r\n"
         "<entry><ref href=\"\"/></entry>\r\n"
         "<entry><ref HREF=\"\\\\server\\share\\three.wma\"/></entry></ASX>",
         {L"http://radio.example/one", f + L"two.wma", L"\\\\server\\share\\three.wma"}},
        // File addresses, in every kind of list.
        {L"addresses.m3u",
         "file:///Z:/media/clip.avi\r\nfile:///Z:/My%20Videos/%C3%9Cber.avi\r\nfile://localhost/Z:/a.avi\r\n"
         "file:///Z|/b.avi\r\nfile://server/share/c.avi\r\n",
         {L"Z:\\media\\clip.avi",
          L"Z:\\My Videos\\\x00DC"
          L"ber.avi",
          L"Z:\\a.avi", L"Z:\\b.avi", L"\\\\server\\share\\c.avi"}},
        {L"addresses.pls", "[playlist]\r\nFile1=file:///C:/a%20b.mp3\r\n", {L"C:\\a b.mp3"}},
        {L"addresses.asx", "<asx><entry><ref href=\"file:///C:/a.wma\"/></entry></asx>", {L"C:\\a.wma"}},
        {L"addresses.lmp", "<lumetra><playlist><media>file:///C:/a.avi</media></playlist></lumetra>", {L"C:\\a.avi"}},
    };
    // Each list starts over from one old entry; a load returning 1 must replace it entirely and
    // make entry 1 current.
    for (const auto& list : lists)
    {
        SCOPED_TRACE(CString(list.name).ToUtf8());
        m_playlist.Clear();
        m_playlist.AddEntry(L"old");
        ASSERT_EQ(1, LoadPlaylist(m_playlist, Write(list.name, list.bytes)));
        EXPECT_EQ(list.entries, Paths());
        EXPECT_EQ(1, m_playlist.GetCurrentIndex());
    }
}

TEST_F(PlaylistFilesTest, WhatGivesNoEntryReturnsZeroAndKeepsOrEmptiesTheList)
{
    const struct
    {
        const wchar_t* name;
        std::string bytes;
        bool emptied; // a line list that was read replaces the playlist even when empty
    } lists[] = {
        {L"comments.m3u", "#EXTM3U\r\n#EXTINF:1,x\r\n\r\n", true},
        {L"empty.m3u", "", false},
        {L"broken.asx", "<asx><entry><ref href=\"a\"/>", false},
        {L"other-root.asx", "<html><entry><ref href=\"a\"/></entry></html>", false},
        {L"wrong-case.lmp", "<LUMETRA><PLAYLIST><MEDIA>a</MEDIA></PLAYLIST></LUMETRA>", false},
        {L"no-list.lmp", "<lumetra build=\"1\"><media>a</media></lumetra>", false},
        {L"clip.mp3", "#EXTM3U\r\nx.mp3\r\n", false},
    };
    // comments.m3u is read but has no entry lines, so its empty result replaces the list. The
    // other cases are refused outright: empty input, an unclosed or wrongly rooted asx, an lmp
    // whose tags differ in case or lack a playlist element, and m3u text under an .mp3 name, which
    // the extension alone rules out.
    for (const auto& list : lists)
    {
        SCOPED_TRACE(CString(list.name).ToUtf8());
        m_playlist.Clear();
        m_playlist.AddEntry(L"C:\\kept.mp3");
        EXPECT_EQ(0, LoadPlaylist(m_playlist, Write(list.name, list.bytes)));
        EXPECT_EQ(list.emptied ? std::vector<std::wstring>{} : std::vector<std::wstring>{L"C:\\kept.mp3"}, Paths());
    }
    // A missing file also returns 0, and the one entry left from the last case stays.
    EXPECT_EQ(0, LoadPlaylist(m_playlist, m_folder + L"missing.m3u"));
    EXPECT_EQ(1, m_playlist.GetCount());
}

// Every file dialog moves the current folder: a list opened by a relative
// path must still be saved into itself, and its relative entries must still
// name the files beside it.
TEST_F(PlaylistFilesTest, AListOpenedByARelativePathKeepsItsFullPath)
{
    Write(L"own.lmp", "<lumetra><playlist><media>a.mp3</media></playlist></lumetra>");
    wchar_t previous[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, previous);
    // The folder is made current so that own.lmp is a relative name.
    ASSERT_TRUE(SetCurrentDirectoryW(m_folder));
    const int result = LoadPlaylist(m_playlist, L"own.lmp");
    // The previous folder is restored at once, so the final check for own.lmp looks there and not
    // in m_folder.
    SetCurrentDirectoryW(previous);

    EXPECT_EQ(1, result);
    // The stored name is the full path, so Save still targets this file after the current folder
    // moves again.
    EXPECT_EQ((m_folder + L"own.lmp").Str(), m_playlist.GetFileName().Str());
    EXPECT_EQ((std::vector<std::wstring>{m_folder.Str() + L"a.mp3"}), Paths());
    m_playlist.AddEntry(L"D:\\b.mp3");
    EXPECT_EQ(1, SavePlaylist(m_playlist));
    // Saving rewrites own.lmp in place, leaving it the only file, and its bytes hold the added
    // entry D:\b as UTF-16 little-endian.
    EXPECT_EQ(std::vector<std::wstring>{L"own.lmp"}, FilesInFolder());
    EXPECT_NE(std::string::npos, ReadFileBytes(m_folder + L"own.lmp").find(std::string("D\0:\0\\\0b\0", 8)));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(L"own.lmp")) << "nothing written where the folder moved to";
}

// A file far bigger than any list is refused as unreadable, the playlist
// kept; memory running out while a list is read is no exception either.
TEST_F(PlaylistFilesTest, OversizedListsAndExhaustedMemoryAreListsThatCannotBeRead)
{
    // The text ends in a bare #, so the x padding only lengthens a comment line, and there is one
    // entry whatever the size.
    const std::string list = "#EXTM3U\r\nC:\\a.mp3\r\n#";
    // 16 MiB is 16,777,216 bytes: a file of exactly this size loads, and one byte more is refused
    // with the playlist kept.
    const size_t nMaxBytes = 16 * 1024 * 1024;
    const struct
    {
        size_t nBytes;
        int result;
    } cases[] = {{nMaxBytes, 1}, {nMaxBytes + 1, 0}};
    for (const auto& c : cases)
    {
        m_playlist.Clear();
        m_playlist.AddEntry(L"C:\\kept.mp3");
        std::string bytes = list;
        bytes.resize(c.nBytes, 'x');
        EXPECT_EQ(c.result, LoadPlaylist(m_playlist, Write(L"big.m3u", bytes))) << c.nBytes;
        EXPECT_EQ(std::vector<std::wstring>{c.result ? L"C:\\a.mp3" : L"C:\\kept.mp3"}, Paths()) << c.nBytes;
    }

    const CString path = Write(L"small.m3u", list + std::string(4096, 'x'));
    m_playlist.Clear();
    m_playlist.AddEntry(L"C:\\kept.mp3");
    int result = -1;
    {
        // The limit lives only inside this block, so the checks below allocate normally. Under it
        // the load must return 0 instead of throwing and leave kept.mp3 in place.
        CAllocationLimit limit(1024);
        EXPECT_NO_THROW(result = LoadPlaylist(m_playlist, path));
    }
    EXPECT_EQ(0, result);
    EXPECT_EQ(std::vector<std::wstring>{L"C:\\kept.mp3"}, Paths());
}

TEST(PlaylistEntries, AListOfMoreEntriesThanAnyUsersListIsRefused)
{
    // At kMaxPlaylistEntries one-character lines, the content replaces the list with every entry.
    // With one line more, ParsePlaylist gives no entries and bReplaces is false.
    for (const size_t nEntries : {kMaxPlaylistEntries, kMaxPlaylistEntries + 1})
    {
        std::string text;
        for (size_t n = 0; n < nEntries; ++n)
            text += "x\n";
        const PlaylistContent content = ParsePlaylist(PlaylistKind::Lines, reinterpret_cast<const BYTE*>(text.data()),
                                                      text.size(), L"C:\\L\\", PlaylistOrigin::Local);
        const bool bTooMany = nEntries > kMaxPlaylistEntries;
        EXPECT_EQ(!bTooMany, content.bReplaces) << nEntries;
        EXPECT_EQ(bTooMany ? 0u : nEntries, content.entries.size()) << nEntries;
    }
}

TEST_F(PlaylistFilesTest, SavedListStartsWithTheMarkAndLoadsBackTheSamePaths)
{
    // Covers entries inside the list's folder, characters XML must escape, drive, UNC and
    // root-relative paths, a web address containing &, and non-ASCII letters.
    const std::vector<std::wstring> paths = {
        m_folder.Str() + L"a.mp3",
        m_folder.Str() + L"sub\\b & <c>.mp3",
        L"D:\\b.mp3",
        L"\\\\server\\share\\c.mp3",
        L"\\root\\d.mp3",
        L"http://radio.example/live?x=1&y=2",
        L"C:\\Gr\x00FC\x00DF"
        L"e \x03B1.mp3",
    };
    for (const std::wstring& path : paths)
        m_playlist.AddEntry(path.c_str());
    const CString file = m_folder + L"saved.lmp";
    m_playlist.SetFileName(file);
    ASSERT_EQ(1, SavePlaylist(m_playlist));

    const std::string bytes = ReadFileBytes(file);
    ASSERT_GE(bytes.size(), 4u);
    EXPECT_EQ(std::string("\xFF\xFE<\0", 4), bytes.substr(0, 4)) << "no declaration after the mark";
    // Reads everything after the mark as 16-bit units, matching wchar_t on Windows.
    const std::wstring text(reinterpret_cast<const wchar_t*>(bytes.data() + 2), (bytes.size() - 2) / 2);
    // Entries in the list's folder are written relative to it, &, < and > become entities, and the
    // build attribute carries the product version.
    const std::wstring expected =
        L"<lumetra build=\"" + CAllgemein::GetProductVersion().Str() +
        L"\">\r\n"
        L"<playlist>\r\n<media>a.mp3</media>\r\n<media>sub\\b &amp; &lt;c&gt;.mp3</media>\r\n";
    EXPECT_EQ(expected, text.substr(0, expected.size()));
    // 25 characters: "</playlist>" plus CRLF is 13 and "</lumetra>" plus CRLF is 12.
    EXPECT_EQ(L"</playlist>\r\n</lumetra>\r\n", text.substr(text.size() - 25));

    CPlaylist reread;
    // A different name set beforehand shows that loading an lmp replaces the name with the loaded
    // file's own.
    reread.SetFileName(L"C:\\other.lmp");
    ASSERT_EQ(1, LoadPlaylist(reread, file));
    std::vector<std::wstring> back;
    for (const CPlaylistEntry* entry = reread.m_pHead; entry; entry = entry->m_pNext)
        back.push_back(entry->m_strPath.Str());
    // Every path, relative or not, must come back exactly as added.
    EXPECT_EQ(paths, back);
    EXPECT_EQ(file, reread.GetFileName());
    reread.Clear();
}

TEST_F(PlaylistFilesTest, OnlyAnLmpLeavesItsNameForSave)
{
    const CString lmp = Write(L"own.lmp", "<lumetra><playlist><media>a.mp3</media><media/></playlist></lumetra>");
    ASSERT_EQ(1, LoadPlaylist(m_playlist, lmp));
    EXPECT_EQ(lmp, m_playlist.GetFileName());
    // An empty "media" stands for the list's folder itself.
    EXPECT_EQ((std::vector<std::wstring>{m_folder.Str() + L"a.mp3", m_folder.Str()}), Paths());

    // Any other list forgets it, so Save cannot overwrite own.lmp with it.
    for (const auto& other :
         {std::make_pair(L"x.m3u", std::string("b.mp3")), std::make_pair(L"x.pls", std::string("File1=b.mp3")),
          std::make_pair(L"x.asx", std::string("<asx><entry><ref href=\"b.mp3\"/></entry></asx>"))})
    {
        // Each pass first restores the lmp name, so it is the non-lmp load that clears it; Save
        // with no name then returns 0.
        m_playlist.SetFileName(lmp);
        ASSERT_EQ(1, LoadPlaylist(m_playlist, Write(other.first, other.second)));
        EXPECT_EQ(CString(), m_playlist.GetFileName()) << CString(other.first).ToUtf8();
        EXPECT_EQ(0, SavePlaylist(m_playlist));
    }
    // own.lmp was written as plain bytes, while a save writes UTF-16, so finding the narrow text
    // a.mp3 shows the file was never overwritten.
    const std::string own = ReadFileBytes(lmp);
    EXPECT_NE(std::string::npos, own.find("a.mp3"));
}

TEST_F(PlaylistFilesTest, AFailedSaveLeavesTheOldFileAndReportsIt)
{
    m_playlist.AddEntry(L"C:\\new.mp3");

    // A folder that is not there.
    m_playlist.SetFileName(m_folder + L"no-such-folder\\p.lmp");
    EXPECT_EQ(0, SavePlaylist(m_playlist));

    // A read-only list keeps its content.
    const std::string old("\xFF\xFE<\0l\0>\0", 8);
    const CString readOnly = Write(L"read-only.lmp", old);
    ASSERT_TRUE(SetFileAttributesW(readOnly, FILE_ATTRIBUTE_READONLY));
    m_playlist.SetFileName(readOnly);
    EXPECT_EQ(0, SavePlaylist(m_playlist));
    // The failed save keeps both the old bytes and the stored name.
    EXPECT_EQ(old, ReadFileBytes(readOnly));
    EXPECT_EQ(readOnly, m_playlist.GetFileName());

    // No file name: nothing written.
    m_playlist.SetFileName(CString());
    EXPECT_EQ(0, SavePlaylist(m_playlist));

    // No temporary file stays behind.
    EXPECT_EQ(std::vector<std::wstring>{L"read-only.lmp"}, FilesInFolder());

    // A writable one is replaced.
    m_playlist.SetFileName(m_folder + L"ok.lmp");
    EXPECT_EQ(1, SavePlaylist(m_playlist));
    // The folder now holds read-only.lmp and ok.lmp; RemoveFolder resets the read-only attribute
    // before deleting.
    EXPECT_EQ(2u, FilesInFolder().size());
}

} // namespace
