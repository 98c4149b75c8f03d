/*
 * Tests the text of the file-type filters for the open and save dialogs and the splitting of a
 * dialog's name field into names. The filters are built from a chain of file associations, with
 * and without a language table. FileTypes builds a four-link chain in which each association is
 * given the one built before it. That makes avi, the last one built, the head, so the filters list
 * avi, mp3, m3u, xyz. An expected filter is a run of display-text and pattern pairs separated by
 * "|" and ended by "||".
 */
#include "core/FileAssocs.h"
#include "core/LanguageTables.h"
#include "player/FECFileDialog.h"
#include "player/FileFilters.h"
#include "resources/resource.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

// avi (video), mp3 (audio), m3u (list), xyz (no kind), in this order.
class FileTypes
{
public:
    // Each link gets the previously built one, so the order of these lines sets the pattern order
    // expected below.
    FileTypes()
    {
        m_types.emplace_back(std::make_unique<CFileAssocs>(L"xyz", FILEASSOC_ASSOCIATED, nullptr));
        m_types.emplace_back(std::make_unique<CFileAssocs>(L"m3u", FILEASSOC_PLAYLIST, m_types.back().get()));
        m_types.emplace_back(std::make_unique<CFileAssocs>(L"mp3", FILEASSOC_AUDIO, m_types.back().get()));
        m_types.emplace_back(
            std::make_unique<CFileAssocs>(L"avi", FILEASSOC_VIDEO | FILEASSOC_ASSOCIATED, m_types.back().get()));
    }
    ~FileTypes()
    {
        // Each unlinks itself; the head goes first.
        while (!m_types.empty())
            m_types.pop_back();
    }
    // The last one built, avi; the constructor leaves the vector non-empty, so back() is valid.
    const CFileAssocs* Head() const { return m_types.back().get(); }

private:
    std::vector<std::unique_ptr<CFileAssocs>> m_types;
};

TEST(FileFilters, PatternsFollowTheTypeListAndItsFlags)
{
    FileTypes types;
    // No language: the display texts are empty, the patterns stay.
    EXPECT_EQ(std::wstring(FileFilters::ForOpenMedia(types.Head(), nullptr)),
              L"|*.avi;*.mp3;*.m3u;*.xyz;||*.avi;||*.mp3;||*.m3u;| (*.*)|*.*||");
    // Adding media drops the playlist group but keeps m3u in the combined pattern.
    EXPECT_EQ(std::wstring(FileFilters::ForAddMedia(types.Head(), nullptr)),
              L"|*.avi;*.mp3;*.m3u;*.xyz;||*.avi;||*.mp3;| (*.*)|*.*||");
    // Only the playlist type is offered; video, audio and the unclassified xyz are left out.
    EXPECT_EQ(std::wstring(FileFilters::ForOpenPlaylist(types.Head(), nullptr)), L"|*.m3u;| (*.*)|*.*||");
    // Takes no type list and offers only the fixed *.lmp pattern and All Files.
    EXPECT_EQ(std::wstring(FileFilters::ForSavePlaylist(nullptr)), L" (*.lmp)|*.lmp| (*.*)|*.*||");
    // A null chain still yields an empty combined entry and All Files.
    EXPECT_EQ(std::wstring(FileFilters::ForOpenPlaylist(nullptr, nullptr)), L"|| (*.*)|*.*||");
}

TEST(FileFilters, EnglishNamesTheCategories)
{
    FileTypes types;
    CLanguageTables english;
    // ASSERT, so a missing resource stops the test instead of comparing against empty texts.
    ASSERT_EQ(english.LoadResource(IDR_LNG_ENGLISH), S_OK);
    EXPECT_EQ(std::wstring(FileFilters::ForOpenMedia(types.Head(), &english)),
              L"Media Files (all types)|*.avi;*.mp3;*.m3u;*.xyz;|Video Files|*.avi;|Audio Files|*.mp3;|"
              L"Playlist|*.m3u;|All Files (*.*)|*.*||");
}

TEST(FECFileDialog, NameFieldSplitsIntoNames)
{
    struct Case
    {
        const wchar_t* field;
        std::vector<std::wstring> names;
    };
    // Each case gives the raw field and the names expected in field order. An unclosed quote still
    // yields its text, and empty or blank-only fields yield no names.
    const Case cases[] = {
        {L"\"b.mp4\" \"a.mp4\" \"C.mp4\"", {L"b.mp4", L"a.mp4", L"C.mp4"}},
        // One long name comes without quotes: it keeps its first and last
        // characters.
        {L"a very long name.mp4", {L"a very long name.mp4"}},
        {L"  \"with blank.mp4\"  \"x.mp4\" ", {L"with blank.mp4", L"x.mp4"}},
        {L"\"open.mp4", {L"open.mp4"}},
        {L"", {}},
        {L"   ", {}},
    };
    for (const Case& c : cases)
    {
        std::vector<std::wstring> names;
        for (const CString& name : CFECFileDialog::SplitNameField(c.field))
            names.push_back(name.Str());
        // The field's length is printed on failure to tell the cases apart.
        EXPECT_EQ(names, c.names) << std::wstring(c.field).size();
    }
}

} // namespace
