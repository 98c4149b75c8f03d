#include "tests/player/MediaWindowFixture.h"

#include "core/Allgemein.h"
#include "core/FileAssocs.h"
#include "player/CmdLineInfo.h"
#include "player/RemoteControl.h"
#include "player/WebList.h"
#include "tests/player/PlaylistTestSupport.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/NoProxy.h"
#include "tests/support/RegistryValues.h"
#include "tests/support/TlsTestServers.h"

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>

namespace
{

TEST(RemoteControlCodes, CommandsQueriesAndUnassignedCodes)
{
    const struct
    {
        int nCode;
        InputCommand expected;
    } commands[] = {
        {2, {PlayerCommand::PausePlayback}},
        {3, {PlayerCommand::StartPlayback}},
        {23, {PlayerCommand::TogglePlayPause}},
        {24, {PlayerCommand::Stop}},
        {25, {PlayerCommand::SeekSteps, 1}},
        {26, {PlayerCommand::SeekSteps, -1}},
        {27, {PlayerCommand::CloseMedia}},
        {28, {PlayerCommand::Quit}},
        {29, {PlayerCommand::PlaylistEditor}},
        {30, {PlayerCommand::HidePlaylistWindow}},
        {31, {PlayerCommand::PreviousChapterOrTitle}},
        {32, {PlayerCommand::NextChapterOrTitle}},
    };
    for (const auto& c : commands)
    {
        EXPECT_EQ(RemoteControlCommand(c.nCode), c.expected) << c.nCode;
        EXPECT_FALSE(IsRemoteQuery(c.nCode)) << c.nCode;
    }
    for (int nCode : {1, 4, 5, 6, 7, 8, 9, 10, 11, 12, 33})
    {
        EXPECT_TRUE(IsRemoteQuery(nCode)) << nCode;
        EXPECT_EQ(RemoteControlCommand(nCode), InputCommand{}) << nCode;
    }
    for (int nCode : {0, 13, 22, 34, -1})
    {
        EXPECT_FALSE(IsRemoteQuery(nCode)) << nCode;
        EXPECT_EQ(RemoteControlCommand(nCode), InputCommand{}) << nCode;
    }
}

TEST(HandOverPlayRule, PlaysOnlyAfterTheDoubleClickTimeAndWithAFile)
{
    const struct
    {
        DWORD dwNow;
        DWORD dwLast;
        int nIndex;
        bool bPlays;
    } cases[] = {
        {10000, 9000, 2, true},       // a second after the last hand-over
        {10000, 9600, 2, false},      // within the double-click time
        {10000, 9500, 2, false},      // exactly the double-click time is still within
        {10000, 5000, -1, false},     // no file came
        {10000, 5000, 0, true},       // position 0 is the last entry
        {200, 0xFFFFFF00u, 3, false}, // the tick count wrapped meanwhile: 456 ms
        {1000, 0xFFFFFF00u, 3, true}, // 1256 ms across the wrap
    };
    for (const auto& c : cases)
        EXPECT_EQ(HandOverPlaysFile(c.dwNow, c.dwLast, 500, c.nIndex), c.bPlays) << c.dwNow << " " << c.dwLast;
}

// The answer's text, read and deleted as the caller does; "<none>" for 0.
std::wstring TakeAnswer(LRESULT result)
{
    if (!result)
        return L"<none>";
    wchar_t szName[256] = {};
    ::GlobalGetAtomNameW(static_cast<ATOM>(result), szName, 256);
    ::GlobalDeleteAtom(static_cast<ATOM>(result));
    return szName;
}

class RemoteControl : public MediaWindowFixture
{
protected:
    void OpenWindowWithCommandLine()
    {
        OpenWindowWithEngines();
        dlg->m_pCmdLineInfo = &cmdLine;
        dlg->m_pLanguage = nullptr;
    }

    // Another program's thread sends the message, as another process would;
    // the test thread keeps the window's messages flowing meanwhile.
    LRESULT SendFromAnotherThread(UINT message, WPARAM wParam)
    {
        LRESULT result = 0;
        std::atomic<bool> bDone{false};
        std::thread sender([&] {
            result = ::SendMessageW(dlg->m_hWnd, message, wParam, 0);
            bDone = true;
        });
        while (!bDone)
        {
            Pump();
            ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT | QS_SENDMESSAGE);
        }
        sender.join();
        return result;
    }

