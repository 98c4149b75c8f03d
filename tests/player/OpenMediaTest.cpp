#include "tests/player/MediaWindowFixture.h"

#include "core/Allgemein.h"
#include "engines/FFmpeg.h"
#include "engines/WebAddress.h"
#include "tests/engines/FFmpegTestHost.h"
#include "player/CmdLineInfo.h"
#include "engines/BoundedWork.h"
#include "player/DiskLook.h"
#include "player/LumetraApp.h"
#include "player/OpenBudget.h"
#include "player/RemoteControl.h"
#include "player/StatusBarParts.h"
#include "player/WebList.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/NoProxy.h"
#include "tests/support/RegistryValues.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>
#include <string>
#include <thread>
#include <utility>

namespace
{

using Paths = std::vector<std::wstring>;

class OpenMedia : public MediaWindowFixture
{
protected:
    std::wstring CurrentPath() const { return dlg->m_Playlist.GetPath(dlg->m_Playlist.GetCurrentIndex()).GetString(); }

    static bool ClockRuns(HWND hWnd)
    {
        // Killing a timer that does not run fails.
        const bool bRan = KillTimer(hWnd, ID_Clock_Timer) != FALSE;
        if (bRan)
            SetTimer(hWnd, ID_Clock_Timer, 250, nullptr);
        return bRan;
    }

