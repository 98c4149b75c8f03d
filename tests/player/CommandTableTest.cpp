#include "player/LumetraDlg.h"
#include "resources/resource.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

namespace
{

using C = PlayerCommand;

TEST(CommandTableTest, EveryCommandHasItsHandlerAndIdsAreUnique)
{
    std::set<UINT> ids;
    for (int i = 1; i < static_cast<int>(C::Count); ++i)
    {
        const auto command = static_cast<C>(i);
        const CLumetraDlg::CommandRow& row = CLumetraDlg::GetCommandRow(command);
        EXPECT_EQ(command, row.command);
        EXPECT_TRUE(row.handler.IsSet()) << "command " << i;
        for (UINT nId : {row.nMenuId, row.nToolBarId})
        {
            if (nId != 0)
            {
                EXPECT_TRUE(ids.insert(nId).second) << "id " << nId << " twice";
            }
        }
    }
}

// A menu item reaches the command it names, not merely some handler.
TEST(CommandTableTest, MenuCommandsOfVideoPlaybackAudioPlaylistAndTheAboutBoxReachTheirCommands)
{
    const std::pair<UINT, C> menuCommands[] = {
        {IDM_VIDEO_VERGROESSERN_LINKSRECHTS, C::ZoomWider},
        {IDM_VIDEO_VERKLEINERN_LINKSRECHTS, C::ZoomNarrower},
        {IDM_VIDEO_VERGROESSERN_OBENUNTEN, C::ZoomTaller},
        {IDM_VIDEO_VERKLEINERN_OBENUNTEN, C::ZoomShorter},
        {IDM_VIDEO_RESET, C::VideoReset},
        {IDM_VIDEO_FILLSCREENWITHOUTCLIPPING, C::ZoomFit},
        {IDM_VIDEO_FILLSCREEN, C::ZoomFill},
        {IDM_VIDEO_TOGGLECLIPPINGFULL, C::ToggleClipping},
        {IDM_VIDEO_ASPECTRATIO, C::AspectRatio},
        {IDM_VIDEO_SCREENSHOT, C::Screenshot},
        {IDM_VIDEO_EIGENSCHAFTEN, C::MediaProperties},
        {IDM_WIEDERGABE_NORMAL, C::NormalSpeed},
        {IDM_PLAYSPEED_PLAYFASTBACKWARDS, C::FastBackwards},
        {IDM_PLAYSPEED_PLAYSLOWBACKWARDS, C::SlowBackwards},
        {IDM_PLAYSPEED_PLAYSLOWFORWARDS, C::SlowForwards},
        {IDM_PLAYSPEED_PLAYFASTFORWARDS, C::FastForwards},
        {IDM_WIEDERGABE_SCHNELLESZURUECKSPULEN, C::SeekBackward},
        {IDM_WIEDERGABE_SCHNELLESVORSPULEN, C::SeekForward},
        {IDM_NAVIGATION_PLAYPREVIOUSCHAPTER, C::DvdPreviousChapter},
        {IDM_NAVIGATION_PLAYNEXTCHAPTER, C::DvdNextChapter},
        {IDM_NAVIGATION_REPLAYCHAPTER, C::DvdReplayChapter},
        {IDM_NAVIGATION_RESUME, C::Resume},
        {IDM_NAVIGATION_RETURNFROMSUBMENU, C::DvdReturnFromSubmenu},
        {IDM_NAVIGATION_SHOWTOPMENU, C::DvdTitleMenu},
        {IDM_NAVIGATION_SHOWROOTMENU, C::RootMenu},
        {IDM_NAVIGATION_SHOWSUBPICTUREMENU, C::DvdSubpictureMenu},
        {IDM_NAVIGATION_SHOWAUDIOMENU, C::DvdAudioMenu},
        {IDM_NAVIGATION_SHOWANGLEMENU, C::DvdAngleMenu},
        {IDM_NAVIGATION_SHOWCHAPTERMENU, C::DvdChapterMenu},
        {IDM_WIEDERGABE_MARKIERUNGSANFANGSETZEN, C::SetMarkStart},
        {IDM_WIEDERGABE_MARKIERUNGSENDESETZEN, C::SetMarkEnd},
        {IDM_WIEDERGABE_ALLESMARKIEREN, C::ResetMarks},
        {IDM_WIEDERGABE_ENDLOSSCHLEIFE, C::EndlessLoop},
        {IDM_WIEDERGABE_SHUTDOWN, C::ShutdownAfterPlayback},
        {IDM_AUDIO_LEISER, C::Quieter},
        {IDM_AUDIO_LAUTER, C::Louder},
        {IDM_AUDIO_STUMM, C::ToggleMute},
        {IDM_AUDIO_SETTINGS, C::AudioSettings},
        {IDM_AUDIO_AUDIOTRACKOEFFNEN, C::AudioTrack},
        {IDM_HILFE_INFO, C::About},
        {IDM_DATEI_OEFFNEN, C::OpenFiles},
        {IDM_FILE_STREAMING, C::OpenStream},
        {IDM_FILE_SAVE_AS, C::SaveMediaAs},
        {IDM_PLAYLIST_OEFFNEN, C::PlaylistOpen},
        {IDM_PLAYLIST_EDITOR, C::PlaylistEditor},
        {IDM_PLAYLIST_SPEICHERN, C::PlaylistSave},
        {IDM_PLAYLIST_SPEICHERNUNTER, C::PlaylistSaveAs},
        {IDM_PLAYLIST_ERSTERTITEL, C::PlaylistFirstTitle},
        {IDM_PLAYLIST_LETZTERTITEL, C::PlaylistLastTitle},
        {IDM_PLAYLIST_VORHERIGERTITEL, C::PlaylistPreviousTitle},
        {IDM_PLAYLIST_NAECHSTERTITEL, C::PlaylistNextTitle},
        {IDM_PLAYLIST_SHUFFLE, C::PlaylistShuffle},
    };
    for (const auto& [nId, command] : menuCommands)
    {
        const CLumetraDlg::CommandRow* pRow = CLumetraDlg::FindCommandById(nId);
        ASSERT_NE(nullptr, pRow) << nId;
        EXPECT_EQ(pRow->command, command) << nId;
    }
}

// Every key of the table reaches a handler.
TEST(CommandTableTest, EveryBoundKeyReachesAHandler)
{
    KeyContext dvdWithCtrl;
    dvdWithCtrl.bCtrl = true;
    dvdWithCtrl.engine = EngineKind::Dvd;
    dvdWithCtrl.bFullScreen = true;
    dvdWithCtrl.nPlaylistCount = 2;
    KeyContext plain = dvdWithCtrl;
    plain.bCtrl = false;
    for (UINT nKey = 1; nKey < 256; ++nKey)
    {
        for (const KeyContext& context : {plain, dvdWithCtrl})
        {
            const InputCommand command = KeyDownCommand(nKey, context);
            if (command.command == C::None)
                continue;
            EXPECT_TRUE(CLumetraDlg::GetCommandRow(command.command).handler.IsSet()) << "key " << nKey;
        }
    }
}

} // namespace