    std::wstring Query(RemoteCode code)
    {
        return TakeAnswer(SendFromAnotherThread(WM_PLAYER_REMOTE, static_cast<WPARAM>(code)));
    }
    void Remote(RemoteCode code)
    {
        SendFromAnotherThread(WM_PLAYER_REMOTE, static_cast<WPARAM>(code));
        Pump();
    }

    // A second start's command line handed over the way the second process does it.
    void HandOver(const wchar_t* pszArguments)
    {
        CCmdLineInfo secondStart(nullptr);
        secondStart.ParseCommandLine(CString(L"Lumetra.exe ") + pszArguments);
        CLumetraApp::HandOverCommandLine(dlg->m_hWnd, secondStart);
        Pump();
    }

    static UINT WINAPI LongDoubleClickTime() { return 60000; }
    static UINT WINAPI NoDoubleClickTime() { return 0; }

    CCmdLineInfo cmdLine{nullptr};
};

TEST_F(RemoteControl, QueriesAnswerWhileMediaIsOpenAndOnlyVersionAndVolumeWhenIdle)
{
    settings.m_nVolume = 0;
    OpenWindowWithCommandLine();
    const std::wstring version = CAllgemein::GetProductVersion().GetString();
    ASSERT_FALSE(version.empty());

    const struct
    {
        RemoteCode code;
        std::wstring idle;
    } idleAnswers[] = {
        {RemoteCode::MediaTitle, L"<none>"},    {RemoteCode::Volume, L"100"},
        {RemoteCode::Position, L"<none>"},      {RemoteCode::DisplayWidth, L"<none>"},
        {RemoteCode::DisplayHeight, L"<none>"}, {RemoteCode::SourceWidth, L"<none>"},
        {RemoteCode::SourceHeight, L"<none>"},  {RemoteCode::Version, version},
        {RemoteCode::FrameRate, L"<none>"},     {RemoteCode::Duration, L"<none>"},
        {RemoteCode::MediaPath, L"<none>"},
    };
    for (const auto& a : idleAnswers)
        EXPECT_EQ(Query(a.code), a.idle) << static_cast<int>(a.code);

    SetPlaylist({L"Z:\\clips\\holiday.2020.mp4"});
    dlg->OpenPlaylistItem(1);
    lab.nPosition = 366100; // 1:01:01
    lab.nDuration = 7322;   // 1:13.22
    const struct
    {
        RemoteCode code;
        std::wstring playing;
    } answers[] = {
        {RemoteCode::MediaTitle, L"Z:\\clips\\holiday.2020"},
        {RemoteCode::Volume, L"100"},
        {RemoteCode::Position, L"01:01:01"},
        {RemoteCode::DisplayWidth, L"320"},
        {RemoteCode::DisplayHeight, L"240"},
        {RemoteCode::SourceWidth, L"320"},
        {RemoteCode::SourceHeight, L"240"},
        {RemoteCode::Version, version},
        {RemoteCode::FrameRate, L"0.00 fps"},
        {RemoteCode::Duration, L"00:01:13"},
        {RemoteCode::MediaPath, L"Z:\\clips\\holiday.2020.mp4"},
    };
    for (const auto& a : answers)
        EXPECT_EQ(Query(a.code), a.playing) << static_cast<int>(a.code);

    settings.m_nVolume = -10000;
    EXPECT_EQ(Query(RemoteCode::Volume), L"0");

    // A posted query, or one sent without waiting for the result, has
    // nobody to take its atom: it gets none.
    ASSERT_EQ(::GlobalFindAtomW(L"Z:\\clips\\holiday.2020"), 0);
    dlg->PostMessage(WM_PLAYER_REMOTE, static_cast<WPARAM>(RemoteCode::MediaTitle));
    Pump();
    EXPECT_EQ(::GlobalFindAtomW(L"Z:\\clips\\holiday.2020"), 0);
    const HWND hWnd = dlg->m_hWnd;
    std::thread([hWnd] {
        ::SendNotifyMessageW(hWnd, WM_PLAYER_REMOTE, static_cast<WPARAM>(RemoteCode::MediaTitle), 0);
    }).join();
    Pump();
    EXPECT_EQ(::GlobalFindAtomW(L"Z:\\clips\\holiday.2020"), 0);
}

