/*
 * Checks the file-type list that CSettings keeps as a doubly linked list of CFileAssocs headed by
 * m_pFileAssocs. It covers which extension texts are accepted, how creating and deleting entries
 * links and unlinks neighbours, and how another spelling of an extension merges its flags. It also
 * covers the order and flags of the default list, and how category calls set or clear
 * FILEASSOC_ASSOCIATED or drop whole entries.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Settings.h"
#include "tests/core/FileTypeList.h"
#include "tests/support/AssocFakes.h"

namespace
{

// Walks from the head along m_pNext and returns the first entry whose extension compares equal
// with ==, or nullptr if none does. Callers dereference the result directly, so they rely on the
// extension being present.
CFileAssocs* Find(const CSettings& settings, const wchar_t* extension)
{
    for (CFileAssocs* entry = settings.m_pFileAssocs; entry; entry = entry->m_pNext)
        if (entry->m_strExtension == extension)
            return entry;
    return nullptr;
}

// Extensions become key names under "Software\Classes": only what would
// name another key is refused.
TEST(FileAssocs, ExtensionsAreRefusedOnlyWhereTheyWouldNameAnotherKey)
{
    // Exactly kMaxExtensionLength characters must still be accepted; tooLong below adds one
    // character and must be refused.
    const std::wstring longest(CFileAssocs::kMaxExtensionLength, L'x');
    // Dots, spaces, non-ASCII letters, slashes, wildcards and percent signs must pass. Empty or
    // overlong text, backslashes, and control characters such as tab, newline, U+007F and U+0085
    // must fail.
    for (const wchar_t* good : {L"mp3", L"MP4", L"a", L"x_y-z", L"abcdefghijklmnopq", L".mp3", L"mp 3", L" mp3",
                                L"tar.gz", L"m\x00e4v", L"\x0432\x0438\x0434", L"a/b", L"a*", L"%1", longest.c_str()})
        EXPECT_TRUE(CFileAssocs::IsValidExtension(good)) << CString(good).ToUtf8();
    const std::wstring tooLong = longest + L"x";
    for (const wchar_t* bad : {L"", L"a\\b", L"..\\x", L"\\", L"a\tb", L"a\nb", L"\x7f", L"\x0085", tooLong.c_str()})
        EXPECT_FALSE(CFileAssocs::IsValidExtension(bad)) << CString(bad).ToUtf8();
    EXPECT_FALSE(CFileAssocs::IsValidExtension(nullptr));
}

TEST(FileAssocs, EntriesLinkAtTheHeadAndUnlinkWhenDeleted)
{
    // The third argument is the next entry, and that entry's m_pPrev must point back at the new
    // one, so building c, then b, then a yields the list a, b, c.
    CFileAssocs* c = new CFileAssocs(L"c", 2, nullptr);
    CFileAssocs* b = new CFileAssocs(L"b", 2, c);
    CFileAssocs* a = new CFileAssocs(L"a", 2, b);
    EXPECT_EQ(a, b->m_pPrev);
    EXPECT_EQ(b, c->m_pPrev);
    // Deleting a middle entry must join its neighbours. The test deletes every entry itself, since
    // no list object owns them.
    delete b;
    EXPECT_EQ(c, a->m_pNext);
    EXPECT_EQ(a, c->m_pPrev);
    delete a;
    EXPECT_EQ(nullptr, c->m_pPrev);
    delete c;
}

// The registry does not tell "MP3" from "mp3": another spelling adds its
// flags to the entry listed first.
TEST(FileAssocs, AddingMatchesExtensionsWithoutRegardToCase)
{
    CSettings settings(0);
    EXPECT_TRUE(settings.AddFileAssociation(L"mp3", FILEASSOC_AUDIO));
    // Repeating an extension ORs the new flags into the existing entry instead of adding a second
    // one, and still returns true.
    EXPECT_TRUE(settings.AddFileAssociation(L"mp3", FILEASSOC_ASSOCIATED));
    EXPECT_TRUE(settings.AddFileAssociation(L"MP3", FILEASSOC_VIDEO));
    EXPECT_EQ((std::vector<std::wstring>{L"mp3"}), Extensions(settings));
    EXPECT_EQ(FILEASSOC_AUDIO | FILEASSOC_VIDEO | FILEASSOC_ASSOCIATED, Find(settings, L"mp3")->m_nFlags);

    // Whatever is typed reaches registry key paths later.
    for (const wchar_t* bad : {L"x\\shell", L"m\tp3", L""})
        EXPECT_FALSE(settings.AddFileAssociation(bad, FILEASSOC_AUDIO | FILEASSOC_ASSOCIATED));
    EXPECT_EQ(1u, Extensions(settings).size());
}

TEST(FileAssocs, DefaultListRunsFromTheLastPushedEntry)
{
    CSettings settings(0);
    // Each default is pushed at the head, so the last one pushed, lmp, comes first and the first
    // one pushed, ogm, comes last.
    settings.ResetFileAssociationsToDefault();
    const std::vector<std::wstring> extensions = Extensions(settings);
    ASSERT_EQ(34u, extensions.size());
    EXPECT_EQ(L"lmp", extensions.front());
    EXPECT_EQ(L"pls", extensions[1]);
    EXPECT_EQ(L"midi", extensions[4]);
    EXPECT_EQ(L"ogm", extensions.back());

    EXPECT_EQ(FILEASSOC_PLAYLIST | FILEASSOC_ASSOCIATED, Find(settings, L"lmp")->m_nFlags);
    EXPECT_EQ(FILEASSOC_VIDEO | FILEASSOC_AUDIO, Find(settings, L"wm")->m_nFlags);
    EXPECT_EQ(FILEASSOC_VIDEO, Find(settings, L"dat")->m_nFlags);
    EXPECT_EQ(FILEASSOC_AUDIO, Find(settings, L"au")->m_nFlags);
    EXPECT_EQ(FILEASSOC_PLAYLIST, Find(settings, L"m3u")->m_nFlags);
}

TEST(FileAssocs, DefaultListWithDefaultProgramsLeavesLmpUnassociated)
{
    // While the fake registration object lives, the reset gives lmp no FILEASSOC_ASSOCIATED bit.
    // The reset also discards entries added before it.
    CFakeAssocRegistration registration;
    CSettings settings(0);
    settings.AddFileAssociation(L"old", FILEASSOC_VIDEO);
    settings.ResetFileAssociationsToDefault();
    EXPECT_EQ(nullptr, Find(settings, L"old"));
    EXPECT_EQ(FILEASSOC_PLAYLIST, Find(settings, L"lmp")->m_nFlags);
}

TEST(FileAssocs, CategoryOperations)
{
    CSettings settings(0);
    settings.AddFileAssociation(L"avi", FILEASSOC_VIDEO);
    settings.AddFileAssociation(L"wm", FILEASSOC_VIDEO | FILEASSOC_AUDIO | FILEASSOC_ASSOCIATED);
    settings.AddFileAssociation(L"mp3", FILEASSOC_AUDIO | FILEASSOC_ASSOCIATED);
    settings.AddFileAssociation(L"pls", FILEASSOC_PLAYLIST);

    // Clearing a category's association takes FILEASSOC_ASSOCIATED only from entries that carry
    // that category's bit.
    settings.SetCategoryAssociated(FILEASSOC_VIDEO, false);
    EXPECT_EQ(FILEASSOC_VIDEO | FILEASSOC_AUDIO, Find(settings, L"wm")->m_nFlags);
    EXPECT_EQ(FILEASSOC_AUDIO | FILEASSOC_ASSOCIATED, Find(settings, L"mp3")->m_nFlags);
    settings.SetCategoryAssociated(FILEASSOC_PLAYLIST, true);
    EXPECT_EQ(FILEASSOC_PLAYLIST | FILEASSOC_ASSOCIATED, Find(settings, L"pls")->m_nFlags);

    // Flags 7 keep 3 when the audio category goes; flags 5 leave 1, and the entry goes.
    Find(settings, L"wm")->m_nFlags = 7;
    // Returns false when the entry keeps a category bit. Returns true when only
    // FILEASSOC_ASSOCIATED would remain, in which case the entry is deleted and unlinked.
    EXPECT_FALSE(settings.RemoveFileAssociationFromCategory(Find(settings, L"wm"), FILEASSOC_AUDIO));
    EXPECT_EQ(3, Find(settings, L"wm")->m_nFlags);
    EXPECT_TRUE(settings.RemoveFileAssociationFromCategory(Find(settings, L"mp3"), FILEASSOC_AUDIO));
    EXPECT_EQ((std::vector<std::wstring>{L"pls", L"wm", L"avi"}), Extensions(settings));

    // Removing the head moves the head on.
    EXPECT_TRUE(settings.RemoveFileAssociationFromCategory(settings.m_pFileAssocs, FILEASSOC_PLAYLIST));
    EXPECT_EQ((std::vector<std::wstring>{L"wm", L"avi"}), Extensions(settings));
    EXPECT_EQ(nullptr, settings.m_pFileAssocs->m_pPrev);
}

} // namespace
