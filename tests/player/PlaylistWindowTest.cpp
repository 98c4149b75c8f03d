/*
 * Drives the playlist window of the main media window through window messages as a user would.
 * Each test checks the playlist, the list rows, the enabled state of the buttons, the paths
 * recorded in lab.createdPaths and the notices the main window receives. NoticeRecorder hooks this
 * thread's sent and retrieved messages to log WM_PLAYER_NOTIFY codes addressed to the main window.
 * CommonDialogDriver is started before a button click that opens a file or message dialog, acts on
 * that dialog while the click is being handled, and is joined afterwards.
 */
#include "platform/framework/MessageLoop.h"
#include "tests/player/CommonDialogDriver.h"
#include "tests/player/MediaWindowFixture.h"
#include "tests/player/PlaylistTestSupport.h"
#include "tests/support/FileBytes.h"

namespace
{

using Paths = std::vector<std::wstring>;
using Notices = std::vector<std::string>;

// The playlist window's notices as the main window receives them: "S" for
// sent, "P" for posted, then the code.
class NoticeRecorder
{
public:
    // The hooks cover only this thread. The log and the main window's handle are static because
    // the hook procedures get no object, so only one recorder can work at a time.
    explicit NoticeRecorder(HWND hMain)
    {
        s_hMain = hMain;
        s_notices.clear();
        m_hSent = SetWindowsHookExW(WH_CALLWNDPROC, &Sent, nullptr, GetCurrentThreadId());
        m_hPosted = SetWindowsHookExW(WH_GETMESSAGE, &Posted, nullptr, GetCurrentThreadId());
    }
    ~NoticeRecorder()
    {
        UnhookWindowsHookEx(m_hSent);
        UnhookWindowsHookEx(m_hPosted);
    }
    // The notices since the last call, mouse activity left out.
    Notices Take()
    {
        Notices taken;
        // Swapping hands over the log and leaves it empty for the next call.
        taken.swap(s_notices);
        return taken;
    }

private:
    static void Record(const char* kind, WPARAM nCode)
    {
        if (nCode != kNoticeMouseActivity)
            s_notices.push_back(kind + std::to_string(nCode));
    }
    // WH_CALLWNDPROC sees a sent message before the target window's procedure runs.
    static LRESULT CALLBACK Sent(int nCode, WPARAM wParam, LPARAM lParam)
    {
        const auto* msg = reinterpret_cast<const CWPSTRUCT*>(lParam);
        if (nCode == HC_ACTION && msg->hwnd == s_hMain && msg->message == WM_PLAYER_NOTIFY)
            Record("S", msg->wParam);
        return CallNextHookEx(nullptr, nCode, wParam, lParam);
    }
    // WH_GETMESSAGE also fires when PeekMessage leaves a message queued; checking for PM_REMOVE
    // records each posted notice once, when it is taken off the queue.
    static LRESULT CALLBACK Posted(int nCode, WPARAM wParam, LPARAM lParam)
    {
        const auto* msg = reinterpret_cast<const MSG*>(lParam);
        if (nCode == HC_ACTION && wParam == PM_REMOVE && msg->hwnd == s_hMain && msg->message == WM_PLAYER_NOTIFY)
            Record("P", msg->wParam);
        return CallNextHookEx(nullptr, nCode, wParam, lParam);
    }

    static inline HWND s_hMain = nullptr;
    static inline Notices s_notices;
    HHOOK m_hSent;
    HHOOK m_hPosted;
};

class PlaylistWindow : public MediaWindowFixture
{
protected:
    // Showing the window and pumping lets its creation and layout messages run before a test
    // starts.
    void OpenPlaylistWindow()
    {
        OpenWindowWithEngines();
        ASSERT_NE(Window().m_hWnd, nullptr);
        dlg->ShowPlaylistWindow(true);
        Pump();
    }

    CPlaylistDlg& Window() { return dlg->m_PlaylistDlg; }
    HWND List() { return Window().m_ctrlList.m_hWnd; }

    Paths ListTexts()
    {
        Paths texts;
        for (int n = 0; n < Window().m_ctrlList.GetItemCount(); ++n)
            texts.push_back(Window().m_ctrlList.GetItemText(n, 0).GetString());
        return texts;
    }

