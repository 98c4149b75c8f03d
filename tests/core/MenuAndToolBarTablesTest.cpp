/*
 * Exercises two name-keyed tables. CPopupMenu is a chain of entries, each built on the previous
 * head, that maps a name to a sub-menu position in the menu bar and, optionally, in a context
 * menu. CToolBarButtons maps button names to tooltip text and image indices. The fixture builds
 * real Win32 menus and chains two CPopupMenu entries. The tests check that graying, position
 * checks and sub-menu lookups reach both sides by name regardless of case, and that the newest
 * entry of a name shadows older ones. The toolbar tests check exact-case name lookups, first-match
 * image lookups and a fixed capacity.
 */
#include "core/PopupMenu.h"
#include "core/ToolBarButtons.h"
#include "tests/core/TestMenus.h"

#include <gtest/gtest.h>

namespace
{

// A menu bar with two top-level menus, and a context menu: both hold the
// named item "Streams" with its own sub-menu.
class PopupMenuTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Menu bar layout: position 0 is "Datei" and position 1 is "Wiedergabe". Inside the
        // latter, "Stopp" sits at position 0 and the "Streams" sub-menu at position 1.
        m_hMenuBar = CreateMenu();
        AppendSubMenu(m_hMenuBar, L"Datei");
        m_hPlayMenu = AppendSubMenu(m_hMenuBar, L"Wiedergabe");
        AppendMenuW(m_hPlayMenu, MF_STRING, 40005, L"Stopp");
        m_hBarStreams = AppendSubMenu(m_hPlayMenu, L"Streams");

        // Context menu layout: "Stopp" at 0, "Pause" at 1 and "Streams" at 2. The same command id
        // 40005 appears on both sides.
        m_hContext = CreatePopupMenu();
        AppendMenuW(m_hContext, MF_STRING, 40005, L"Stopp");
        AppendMenuW(m_hContext, MF_STRING, 40010, L"Pause");
        m_hContextStreams = AppendSubMenu(m_hContext, L"Streams");

        // Points the name at both "Streams" entries: position 1 of the play menu and position 2 of
        // the context menu.
        m_pPopups = new CPopupMenu(nullptr, L"IDM_WIEDERGABE_STREAMS", m_hPlayMenu, 1, m_hContext, 2);
        // Passing nullptr and 0 gives this entry no context side. The new entry takes the previous
        // head, so m_pPopups always holds the newest registration.
        m_pPopups = new CPopupMenu(m_pPopups, L"IDM_DATEI", m_hMenuBar, 0, nullptr, 0);
    }
    void TearDown() override
    {
        delete m_pPopups;
        // DestroyMenu also destroys the sub-menus attached to a menu, so the sub-menu handles need
        // no separate cleanup.
        DestroyMenu(m_hMenuBar);
        DestroyMenu(m_hContext);
    }

    HMENU m_hMenuBar = nullptr, m_hPlayMenu = nullptr;
    HMENU m_hBarStreams = nullptr, m_hContext = nullptr, m_hContextStreams = nullptr;
    CPopupMenu* m_pPopups = nullptr;
};

TEST_F(PopupMenuTest, EnablesBothSidesWhateverTheCase)
{
    // The lowercase name still matches, so lookup ignores case, and one call grays both registered
    // places.
    m_pPopups->EnablePopup(L"idm_wiedergabe_streams", FALSE);
    EXPECT_TRUE(GetMenuState(m_hPlayMenu, 1, MF_BYPOSITION) & MF_GRAYED);
    EXPECT_TRUE(GetMenuState(m_hContext, 2, MF_BYPOSITION) & MF_GRAYED);
    // Position 1 of the context menu is "Pause". It stays enabled, so only the registered position
    // is touched.
    EXPECT_FALSE(GetMenuState(m_hContext, 1, MF_BYPOSITION) & MF_GRAYED);

    m_pPopups->EnablePopup(L"IDM_WIEDERGABE_STREAMS", TRUE);
    EXPECT_FALSE(GetMenuState(m_hPlayMenu, 1, MF_BYPOSITION) & MF_GRAYED);
    EXPECT_FALSE(GetMenuState(m_hContext, 2, MF_BYPOSITION) & MF_GRAYED);

    // Only the menu-bar side exists for this one; unknown names do nothing.
    m_pPopups->EnablePopup(L"IDM_DATEI", FALSE);
    // Graying "Datei" works with no context side at all.
    EXPECT_TRUE(GetMenuState(m_hMenuBar, 0, MF_BYPOSITION) & MF_GRAYED);
    m_pPopups->EnablePopup(L"IDM_UNKNOWN", FALSE);
    // Position 1 of the bar is "Wiedergabe", which the unknown name must leave untouched.
    EXPECT_FALSE(GetMenuState(m_hMenuBar, 1, MF_BYPOSITION) & MF_GRAYED);
}

