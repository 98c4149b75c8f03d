// Commands that other programs send or post while the window waits for an
// open that never answers: each runs once, after the wait, on the state the
// walk left, and at no moment is there more than one engine. Through the
// real window, the real engine and a server that accepts and never answers.
// Run on its own under Wine's heap checks (player_wait_commands).
#include "tests/player/MediaWindowFixture.h"

#include "engines/FFmpeg.h"
#include "engines/FFmpegOpener.h"
#include "engines/WebAddress.h"
#include "player/RemoteControl.h"
#include "tests/engines/FFmpegTestHost.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/NoProxy.h"

#include <atomic>
#include <cctype>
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

// A query answers during the open from the state before it; a command sent
// meanwhile has not run yet.
TEST_F(WaitCommandsTest, QueriesAnswerDuringTheOpen)
{
    SKIP_WITHOUT_FIXTURES();
    SetPlaylist({server.Url("/silent.ts").c_str(), FixturePath(kA)});
    const HWND hWnd = dlg->m_hWnd;
    std::atomic<LRESULT> version{0};
    std::atomic<bool> bStopReturned{false};
    std::atomic<bool> bWalkOver{false};
    std::thread sender([&] {
        while (server.ConnectionCount() == 0)
            Sleep(1);
        version = SendMessageW(hWnd, WM_PLAYER_REMOTE, static_cast<WPARAM>(RemoteCode::Version), 0);
        SendMessageW(hWnd, WM_PLAYER_REMOTE, static_cast<WPARAM>(RemoteCode::Stop), 0);
        bStopReturned = !bWalkOver;
    });
    dlg->OpenPlaylistItem(1);
    bWalkOver = true;
    PumpUntil([&] { return version != 0; }, 10000);
    sender.join();
    PumpFor(50);
    ASSERT_NE(version.load(), 0);
    GlobalDeleteAtom(static_cast<ATOM>(version.load()));
    EXPECT_TRUE(bStopReturned) << "the command was held, not left to wait for the walk";
    EXPECT_EQ(Title(), MediaTitle(FixturePath(kA), L" - STOP"));
}

} // namespace
