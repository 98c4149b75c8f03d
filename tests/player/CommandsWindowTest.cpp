/*
 * Drives the player window through its keys, menu ids and toolbar buttons with a scripted engine
 * ("lab"). Each test checks how commands change zoom, rate, position, A-B marks, loop, shutdown
 * mark and volume, and that the menus, toolbar images, status bar and sliders follow. The Commands
 * fixture opens a one-clip playlist and clears the engine's call log, so each test sees only the
 * calls its own commands cause. Engine calls are compared as short strings such as "rate 1.0" or
 * "seek 1500". A FakeDvd records the DVD navigator, chapter, button and screenshot calls made on
 * it.
 */
#include "tests/player/MediaWindowFixture.h"

#include "core/LanguageTables.h"
#include "engines/VideoWindow.h"
#include "engines/VolumeUnits.h"
#include "platform/framework/ToolBarCtrl.h"
#include "player/CmdLineInfo.h"
#include "player/StatusBarParts.h"
#include "tests/player/CommonDialogDriver.h"
#include "tests/player/FakeDvd.h"

#include <algorithm>
#include <functional>
#include <utility>

namespace
{

using Calls = std::vector<std::string>;

class Commands : public MediaWindowFixture
{
protected:
    // Opens the window first if this test has not yet, and sets whether the engine reports video.
    // It then opens item 1 of a one-entry playlist and clears the call log last, so the calls made
    // while opening are not counted.
    void OpenClip(bool bHasVideo = true)
    {
        if (!dlg)
            OpenWindowWithEngines();
        lab.bHasVideo = bHasVideo;
        SetPlaylist({L"Z:\\a.mp4"});
        dlg->OpenPlaylistItem(1);
        lab.calls.clear();
    }
    // Pumps after each key so the test reads the state only once the key has been handled.
    void Key(UINT nKey)
    {
        dlg->SendMessage(WM_PLAYER_KEYDOWN, nKey);
        Pump();
    }
    // Ctrl down and up go through the same key messages as any other key, so the window treats the
    // key between them as Ctrl+key.
    void CtrlKey(UINT nKey)
    {
        Key(VK_CONTROL);
        Key(nKey);
        dlg->SendMessage(WM_PLAYER_KEYUP, VK_CONTROL);
    }
    CString Part(int nPart) const { return dlg->m_StatusBar.GetText(nPart); }
    int ButtonImage(UINT nButton) const { return dlg->m_pToolBar->GetButtonImage(nButton); }
    int Image(const wchar_t* pszKey) const { return dlg->m_ToolBarButtons.GetImage(pszKey); }
    // Both menus must agree: an item counts as checked, or below as grayed, only when it is so in
    // the menu bar and in the context menu.
    bool Checked(UINT nCommand) const
    {
        return (MenuBarState(nCommand) & MF_CHECKED) && (ContextMenuState(nCommand) & MF_CHECKED);
    }
    bool Grayed(UINT nCommand) const
    {
        return (MenuBarState(nCommand) & MF_GRAYED) && (ContextMenuState(nCommand) & MF_GRAYED);
    }
    // Sends a trackbar message to the position slider, such as TBM_GETSELSTART for the start of
    // the loop selection.
    LRESULT Selection(UINT nMessage) const { return dlg->m_PositionSlider.SendMessage(nMessage); }
};

TEST_F(Commands, ZoomStepsFitAndFill)
{
    // With proportions kept, a horizontal step moves both factors: four right presses in 5 % steps
    // take 1.0 to 1.2 on each axis.
    settings.m_bAspectRatio = 1;
    OpenClip();
    // The picture is laid out in the video window, which the scripted engine
    // does not make itself.
    dlg->m_pMedia->CreateVideoWindow();
    ShowWindow(g_hVideoWnd, SW_SHOWNORMAL);
    g_dZoomX = g_dZoomY = 1.0;
    for (int i = 0; i < 4; ++i)
        Key(VK_RIGHT);
    EXPECT_EQ(ZOOM_CUSTOM, g_nZoomMode);
    EXPECT_STREQ(L"120%", Part(kStatusZoomX));
    EXPECT_STREQ(L"120%", Part(kStatusZoomY));

    // Proportions off: the vertical step leaves the horizontal factor alone.
    Key('A');
    EXPECT_EQ(0, settings.m_bAspectRatio);
    // 'A' toggled the kept proportions off, and the menu bar item lost its check.
    EXPECT_FALSE(MenuBarState(IDM_VIDEO_ASPECTRATIO) & MF_CHECKED);
    // Up now moves only the vertical factor, from 120 % to 125 %.
    Key(VK_UP);
    EXPECT_STREQ(L"120%", Part(kStatusZoomX));
    EXPECT_STREQ(L"125%", Part(kStatusZoomY));

    // Below zero the factor stops at 0; the next step up gives 5 %.
    g_dZoomX = 0.02;
    Key(VK_LEFT);
    EXPECT_EQ(0.0, g_dZoomX);
    Key(VK_RIGHT);
    EXPECT_DOUBLE_EQ(0.05, g_dZoomX);

    // The clipping button: own size -> fit -> fill -> fit, naming the mode it shows.
    Key('R');
    // 'R' resets to own size; the clipping button's first press leaves that mode for fit.
    EXPECT_EQ(ZOOM_OWN_SIZE, g_nZoomMode);
    const std::pair<int, const wchar_t*> expected[] = {
        {ZOOM_FIT, L"Clipping"}, {ZOOM_FILL, L"FillScreen"}, {ZOOM_FIT, L"Clipping"}};
    // Each press moves one mode along and swaps the button image to the one stored under the named
    // key.
    for (const auto& step : expected)
    {
        Command(IDTBB_CLIPPING);
        EXPECT_EQ(step.first, g_nZoomMode);
        EXPECT_EQ(Image(step.second), ButtonImage(IDTBB_CLIPPING));
    }

    // Without video only fit and fill act.
    dlg->CloseMedia(false);
    // Reopened without video, with 100 % and own size set by hand, so each command below would
    // visibly change something if it acted.
    OpenClip(false);
    g_dZoomX = g_dZoomY = 1.0;
    g_nZoomMode = ZOOM_OWN_SIZE;
    Command(IDM_VIDEO_FILLSCREEN);
    EXPECT_EQ(ZOOM_FILL, g_nZoomMode);
    EXPECT_EQ(Image(L"FillScreen"), ButtonImage(IDTBB_CLIPPING));
    // Zoom step, proportions, clipping, screenshot and reset all leave the mode, the factor and
    // the proportions (off since 'A') as they were.
    for (UINT nCommand : {IDM_VIDEO_VERGROESSERN_LINKSRECHTS, IDM_VIDEO_ASPECTRATIO, IDTBB_CLIPPING,
                          IDM_VIDEO_SCREENSHOT, IDM_VIDEO_RESET})
        Command(nCommand);
    EXPECT_EQ(ZOOM_FILL, g_nZoomMode);
    EXPECT_EQ(1.0, g_dZoomX);
    EXPECT_EQ(0, settings.m_bAspectRatio);
}

TEST_F(Commands, RatesFallBackAndSeekStepsUseTheJumpingRange)
{
    settings.m_nJumpingRange = 10;
    OpenClip();

    // At 32 the next fast-forward step falls back to normal speed, so the first logged call is
    // rate 1.0. At -32 fast backward falls back likewise, to -1.
    lab.dRate = 32.0;
    Key(VK_NUMPAD9);
    lab.dRate = -32.0;
    Command(IDTBB_FASTBACKWARD);
    lab.dRate = 2.0;
    // The engine refuses 4 and 0.5. From 2, fast forward asks for 4 and then its fall-back 1;
    // numpad 7 asks for 0.5 and then 1; numpad 8 asks for 1.
    lab.refusedRates = {4.0, 0.5};
    Command(IDM_PLAYSPEED_PLAYFASTFORWARDS);
    Key(VK_NUMPAD7);
    Key(VK_NUMPAD8);
    EXPECT_EQ(lab.calls, (Calls{"rate 1.0", "rate -1.", "rate 4.0", "rate 1.0", "rate 0.5", "rate 1.0", "rate 1.0"}));

    lab.calls.clear();
    // A range of 10 moves 1000 per step. From 500, 'X' seeks to 1500 and the rewind item back to
    // 500. 'Y' would go below the start and stops at 0; the log shows each step starting where the
    // one before landed.
    lab.nPosition = 500;
    Key('X');
    Command(IDM_WIEDERGABE_SCHNELLESZURUECKSPULEN);
    Key('Y');
    EXPECT_EQ(lab.calls, (Calls{"seek 1500", "seek 500", "seek 0"}));

    // Without media nothing reaches an engine.
    dlg->CloseMedia(true);
    lab.calls.clear();
    for (UINT nCommand : {IDM_PLAYSPEED_PLAYFASTFORWARDS, IDM_WIEDERGABE_SCHNELLESVORSPULEN, IDM_WIEDERGABE_NORMAL})
        Command(nCommand);
    EXPECT_TRUE(lab.calls.empty());
}

TEST_F(Commands, ABMarksLoopOnTheClock)
{
    OpenClip();
    // A fresh clip's end mark is its full length, 6000.
    ASSERT_EQ(6000, dlg->m_nMarkEnd);
    dlg->m_PositionSlider.SetPos(4000);
    // 'O' at 4000 sets the end mark and switches the loop on, with the menu check and the button
    // image following.
    Key('O');
    EXPECT_EQ(4000, dlg->m_nMarkEnd);
    EXPECT_TRUE(dlg->m_bLoop);
    EXPECT_TRUE(Checked(IDM_WIEDERGABE_ENDLOSSCHLEIFE));
    EXPECT_EQ(Image(L"Loop"), ButtonImage(IDTBB_LOOP));
    EXPECT_EQ(lab.calls, Calls{"seek 0"}) << "the end mark goes back to the start mark";

    // 'I' at 1000 sets the start mark, and the slider's selection then spans 1000 to 4000.
    dlg->m_PositionSlider.SetPos(1000);
    Key('I');
    EXPECT_EQ(1000, dlg->m_nMarkStart);
    EXPECT_EQ(1000, Selection(TBM_GETSELSTART));
    EXPECT_EQ(4000, Selection(TBM_GETSELEND));

    // A start after the end, or an end before the start, changes nothing.
    dlg->m_PositionSlider.SetPos(5000);
    Key('I');
    dlg->m_PositionSlider.SetPos(500);
    Key('O');
    EXPECT_EQ(1000, dlg->m_nMarkStart);
    EXPECT_EQ(4000, dlg->m_nMarkEnd);

    // The clock plays the loop: just past the end mark, back to the start mark.
    dlg->m_nPlayState = MEDIA_STATE_RUNNING;
    lab.calls.clear();
    lab.nPosition = 4010;
    dlg->OnTimer(ID_Clock_Timer);
    EXPECT_EQ(lab.calls, Calls{"seek 1000"});

    // Loop off: no jump; on again: the old marks are the selection again.
    Key('L');
    EXPECT_FALSE(dlg->m_bLoop);
    EXPECT_FALSE(MenuBarState(IDM_WIEDERGABE_ENDLOSSCHLEIFE) & MF_CHECKED);
    EXPECT_EQ(Image(L"NoLoop"), ButtonImage(IDTBB_LOOP));
    lab.calls.clear();
    lab.nPosition = 4010;
    dlg->OnTimer(ID_Clock_Timer);
    EXPECT_TRUE(lab.calls.empty());
    // Loop off kept the marks, so the loop button restores the same 1000 to 4000 selection.
    Command(IDTBB_LOOP);
    EXPECT_TRUE(dlg->m_bLoop);
    EXPECT_EQ(1000, Selection(TBM_GETSELSTART));
    EXPECT_EQ(4000, Selection(TBM_GETSELEND));

    // Delete marks the whole media.
    Key(VK_DELETE);
    // The whole media is 0 to the clip length 6000.
    EXPECT_EQ(0, dlg->m_nMarkStart);
    EXPECT_EQ(6000, dlg->m_nMarkEnd);
}

TEST_F(Commands, ShutdownMarkIsToggledByCtrlSAndTheMenu)
{
    OpenClip();
    // Ctrl+S only sets the mark. The plain 'S' below stops, logged as a seek to 0 and a pause, and
    // leaves the mark set.
    CtrlKey('S');
    EXPECT_TRUE(Checked(IDM_WIEDERGABE_SHUTDOWN));
    EXPECT_EQ(Image(L"Shutdown"), ButtonImage(IDTBB_SHUTDOWN));
    EXPECT_TRUE(lab.calls.empty()) << "Ctrl+S does not stop";

    Key('S');
    EXPECT_EQ(lab.calls, (Calls{"seek 0", "pause"}));
    EXPECT_TRUE(Checked(IDM_WIEDERGABE_SHUTDOWN));

    // With the media closed, the button still clears the mark and swaps its image.
    dlg->CloseMedia(true);
    Command(IDTBB_SHUTDOWN);
    EXPECT_FALSE(MenuBarState(IDM_WIEDERGABE_SHUTDOWN) & MF_CHECKED);
    EXPECT_EQ(Image(L"NoShutdown"), ButtonImage(IDTBB_SHUTDOWN));
}

TEST_F(Commands, VolumeCommandsKeepSliderMenusAndEngineInLine)
{
    // 0 is full volume, shown as 100 on the slider, which is why louder starts grayed.
    settings.m_nVolume = 0;
    OpenWindowWithEngines();
    EXPECT_EQ(100, dlg->m_VolumeSlider.GetPos());
    EXPECT_TRUE(Grayed(IDM_AUDIO_LAUTER)) << "louder is grayed at full volume";

    // Without media only the setting and the displays change.
    Command(IDM_AUDIO_LEISER);
    // One plain step down gives -45, shown as 90 %. Ctrl with minus below is the fine 1 % step, to
    // 89 %.
    EXPECT_EQ(-45, settings.m_nVolume);
    EXPECT_EQ(90, dlg->m_VolumeSlider.GetPos());
    EXPECT_FALSE(Grayed(IDM_AUDIO_LAUTER));
    Key(VK_CONTROL);
    Key(VK_SUBTRACT);
    dlg->SendMessage(WM_PLAYER_KEYUP, VK_CONTROL);
    EXPECT_EQ(PercentToVolume(89), settings.m_nVolume);

    // Mute goes to silence and grays quieter. 'M' then unmutes to the 89 % kept before muting.
    Command(IDTBB_MUTE);
    EXPECT_EQ(kVolumeSilent, settings.m_nVolume);
    EXPECT_EQ(0, dlg->m_VolumeSlider.GetPos());
    EXPECT_TRUE(Checked(IDM_AUDIO_STUMM));
    EXPECT_TRUE(Grayed(IDM_AUDIO_LEISER));
    Key('M');
    EXPECT_EQ(PercentToVolume(89), settings.m_nVolume);
    EXPECT_FALSE(MenuBarState(IDM_AUDIO_STUMM) & MF_CHECKED);

    // The next media opens at the volume set meanwhile; later changes reach it.
    OpenClip();
    ASSERT_FALSE(lab.volumes.empty());
    EXPECT_EQ(PercentToVolume(89), lab.volumes.back());
    // Ctrl+M goes straight to full volume, and the engine that is now open receives it.
    CtrlKey('M');
    EXPECT_EQ(kVolumeFull, settings.m_nVolume);
    EXPECT_EQ(kVolumeFull, lab.volumes.back());

    // The volume slider goes through the same road.
    dlg->m_VolumeSlider.SetPos(50);
    // The slider value 50 goes through the same conversion as the commands and gives -301.
    dlg->OnHScroll(TB_THUMBPOSITION, 50, dlg->m_VolumeSlider.m_hWnd);
    EXPECT_EQ(-301, settings.m_nVolume);
    EXPECT_EQ(-301, lab.volumes.back());

    // "/mute" acts on an engine with audio that is not muted, "/nomute" on a muted one.
    CCmdLineInfo cmdLine(nullptr);
    cmdLine.SetMute(1);
    dlg->m_pCmdLineInfo = &cmdLine;
    lab.bHasAudio = true;
    dlg->ProcessCommandLineParameters();
    EXPECT_EQ(kVolumeSilent, settings.m_nVolume);
    dlg->ProcessCommandLineParameters();
    EXPECT_EQ(kVolumeSilent, settings.m_nVolume) << "an engine already muted stays muted";
    cmdLine.SetMute(0);
    cmdLine.SetNoMute(1);
    dlg->ProcessCommandLineParameters();
    EXPECT_EQ(-301, settings.m_nVolume);
    // Cleared because cmdLine is a local that goes out of scope at the end of the test.
    dlg->m_pCmdLineInfo = nullptr;
}

// What each menu item does to the open media and the window, checked on the
// effect itself: a menu id bound to the wrong command fails here.
TEST_F(Commands, MenuItemsDoWhatTheyName)
{
    // Holds every state a row can change. Its defaults are both the state each row starts from and
    // the base for its expected state.
    struct Effect
    {
        double dZoomX = 1.0, dZoomY = 1.0;
        int nZoomMode = ZOOM_CUSTOM;
        int bAspectRatio = 0;
        Calls calls;
        int nMarkStart = 100, nMarkEnd = 200;
        bool bLoop = false, bShutdown = false;
        int nVolume = PercentToVolume(50);
    };
    // Volume steps are 10 %, so louder and quieter take the 50 % start to 60 % and 40 %.
    const auto louder = [](Effect e) { return e.nVolume = PercentToVolume(60), e; };
    const auto quieter = [](Effect e) { return e.nVolume = PercentToVolume(40), e; };
    struct Row
    {
        UINT nId;
        std::function<Effect(Effect)> expected; // from the untouched state
    };
    // Each lambda takes the start state and returns it with only the changes its menu item should
    // make. Mark items take the slider position 150, and seeks start from the engine's 2000.
    const Row rows[] = {
        {IDM_VIDEO_VERGROESSERN_LINKSRECHTS, [](Effect e) { return e.dZoomX = 1.05, e; }},
        {IDM_VIDEO_VERKLEINERN_LINKSRECHTS, [](Effect e) { return e.dZoomX = 0.95, e; }},
        {IDM_VIDEO_VERGROESSERN_OBENUNTEN, [](Effect e) { return e.dZoomY = 1.05, e; }},
        {IDM_VIDEO_VERKLEINERN_OBENUNTEN, [](Effect e) { return e.dZoomY = 0.95, e; }},
        {IDM_VIDEO_RESET, [](Effect e) { return e.nZoomMode = ZOOM_OWN_SIZE, e; }},
        {IDM_VIDEO_FILLSCREENWITHOUTCLIPPING, [](Effect e) { return e.nZoomMode = ZOOM_FIT, e; }},
        {IDM_VIDEO_FILLSCREEN, [](Effect e) { return e.nZoomMode = ZOOM_FILL, e; }},
        {IDM_VIDEO_ASPECTRATIO, [](Effect e) { return e.bAspectRatio = 1, e; }},
        {IDM_WIEDERGABE_NORMAL, [](Effect e) { return e.calls = {"rate 1.0"}, e; }},
        {IDM_PLAYSPEED_PLAYFASTFORWARDS, [](Effect e) { return e.calls = {"rate 2.0"}, e; }},
        {IDM_PLAYSPEED_PLAYSLOWFORWARDS, [](Effect e) { return e.calls = {"rate 0.5"}, e; }},
        {IDM_PLAYSPEED_PLAYFASTBACKWARDS, [](Effect e) { return e.calls = {"rate -1."}, e; }},
        {IDM_PLAYSPEED_PLAYSLOWBACKWARDS, [](Effect e) { return e.calls = {"rate -0."}, e; }},
        {IDM_WIEDERGABE_SCHNELLESVORSPULEN, [](Effect e) { return e.calls = {"seek 3000"}, e; }},
        {IDM_WIEDERGABE_SCHNELLESZURUECKSPULEN, [](Effect e) { return e.calls = {"seek 1000"}, e; }},
        {IDM_WIEDERGABE_MARKIERUNGSANFANGSETZEN, [](Effect e) { return e.nMarkStart = 150, e.bLoop = true, e; }},
        {IDM_WIEDERGABE_MARKIERUNGSENDESETZEN,
         [](Effect e) { return e.nMarkEnd = 150, e.bLoop = true, e.calls = {"seek 100"}, e; }},
        {IDM_WIEDERGABE_ALLESMARKIEREN,
         [](Effect e) { return e.nMarkStart = 0, e.nMarkEnd = 6000, e.bLoop = true, e; }},
        {IDM_WIEDERGABE_ENDLOSSCHLEIFE, [](Effect e) { return e.bLoop = true, e; }},
        {IDM_WIEDERGABE_SHUTDOWN, [](Effect e) { return e.bShutdown = true, e; }},
        {IDM_AUDIO_LAUTER, louder},
        {IDM_AUDIO_LEISER, quieter},
        {IDM_AUDIO_STUMM, [](Effect e) { return e.nVolume = kVolumeSilent, e; }},
    };

    // A range of 10 gives seeks of 1000, so from 2000 the rows expect 3000 and 1000.
    settings.m_nJumpingRange = 10;
    OpenClip();
    dlg->m_pMedia->CreateVideoWindow();
    for (const Row& row : rows)
    {
        // Everything is set again before each row, so one row's effect cannot carry into the next.
        const Effect before;
        g_dZoomX = before.dZoomX;
        g_dZoomY = before.dZoomY;
        g_nZoomMode = before.nZoomMode;
        settings.m_bAspectRatio = before.bAspectRatio;
        settings.m_nVolume = before.nVolume;
        dlg->m_nMarkStart = before.nMarkStart;
        dlg->m_nMarkEnd = before.nMarkEnd;
        dlg->m_PositionSlider.SetPos(150);
        lab.nPosition = 2000;
        lab.dRate = 1.0;
        lab.calls.clear();

        Command(row.nId);

        const Effect expected = row.expected(before);
        EXPECT_DOUBLE_EQ(expected.dZoomX, g_dZoomX) << row.nId;
        EXPECT_DOUBLE_EQ(expected.dZoomY, g_dZoomY) << row.nId;
        EXPECT_EQ(expected.nZoomMode, g_nZoomMode) << row.nId;
        EXPECT_EQ(expected.bAspectRatio, settings.m_bAspectRatio) << row.nId;
        EXPECT_EQ(expected.calls, lab.calls) << row.nId;
        EXPECT_EQ(expected.nMarkStart, dlg->m_nMarkStart) << row.nId;
        EXPECT_EQ(expected.nMarkEnd, dlg->m_nMarkEnd) << row.nId;
        EXPECT_EQ(expected.bLoop, Checked(IDM_WIEDERGABE_ENDLOSSCHLEIFE)) << row.nId;
        EXPECT_EQ(expected.bShutdown, Checked(IDM_WIEDERGABE_SHUTDOWN)) << row.nId;
        EXPECT_EQ(expected.nVolume, settings.m_nVolume) << row.nId;

        // Both toggles back off for the next row.
        if (Checked(IDM_WIEDERGABE_ENDLOSSCHLEIFE))
            Command(IDM_WIEDERGABE_ENDLOSSCHLEIFE);
        if (Checked(IDM_WIEDERGABE_SHUTDOWN))
            Command(IDM_WIEDERGABE_SHUTDOWN);
    }

    // The clipping toggle goes from fit to fill and from any other mode to fit.
    for (const auto& [nFrom, nTo] : {std::pair{ZOOM_OWN_SIZE, ZOOM_FIT}, std::pair{ZOOM_FIT, ZOOM_FILL}})
    {
        g_nZoomMode = nFrom;
        Command(IDM_VIDEO_TOGGLECLIPPINGFULL);
        EXPECT_EQ(nTo, g_nZoomMode) << nFrom;
    }
}

TEST_F(Commands, DvdNavigationReachesTheNavigator)
{
    OpenWindowWithEngines();
    // One FakeDvd is set as the media, DirectShow and DVD pointers at once, so a command reaches
    // it through whichever pointer it uses.
    auto dvd = std::make_unique<FakeDvd>(dlg->m_hWnd, &settings);
    dlg->m_pMedia = dvd.get();
    dlg->m_pDirectShow = dvd.get();
    dlg->m_pDVD = dvd.get();

    for (UINT nCommand : {IDM_NAVIGATION_RESUME, IDM_NAVIGATION_REPLAYCHAPTER, IDM_NAVIGATION_RETURNFROMSUBMENU,
                          IDM_NAVIGATION_SHOWTOPMENU, IDM_NAVIGATION_SHOWROOTMENU, IDM_NAVIGATION_SHOWSUBPICTUREMENU,
                          IDM_NAVIGATION_SHOWAUDIOMENU, IDM_NAVIGATION_SHOWANGLEMENU, IDM_NAVIGATION_SHOWCHAPTERMENU,
                          IDTBB_ROOTMENU, IDTBB_RESUME})
        Command(nCommand);
    // The root menu button gives the same ShowMenu 3 as the root menu item, and the resume button
    // the same Resume.
    EXPECT_EQ(dvd->navigatorCalls,
              (Calls{"Resume", "ReplayChapter", "ReturnFromSubmenu", "ShowMenu 2", "ShowMenu 3", "ShowMenu 4",
                     "ShowMenu 5", "ShowMenu 6", "ShowMenu 7", "ShowMenu 3", "Resume"}));

    // Chapter steps from the menu, the buttons and the keypad.
    Command(IDM_NAVIGATION_PLAYNEXTCHAPTER);
    Command(IDTBB_NEXTTRACKCHAPTER);
    Key(VK_NUMPAD6);
    Command(IDM_NAVIGATION_PLAYPREVIOUSCHAPTER);
    Key(VK_NUMPAD4);
    // Three next steps (menu, button, numpad 6) and two previous steps (menu, numpad 4).
    EXPECT_EQ(3, dvd->nNextChapters);
    EXPECT_EQ(2, dvd->nPreviousChapters);

    // Ctrl+arrows move between the menu buttons; Enter activates one.
    CtrlKey(VK_LEFT);
    Key(VK_RETURN);
    EXPECT_EQ(dvd->relativeButtons, std::vector<DVD_RELATIVE_BUTTON>{DVD_Relative_Left});
    EXPECT_EQ(1, dvd->nButtonActivations);

    // A screenshot is named after the disc, in the screenshot folder.
    settings.m_strScreenshotDirectory = L"C:\\Shots";
    settings.m_strScreenshotFileType = L"jpg";
    dlg->m_strMediaName = L"MOVIE";
    Key(VK_F12);
    dlg->m_strMediaName = L"MY:MOVIE?";
    Command(IDTBB_SCREENSHOT);
    // The fake records each screenshot as prefix and file type joined by '|'. In the second name,
    // ':' and '?' are dropped from the media name.
    EXPECT_EQ(dvd->screenshots, (std::vector<CString>{L"C:\\Shots\\MOVIE|jpg", L"C:\\Shots\\MYMOVIE|jpg"}));

    // One that could not be written names the file, not the folder.
    CLanguageTables language;
    // English texts are loaded so the error text can be matched. The driver presses OK on the
    // message box, and the test requires that exactly one box appeared.
    language.LoadResource(IDR_LNG_ENGLISH);
    dlg->m_pLanguage = &language;
    dvd->screenshotWritten = false;
    dvd->m_strScreenshotFile = L"C:\\Shots\\MOVIE_42.jpg";
    CommonDialogDriver driver;
    driver.Start(CommonDialogDriver::PressOk());
    Command(IDTBB_SCREENSHOT);
    ASSERT_EQ(driver.Join(), 1);
    EXPECT_NE(driver.Texts()[0].find(L"File error occured: C:\\Shots\\MOVIE_42.jpg"), std::wstring::npos)
        << driver.Texts()[0];
    dlg->m_pLanguage = nullptr;

    // Cleared before the clip opens below, so the window no longer reaches the fake; the FakeDvd
    // object itself lives until the test ends.
    dlg->m_pMedia = nullptr;
    dlg->m_pDirectShow = nullptr;
    dlg->m_pDVD = nullptr;

    // A file engine: the navigator commands do nothing (and reach nothing).
    dvd->navigatorCalls.clear();
    // With a file engine open, the navigator commands reach neither the fake nor the scripted
    // engine.
    OpenClip();
    Command(IDM_NAVIGATION_RESUME);
    Command(IDTBB_ROOTMENU);
    EXPECT_TRUE(dvd->navigatorCalls.empty());
    EXPECT_TRUE(lab.calls.empty());
}

} // namespace
