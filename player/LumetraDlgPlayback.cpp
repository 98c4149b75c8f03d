#include "player/LumetraDlg.h"

#include "core/Allgemein.h"
#include "core/PopupMenu.h"
#include "core/Settings.h"
#include "engines/DVD.h"
#include "engines/FFmpeg.h"
#include "engines/VideoWindow.h"
#include "engines/WebAddress.h"
#include "platform/framework/ToolBarCtrl.h"
#include "player/CodecDialog.h"
#include "player/CountdownDialogs.h"
#include "player/MediaCommands.h"
#include "player/NeighbourFile.h"
#include "player/StatusBarParts.h"
#include "resources/resource.h"

namespace
{

// Commands that need open media besides those every open offers: the video
// views, the screenshot, the jump to the last position, the DVD navigation,
// the backward speeds, maximise and restore.
const UINT kOtherMediaCommands[] = {
    IDM_ANSICHT_ORIGINAL,
    IDM_ANSICHT_VOLLBILD,
    IDM_VIDEO_SCREENSHOT,
    IDM_WIEDERGABE_SPRINGELETZTESTELLE,
    IDM_AUDIO_AUDIOTRACKOEFFNEN,
    IDM_NAVIGATION_RESUME,
    IDM_NAVIGATION_RETURNFROMSUBMENU,
    IDM_NAVIGATION_SHOWTOPMENU,
    IDM_NAVIGATION_SHOWROOTMENU,
    IDM_NAVIGATION_SHOWSUBPICTUREMENU,
    IDM_NAVIGATION_SHOWAUDIOMENU,
    IDM_NAVIGATION_SHOWANGLEMENU,
    IDM_NAVIGATION_SHOWCHAPTERMENU,
    IDM_NAVIGATION_PLAYPREVIOUSCHAPTER,
    IDM_NAVIGATION_PLAYNEXTCHAPTER,
    IDM_NAVIGATION_REPLAYCHAPTER,
    IDM_PLAYSPEED_PLAYSLOWBACKWARDS,
    IDM_PLAYSPEED_PLAYFASTBACKWARDS,
    IDM_ANSICHT_MAXIMIEREN,
    IDM_ANSICHT_WIEDERHERSTELLEN,
};

const wchar_t* const kMediaSubMenus[] = {
    L"IDM_WIEDERGABE_STREAMS",          L"IDM_WIEDERGABE_STREAMS_CHAPTER", L"IDM_WIEDERGABE_STREAMS_AUDIO",
    L"IDM_WIEDERGABE_STREAMS_SUBTITLE", L"IDM_WIEDERGABE_STREAMS_ANGLE",   L"IDM_EXTRAS_DSFILTER",
};

const UINT kMediaButtons[] = {
    IDTBB_FASTBACKWARD,     IDTBB_FASTFORWARD, IDTBB_PLAY,   IDTBB_PAUSE,    IDTBB_STOP,
    IDTBB_JUMPLASTPOSITION, IDTBB_ROOTMENU,    IDTBB_RESUME, IDTBB_CLIPPING, IDTBB_SCREENSHOT,
};

} // namespace

void CLumetraDlg::ReadPlayState(CMedia* pEngine)
{
    int nState = m_nPlayState;
    pEngine->GetState(&nState);
    if (nState >= MEDIA_STATE_STOPPED && nState <= MEDIA_STATE_RUNNING)
        m_nPlayState = static_cast<PlaybackState>(nState);
}

void CLumetraDlg::StartPlayback()
{
    if (!m_pMedia)
        return;
    if (m_pSettings->m_bDeactivatePowerManagement)
        SuspendPowerManagement();
    const unsigned int nGeneration = m_nEngineGeneration;
    m_nPlayState = MEDIA_STATE_RUNNING;
    SetPlayStateTitle(L" - PLAY");
    if (m_pSettings->m_bStartFullscreen)
    {
        // A display-mode change serves sent messages meanwhile.
        EnterFullScreen();
        if (!IsEngineUnchanged(nGeneration))
            return;
    }
    if (m_bCtrlDown && m_pSettings->m_nPlaybackDelay != 0)
    {
        m_bCtrlDown = false;
        // Playback starts however the countdown ends; it serves messages meanwhile.
        CPlaybackDelayDialog dialog(m_pLanguage, m_pSettings->m_nPlaybackDelay);
        RunModalDialog([&] { return dialog.DoModal(); });
        if (!IsEngineUnchanged(nGeneration))
            return;
    }
    // An engine may serve messages while it starts.
    m_pMedia->Play();
    if (!IsEngineUnchanged(nGeneration))
        return;
    m_pMedia->SetRate(1.0);
}

