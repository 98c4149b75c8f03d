/*
 * Drives the player's small modal dialogs (about box, audio settings, media properties) from
 * inside their own modal loops. A ModalStep is built before the call that opens a dialog. Its
 * thread timer fires while the modal loop runs, finds the visible dialog that holds a given
 * control, and runs the test's step there once; the step reads controls, moves sliders, and posts
 * a close. The tests check what each opening shows, what OK and Cancel leave in the settings and
 * in the engine, and that an engine closed while a dialog is open is no longer reached.
 */
#include "tests/player/MediaWindowFixture.h"

#include "core/LanguageTables.h"
#include "engines/VolumeUnits.h"
#include "player/CodecDialog.h"
#include "tests/player/FakeDvd.h"

#include <functional>

namespace
{

// Runs a step on the modal dialog that holds the given control once it is
// up (other than hSkip), from a thread timer that its modal loop dispatches.
class ModalStep
{
public:
    // The step and its filter live in statics because the timer callback gets no context pointer;
    // a newer ModalStep replaces them.
    ModalStep(int nControlId, std::function<void(HWND)> step, HWND hSkip = nullptr)
    {
        s_nControlId = nControlId;
        s_hSkip = hSkip;
        s_step = std::move(step);
        // A null window makes this a thread timer. The modal loop's message pump dispatches it
        // every 20 ms.
        m_nTimer = SetTimer(nullptr, 0, 20, &ModalStep::OnTimer);
    }
    ~ModalStep() { KillTimer(nullptr, m_nTimer); }

private:
    static void CALLBACK OnTimer(HWND, UINT, UINT_PTR, DWORD)
    {
        if (!s_step)
            return;
        // Only top-level windows of this thread are visited, which is where the modal dialogs are.
        EnumThreadWindows(GetCurrentThreadId(), &ModalStep::Visit, 0);
    }
    static BOOL CALLBACK Visit(HWND hWnd, LPARAM)
    {
        // Returning TRUE moves on to the next window. hSkip lets a nested step ignore a dialog
        // that is already up.
        if (!s_step || hWnd == s_hSkip || !IsWindowVisible(hWnd) || !GetDlgItem(hWnd, s_nControlId))
            return TRUE;
        // The step is taken out and cleared before it runs. It therefore runs once, and it may
        // build a nested ModalStep that installs a new step.
        auto step = std::move(s_step);
        s_step = nullptr;
        step(hWnd);
        // FALSE ends the enumeration after the first match.
        return FALSE;
    }

