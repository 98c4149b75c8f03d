#include "tests/player/LayoutWindowFixture.h"

#include "platform/framework/ToolBarCtrl.h"
#include "player/CmdLineInfo.h"

#include <climits>
#include <functional>
#include <vector>

namespace
{
// Records the jumps the options ask for.
class SeekingMedia : public FakeMedia
{
public:
    using FakeMedia::FakeMedia;

    HRESULT SetPosition(int nPosition) override
    {
        positions.push_back(nPosition);
        if (onSetPosition)
            onSetPosition(); // may delete this engine
        return S_OK;
    }

    std::vector<int> positions;
    std::function<void()> onSetPosition;
};

// The real main window started with a command line; a second call of the
// options stands for a hand-over or the next open.
class OptionsApplyWindow : public MainWindowFixture
{
protected:
    void OpenWindowWithCommandLine()
    {
        CLumetraApp::RegisterMainWindowClass();
        dlg = std::make_unique<CLumetraDlg>(&cmdLine, nullptr, &settings);
        ASSERT_TRUE(dlg->Create(IDD_LUMETRA_DIALOG));
        Pump();
    }

    void OpenSeekingMedia(int nWidth, int nHeight)
    {
        auto seeking = std::make_unique<SeekingMedia>(dlg->m_hWnd, &settings, dlg->GetVideoRect());
        seeking->nNativeWidth = nWidth;
        seeking->nNativeHeight = nHeight;
        seeking->RefreshSourceVideoSize();
        seeking->CreateVideoWindow();
        ShowWindow(g_hVideoWnd, SW_SHOWNORMAL);
        pSeeking = seeking.get();
        media = std::move(seeking);
        dlg->m_pMedia = media.get();
        Pump();
    }

    void Apply()
    {
        dlg->ProcessCommandLineParameters();
        Pump();
    }

    bool LoopChecked() const
    {
        return (MenuBarState(IDM_WIEDERGABE_ENDLOSSCHLEIFE) & MF_CHECKED) &&
               (ContextMenuState(IDM_WIEDERGABE_ENDLOSSCHLEIFE) & MF_CHECKED);
    }
    bool LoopUnchecked() const
    {
        return !(MenuBarState(IDM_WIEDERGABE_ENDLOSSCHLEIFE) & MF_CHECKED) &&
               !(ContextMenuState(IDM_WIEDERGABE_ENDLOSSCHLEIFE) & MF_CHECKED);
    }
    int LoopButtonImage() const { return dlg->m_pToolBar->GetButtonImage(IDTBB_LOOP); }
    POINT TopLeft() const
    {
        RECT rc = {};
        dlg->GetWindowRect(&rc);
        return {rc.left, rc.top};
    }