void CLumetraDlg::PausePlayback()
{
    if (!m_pMedia)
        return;
    RestorePowerManagement();
    m_nPlayState = MEDIA_STATE_PAUSED;
    SetPlayStateTitle(L" - PAUSE");
    m_pMedia->Pause();
}

// Stopping is a pause at position 0: the engines' own stop is not used.
void CLumetraDlg::StopPlayback(bool bToMarkStart)
{
    if (!m_pMedia)
        return;
    RestorePowerManagement();
    if (HasFileEngine() && m_pMedia->GetCurrentPosition() != 0)
    {
        SaveLastPosition();
        EnableJumpToLastPosition();
    }
    if (bToMarkStart)
    {
        m_pMedia->SetPosition(m_nMarkStart);
        return;
    }
    m_pMedia->SetPosition(0);
    m_pMedia->Pause();
    m_nPlayState = MEDIA_STATE_STOPPED;
    SetPlayStateTitle(L" - STOP");
}

void CLumetraDlg::OnWiedergabeWiedergabePause()
{
    if (!m_pMedia)
        return;
    if (m_nPlayState == MEDIA_STATE_STOPPED || m_nPlayState == MEDIA_STATE_PAUSED)
        StartPlayback();
    else if (m_nPlayState == MEDIA_STATE_RUNNING)
        PausePlayback();
}

void CLumetraDlg::OnWiedergabeStopp()
{
    StopPlayback(false);
}

void CLumetraDlg::OnDateiSchliessen()
{
    CloseMedia(true);
}

// Alternates between the start mark and the start of the media.
void CLumetraDlg::OnWiedergabeSpringezumarkierungsvideoanfang()
{
    if (!m_pMedia)
        return;
    if (m_nStartJumpState == StartJump::ToStartMark)
    {
        m_nStartJumpState = StartJump::ToMediaStart;
        m_pMedia->SetPosition(m_nMarkStart);
    }
    else
    {
        m_nStartJumpState = StartJump::ToStartMark;
        m_pMedia->SetPosition(0);
    }
}

// Alternates between the end mark and the end of the media; reaching the end
// mark while looping wraps at once.
void CLumetraDlg::OnWiedergabeSpringezumarkierungsvideoende()
{
    if (!m_pMedia)
        return;
    if (m_nEndJumpState == EndJump::ToEndMark)
    {
        m_nEndJumpState = EndJump::ToMediaEnd;
        m_pMedia->SetPosition(m_nMarkEnd);
        if (m_bLoop && m_nPlayState == MEDIA_STATE_RUNNING)
            HandleEndOfMedia(true);
    }
    else
    {
        m_nEndJumpState = EndJump::ToEndMark;
        m_pMedia->SetPosition(m_pMedia->GetDuration());
    }
}

void CLumetraDlg::CloseMedia(bool bEnterIdle)
{
    if (!m_pMedia)
        return;
    KillTimer(ID_Clock_Timer);
    RestorePowerManagement();
    m_pMedia->SetClosing();
    if (bEnterIdle)
    {
        const unsigned int nGeneration = m_nEngineGeneration;
        EnterIdleState();
        // Leaving full screen may serve messages; another road may have closed it already.
        if (!IsEngineUnchanged(nGeneration))
            return;
    }

    CMedia* pEngine = m_pMedia;
    // A dialog still open in a nested loop must not use it any more.
    m_AudioSettingsDlg.ForgetMedia();
    for (CCodecDialog* pDialog : m_OpenCodecDialogs)
        pDialog->ForgetMedia();
    if (m_pDVD)
    {
        SetToolBarButtonEnabled(IDTBB_PREVTRACKCHAPTER, false);
        SetToolBarButtonEnabled(IDTBB_NEXTTRACKCHAPTER, false);
        m_pDVD = nullptr;
        m_pDirectShow = nullptr;
    }
    else
    {
        SaveLastPosition();
        m_pFFmpeg = nullptr;
    }
    m_pMedia = nullptr;
    ++m_nEngineGeneration;
    delete pEngine;
    ClearMediaStatusTexts();
}

