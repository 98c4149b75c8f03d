/*
 * Runs the real main window modally, as the application does, and checks its start-up state,
 * menus, texts, logo, tray icon and what teardown leaves. InspectedMainWindow posts itself a
 * private message at the end of OnInitDialog. When the modal loop delivers it, the window paints
 * once, calls inspect and then leave, which ends the dialog; a 20-second timer ends a stuck dialog
 * and marks it timed out. MainWindowTest owns the scratch registry, settings, English language
 * tables and command line each window is built from. Some tests skip the window and call the
 * constructor, teardown or static helpers directly. A parameterised suite repeats the menu text
 * checks for every built-in language.
 */
#include "core/Allgemein.h"
#include "core/LanguageTables.h"
#include "core/PopupMenu.h"
#include "core/Settings.h"
#include "platform/framework/ToolBarCtrl.h"
#include "player/CmdLineInfo.h"
#include "player/LumetraApp.h"
#include "player/LumetraDlg.h"
#include "player/controls/ImageButton.h"
#include "resources/resource.h"
#include "tests/support/BuiltInLanguages.h"
#include "tests/support/ScratchRegistry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>

namespace
{

// A number in the application's private message range, so it cannot be mistaken for a message the
// dialog already handles.
const UINT kInspectMessage = WM_APP + 100;
const UINT_PTR kSafetyTimer = 0x7E57;

// The main window run modally as the application runs it. Once it is shown
// and painted, `inspect` looks at it and `leave` ends it by one of the roads
// out; `whileDestroying` sees it while its window is still there at the end.
class InspectedMainWindow : public CLumetraDlg
{
public:
    using CLumetraDlg::CLumetraDlg;

    std::function<void(InspectedMainWindow&)> inspect;
    // Called with no check for emptiness, so every test must set it; it decides whether the dialog
    // closes through WM_CLOSE or EndDialog.
    std::function<void(InspectedMainWindow&)> leave;
    std::function<void(InspectedMainWindow&)> whileDestroying;
    // Set only by the safety timer, so Run can tell a stuck window from one that left by its own
    // road.
    bool timedOut = false;

protected:
    BOOL OnInitDialog() override
    {
        const BOOL result = CLumetraDlg::OnInitDialog();
        // Posting instead of calling defers the inspection until DoModal's loop runs, after the
        // window has been shown.
        PostMessage(kInspectMessage);
        // If nothing has closed the dialog after 20 seconds, it ends with -2 instead of hanging
        // the test run.
        SetTimer(kSafetyTimer, 20000);
        return result;
    }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == kInspectMessage)
        {
            UpdateWindow(); // the first paint, before anything is looked at
            if (inspect)
                inspect(*this);
            leave(*this);
            return 0;
        }
        if (message == WM_TIMER && wParam == kSafetyTimer)
        {
            timedOut = true;
            EndDialog(-2);
            return 0;
        }
        if (message == WM_DESTROY)
        {
            // The base handler runs first, so whileDestroying sees the state after the window's
            // own WM_DESTROY work while the handle is still valid.
            const LRESULT result = CLumetraDlg::WindowProc(message, wParam, lParam);
            if (whileDestroying)
                whileDestroying(*this);
            return result;
        }
        return CLumetraDlg::WindowProc(message, wParam, lParam);
    }
};

class MainWindowTest : public testing::Test
{
protected:
    MainWindowTest()
        : settings(FALSE),
          cmdLine(nullptr)
    {
        // The class must be registered before any window is created; English gives the text checks
        // a known language, which the language suite replaces.
        CLumetraApp::RegisterMainWindowClass();
        language.LoadResource(IDR_LNG_ENGLISH);
    }

    void AddOption(const wchar_t* option) { cmdLine.ParseParam(option, TRUE, FALSE); }

    void Run(InspectedMainWindow& window)
    {
        window.DoModal();
        // DoModal returns either because leave ended the dialog or because the safety timer did;
        // only the first passes.
        ASSERT_FALSE(window.timedOut);
    }

