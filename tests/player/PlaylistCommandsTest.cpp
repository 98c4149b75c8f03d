/*
 * Drives the player window's playlist commands end to end through MediaWindowFixture. Each test
 * opens the window with its engines, sets or builds a playlist, and sends menu commands, window
 * messages or dialog input. It then checks the current entry, the list's paths, the menu states
 * and the paths recorded in lab.createdPaths. The state helpers read both the menu bar and the
 * context menu, so each check covers the two menus at once. Commands that show a dialog go through
 * a CommonDialogDriver that is started before the command and joined after it.
 */
#include "tests/player/CommonDialogDriver.h"
#include "tests/player/MediaWindowFixture.h"
#include "tests/player/PlaylistTestSupport.h"

#include <list>

namespace
{

using Paths = std::vector<std::wstring>;

class PlaylistCommands : public MediaWindowFixture
{
protected:
    // Reading the current entry checks which entry a command selected, while lab.createdPaths
    // checks what was actually opened.
    std::wstring CurrentPath() const { return dlg->m_Playlist.GetPath(dlg->m_Playlist.GetCurrentIndex()).GetString(); }

    // True only when the command is gray in both menus. A command gray in just one of them is
    // neither Grayed nor Enabled, so the two helpers also catch menus that disagree.
    bool Grayed(UINT nCommand) const
    {
        return (MenuBarState(nCommand) & MF_GRAYED) && (ContextMenuState(nCommand) & MF_GRAYED);
    }

    bool Enabled(UINT nCommand) const
    {
        return !(MenuBarState(nCommand) & MF_GRAYED) && !(ContextMenuState(nCommand) & MF_GRAYED);
    }

