// Commands that other programs send or post while the window waits for an
// open that never answers: each runs once, after the wait, on the state the
// walk left, and at no moment is there more than one engine. Through the
// real window, the real engine and a server that accepts and never answers.
// Run on its own under Wine's heap checks (player_wait_commands).
#include "tests/player/MediaWindowFixture.h"

#include "engines/FFmpeg.h"
#include "engines/FFmpegOpener.h"
#include "engines/WebAddress.h"
#include "player/CmdLineInfo.h"
#include "player/RemoteControl.h"
#include "tests/engines/FFmpegTestHost.h"
#include "tests/support/FileBytes.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/NoProxy.h"

#include <atomic>
#include <cctype>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace
{

// Short enough for a table of rows, long enough that "during" is a moment.
constexpr DWORD kWebBoundMs = 1000;

std::vector<std::wstring> g_created;
bool g_bTwoEnginesSeen = false;

// The player's own engine, with a web address held to a shorter bound.
CMedia* CreateShortBoundEngine(const FileEngineParams& params)
{
    g_bTwoEnginesSeen = g_bTwoEnginesSeen || CMedia::AliveCount() != 0;
    g_created.push_back(params.strPath.GetString());
    FileEngineParams shortened = params;
    if (IsWebAddress(params.strPath))
        shortened.nOpenTimeoutMs = kWebBoundMs;
    return CreateFFmpegEngine(shortened);
}

enum class Delivery
{
    Sent,
    Posted,
};

enum class Moment
{
    BeforeTheOpen,
    DuringIt,
    AtItsDeadline,
};

struct WaitCommand
{
    const char* name;
    UINT message;
    WPARAM wParam;
    // What plays at the end (a fixture name), nullptr for the idle window.
    const wchar_t* pszPlaying;
    const wchar_t* pszState;
    bool bQuits = false;
};

// The walk's list: a silent server, then A, B and C; D comes by hand-over.
const wchar_t* const kA = L"clip.mkv";
const wchar_t* const kB = L"red.mkv";
const wchar_t* const kC = L"three.mkv";
const wchar_t* const kD = L"red444.mp4";

const WaitCommand kCommands[] = {
    {"next", WM_PLAYER_REMOTE, static_cast<WPARAM>(RemoteCode::NextChapterOrTitle), kB, L" - PLAY"},
    // Back to the silent entry, which fails again: the walk goes on to A.
    {"previous", WM_PLAYER_REMOTE, static_cast<WPARAM>(RemoteCode::PreviousChapterOrTitle), kA, L" - PLAY"},
    {"stop", WM_PLAYER_REMOTE, static_cast<WPARAM>(RemoteCode::Stop), kA, L" - STOP"},
    {"play", WM_PLAYER_REMOTE, static_cast<WPARAM>(RemoteCode::Play), kA, L" - PLAY"},
    {"close", WM_PLAYER_REMOTE, static_cast<WPARAM>(RemoteCode::Close), nullptr, nullptr},
    {"quit", WM_PLAYER_REMOTE, static_cast<WPARAM>(RemoteCode::Quit), nullptr, nullptr, true},
    {"close box", WM_CLOSE, 0, nullptr, nullptr, true},
    // The keypad's 3 opens the last entry.
    {"last entry", WM_PLAYER_KEYDOWN, VK_NUMPAD3, kC, L" - PLAY"},
    {"next key", WM_PLAYER_KEYDOWN, VK_NUMPAD6, kB, L" - PLAY"},
    {"hand-over", WM_PLAYER_NOTIFY, kHandOverFile, kD, L" - PLAY"},
};

class WaitCommandsTest : public MediaWindowFixture
{
protected:
    void SetUp() override
    {
        ClearProxyEnvironment();
        server.AddSilence("/silent.ts");
        OpenWindowForWalks();
    }

    void TearDown() override
    {
        MediaWindowFixture::TearDown();
        g_created.clear();
    }

    void OpenWindowForWalks()
    {
        OpenWindow();
        dlg->m_pfnCreateFileEngine = &CreateShortBoundEngine;
    }

    // The close box tears the window down: the next row needs a new one.
    void RenewWindowIfTornDown()
    {
        if (!dlg->IsTornDown())
            return;
        MediaWindowFixture::TearDown();
        OpenWindowForWalks();
    }

    // The messages a command is made of; a hand-over brings its file as an
    // atom, which the window deletes.
    std::vector<MSG> MessagesOf(const WaitCommand& command) const
    {
        if (command.message != WM_PLAYER_NOTIFY)
            return {{nullptr, command.message, command.wParam, 0, 0, {}}};
        const ATOM atom = GlobalAddAtomW(FixturePath(kD));
        return {{nullptr, WM_PLAYER_NOTIFY, kHandOverFile, atom, 0, {}},
                {nullptr, WM_PLAYER_NOTIFY, static_cast<WPARAM>(kHandOverEnd), 0, 0, {}}};
    }

    // Runs the walk from the silent entry with the command arriving at the
    // moment, and serves the window until everything has run.
    void Run(const WaitCommand& command, Delivery delivery, Moment moment)
    {
        const int nConnectionsBefore = server.ConnectionCount();
        const std::vector<MSG> messages = MessagesOf(command);
        const HWND hWnd = dlg->m_hWnd;
        std::atomic<bool> bDelivered{false};
        std::atomic<bool> bSending{false};
        std::thread sender([&] {
            if (moment != Moment::BeforeTheOpen)
            {
                for (int n = 0; n < 20000 && server.ConnectionCount() == nConnectionsBefore; ++n)
                    Sleep(1);
                if (moment == Moment::AtItsDeadline)
                    Sleep(kWebBoundMs - 30);
            }
            for (const MSG& msg : messages)
            {
                bSending = true;
                if (delivery == Delivery::Sent)
                    SendMessageW(hWnd, msg.message, msg.wParam, msg.lParam);
                else
                    PostMessageW(hWnd, msg.message, msg.wParam, msg.lParam);
            }
            bDelivered = true;
        });
        // A message sent before the open waits in the queue when it starts.
        if (moment == Moment::BeforeTheOpen)
        {
            while (delivery == Delivery::Sent ? !HIWORD(GetQueueStatus(QS_SENDMESSAGE)) : !bDelivered)
                Sleep(1);
        }
        dlg->OpenPlaylistItem(1);
        // The walk is over; what came meanwhile runs now, as the window's
        // own loop would run it.
        PumpUntil([&] { return bDelivered.load(); }, 30000);
        sender.join();
        PumpUntil([] { return HIWORD(GetQueueStatus(QS_POSTMESSAGE | QS_SENDMESSAGE)) == 0; }, 30000);
    }

    LoopbackHttpServer server;
};

class WaitCommandsTable : public WaitCommandsTest, public ::testing::WithParamInterface<WaitCommand>
{};

TEST_P(WaitCommandsTable, DISABLED_RunsOnceAfterTheWaitWithOneEngine)
{
    SKIP_WITHOUT_FIXTURES();
    const WaitCommand& command = GetParam();
    const struct
    {
        Delivery delivery;
        const char* name;
    } deliveries[] = {{Delivery::Sent, "sent"}, {Delivery::Posted, "posted"}};
    const struct
    {
        Moment moment;
        const char* name;
    } moments[] = {{Moment::BeforeTheOpen, "before the open"},
                   {Moment::DuringIt, "during it"},
                   {Moment::AtItsDeadline, "at its deadline"}};

    for (const auto& delivery : deliveries)
    {
        for (const auto& moment : moments)
        {
            SCOPED_TRACE(std::string(command.name) + ", " + delivery.name + ", " + moment.name);
            RenewWindowIfTornDown();
            dlg->CloseMedia(true);
            dlg->ShowWindow(SW_SHOW);
            dlg->m_dwHandOverTick -= 120000;
            SetPlaylist({server.Url("/silent.ts").c_str(), FixturePath(kA), FixturePath(kB), FixturePath(kC)});
            g_bTwoEnginesSeen = false;

            Run(command, delivery.delivery, moment.moment);

            EXPECT_FALSE(g_bTwoEnginesSeen) << "an engine was made while another existed";
            if (command.pszPlaying)
            {
                ASSERT_NE(dlg->m_pMedia, nullptr);
                EXPECT_EQ(Title(), MediaTitle(FixturePath(command.pszPlaying), command.pszState));
                EXPECT_EQ(CMedia::AliveCount(), 1);
            }
            else
            {
                EXPECT_EQ(dlg->m_pMedia, nullptr);
                EXPECT_EQ(CMedia::AliveCount(), 0);
            }
            // The test window is modeless: ending the dialog hides it, and
            // the close box tears it down.
            EXPECT_EQ(dlg->IsWindowVisible() != FALSE, !command.bQuits);
        }
    }
    dlg->CloseMedia(true);
    EXPECT_EQ(CMedia::AliveCount(), 0);
    EXPECT_TRUE(PumpUntil([] { return FFmpegOpener::AbandonedOpensRunning() == 0; }, 10000));
}

INSTANTIATE_TEST_SUITE_P(Commands, WaitCommandsTable, ::testing::ValuesIn(kCommands),
                         [](const ::testing::TestParamInfo<WaitCommand>& info) {
                             std::string name;
                             for (const char* p = info.param.name; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

// The player's own engine with its own bounds, except that the silent
// address would hold its open for a minute: only the quit can end it soon.
CMedia* CreateLongBoundEngine(const FileEngineParams& params)
{
    g_created.push_back(params.strPath.GetString());
    FileEngineParams held = params;
    if (IsWebAddress(params.strPath))
        held.nOpenTimeoutMs = 60000;
    return CreateFFmpegEngine(held);
}

// Where the window's close box is on the screen, as its hit test says.
bool FindCloseBox(HWND hWnd, POINT& point)
{
    RECT rc = {};
    GetWindowRect(hWnd, &rc);
    for (int y = rc.top; y < rc.top + 48 && y < rc.bottom; y += 2)
    {
        for (int x = rc.right - 1; x > rc.right - 120 && x > rc.left; x -= 2)
        {
            if (SendMessageW(hWnd, WM_NCHITTEST, 0, MAKELPARAM(x, y)) == HTCLOSE)
            {
                point = {x, y};
                return true;
            }
        }
    }
    return false;
}

// A click as the user makes it, through the system's input.
void ClickAt(POINT point)
{
    const int nWidth = GetSystemMetrics(SM_CXSCREEN);
    const int nHeight = GetSystemMetrics(SM_CYSCREEN);
    INPUT inputs[3] = {};
    for (INPUT& input : inputs)
    {
        input.type = INPUT_MOUSE;
        input.mi.dx = MulDiv(point.x, 65535, nWidth - 1);
        input.mi.dy = MulDiv(point.y, 65535, nHeight - 1);
    }
    inputs[0].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    inputs[1].mi.dwFlags = MOUSEEVENTF_LEFTDOWN | MOUSEEVENTF_ABSOLUTE;
    inputs[2].mi.dwFlags = MOUSEEVENTF_LEFTUP | MOUSEEVENTF_ABSOLUTE;
    SendInput(3, inputs, sizeof(INPUT));
}

struct QuitRoad
{
    const char* name;
    UINT message; // 0: the close box, clicked
    WPARAM wParam;
};

const QuitRoad kQuitRoads[] = {
    {"close", WM_CLOSE, 0},
    {"system menu close", WM_SYSCOMMAND, SC_CLOSE},
    {"File > Exit", WM_COMMAND, IDM_DATEI_BEENDEN},
    {"remote quit", WM_PLAYER_REMOTE, static_cast<WPARAM>(RemoteCode::Quit)},
    {"close box", 0, 0},
};

// Every road out of the program, sent or posted, ends a web open at once and
// the walk with it: the window goes and nothing after the silent entry is
// opened. The open is held to a minute, so the window must have gone long
// before its bound; 15 s leaves the checks every 15 ms room on a busy machine.
// A clip plays before the walk: closing it gives the window its idle size,
// which moves the close box away from where it was clicked.
TEST_F(WaitCommandsTest, EveryRoadToQuitEndsTheOpenAndTheWalk)
{
    SKIP_WITHOUT_FIXTURES();
    for (const QuitRoad& road : kQuitRoads)
    {
        for (const Delivery delivery : {Delivery::Sent, Delivery::Posted})
        {
            if (road.message == 0 && delivery == Delivery::Posted)
                continue;
            SCOPED_TRACE(std::string(road.name) + (delivery == Delivery::Sent ? ", sent" : ", posted"));
            RenewWindowIfTornDown();
            dlg->m_pfnCreateFileEngine = &CreateLongBoundEngine;
            dlg->ShowWindow(SW_SHOW);
            SetForegroundWindow(dlg->m_hWnd);
            PumpFor(50);
            SetPlaylist({FixturePath(kA), server.Url("/silent.ts").c_str(), FixturePath(kA)});
            dlg->OpenPlaylistItem(1);
            ASSERT_TRUE(PumpUntil([&] { return Title() == MediaTitle(FixturePath(kA), L" - PLAY"); }, 60000))
                << Title();
            g_created.clear();
            const HWND hWnd = dlg->m_hWnd;
            const int nConnectionsBefore = server.ConnectionCount();
            std::atomic<bool> bDelivered{false};
            std::chrono::steady_clock::time_point delivered;
            std::thread sender([&] {
                for (int n = 0; n < 60000 && server.ConnectionCount() == nConnectionsBefore; ++n)
                    Sleep(1);
                POINT closeBox = {};
                if (road.message == 0 && FindCloseBox(hWnd, closeBox))
                    ClickAt(closeBox);
                else if (delivery == Delivery::Sent)
                    SendMessageW(hWnd, road.message, road.wParam, 0);
                else
                    PostMessageW(hWnd, road.message, road.wParam, 0);
                delivered = std::chrono::steady_clock::now();
                bDelivered = true;
            });
            dlg->OpenPlaylistItem(2);
            const auto walkOver = std::chrono::steady_clock::now();
            PumpUntil([&] { return bDelivered.load(); }, 60000);
            sender.join();
            EXPECT_TRUE(PumpUntil([&] { return !dlg->IsWindowVisible(); }, 15000)) << "the window stayed";
            EXPECT_LT(SecondsBetween(delivered, walkOver), 15.0);
            EXPECT_EQ(g_created, std::vector<std::wstring>{server.Url("/silent.ts")});
            EXPECT_EQ(dlg->m_pMedia, nullptr);
        }
    }
}

// Commands sent and posted while the window waits run after the wait in the
// order they came, each once; after a close nothing held runs. Each step
// comes while the walk opens the silent entry of its number.
TEST_F(WaitCommandsTest, SentAndPostedCommandsRunInTheOrderTheyCame)
{
    SKIP_WITHOUT_FIXTURES();
    server.AddSilence("/silent2.ts");
    struct Step
    {
        Delivery delivery;
        RemoteCode code;
        int nDuringOpen;
    };
    const struct
    {
        const char* name;
        std::vector<Step> steps;
        const wchar_t* pszPlaying; // null: nothing open
        const wchar_t* pszState;
    } cases[] = {
        {"stop sent, then play posted",
         {{Delivery::Sent, RemoteCode::Stop, 1}, {Delivery::Posted, RemoteCode::Play, 1}},
         kA,
         L" - PLAY"},
        {"play posted, then stop sent",
         {{Delivery::Posted, RemoteCode::Play, 1}, {Delivery::Sent, RemoteCode::Stop, 1}},
         kA,
         L" - STOP"},
        {"next, then close while the next engine is made",
         {{Delivery::Sent, RemoteCode::NextChapterOrTitle, 1}, {Delivery::Sent, RemoteCode::Close, 2}},
         nullptr,
         nullptr},
        {"close, then next",
         {{Delivery::Sent, RemoteCode::Close, 1}, {Delivery::Posted, RemoteCode::NextChapterOrTitle, 1}},
         nullptr,
         nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        dlg->CloseMedia(true);
        SetPlaylist(
            {server.Url("/silent.ts").c_str(), server.Url("/silent2.ts").c_str(), FixturePath(kA), FixturePath(kB)});
        const HWND hWnd = dlg->m_hWnd;
        const int nConnectionsBefore = server.ConnectionCount();
        std::atomic<bool> bDelivered{false};
        std::thread sender([&] {
            for (const Step& step : c.steps)
            {
                for (int n = 0; n < 60000 && server.ConnectionCount() < nConnectionsBefore + step.nDuringOpen; ++n)
                    Sleep(1);
                if (step.delivery == Delivery::Sent)
                    SendMessageW(hWnd, WM_PLAYER_REMOTE, static_cast<WPARAM>(step.code), 0);
                else
                    PostMessageW(hWnd, WM_PLAYER_REMOTE, static_cast<WPARAM>(step.code), 0);
            }
            bDelivered = true;
        });
        dlg->OpenPlaylistItem(1);
        PumpUntil([&] { return bDelivered.load(); }, 60000);
        sender.join();
        PumpUntil([] { return HIWORD(GetQueueStatus(QS_POSTMESSAGE | QS_SENDMESSAGE)) == 0; }, 30000);
        if (c.pszPlaying)
        {
            ASSERT_NE(dlg->m_pMedia, nullptr);
            EXPECT_EQ(Title(), MediaTitle(FixturePath(c.pszPlaying), c.pszState));
        }
        else
        {
            EXPECT_EQ(dlg->m_pMedia, nullptr);
            EXPECT_EQ(Title(), IdleTitle());
        }
        EXPECT_LE(CMedia::AliveCount(), 1);
    }
}

// A step through the playlist (next) sent while a list given on the command
// line is fetched was meant for the old list: the new list plays from its
// first entry.
TEST_F(WaitCommandsTest, AHeldStepIsNotTakenToTheListThatReplacedItsOwn)
{
    SKIP_WITHOUT_FIXTURES();
    // A list from the web names only web addresses.
    server.AddBody("/a.mkv", ReadFileBytes(FixturePath(kA)));
    server.AddBody("/b.mkv", ReadFileBytes(FixturePath(kB)));
    const std::wstring a = server.Url("/a.mkv");
    const std::wstring b = server.Url("/b.mkv");
    server.AddBody("/list.m3u", CString(a.c_str()).ToUtf8() + "\r\n" + CString(b.c_str()).ToUtf8() + "\r\n", 200, 1000);
    SetPlaylist({FixturePath(kC)});
    dlg->m_pfnCreateFileEngine = &CreateLongBoundEngine;
    CCmdLineInfo info(nullptr);
    info.m_strFileName = server.Url("/list.m3u").c_str();
    dlg->m_pCmdLineInfo = &info;
    const HWND hWnd = dlg->m_hWnd;
    std::atomic<bool> bSent{false};
    std::thread sender([&] {
        while (server.ConnectionCount() == 0)
            Sleep(1);
        SendMessageW(hWnd, WM_PLAYER_REMOTE, static_cast<WPARAM>(RemoteCode::NextChapterOrTitle), 0);
        bSent = true;
    });
    dlg->OpenCommandLineMedia();
    PumpUntil([&] { return bSent.load(); }, 30000);
    sender.join();
    PumpUntil([] { return HIWORD(GetQueueStatus(QS_POSTMESSAGE | QS_SENDMESSAGE)) == 0; }, 30000);
    dlg->m_pCmdLineInfo = nullptr;
    EXPECT_EQ(PlaylistPaths(), (std::vector<std::wstring>{a, b}));
    EXPECT_EQ(Title(), MediaTitle(a.c_str(), L" - PLAY"));
}

// The walk stops at a quit that came during the wait: nothing after the
// silent entry is opened.
TEST_F(WaitCommandsTest, QuitSentDuringTheOpenEndsTheWalk)
{
    SKIP_WITHOUT_FIXTURES();
    SetPlaylist({server.Url("/silent.ts").c_str(), FixturePath(kA)});
    Run(kCommands[5], Delivery::Sent, Moment::DuringIt);
    EXPECT_EQ(g_created, std::vector<std::wstring>{server.Url("/silent.ts")});
    EXPECT_EQ(dlg->m_pMedia, nullptr);
    EXPECT_FALSE(dlg->IsWindowVisible());
}

// During the open the window answers a query, from the state before it, and
// paints what was uncovered; a command sent meanwhile has not run yet.
TEST_F(WaitCommandsTest, QueriesAndPaintsAreServedDuringTheOpen)
{
    SKIP_WITHOUT_FIXTURES();
    SetPlaylist({server.Url("/silent.ts").c_str(), FixturePath(kA)});
    dlg->ShowWindow(SW_SHOW);
    PumpFor(50);
    const HWND hWnd = dlg->m_hWnd;
    std::atomic<LRESULT> version{0};
    std::atomic<bool> bStopReturned{false};
    std::atomic<bool> bPainted{false};
    std::atomic<bool> bWalkOver{false};
    std::thread sender([&] {
        while (server.ConnectionCount() == 0)
            Sleep(1);
        version = SendMessageW(hWnd, WM_PLAYER_REMOTE, static_cast<WPARAM>(RemoteCode::Version), 0);
        SendMessageW(hWnd, WM_PLAYER_REMOTE, static_cast<WPARAM>(RemoteCode::Stop), 0);
        bStopReturned = !bWalkOver;
        InvalidateRect(hWnd, nullptr, FALSE);
        while (!bWalkOver && GetUpdateRect(hWnd, nullptr, FALSE))
            Sleep(1);
        bPainted = !bWalkOver;
    });
    dlg->OpenPlaylistItem(1);
    bWalkOver = true;
    PumpUntil([&] { return version != 0; }, 10000);
    sender.join();
    PumpFor(50);
    ASSERT_NE(version.load(), 0);
    GlobalDeleteAtom(static_cast<ATOM>(version.load()));
    EXPECT_TRUE(bStopReturned) << "the command was held, not left to wait for the walk";
    EXPECT_TRUE(bPainted) << "the window was not painted during the open";
    EXPECT_EQ(Title(), MediaTitle(FixturePath(kA), L" - STOP"));
}

} // namespace