    UINT_PTR m_nTimer;
    static inline int s_nControlId = 0;
    static inline HWND s_hSkip = nullptr;
    static inline std::function<void(HWND)> s_step;
};

CString ItemText(HWND hDialog, int nId)
{
    return WindowTextOf(GetDlgItem(hDialog, nId));
}

int SliderPos(HWND hDialog, int nId)
{
    return static_cast<int>(SendDlgItemMessageW(hDialog, nId, TBM_GETPOS, 0, 0));
}

void Press(HWND hDialog, int nId)
{
    // Posted rather than sent, so the modal loop handles the click after the step returns. lParam
    // carries the button's handle, as a real click does.
    PostMessageW(hDialog, WM_COMMAND, MAKEWPARAM(nId, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(hDialog, nId)));
}

// An engine that keeps what the audio dialog previews on it.
class SoundEngine : public FakeMedia
{
public:
    using FakeMedia::FakeMedia;
    // Every preview is kept in order, so a test can check both the preview and the restore.
    void SetVolume(int nVolume) override { volumes.push_back(nVolume); }
    void SetBalance(int nBalance) override { balances.push_back(nBalance); }
    std::vector<int> volumes;
    std::vector<int> balances;
};

using SmallDialogs = MediaWindowFixture;

TEST_F(SmallDialogs, AboutBoxShowsItsTextOnceAtEveryOpening)
{
    OpenWindow();
    for (int nOpening = 0; nOpening < 2; ++nOpening)
    {
        CString strText;
        bool bLinksAttached = false;
        ModalStep step(IDC_PROGRAMMING, [&](HWND hDialog) {
            strText = ItemText(hDialog, IDC_PROGRAMMING);
            bLinksAttached = dlg->m_InfoDlg.m_lnkHomepage.m_hWnd == GetDlgItem(hDialog, IDS_HOMEPAGE) &&
                             dlg->m_InfoDlg.m_lnkEmail.m_hWnd == GetDlgItem(hDialog, IDS_EMAIL);
            Press(hDialog, IDOK);
        });
        Command(IDM_HILFE_INFO);
        EXPECT_EQ(0, strText.Find(L"powered by FFmpeg\nBuild\t: ")) << nOpening;
        EXPECT_EQ(-1, strText.Find(L"powered by FFmpeg", 1)) << "once, not once per opening";
        EXPECT_NE(-1, strText.Find(L"(x64)")) << "a 64-bit build says so";
        EXPECT_TRUE(bLinksAttached) << nOpening;
    }
}

TEST_F(SmallDialogs, AudioSettingsStoreOnOkAndGiveTheEngineItsVolumeBackOnCancel)
{
    settings.m_nVolume = -500;
    settings.m_nBalance = 2000;
    OpenWindow();
    SoundEngine engine(dlg->m_hWnd, &settings);
    dlg->m_pMedia = &engine;

    // OK untouched: the percent scale is coarser than the volume unit.
    int nShownPercent = -1;
    {
        ModalStep step(IDC_SLIDER_VOLUME, [&](HWND hDialog) {
            nShownPercent = SliderPos(hDialog, IDC_SLIDER_VOLUME);
            Press(hDialog, IDC_BUTTON_OK);
        });
        Command(IDM_AUDIO_SETTINGS);
    }
    // The stored -500 is shown as 31 percent, and 31 percent is stored back as -508.
    EXPECT_EQ(31, nShownPercent);
    EXPECT_EQ(-508, settings.m_nVolume);
    EXPECT_EQ(2000, settings.m_nBalance);
    EXPECT_EQ(31, dlg->m_VolumeSlider.GetPos()) << "OK applies the volume to the main window";

    // The same dialog again: a drag previews, Esc restores the engine and
    // leaves the settings.
    engine.volumes.clear();
    INT_PTR nResult = 0;
    {
        ModalStep step(IDC_SLIDER_BALANCE, [&](HWND hDialog) {
            HWND hVolume = GetDlgItem(hDialog, IDC_SLIDER_VOLUME);
            // TBM_SETPOS does not notify the dialog, so the scroll message is sent by hand to make
            // it preview. 50 percent previews as -301.
            SendMessageW(hVolume, TBM_SETPOS, TRUE, 50);
            SendMessageW(hDialog, WM_HSCROLL, MAKEWPARAM(TB_THUMBTRACK, 50), reinterpret_cast<LPARAM>(hVolume));
            HWND hBalance = GetDlgItem(hDialog, IDC_SLIDER_BALANCE);
            SendMessageW(hBalance, TBM_SETPOS, TRUE, -3000);
            SendMessageW(hDialog, WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, 0), reinterpret_cast<LPARAM>(hBalance));
            PostMessageW(hDialog, WM_COMMAND, IDCANCEL, 0);
        });
        nResult = dlg->m_AudioSettingsDlg.DoModal(&engine, &settings, nullptr);
    }
    EXPECT_EQ(IDCANCEL, nResult);
    // Cancel first previews, then gives the engine back the stored volume (-508) and balance
    // (2000).
    EXPECT_EQ(engine.volumes, (std::vector<int>{-301, -508}));
    EXPECT_EQ(engine.balances, (std::vector<int>{-3000, 2000}));
    EXPECT_EQ(-508, settings.m_nVolume);
    EXPECT_EQ(2000, settings.m_nBalance);

    // With no settings the dialog answers -1 and does not open.
    EXPECT_EQ(-1, dlg->m_AudioSettingsDlg.DoModal(&engine, nullptr, nullptr)) << "no settings: nothing opens";
    dlg->m_pMedia = nullptr;
}

// Media closed by another road (a remote command, a hand-over) while the
// dialog is open: the dialog no longer reaches the deleted engine.
TEST_F(SmallDialogs, AudioSettingsLeaveAnEngineClosedMeanwhileAlone)
{
    OpenWindowWithEngines();
    SetPlaylist({L"Z:\\a.mp4"});
    dlg->OpenPlaylistItem(1);
    ASSERT_EQ(1, lab.nAlive);
    size_t nVolumesBefore = 0;
    {
        ModalStep step(IDC_SLIDER_VOLUME, [&](HWND hDialog) {
            // Closes the media from inside the dialog, as another road would. The drag that
            // follows must not reach the deleted engine, so lab.volumes stays the same length.
            dlg->CloseMedia(true);
            nVolumesBefore = lab.volumes.size();
            HWND hVolume = GetDlgItem(hDialog, IDC_SLIDER_VOLUME);
            SendMessageW(hVolume, TBM_SETPOS, TRUE, 10);
            SendMessageW(hDialog, WM_HSCROLL, MAKEWPARAM(TB_THUMBTRACK, 10), reinterpret_cast<LPARAM>(hVolume));
            PostMessageW(hDialog, WM_COMMAND, IDCANCEL, 0);
        });
        Command(IDM_AUDIO_SETTINGS);
    }
    EXPECT_EQ(0, lab.nAlive);
    EXPECT_EQ(nVolumesBefore, lab.volumes.size());
}