    std::wstring VideosKey() const { return (CSettings::GetProductKeyPath() + L"\\Videos").GetString(); }
    std::wstring HistoryKey() const { return (CSettings::GetProductKeyPath() + L"\\VideoHistory").GetString(); }
};

TEST_F(OpenMedia, PositionsWrapAndFailingEntriesPassToTheNext)
{
    OpenWindowWithEngines();
    SetPlaylist({L"Z:\\a.mp4", L"Z:\\b.mp4", L"Z:\\c.mp4"});

    struct Case
    {
        unsigned int nPosition;
        const wchar_t* expected;
    };
    const Case cases[] = {{0, L"Z:\\c.mp4"}, {4, L"Z:\\a.mp4"}, {1000, L"Z:\\a.mp4"}, {2, L"Z:\\b.mp4"}};
    for (const Case& c : cases)
    {
        lab.createdPaths.clear();
        dlg->OpenPlaylistItem(c.nPosition);
        EXPECT_EQ(lab.createdPaths, Paths{c.expected}) << "position " << c.nPosition;
        EXPECT_EQ(CurrentPath(), c.expected);
        EXPECT_EQ(Title(), MediaTitle(c.expected, L" - PLAY"));
        EXPECT_EQ(lab.nAlive, 1) << "the old engine is deleted before the new one opens";
    }

    // The new engine plays at the old one's rate.
    lab.dRate = 1.5;
    lab.failingPaths = {L"Z:\\b.mp4"};
    lab.createdPaths.clear();
    lab.calls.clear();
    dlg->OpenPlaylistItem(2);
    EXPECT_EQ(lab.createdPaths, (Paths{L"Z:\\b.mp4", L"Z:\\c.mp4"}));
    EXPECT_EQ(CurrentPath(), L"Z:\\c.mp4");
    EXPECT_EQ(Title(), MediaTitle(L"Z:\\c.mp4", L" - PLAY"));
    ASSERT_FALSE(lab.calls.empty());
    EXPECT_EQ(lab.calls.back(), "rate 1.5");
    EXPECT_EQ(lab.nAlive, 1);
    EXPECT_TRUE(ClockRuns(dlg->m_hWnd));
    EXPECT_EQ(GetMenuState(dlg->m_pMenuBar, IDM_DATEI_SCHLIESSEN, MF_BYCOMMAND) & MF_GRAYED, 0u);

    // The first entry that opens ends the walk: earlier ones are not retried.
    lab.failingPaths = {L"Z:\\a.mp4", L"Z:\\b.mp4", L"Z:\\c.mp4"};
    lab.createdPaths.clear();
    dlg->OpenPlaylistItem(2);
    EXPECT_EQ(lab.createdPaths, (Paths{L"Z:\\b.mp4", L"Z:\\c.mp4"}));
    EXPECT_EQ(dlg->m_pMedia, nullptr);
    EXPECT_EQ(lab.nAlive, 0);
    EXPECT_EQ(CurrentPath(), L"Z:\\c.mp4") << "the last entry tried stays current";
    EXPECT_EQ(Title(), IdleTitle());
    EXPECT_FALSE(ClockRuns(dlg->m_hWnd));
    EXPECT_NE(GetMenuState(dlg->m_pMenuBar, IDM_DATEI_SCHLIESSEN, MF_BYCOMMAND) & MF_GRAYED, 0u);
    EXPECT_FALSE(dlg->m_PositionSlider.IsWindowEnabled());

    // An empty playlist opens nothing and leaves the window idle.
    dlg->m_Playlist.Clear();
    lab.createdPaths.clear();
    dlg->OpenPlaylistItem(1);
    EXPECT_TRUE(lab.createdPaths.empty());
    EXPECT_EQ(Title(), IdleTitle());
}

TEST_F(OpenMedia, OpenedMediaIsRecordedAndStartsAsConfigured)
{
    settings.m_bStartMediaAutomatically = FALSE;
    OpenWindowWithEngines();
    SetPlaylist({L"Z:\\a.mp4"});
    dlg->OpenPlaylistItem(1);
    EXPECT_EQ(Title(), MediaTitle(L"Z:\\a.mp4", L" - PAUSE"));
    EXPECT_EQ(dlg->m_nPlayState, MEDIA_STATE_PAUSED);
    EXPECT_EQ(dlg->m_nMarkEnd, lab.nDuration);
    EXPECT_EQ(dlg->m_PositionSlider.GetRangeMax(), lab.nDuration);
    EXPECT_EQ(testreg::ReadString(HKEY_CURRENT_USER, HistoryKey(), L"1_Name"), std::wstring(L"Z:\\a.mp4"));

    // Without video the window stays at the idle size, with the play commands.
    lab.bHasVideo = false;
    SetPlaylist({L"Z:\\song.mp3"});
    dlg->OpenPlaylistItem(1);
    RECT rc = {};
    dlg->GetClientRect(&rc);
    EXPECT_EQ(rc.right, dlg->m_nIdleWidth);
    EXPECT_TRUE(dlg->m_PositionSlider.IsWindowEnabled());
    EXPECT_EQ(GetMenuState(dlg->m_pMenuBar, IDM_WIEDERGABE_WIEDERGABE_PAUSE, MF_BYCOMMAND) & MF_GRAYED, 0u);
    EXPECT_NE(GetMenuState(dlg->m_pMenuBar, IDM_VIDEO_SCREENSHOT, MF_BYCOMMAND) & MF_GRAYED, 0u);
    EXPECT_NE(GetMenuState(dlg->m_pMenuBar, IDM_ANSICHT_VOLLBILD, MF_BYCOMMAND) & MF_GRAYED, 0u);
    EXPECT_EQ(testreg::ReadString(HKEY_CURRENT_USER, HistoryKey(), L"1_Name"), std::wstring(L"Z:\\song.mp3"));
}

// A nested message loop inside the open (the playback-delay countdown, an
// engine that serves messages while it starts) lets File > Close run: the
// open must notice and stop touching the engine it created.
TEST_F(OpenMedia, EngineClosedDuringTheOpenEndsTheOpen)
{
    OpenWindowWithEngines();
    SetPlaylist({L"Z:\\a.mp4", L"Z:\\b.mp4"});
    lab.onPlay = [this] {
        lab.onPlay = nullptr;
        dlg->PostMessage(WM_COMMAND, IDM_DATEI_SCHLIESSEN);
        Pump();
    };
    dlg->OpenPlaylistItem(1);

    EXPECT_EQ(lab.createdPaths, Paths{L"Z:\\a.mp4"}) << "a closed open does not go on to the next entry";
    EXPECT_EQ(dlg->m_pMedia, nullptr);
    EXPECT_EQ(lab.nAlive, 0);
    EXPECT_EQ(Title(), IdleTitle());
    EXPECT_FALSE(ClockRuns(dlg->m_hWnd));
    EXPECT_EQ(std::count(lab.calls.begin(), lab.calls.end(), "rate 1.0"), 0);
}

std::atomic<ULONGLONG> g_nFakeTickMs{0};
ULONGLONG WINAPI FakeTickCount()
{
    return g_nFakeTickMs;
}

// An entry the walk tried: when, after the walk's start, and for how long.
struct TriedEntry
{
    std::wstring path;
    ULONGLONG nStartMs;
    DWORD nGrantedMs;
    DWORD nTookMs;
};

// What an entry does with the time it is given, by its name: "hold" fails
// at the end of its time (a server that never answers), "refused" fails
// after 60 ms, "slow" opens after 15 s if it may take that long; any other
// name opens at once. A local "missing" name is not there: the window's look
// at the disk tells, and no engine is made for it.
DWORD TimeTaken(const std::wstring& path, DWORD nGrantedMs, bool& bOpens)
{
    bOpens = false;
    if (path.find(L"hold") != std::wstring::npos)
        return nGrantedMs;
    if (path.find(L"refused") != std::wstring::npos)
        return 60;
    if (path.find(L"slow") != std::wstring::npos)
    {
        bOpens = nGrantedMs >= 15000;
        return std::min<DWORD>(nGrantedMs, 15000);
    }
    bOpens = true;
    return 0;
}

// However entries fail, the window answers again within 30 s: every entry's
// time ends within it. A web address gets no more than the engine gives one
// alone, and only within the web window, which addresses that fail at once
// do not use up; a local file gets no more than its own bound.
void ExpectWithinTheRule(const std::vector<TriedEntry>& tried)
{
    ULONGLONG nSlowWebMs = 0;
    for (const TriedEntry& entry : tried)
    {
        SCOPED_TRACE(CString(entry.path.c_str()).ToUtf8());
        EXPECT_LE(entry.nStartMs + entry.nGrantedMs, 30000u);
        if (IsWebAddress(CString(entry.path.c_str())))
        {
            EXPECT_LE(entry.nGrantedMs, static_cast<DWORD>(FFmpegOptions::kWebOpenTimeoutMs));
            EXPECT_LE(nSlowWebMs + entry.nGrantedMs, OpenBudget::kWebTotalMs);
            if (entry.nTookMs > OpenBudget::kAtOnceMs)
                nSlowWebMs += entry.nTookMs;
        }
        else
        {
            EXPECT_LE(entry.nGrantedMs, static_cast<DWORD>(FFmpegOptions::kLocalOpenTimeoutMs));
        }
    }
}

class OpenWalk : public OpenMedia
{
protected:
    void SetUp() override
    {
        OpenMedia::SetUp();
        OpenWindowWithEngines();
        dlg->m_pfnTickCount = FakeTickCount;
    }

