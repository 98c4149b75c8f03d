#include "tests/player/MediaWindowFixture.h"

#include "core/LanguageTables.h"
#include "player/CountdownDialogs.h"
#include "tests/support/RegistryValues.h"

namespace
{

TEST(CountdownText, NumberBlankAndTheLanguagesWord)
{
    const struct
    {
        int nSeconds;
        const wchar_t* word;
        const wchar_t* expected;
    } cases[] = {
        {15, L"Seconds", L"15 Seconds"},
        {1, L"Seconds", L"1 Seconds"},
        {5, L"Sekunden", L"5 Sekunden"},
        {3, L"", L"3 "}, // no language loaded
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatCountdownText(c.nSeconds, c.word), CString(c.expected)) << c.nSeconds;
}

TEST(CountdownText, StartsAtOneAtLeast)
{
    const int cases[][2] = {{-5, 1}, {0, 1}, {1, 1}, {5, 5}, {15, 15}};
    for (const auto& c : cases)
        EXPECT_EQ(CountdownStartSeconds(c[0]), c[1]) << c[0];
}

bool IsAbove(HWND hWnd, HWND hOther)
{
    for (HWND h = ::GetWindow(hWnd, GW_HWNDNEXT); h; h = ::GetWindow(h, GW_HWNDNEXT))
    {
        if (h == hOther)
            return true;
    }
    return false;
}

std::wstring TextOf(HWND hWnd)
{
    wchar_t szText[128] = {};
    ::GetWindowTextW(hWnd, szText, 128);
    return szText;
}

// Drives a countdown dialog running modally on this thread, from a thread
// timer served by its modal loop: it records every countdown text shown and
// then ticks the countdown at once, presses the button, or waits for the
// dialog's own timer.
class CountdownDriver
{
public:
    enum class Action
    {
        Tick,
        Press,
        Wait,
    };

    explicit CountdownDriver(Action action)
        : m_action(action)
    {
        s_pCurrent = this;
        m_nTimer = ::SetTimer(nullptr, 0, 10, &CountdownDriver::Step);
    }
    ~CountdownDriver()
    {
        ::KillTimer(nullptr, m_nTimer);
        s_pCurrent = nullptr;
    }

    std::vector<std::wstring> texts;
    std::wstring caption, label, button;
    bool bTopmost = false;
    bool bAboveVideo = false;

private:
    static void CALLBACK Step(HWND, UINT, UINT_PTR, DWORD)
    {
        if (s_pCurrent)
            s_pCurrent->OnStep();
    }

    static BOOL CALLBACK FindCountdown(HWND hWnd, LPARAM lParam)
    {
        if (::IsWindowVisible(hWnd) && ::GetDlgItem(hWnd, IDC_COUNTDOWN))
        {
            *reinterpret_cast<HWND*>(lParam) = hWnd;
            return FALSE;
        }
        return TRUE;
    }