    static bool TrayIconExists(const CLumetraDlg& window)
    {
        // The probe never adds an icon: NIM_MODIFY succeeds only when an icon with this window and
        // id is already registered, and then it only changes the tip.
        NOTIFYICONDATAW data = window.MakeTrayIconData();
        data.uFlags = NIF_TIP;
        lstrcpynW(data.szTip, L"probe", ARRAYSIZE(data.szTip));
        return Shell_NotifyIconW(NIM_MODIFY, &data) != FALSE;
    }

    // What the teardown leaves: nothing owned, no brush.
    static void ExpectTornDown(const CLumetraDlg& window)
    {
        EXPECT_EQ(window.m_pToolBar, nullptr);
        EXPECT_EQ(window.m_pMuteButton, nullptr);
        EXPECT_EQ(window.m_pDebugDlg, nullptr);
        EXPECT_EQ(window.m_pPopupMenus, nullptr);
        EXPECT_EQ(window.m_hBackgroundBrush, nullptr);
        EXPECT_EQ(window.m_pMedia, nullptr);
    }

    static CString MenuText(HMENU menu, UINT item, UINT flags)
    {
        wchar_t text[256] = {};
        GetMenuStringW(menu, item, text, ARRAYSIZE(text), flags);
        return text;
    }

    CScratchRegistry registry;
    CSettings settings;
    CLanguageTables language;
    CCmdLineInfo cmdLine;
};

TEST_F(MainWindowTest, ConstructionSetsStartValuesAndTeardownWithoutWindowReleasesThem)
{
    AddOption(L"nosplash");
    CLumetraDlg window(&cmdLine, &language, &settings);

    EXPECT_EQ(window.m_nIdleWidth, 450);
    EXPECT_EQ(window.m_nIdleHeight, 0); // "/nosplash": only the bars without media
    EXPECT_EQ(window.m_strAppTitle, CAllgemein::GetAppName() + L" FFmpeg ALPHA");
    EXPECT_EQ(window.m_crBackground, RGB(0, 0, 0));
    EXPECT_NE(window.m_hBackgroundBrush, nullptr);
    EXPECT_NE(window.m_hIcon, nullptr);
    EXPECT_TRUE(window.m_imgLogo.IsValid());
    EXPECT_EQ(window.m_nStartJumpState, CLumetraDlg::StartJump::ToStartMark);
    EXPECT_EQ(window.m_nEndJumpState, CLumetraDlg::EndJump::ToEndMark);
    EXPECT_EQ(window.m_pMedia, nullptr);

    // There are 26 buttons but an image index of 29, so the image list holds more images than
    // there are buttons.
    ASSERT_EQ(window.m_ToolBarButtons.GetCount(), 26);
    EXPECT_EQ(window.m_ToolBarButtons.GetImage(L"PrevTrackChapter"), 0);
    EXPECT_EQ(window.m_ToolBarButtons.GetImage(L"Screenshot"), 29);
    EXPECT_EQ(window.m_ToolBarButtons.GetImage(L"Playlist"), 24);
    // These are the texts the buttons carry before any language is applied; the start-up test
    // expects English ones once the window runs.
    EXPECT_EQ(window.m_ToolBarButtons.GetText(L"NotOnTop"), L"\"Immer oben\" ausschalten");
    EXPECT_EQ(window.m_ToolBarButtons.GetText(L"NextFrame"), L"Nächster Frame");

    window.TearDownMainWindow();
    ExpectTornDown(window);
    window.TearDownMainWindow(); // a second road out finds nothing left to do
    ExpectTornDown(window);
}

TEST_F(MainWindowTest, TrayIconStructureCoversTheWholeTipInThisBuild)
{
    CLumetraDlg window(&cmdLine, &language, &settings);
    const NOTIFYICONDATAW data = window.MakeTrayIconData();
    // The first version's tip holds 64 characters.
    EXPECT_GE(data.cbSize, offsetof(NOTIFYICONDATAW, szTip) + 64 * sizeof(wchar_t));
    EXPECT_LT(data.cbSize, sizeof(NOTIFYICONDATAW)); // still the first version
    EXPECT_EQ(data.uID, CLumetraDlg::kTrayIconId);
}