void CLumetraDlg::EnterIdleState()
{
    LeaveFullScreen();
    if (IsZoomed(m_hWnd))
        OnAnsichtWiederherstellen();
    if (m_pMedia && g_hVideoWnd)
        m_pMedia->HideVideoWindow();

    m_PositionSlider.SetPos(0);
    m_PositionSlider.EnableWindow(FALSE);
    ModifyStyle(WS_THICKFRAME | WS_MAXIMIZEBOX, WS_CLIPCHILDREN, SWP_FRAMECHANGED);

    SetWindowText(m_strAppTitle);
    ClearMediaStatusTexts();
    ResetMediaMenus();

    SizeWindowAroundVideoArea({m_nIdleWidth, m_nIdleHeight});
    PlaceIdleControlRow();
}

void CLumetraDlg::ResetMediaMenus()
{
    bool bChanged = false;
    for (UINT nCommand : kOpenMediaCommands)
        bChanged |= EnableMenuItemBoth(MF_GRAYED, nCommand);
    for (UINT nCommand : kOtherMediaCommands)
        bChanged |= EnableMenuItemBoth(MF_GRAYED, nCommand);
    if (m_Playlist.GetCount() == 0)
    {
        bChanged |= EnableMenuItemBoth(MF_GRAYED, IDM_PLAYLIST_SPEICHERN);
        for (UINT nCommand : kPlaylistEntryCommands)
            bChanged |= EnableMenuItemBoth(MF_GRAYED, nCommand);
    }
    CheckMenuItemBoth(MF_UNCHECKED, IDM_AUDIO_AUDIOTRACKOEFFNEN);
    if (m_pPopupMenus)
    {
        for (const wchar_t* pszName : kMediaSubMenus)
            bChanged |= m_pPopupMenus->EnablePopup(pszName, false);
    }
    // Menus that are reset already (every entry of a list that fails to
    // open resets them) are not drawn again: drawing the bar is slow.
    if (bChanged)
        DrawMenuBar();

    for (UINT nButton : kMediaButtons)
        SetToolBarButtonEnabled(nButton, false);
    SetToolBarButtonImage(IDTBB_CLIPPING, m_ToolBarButtons.GetImage(L"FillScreen"),
                          m_ToolBarButtons.GetText(L"FillScreen"));
}

// The file engine found out only while playing that its video gives no
// picture (a notice it posts). Sound plays on alone; without sound the entry
// fails as one that does not open, and the list goes on past it.
void CLumetraDlg::OnLateNoPictures(LPARAM nSerial)
{
    if (!m_pFFmpeg || m_pFFmpeg->GetSerial() != static_cast<unsigned>(nSerial) || !m_pFFmpeg->TakeLateNoPictures())
        return;
    DebugTrace(L"MAIN_MediaFileOpen::NoPictures");
    if (m_pMedia->HasAudio())
    {
        const unsigned int nGeneration = m_nEngineGeneration;
        LeaveFullScreen();
        if (!IsEngineUnchanged(nGeneration))
            return;
        if (IsZoomed(m_hWnd))
            OnAnsichtWiederherstellen();
        ModifyStyle(WS_THICKFRAME | WS_MAXIMIZEBOX, WS_CLIPCHILDREN, SWP_FRAMECHANGED);
        for (UINT nCommand : {IDM_ANSICHT_ORIGINAL, IDM_ANSICHT_VOLLBILD, IDM_AUDIO_AUDIOTRACKOEFFNEN,
                              IDM_VIDEO_SCREENSHOT, IDM_WIEDERGABE_SPRINGELETZTESTELLE})
            EnableMenuItemBoth(MF_GRAYED, nCommand);
        for (UINT nButton : {IDTBB_SCREENSHOT, IDTBB_CLIPPING, IDTBB_JUMPLASTPOSITION})
            SetToolBarButtonEnabled(nButton, false);
        if (m_StatusBar.m_hWnd)
        {
            m_StatusBar.SetText(L"", kStatusSourceSize);
            m_StatusBar.SetText(L"", kStatusDisplaySize);
        }
        SizeWindowAroundVideoArea({m_nIdleWidth, m_nIdleHeight});
        PlaceIdleControlRow();
        return;
    }
    const int nCurrent = m_Playlist.GetCurrentIndex();
    if (nCurrent >= 1 && nCurrent < m_Playlist.GetCount())
        OpenPlaylistItem(static_cast<unsigned int>(nCurrent + 1));
    else
        CloseMedia(true);
}

