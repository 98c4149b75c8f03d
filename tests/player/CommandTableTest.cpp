/*
 * Checks the player's command table against its key bindings. Each PlayerCommand from 1 up to
 * Count must have a row that names that same command and has a handler set, and no menu or toolbar
 * id may appear in two rows. Any key that KeyDownCommand turns into a command, with or without
 * Ctrl, must land on a row whose handler is set.
 */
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
            // A zero id counts as no menu item or no button, so rows without one never collide
            // with each other.
            if (nId != 0)
            {
                EXPECT_TRUE(ids.insert(nId).second) << "id " << nId << " twice";
            }
        }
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
    // The two contexts differ only in Ctrl. Both have a DVD engine, full screen and a two-entry
    // playlist, so keys mapped only in those states are looked up too.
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