    // Runs a command that shows a dialog box while the driver acts on it.
    bool CommandWithDialog(UINT nCommand, CommonDialogDriver::Action action)
    {
        // The driver is started before the command is sent because the command does not return
        // while its dialog is shown. The result is what Join reports, and callers assert it is
        // true.
        CommonDialogDriver driver;
        driver.Start(std::move(action));
        Command(nCommand);
        return driver.Join();
    }
};

TEST_F(PlaylistCommands, NextAndPreviousWrapAndShuffleAlwaysPicksAnotherEntry)
{
    OpenWindowWithEngines();
    SetPlaylist({L"Z:\\a.mp4", L"Z:\\b.mp4", L"Z:\\c.mp4"});
    dlg->UpdatePlaylistCommands(FALSE);

    struct Step
    {
        UINT nCommand;
        const wchar_t* expected;
    };
    // Each step starts where the previous one left off on a, b, c: first c, then a by wrapping
    // forward, c by wrapping back, then a, then b. The last path in lab.createdPaths shows each
    // step also opened that entry, not just moved the index.
    const Step steps[] = {
        {IDM_PLAYLIST_LETZTERTITEL, L"Z:\\c.mp4"},    {IDM_PLAYLIST_NAECHSTERTITEL, L"Z:\\a.mp4"},
        {IDM_PLAYLIST_VORHERIGERTITEL, L"Z:\\c.mp4"}, {IDM_PLAYLIST_ERSTERTITEL, L"Z:\\a.mp4"},
        {IDM_PLAYLIST_NAECHSTERTITEL, L"Z:\\b.mp4"},
    };
    for (const Step& step : steps)
    {
        Command(step.nCommand);
        EXPECT_EQ(CurrentPath(), step.expected) << step.nCommand;
        EXPECT_EQ(lab.createdPaths.back(), step.expected) << step.nCommand;
    }

    // Without a current entry both directions start at entry 1.
    for (UINT nCommand : {IDM_PLAYLIST_NAECHSTERTITEL, IDM_PLAYLIST_VORHERIGERTITEL})
    {
        // First pass: the steps left b current, so removing it and appending d gives a, c, d with
        // no current entry, and the command must pick index 1 (indices count from 1). The second
        // pass removes a the same way, giving c, d, d.
        dlg->m_Playlist.RemoveEntry(dlg->m_Playlist.GetCurrentId());
        dlg->m_Playlist.AddEntry(L"Z:\\d.mp4");
        Command(nCommand);
        EXPECT_EQ(dlg->m_Playlist.GetCurrentIndex(), 1) << nCommand;
    }

    // Shuffle: the check mark and the setting go together, and with two
    // entries the other one always comes.
    SetPlaylist({L"Z:\\a.mp4", L"Z:\\b.mp4"});
    Command(IDM_PLAYLIST_SHUFFLE);
    EXPECT_EQ(settings.m_bPlaylistShuffle, 1);
    EXPECT_TRUE(MenuBarState(IDM_PLAYLIST_SHUFFLE) & MF_CHECKED);
    EXPECT_TRUE(ContextMenuState(IDM_PLAYLIST_SHUFFLE) & MF_CHECKED);
    // Starting on entry 1 of two, the only other index is 3 minus the current one: 1 gives 2 and 2
    // gives 1, whichever direction is sent.
    dlg->OpenPlaylistItem(1);
    for (int n = 0; n < 6; ++n)
    {
        const int nBefore = dlg->m_Playlist.GetCurrentIndex();
        // Odd n sends one direction and even n the other, so shuffle is checked both ways.
        Command(n % 2 ? IDM_PLAYLIST_VORHERIGERTITEL : IDM_PLAYLIST_NAECHSTERTITEL);
        EXPECT_EQ(dlg->m_Playlist.GetCurrentIndex(), 3 - nBefore);
    }
    // A second toggle clears both the setting and the check marks.
    Command(IDM_PLAYLIST_SHUFFLE);
    EXPECT_EQ(settings.m_bPlaylistShuffle, 0);
    EXPECT_FALSE(MenuBarState(IDM_PLAYLIST_SHUFFLE) & MF_CHECKED);
    EXPECT_FALSE(ContextMenuState(IDM_PLAYLIST_SHUFFLE) & MF_CHECKED);
}

TEST_F(PlaylistCommands, EndOfMediaGoesOnToTheNextTitle)
{
    OpenWindowWithEngines();
    SetPlaylist({L"Z:\\a.mp4", L"Z:\\b.mp4"});
    dlg->OpenPlaylistItem(1);
    // With entry 1 playing, the end of the media moves to entry 2 and opens it.
    dlg->HandleEndOfMedia(false);
    EXPECT_EQ(CurrentPath(), L"Z:\\b.mp4");
    EXPECT_EQ(lab.createdPaths.back(), L"Z:\\b.mp4");
}

TEST_F(PlaylistCommands, AddClearAndCreateKeepTheCommandsInLine)
{
    OpenWindowWithEngines();
    dlg->ClearPlaylist();
    // An empty list grays both stepping and the save-as command.
    EXPECT_TRUE(Grayed(IDM_PLAYLIST_NAECHSTERTITEL));
    EXPECT_TRUE(Grayed(IDM_PLAYLIST_SPEICHERNUNTER));

    // Appending opens nothing and leaves the current entry.
    EXPECT_EQ(dlg->AddFileToPlaylist(L""), -1);
    // Positions count from 1; the empty path gave -1 and added nothing, so a.mp4 is 1.
    EXPECT_EQ(dlg->AddFileToPlaylist(L"Z:\\a.mp4"), 1);
    EXPECT_EQ(dlg->AddFileToPlaylist(L"Z:\\b.mp4"), 2);
    EXPECT_TRUE(lab.createdPaths.empty());
    EXPECT_TRUE(Enabled(IDM_PLAYLIST_NAECHSTERTITEL));
    EXPECT_TRUE(Enabled(IDM_PLAYLIST_SPEICHERNUNTER));
    EXPECT_TRUE(Grayed(IDM_PLAYLIST_SPEICHERN)) << "no file name to save under";

    // A list built anew is no longer the list file it came from: Save must
    // not write the new entries over that file.
    dlg->m_Playlist.SetFileName(L"Z:\\old.lmp");
    // Given b, a, C, the list is sorted by character code, so uppercase C comes before a. Only the
    // first sorted entry is opened, and the file name set just before is dropped.
    std::list<CString> paths = {L"Z:\\b.mp4", L"Z:\\a.mp4", L"Z:\\C.mp4"};
    dlg->CreatePlaylist(paths);
    EXPECT_EQ(PlaylistPaths(), (Paths{L"Z:\\C.mp4", L"Z:\\a.mp4", L"Z:\\b.mp4"}));
    EXPECT_EQ(lab.createdPaths, Paths{L"Z:\\C.mp4"});
    EXPECT_EQ(dlg->m_Playlist.GetFileName(), CString());
    EXPECT_TRUE(Grayed(IDM_PLAYLIST_SPEICHERN));

    // An empty list changes nothing.
    std::list<CString> none;
    // Neither the three entries nor the single opening recorded above may change.
    dlg->CreatePlaylist(none);
    EXPECT_EQ(PlaylistPaths().size(), 3u);
    EXPECT_EQ(lab.createdPaths.size(), 1u);

    // ClearPlaylist empties the entries and also forgets a file name that was set.
    dlg->m_Playlist.SetFileName(L"Z:\\kept.lmp");
    dlg->ClearPlaylist();
    EXPECT_EQ(dlg->m_Playlist.GetCount(), 0);
    EXPECT_EQ(dlg->m_Playlist.GetFileName(), CString());
    EXPECT_TRUE(Grayed(IDM_PLAYLIST_ERSTERTITEL));
}

TEST_F(PlaylistCommands, DroppedFilesBecomeTheSortedPlaylistAndTheDropIsReleased)
{
    OpenWindowWithEngines();
    const HDROP drop = MakeDrop({L"Z:\\drop\\b.mp4", L"Z:\\drop\\a.mp4"});
    // The window must release the drop handle itself; it sorts the two names and opens only the
    // first.
    dlg->SendMessage(WM_DROPFILES, reinterpret_cast<WPARAM>(drop));
    Pump();
    EXPECT_TRUE(IsReleased(drop));
    EXPECT_EQ(PlaylistPaths(), (Paths{L"Z:\\drop\\a.mp4", L"Z:\\drop\\b.mp4"}));
    EXPECT_EQ(lab.createdPaths, Paths{L"Z:\\drop\\a.mp4"});
}

// Some programs drop files as "file://" addresses: a file, in the usual and
// in the short form, and a list open as the paths they name.
TEST_F(PlaylistCommands, DroppedFileAddressesOpenAsThePathsTheyName)
{
    OpenWindowWithEngines();
    ScratchFolder folder(L"drop");
    const std::wstring clip = folder.Add(L"a clip.mp4");
    const std::wstring list = folder.Add(L"list.m3u", "b.mp4\r\nc.mp4\r\n");
    const auto address = [](const wchar_t* pszScheme, const std::wstring& path) {
        std::wstring text = pszScheme;
        for (const wchar_t ch : path)
            text += ch == L'\\' ? L"/" : ch == L' ' ? L"%20" : std::wstring(1, ch);
        return text;
    };
    // Each drop clears lab.createdPaths first, so the checks see only what that drop opened, and
    // it checks that the handle was released.
    const auto drop = [this](const std::wstring& name) {
        lab.createdPaths.clear();
        const HDROP hDrop = MakeDrop({name});
        dlg->SendMessage(WM_DROPFILES, reinterpret_cast<WPARAM>(hDrop));
        EXPECT_TRUE(IsReleased(hDrop));
    };

    // The clip is dropped in the three-slash form and in the one-slash form; both must give the
    // plain path.
    for (const wchar_t* pszScheme : {L"file:///", L"file:/"})
    {
        SCOPED_TRACE(CString(pszScheme).ToUtf8());
        drop(address(pszScheme, clip));
        EXPECT_EQ(PlaylistPaths(), Paths{clip});
        EXPECT_EQ(lab.createdPaths, Paths{clip});
    }
    // The dropped list's relative lines b.mp4 and c.mp4 become entries in the list's folder, and
    // only the first is opened.
    drop(address(L"file:///", list));
    EXPECT_EQ(PlaylistPaths(), (Paths{folder.Path() + L"b.mp4", folder.Path() + L"c.mp4"}));
    EXPECT_EQ(lab.createdPaths, Paths{folder.Path() + L"b.mp4"});
}

// The real open dialog, driven as a user would through its name field.
TEST_F(PlaylistCommands, FileOpenInTheRealDialog)
{
    OpenWindowWithEngines();
    ScratchFolder folder(L"open");
    for (const wchar_t* name : {L"b.mp4", L"a.mp4", L"C.mp4"})
        folder.Add(name);

    // Several files: sorted by character code, entry 1 plays.
    ASSERT_TRUE(CommandWithDialog(IDM_DATEI_OEFFNEN,
                                  CommonDialogDriver::ChooseIn(folder.Path(), L"\"b.mp4\" \"a.mp4\" \"C.mp4\"")));
    // Names typed as b, a, C arrive sorted C, a, b because uppercase letters sort before
    // lowercase.
    EXPECT_EQ(PlaylistPaths(), (Paths{folder.Path() + L"C.mp4", folder.Path() + L"a.mp4", folder.Path() + L"b.mp4"}));
    EXPECT_EQ(lab.createdPaths, Paths{folder.Path() + L"C.mp4"});

    // One list file is read as a list.
    folder.Add(L"list.m3u", "#EXTM3U\r\na.mp4\r\nb.mp4\r\n");
    lab.createdPaths.clear();
    ASSERT_TRUE(CommandWithDialog(IDM_DATEI_OEFFNEN, CommonDialogDriver::ChooseIn(folder.Path(), L"list.m3u")));
    // The #EXTM3U header line is skipped, and the two relative lines resolve in the chosen folder.
    EXPECT_EQ(PlaylistPaths(), (Paths{folder.Path() + L"a.mp4", folder.Path() + L"b.mp4"}));
    EXPECT_EQ(lab.createdPaths, Paths{folder.Path() + L"a.mp4"});
    // Together with another file it is a plain entry.
    lab.createdPaths.clear();
    ASSERT_TRUE(
        CommandWithDialog(IDM_DATEI_OEFFNEN, CommonDialogDriver::ChooseIn(folder.Path(), L"\"list.m3u\" \"C.mp4\"")));
    // Both names become plain entries, with C.mp4 sorting before list.m3u, so the list file is not
    // expanded.
    EXPECT_EQ(PlaylistPaths(), (Paths{folder.Path() + L"C.mp4", folder.Path() + L"list.m3u"}));
    // Reopens the three clips so the cancel check below starts from a known list with C.mp4
    // current.
    ASSERT_TRUE(CommandWithDialog(IDM_DATEI_OEFFNEN,
                                  CommonDialogDriver::ChooseIn(folder.Path(), L"\"b.mp4\" \"a.mp4\" \"C.mp4\"")));

    // Cancel changes nothing.
    lab.createdPaths.clear();
    ASSERT_TRUE(CommandWithDialog(IDM_DATEI_OEFFNEN, CommonDialogDriver::Cancel()));
    EXPECT_EQ(PlaylistPaths().size(), 3u);
    EXPECT_TRUE(lab.createdPaths.empty());
    EXPECT_EQ(CurrentPath(), folder.Path() + L"C.mp4");

    // More names than the 260-character buffer holds all arrive.
    ScratchFolder many(L"open-many");
    Paths expected;
    std::wstring field;
    // Each quoted name plus its space is 15 characters, so the 40 names fill 600 characters of the
    // field. Creation order is already sorted because the numbers are zero-padded.
    for (int n = 0; n < 40; ++n)
    {
        wchar_t name[32] = {};
        swprintf(name, 32, L"clip-%03d.mp4", n);
        expected.push_back(many.Add(name));
        field += L"\"" + std::wstring(name) + L"\" ";
    }
    ASSERT_TRUE(CommandWithDialog(IDM_DATEI_OEFFNEN, CommonDialogDriver::ChooseIn(many.Path(), field)));
    EXPECT_EQ(PlaylistPaths(), expected);
    EXPECT_EQ(lab.createdPaths, Paths{expected.front()});

    // After that long selection a short typed name is what comes back.
    lab.createdPaths.clear();
    // Only the one typed name may come back, with none of the forty from the previous selection.
    ASSERT_TRUE(CommandWithDialog(IDM_DATEI_OEFFNEN, CommonDialogDriver::ChooseIn(many.Path(), L"clip-007.mp4")));
    EXPECT_EQ(PlaylistPaths(), Paths{many.Path() + L"clip-007.mp4"});
    EXPECT_EQ(lab.createdPaths, Paths{many.Path() + L"clip-007.mp4"});
}

TEST_F(PlaylistCommands, AClickIntoTheIdleWindowAsksForFiles)
{
    OpenWindowWithEngines();
    CommonDialogDriver driver;
    driver.Start(CommonDialogDriver::Cancel());
    // A click inside the window with nothing loaded shows the open dialog. The driver cancels it,
    // so Join is true and the empty list stays empty.
    dlg->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 100));
    dlg->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(100, 100));
    EXPECT_TRUE(driver.Join());
    EXPECT_EQ(dlg->m_Playlist.GetCount(), 0);
}