TEST_F(MainWindowTest, SavedPositionCountsOnlyWhenTheWholeWindowFitsOnThePrimaryDisplay)
{
    // A 400 x 300 window fits on 1024 x 768 for x from 0 to 624 and y from 0 to 468, since 624 +
    // 400 = 1024 and 468 + 300 = 768.
    const SIZE window = {400, 300};
    const SIZE display = {1024, 768};
    const struct
    {
        POINT position;
        bool used;
    } cases[] = {
        {{0, 0}, true},      {{624, 468}, true},       // touching the right and bottom edges
        {{625, 100}, false},                           // one pixel past the right edge
        {{100, 469}, false},                           // one pixel past the bottom edge
        {{-1, 100}, false},                            // a monitor to the left of the primary one
        {{100, -5}, false},  {{0x7FFFFFF0, 0}, false}, // a huge registry value does not wrap around
    };
    // The last case checks the edge test does not overflow: 0x7FFFFFF0 + 400 is past the int
    // range, and the position must still be rejected.
    for (const auto& c : cases)
        EXPECT_EQ(CLumetraDlg::IsSavedPositionOnDisplay(c.position, window, display), c.used)
            << c.position.x << "," << c.position.y;
}

TEST_F(MainWindowTest, StartsWithBothMenusTheBarsTranslatedTextsAndTheLogo)
{
    // With /systray the window adds a tray icon, which both the inspection and the destroy hook
    // probe.
    AddOption(L"systray");
    InspectedMainWindow window(&cmdLine, &language, &settings);
    // Both flags start at the opposite of what the test expects, so a hook that never runs fails
    // it.
    bool trayIconBeforeTeardown = false;
    bool trayIconAfterTeardown = true;

    window.inspect = [&](InspectedMainWindow& w) {
        ASSERT_NE(w.m_pMenuBar, nullptr);
        EXPECT_EQ(w.GetMenu(), w.m_pMenuBar);
        EXPECT_EQ(settings.m_hMainWnd, w.m_hWnd);
        const HMENU context = w.m_ContextMenu.GetSubMenu(0);
        ASSERT_NE(context, nullptr);

        // Each named sub-menu is one menu shared by both menus; those with a
        // resource start with its first item, the others start empty.
        const struct
        {
            const wchar_t* name;
            UINT firstItem; // 0: starts empty
        } subMenus[] = {
            {L"IDM_DATEI_CDDVDABSPIELEN", IDM_DVD_OPENFOLDER},
            {L"IDM_DATEI_ZULETZTGEOEFFNET", 0},
            {L"IDM_WIEDERGABE_STREAMS", 0},
            {L"IDM_WIEDERGABE_STREAMS_AUDIO", 0},
            {L"IDM_WIEDERGABE_STREAMS_SUBTITLE", IDM_WIEDERGABE_STREAMS_SUBTITLE_OFF},
            {L"IDM_WIEDERGABE_STREAMS_ANGLE", 0},
            {L"IDM_WIEDERGABE_STREAMS_CHAPTER", 0},
            {L"IDM_WIEDERGABE_ABSPIELGESCHWINDIGKEIT", IDM_WIEDERGABE_NORMAL},
            {L"IDM_WIEDERGABE_AUDIO", IDM_AUDIO_STUMM},
            {L"IDM_NAVIGATION_MARKIERUNG", IDM_WIEDERGABE_MARKIERUNGSANFANGSETZEN},
            {L"IDM_ANSICHT_ZOOM", IDM_VIDEO_RESET},
            {L"IDM_EXTRAS_PLAYLIST", IDM_PLAYLIST_OEFFNEN},
            {L"IDM_EXTRAS_DSFILTER", 0},
        };
        ASSERT_NE(w.m_pPopupMenus, nullptr);
        // Both menus must get the same handle, so filling a sub-menu once fills it in both.
        for (const auto& sub : subMenus)
        {
            const HMENU inBar = w.m_pPopupMenus->GetPopup(sub.name, CPopupMenu::MenuBar);
            ASSERT_NE(inBar, nullptr) << sub.name;
            EXPECT_EQ(w.m_pPopupMenus->GetPopup(sub.name, CPopupMenu::ContextMenu), inBar) << sub.name;
            if (sub.firstItem)
                EXPECT_EQ(GetMenuItemID(inBar, 0), sub.firstItem) << sub.name;
            else
                EXPECT_EQ(GetMenuItemCount(inBar), 0) << sub.name;
        }
        EXPECT_EQ(w.m_pStreamsMenu, w.m_pPopupMenus->GetMenuBarPopup(L"IDM_WIEDERGABE_STREAMS"));
        EXPECT_EQ(w.m_pStreamsChapterMenu, w.m_pPopupMenus->GetMenuBarPopup(L"IDM_WIEDERGABE_STREAMS_CHAPTER"));
        EXPECT_EQ(w.m_pHistoryMenu, w.m_pPopupMenus->GetMenuBarPopup(L"IDM_DATEI_ZULETZTGEOEFFNET"));
        EXPECT_EQ(w.m_pFilterMenu, w.m_pPopupMenus->GetMenuBarPopup(L"IDM_EXTRAS_DSFILTER"));

        // English texts in both menus, top-level menus retitled through the registry.
        EXPECT_EQ(MenuText(w.m_pMenuBar, 0, MF_BYPOSITION), L"&File");
        EXPECT_EQ(MenuText(w.m_pMenuBar, IDM_DATEI_OEFFNEN, MF_BYCOMMAND), L"&Open...\tINS");
        EXPECT_EQ(MenuText(context, IDM_DATEI_OEFFNEN, MF_BYCOMMAND), L"&Open...\tINS");
        EXPECT_EQ(MenuText(context, 21, MF_BYPOSITION), L"&Playback");
        EXPECT_EQ(w.m_ToolBarButtons.GetText(L"Loop"), L"Loop On");

        ASSERT_NE(w.m_StatusBar.m_hWnd, nullptr);
        // The last part holds the version after two tabs, which right-aligns text in a status bar
        // part.
        EXPECT_EQ(w.m_StatusBar.GetParts(), 8);
        EXPECT_EQ(w.m_StatusBar.GetText(7), L"\t\t" + CAllgemein::GetProductVersion());
        CString title;
        w.GetWindowText(title);
        EXPECT_EQ(title, CAllgemein::GetAppName() + L" FFmpeg ALPHA") << "the idle window shows the application title";

        ASSERT_NE(w.m_pMuteButton, nullptr);
        EXPECT_EQ(::GetDlgItem(w.m_hWnd, IDTBB_MUTE), w.m_pMuteButton->m_hWnd);
        EXPECT_EQ(::GetDlgItem(w.m_hWnd, ID_Slider), w.m_PositionSlider.m_hWnd);
        EXPECT_EQ(w.m_VolumeSlider.GetRangeMax(), 100);

        // The idle window shows the logo at its own size under the top tool bar.
        ASSERT_TRUE(w.m_imgLogo.IsValid());
        RECT toolBar = {};
        ::GetWindowRect(*w.m_pToolBar, &toolBar);
        // The logo starts below the tool bar only when the bar is docked on top; docked at the
        // bottom it starts at y = 0.
        const int top = settings.m_nToolBarPos == 0 ? toolBar.bottom - toolBar.top : 0;
        // Samples stay inside both the logo and the idle area it is drawn in.
        const int width = std::min(w.m_imgLogo.GetWidth(), w.m_nIdleWidth);
        const int height = std::min(w.m_imgLogo.GetHeight(), w.m_nIdleHeight);
        const HDC dc = ::GetDC(w.m_hWnd);
        // Points sit 2 to 3 pixels inside the corners plus two inner ones; a 300 x 200 logo gives
        // (2,2), (150,100), (297,197) and (100,50).
        const POINT samples[] = {{2, 2}, {width / 2, height / 2}, {width - 3, height - 3}, {width / 3, height / 4}};
        bool anyNotBackground = false;
        for (const POINT& p : samples)
        {
            const COLORREF expected = w.m_imgLogo.GetPixel(p.x, p.y);
            anyNotBackground = anyNotBackground || expected != w.m_crBackground;
            const COLORREF shown = ::GetPixel(dc, p.x, top + p.y);
            // Each colour channel may differ by up to 2 between the image's pixel and the one on
            // screen.
            EXPECT_LE(std::abs(GetRValue(shown) - GetRValue(expected)), 2) << p.x << "," << p.y;
            EXPECT_LE(std::abs(GetGValue(shown) - GetGValue(expected)), 2) << p.x << "," << p.y;
            EXPECT_LE(std::abs(GetBValue(shown) - GetBValue(expected)), 2) << p.x << "," << p.y;
        }
        ::ReleaseDC(w.m_hWnd, dc);
        // If every sample matched the background, a blank window would pass the pixel checks.
        EXPECT_TRUE(anyNotBackground) << "the samples cannot tell the logo from the background";

        // Probed while the window is up, to compare with the probe made during WM_DESTROY.
        trayIconBeforeTeardown = TrayIconExists(w);
    };
    // The close box, Alt+F4 and the system menu.
    window.leave = [](InspectedMainWindow& w) { w.PostMessage(WM_CLOSE); };
    window.whileDestroying = [&](InspectedMainWindow& w) { trayIconAfterTeardown = TrayIconExists(w); };

    Run(window);
    EXPECT_TRUE(trayIconBeforeTeardown);
    EXPECT_FALSE(trayIconAfterTeardown);
    ExpectTornDown(window);
}

