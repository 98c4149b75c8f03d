#include "player/LumetraDlg.h"

#include "core/Allgemein.h"
#include "core/FileAddress.h"
#include "core/PopupMenu.h"
#include "core/Settings.h"
#include "engines/BoundedWork.h"
#include "engines/FFmpeg.h"
#include "engines/VideoWindow.h"
#include "engines/WebAddress.h"
#include "platform/framework/ToolBarCtrl.h"
#include "platform/framework/WinApp.h"
#include "player/CmdLineInfo.h"
#include "player/DiskLook.h"
#include "player/FileLookout.h"
#include "player/MediaCommands.h"
#include "player/OpenBudget.h"
#include "player/RemoteControl.h"
#include "player/StatusBarParts.h"
#include "resources/resource.h"

#include <algorithm>

namespace
{

const UINT kClockIntervalMs = 250;
const int kPositionPageSize = 1000; // ten seconds

const UINT kOpenMediaButtons[] = {IDTBB_FASTBACKWARD, IDTBB_FASTFORWARD, IDTBB_PLAY, IDTBB_PAUSE, IDTBB_STOP};

// Commands that need a picture.
const UINT kVideoViewCommands[] = {IDM_ANSICHT_ORIGINAL, IDM_ANSICHT_VOLLBILD, IDM_AUDIO_AUDIOTRACKOEFFNEN};

} // namespace

void CLumetraDlg::OpenPlaylistItem(unsigned int nPosition)
{
    if (m_bTornDown)
        return;
    const unsigned int nCount = static_cast<unsigned int>(m_Playlist.GetCount());
    if (nPosition > nCount)
        nPosition = 1;
    else if (nPosition == 0)
        nPosition = nCount;

    // The new media plays at the speed the old one did.
    const double dRate = m_pMedia ? m_pMedia->GetRate() : 1.0;
    // Entries that fail slowly share one budget: a list of dead addresses
    // gives up rather than wait for each in turn.
    OpenBudget budget(m_pfnTickCount());
    // A local file that is not there fails at the cost of a look at the
    // disk, made on a thread whose wait the budget bounds like any other.
    FileLookout lookout(m_pfnIsMissingFile);
    const auto giveUp = [this, &budget] { return budget.IsSpent(m_pfnTickCount()) || IsWaitGivenUp(); };
    // The last entry that failed without being opened, while it is the last
    // one tried: a file that is not there, or one on a place that stopped
    // answering.
    int nFailedId = -1;
    for (;; ++nPosition)
    {
        if (budget.IsSpent(m_pfnTickCount()))
            break;
        const FileLookout::Next next =
            lookout.FindNextToOpen(m_Playlist, static_cast<int>(nPosition), static_cast<int>(nCount), giveUp);
        if (next.nPosition == 0)
            break;
        if (next.nPosition != static_cast<int>(nPosition))
        {
            // Null only when the playlist changed meanwhile.
            const CPlaylistEntry* pMissing = m_Playlist.GetEntry(next.nPosition - 1);
            nFailedId = pMissing ? pMissing->m_nId : -1;
            if (next.nPosition > static_cast<int>(nCount))
                break;
            nPosition = static_cast<unsigned int>(next.nPosition);
        }
        const ULONGLONG nStartMs = m_pfnTickCount();
        const CString strPath = m_Playlist.GetPath(static_cast<int>(nPosition));
        const bool bWebAddress = IsWebAddress(strPath);
        // A web address past the web window is skipped, at next to no cost:
        // the local files after it still get their turn.
        DWORD nTimeoutMs = budget.NextTimeout(nStartMs, bWebAddress);
        // An entry whose look the system held has had that much of its time.
        if (next.bLookHeld)
            nTimeoutMs = std::min<DWORD>(nTimeoutMs, OpenBudget::kLocalEntryMs - DiskLook::kAnswerMs);
        // A place that stopped answering (a share, a dead drive, a web host
        // whose open is stuck) fails its later entries at once; the entry
        // whose own look it held still gets its bounded open.
        if (!next.bLookHeld && !strPath.IsEmpty() && !BoundedWork::MayAsk(BoundedWork::SourceOf(strPath)))
        {
            const CPlaylistEntry* pEntry = m_Playlist.GetEntry(static_cast<int>(nPosition));
            nFailedId = pEntry ? pEntry->m_nId : -1;
        }
        else if (nTimeoutMs > 0)
        {
            if (IsWaitGivenUp())
                break;
            nFailedId = -1;
            m_Playlist.SetCurrentIndex(static_cast<int>(nPosition));
            const OpenOutcome outcome = MediaFileOpen(strPath, nTimeoutMs);
            if (outcome == OpenOutcome::Superseded)
                return;
            if (m_pMedia)
            {
                m_pMedia->SetRate(dRate);
                return;
            }
            budget.CountFailure(nStartMs, m_pfnTickCount(), bWebAddress);
        }
        if (nPosition >= nCount)
            break;
    }
    // However the walk ended (its budget, a give-up, the list's end, entries
    // that are not there), it leaves what a failed entry leaves: the last
    // one tried stays current, and the old media is gone.
    if (nFailedId >= 0)
        m_Playlist.SetCurrentId(nFailedId);
    if (m_pMedia)
        CloseMedia(true);
    else
        EnterIdleState();
}

