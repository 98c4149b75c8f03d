// A share whose every call hangs (lookups, listings, opens), as a dead SMB
// share's do, met on every way in through the real window, the real looks
// at the disk and the real engine: the window asks it within a bound,
// painting and answering meanwhile, the share's files fail, and files
// elsewhere play.
#include "tests/player/MediaWindowFixture.h"

#include "engines/BoundedWork.h"
#include "engines/FFmpeg.h"
#include "player/CmdLineInfo.h"
#include "player/RecentFiles.h"
#include "player/RemoteControl.h"
#include "tests/engines/FFmpegTestHost.h"
#include "tests/player/PlaylistTestSupport.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace
{

std::vector<std::wstring> g_made;

// The player's own engine; an open on the dead share is held to a second,
// to keep the test short (its own bound would be the rest of 20 s).
CMedia* CreateCountedEngine(const FileEngineParams& params)
{
    g_made.push_back(params.strPath.GetString());
    FileEngineParams shortened = params;
    if (params.strPath.Left(2).CompareNoCase(DeadShare()) == 0)
        shortened.nOpenTimeoutMs = 1000;
    return CreateFFmpegEngine(shortened);
}

class DeadShareTest : public MediaWindowFixture
{
protected:
    void SetUp() override
    {
        g_made.clear();
        OpenWindow();
        dlg->m_pfnCreateFileEngine = &CreateCountedEngine;
        dlg->ShowWindow(SW_SHOW);
        PumpFor(50);
    }

    // Runs a way in; meanwhile another program asks for the version and
    // uncovers the window. True when both were served before the way in
    // was over.
    bool AnsweredAndPaintedDuring(const std::function<void()>& wayIn)
    {
        const HWND hWnd = dlg->m_hWnd;
        std::atomic<bool> bOver{false};
        std::atomic<bool> bServed{false};
        std::thread client([&] {
            DWORD_PTR atom = 0;
            const bool bAnswered = SendMessageTimeoutW(hWnd, WM_PLAYER_REMOTE, static_cast<WPARAM>(RemoteCode::Version),
                                                       0, SMTO_NORMAL, 30000, &atom) &&
                                   atom != 0;
            GlobalDeleteAtom(static_cast<ATOM>(atom));
            InvalidateRect(hWnd, nullptr, FALSE);
            while (!bOver && GetUpdateRect(hWnd, nullptr, FALSE))
                Sleep(1);
            bServed = bAnswered && !bOver;
        });
        wayIn();
        bOver = true;
        client.join();
        return bServed;
    }

    static std::wstring Share() { return BoundedWork::SourceOf(DeadShare() + L"\\x"); }
    static CString OnShare(const wchar_t* name) { return DeadShare() + L"\\" + name; }
};

// Each way in with a file or folder on the dead share: the window waits no
// longer than the share's bound, painting and answering, and ends idle;
// what the share holds is never handed to an engine. A list naming two of
// its files and then a clip plays the clip.
TEST_F(DeadShareTest, EveryWayInAsksTheShareWithinItsBound)
{
    SKIP_WITHOUT_FIXTURES();
    SKIP_WITHOUT_DEAD_SHARE();
    CCmdLineInfo info(nullptr);
    dlg->m_pCmdLineInfo = &info;
    const CString clip = FixturePath(L"clip.mkv");
    const auto commandLine = [&](const CString& name) {
        return [&, name] {
            info.m_strFileName = name;
            dlg->OpenCommandLineMedia();
        };
    };
    // A list on a healthy drive naming the share's files, then the clip.
    wchar_t folder[MAX_PATH], file[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    GetTempFileNameW(folder, L"lst", 0, file);
    const CString list = CString(file) + L".m3u";
    MoveFileW(file, list);
    {
        const std::string text =
            OnShare(L"a.mp4").ToUtf8() + "\r\n" + OnShare(L"b.mp4").ToUtf8() + "\r\n" + clip.ToUtf8() + "\r\n";
        const HANDLE hFile = CreateFileW(list, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD written = 0;
        WriteFile(hFile, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
        CloseHandle(hFile);
    }

    const struct
    {
        const char* pszWayIn;
        std::function<void()> run;
        const wchar_t* pszPlays; // null: the window ends idle
    } wayIns[] = {
        {"command line", commandLine(OnShare(L"clip.mp4")), nullptr},
        {"a folder on the command line", commandLine(OnShare(L"folder")), nullptr},
        {"hand-over",
         [&] {
             dlg->m_dwHandOverTick -= 120000;
             dlg->PostMessage(WM_PLAYER_NOTIFY, kHandOverFile, GlobalAddAtomW(OnShare(L"handed.mp4")));
             dlg->PostMessage(WM_PLAYER_NOTIFY, static_cast<WPARAM>(kHandOverEnd), 0);
             PumpUntil([] { return HIWORD(GetQueueStatus(QS_POSTMESSAGE | QS_SENDMESSAGE)) == 0; }, 60000);
         },
         nullptr},
        {"drop",
         [&] { dlg->SendMessage(WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop({OnShare(L"dropped").GetString()}))); },
         nullptr},
        {"recent files",
         [&] {
             dlg->m_strMediaName = dlg->m_strSourcePath = OnShare(L"recent.mp4");
             dlg->AddToHistory();
             dlg->SendMessage(WM_COMMAND, CRecentFiles::kFirstFileCommand);
             dlg->ClearHistory();
         },
         nullptr},
        {"a list of two of its files, then a clip", commandLine(list), clip.GetString()},
    };
    for (const auto& wayIn : wayIns)
    {
        SCOPED_TRACE(wayIn.pszWayIn);
        // Each way in meets the share afresh: what the last one left stuck
        // there ends first.
        ASSERT_TRUE(PumpUntil([] { return BoundedWork::Running(Share()) == 0; }, 30000));
        DeadShareHanging hanging;
        dlg->CloseMedia(true);
        g_made.clear();
        const auto start = std::chrono::steady_clock::now();
        EXPECT_TRUE(AnsweredAndPaintedDuring(wayIn.run));
        // Its bounds (2 s a look, a second an open here) and room for a busy machine.
        EXPECT_LT(SecondsBetween(start, std::chrono::steady_clock::now()), 20.0);
        EXPECT_EQ(std::count(g_made.begin(), g_made.end(), OnShare(L"b.mp4").GetString()), 0)
            << "a later file of the share was opened";
        if (wayIn.pszPlays)
        {
            EXPECT_EQ(Title(), MediaTitle(wayIn.pszPlays, L" - PLAY"));
            EXPECT_EQ(g_made.back(), wayIn.pszPlays);
        }
        else
        {
            EXPECT_EQ(dlg->m_pMedia, nullptr);
            EXPECT_EQ(Title(), IdleTitle());
        }
        EXPECT_GE(BoundedWork::Running(Share()), 1);
        EXPECT_LE(BoundedWork::Running(Share()), BoundedWork::kMaxPerSource);
    }
    dlg->m_pCmdLineInfo = nullptr;
    dlg->CloseMedia(true);
    DeleteFileW(list);
}

// The share met by two walks, then thousands of files that are gone on a
// healthy drive and a clip there: the share's count holds back only its own
// files, so the clip plays with one engine made, and at once.
TEST_F(DeadShareTest, AShareThatStoppedAnsweringHoldsBackOnlyItsOwnFiles)
{
    SKIP_WITHOUT_FIXTURES();
    SKIP_WITHOUT_DEAD_SHARE();
    ASSERT_TRUE(PumpUntil([] { return BoundedWork::Running(Share()) == 0; }, 30000));
    DeadShareHanging hanging;
    for (const wchar_t* name : {L"first.mp4", L"second.mp4"})
    {
        SetPlaylist({OnShare(name)});
        dlg->OpenPlaylistItem(1);
        EXPECT_EQ(dlg->m_pMedia, nullptr);
    }
    // The first walk's look and open are stuck there; the second made none.
    EXPECT_EQ(g_made, std::vector<std::wstring>{OnShare(L"first.mp4").GetString()});
    EXPECT_EQ(BoundedWork::Running(Share()), 2);

    const CString clip = FixturePath(L"clip.mkv");
    dlg->m_Playlist.Clear();
    for (int n = 0; n < 5000; ++n)
        dlg->m_Playlist.AddEntry(FixturePath((L"gone-" + std::to_wstring(n) + L".mkv").c_str()));
    dlg->m_Playlist.AddEntry(clip);
    g_made.clear();
    dlg->OpenPlaylistItem(1);
    EXPECT_EQ(g_made, std::vector<std::wstring>{clip.GetString()});
    EXPECT_EQ(Title(), MediaTitle(clip, L" - PLAY"));
    EXPECT_EQ(CMedia::AliveCount(), 1);
    EXPECT_EQ(BoundedWork::Running(BoundedWork::SourceOf(clip)), 0);
    dlg->CloseMedia(true);
}

} // namespace
