/*
 * Checks how the main window's menu bar and context menu share state: named sub-menus are one menu
 * reachable from both, check and enable changes reach both menus, and building the streams
 * sub-menu for file media grays its parent entry. Each test reads the BarsWindowSuite dialog
 * through CPopupMenu lookups and Win32 menu queries.
 */
#include "tests/player/BarsTestWindow.h"

#include "core/PopupMenu.h"

namespace
{

// Each name here must resolve, through CPopupMenu, to the same handle in the menu bar and in the
// context menu.
const wchar_t* const kSharedSubMenus[] = {
    L"IDM_DATEI_CDDVDABSPIELEN",
    L"IDM_DATEI_ZULETZTGEOEFFNET",
    L"IDM_WIEDERGABE_STREAMS",
    L"IDM_WIEDERGABE_STREAMS_AUDIO",
    L"IDM_WIEDERGABE_STREAMS_SUBTITLE",
    L"IDM_WIEDERGABE_STREAMS_ANGLE",
    L"IDM_WIEDERGABE_STREAMS_CHAPTER",
    L"IDM_WIEDERGABE_ABSPIELGESCHWINDIGKEIT",
    L"IDM_WIEDERGABE_AUDIO",
    L"IDM_NAVIGATION_MARKIERUNG",
    L"IDM_ANSICHT_ZOOM",
    L"IDM_EXTRAS_PLAYLIST",
    L"IDM_EXTRAS_DSFILTER",
};

class Menus : public BarsWindowSuite
{
protected:
    static HMENU MenuBar() { return dialog().m_pMenuBar; }
    static HMENU ContextMenu() { return dialog().m_ContextMenu; }
};

TEST_F(Menus, NamedSubMenusAreOneMenuSharedByBothMenus)
{
    const CPopupMenu* pPopups = dialog().m_pPopupMenus.get();
    ASSERT_NE(nullptr, pPopups);
    for (const wchar_t* pszName : kSharedSubMenus)
    {
        SCOPED_TRACE(pszName);
        const HMENU hBarSide = pPopups->GetPopup(pszName, CPopupMenu::MenuBar);
        ASSERT_NE(nullptr, hBarSide);
        // Equal handles rather than equal contents: one menu object, so a change made through
        // either shows in both.
        EXPECT_EQ(hBarSide, pPopups->GetPopup(pszName, CPopupMenu::ContextMenu));
    }

    // Loaded from their own resources, with their items.
    const HMENU hMark = pPopups->GetMenuBarPopup(L"IDM_NAVIGATION_MARKIERUNG");
    // Five items, so position 4 (positions count from zero) is the last one, the loop command.
    EXPECT_EQ(5, GetMenuItemCount(hMark));
    EXPECT_EQ(static_cast<UINT>(IDM_WIEDERGABE_ENDLOSSCHLEIFE), GetMenuItemID(hMark, 4));
    EXPECT_EQ(0, GetMenuItemCount(dialog().m_pStreamsChapterMenu));

    // An item appended at run time shows in both menus.
    AppendMenuW(dialog().m_pFilterMenu, MF_STRING, 64000, L"filter");
    // Appended through the filter menu yet found at position 0 of the context menu's sub-menu;
    // deleted afterwards so the shared menu is left as loaded.
    EXPECT_EQ(64000u, GetMenuItemID(pPopups->GetPopup(L"IDM_EXTRAS_DSFILTER", CPopupMenu::ContextMenu), 0));
    DeleteMenu(dialog().m_pFilterMenu, 64000, MF_BYCOMMAND);
}

TEST_F(Menus, ChecksAndEnablesAreMirroredInBothMenus)
{
    // A top-level item, an item of a shared sub-menu, one of a copied menu.
    for (UINT nCommand : {static_cast<UINT>(IDM_ANSICHT_IMMEROBEN), static_cast<UINT>(IDM_WIEDERGABE_ENDLOSSCHLEIFE),
                          static_cast<UINT>(IDM_WIEDERGABE_STOPP)})
    {
        SCOPED_TRACE(nCommand);
        dialog().CheckMenuItemBoth(MF_CHECKED, nCommand);
        dialog().EnableMenuItemBoth(MF_GRAYED, nCommand);
        // Only the check and gray bits are compared, masked out of the full item state.
        for (HMENU hMenu : {MenuBar(), ContextMenu()})
            EXPECT_EQ(static_cast<UINT>(MF_CHECKED | MF_GRAYED),
                      GetMenuState(hMenu, nCommand, MF_BYCOMMAND) & (MF_CHECKED | MF_GRAYED));

        dialog().CheckMenuItemBoth(MF_UNCHECKED, nCommand);
        dialog().EnableMenuItemBoth(MF_ENABLED, nCommand);
        for (HMENU hMenu : {MenuBar(), ContextMenu()})
            EXPECT_EQ(0u, GetMenuState(hMenu, nCommand, MF_BYCOMMAND) & (MF_CHECKED | MF_GRAYED));
    }
}

TEST_F(Menus, FileMediaLeavesTheStreamsSubMenuUnavailable)
{
    const CPopupMenu* pPopups = dialog().m_pPopupMenus.get();
    int nBarPos = 0, nContextPos = 0;
    HMENU hBarParent = nullptr, hContextParent = nullptr;
    ASSERT_TRUE(pPopups->Find(L"IDM_WIEDERGABE_STREAMS", nBarPos, hBarParent, nContextPos, hContextParent));
    // Enabled first, so a gray bit seen afterwards can only come from CreatePopupMenuStreams.
    pPopups->EnablePopup(L"IDM_WIEDERGABE_STREAMS", TRUE);

    // Without media nothing changes.
    dialog().CreatePopupMenuStreams();
    EXPECT_EQ(0u, GetMenuState(hBarParent, nBarPos, MF_BYPOSITION) & MF_GRAYED);

    ScriptedMedia media(dialog());
    dialog().m_pMedia = &media;
    dialog().CreatePopupMenuStreams();
    // The media lives on this stack frame, so the window drops its pointer right after the call.
    dialog().m_pMedia = nullptr;
    EXPECT_NE(0u, GetMenuState(hBarParent, nBarPos, MF_BYPOSITION) & MF_GRAYED);
    EXPECT_NE(0u, GetMenuState(hContextParent, nContextPos, MF_BYPOSITION) & MF_GRAYED);
}

} // namespace
