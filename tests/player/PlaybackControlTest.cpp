/*
 * Tests the player window's playback commands, its end-of-media handling and its search for the
 * next or previous media file in a folder. PlaybackControl builds on the media window fixture:
 * each test opens a playlist entry, sends menu commands and then checks the title, the play state,
 * the engine calls recorded in lab and the resume positions stored in the registry. EndOfMedia
 * runs a table of playlist shapes and loop settings through HandleEndOfMedia, with the engine
 * parked at its end. NeighbourFileTypes builds a three-node type list and checks
 * FindNeighbourMediaFile against lists of names.
 */
#include "tests/player/MediaWindowFixture.h"

#include "core/FileAssocs.h"
#include "player/NeighbourFile.h"
#include "tests/support/RegistryValues.h"

namespace
{

class PlaybackControl : public MediaWindowFixture
{
protected:
    // Resume positions live under this key as string values named by the full media path.
    std::wstring VideosKey() const { return (CSettings::GetProductKeyPath() + L"\\Videos").GetString(); }
    // Counts as enabled only when both the menu bar and the context menu leave the item ungrayed,
    // so the two menus disagreeing fails the check.
    bool JumpCommandEnabled() const
    {
        return !(MenuBarState(IDM_WIEDERGABE_SPRINGELETZTESTELLE) & MF_GRAYED) &&
               !(ContextMenuState(IDM_WIEDERGABE_SPRINGELETZTESTELLE) & MF_GRAYED);
    }
};

TEST_F(PlaybackControl, CommandsDriveTitleStateAndSavedPosition)
{
    OpenWindowWithEngines();
    SetPlaylist({L"Z:\\a.mp4"});
    dlg->OpenPlaylistItem(1);
    EXPECT_EQ(Title(), MediaTitle(L"Z:\\a.mp4", L" - PLAY"));

    Command(IDM_WIEDERGABE_WIEDERGABE_PAUSE);
    EXPECT_EQ(Title(), MediaTitle(L"Z:\\a.mp4", L" - PAUSE"));
    EXPECT_EQ(dlg->m_nPlayState, MEDIA_STATE_PAUSED);
    Command(IDM_WIEDERGABE_WIEDERGABE_PAUSE);
    EXPECT_EQ(Title(), MediaTitle(L"Z:\\a.mp4", L" - PLAY"));
    EXPECT_EQ(dlg->m_nPlayState, MEDIA_STATE_RUNNING);

    // Stopping at the start keeps no resume point; anywhere else it does.
    lab.calls.clear();
    Command(IDM_WIEDERGABE_STOPP);
    EXPECT_EQ(Title(), MediaTitle(L"Z:\\a.mp4", L" - STOP"));
    EXPECT_EQ(dlg->m_nPlayState, MEDIA_STATE_STOPPED);
    // Stop seeks to 0 and pauses; since the position is then 0, no value is written and the jump
    // command stays gray.
    EXPECT_EQ(lab.calls, (std::vector<std::string>{"seek 0", "pause"}));
    EXPECT_FALSE(testreg::ValueExists(HKEY_CURRENT_USER, VideosKey(), L"Z:\\a.mp4"));
    EXPECT_FALSE(JumpCommandEnabled());

    lab.nPosition = 1234;
    Command(IDM_WIEDERGABE_STOPP);
    // The position is stored as hundredths of a second with two decimals, so 1234 becomes "12.34"
    // and 2500 further down becomes "25.00".
    EXPECT_EQ(testreg::ReadString(HKEY_CURRENT_USER, VideosKey(), L"Z:\\a.mp4"), std::wstring(L"12.34"));
    EXPECT_TRUE(JumpCommandEnabled());

    // The jumps alternate between the marks and the ends of the media.
    dlg->m_nMarkStart = 300;
    dlg->m_nMarkEnd = 4000;
    lab.calls.clear();
    // Each press alternates between the mark and the end of the media: start gives 300, 0, 300 and
    // end gives 4000, 6000, 4000, where 6000 is the fake engine's duration.
    for (int i = 0; i < 3; ++i)
        Command(IDM_WIEDERGABE_SPRINGEZUMARKIERUNGSVIDEOANFANG);
    for (int i = 0; i < 3; ++i)
        Command(IDM_WIEDERGABE_SPRINGEZUMARKIERUNGSVIDEOENDE);
    EXPECT_EQ(lab.calls,
              (std::vector<std::string>{"seek 300", "seek 0", "seek 300", "seek 4000", "seek 6000", "seek 4000"}));

    // File > Close saves the position and returns to the idle window.
    lab.nPosition = 2500;
    // Closing must destroy the engine (nAlive 0), save the position, shrink the client area to the
    // idle width and drop the sizing frame.
    Command(IDM_DATEI_SCHLIESSEN);
    EXPECT_EQ(dlg->m_pMedia, nullptr);
    EXPECT_EQ(lab.nAlive, 0);
    EXPECT_EQ(Title(), IdleTitle());
    EXPECT_EQ(testreg::ReadString(HKEY_CURRENT_USER, VideosKey(), L"Z:\\a.mp4"), std::wstring(L"25.00"));
    EXPECT_EQ(ClientSize().cx, dlg->m_nIdleWidth);
    EXPECT_FALSE(dlg->GetStyle() & WS_THICKFRAME);
    EXPECT_NE(MenuBarState(IDM_WIEDERGABE_WIEDERGABE_PAUSE) & MF_GRAYED, 0u);
    EXPECT_NE(ContextMenuState(IDM_DATEI_SCHLIESSEN) & MF_GRAYED, 0u);

    // Without media every command does nothing.
    Command(IDM_WIEDERGABE_WIEDERGABE_PAUSE);
    Command(IDM_WIEDERGABE_STOPP);
    Command(IDM_WIEDERGABE_SPRINGEZUMARKIERUNGSVIDEOENDE);
    EXPECT_EQ(Title(), IdleTitle());
    EXPECT_EQ(lab.nAlive, 0);
}

// Where the media ends, by playlist shape and loop; the current entry is the
// last one in each row.
struct EndOfMediaCase
{
    const char* name;
    std::vector<const wchar_t*> playlist;
    bool bLoop;
    const wchar_t* expectedEntry; // the media open afterwards
    std::vector<std::string> expectedCalls;
    PlaybackState nExpectedPlayState;
    const wchar_t* expectedTitleState;
};

class EndOfMedia : public PlaybackControl, public ::testing::WithParamInterface<EndOfMediaCase>
{};

TEST_P(EndOfMedia, LastEntryWrapsAndLoopDecidesWhetherItPlays)
{
    const EndOfMediaCase& c = GetParam();
    OpenWindowWithEngines();
    dlg->m_Playlist.Clear();
    for (const wchar_t* path : c.playlist)
        dlg->m_Playlist.AddEntry(path);
    // Entries are numbered from 1, as OpenPlaylistItem(1) opened the first entry above, so the
    // list's size opens the last entry.
    dlg->OpenPlaylistItem(static_cast<unsigned int>(c.playlist.size()));
    dlg->m_bLoop = c.bLoop;
    dlg->m_nMarkStart = 300;
    // Parks the engine at its end and clears the records, so only what the handler does is
    // compared.
    lab.nPosition = lab.nDuration;
    lab.createdPaths.clear();
    lab.calls.clear();

    // The loop sends the media back to its start mark instead of stopping it.
    dlg->HandleEndOfMedia(c.bLoop);

    EXPECT_EQ(lab.calls, c.expectedCalls);
    EXPECT_EQ(dlg->m_strMediaName, c.expectedEntry);
    EXPECT_EQ(dlg->m_nPlayState, c.nExpectedPlayState);
    EXPECT_EQ(Title(), MediaTitle(c.expectedEntry, c.expectedTitleState));
    // Exactly one engine is alive afterwards, whether the same media was kept or the first entry
    // was opened.
    EXPECT_EQ(lab.nAlive, 1);
}

// In the rows with several entries the handler moves to the first entry, so the expected calls go
// on after the first stop or seek with those of opening that entry and then stopping or playing
// it; the lambda turns each row's name into its test name.
INSTANTIATE_TEST_SUITE_P(
    Table, EndOfMedia,
    ::testing::Values(EndOfMediaCase{"SingleEntryStops",
                                     {L"Z:\\a.mp4"},
                                     false,
                                     L"Z:\\a.mp4",
                                     {"seek 0", "pause"}, // stopped once
                                     MEDIA_STATE_STOPPED,
                                     L" - STOP"},
                      EndOfMediaCase{"SingleEntryLoops",
                                     {L"Z:\\a.mp4"},
                                     true,
                                     L"Z:\\a.mp4",
                                     {"seek 300", "play", "rate 1.0"},
                                     MEDIA_STATE_RUNNING,
                                     L" - PLAY"},
                      EndOfMediaCase{"LastOfSeveralStopsOnTheFirst",
                                     {L"Z:\\a.mp4", L"Z:\\b.mp4", L"Z:\\c.mp4"},
                                     false,
                                     L"Z:\\a.mp4",
                                     {"seek 0", "pause", "play", "rate 1.0", "rate 1.0", "seek 0", "pause"},
                                     MEDIA_STATE_STOPPED,
                                     L" - STOP"},
                      EndOfMediaCase{"LastOfSeveralPlaysOnFromTheFirst",
                                     {L"Z:\\a.mp4", L"Z:\\b.mp4"},
                                     true,
                                     L"Z:\\a.mp4",
                                     {"seek 300", "play", "rate 1.0", "rate 1.0", "seek 0", "play", "rate 1.0"},
                                     MEDIA_STATE_RUNNING,
                                     L" - PLAY"}),
    [](const ::testing::TestParamInfo<EndOfMediaCase>& info) { return std::string(info.param.name); });

// The type list: "mp4" video, "MP3" audio, "m3u" a playlist type.
class NeighbourFileTypes : public ::testing::Test
{
protected:
    NeighbourFileTypes()
    {
        // Each node takes the previous head as its next, so the list ends up as mp4, then MP3,
        // then m3u.
        m_pTypes = new CFileAssocs(L"m3u", FILEASSOC_PLAYLIST, nullptr);
        m_pTypes = new CFileAssocs(L"MP3", FILEASSOC_AUDIO, m_pTypes);
        m_pTypes = new CFileAssocs(L"mp4", FILEASSOC_VIDEO | FILEASSOC_ASSOCIATED, m_pTypes);
    }
    ~NeighbourFileTypes() override
    {
        // The next pointer is read before each delete because the node is gone afterwards.
        while (m_pTypes)
        {
            CFileAssocs* pNext = m_pTypes->m_pNext;
            delete m_pTypes;
            m_pTypes = pNext;
        }
    }
    int Find(const std::vector<CString>& names, const wchar_t* current, bool bNext) const
    {
        return FindNeighbourMediaFile(names, current, bNext, m_pTypes);
    }