TEST_F(RemoteControl, CommandsDrivePlaybackCloseAndQuit)
{
    OpenWindowWithCommandLine();
    SetPlaylist({L"Z:\\a.mp4"});
    dlg->OpenPlaylistItem(1);
    ASSERT_EQ(Title(), MediaTitle(L"Z:\\a.mp4", L" - PLAY"));

    const struct
    {
        RemoteCode code;
        const wchar_t* state;
    } steps[] = {
        {RemoteCode::Pause, L" - PAUSE"},    {RemoteCode::Play, L" - PLAY"}, {RemoteCode::PlayPause, L" - PAUSE"},
        {RemoteCode::PlayPause, L" - PLAY"}, {RemoteCode::Stop, L" - STOP"}, {RemoteCode::Play, L" - PLAY"},
    };
    for (const auto& step : steps)
    {
        Remote(step.code);
        EXPECT_EQ(Title(), MediaTitle(L"Z:\\a.mp4", step.state)) << static_cast<int>(step.code);
    }
    Remote(RemoteCode::ShowPlaylist);
    EXPECT_TRUE(dlg->m_PlaylistDlg.IsWindowVisible());
    Remote(RemoteCode::HidePlaylist);
    EXPECT_FALSE(dlg->m_PlaylistDlg.IsWindowVisible());

    // Unassigned codes do nothing, and commands answer 0.
    EXPECT_EQ(SendFromAnotherThread(WM_PLAYER_REMOTE, 17), 0);
    EXPECT_EQ(SendFromAnotherThread(WM_PLAYER_REMOTE, static_cast<WPARAM>(RemoteCode::Pause)), 0);

    Remote(RemoteCode::Close);
    EXPECT_EQ(dlg->m_pMedia, nullptr);
    EXPECT_EQ(Title(), IdleTitle());

    Remote(RemoteCode::Quit);
    EXPECT_FALSE(dlg->IsWindowVisible()) << "a modeless dialog ends by hiding";
}

// Starts in quick succession (files selected together) append all their
// files and play the first; a start after a pause plays its own.
TEST_F(RemoteControl, SecondStartsAppendTheirFilesAndTheFirstOfABurstPlays)
{
    OpenWindowWithCommandLine();
    dlg->m_pfnGetDoubleClickTime = &RemoteControl::LongDoubleClickTime;
    dlg->m_dwHandOverTick -= 120000;

    HandOver(L"Z:\\a.mp4");
    HandOver(L"Z:\\b.mp4");
    EXPECT_EQ(lab.createdPaths, (std::vector<std::wstring>{L"Z:\\a.mp4"}));
    EXPECT_EQ(dlg->m_Playlist.GetCount(), 2);
    EXPECT_EQ(dlg->m_nHandOverIndex, 2);
    EXPECT_EQ(Title(), MediaTitle(L"Z:\\a.mp4", L" - PLAY"));

    dlg->m_pfnGetDoubleClickTime = &RemoteControl::NoDoubleClickTime;
    ::Sleep(20);
    HandOver(L"Z:\\c.mp4");
    EXPECT_EQ(lab.createdPaths, (std::vector<std::wstring>{L"Z:\\a.mp4", L"Z:\\c.mp4"}));
    EXPECT_EQ(dlg->m_Playlist.GetCount(), 3);
    EXPECT_EQ(dlg->m_Playlist.GetCurrentIndex(), 3);
    EXPECT_EQ(Title(), MediaTitle(L"Z:\\c.mp4", L" - PLAY"));

    // Without a file nothing is appended or opened; the window still comes back.
    dlg->ShowWindow(SW_MINIMIZE);
    ::Sleep(20);
    HandOver(L"/pause");
    EXPECT_EQ(dlg->m_nHandOverIndex, -1);
    EXPECT_EQ(dlg->m_Playlist.GetCount(), 3);
    EXPECT_EQ(lab.createdPaths.size(), 2u);
    EXPECT_FALSE(IsIconic(dlg->m_hWnd));
    EXPECT_EQ(Title(), MediaTitle(L"Z:\\c.mp4", L" - PAUSE")) << "the options act on the open media";

    // Every atom of the hand-overs was taken.
    for (const wchar_t* name : {L"Z:\\a.mp4", L"Z:\\b.mp4", L"Z:\\c.mp4"})
        EXPECT_EQ(::GlobalFindAtomW(name), 0) << name;
}