TEST_F(SmallDialogs, MediaPropertiesShowTheDurationAndTheTranslatedTitle)
{
    CLanguageTables language;
    ASSERT_EQ(S_OK, language.LoadResource(IDR_LNG_ENGLISH));
    OpenWindow();
    FakeDvd dvd(dlg->m_hWnd, &settings);
    // The dialog shows this duration as "01:02:03,000".
    dvd.nDuration = 372345;
    dlg->m_pLanguage = &language;
    dlg->m_pMedia = &dvd;

    // A dialog made directly for the second opening. It must translate the same as the one the
    // menu command opens.
    CCodecDialog dialog(dlg.get());
    for (int nOpening = 0; nOpening < 2; ++nOpening)
    {
        CString strTitle, strDuration, strButton;
        ModalStep step(IDC_LIST_CODEC, [&](HWND hDialog) {
            strTitle = WindowTextOf(hDialog);
            strDuration = ItemText(hDialog, IDC_DURATION);
            strButton = ItemText(hDialog, IDC_BUTTON_SCHLIESSEN);
            Press(hDialog, IDC_BUTTON_SCHLIESSEN);
        });
        // The first opening goes through the menu, the second through DoModal.
        if (nOpening == 0)
            Command(IDM_VIDEO_EIGENSCHAFTEN);
        else
            EXPECT_EQ(IDCANCEL, dialog.DoModal(&dvd, &language));
        EXPECT_STREQ(L"Media-Properties", strTitle) << nOpening;
        EXPECT_STREQ(L"01:02:03,000", strDuration) << nOpening;
        EXPECT_STREQ(L"&Close", strButton) << nOpening;
    }

    // Without language tables the main window does not open it.
    dlg->m_pLanguage = nullptr;
    bool bOpened = false;
    {
        ModalStep step(IDC_LIST_CODEC, [&](HWND hDialog) {
            bOpened = true;
            Press(hDialog, IDC_BUTTON_SCHLIESSEN);
        });
        Command(IDM_VIDEO_EIGENSCHAFTEN);
        // Lets a pending timer tick run, so bOpened would catch a dialog that came up anyway.
        Pump();
    }
    EXPECT_FALSE(bOpened);
    dlg->m_pMedia = nullptr;
}

// A second properties dialog, opened from the tray menu while the first is
// up, once left the first holding the engine that a close then deleted.
TEST_F(SmallDialogs, EveryOpenMediaPropertiesDialogForgetsAClosedEngine)
{
    CLanguageTables language;
    ASSERT_EQ(S_OK, language.LoadResource(IDR_LNG_ENGLISH));
    OpenWindowWithEngines();
    dlg->m_pLanguage = &language;
    SetPlaylist({L"Z:\\a.mp4"});
    dlg->OpenPlaylistItem(1);
    ASSERT_EQ(1, lab.nAlive);
    bool bSecondOpened = false;
    const CMedia* pFirstsEngine = dlg->m_pMedia;
    {
        ModalStep first(IDC_LIST_CODEC, [&](HWND hFirst) {
            {
                // Skips hFirst so the nested step acts on the dialog that the nested command
                // opens, not on the first one.
                ModalStep second(
                    IDC_LIST_CODEC,
                    [&](HWND hSecond) {
                        bSecondOpened = true;
                        Press(hSecond, IDC_BUTTON_SCHLIESSEN);
                    },
                    hFirst);
                // Opens the second dialog inside the first dialog's modal loop. Command returns
                // once the second step has closed it.
                Command(IDM_VIDEO_EIGENSCHAFTEN);
            }
            dlg->CloseMedia(true);
            // The first dialog is still up. FromHandle gives back its CCodecDialog, whose engine
            // pointer must now be null.
            pFirstsEngine = static_cast<CCodecDialog*>(CWnd::FromHandle(hFirst))->m_pMedia;
            Press(hFirst, IDC_BUTTON_SCHLIESSEN);
        });
        Command(IDM_VIDEO_EIGENSCHAFTEN);
    }
    EXPECT_TRUE(bSecondOpened);
    EXPECT_EQ(0, lab.nAlive);
    EXPECT_EQ(nullptr, pFirstsEngine);
}

} // namespace
