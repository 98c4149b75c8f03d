#include "player/RecentFiles.h"
#include "tests/player/FakeDvd.h"
#include "tests/player/MediaWindowFixture.h"

#include <evcode.h>
#include <dvdevcod.h>

#include <string>
#include <vector>

namespace
{

// The dispatch reaching the opening and playback routines, with scripted
// file engines behind the window's factory.
class DispatchMediaTest : public MediaWindowFixture
{
protected:
    // A DVD engine the window owns, as the disc opening leaves it.
    FakeDvd* HandOverDvd(std::vector<std::string>* pLog)
    {
        FakeDvd* pDvd = new FakeDvd(dlg->m_hWnd, &settings, pLog);
        dlg->m_pMedia = pDvd;
        dlg->m_pDirectShow = pDvd;
        dlg->m_pDVD = pDvd;
        return pDvd;
    }
};

// The last entry of the playlist ends on a DVD: entry 1 opens in a file
// engine, which deletes the DVD engine in the middle of the drain.
TEST_F(DispatchMediaTest, EndOfADvdThatOpensTheNextEntryEndsTheDrain)
{
    OpenWindowWithEngines();
    SetPlaylist({L"C:\\media\\first.mp4", L"D:\\"});
    dlg->m_Playlist.SetCurrentIndex(2);
    std::vector<std::string> log;
    FakeDvd* pDvd = HandOverDvd(&log);
    pDvd->events = {{EC_COMPLETE, 0}, {EC_DVD_TITLE_CHANGE, 0}, {EC_DVD_VALID_UOPS_CHANGE, 0}};

    dlg->SendMessage(WM_GRAPHNOTIFY);

    EXPECT_EQ(log, (std::vector<std::string>{"GetEvent", "deleted"}));
    EXPECT_EQ(lab.createdPaths, (std::vector<std::wstring>{L"C:\\media\\first.mp4"}));
    EXPECT_EQ(dlg->m_pDirectShow, nullptr);
    EXPECT_EQ(dlg->m_pDVD, nullptr);
    ASSERT_NE(dlg->m_pMedia, nullptr);
    EXPECT_EQ(Title(), MediaTitle(L"C:\\media\\first.mp4", L" - STOP"));
}

TEST_F(DispatchMediaTest, RecentFileItemOpensItsPathAsTheOnlyEntry)
{
    OpenWindowWithEngines();
    SetPlaylist({L"C:\\media\\a.mp4", L"C:\\media\\b.mp4"});
    ASSERT_TRUE(CRecentFiles::Add(L"older.mp4", L"http://example.invalid/older.mp4"));
    ASSERT_TRUE(CRecentFiles::Add(L"clip.mp4", L"http://example.invalid/clip.mp4"));

    Command(CRecentFiles::kFirstFileCommand + 1); // slot 2
    EXPECT_EQ(dlg->m_Playlist.GetCount(), 1);
    EXPECT_EQ(lab.createdPaths, (std::vector<std::wstring>{L"http://example.invalid/older.mp4"}));

    Command(CRecentFiles::kFirstFileCommand + 4); // an empty slot: nothing
    EXPECT_EQ(lab.createdPaths.size(), 1u);
}

TEST_F(DispatchMediaTest, KeysButtonsAndToolBarPlayPauseAndStop)
{
    OpenWindowWithEngines();
    SetPlaylist({L"C:\\media\\a.mp4", L"C:\\media\\b.mp4"});
    dlg->SendMessage(WM_PLAYER_KEYDOWN, VK_NUMPAD3);
    ASSERT_EQ(lab.createdPaths, (std::vector<std::wstring>{L"C:\\media\\b.mp4"}));

    Command(IDTBB_PLAY);
    EXPECT_EQ(Title(), MediaTitle(L"C:\\media\\b.mp4", L" - PLAY"));
    dlg->SendMessage(WM_PLAYER_KEYDOWN, VK_SPACE);
    EXPECT_EQ(Title(), MediaTitle(L"C:\\media\\b.mp4", L" - PAUSE"));
    dlg->SendMessage(WM_MBUTTONDOWN);
    EXPECT_EQ(Title(), MediaTitle(L"C:\\media\\b.mp4", L" - PLAY"));
    Command(IDTBB_PAUSE);
    EXPECT_EQ(Title(), MediaTitle(L"C:\\media\\b.mp4", L" - PAUSE"));
    dlg->SendMessage(WM_PLAYER_KEYDOWN, 'S');
    EXPECT_EQ(Title(), MediaTitle(L"C:\\media\\b.mp4", L" - STOP"));

    dlg->SendMessage(WM_PLAYER_KEYDOWN, VK_NUMPAD1);
    EXPECT_EQ(lab.createdPaths.back(), L"C:\\media\\a.mp4");
}

} // namespace