// Each code of a hand-over sets its own option and no other.
TEST_F(RemoteControl, EveryHandedOverFlagAndTextReachesItsOwnOption)
{
    OpenWindowWithCommandLine();
    using FlagGetter = int (CCmdLineInfo::*)() const;
    const struct
    {
        int nCode;
        FlagGetter getter;
    } flags[] = {
        {3001, &CCmdLineInfo::GetFullscreen}, {3002, &CCmdLineInfo::GetNoFullscreen},
        {3003, &CCmdLineInfo::GetCompact},    {3004, &CCmdLineInfo::GetNoCompact},
        {4001, &CCmdLineInfo::GetLoop},       {4002, &CCmdLineInfo::GetNoLoop},
        {4003, &CCmdLineInfo::GetCenter},     {4004, &CCmdLineInfo::GetNoSplash},
        {4005, &CCmdLineInfo::GetPlay},       {4006, &CCmdLineInfo::GetPause},
        {4007, &CCmdLineInfo::GetBorder},     {4008, &CCmdLineInfo::GetNoBorder},
        {4009, &CCmdLineInfo::GetMute},       {4010, &CCmdLineInfo::GetNoMute},
    };
    for (const auto& flag : flags)
    {
        cmdLine = CCmdLineInfo(nullptr);
        dlg->PostMessage(WM_PLAYER_NOTIFY, static_cast<WPARAM>(flag.nCode), 1);
        Pump();
        for (const auto& other : flags)
            EXPECT_EQ((cmdLine.*other.getter)(), other.nCode == flag.nCode ? 1 : 0) << flag.nCode << " " << other.nCode;
        dlg->PostMessage(WM_PLAYER_NOTIFY, static_cast<WPARAM>(flag.nCode), 0);
        Pump();
        EXPECT_EQ((cmdLine.*flag.getter)(), 0) << flag.nCode;
    }

    using TextGetter = CString (CCmdLineInfo::*)() const;
    const struct
    {
        int nCode;
        TextGetter getter;
    } texts[] = {
        {1002, &CCmdLineInfo::GetSize},      {1003, &CCmdLineInfo::GetWndPos}, {1004, &CCmdLineInfo::GetJumpToPos},
        {1006, &CCmdLineInfo::GetBorderCol}, {1007, &CCmdLineInfo::GetAudio},
    };
    for (const auto& text : texts)
    {
        cmdLine = CCmdLineInfo(nullptr);
        const CString strValue = L"handed-over " + CString(std::to_wstring(text.nCode));
        dlg->PostMessage(WM_PLAYER_NOTIFY, static_cast<WPARAM>(text.nCode), ::GlobalAddAtomW(strValue));
        Pump();
        for (const auto& other : texts)
            EXPECT_EQ((cmdLine.*other.getter)(), other.nCode == text.nCode ? strValue : CString())
                << text.nCode << " " << other.nCode;
        EXPECT_EQ(::GlobalFindAtomW(strValue), 0) << "the atom is taken";
    }
}

// A list or a folder handed over plays as it does on a first start: the
// list, or the folder's media, becomes the playlist and its first entry
// plays, also within the double-click time of another hand-over.
TEST_F(RemoteControl, AHandedOverListOrFolderBecomesThePlaylistAndPlays)
{
    ScratchFolder folder(L"handover");
    const std::wstring list = folder.Add(L"two clips.m3u", "#EXTM3U\r\nc.mkv\r\nZ:\\d.mkv\r\n");
    ScratchFolder clips(L"handover-folder");
    clips.Add(L"f.mkv");
    clips.Add(L"e.mkv");
    clips.Add(L"notes.txt");
    settings.m_pFileAssocs = new CFileAssocs(L"mkv", FILEASSOC_VIDEO, nullptr); // the settings own it
    OpenWindowWithCommandLine();
    dlg->m_pfnGetDoubleClickTime = &RemoteControl::LongDoubleClickTime;
    SetPlaylist({L"Z:\\a.mkv"});
    dlg->OpenPlaylistItem(1);

    HandOver((L"\"" + list + L"\"").c_str());
    EXPECT_EQ(PlaylistPaths(), (std::vector<std::wstring>{folder.Path() + L"c.mkv", L"Z:\\d.mkv"}));
    EXPECT_EQ(lab.createdPaths.back(), folder.Path() + L"c.mkv");
    EXPECT_EQ(::GlobalFindAtomW(list.c_str()), 0);

    const std::wstring strFolder = clips.Path().substr(0, clips.Path().size() - 1);
    HandOver((L"\"" + strFolder + L"\"").c_str());
    EXPECT_EQ(PlaylistPaths(), (std::vector<std::wstring>{clips.Path() + L"e.mkv", clips.Path() + L"f.mkv"}));
    EXPECT_EQ(lab.createdPaths.back(), clips.Path() + L"e.mkv");

    // A file after them, within the double-click time, is appended only.
    HandOver(L"Z:\\g.mkv");
    EXPECT_EQ(dlg->m_Playlist.GetCount(), 3);
    EXPECT_EQ(lab.createdPaths.back(), clips.Path() + L"e.mkv");
    EXPECT_EQ(lab.createdPaths.size(), 3u);
}