    void OnStep()
    {
        HWND hDlg = nullptr;
        ::EnumThreadWindows(::GetCurrentThreadId(), &CountdownDriver::FindCountdown, reinterpret_cast<LPARAM>(&hDlg));
        if (!hDlg)
            return;
        const std::wstring text = TextOf(::GetDlgItem(hDlg, IDC_COUNTDOWN));
        if (texts.empty())
        {
            caption = TextOf(hDlg);
            const HWND hLabel = ::GetDlgItem(hDlg, IDC_TXT_AUTOSHUTDOWN);
            label = TextOf(hLabel ? hLabel : ::GetDlgItem(hDlg, IDC_TXT_PLAYBACK_IN));
            button = TextOf(::GetDlgItem(hDlg, IDC_BUTTON_ABBRECHEN));
            bTopmost = (::GetWindowLongPtrW(hDlg, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
            bAboveVideo = g_hVideoWnd && IsAbove(hDlg, g_hVideoWnd);
        }
        if (texts.empty() || texts.back() != text)
            texts.push_back(text);
        if (m_action == Action::Tick)
            ::SendMessageW(hDlg, WM_TIMER, ID_Shutdown_Timer, 0);
        else if (m_action == Action::Press)
            ::SendMessageW(hDlg, WM_COMMAND, MAKEWPARAM(IDC_BUTTON_ABBRECHEN, BN_CLICKED),
                           reinterpret_cast<LPARAM>(::GetDlgItem(hDlg, IDC_BUTTON_ABBRECHEN)));
    }

    static inline CountdownDriver* s_pCurrent = nullptr;
    Action m_action;
    UINT_PTR m_nTimer;
};

std::vector<std::wstring> CountdownTexts(int nFrom)
{
    std::vector<std::wstring> texts;
    for (int n = nFrom; n >= 1; --n)
        texts.push_back(std::to_wstring(n) + L" Seconds");
    return texts;
}

class CountdownDialogs : public ::testing::Test
{
protected:
    CountdownDialogs() { language.LoadResource(IDR_LNG_ENGLISH); }
    CLanguageTables language;
};

// The same object runs twice, each time from the full count.
TEST_F(CountdownDialogs, ShutdownCountsFifteenDownToOneAndRunsAgain)
{
    CShutdownDialog dialog;
    {
        CountdownDriver driver(CountdownDriver::Action::Tick);
        EXPECT_EQ(dialog.DoModal(&language), IDOK);
        EXPECT_EQ(driver.texts, CountdownTexts(15));
        EXPECT_EQ(driver.caption, L"Shutdown");
        EXPECT_EQ(driver.label, L"Automatic Shutdown In...");
        EXPECT_EQ(driver.button, L"&Cancel");
    }
    {
        CountdownDriver driver(CountdownDriver::Action::Press);
        EXPECT_EQ(dialog.DoModal(&language), IDCANCEL);
        EXPECT_EQ(driver.texts, (std::vector<std::wstring>{L"15 Seconds"}));
    }
}

TEST_F(CountdownDialogs, PlaybackDelayEndsByItselfOrByStartAndNeverCountsBelowOne)
{
    CPlaybackDelayDialog dialog(&language, 2);
    {
        // The dialog's own one-second timer, for real once.
        CountdownDriver driver(CountdownDriver::Action::Wait);
        const DWORD dwStart = ::GetTickCount();
        EXPECT_EQ(dialog.DoModal(), IDOK);
        EXPECT_GE(::GetTickCount() - dwStart, 1900u);
        EXPECT_EQ(driver.texts, CountdownTexts(2));
        EXPECT_EQ(driver.caption, L"Playback Delay");
        EXPECT_EQ(driver.label, L"Playback in...");
        EXPECT_EQ(driver.button, L"&Start");
    }
    {
        CountdownDriver driver(CountdownDriver::Action::Press);
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        EXPECT_EQ(driver.texts, (std::vector<std::wstring>{L"2 Seconds"}));
    }
    // A negative delay from the registry once counted on below zero for ever.
    CPlaybackDelayDialog negative(&language, -3);
    CountdownDriver driver(CountdownDriver::Action::Tick);
    EXPECT_EQ(negative.DoModal(), IDOK);
    EXPECT_EQ(driver.texts, CountdownTexts(1));
}

class CountdownWindow : public MediaWindowFixture
{
protected:
    void OpenWindowWithLanguage()
    {
        language.LoadResource(IDR_LNG_ENGLISH);
        OpenWindowWithEngines();
        dlg->m_pLanguage = &language;
        s_nShutdowns = 0;
        dlg->m_pfnShutDownSystem = &CountdownWindow::FakeShutdown;
        SetPlaylist({L"Z:\\a.mp4"});
        dlg->OpenPlaylistItem(1);
    }

    void MarkShutdown(bool bOn) { dlg->CheckMenuItemBoth(bOn ? MF_CHECKED : MF_UNCHECKED, IDM_WIEDERGABE_SHUTDOWN); }

    static bool FakeShutdown()
    {
        ++s_nShutdowns;
        return true;
    }

    static inline int s_nShutdowns = 0;
    CLanguageTables language;
};

TEST_F(CountdownWindow, ShutdownAfterPlaybackUnlessCancelledAndCloseEndsTheProgram)
{
    OpenWindowWithLanguage();
    {
        CountdownDriver driver(CountdownDriver::Action::Tick);
        dlg->ShutdownIfRequested();
        EXPECT_TRUE(driver.texts.empty()) << "no countdown without the check mark";
    }

    // The end of the last entry runs the countdown; it ran out: shut down.
    MarkShutdown(true);
    {
        CountdownDriver driver(CountdownDriver::Action::Tick);
        dlg->HandleEndOfMedia(false);
        EXPECT_EQ(driver.texts, CountdownTexts(15));
        EXPECT_EQ(s_nShutdowns, 1);
        EXPECT_TRUE(dlg->IsWindowVisible());
    }

    // Cancelled: Windows stays up, and "/close" still ends the program.
    dlg->m_bExitAfterPlayback = true;
    {
        CountdownDriver driver(CountdownDriver::Action::Press);
        dlg->ShutdownIfRequested();
        EXPECT_EQ(driver.texts.size(), 1u);
        EXPECT_EQ(s_nShutdowns, 1);
        EXPECT_FALSE(dlg->IsWindowVisible()) << "a modeless dialog ends by hiding";
    }

    // No language tables: no countdown and no shutdown.
    dlg->m_pLanguage = nullptr;
    {
        CountdownDriver driver(CountdownDriver::Action::Tick);
        dlg->ShutdownIfRequested();
        EXPECT_TRUE(driver.texts.empty());
        EXPECT_EQ(s_nShutdowns, 1);
    }
}

// A WM_QUIT that any process of the user can queue ends the countdown's loop
// early: that is no countdown that ran out, so Windows stays up.
TEST_F(CountdownWindow, OnlyACountdownThatRanOutShutsDown)
{
    OpenWindowWithLanguage();
    MarkShutdown(true);
    ::PostQuitMessage(0);
    dlg->ShutdownIfRequested();
    MSG msg;
    EXPECT_TRUE(::PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "the quit stays for the outer loop";
    EXPECT_EQ(s_nShutdowns, 0);
}

// Ctrl held when playback starts: the countdown first, above the full-screen
// video, then playback whichever way it ended.
TEST_F(CountdownWindow, PlaybackDelayWithCtrlHeldComesAboveFullScreen)
{
    settings.m_nPlaybackDelay = 3;
    OpenWindowWithLanguage();
    static_cast<FakeMedia*>(dlg->m_pMedia)->CreateVideoWindow();
    ShowWindow(g_hVideoWnd, SW_SHOWNORMAL);
    dlg->EnterFullScreen();
    ASSERT_TRUE(dlg->m_bFullScreen);
    ASSERT_TRUE(GetWindowLongPtrW(g_hVideoWnd, GWL_EXSTYLE) & WS_EX_TOPMOST);
    dlg->PausePlayback();

    lab.calls.clear();
    dlg->m_bCtrlDown = true;
    {
        CountdownDriver driver(CountdownDriver::Action::Press);
        dlg->StartPlayback();
        EXPECT_EQ(driver.texts, (std::vector<std::wstring>{L"3 Seconds"}));
        EXPECT_TRUE(driver.bAboveVideo);
    }
    EXPECT_FALSE(dlg->m_bCtrlDown);
    EXPECT_EQ(lab.calls, (std::vector<std::string>{"play", "rate 1.0"}));
    EXPECT_EQ(Title(), MediaTitle(L"Z:\\a.mp4", L" - PLAY"));

    // Without Ctrl, or with no delay set, playback starts at once.
    for (int nDelay : {3, 0})
    {
        settings.m_nPlaybackDelay = nDelay;
        dlg->m_bCtrlDown = nDelay == 0;
        CountdownDriver driver(CountdownDriver::Action::Tick);
        dlg->StartPlayback();
        EXPECT_TRUE(driver.texts.empty()) << nDelay;
    }
}

} // namespace

namespace
{
// The real shutdown, run only by tests/e2e/shutdown-for-real.sh in a Wine
// prefix of its own: under Wine it ends every process of the prefix.
TEST(SystemShutdown, DISABLED_EndsTheSessionForReal)
{
    EXPECT_TRUE(CLumetraDlg::ShutDownAndPowerOff());
    ::Sleep(30000);
}
} // namespace