void CLumetraDlg::HandleEndOfMedia(bool bToMarkStart)
{
    StopPlayback(bToMarkStart);
    const int nCurrent = m_Playlist.GetCurrentIndex();
    const int nCount = m_Playlist.GetCount();
    // More entries follow, or shuffle picks one.
    if ((nCount > 0 && nCurrent < nCount) || m_pSettings->m_bPlaylistShuffle)
    {
        OnPlaylistNaechstertitel();
        return;
    }

    // The last entry has ended: back to the first, which stays stopped unless
    // the loop is on. Each engine is stopped once: the seek of a second stop
    // would reach a disc that the first is starting anew.
    if (m_Playlist.HasMoreThanOneEntry())
    {
        const unsigned int nEnded = m_nEngineGeneration;
        OpenPlaylistItem(1);
        if (!IsEngineUnchanged(nEnded))
            StopPlayback(bToMarkStart);
    }
    // The shutdown countdown serves messages, and "/close" ends the dialog.
    const unsigned int nGeneration = m_nEngineGeneration;
    ShutdownIfRequested();
    if (m_bLoop && !m_bExitAfterPlayback && IsEngineUnchanged(nGeneration))
        StartPlayback();
}

void CLumetraDlg::OpenNeighbourFile(bool bNext)
{
    if (m_Playlist.GetCount() == 0)
        return;
    const CString strPath = m_Playlist.GetPath(1);
    if (IsWebAddress(strPath))
        return;
    const CString strFolder = CAllgemein::GetFolder(strPath); // with its backslash
    if (strFolder.IsEmpty())
        return;

    const std::optional<std::vector<CString>> names = ListFolder(strFolder);
    if (!names)
        return;
    const int nFound =
        FindNeighbourMediaFile(*names, CAllgemein::GetFileName(strPath), bNext, m_pSettings->m_pFileAssocs);
    if (nFound >= 0)
        CreatePlaylist(strFolder + (*names)[nFound]);
}

std::optional<std::vector<CString>> CLumetraDlg::ListFolder(const CString& strFolder)
{
    return AskDisk<std::vector<CString>>(strFolder, DiskLook::kListingMs,
                                         [strFolder] { return ListFolderFiles(strFolder); });
}

void CLumetraDlg::SetPlayStateTitle(const wchar_t* pszState)
{
    SetWindowText(m_strAppTitle + m_strTitleSuffix + pszState);
}

void CLumetraDlg::ClearMediaStatusTexts()
{
    if (!m_StatusBar.m_hWnd)
        return;
    for (int nPart = 0; nPart < kMediaStatusPartCount; ++nPart)
        m_StatusBar.SetText(L"", nPart);
}

// A button that is not available shows the tool bar's indeterminate state.
void CLumetraDlg::SetToolBarButtonEnabled(UINT nCommand, bool bEnabled)
{
    if (m_pToolBar && m_pToolBar->m_hWnd)
        m_pToolBar->SetState(nCommand, bEnabled ? TBSTATE_ENABLED : TBSTATE_INDETERMINATE);
}

void CLumetraDlg::EnableJumpToLastPosition()
{
    EnableMenuItemBoth(MF_ENABLED, IDM_WIEDERGABE_SPRINGELETZTESTELLE);
    SetToolBarButtonEnabled(IDTBB_JUMPLASTPOSITION, true);
}

bool CLumetraDlg::HasFileEngine() const
{
    return m_pMedia && !m_pDVD;
}