// A handed-over list that was given up (a redirect loop, a server not
// trusted for its name) takes the command line's road: it is neither
// appended nor opened as media, which would only ask the same server again.
TEST_F(RemoteControl, AHandedOverListThatWasGivenUpIsNotOpenedAsMedia)
{
    ClearProxyEnvironment();
    LoopbackHttpServer server;
    server.AddRaw("/loop.m3u", "HTTP/1.0 302 Found\r\nLocation: /loop.m3u\r\nContent-Length: 0\r\n\r\n");
    std::vector<std::wstring> lists = {server.Url("/loop.m3u")};
    const TlsTestServers tls;
    if (tls.Problem().empty())
        lists.push_back(tls.Url("self-signed", "/list.m3u"));
    OpenWindowWithCommandLine();
    dlg->m_pfnGetDoubleClickTime = &RemoteControl::NoDoubleClickTime;
    SetPlaylist({L"Z:\\a.mkv"});
    dlg->OpenPlaylistItem(1);

    for (const std::wstring& list : lists)
    {
        ::Sleep(20);
        HandOver((L"\"" + list + L"\"").c_str());
        EXPECT_EQ(lab.createdPaths, (std::vector<std::wstring>{L"Z:\\a.mkv"})) << list;
        EXPECT_EQ(PlaylistPaths(), (std::vector<std::wstring>{L"Z:\\a.mkv"})) << list;
        EXPECT_EQ(dlg->m_nHandOverIndex, -1) << list;
    }
    if (tls.Problem().empty())
    {
        EXPECT_TRUE(tls.Requests("self-signed").empty());
    }
}

// A burst of second starts, all queued before the first is handled: the
// playlist window is refilled and the media opened once for the burst, not
// once per start.
TEST_F(RemoteControl, ABurstOfHandOversIsWorkedOffOnce)
{
    OpenWindowWithCommandLine();
    dlg->m_pfnGetDoubleClickTime = &RemoteControl::LongDoubleClickTime;
    dlg->m_dwHandOverTick -= 120000;
    ASSERT_NE(dlg->m_Playlist.m_pListCtrl, nullptr);
    const HWND hList = dlg->m_Playlist.m_pListCtrl->m_hWnd;
    ASSERT_NE(hList, nullptr);
    // The list view is virtual: a refill sets its row count.
    static int s_nRefills = 0;
    static WNDPROC s_pfnListProc = nullptr;
    s_nRefills = 0;
    s_pfnListProc = reinterpret_cast<WNDPROC>(::SetWindowLongPtrW(
        hList, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(+[](HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
            if (message == LVM_SETITEMCOUNT)
                ++s_nRefills;
            return ::CallWindowProcW(s_pfnListProc, hWnd, message, wParam, lParam);
        })));

    const int nBurst = 60;
    for (int n = 0; n < nBurst; ++n)
    {
        CCmdLineInfo secondStart(nullptr);
        secondStart.ParseCommandLine(CString(L"Lumetra.exe Z:\\burst") + CString(std::to_wstring(n)) + L".mkv /loop");
        CLumetraApp::HandOverCommandLine(dlg->m_hWnd, secondStart);
    }
    Pump();
    ::SetWindowLongPtrW(hList, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(s_pfnListProc));

    EXPECT_EQ(dlg->m_Playlist.GetCount(), nBurst);
    EXPECT_EQ(lab.createdPaths, (std::vector<std::wstring>{L"Z:\\burst0.mkv"}));
    EXPECT_TRUE(dlg->m_bLoop);
    EXPECT_LE(s_nRefills, 3) << "the list view was refilled for every hand-over";
    EXPECT_EQ(::GlobalFindAtomW(L"Z:\\burst59.mkv"), 0);
}