TEST_F(MainWindowTest, ReplaysSavedWindowModesAndRestoresThePosition)
{
    // Saved modes to replay: no title or menu bar, always on top, aspect ratio off, compact view,
    // and a kept position at 100,80 with centring off so nothing moves it.
    settings.m_bTitleBar = 0;
    settings.m_bMenuBar = 0;
    settings.m_bAlwaysOnTop = 1;
    settings.m_bAspectRatio = 0;
    settings.m_bCompactView = 1;
    settings.m_bKeepWindowPos = 1;
    settings.m_bCenterWindow = 0;
    settings.m_nWindowPosX = 100;
    settings.m_nWindowPosY = 80;
    // With /hide and /systray given, the window is expected without WS_EX_APPWINDOW.
    AddOption(L"nocompact");
    AddOption(L"hide");
    AddOption(L"systray");
    InspectedMainWindow window(&cmdLine, &language, &settings);
    bool trayIconAfterTeardown = true;

    window.inspect = [&](InspectedMainWindow& w) {
        EXPECT_FALSE(w.GetStyle() & WS_CAPTION);
        EXPECT_EQ(w.GetMenu(), nullptr);
        // Replaying the modes must leave the saved settings as they were, not flip them.
        EXPECT_EQ(settings.m_bTitleBar, 0);
        EXPECT_EQ(settings.m_bMenuBar, 0);

        EXPECT_TRUE(w.GetExStyle() & WS_EX_TOPMOST);
        EXPECT_EQ(settings.m_bAlwaysOnTop, 1);
        const HMENU context = w.m_ContextMenu.GetSubMenu(0);
        EXPECT_FALSE(GetMenuState(w.m_pMenuBar, IDM_VIDEO_ASPECTRATIO, MF_BYCOMMAND) & MF_CHECKED);
        EXPECT_FALSE(GetMenuState(context, IDM_VIDEO_ASPECTRATIO, MF_BYCOMMAND) & MF_CHECKED);

        // "/nocompact" starts in the normal view and keeps the saved choice.
        EXPECT_FALSE(GetMenuState(w.m_pMenuBar, IDM_ANSICHT_VIDEOPUR, MF_BYCOMMAND) & MF_CHECKED);
        EXPECT_EQ(settings.m_bCompactView, 1);

        EXPECT_FALSE(w.GetExStyle() & WS_EX_APPWINDOW);
        RECT rect = {};
        w.GetWindowRect(&rect);
        EXPECT_EQ(rect.left, 100);
        EXPECT_EQ(rect.top, 80);
    };
    // Exit, the Quit button, the remote quit and "/close" end the dialog directly.
    window.leave = [](InspectedMainWindow& w) { w.EndDialog(0); };
    window.whileDestroying = [&](InspectedMainWindow& w) { trayIconAfterTeardown = TrayIconExists(w); };

    Run(window);
    // Leaving through EndDialog must remove the tray icon just as WM_CLOSE does.
    EXPECT_FALSE(trayIconAfterTeardown);
    ExpectTornDown(window);
}

