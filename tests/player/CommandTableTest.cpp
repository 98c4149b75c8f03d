#include "player/LumetraDlg.h"
#include "resources/resource.h"

#include <gtest/gtest.h>

#include <set>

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

TEST(CommandTableTest, MenuCommandsOfVideoPlaybackAudioPlaylistAndTheAboutBoxAreRows)
{
    const UINT menuIds[] = {
        IDM_VIDEO_VERGROESSERN_LINKSRECHTS,
        IDM_VIDEO_VERKLEINERN_LINKSRECHTS,
        IDM_VIDEO_VERGROESSERN_OBENUNTEN,
        IDM_VIDEO_VERKLEINERN_OBENUNTEN,
        IDM_VIDEO_RESET,
        IDM_VIDEO_FILLSCREENWITHOUTCLIPPING,
        IDM_VIDEO_FILLSCREEN,
        IDM_VIDEO_TOGGLECLIPPINGFULL,
        IDM_VIDEO_ASPECTRATIO,
        IDM_VIDEO_SCREENSHOT,
        IDM_VIDEO_EIGENSCHAFTEN,
        IDM_WIEDERGABE_NORMAL,
        IDM_PLAYSPEED_PLAYFASTBACKWARDS,
        IDM_PLAYSPEED_PLAYSLOWBACKWARDS,
        IDM_PLAYSPEED_PLAYSLOWFORWARDS,
        IDM_PLAYSPEED_PLAYFASTFORWARDS,
        IDM_WIEDERGABE_SCHNELLESZURUECKSPULEN,
        IDM_WIEDERGABE_SCHNELLESVORSPULEN,
        IDM_NAVIGATION_PLAYPREVIOUSCHAPTER,
        IDM_NAVIGATION_PLAYNEXTCHAPTER,
        IDM_NAVIGATION_REPLAYCHAPTER,
        IDM_NAVIGATION_RESUME,
        IDM_NAVIGATION_RETURNFROMSUBMENU,
        IDM_NAVIGATION_SHOWTOPMENU,
        IDM_NAVIGATION_SHOWROOTMENU,
        IDM_NAVIGATION_SHOWSUBPICTUREMENU,
        IDM_NAVIGATION_SHOWAUDIOMENU,
        IDM_NAVIGATION_SHOWANGLEMENU,
        IDM_NAVIGATION_SHOWCHAPTERMENU,
        IDM_WIEDERGABE_MARKIERUNGSANFANGSETZEN,
        IDM_WIEDERGABE_MARKIERUNGSENDESETZEN,
        IDM_WIEDERGABE_ALLESMARKIEREN,
        IDM_WIEDERGABE_ENDLOSSCHLEIFE,
        IDM_WIEDERGABE_SHUTDOWN,
        IDM_AUDIO_LEISER,
        IDM_AUDIO_LAUTER,
        IDM_AUDIO_STUMM,
        IDM_AUDIO_SETTINGS,
        IDM_AUDIO_AUDIOTRACKOEFFNEN,
        IDM_HILFE_INFO,
        IDM_DATEI_OEFFNEN,
        IDM_FILE_STREAMING,
        IDM_FILE_SAVE_AS,
        IDM_PLAYLIST_OEFFNEN,
        IDM_PLAYLIST_EDITOR,
        IDM_PLAYLIST_SPEICHERN,
        IDM_PLAYLIST_SPEICHERNUNTER,
        IDM_PLAYLIST_ERSTERTITEL,
        IDM_PLAYLIST_LETZTERTITEL,
        IDM_PLAYLIST_VORHERIGERTITEL,
        IDM_PLAYLIST_NAECHSTERTITEL,
        IDM_PLAYLIST_SHUFFLE,
    };
    for (UINT nId : menuIds)
    {
        const CLumetraDlg::CommandRow* pRow = CLumetraDlg::FindCommandById(nId);
        ASSERT_NE(nullptr, pRow) << nId;
        EXPECT_TRUE(pRow->handler.IsSet()) << nId;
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