// Second starts 0.3 s apart, each handing over a list that would hold the
// window for a whole wait (a server that answers nothing, or an entry whose
// open takes its whole bound): each list replaces the playlist, so the window
// waits for none of them but the last, which becomes the playlist and plays.
TEST_F(RemoteControl, ABurstOfSlowHandOversCostsOneWaitAndTheLastWins)
{
    ClearProxyEnvironment();
    LoopbackHttpServer silent;
    silent.AddSilence("/slow.m3u");
    ScratchFolder folder(L"handover-burst");
    const std::wstring slowOpenList = folder.Add(L"slow.m3u", "Z:\\slow.mkv\r\n");
    const std::wstring lastList = folder.Add(L"last.m3u", "Z:\\last.mkv\r\n");
    const DWORD nOneWaitMs = WebListLimits().nTotalTimeoutMs;
    const struct
    {
        const char* name;
        std::wstring slowList;
    } rows[] = {
        {"lists fetched from a silent server", silent.Url("/slow.m3u")},
        {"lists whose entry opens slowly", slowOpenList},
    };
    OpenWindowWithCommandLine();
    dlg->m_pfnGetDoubleClickTime = &RemoteControl::NoDoubleClickTime;
    for (const auto& row : rows)
    {
        SetPlaylist({L"Z:\\a.mkv"});
        lab.createdPaths.clear();
        lab.failingPaths = {L"Z:\\slow.mkv"};
        // An open that takes its whole bound unless the window gives it up.
        int nOpensGivenUp = 0;
        lab.onCreate = [nOneWaitMs, &nOpensGivenUp](const FileEngineParams& params) {
            if (params.strPath != L"Z:\\slow.mkv")
                return;
            const DWORD dwStart = ::GetTickCount();
            while (::GetTickCount() - dwStart < nOneWaitMs)
            {
                if (params.giveUp && params.giveUp())
                {
                    ++nOpensGivenUp;
                    return;
                }
                ::Sleep(10);
            }
        };

        const HWND hWnd = dlg->m_hWnd;
        const std::wstring slowList = L"\"" + row.slowList + L"\"";
        const std::wstring last = L"\"" + lastList + L"\"";
        const DWORD dwStart = ::GetTickCount();
        std::thread secondStarts([hWnd, slowList, last] {
            for (int n = 0; n < 5; ++n)
            {
                if (n > 0)
                    ::Sleep(300);
                CCmdLineInfo secondStart(nullptr);
                secondStart.ParseCommandLine(CString(L"Lumetra.exe ") + (n < 4 ? slowList : last).c_str());
                CLumetraApp::HandOverCommandLine(hWnd, secondStart);
            }
        });
        while ((lab.createdPaths.empty() || lab.createdPaths.back() != L"Z:\\last.mkv") &&
               ::GetTickCount() - dwStart < 6 * nOneWaitMs)
        {
            Pump();
            ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        }
        secondStarts.join();
        Pump();
        const DWORD dwTaken = ::GetTickCount() - dwStart;

        EXPECT_LT(dwTaken, nOneWaitMs) << row.name;
        EXPECT_EQ(PlaylistPaths(), (std::vector<std::wstring>{L"Z:\\last.mkv"})) << row.name;
        ASSERT_FALSE(lab.createdPaths.empty()) << row.name;
        EXPECT_EQ(lab.createdPaths.back(), L"Z:\\last.mkv") << row.name;
        EXPECT_NE(dlg->m_pMedia, nullptr) << row.name;
        const int nSlowOpens =
            static_cast<int>(std::count(lab.createdPaths.begin(), lab.createdPaths.end(), L"Z:\\slow.mkv"));
        EXPECT_EQ(nOpensGivenUp, nSlowOpens) << row.name;
        if (row.slowList == slowOpenList)
        {
            EXPECT_GE(nSlowOpens, 1) << row.name;
        }
        dlg->CloseMedia(false);
        lab.onCreate = nullptr;
    }
}

