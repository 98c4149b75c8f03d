/*
 * The tests drive the main window through a fake DVD engine that the fixture hands over, and check
 * what the window does in reply. Graph events queued with RaiseGraphEvents and sent as
 * WM_GRAPHNOTIFY change the menus, the position slider and the status bar, and they make stream
 * selections that the fake records. Menu and toolbar commands reach the same fake. OpenWindow must
 * come first, because OpenDvd reads dlg->m_hWnd. The fixture's TearDown detaches the fake from the
 * window's pointers before it is destroyed. Other tests here check drive listing with a fake drive
 * system and the toolbar ID table without a window.
 */
#include "player/DiscDrives.h"
#include "player/RecentFiles.h"
#include "core/PopupMenu.h"
#include "player/CmdLineInfo.h"
#include "tests/player/DispatchWindowFixture.h"

#include <dvdevcod.h>
#include <shlobj.h>

#include <vector>

namespace
{

using Selection = FakeDvd::Selection;

class DispatchWindowTest : public DispatchWindowFixture
{};

// With m_bSubtitlesOn false, an operations change is expected to select SUBPICTURE_OFF. The tests
// expect each forbidden operation to gray its command in both menus and disable the slider.
TEST_F(DispatchWindowTest, ValidOperationsOfTheDiscGrayCommandsAndTheSliderAndKeepTheSubtitleWish)
{
    OpenWindow();
    FakeDvd& engine = OpenDvd();
    dlg->m_PositionSlider.EnableWindow(TRUE);
    dlg->m_bSubtitlesOn = false;

    // The flags are ORed into one lParam, and each set bit forbids one operation. Resume and root
    // menu gray their items, and Play_Backwards grays both backward speeds.
    RaiseGraphEvents({{EC_DVD_VALID_UOPS_CHANGE, UOP_FLAG_Resume | UOP_FLAG_ShowMenu_Root | UOP_FLAG_Play_Backwards |
                                                     UOP_FLAG_Play_Chapter_Or_AtTime}});

    for (UINT nCommand : {IDM_NAVIGATION_RESUME, IDM_NAVIGATION_SHOWROOTMENU, IDM_PLAYSPEED_PLAYSLOWBACKWARDS,
                          IDM_PLAYSPEED_PLAYFASTBACKWARDS})
        EXPECT_TRUE(IsGrayedInBothMenus(nCommand)) << nCommand;
    // These commands have no bit set in the mask, so they stay enabled; only the menu bar is
    // checked for them.
    for (UINT nCommand : {IDM_NAVIGATION_SHOWTOPMENU, IDM_NAVIGATION_PLAYNEXTCHAPTER, IDM_PLAYSPEED_PLAYFASTFORWARDS,
                          IDM_NAVIGATION_REPLAYCHAPTER})
        EXPECT_FALSE(MenuBarState(nCommand) & MF_GRAYED) << nCommand;
    EXPECT_FALSE(dlg->m_PositionSlider.IsWindowEnabled());
    EXPECT_TRUE(IsCheckedInBothMenus(IDM_WIEDERGABE_STREAMS_SUBTITLE_OFF));
    EXPECT_EQ(engine.selections, (std::vector<Selection>{{SUBPICTURE_OFF, STREAM_KIND_SUBPICTURE}}));

    // Leaving the menu allows everything again.
    dlg->m_bSubtitlesOn = true;
    // A zero mask forbids nothing. With m_bSubtitlesOn now true, the window is expected to select
    // SUBPICTURE_ON again, so only the last selection is checked.
    RaiseGraphEvents({{EC_DVD_VALID_UOPS_CHANGE, 0}});
    EXPECT_FALSE(MenuBarState(IDM_NAVIGATION_RESUME) & MF_GRAYED);
    EXPECT_FALSE(ContextMenuState(IDM_PLAYSPEED_PLAYFASTBACKWARDS) & MF_GRAYED);
    EXPECT_TRUE(dlg->m_PositionSlider.IsWindowEnabled());
    EXPECT_TRUE(IsUncheckedInBothMenus(IDM_WIEDERGABE_STREAMS_SUBTITLE_OFF));
    EXPECT_EQ(engine.selections.back(), (Selection{SUBPICTURE_ON, STREAM_KIND_SUBPICTURE}));
}

TEST_F(DispatchWindowTest, AFailedSubtitleSelectionGraysItsItemForTheRestOfTheDrainOnly)
{
    OpenWindow();
    FakeDvd& engine = OpenDvd();

    // The fake answers its selection calls in this order: the first event's selection fails and
    // the second's succeeds. The item stays grayed after the drain anyway, so one failure grays it
    // for the rest of that drain.
    engine.selectResults = {E_FAIL, S_OK};
    RaiseGraphEvents({{EC_DVD_VALID_UOPS_CHANGE, 0}, {EC_DVD_VALID_UOPS_CHANGE, 0}});
    EXPECT_EQ(engine.selections.size(), 2u);
    EXPECT_TRUE(IsGrayedInBothMenus(IDM_WIEDERGABE_STREAMS_SUBTITLE_OFF));

    // A new drain starts with the item enabled again.
    RaiseGraphEvents({{EC_DVD_VALID_UOPS_CHANGE, 0}});
    EXPECT_FALSE(MenuBarState(IDM_WIEDERGABE_STREAMS_SUBTITLE_OFF) & MF_GRAYED);
}

TEST_F(DispatchWindowTest, ANewDomainResetsMarksSliderAndDurationAndTheAngleEventRefreshesTheAngle)
{
    OpenWindow();
    FakeDvd& engine = OpenDvd();
    // The expected status text 02:00:05 shows 360000 units to an hour, so the duration is 720500.
    // That exceeds 65535, so the slider range and the mark end must keep the full value.
    engine.nDuration = 2 * 360000 + 5 * 100; // past what 16 bits hold
    dlg->m_nMarkStart = 700;
    dlg->m_bLoop = true;

    // The domain change resets the marks to 0 and the duration, the slider range and selection,
    // and the stretched aspect mode. The angle event refreshes the angle once, and all three
    // events are drained.
    RaiseGraphEvents({{EC_DVD_DOMAIN_CHANGE, 0}, {EC_DVD_ANGLE_CHANGE, 0}, {EC_DVD_CURRENT_TIME, 0}});

    EXPECT_EQ(engine.aspectModes, (std::vector<int>{AM_ARMODE_STRETCHED}));
    EXPECT_EQ(dlg->m_nMarkStart, 0);
    EXPECT_EQ(dlg->m_nMarkEnd, engine.nDuration);
    EXPECT_EQ(dlg->m_PositionSlider.GetRangeMax(), engine.nDuration);
    EXPECT_EQ(dlg->m_PositionSlider.SendMessage(TBM_GETSELSTART), 0);
    EXPECT_EQ(dlg->m_PositionSlider.SendMessage(TBM_GETSELEND), engine.nDuration);
    wchar_t szDuration[32] = {};
    dlg->m_StatusBar.SendMessage(SB_GETTEXTW, 1, reinterpret_cast<LPARAM>(szDuration));
    EXPECT_STREQ(szDuration, L"02:00:05");
    EXPECT_EQ(engine.nAngleRefreshes, 1);
    EXPECT_EQ(engine.events.size(), 0u);
}

TEST_F(DispatchWindowTest, StreamItemsSelectThroughTheEngine)
{
    OpenWindow();
    // No engine is attached yet, so this command must record nothing.
    Command(60004); // no engine: nothing
    FakeDvd& engine = OpenDvd();
    ::AppendMenuW(dlg->m_pStreamsAudioMenu, MF_STRING | MF_CHECKED, 61001, L"English");
    ::AppendMenuW(dlg->m_pStreamsAudioMenu, MF_STRING, 61002, L"Deutsch");
    ::AppendMenuW(dlg->m_pStreamsAngleMenu, MF_STRING | MF_CHECKED, 63000, L"001");

    // Each item ID selects the stream whose number is the ID minus its thousand: 60004 is chapter
    // 4, 61002 is audio 2 and 63001 is angle 1. Checked items are the current stream and select
    // nothing. 63001 selects even though no menu item was appended for it.
    Command(60004);
    Command(61001); // the current one: nothing
    Command(61002);
    Command(63000); // the current one: nothing
    Command(63001);
    EXPECT_EQ(engine.selections,
              (std::vector<Selection>{{4, STREAM_KIND_CHAPTERS}, {2, STREAM_KIND_AUDIO}, {1, STREAM_KIND_ANGLES}}));
}

TEST_F(DispatchWindowTest, SubtitlesOffItemTogglesAndChoosingAStreamTurnsSubtitlesOn)
{
    OpenWindow();
    FakeDvd& engine = OpenDvd();
    dlg->m_bSubtitlesOn = true;

    // With subtitles on, the off item selects SUBPICTURE_OFF, checks itself in both menus and
    // clears the wish.
    Command(IDM_WIEDERGABE_STREAMS_SUBTITLE_OFF);
    EXPECT_TRUE(IsCheckedInBothMenus(IDM_WIEDERGABE_STREAMS_SUBTITLE_OFF));
    EXPECT_FALSE(dlg->m_bSubtitlesOn);

    // Choosing subtitle stream 3 selects it, turns subtitles on and unchecks the off item.
    Command(62003);
    EXPECT_TRUE(IsUncheckedInBothMenus(IDM_WIEDERGABE_STREAMS_SUBTITLE_OFF));
    EXPECT_TRUE(dlg->m_bSubtitlesOn);

    // Two presses toggle off and then on again, giving the last two recorded selections.
    Command(IDM_WIEDERGABE_STREAMS_SUBTITLE_OFF);
    Command(IDM_WIEDERGABE_STREAMS_SUBTITLE_OFF);
    EXPECT_TRUE(dlg->m_bSubtitlesOn);
    EXPECT_EQ(engine.selections, (std::vector<Selection>{{SUBPICTURE_OFF, STREAM_KIND_SUBPICTURE},
                                                         {3, STREAM_KIND_SUBPICTURE},
                                                         {SUBPICTURE_OFF, STREAM_KIND_SUBPICTURE},
                                                         {SUBPICTURE_ON, STREAM_KIND_SUBPICTURE}}));
}

TEST_F(DispatchWindowTest, FilterItemShowsThePropertiesOfTheFilterItNames)
{
    OpenWindow();
    FakeDvd& engine = OpenDvd();
    ::AppendMenuW(dlg->m_pFilterMenu, MF_STRING, 59000, L"Video Renderer");
    ::AppendMenuW(dlg->m_pFilterMenu, MF_STRING, 59001, L"ffdshow Video Decoder");

    // The command is resolved through the filter menu's item text, so the second appended item's
    // name reaches the engine's property page.
    Command(59001);
    EXPECT_EQ(engine.filterPages, (std::vector<CString>{L"ffdshow Video Decoder"}));
}

TEST_F(DispatchWindowTest, ClearItemDeletesTheRecentFiles)
{
    OpenWindow();
    ASSERT_TRUE(CRecentFiles::Add(L"clip.mp4", L"C:\\media\\clip.mp4"));
    CString strPath;
    ASSERT_TRUE(CRecentFiles::GetPath(1, strPath));

    // Clearing empties slot 1, which was filled just before.
    Command(CRecentFiles::kClearCommand);
    EXPECT_FALSE(CRecentFiles::GetPath(1, strPath));
}

TEST_F(DispatchWindowTest, SystemCommandsMaximiseRestoreAndWithHideMinimiseHides)
{
    OpenWindow();
    OpenMedia(320, 240);

    dlg->SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE);
    Pump();
    EXPECT_TRUE(IsZoomed(dlg->m_hWnd));
    EXPECT_FALSE(MenuBarState(IDM_ANSICHT_WIEDERHERSTELLEN) & MF_GRAYED);