CLumetraDlg::OpenOutcome CLumetraDlg::MediaFileOpen(CString strPath, DWORD nOpenTimeoutMs)
{
    if (strPath.IsEmpty())
        return OpenOutcome::Failed;
    if (m_bTornDown)
        return OpenOutcome::Superseded;

    SetWindowText(m_strAppTitle);
    ClearMediaStatusTexts();
    CloseMedia(false);
    ResetMediaMenus();

    m_strMediaName = strPath;
    m_strTitleSuffix = L" - " + m_strMediaName;
    m_strSourcePath = strPath;

    // A factory may make no engine at all for a name it cannot open.
    CMedia* pEngine = CreateFileEngine(strPath, nOpenTimeoutMs);
    if (!pEngine || !pEngine->IsOpened())
    {
        DebugTrace(L"MAIN_MediaFileOpen::FilterGraphError");
        CloseMedia(true);
        return OpenOutcome::Failed;
    }
    const unsigned int nGeneration = m_nEngineGeneration;

    if (!m_bCommandLineOpened)
        PlaceWindowForFirstOpen();

    ReadPlayState(pEngine);
    pEngine->SetVolume(m_pSettings->m_nVolume);
    pEngine->SetBalance(m_pSettings->m_nBalance);

    const bool bHasVideo = pEngine->HasVideo();
    if (!bHasVideo)
        EnterIdleState();
    else if (!HasOption(&CCmdLineInfo::GetNoBorder) && !m_bFullScreen)
        ModifyStyle(0, WS_THICKFRAME | WS_MAXIMIZEBOX, SWP_FRAMECHANGED);

    SetUpPositionSlider();
    EnableOpenMediaCommands(bHasVideo);
    ShowMediaStatusTexts(bHasVideo);
    FitWindowToOpenedMedia(bHasVideo);

    SetPlayStateTitle(L" - STOP");
    DebugTrace(L"MAIN_MediaFileOpen::ResizeWindow");
    LayoutControlRow();

    if (bHasVideo && HasLastPosition())
        EnableJumpToLastPosition();

    DebugTrace(L"MAIN_MediaFileOpen::FillCodecList");
    DebugTrace(L"MAIN_MediaFileOpen::CreatePopupMenuStreams");
    CreatePopupMenuStreams();
    DebugTrace(L"MAIN_MediaFileOpen::DrawMenuBar");
    DrawMenuBar();

    AddToHistory();

    if (m_pSettings->m_bStartMediaAutomatically)
    {
        DebugTrace(L"MAIN_MediaFileOpen::Play");
        StartPlayback();
    }
    else
    {
        DebugTrace(L"MAIN_MediaFileOpen::PlayPause");
        StartPlayback();
        if (IsEngineUnchanged(nGeneration))
            PausePlayback();
    }
    if (!IsEngineUnchanged(nGeneration))
        return OpenOutcome::Superseded;

    if (m_pSettings->m_bJumpToLastPosition)
    {
        OnWiedergabeSpringeletztestelle();
        if (!IsEngineUnchanged(nGeneration))
            return OpenOutcome::Superseded;
    }

    if (m_pToolBar)
        m_pToolBar->SendMessage(TB_AUTOSIZE);
    DebugTrace(L"MAIN_MediaFileOpen::ProcessCommandLineParameters");
    ProcessCommandLineParameters();
    if (!IsEngineUnchanged(nGeneration))
        return OpenOutcome::Superseded;

    KillTimer(ID_Clock_Timer);
    SetTimer(ID_Clock_Timer, kClockIntervalMs);
    return OpenOutcome::Opened;
}

CMedia* CLumetraDlg::CreateFileEngine(const CString& strPath, DWORD nOpenTimeoutMs)
{
    FileEngineParams params = MakeEngineParams(strPath);
    params.nOpenTimeoutMs = nOpenTimeoutMs;
    CMedia* pEngine = nullptr;
    {
        CWaitScope wait(*this);
        pEngine = m_pfnCreateFileEngine(params);
    }
    ++m_nEngineGeneration;
    m_pMedia = pEngine;
    m_pFFmpeg = dynamic_cast<FFmpeg*>(pEngine);
    DebugTrace(L"MAIN_MediaFileOpen::MediaFileCreated");
    return pEngine;
}