    // Opens the playlist from entry 1, each entry taking its time on the fake clock.
    std::vector<TriedEntry> Walk(const std::vector<std::wstring>& paths)
    {
        dlg->m_Playlist.Clear();
        for (const std::wstring& path : paths)
            dlg->m_Playlist.AddEntry(path.c_str());
        const ULONGLONG nStartMs = g_nFakeTickMs;
        lab.isMissing = [](const std::wstring& path) {
            return !IsWebAddress(CString(path.c_str())) && path.find(L"missing") != std::wstring::npos;
        };
        std::vector<TriedEntry> tried;
        lab.onCreate = [&](const FileEngineParams& params) {
            const std::wstring path = params.strPath.GetString();
            bool bOpens = false;
            const DWORD nTookMs = TimeTaken(path, params.nOpenTimeoutMs, bOpens);
            tried.push_back({path, g_nFakeTickMs - nStartMs, params.nOpenTimeoutMs, nTookMs});
            g_nFakeTickMs += nTookMs;
            if (bOpens)
                lab.failingPaths.erase(path);
            else
                lab.failingPaths.insert(path);
        };
        dlg->OpenPlaylistItem(1);
        lab.onCreate = nullptr;
        return tried;
    }

    static std::vector<std::wstring> Names(const wchar_t* pszPattern, int nCount)
    {
        std::vector<std::wstring> names;
        for (int n = 1; n <= nCount; ++n)
            names.push_back(pszPattern + std::to_wstring(n));
        return names;
    }
    static std::vector<std::wstring> Join(std::initializer_list<std::vector<std::wstring>> parts)
    {
        std::vector<std::wstring> all;
        for (const auto& part : parts)
            all.insert(all.end(), part.begin(), part.end());
        return all;
    }
};

TEST_F(OpenWalk, EveryEntryThatFailsAtOnceIsTriedWithinTheRule)
{
    const struct
    {
        const char* pszWalk;
        std::vector<std::wstring> paths;
        const wchar_t* pszOpened; // null: none, the window idle
        size_t nTried;            // 0: not checked
    } walks[] = {
        {"silent servers, then a local clip", Join({Names(L"http://hold/", 3), {L"Z:\\clip.mkv"}}), L"Z:\\clip.mkv", 0},
        {"a web address past the web window is skipped, the local files after it are not",
         Join({Names(L"http://hold/", 4), {L"Z:\\missing.mkv", L"http://hold/5", L"Z:\\clip.mkv"}}), L"Z:\\clip.mkv",
         0},
        {"refused addresses do not use up the web window",
         Join({Names(L"http://refused/", 200), {L"http://radio/live"}}), L"http://radio/live", 201},
        {"refused addresses, then a local clip", Join({Names(L"http://refused/", 200), {L"Z:\\clip.mkv"}}),
         L"Z:\\clip.mkv", 201},
        {"files that are gone, then a clip", Join({Names(L"Z:\\moved\\missing-", 20000), {L"Z:\\clip.mkv"}}),
         L"Z:\\clip.mkv", 1},
        {"silent servers, then files that are gone, then a clip",
         Join({Names(L"http://hold/", 3), Names(L"Z:\\moved\\missing-", 200), {L"Z:\\clip.mkv"}}), L"Z:\\clip.mkv", 3},
        {"a disk that holds most of the time, then files that are gone, then a clip",
         Join({{L"Z:\\hold-a.mkv"}, Names(L"Z:\\moved\\missing-", 5000), {L"Z:\\clip.mkv"}}), L"Z:\\clip.mkv", 2},
        {"a slow disk, also named by a file address", {L"Z:\\slow.mkv"}, L"Z:\\slow.mkv", 1},
        {"a slow disk named by a file address", {L"file:///Z:/slow.mkv"}, L"file:///Z:/slow.mkv", 1},
        {"every entry holds to the end of its time",
         {L"http://hold/1", L"Z:\\hold-a.mkv", L"http://hold/2", L"Z:\\hold-b.mkv", L"Z:\\hold-c.mkv"},
         nullptr,
         0},
    };
    for (const auto& walk : walks)
    {
        SCOPED_TRACE(walk.pszWalk);
        const std::vector<TriedEntry> tried = Walk(walk.paths);
        ExpectWithinTheRule(tried);
        ASSERT_FALSE(tried.empty());
        if (walk.nTried)
        {
            EXPECT_EQ(tried.size(), walk.nTried);
        }
        if (walk.pszOpened)
        {
            EXPECT_EQ(tried.back().path, walk.pszOpened);
            EXPECT_EQ(Title(), MediaTitle(walk.pszOpened, L" - PLAY"));
        }
        else
        {
            EXPECT_EQ(dlg->m_pMedia, nullptr);
            EXPECT_EQ(Title(), IdleTitle());
            EXPECT_LT(tried.size(), walk.paths.size()) << "the walk ends when its time is spent";
        }
    }
}

// A quit waiting in the queue: nothing more is opened.
TEST_F(OpenWalk, AQuitWaitingEndsTheWalk)
{
    SetPlaylist({L"http://a/1", L"Z:\\b.mkv"});
    dlg->PostMessage(WM_PLAYER_REMOTE, static_cast<WPARAM>(RemoteCode::Quit));
    dlg->OpenPlaylistItem(1);
    EXPECT_TRUE(lab.createdPaths.empty());
    // The quit is held for after the walk; without it, the walk opens.
    ASSERT_EQ(dlg->m_HeldMessages.size(), 1u);
    EXPECT_EQ(dlg->m_HeldMessages.front().message, static_cast<UINT>(WM_PLAYER_REMOTE));
    dlg->m_HeldMessages.clear();
    dlg->m_bQuitHeld = false;
    dlg->OpenPlaylistItem(1);
    EXPECT_EQ(lab.createdPaths, Paths{L"http://a/1"});
}

// Entries that are not there fail as any other: no engine is made for
// them, the old media is gone, the window is idle and the last one stays
// current.
TEST_F(OpenMedia, EntriesThatAreNotThereMakeNoEngineAndFailAsAnyOther)
{
    OpenWindowWithEngines();
    lab.isMissing = [](const std::wstring& path) { return path.find(L"gone") != std::wstring::npos; };
    SetPlaylist({L"Z:\\a.mp4", L"Z:\\gone-1.mp4", L"Z:\\gone-2.mp4"});
    dlg->OpenPlaylistItem(1);
    ASSERT_NE(dlg->m_pMedia, nullptr);
    lab.nPosition = 4250;

    lab.createdPaths.clear();
    dlg->OpenPlaylistItem(2);
    EXPECT_TRUE(lab.createdPaths.empty());
    EXPECT_EQ(dlg->m_pMedia, nullptr);
    EXPECT_EQ(lab.nAlive, 0);
    EXPECT_EQ(testreg::ReadString(HKEY_CURRENT_USER, VideosKey(), L"Z:\\a.mp4"), std::wstring(L"42.50"));
    EXPECT_EQ(CurrentPath(), L"Z:\\gone-2.mp4");
    EXPECT_EQ(Title(), IdleTitle());
    EXPECT_FALSE(ClockRuns(dlg->m_hWnd));
}

// An entry's open may serve messages, in which the playlist changes: the
// entries after it are looked at as they are then.
TEST_F(OpenMedia, EntriesAfterAFailedOpenAreLookedAtAsTheyAreThen)
{
    OpenWindowWithEngines();
    lab.isMissing = [](const std::wstring& path) { return path.find(L"gone") != std::wstring::npos; };
    lab.failingPaths = {L"Z:\\fails.mp4"};
    SetPlaylist({L"Z:\\fails.mp4", L"Z:\\gone.mp4", L"Z:\\clip.mp4"});
    bool bRemoved = false;
    lab.onCreate = [&](const FileEngineParams&) {
        if (!std::exchange(bRemoved, true))
            dlg->m_Playlist.RemoveEntry(dlg->m_Playlist.GetEntry(2)->m_nId);
    };
    dlg->OpenPlaylistItem(1);
    lab.onCreate = nullptr;
    EXPECT_EQ(lab.createdPaths, (Paths{L"Z:\\fails.mp4", L"Z:\\clip.mp4"}));
    EXPECT_EQ(Title(), MediaTitle(L"Z:\\clip.mp4", L" - PLAY"));
}

// A look at a share that stopped answering: the window leaves that entry to
// the engine's bounded open (with what is left of a local file's time) once
// the system has held the look for a while, counts the look against the
// share, and looks afresh at the entries after it. The share's later
// entries fail at once, with no look and no engine.
TEST_F(OpenMedia, ALookThatTheSystemHoldsLeavesTheEntryToTheEngine)
{
    OpenWindowWithEngines();
    const HANDLE hAnswer = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::atomic<int> nDeadLooks{0};
    lab.isMissing = [hAnswer, &nDeadLooks](const std::wstring& path) {
        if (path.find(L"dead") != std::wstring::npos)
        {
            ++nDeadLooks;
            WaitForSingleObject(hAnswer, INFINITE);
        }
        return path.find(L"gone") != std::wstring::npos;
    };
    lab.failingPaths = {L"\\\\dead\\share\\a.mp4"};
    SetPlaylist(
        {L"\\\\dead\\share\\a.mp4", L"Z:\\gone-1.mp4", L"\\\\dead\\share\\b.mp4", L"Z:\\gone-2.mp4", L"Z:\\clip.mp4"});
    dlg->OpenPlaylistItem(1);
    EXPECT_EQ(lab.createdPaths, (Paths{L"\\\\dead\\share\\a.mp4", L"Z:\\clip.mp4"}));
    ASSERT_EQ(lab.openTimeouts.size(), 2u);
    EXPECT_LE(lab.openTimeouts[0], OpenBudget::kLocalEntryMs - DiskLook::kAnswerMs);
    EXPECT_EQ(Title(), MediaTitle(L"Z:\\clip.mp4", L" - PLAY"));
    const std::wstring share = BoundedWork::SourceOf(L"\\\\dead\\share\\a.mp4");
    EXPECT_EQ(BoundedWork::Running(share), 1);
    EXPECT_EQ(nDeadLooks, 1);
    EXPECT_EQ(BoundedWork::Running(BoundedWork::SourceOf(L"Z:\\clip.mp4")), 0);

    // The look left alone ends when the system lets it.
    SetEvent(hAnswer);
    EXPECT_TRUE(PumpUntil([&] { return BoundedWork::Running(share) == 0; }, 10000));
    CloseHandle(hAnswer);
}

// Through the real engine: an entry with nothing to see or hear, and names
// that reach a device, fail as files that do not open, by whichever road
// they come; the next entry plays, or the window goes idle.
TEST_F(OpenMedia, NothingToPlayAndNoDiskFilePassToTheNextEntry)
{
    SKIP_WITHOUT_FIXTURES();
    OpenWindow();
    const CString clip = FixturePath(L"attachments.mkv");
    const CString pls = FixturePath(L"list.pls");
    SetPlaylist({pls, L"file://./COM1", L"file:CONIN$", clip});
    const auto start = std::chrono::steady_clock::now();
    dlg->OpenPlaylistItem(1);
    EXPECT_LT(SecondsBetween(start, std::chrono::steady_clock::now()), 10.0);
    ASSERT_NE(dlg->m_pFFmpeg, nullptr);
    EXPECT_EQ(Title(), MediaTitle(clip, L" - PLAY"));

    // A list on the command line naming them.
    wchar_t folder[MAX_PATH], list[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    GetTempFileNameW(folder, L"lst", 0, list);
    const CString listPath = CString(list) + L".m3u";
    MoveFileW(list, listPath);
    {
        const std::string text = "file://./COM1\r\nfile:COM1\r\n" + pls.ToUtf8() + "\r\n" + clip.ToUtf8() + "\r\n";
        const HANDLE file = CreateFileW(listPath, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD written = 0;
        WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
        CloseHandle(file);
    }
    CCmdLineInfo info(nullptr);
    dlg->m_pCmdLineInfo = &info;
    dlg->CloseMedia(true);
    info.m_strFileName = listPath;
    dlg->OpenCommandLineMedia();
    EXPECT_EQ(PlaylistPaths().size(), 4u);
    EXPECT_EQ(Title(), MediaTitle(clip, L" - PLAY"));
    DeleteFileW(listPath);

    // A device alone on the command line of a start leaves the window idle.
    dlg->CloseMedia(true);
    dlg->m_Playlist.Clear();
    info.m_strFileName = L"file://./COM1";
    dlg->OpenCommandLineMedia();
    dlg->m_pCmdLineInfo = nullptr;
    EXPECT_EQ(dlg->m_pMedia, nullptr);
    EXPECT_EQ(Title(), IdleTitle());
}

// Through the real engine and the real look at the disk: hundreds of files
// that are gone, however named, and a folder make no engine, and the clip
// after them plays.
TEST_F(OpenMedia, FilesThatAreGoneMakeNothingAndTheClipAfterThemPlays)
{
    SKIP_WITHOUT_FIXTURES();
    OpenWindow();
    static std::vector<std::wstring> s_made;
    s_made.clear();
    dlg->m_pfnCreateFileEngine = [](const FileEngineParams& params) -> CMedia* {
        s_made.push_back(params.strPath.GetString());
        return CreateFFmpegEngine(params);
    };
    const CString clip = FixturePath(L"clip.mkv");
    dlg->m_Playlist.Clear();
    for (int n = 0; n < 300; ++n)
        dlg->m_Playlist.AddEntry(FixturePath((L"gone-" + std::to_wstring(n) + L".mkv").c_str()));
    dlg->m_Playlist.AddEntry(L"file:" + FixturePath(L"gone.mkv"));
    dlg->m_Playlist.AddEntry(FixturePath(L"no such folder\\clip.mkv"));
    dlg->m_Playlist.AddEntry(CAllgemein::GetFolder(clip));
    dlg->m_Playlist.AddEntry(clip);

    dlg->OpenPlaylistItem(1);
    dlg->m_pfnCreateFileEngine = CreateFFmpegEngine;
    ASSERT_NE(dlg->m_pFFmpeg, nullptr);
    EXPECT_EQ(Title(), MediaTitle(clip, L" - PLAY"));
    EXPECT_EQ(CurrentPath(), clip.GetString());
    EXPECT_EQ(s_made, std::vector<std::wstring>{clip.GetString()});
    EXPECT_EQ(BoundedWork::Running(BoundedWork::SourceOf(clip)), 0);
}

// Looks at a share that answers "not there" only after a while, each taking
// 1.5 s of the walk's clock.
std::atomic<int> g_nSlowLooks{0};
bool SlowlyMissing(const CString& name)
{
    if (name.Find(L"slow-gone") < 0)
        return IsMissingLocalFile(name);
    ++g_nSlowLooks;
    g_nFakeTickMs += 1500;
    Sleep(5);
    return true;
}

// "Next" into entries whose looks are slow, with a clip playing: the walk's
// time runs out inside the look-ahead, and the walk ends as after any entry
// that fails: the clip is closed, no engine is left and the window is idle.
TEST_F(OpenMedia, AWalkWhoseTimeRunsOutLookingLeavesNoEngine)
{
    SKIP_WITHOUT_FIXTURES();
    OpenWindow();
    dlg->m_pfnTickCount = FakeTickCount;
    dlg->m_pfnIsMissingFile = SlowlyMissing;
    const CString clip = FixturePath(L"clip.mkv");
    dlg->m_Playlist.Clear();
    dlg->m_Playlist.AddEntry(clip);
    for (int n = 0; n < 200; ++n)
        dlg->m_Playlist.AddEntry(L"\\\\slow\\share\\slow-gone-" + CString(std::to_wstring(n).c_str()) + L".mkv");
    dlg->OpenPlaylistItem(1);
    ASSERT_NE(dlg->m_pFFmpeg, nullptr);
    EXPECT_EQ(Title(), MediaTitle(clip, L" - PLAY"));

    g_nSlowLooks = 0;
    dlg->OnPlaylistNaechstertitel();
    EXPECT_LT(g_nSlowLooks, 200) << "the walk's time did not run out in the look-ahead";
    EXPECT_EQ(dlg->m_pMedia, nullptr);
    EXPECT_EQ(CMedia::AliveCount(), 0);
    EXPECT_EQ(Title(), IdleTitle());
    EXPECT_FALSE(dlg->m_PositionSlider.IsWindowEnabled());
    EXPECT_FALSE(ClockRuns(dlg->m_hWnd));
}

// A video stream whose decoder refuses every picture is no video: alone, the
// file fails and the list goes on; with a sound track, it plays as sound.
TEST_F(OpenMedia, VideoThatGivesNoPictureIsNoVideo)
{
    SKIP_WITHOUT_FIXTURES();
    OpenWindow();
    const CString alone = FixturePath(L"arithmetic-alone.mkv");
    const CString withSound = FixturePath(L"arithmetic.mkv");
    const CString clip = FixturePath(L"clip.mkv");
    SetPlaylist({alone, clip});
    dlg->OpenPlaylistItem(1);
    ASSERT_NE(dlg->m_pFFmpeg, nullptr);
    EXPECT_EQ(CurrentPath(), clip.GetString());
    EXPECT_EQ(Title(), MediaTitle(clip, L" - PLAY"));
    EXPECT_TRUE(IsWindowVisible(g_hVideoWnd));

    SetPlaylist({withSound, clip});
    dlg->OpenPlaylistItem(1);
    ASSERT_NE(dlg->m_pFFmpeg, nullptr);
    EXPECT_EQ(CurrentPath(), withSound.GetString());
    EXPECT_EQ(Title(), MediaTitle(withSound, L" - PLAY"));
    EXPECT_FALSE(dlg->m_pMedia->HasVideo());
    EXPECT_FALSE(IsWindowVisible(g_hVideoWnd));
    EXPECT_EQ(dlg->m_StatusBar.GetText(kStatusSourceSize), CString());
    EXPECT_EQ(GetMenuState(dlg->m_pMenuBar, IDM_ANSICHT_VOLLBILD, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED);
}

// Every key frame damaged: the stream turns out to give no picture only at its
// second key frame, which may be after the open, while it plays. The entry
// without sound then fails as one that does not open, and the next plays;
// the one with sound plays on as sound alone.
TEST_F(OpenMedia, VideoFoundOutWhilePlayingToGiveNoPictureIsNoVideo)
{
    SKIP_WITHOUT_FIXTURES();
    OpenWindow();
    const CString alone = FixturePath(L"deadkeys-vp9.webm");
    const CString withSound = FixturePath(L"deadkeys-vp9-opus.webm");
    const CString clip = FixturePath(L"clip.mkv");
    SetPlaylist({alone, clip});
    dlg->OpenPlaylistItem(1);
    ASSERT_TRUE(PumpUntil([&] { return dlg->m_pFFmpeg && CurrentPath() == clip.GetString(); }, 10000));
    EXPECT_EQ(Title(), MediaTitle(clip, L" - PLAY"));
    EXPECT_TRUE(dlg->m_pMedia->HasVideo());
    EXPECT_TRUE(IsWindowVisible(g_hVideoWnd));

    SetPlaylist({withSound, clip});
    dlg->OpenPlaylistItem(1);
    ASSERT_TRUE(PumpUntil([&] { return dlg->m_pMedia && !dlg->m_pMedia->HasVideo(); }, 10000));
    PumpFor(100);
    EXPECT_EQ(CurrentPath(), withSound.GetString());
    EXPECT_EQ(Title(), MediaTitle(withSound, L" - PLAY"));
    EXPECT_FALSE(IsWindowVisible(g_hVideoWnd));
    EXPECT_EQ(dlg->m_StatusBar.GetText(kStatusSourceSize), CString());
    EXPECT_EQ(GetMenuState(dlg->m_pMenuBar, IDM_ANSICHT_VOLLBILD, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED);
}

// A path as other players write it: "file:///" and the path in UTF-8 with
// forward slashes, percent-encoded but for letters, digits and -._~:/.
std::wstring FileAddressOf(const CString& path, const char* pszPrefix = "file:///")
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string address = pszPrefix;
    for (const char ch : path.ToUtf8())
    {
        const unsigned char byte = static_cast<unsigned char>(ch);
        if (ch == '\\')
            address += '/';
        else if (std::isalnum(byte) && byte < 0x80)
            address += ch;
        else if (std::strchr("-._~:/", ch) && ch != '\0')
            address += ch;
        else
            address += {'%', kHex[byte >> 4], kHex[byte & 15]};
    }
    return CString::FromUtf8(address).GetString();
}

// Files named by "file://" addresses, as other players write them into lists
// and desktops hand them on, open in the real engine as the path they name,
// on every road; one that names a device is refused like the device.
TEST_F(OpenMedia, FileAddressesOpenAsThePathTheyNameOnEveryRoad)
{
    SKIP_WITHOUT_FIXTURES();
    OpenWindow();
    const CString clip = FixturePath(L"three-\u043a\u0430\u0434\u0440\u0430-\u4e09.mkv");
    CCmdLineInfo info(nullptr);
    dlg->m_pCmdLineInfo = &info;

    // A list named by its address, whose entries are addresses too.
    std::wstring drive = FileAddressOf(clip);
    drive.replace(drive.find(L':', 6), 1, L"|");
    wchar_t folder[MAX_PATH], list[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    GetTempFileNameW(folder, L"adr", 0, list);
    const CString listPath = CString(list) + L" list.m3u";
    {
        const std::string text = "file://./COM1\r\n" +
                                 CString(FileAddressOf(FixturePath(L"gone.mkv")).c_str()).ToUtf8() + "\r\n" +
                                 CString(drive.c_str()).ToUtf8() + "\r\n";
        const HANDLE file = CreateFileW(listPath, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD written = 0;
        WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
        CloseHandle(file);
    }
    info.m_strFileName = FileAddressOf(listPath, "file://localhost/").c_str();
    dlg->OpenCommandLineMedia();
    EXPECT_EQ(PlaylistPaths(), (Paths{L"\\\\.\\COM1", FixturePath(L"gone.mkv").GetString(), clip.GetString()}));
    ASSERT_NE(dlg->m_pFFmpeg, nullptr);
    EXPECT_EQ(Title(), MediaTitle(clip, L" - PLAY"));
    DeleteFileW(listPath);
    DeleteFileW(list);

    // One file on the command line.
    dlg->CloseMedia(true);
    info.m_strFileName = FileAddressOf(clip).c_str();
    dlg->OpenCommandLineMedia();
    EXPECT_EQ(PlaylistPaths(), Paths{clip.GetString()});
    EXPECT_EQ(Title(), MediaTitle(clip, L" - PLAY"));

    // Handed over by a second start.
    dlg->CloseMedia(true);
    dlg->m_Playlist.Clear();
    dlg->m_dwHandOverTick -= 120000;
    CCmdLineInfo secondStart(nullptr);
    secondStart.ParseCommandLine(L"Lumetra.exe " + CString(FileAddressOf(clip).c_str()));
    CLumetraApp::HandOverCommandLine(dlg->m_hWnd, secondStart);
    ASSERT_TRUE(PumpUntil([&] { return dlg->m_pFFmpeg != nullptr; }, 10000));
    EXPECT_EQ(PlaylistPaths(), Paths{clip.GetString()});
    EXPECT_EQ(Title(), MediaTitle(clip, L" - PLAY"));
    dlg->m_pCmdLineInfo = nullptr;
}

// A server that accepts and never answers holds the real engine's open to
// the bound the window gives it (cut short here, on the same road): a failed
// open, after which the next entry plays.
TEST_F(OpenMedia, OpenCutByItsDeadlinePassesToTheNextEntry)
{
    SKIP_WITHOUT_FIXTURES();
    ClearProxyEnvironment();
    OpenWindow();
    static constexpr DWORD kBoundMs = 1500;
    static std::vector<DWORD> s_webBounds;
    s_webBounds.clear();
    dlg->m_pfnCreateFileEngine = [](const FileEngineParams& params) {
        if (!IsWebAddress(params.strPath))
            return CreateFFmpegEngine(params);
        FileEngineParams shorter = params;
        shorter.nOpenTimeoutMs = std::min(params.nOpenTimeoutMs, kBoundMs);
        s_webBounds.push_back(shorter.nOpenTimeoutMs);
        return CreateFFmpegEngine(shorter);
    };
    LoopbackHttpServer server;
    server.AddSilence("/silent.ts");
    const std::wstring silent = server.Url("/silent.ts");
    const CString clip = FixturePath(L"clip.mkv");
    SetPlaylist({silent.c_str(), clip});
    const auto start = std::chrono::steady_clock::now();
    dlg->OpenPlaylistItem(1);
    const double seconds = SecondsBetween(start, std::chrono::steady_clock::now());
    // Asked, never answered: only the deadline ended the open, and well
    // before the engine's own bound for an address.
    ASSERT_EQ(s_webBounds, std::vector<DWORD>{kBoundMs});
    EXPECT_EQ(server.Requests().size(), 1u);
    EXPECT_GE(seconds, kBoundMs / 1000.0);
    EXPECT_LT(seconds, FFmpegOptions::kWebOpenTimeoutMs / 1000.0);
    EXPECT_EQ(Title(), MediaTitle(clip, L" - PLAY"));
}

// A web list whose server holds it past its time is not asked for again as
// media; with a quit waiting, the list is not even asked for.
TEST_F(OpenMedia, WebListThatRunsOutOfTimeIsNotOpenedAsMedia)
{
    ClearProxyEnvironment();
    OpenWindowWithEngines();
    SetPlaylist({L"Z:\\kept.mp4"});
    LoopbackHttpServer server;
    server.AddSilence("/radio.m3u");
    const std::wstring url = server.Url("/radio.m3u");
    CCmdLineInfo info(nullptr);
    info.m_strFileName = url.c_str();
    dlg->m_pCmdLineInfo = &info;

    dlg->PostMessage(WM_CLOSE);
    dlg->OpenCommandLineMedia();
    EXPECT_EQ(server.ConnectionCount(), 0);
    // The close is held for after the wait; without it, the list is asked for.
    ASSERT_EQ(dlg->m_HeldMessages.size(), 1u);
    EXPECT_EQ(dlg->m_HeldMessages.front().message, static_cast<UINT>(WM_CLOSE));
    dlg->m_HeldMessages.clear();
    dlg->m_bQuitHeld = false;

    const auto start = std::chrono::steady_clock::now();
    dlg->OpenCommandLineMedia();
    dlg->m_pCmdLineInfo = nullptr;
    // The list's deadline and a margin: opening it as media too would take twice as long.
    EXPECT_LT(SecondsBetween(start, std::chrono::steady_clock::now()), WebListLimits().nTotalTimeoutMs / 1000.0 + 4);
    EXPECT_EQ(server.ConnectionCount(), 1);
    EXPECT_TRUE(lab.createdPaths.empty());
    EXPECT_EQ(PlaylistPaths(), Paths{L"Z:\\kept.mp4"});
}

// A local list on a drive that stopped answering is read off the window's
// thread: the window answers meanwhile, the read ends by the bound of a local
// file, and the list is neither taken nor tried again as media.
TEST_F(OpenMedia, ListOnADeadDriveEndsByItsBoundWhileTheWindowAnswers)
{
    SKIP_WITHOUT_DEAD_DRIVE();
    DeadDriveHanging hanging;
    OpenWindowWithEngines();
    SetPlaylist({L"Z:\\kept.mp4"});
    CCmdLineInfo info(nullptr);
    info.m_strFileName = DeadDrive() + L"\\hang.m3u";
    dlg->m_pCmdLineInfo = &info;
    const HWND hWnd = dlg->m_hWnd;
    std::atomic<bool> bReadOver{false};
    std::atomic<bool> bAnswered{false};
    std::atomic<bool> bAnsweredDuringTheRead{false};
    std::thread client([&] {
        const LRESULT atom = SendMessageW(hWnd, WM_PLAYER_REMOTE, static_cast<WPARAM>(RemoteCode::Version), 0);
        bAnsweredDuringTheRead = !bReadOver;
        GlobalDeleteAtom(static_cast<ATOM>(atom));
        bAnswered = true;
    });
    dlg->OpenCommandLineMedia();
    bReadOver = true;
    PumpUntil([&] { return bAnswered.load(); }, 10000);
    client.join();
    dlg->m_pCmdLineInfo = nullptr;
    EXPECT_TRUE(bAnsweredDuringTheRead);
    EXPECT_TRUE(lab.createdPaths.empty());
    EXPECT_EQ(PlaylistPaths(), Paths{L"Z:\\kept.mp4"});
}

TEST_F(OpenMedia, TeardownClosesWithItsPositionAndNothingOpensAfterIt)
{
    OpenWindowWithEngines();
    SetPlaylist({L"Z:\\a.mp4"});
    dlg->OpenPlaylistItem(1);
    lab.nPosition = 4250;

    dlg->TearDownMainWindow();
    EXPECT_EQ(dlg->m_pMedia, nullptr);
    EXPECT_EQ(lab.nAlive, 0);
    EXPECT_EQ(testreg::ReadString(HKEY_CURRENT_USER, VideosKey(), L"Z:\\a.mp4"), std::wstring(L"42.50"));

    // A hand-over or playlist notice still queued behind the teardown.
    lab.createdPaths.clear();
    dlg->OpenPlaylistItem(1);
    dlg->CreatePlaylist(L"Z:\\a.mp4");
    EXPECT_TRUE(lab.createdPaths.empty());
    EXPECT_EQ(dlg->m_pMedia, nullptr);
}

// The real engine over a generated clip, opened the way the command line is.
TEST_F(OpenMedia, ClipPlaysInTheFFmpegEngineAndClosingKeepsItsPosition)
{
    SKIP_WITHOUT_FIXTURES();
    OpenWindow();
    const CString clip = FixturePath(L"clip.mkv");
    dlg->CreatePlaylist(clip);

    ASSERT_NE(dlg->m_pFFmpeg, nullptr);
    EXPECT_EQ(static_cast<CMedia*>(dlg->m_pFFmpeg), dlg->m_pMedia);
    EXPECT_EQ(Title(), MediaTitle(clip, L" - PLAY"));
    EXPECT_EQ(testreg::ReadString(HKEY_CURRENT_USER, HistoryKey(), L"1_FullFilename"), std::wstring(clip.GetString()));
    EXPECT_TRUE(ClockRuns(dlg->m_hWnd));
    EXPECT_TRUE(IsWindowVisible(g_hVideoWnd));

    ASSERT_TRUE(PumpUntil([&] { return dlg->m_pMedia->GetCurrentPosition() >= 50; }, 5000));
    dlg->SendMessage(WM_COMMAND, IDM_DATEI_SCHLIESSEN);
    EXPECT_EQ(dlg->m_pMedia, nullptr);
    EXPECT_EQ(dlg->m_pFFmpeg, nullptr);
    EXPECT_EQ(Title(), IdleTitle());
    const auto saved = testreg::ReadString(HKEY_CURRENT_USER, VideosKey(), clip);
    ASSERT_TRUE(saved.has_value());
    EXPECT_GT(_wtof(saved->c_str()), 0.4);
}

} // namespace