// Every built-in language ------------------------------------------------------

class MainWindowLanguages : public MainWindowTest, public testing::WithParamInterface<int>
{
protected:
    // The language's menu text of a key, as the menus show it.
    CString MenuValue(const CString& key) const
    {
        // Only MainMenu sections are searched, case-insensitively, and the first matching key
        // wins.
        for (const CLanguageSection* section = language.GetSections(); section; section = section->m_pNext)
        {
            if (section->m_strName.CompareNoCase(L"MainMenu") != 0)
                continue;
            for (const CLanguageEntry* entry = section->m_pEntries; entry; entry = entry->m_pNext)
            {
                if (entry->m_strKey.CompareNoCase(key) == 0)
                {
                    // The language text holds a backslash followed by t where the menu shows a
                    // real tab before the shortcut.
                    CString text = entry->m_strValue;
                    text.Replace(L"\\t", L"\t");
                    return text;
                }
            }
        }
        // No menu item carries this text, so a missing key fails the comparison instead of
        // matching.
        return L"\x1F(no text)";
    }

    // Walks a menu: every command item named in the resource header carries
    // the language's text for that name, every sub-menu item one of its texts.
    void ExpectSpeaksTheLanguage(HMENU menu, const std::set<CString>& values, const CString& where)
    {
        // Items are walked by position so separators, sub-menus and commands can be told apart by
        // their type.
        const int count = GetMenuItemCount(menu);
        for (int i = 0; i < count; ++i)
        {
            MENUITEMINFOW info = {};
            info.cbSize = sizeof(info);
            info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_SUBMENU;
            ASSERT_TRUE(GetMenuItemInfoW(menu, i, TRUE, &info));
            if (info.fType & MFT_SEPARATOR)
                continue;
            const CString text = MenuText(menu, i, MF_BYPOSITION);
            if (info.hSubMenu)
            {
                // A sub-menu title has no command id to look up, so it only has to be one of the
                // language's menu texts.
                EXPECT_TRUE(values.count(text)) << where.ToUtf8() << ": sub-menu " << text.ToUtf8();
                ExpectSpeaksTheLanguage(info.hSubMenu, values, where + L" > " + text);
                continue;
            }
            // The command id maps back to its resource name, which is the key in the MainMenu
            // section.
            const CString name = language.GetDefineName(static_cast<int>(info.wID));
            // Items the window adds at run time (drives, recent files) have no name.
            if (!name.IsEmpty())
            {
                EXPECT_EQ(text, MenuValue(name)) << where.ToUtf8() << ": " << name.ToUtf8();
            }
        }
    }
};