    dlg->SendMessage(WM_SYSCOMMAND, SC_RESTORE);
    Pump();
    EXPECT_FALSE(IsZoomed(dlg->m_hWnd));
    EXPECT_TRUE(IsGrayedInBothMenus(IDM_ANSICHT_WIEDERHERSTELLEN));

    CCmdLineInfo cmdLine(nullptr);
    // The hide parameter is parsed as a flag. With it set, minimising is expected to hide the
    // window instead of leaving it iconic.
    cmdLine.ParseParam(L"hide", TRUE, TRUE);
    dlg->m_pCmdLineInfo = &cmdLine;
    dlg->SendMessage(WM_SYSCOMMAND, SC_MINIMIZE);
    Pump();
    EXPECT_FALSE(dlg->IsWindowVisible());
    EXPECT_FALSE(dlg->IsIconic());

    // The notification-area icon brings it back.
    dlg->ShowWindow(SW_SHOWMINIMIZED);
    // A left click on the notification-area icon (wParam 1) is expected to restore the minimised
    // window.
    dlg->SendMessage(WM_PLAYER_TRAYICON, 1, WM_LBUTTONDOWN);
    Pump();
    EXPECT_FALSE(dlg->IsIconic());
    dlg->m_pCmdLineInfo = nullptr;
}