// The options of a hand-over replace the running window's and act at once;
// a later hand-over without "/size:" clears the size.
TEST_F(RemoteControl, HandedOverOptionsActOnTheRunningWindow)
{
    OpenWindowWithCommandLine();
    dlg->m_pfnGetDoubleClickTime = &RemoteControl::LongDoubleClickTime;
    SetPlaylist({L"Z:\\a.mp4"});
    dlg->OpenPlaylistItem(1);
    // The layout follows the video window, which the first real engine creates.
    static_cast<FakeMedia*>(dlg->m_pMedia)->CreateVideoWindow();
    ShowWindow(g_hVideoWnd, SW_SHOWNORMAL);

    HandOver(L"/size:400x300 /compact");
    EXPECT_EQ(cmdLine.GetSize(), CString(L"400x300"));
    const RECT rcVideo = dlg->GetVideoRect();
    EXPECT_EQ(rcVideo.right - rcVideo.left, 400);
    EXPECT_EQ(rcVideo.bottom - rcVideo.top, 300);
    EXPECT_EQ(settings.m_bCompactView, 1);

    HandOver(L"/nocompact /fullscreen");
    EXPECT_EQ(cmdLine.GetSize(), CString());
    EXPECT_EQ(settings.m_bCompactView, 0);
    EXPECT_TRUE(dlg->m_bFullScreen);
    HandOver(L"/nofullscreen");
    EXPECT_FALSE(dlg->m_bFullScreen);
    EXPECT_EQ(lab.createdPaths.size(), 1u) << "no file came, nothing else opened";
}

// Messages still queued behind the close box's teardown do nothing: the
// recent-files deletion, a menu command, a key, a remote query.
TEST_F(RemoteControl, NothingRunsAfterTheTeardown)
{
    OpenWindowWithCommandLine();
    SetPlaylist({L"Z:\\a.mp4"});
    dlg->OpenPlaylistItem(1);
    const std::wstring historyKey = (CSettings::GetProductKeyPath() + L"\\VideoHistory").GetString();
    ASSERT_TRUE(testreg::ValueExists(HKEY_CURRENT_USER, historyKey, L"1_Name"));

    dlg->PostMessage(WM_CLOSE);
    dlg->PostMessage(WM_COMMAND, 58000);
    dlg->PostMessage(WM_COMMAND, IDM_ANSICHT_STATUSBAR);
    dlg->PostMessage(WM_PLAYER_KEYDOWN, VK_F8);
    Pump();
    EXPECT_FALSE(dlg->IsWindowVisible()) << "the close box's own cancel still ends the dialog";
    EXPECT_EQ(lab.nAlive, 0);
    EXPECT_TRUE(testreg::ValueExists(HKEY_CURRENT_USER, historyKey, L"1_Name"));
    EXPECT_EQ(settings.m_bStatusBar, 1);
    EXPECT_EQ(SendFromAnotherThread(WM_PLAYER_REMOTE, static_cast<WPARAM>(RemoteCode::Version)), 0);

    // A late hand-over does nothing, but its atoms are taken all the same.
    HandOver(L"Z:\\late.mp4 /size:2x");
    EXPECT_EQ(dlg->m_Playlist.GetCount(), 1);
    EXPECT_EQ(::GlobalFindAtomW(L"Z:\\late.mp4"), 0);
    EXPECT_EQ(::GlobalFindAtomW(L"2x"), 0);
}

// Log-off ends the process without its normal exit: the settings and the
// open file's last position are written when the session ends.
TEST_F(RemoteControl, EndOfSessionSavesSettingsAndLastPosition)
{
    CSettings persistent(TRUE);
    OpenWindowWithCommandLine();
    dlg->m_pSettings = &persistent;
    SetPlaylist({L"Z:\\a.mp4"});
    dlg->OpenPlaylistItem(1);
    lab.nPosition = 4200;
    persistent.m_bStatusBar = 0;
    const std::wstring settingsKey = (CSettings::GetProductKeyPath() + L"\\Settings").GetString();
    const std::wstring videosKey = (CSettings::GetProductKeyPath() + L"\\Videos").GetString();

    dlg->SendMessage(WM_ENDSESSION, FALSE);
    EXPECT_FALSE(testreg::ValueExists(HKEY_CURRENT_USER, videosKey, L"Z:\\a.mp4")) << "the session goes on";

    EXPECT_EQ(dlg->SendMessage(WM_QUERYENDSESSION), TRUE);
    dlg->SendMessage(WM_ENDSESSION, TRUE);
    EXPECT_EQ(testreg::ReadString(HKEY_CURRENT_USER, videosKey, L"Z:\\a.mp4"), std::wstring(L"42.00"));
    EXPECT_EQ(testreg::ReadDWord(HKEY_CURRENT_USER, settingsKey, L"StatusBar"), 0u);
    dlg->m_pSettings = &settings;
}

} // namespace