TEST_P(MainWindowLanguages, MenusSpeakTheLanguageAndTheMenuBarKeepsToOneLine)
{
    const int id = GetParam();
    // The parameter is a built-in language resource id, loaded over the English tables from the
    // constructor.
    ASSERT_EQ(language.LoadResource(id), S_OK);

    // Every MainMenu text with its tabs converted, the pool sub-menu titles must come from.
    std::set<CString> values;
    for (const CLanguageSection* section = language.GetSections(); section; section = section->m_pNext)
    {
        if (section->m_strName.CompareNoCase(L"MainMenu") != 0)
            continue;
        for (const CLanguageEntry* entry = section->m_pEntries; entry; entry = entry->m_pNext)
            values.insert(MenuValue(entry->m_strKey));
    }

    InspectedMainWindow window(&cmdLine, &language, &settings);
    window.inspect = [&](InspectedMainWindow& w) {
        ExpectSpeaksTheLanguage(w.m_pMenuBar, values, L"menu bar");
        ExpectSpeaksTheLanguage(w.m_ContextMenu.GetSubMenu(0), values, L"context menu");

        // A menu bar wider than the window breaks onto a second line.
        const int last = GetMenuItemCount(w.m_pMenuBar) - 1;
        RECT first = {}, end = {};
        ASSERT_TRUE(GetMenuItemRect(w.m_hWnd, w.m_pMenuBar, 0, &first));
        ASSERT_TRUE(GetMenuItemRect(w.m_hWnd, w.m_pMenuBar, last, &end));
        EXPECT_EQ(end.top, first.top) << "the menu bar wraps";
    };
    window.leave = [](InspectedMainWindow& w) { w.EndDialog(0); };
    Run(window);
}

// Each language's test is named Id followed by its resource id, so a failure shows which language
// it was.
INSTANTIATE_TEST_SUITE_P(All, MainWindowLanguages, testing::ValuesIn(kBuiltInLanguageIds),
                         [](const testing::TestParamInfo<int>& info) { return "Id" + std::to_string(info.param); });

} // namespace