TEST_F(PopupMenuTest, FindsPlacesAndSubMenus)
{
    EXPECT_TRUE(m_pPopups->IsPopupAt(L"IDM_WIEDERGABE_STREAMS", m_hPlayMenu, 1));
    EXPECT_TRUE(m_pPopups->IsPopupAt(L"IDM_WIEDERGABE_STREAMS", m_hContext, 2));
    // IsPopupAt needs the exact menu and position. Position 1 of the context menu is "Pause", not
    // the registered place.
    EXPECT_FALSE(m_pPopups->IsPopupAt(L"IDM_WIEDERGABE_STREAMS", m_hContext, 1));
    EXPECT_FALSE(m_pPopups->IsPopupAt(L"IDM_UNKNOWN", m_hPlayMenu, 1));

    EXPECT_EQ(m_pPopups->GetPopup(L"IDM_WIEDERGABE_STREAMS", CPopupMenu::MenuBar), m_hBarStreams);
    EXPECT_EQ(m_pPopups->GetMenuBarPopup(L"IDM_WIEDERGABE_STREAMS"), m_hBarStreams);
    EXPECT_EQ(m_pPopups->GetPopup(L"IDM_WIEDERGABE_STREAMS", CPopupMenu::ContextMenu), m_hContextStreams);
    // 3 is neither MenuBar nor ContextMenu, so no sub-menu comes back.
    EXPECT_EQ(m_pPopups->GetPopup(L"IDM_WIEDERGABE_STREAMS", 3), nullptr);
    // "IDM_DATEI" was registered with a null context menu, so asking for that side gives nullptr.
    EXPECT_EQ(m_pPopups->GetPopup(L"IDM_DATEI", CPopupMenu::ContextMenu), nullptr);
    EXPECT_EQ(m_pPopups->GetPopup(L"IDM_UNKNOWN", CPopupMenu::MenuBar), nullptr);

    int barPos = -1, contextPos = -1;
    HMENU barParent = nullptr, contextParent = nullptr;
    // Find fills both positions and both parent menus in one call, again with mixed case.
    ASSERT_TRUE(m_pPopups->Find(L"Idm_Wiedergabe_Streams", barPos, barParent, contextPos, contextParent));
    EXPECT_EQ(barParent, m_hPlayMenu);
    EXPECT_EQ(barPos, 1);
    EXPECT_EQ(contextParent, m_hContext);
    EXPECT_EQ(contextPos, 2);
    EXPECT_FALSE(m_pPopups->Find(L"IDM_UNKNOWN", barPos, barParent, contextPos, contextParent));
}

TEST_F(PopupMenuTest, TheLastRegistrationOfANameWins)
{
    // Re-registers the name at bar position 1, which is the "Wiedergabe" sub-menu itself, with no
    // context side. This entry becomes the head of the chain.
    m_pPopups = new CPopupMenu(m_pPopups, L"IDM_WIEDERGABE_STREAMS", m_hMenuBar, 1, nullptr, 0);
    // The newer entry answers first, so the sub-menu at bar position 1 is m_hPlayMenu, not
    // "Streams".
    EXPECT_EQ(m_pPopups->GetMenuBarPopup(L"IDM_WIEDERGABE_STREAMS"), m_hPlayMenu);
    // The older entry's context place is no longer reachable by this name.
    EXPECT_FALSE(m_pPopups->IsPopupAt(L"IDM_WIEDERGABE_STREAMS", m_hContext, 2));
    m_pPopups->EnablePopup(L"IDM_WIEDERGABE_STREAMS", FALSE);
    EXPECT_TRUE(GetMenuState(m_hMenuBar, 1, MF_BYPOSITION) & MF_GRAYED);
    // Disabling reaches only the newest entry's places, so the context "Streams" stays enabled.
    EXPECT_FALSE(GetMenuState(m_hContext, 2, MF_BYPOSITION) & MF_GRAYED);
}

TEST(ToolBarButtons, LooksUpNamesExactlyAndImagesFirstAdded)
{
    CToolBarButtons buttons;
    // Images 2 is given to two buttons ("Play" and "Resume") to check which one image lookups
    // return.
    buttons.Add(L"Play", L"Wiedergabe", 2);
    buttons.Add(L"Pause", L"Pause", 3);
    buttons.Add(L"Resume", L"Fortsetzen", 2);

    EXPECT_EQ(buttons.GetImage(L"Pause"), 3);
    // Name lookups are case-sensitive, and a miss gives image 0 and empty text.
    EXPECT_EQ(buttons.GetImage(L"pause"), 0);
    EXPECT_EQ(buttons.GetText(L"PLAY"), L"");
    // Image 2 belongs to both "Play" and "Resume"; the first one added wins.
    EXPECT_EQ(buttons.GetTextByImage(2), L"Wiedergabe");
    EXPECT_EQ(buttons.GetTextByImage(7), L"");

    buttons.SetText(L"Resume", L"Resume");
    // SetText with the wrong case finds no button and changes nothing.
    buttons.SetText(L"resume", L"ignored");
    EXPECT_EQ(buttons.GetText(L"Resume"), L"Resume");
    // Changing "Resume"'s text does not alter what image 2 reports, since that lookup still stops
    // at "Play".
    EXPECT_EQ(buttons.GetTextByImage(2), L"Wiedergabe");
}

TEST(ToolBarButtons, StoresAtMostOneHundredButtons)
{
    CToolBarButtons buttons;
    // Fills every slot, names "B0" to "B99", each with its own index as image.
    for (int i = 0; i < CToolBarButtons::kMaxButtons; ++i)
        buttons.Add(CString(L"B") + CString(std::to_wstring(i)), L"tip", i);
    // The table is full, so this Add is dropped without displacing anything.
    buttons.Add(L"Extra", L"extra tip", 500);
    EXPECT_EQ(buttons.GetCount(), 100);
    EXPECT_EQ(buttons.GetText(L"Extra"), L"");
    // The last slot filled before the limit is still stored.
    EXPECT_EQ(buttons.GetImage(L"B99"), 99);
}

} // namespace