// The shell's drop memory is freed by the window, whatever it does with the items.
TEST_F(DispatchWindowTest, DroppedFilesAreReleased)
{
    OpenWindow();
    // The file list ends in two terminators. The allocation also adds a spare zeroed character
    // after the DROPFILES header.
    const wchar_t szFiles[] = L"C:\\media\\a.avi\0C:\\media\\b.lmp\0";
    HGLOBAL hDrop = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + sizeof(szFiles) + sizeof(wchar_t));
    ASSERT_NE(hDrop, nullptr);
    auto* pDrop = static_cast<DROPFILES*>(::GlobalLock(hDrop));
    // pFiles is the offset from the struct's start to the list, and fWide marks the names as
    // UTF-16.
    pDrop->pFiles = sizeof(DROPFILES);
    pDrop->fWide = TRUE;
    memcpy(pDrop + 1, szFiles, sizeof(szFiles));
    ::GlobalUnlock(hDrop);
    // Index 0xFFFFFFFF asks for the count, which checks the hand-built drop before it is sent.
    ASSERT_EQ(::DragQueryFileW(static_cast<HDROP>(hDrop), 0xFFFFFFFF, nullptr, 0), 2u);

    dlg->SendMessage(WM_DROPFILES, reinterpret_cast<WPARAM>(hDrop));
    // A freed handle reports GMEM_INVALID_HANDLE, so the window must have released the drop.
    EXPECT_EQ(::GlobalFlags(hDrop), static_cast<UINT>(GMEM_INVALID_HANDLE));
}