    CFileAssocs* m_pTypes;
};

TEST_F(NeighbourFileTypes, WalksBothWaysWrappingAndTakesOnlyMediaTypes)
{
    // Traced: forward from c.mp4 (3) reaches d.mp3 (4); forward from d.mp3 passes "4", which has
    // no extension, and wraps to a.MP4 (0); backward from c.mp4 skips list.m3u and notes.txt and
    // lands on 0.
    const std::vector<CString> names = {L"a.MP4", L"notes.txt", L"list.m3u", L"c.mp4", L"d.mp3", L"4"};
    EXPECT_EQ(Find(names, L"c.mp4", true), 4);
    EXPECT_EQ(Find(names, L"d.mp3", true), 0) << "wraps past the end; extensions in any case";
    EXPECT_EQ(Find(names, L"a.MP4", false), 4) << "wraps past the start";
    EXPECT_EQ(Find(names, L"c.mp4", false), 0) << "playlists and other files are passed over";
    EXPECT_EQ(Find(names, L"C.MP4", true), -1) << "the current name is matched exactly";
    // -1 means no other media file exists, including when the list is empty.
    EXPECT_EQ(Find({L"a.mp4", L"b.txt"}, L"a.mp4", true), -1) << "nothing but the current file";
    EXPECT_EQ(Find({}, L"a.mp4", false), -1);
}

} // namespace