FileEngineParams CLumetraDlg::MakeEngineParams(const CString& strPath)
{
    return {m_pDebugDlg.get(),
            GetResourceInstance(),
            m_hWnd,
            m_pSettings,
            m_strAppTitle + m_strTitleSuffix,
            strPath,
            m_crBackground,
            reinterpret_cast<HICON>(SendMessage(WM_GETICON, ICON_BIG)),
            GetEngineVideoRect(),
            GetVideoRect(),
            0,
            [this] { return IsWaitGivenUp(); }};
}

bool CLumetraDlg::IsEngineUnchanged(unsigned int nGeneration) const
{
    return m_pMedia && m_nEngineGeneration == nGeneration;
}

// Only opens before the first paint get here: the /wndpos: option places the
// window, else it is centred for the video's source size.
void CLumetraDlg::PlaceWindowForFirstOpen()
{
    if (PlaceWindowFromCommandLine())
        return;
    int nWidth = 0;
    int nHeight = 0;
    m_pMedia->GetSourceVideoSize(&nWidth, &nHeight);
    const int x = (::GetSystemMetrics(SM_CXSCREEN) - nWidth) / 2;
    const int y = (::GetSystemMetrics(SM_CYSCREEN) - nHeight) / 2;
    SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

void CLumetraDlg::SetUpPositionSlider()
{
    m_PositionSlider.EnableWindow(TRUE);
    m_nMarkStart = 0;
    m_nMarkEnd = m_pMedia->GetDuration();
    m_PositionSlider.SetRange(0, m_nMarkEnd, TRUE);
    m_PositionSlider.SetPageSize(kPositionPageSize);
    if (::GetMenuState(m_pMenuBar, IDM_WIEDERGABE_ENDLOSSCHLEIFE, MF_BYCOMMAND) & MF_CHECKED)
    {
        m_PositionSlider.SetSelection(m_nMarkStart, m_nMarkEnd, TRUE);
        m_PositionSlider.Invalidate();
    }
}

void CLumetraDlg::EnableOpenMediaCommands(bool bHasVideo)
{
    for (UINT nCommand : kOpenMediaCommands)
        EnableMenuItemBoth(MF_ENABLED, nCommand);
    if (bHasVideo)
        EnableMenuItemBoth(MF_ENABLED, IDM_VIDEO_SCREENSHOT);
    for (UINT nButton : kOpenMediaButtons)
        SetToolBarButtonEnabled(nButton, true);
}

void CLumetraDlg::ShowMediaStatusTexts(bool bHasVideo)
{
    if (!m_StatusBar.m_hWnd)
        return;
    if (bHasVideo)
    {
        UpdateZoomStatus();
        CString strSize;
        strSize.Format(L"%s x %s", GetSourceWidthText().GetString(), GetSourceHeightText().GetString());
        m_StatusBar.SetText(strSize, kStatusSourceSize);
        m_StatusBar.SetText(strSize, kStatusDisplaySize);
    }
    m_StatusBar.SetText(GetDurationText(), kStatusDuration);
}

// A maximised window would get the fit-without-clipping zoom here, which the
// video commands do not offer yet; in full screen size and zoom stay.
void CLumetraDlg::FitWindowToOpenedMedia(bool bHasVideo)
{
    if (!bHasVideo)
    {
        for (UINT nCommand : kVideoViewCommands)
            EnableMenuItemBoth(MF_GRAYED, nCommand);
        return;
    }
    if (!m_bFullScreen && !IsZoomed(m_hWnd))
        FitWindowToMedia(m_pSettings->m_bKeepWindowSize != 0);
    for (UINT nCommand : kVideoViewCommands)
        EnableMenuItemBoth(MF_ENABLED, nCommand);
    EnableMenuItemBoth(MF_ENABLED, IDM_ANSICHT_MAXIMIEREN);
    SetToolBarButtonEnabled(IDTBB_SCREENSHOT, true);
    SetToolBarButtonEnabled(IDTBB_CLIPPING, true);
}

// A folder named on the command line opens as a disc folder (a DVD, a Video
// CD or a folder of media), as when it is chosen or dropped.
void CLumetraDlg::OpenCommandLineMedia()
{
    if (!m_pCmdLineInfo || m_pCmdLineInfo->m_strFileName.IsEmpty())
        return;
    // Desktops and browsers hand on a file as a "file://" address.
    const CString strName = LocalPathOfFileAddress(m_pCmdLineInfo->m_strFileName);
    bool bGivenUp = false;
    if (LoadPlaylistShowingWait(strName, &bGivenUp))
    {
        UpdatePlaylistCommands(TRUE);
        return;
    }
    if (bGivenUp)
        return;
    if (IsFolder(strName))
        OpenDiscFolder(strName);
    else
        CreatePlaylist(strName);
    if (!m_pCmdLineInfo->GetAudio().IsEmpty())
        AttachAudioTrack(m_pCmdLineInfo->GetAudio());
}