TEST_F(DispatchWindowTest, OpeningTheDiscMenuRebuildsItsDriveItems)
{
    OpenWindow();
    ASSERT_NE(dlg->m_pDiscMenu, nullptr);
    const int nFixed = ::GetMenuItemCount(dlg->m_pDiscMenu);
    ASSERT_EQ(nFixed, 2);
    ::AppendMenuW(dlg->m_pDiscMenu, MF_STRING, 64000, L"Old (X:)");
    ::AppendMenuW(dlg->m_pDiscMenu, MF_STRING, 64001, L"Old (Y:)");

    int nMenuBarPos = -1, nContextMenuPos = -1;
    HMENU hMenuBarParent = nullptr, hContextMenuParent = nullptr;
    ASSERT_TRUE(dlg->m_pPopupMenus->Find(L"IDM_DATEI_CDDVDABSPIELEN", nMenuBarPos, hMenuBarParent, nContextMenuPos,
                                         hContextMenuParent));
    // The low word holds the popup's position and the high word holds MF_POPUP. The lParam is the
    // parent menu that Find returned.
    dlg->SendMessage(WM_MENUSELECT, MAKEWPARAM(nMenuBarPos, MF_POPUP), reinterpret_cast<LPARAM>(hMenuBarParent));

    // The real drive system gives the expected items, so this test's count depends on the
    // machine's drives.
    CDriveSystem drives;
    const std::vector<DiscDriveItem> items = ListDiscDriveItems(drives, L"");
    ASSERT_EQ(::GetMenuItemCount(dlg->m_pDiscMenu), nFixed + static_cast<int>(items.size()));
    for (size_t i = 0; i < items.size(); ++i)
        EXPECT_EQ(::GetMenuItemID(dlg->m_pDiscMenu, nFixed + static_cast<int>(i)), 64000 + i);
}