    CCmdLineInfo cmdLine{nullptr};
    SeekingMedia* pSeeking = nullptr;
};

// Without media only the window's own options act; a changed command line
// acts again, and opposite options given together leave everything as it was.
TEST_F(OptionsApplyWindow, WithoutMediaLoopPlaceFrameAndColourFollowTheCommandLine)
{
    cmdLine.SetLoop(1);
    cmdLine.SetNoBorder(1);
    cmdLine.SetBorderCol(L"255,0,0");
    cmdLine.SetWndPos(L"100,50");
    cmdLine.SetSize(L"640x480");
    cmdLine.SetJumpToPos(L"90");
    cmdLine.SetFullscreen(1);
    cmdLine.ParseParam(L"close", TRUE, TRUE);
    OpenWindowWithCommandLine();

    EXPECT_TRUE(dlg->m_bLoop);
    EXPECT_TRUE(LoopChecked());
    EXPECT_EQ(LoopButtonImage(), dlg->m_ToolBarButtons.GetImage(L"Loop"));
    EXPECT_TRUE(dlg->m_bExitAfterPlayback);
    EXPECT_EQ(dlg->GetStyle() & WS_THICKFRAME, 0u);
    EXPECT_EQ(dlg->GetExStyle() & WS_EX_DLGMODALFRAME, 0u);
    EXPECT_EQ(dlg->m_crBackground, RGB(255, 0, 0));
    EXPECT_EQ(TopLeft().x, 100);
    EXPECT_EQ(TopLeft().y, 50);
    EXPECT_FALSE(dlg->m_bFullScreen);

    // A second start's options: the loop goes off, the window is centred
    // though a position is given, and gets a modal frame but no sizing frame.
    cmdLine.SetLoop(0);
    cmdLine.SetNoLoop(1);
    cmdLine.SetCenter(1);
    cmdLine.SetNoBorder(0);
    cmdLine.SetBorder(1);
    cmdLine.SetBorderCol(L"0,300,0");
    // Centred before the frame changes, which keeps the top left corner.
    const SIZE centred = WindowSize();
    Apply();
    EXPECT_FALSE(dlg->m_bLoop);
    EXPECT_TRUE(LoopUnchecked());
    EXPECT_EQ(LoopButtonImage(), dlg->m_ToolBarButtons.GetImage(L"NoLoop"));
    EXPECT_TRUE(dlg->m_bExitAfterPlayback);
    EXPECT_EQ(TopLeft().x, (GetSystemMetrics(SM_CXSCREEN) - centred.cx) / 2);
    EXPECT_EQ(TopLeft().y, (GetSystemMetrics(SM_CYSCREEN) - centred.cy) / 2);
    EXPECT_EQ(dlg->GetStyle() & WS_THICKFRAME, 0u);
    EXPECT_NE(dlg->GetExStyle() & WS_EX_DLGMODALFRAME, 0u);
    EXPECT_EQ(dlg->m_crBackground, RGB(0, 44, 0));
    EXPECT_EQ(ClientSize().cx, 450);

    // Every pair given together, and texts that cannot be read: nothing moves.
    cmdLine.SetLoop(1);
    cmdLine.SetNoBorder(1);
    cmdLine.SetCenter(0);
    cmdLine.SetWndPos(L"");
    cmdLine.SetBorderCol(L"255,0");
    dlg->SetWindowPos(nullptr, 0, 0, 300, 200, SWP_NOZORDER | SWP_NOMOVE);
    const DWORD dwExStyle = dlg->GetExStyle();
    Apply();
    EXPECT_FALSE(dlg->m_bLoop);
    EXPECT_TRUE(LoopUnchecked());
    EXPECT_EQ(dlg->GetExStyle(), dwExStyle);
    EXPECT_EQ(WindowSize().cx, 300) << "no re-layout with both frame options";
    EXPECT_EQ(dlg->m_crBackground, RGB(0, 44, 0));
}

// With media the size, sizing frame, full screen and jump act, again for
// each file opened later.
TEST_F(OptionsApplyWindow, WithMediaSizeFrameFullScreenAndJumpAct)
{
    settings.m_bCenterWindow = 1;
    cmdLine.SetSize(L"2x");
    cmdLine.SetJumpToPos(L"90");
    cmdLine.SetFullscreen(1);
    cmdLine.SetNoFullscreen(1);
    OpenWindowWithCommandLine();

    OpenSeekingMedia(320, 240);
    Apply();
    EXPECT_EQ(dlg->GetVideoAreaSize().cx, 640);
    EXPECT_EQ(dlg->GetVideoAreaSize().cy, 480);
    // The setting centres the window when no position is given.
    EXPECT_EQ(TopLeft().x, (GetSystemMetrics(SM_CXSCREEN) - WindowSize().cx) / 2);
    EXPECT_EQ(TopLeft().y, (GetSystemMetrics(SM_CYSCREEN) - WindowSize().cy) / 2);
    EXPECT_EQ(pSeeking->positions, std::vector<int>{9000});
    EXPECT_FALSE(dlg->m_bFullScreen);

    // A hand-over's options for the next file: pixels, a place from the
    // right edge that wins over the setting, the sizing frame, full screen;
    // a jump text of 0 moves nothing.
    cmdLine.SetSize(L"400X300");
    cmdLine.SetWndPos(L"500,20,righttop");
    cmdLine.SetBorder(1);
    cmdLine.SetNoFullscreen(0);
    cmdLine.SetJumpToPos(L"0");
    Apply();
    EXPECT_EQ(dlg->GetVideoAreaSize().cx, 400);
    EXPECT_EQ(dlg->GetVideoAreaSize().cy, 300);
    EXPECT_EQ(TopLeft().x, GetSystemMetrics(SM_CXSCREEN) - 500);
    EXPECT_EQ(TopLeft().y, 20);
    EXPECT_EQ(dlg->GetStyle() & (WS_THICKFRAME | WS_MAXIMIZEBOX), static_cast<DWORD>(WS_THICKFRAME | WS_MAXIMIZEBOX));
    EXPECT_NE(dlg->GetExStyle() & WS_EX_DLGMODALFRAME, 0u);
    EXPECT_TRUE(dlg->m_bFullScreen);
    EXPECT_EQ(pSeeking->positions, std::vector<int>{9000});

    cmdLine.SetFullscreen(0);
    cmdLine.SetNoFullscreen(1);
    cmdLine.SetJumpToPos(L"1e999");
    Apply();
    EXPECT_FALSE(dlg->m_bFullScreen);
    EXPECT_EQ(pSeeking->positions, (std::vector<int>{9000, INT_MAX}));
}

// "/play" starts what is not playing, "/pause" pauses what plays or stands
// still; both together touch nothing.
TEST_F(OptionsApplyWindow, PlayAndPauseFollowThePlayState)
{
    OpenWindowWithCommandLine();
    OpenSeekingMedia(320, 240);
    const struct
    {
        int bPlay, bPause;
        PlaybackState nStateBefore, nStateAfter;
    } cases[] = {
        {1, 0, MEDIA_STATE_PAUSED, MEDIA_STATE_RUNNING}, {1, 0, MEDIA_STATE_STOPPED, MEDIA_STATE_RUNNING},
        {0, 1, MEDIA_STATE_RUNNING, MEDIA_STATE_PAUSED}, {0, 1, MEDIA_STATE_STOPPED, MEDIA_STATE_PAUSED},
        {1, 1, MEDIA_STATE_PAUSED, MEDIA_STATE_PAUSED},  {1, 1, MEDIA_STATE_STOPPED, MEDIA_STATE_STOPPED},
        {0, 0, MEDIA_STATE_PAUSED, MEDIA_STATE_PAUSED},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "play " << c.bPlay << " pause " << c.bPause << " from " << c.nStateBefore);
        cmdLine.SetPlay(c.bPlay);
        cmdLine.SetPause(c.bPause);
        dlg->m_nPlayState = c.nStateBefore;
        Apply();
        EXPECT_EQ(dlg->m_nPlayState, c.nStateAfter);
    }
}

// An engine may serve posted messages while the options act on it; when a
// hand-over replaced it meanwhile, the rest of the options leave the new
// engine alone (its own open applies them).
TEST_F(OptionsApplyWindow, AnEngineReplacedMeanwhileGetsNoneOfTheRest)
{
    OpenWindowWithCommandLine();
    OpenSeekingMedia(320, 240);
    cmdLine.SetJumpToPos(L"90");
    cmdLine.SetBorderCol(L"0,0,255");
    cmdLine.SetPlay(1);
    dlg->m_nPlayState = MEDIA_STATE_PAUSED;
    const COLORREF crBefore = dlg->m_crBackground;
    pSeeking->onSetPosition = [this] {
        media.release(); // the window deletes it now
        dlg->CloseMedia(false);
        media = std::make_unique<SeekingMedia>(dlg->m_hWnd, &settings, dlg->GetVideoRect());
        dlg->m_pMedia = media.get();
    };
    Apply();
    EXPECT_EQ(dlg->m_crBackground, crBefore);
    EXPECT_EQ(dlg->m_nPlayState, MEDIA_STATE_PAUSED);
}
} // namespace