TEST_F(PlaylistCommands, StreamingTakesANonEmptyAddress)
{
    OpenWindowWithEngines();
    SetPlaylist({L"Z:\\a.mp4"});
    bool bStayedOpenWhenEmpty = false;
    // The first click comes with an empty address field, and after a pause the dialog must still
    // be visible. Only then is an address typed and sent.
    ASSERT_TRUE(CommandWithDialog(IDM_FILE_STREAMING, [&](HWND hDialog) {
        CommonDialogDriver::Click(hDialog, IDC_BUTTON_STREAM);
        Sleep(300);
        bStayedOpenWhenEmpty = IsWindowVisible(hDialog) != FALSE;
        SetDlgItemTextW(hDialog, IDC_EDIT_URL, L"http://127.0.0.1:9/list.m3u");
        CommonDialogDriver::Click(hDialog, IDC_BUTTON_STREAM);
    }));
    EXPECT_TRUE(bStayedOpenWhenEmpty);
    // The address is the one entry, not read as a list.
    EXPECT_EQ(PlaylistPaths(), Paths{L"http://127.0.0.1:9/list.m3u"});
    EXPECT_EQ(lab.createdPaths, Paths{L"http://127.0.0.1:9/list.m3u"});

    // Esc keeps the playlist.
    lab.createdPaths.clear();
    // Canceling leaves the streamed entry in place and opens nothing.
    ASSERT_TRUE(CommandWithDialog(IDM_FILE_STREAMING, CommonDialogDriver::Cancel()));
    EXPECT_EQ(PlaylistPaths(), Paths{L"http://127.0.0.1:9/list.m3u"});
    EXPECT_TRUE(lab.createdPaths.empty());
}

} // namespace