// There are five roots: A is removable, C is fixed and D, E and F are CD-ROM drives. E's label
// lookup fails, D has a label and F's label is empty.
class FakeDrives : public CDriveSystem
{
public:
    std::vector<CString> GetDriveRoots() override { return {L"A:\\", L"C:\\", L"D:\\", L"E:\\", L"F:\\"}; }
    UINT GetDriveType(const CString& root) override
    {
        if (root == L"A:\\")
            return DRIVE_REMOVABLE;
        if (root == L"C:\\")
            return DRIVE_FIXED;
        return DRIVE_CDROM;
    }
    bool GetVolumeLabel(const CString& root, CString& label) override
    {
        if (root == L"E:\\")
            return false;
        label = root == L"D:\\" ? L"HOLIDAY_2009" : L"";
        return true;
    }
};

TEST(DiscDrivesTest, OneItemPerCdRomDriveWithItsLabelOrGrayedWithoutDisc)
{
    FakeDrives drives;
    const std::vector<DiscDriveItem> items = ListDiscDriveItems(drives, L"No disk in drive");
    // Only the three CD-ROM drives give items. E fails its label lookup, so it shows the no-disc
    // text and is disabled.
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].text, CString(L"HOLIDAY_2009 (D:)"));
    EXPECT_TRUE(items[0].bEnabled);
    EXPECT_EQ(items[1].text, CString(L"No disk in drive (E:)"));
    EXPECT_FALSE(items[1].bEnabled);
    // An empty label still gives the " (X:)" form, with a leading space.
    EXPECT_EQ(items[2].text, CString(L" (F:)")); // a disc without a label
    EXPECT_TRUE(items[2].bEnabled);
}

TEST(ToolBarCommandsTest, ButtonIdsAndTheIdsWithoutAButton)
{
    using C = PlayerCommand;
    // IDs 2115 to 2144 are checked both ways. These map to commands, and the gaps listed below map
    // to an empty InputCommand.
    const std::pair<UINT, PlayerCommand> buttons[] = {{2115, C::StartPlayback},
                                                      {2116, C::PausePlayback},
                                                      {2118, C::ToggleFullScreen},
                                                      {2119, C::OpenFiles},
                                                      {2120, C::PreviousChapterOrTitle},
                                                      {2121, C::Stop},
                                                      {2122, C::Resume},
                                                      {2125, C::EndlessLoop},
                                                      {2126, C::JumpToLastPosition},
                                                      {2127, C::NextChapterOrTitle},
                                                      {2128, C::ToggleMute},
                                                      {2129, C::ShutdownAfterPlayback},
                                                      {2130, C::AlwaysOnTop},
                                                      {2134, C::ToggleClipping},
                                                      {2136, C::Screenshot},
                                                      {2140, C::Quit},
                                                      {2141, C::FastBackwards},
                                                      {2142, C::FastForwards},
                                                      {2143, C::RootMenu},
                                                      {2144, C::TogglePlaylistWindow}};
    for (const auto& button : buttons)
        EXPECT_EQ(ToolBarButtonCommand(button.first), InputCommand{button.second}) << button.first;
    // 2145 lies just past the last button ID.
    for (UINT nId : {2117u, 2123u, 2124u, 2131u, 2132u, 2133u, 2135u, 2137u, 2138u, 2139u, 2145u})
        EXPECT_EQ(ToolBarButtonCommand(nId), InputCommand{}) << nId;
}

TEST_F(DispatchWindowTest, QuitButtonAndExitEndTheDialog)
{
    OpenWindow();
    for (UINT nId : {IDTBB_QUIT, IDM_DATEI_BEENDEN})
    {
        // The window is shown again before each command, so the second ID's hidden check is not
        // left over from the first.
        dlg->ShowWindow(SW_SHOWNORMAL);
        Command(nId);
        EXPECT_FALSE(dlg->IsWindowVisible()) << nId;
    }
}

} // namespace
