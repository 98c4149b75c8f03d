/*
 * Checks that the recent-files sub-menu follows the history list in both the menu bar's File menu
 * and the context menu: it is empty and greyed before any entry and after clearing, and enabled
 * once a file is added. It then puts a PositionedMedia engine in place of the window's media. The
 * window writes that engine's position under the product's Videos registry key only while the
 * media has video and the position is not zero.
 */
#include "tests/player/LayoutWindowFixture.h"

#include "player/RecentFiles.h"
#include "tests/support/RegistryValues.h"

namespace
{

// A FakeMedia whose current position is whatever the test stores in nPosition.
class PositionedMedia : public FakeMedia
{
public:
    using FakeMedia::FakeMedia;
    int GetCurrentPosition() override { return nPosition; }
    // In 1/100 s, as the saved text shows: 500 is written as "5.00".
    int nPosition = 0;
};

class RecentFilesWindow : public MainWindowFixture
{
protected:
    // Where the recent-files sub-menu sits: File menu, item 2, in both menus.
    bool HistoryPopupEnabled(HMENU hParent) const { return !(GetMenuState(hParent, 2, MF_BYPOSITION) & MF_GRAYED); }

    HMENU MenuBarFileMenu() const { return GetSubMenu(dlg->m_pMenuBar, 0); }
    HMENU ContextMenu() const { return dlg->m_ContextMenu.GetSubMenu(0); }
};

TEST_F(RecentFilesWindow, HistoryMenuFollowsTheListAndPositionsAreSavedOnlyForVideo)
{
    OpenWindow();
    ASSERT_NE(dlg->m_pHistoryMenu, nullptr);

    dlg->BuildHistoryMenu();
    EXPECT_EQ(GetMenuItemCount(dlg->m_pHistoryMenu), 0);
    EXPECT_FALSE(HistoryPopupEnabled(MenuBarFileMenu()));
    EXPECT_FALSE(HistoryPopupEnabled(ContextMenu()));

    dlg->m_strMediaName = L"Z:\\a.mp4";
    dlg->m_strSourcePath = L"Z:\\a.mp4";
    dlg->AddToHistory();
    // One file gives three items: the file's command first and the clear command last.
    ASSERT_EQ(GetMenuItemCount(dlg->m_pHistoryMenu), 3);
    EXPECT_EQ(GetMenuItemID(dlg->m_pHistoryMenu, 0), CRecentFiles::kFirstFileCommand);
    EXPECT_EQ(GetMenuItemID(dlg->m_pHistoryMenu, 2), CRecentFiles::kClearCommand);
    EXPECT_TRUE(HistoryPopupEnabled(MenuBarFileMenu()));
    EXPECT_TRUE(HistoryPopupEnabled(ContextMenu()));

    dlg->ClearHistory();
    EXPECT_EQ(GetMenuItemCount(dlg->m_pHistoryMenu), 0);
    EXPECT_FALSE(HistoryPopupEnabled(MenuBarFileMenu()));
    EXPECT_FALSE(HistoryPopupEnabled(ContextMenu()));

    // The fixture's media owns the engine so teardown deletes it; the window gets only the raw
    // pointer.
    auto engine = std::make_unique<PositionedMedia>(dlg->m_hWnd, &settings);
    PositionedMedia* positioned = engine.get();
    media = std::move(engine);
    dlg->m_pMedia = positioned;
    const std::wstring videos = (CSettings::GetProductKeyPath() + L"\\Videos").Str();

    positioned->bHasVideo = false;
    positioned->nPosition = 500;
    dlg->SaveLastPosition();
    EXPECT_FALSE(testreg::ValueExists(HKEY_CURRENT_USER, videos, L"Z:\\a.mp4")) << "saved without video";

    positioned->bHasVideo = true;
    dlg->SaveLastPosition();
    EXPECT_EQ(testreg::ReadString(HKEY_CURRENT_USER, videos, L"Z:\\a.mp4"), std::wstring(L"5.00"));
    EXPECT_TRUE(dlg->HasLastPosition());

    // A position of 0 is not written: the earlier "5.00" stays.
    positioned->nPosition = 0;
    dlg->SaveLastPosition();
    EXPECT_EQ(testreg::ReadString(HKEY_CURRENT_USER, videos, L"Z:\\a.mp4"), std::wstring(L"5.00"));
}

} // namespace