    // Button id -> enabled, for the six buttons and the spin.
    std::string ButtonStates()
    {
        std::string states;
        for (int nId : {IDC_ADD, IDC_DELETE, IDC_DELETEALL, IDC_BUTTON_OPEN, IDC_BUTTON_SPEICHERN,
                        IDC_BUTTON_SPEICHERNUNTER, IDC_SPIN_PLAYLIST})
            states += IsWindowEnabled(GetDlgItem(Window().m_hWnd, nId)) ? '1' : '0';
        return states;
    }

    void Click(int nId)
    {
        Window().SendMessage(WM_COMMAND, MAKEWPARAM(nId, BN_CLICKED),
                             reinterpret_cast<LPARAM>(GetDlgItem(Window().m_hWnd, nId)));
        Pump();
    }

    // The driver must be running before the click, because a modal dialog keeps the click from
    // returning until it closes. Join gives the number of dialogs it acted on, and Texts keeps
    // what they showed.
    int ClickWithDialogs(int nId, std::vector<CommonDialogDriver::Action> actions)
    {
        CommonDialogDriver driver({Window().m_hWnd});
        driver.Start(std::move(actions));
        Click(nId);
        const int nActed = driver.Join();
        m_lastTexts = driver.Texts();
        return nActed;
    }

    void SelectOnly(int nItem)
    {
        // Index -1 clears every row first, so nItem ends up as the only selected row.
        Window().m_ctrlList.SetItemState(-1, 0, LVIS_SELECTED);
        Window().m_ctrlList.SetItemState(nItem, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        Pump();
    }

    // A click on the spin's upper (or lower) arrow.
    void ClickSpin(bool bUp)
    {
        const HWND hSpin = GetDlgItem(Window().m_hWnd, IDC_SPIN_PLAYLIST);
        RECT rc = {};
        GetClientRect(hSpin, &rc);
        // A quarter and three quarters of the way down are the middles of the upper and lower
        // arrow halves.
        const LPARAM at = MAKELPARAM(rc.right / 2, bUp ? rc.bottom / 4 : rc.bottom * 3 / 4);
        SendMessageW(hSpin, WM_LBUTTONDOWN, MK_LBUTTON, at);
        SendMessageW(hSpin, WM_LBUTTONUP, 0, at);
        Pump();
    }

    // LVM_GETITEMRECT takes LVIR_BOUNDS in rc.left as input. The presses go 5 pixels in from the
    // row's left edge at its vertical middle, in the down, up, double-click, up order of a real
    // double-click.
    void DoubleClickItem(int nItem)
    {
        RECT rc = {};
        rc.left = LVIR_BOUNDS;
        SendMessageW(List(), LVM_GETITEMRECT, nItem, reinterpret_cast<LPARAM>(&rc));
        const LPARAM at = MAKELPARAM(rc.left + 5, (rc.top + rc.bottom) / 2);
        SendMessageW(List(), WM_LBUTTONDOWN, MK_LBUTTON, at);
        SendMessageW(List(), WM_LBUTTONUP, 0, at);
        SendMessageW(List(), WM_LBUTTONDBLCLK, MK_LBUTTON, at);
        SendMessageW(List(), WM_LBUTTONUP, 0, at);
        Pump();
    }

    std::vector<std::wstring> m_lastTexts;
};

TEST_F(PlaylistWindow, AddRemoveMoveAndActivateAsAUserWould)
{
    OpenPlaylistWindow();
    // Add, Remove, Remove all, Open, Save, Save as, spin.
    EXPECT_EQ(ButtonStates(), "1001000");

    ScratchFolder folder(L"plwin");
    for (const wchar_t* name : {L"b.mp4", L"a.mp4", L"c.mp4", L"d.mp4", L"e.mp4"})
        folder.Add(name);
    const std::wstring a = folder.Path() + L"a.mp4", b = folder.Path() + L"b.mp4", c = folder.Path() + L"c.mp4";
    NoticeRecorder notices(dlg->m_hWnd);

    // Add to the empty list: sorted, and the first new entry plays before
    // the main window refreshes its commands.
    ASSERT_EQ(ClickWithDialogs(IDC_ADD, {CommonDialogDriver::ChooseIn(folder.Path(), L"\"b.mp4\" \"a.mp4\"")}), 1);
    EXPECT_EQ(PlaylistPaths(), (Paths{a, b}));
    EXPECT_EQ(ListTexts(), (Paths{a, b}));
    EXPECT_EQ(lab.createdPaths, Paths{a});
    EXPECT_EQ(notices.Take(), (Notices{"S10000", "P10002"}));
    EXPECT_EQ(ButtonStates(), "1111011");
    EXPECT_FALSE(MenuBarState(IDM_PLAYLIST_NAECHSTERTITEL) & MF_GRAYED);

    // Add to a list with entries: appended, nothing starts.
    ASSERT_EQ(ClickWithDialogs(IDC_ADD, {CommonDialogDriver::ChooseIn(folder.Path(), L"c.mp4")}), 1);
    EXPECT_EQ(PlaylistPaths(), (Paths{a, b, c}));
    EXPECT_EQ(lab.createdPaths, Paths{a});
    EXPECT_EQ(notices.Take(), Notices{"P10002"});

    // Cancel changes nothing and tells nobody.
    ASSERT_EQ(ClickWithDialogs(IDC_ADD, {CommonDialogDriver::Cancel()}), 1);
    EXPECT_EQ(PlaylistPaths(), (Paths{a, b, c}));
    EXPECT_EQ(notices.Take(), Notices{});

    // The spin moves the selected entry; the upper arrow goes towards 1.
    SelectOnly(2);
    // Row 2 holds c; the upper arrow swaps it with b.
    ClickSpin(true);
    EXPECT_EQ(PlaylistPaths(), (Paths{a, c, b}));
    EXPECT_EQ(ListTexts(), (Paths{a, c, b}));
    EXPECT_EQ(notices.Take(), Notices{"P10002"});
    ClickSpin(false);
    EXPECT_EQ(PlaylistPaths(), (Paths{a, b, c}));
    SelectOnly(0);
    ClickSpin(true);
    EXPECT_EQ(PlaylistPaths(), (Paths{a, b, c})) << "the first entry cannot go further up";
    // One notice covers both the move down and the refused move up, so a spin that moves nothing
    // sends no notice.
    EXPECT_EQ(notices.Take(), (Notices{"P10002"}));

    // Remove the selected entry.
    SelectOnly(1);
    // Row 1 is b, leaving a and c.
    Click(IDC_DELETE);
    EXPECT_EQ(PlaylistPaths(), (Paths{a, c}));
    EXPECT_EQ(notices.Take(), Notices{"P10002"});

    // An activated item plays.
    DoubleClickItem(1);
    // Row 1 is c, which becomes current position 2.
    EXPECT_EQ(lab.createdPaths.back(), c);
    EXPECT_EQ(dlg->m_Playlist.GetCurrentIndex(), 2);
    EXPECT_EQ(notices.Take(), Notices{"S10000"});

    // Remove all, then add three to the emptied list: the first of them
    // plays, not the last.
    dlg->m_Playlist.SetFileName(folder.Path().c_str());
    // A file name was set just before, so this can show that Remove all clears it.
    Click(IDC_DELETEALL);
    EXPECT_EQ(dlg->m_Playlist.GetCount(), 0);
    EXPECT_EQ(dlg->m_Playlist.GetFileName(), CString()) << "an empty list forgets its file";
    EXPECT_EQ(ButtonStates(), "1001000");
    EXPECT_TRUE(MenuBarState(IDM_PLAYLIST_SPEICHERN) & MF_GRAYED);
    notices.Take();
    // e, d and c are sorted to c, d and e, so c is added first and becomes entry 1.
    ASSERT_EQ(
        ClickWithDialogs(IDC_ADD, {CommonDialogDriver::ChooseIn(folder.Path(), L"\"e.mp4\" \"d.mp4\" \"c.mp4\"")}), 1);
    EXPECT_EQ(lab.createdPaths.back(), c);
    EXPECT_EQ(dlg->m_Playlist.GetCurrentIndex(), 1);
}

TEST_F(PlaylistWindow, AShiftClickedRangeIsRemovedWhole)
{
    OpenPlaylistWindow();
    SetPlaylist({L"Z:\\a.mp4", L"Z:\\b.mp4", L"Z:\\c.mp4", L"Z:\\d.mp4", L"Z:\\e.mp4"});
    // The playlist was set directly, so the button states are brought up to date by hand.
    dlg->UpdatePlaylistCommands(FALSE);
    const auto clickItem = [this](int nItem, WPARAM nKeys) {
        RECT rc = {};
        rc.left = LVIR_BOUNDS;
        SendMessageW(List(), LVM_GETITEMRECT, nItem, reinterpret_cast<LPARAM>(&rc));
        const LPARAM at = MAKELPARAM(rc.left + 5, (rc.top + rc.bottom) / 2);
        SendMessageW(List(), WM_LBUTTONDOWN, MK_LBUTTON | nKeys, at);
        SendMessageW(List(), WM_LBUTTONUP, nKeys, at);
        Pump();
    };
    // A click on row 1 and a shift-click on row 3 select b through d.
    clickItem(1, 0);
    clickItem(3, MK_SHIFT);
    Click(IDC_DELETE);
    EXPECT_EQ(PlaylistPaths(), (Paths{L"Z:\\a.mp4", L"Z:\\e.mp4"}));
    EXPECT_EQ(ListTexts(), (Paths{L"Z:\\a.mp4", L"Z:\\e.mp4"}));
}

TEST_F(PlaylistWindow, SaveAsThenOpenGivesTheSameListBack)
{
    OpenPlaylistWindow();
    ScratchFolder folder(L"plsave");
    const std::wstring a = folder.Add(L"a.mp4"), b = folder.Add(L"b.mp4");
    SetPlaylist({a.c_str(), L"Z:\\elsewhere\\c.mp4", b.c_str()});
    dlg->UpdatePlaylistCommands(FALSE);
    NoticeRecorder notices(dlg->m_hWnd);

    const std::wstring list = folder.Path() + L"list.lmp";
    ASSERT_EQ(ClickWithDialogs(IDC_BUTTON_SPEICHERNUNTER,
                               {[&](HWND hDialog) { CommonDialogDriver::EnterName(hDialog, list); }}),
              1);
    // FF FE is the UTF-16 little-endian byte order mark.
    EXPECT_EQ(ReadFileBytes(list.c_str()).substr(0, 2), "\xFF\xFE");
    EXPECT_EQ(dlg->m_Playlist.GetFileName(), CString(list.c_str()));
    EXPECT_EQ(notices.Take(), Notices{}) << "Save as refreshes nothing";

    // Emptied, then opened again: the same entries, and entry 1 plays.
    Click(IDC_DELETEALL);
    notices.Take();
    ASSERT_EQ(ClickWithDialogs(IDC_BUTTON_OPEN, {[&](HWND hDialog) { CommonDialogDriver::EnterName(hDialog, list); }}),
              1);
    // The path on Z:, which was never created here, comes back as written.
    EXPECT_EQ(PlaylistPaths(), (Paths{a, L"Z:\\elsewhere\\c.mp4", b}));
    EXPECT_EQ(lab.createdPaths.back(), a);
    EXPECT_EQ(notices.Take(), (Notices{"S10000", "P10002"}));
    EXPECT_EQ(ButtonStates(), "1111111") << "an opened list file can be saved under its name";

    // Cancelling Open still tells the main window.
    ASSERT_EQ(ClickWithDialogs(IDC_BUTTON_OPEN, {CommonDialogDriver::Cancel()}), 1);
    EXPECT_EQ(notices.Take(), Notices{"P10002"});

    // A file that cannot be written is reported, and nothing else happens.
    const std::wstring unwritable = folder.Path() + L"missing\\list.lmp";
    // The missing subfolder makes writing fail; the one dialog shown is the error message, and it
    // must name the file.
    dlg->m_Playlist.SetFileName(unwritable.c_str());
    ASSERT_EQ(ClickWithDialogs(IDC_BUTTON_SPEICHERN, {CommonDialogDriver::PressOk()}), 1);
    ASSERT_EQ(m_lastTexts.size(), 1u);
    EXPECT_NE(m_lastTexts[0].find(unwritable), std::wstring::npos);
    EXPECT_EQ(PlaylistPaths().size(), 3u);
}

TEST_F(PlaylistWindow, DroppedFilesAreAppendedAndTheDropReleased)
{
    OpenPlaylistWindow();
    NoticeRecorder notices(dlg->m_hWnd);
    const HDROP drop = MakeDrop({L"Z:\\d\\z.mp4", L"Z:\\d\\folder", L"file:///Z:/d/y%20z.mp4"});
    // Posted rather than sent, so the drop is handled inside Pump as a real one would be.
    PostMessageW(List(), WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0);
    Pump();
    EXPECT_TRUE(IsReleased(drop));
    // In the shell's order, not sorted, a file address as its path; the first dropped plays.
    EXPECT_EQ(PlaylistPaths(), (Paths{L"Z:\\d\\z.mp4", L"Z:\\d\\folder", L"Z:\\d\\y z.mp4"}));
    // Only the first dropped path is opened, since the list was empty before the drop.
    EXPECT_EQ(lab.createdPaths, Paths{L"Z:\\d\\z.mp4"});
    EXPECT_EQ(notices.Take(), (Notices{"S10000", "P10002"}));
}

TEST_F(PlaylistWindow, EscOnlyHidesAndTheEditorShowsItAgain)
{
    OpenPlaylistWindow();
    ASSERT_TRUE(Window().IsWindowVisible());
    SetFocus(List());
    // Pumping through PreTranslateQueuedMessage lets the dialog's own key handling see Esc, as in
    // the real message loop.
    PostMessageW(List(), WM_KEYDOWN, VK_ESCAPE, 0);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
    {
        if (!PreTranslateQueuedMessage(&msg))
        {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    EXPECT_FALSE(Window().IsWindowVisible());
    EXPECT_TRUE(IsWindow(Window().m_hWnd));
    // The handle stayed valid, so the editor command shows the same window again.
    Command(IDM_PLAYLIST_EDITOR);
    EXPECT_TRUE(Window().IsWindowVisible());

    // The tool-bar button toggles it.
    dlg->TogglePlaylistWindow();
    EXPECT_FALSE(Window().IsWindowVisible());
    dlg->TogglePlaylistWindow();
    EXPECT_TRUE(Window().IsWindowVisible());
}

TEST_F(PlaylistWindow, KeepsTheTemplateSizeAsItsSmallest)
{
    OpenPlaylistWindow();
    const RECT rcInitial = Window().m_rcInitial;
    RECT proposed = {rcInitial.left, rcInitial.top, rcInitial.left + 20, rcInitial.top + 20};
    // The 20 by 20 proposal is widened back to the template size and the result is stored in
    // settings.
    Window().SendMessage(WM_SIZING, WMSZ_BOTTOMRIGHT, reinterpret_cast<LPARAM>(&proposed));
    EXPECT_EQ(proposed.right - proposed.left, rcInitial.right - rcInitial.left);
    EXPECT_EQ(proposed.bottom - proposed.top, rcInitial.bottom - rcInitial.top);
    EXPECT_EQ(settings.m_rcPlaylistWindow.right, proposed.right);

    // The column follows the client width.
    SetWindowPos(Window().m_hWnd, nullptr, 0, 0, 600, 400, SWP_NOMOVE | SWP_NOZORDER);
    Pump();
    RECT client = {};
    Window().GetClientRect(&client);
    // After resizing to 600 by 400, the column width is the client width minus 50.
    EXPECT_EQ(SendMessageW(List(), LVM_GETCOLUMNWIDTH, 0, 0), client.right - 50);
}

// A stored place that no display shows is not used, nor written back: the
// window comes up where its template puts it.
TEST_F(PlaylistWindow, StoredPlaceOffEveryDisplayIsNotUsed)
{
    // A place far outside every display. Afterwards settings holds the template's place.
    settings.m_rcPlaylistWindow = {100000, 100000, 100500, 100400};
    OpenPlaylistWindow();
    RECT rc = {};
    Window().GetWindowRect(&rc);
    const RECT& rcInitial = Window().m_rcInitial;
    EXPECT_EQ(rc.left, rcInitial.left);
    EXPECT_EQ(rc.top, rcInitial.top);
    EXPECT_EQ(settings.m_rcPlaylistWindow.left, rcInitial.left);
    EXPECT_NE(MonitorFromRect(&rc, MONITOR_DEFAULTTONULL), nullptr);
}

TEST_F(PlaylistWindow, StoredPlaceOnADisplayIsUsed)
{
    settings.m_rcPlaylistWindow = {40, 30, 40 + 700, 30 + 500};
    OpenPlaylistWindow();
    RECT rc = {};
    Window().GetWindowRect(&rc);
    EXPECT_EQ(rc.left, 40);
    EXPECT_EQ(rc.top, 30);
    // The corner is kept as stored; the width is the larger of the stored 700 and the template
    // width, since the template size is the smallest allowed.
    EXPECT_EQ(rc.right - rc.left, std::max<LONG>(700, Window().m_rcInitial.right - Window().m_rcInitial.left));
}

} // namespace
