#include "player/LumetraDlg.h"

#include "core/Settings.h"
#include "engines/Media.h"
#include "engines/VolumeUnits.h"
#include "player/CmdLineInfo.h"
#include "player/CommandLineOptions.h"
#include "resources/resource.h"

// The options stay in the command line, so every file opened later gets the
// same size, place, frame, full-screen and play or pause choice; a hand-over
// replaces them.
void CLumetraDlg::ProcessCommandLineParameters()
{
    if (!m_pCmdLineInfo)
        return;
    ApplyLoopOption();
    if (m_pCmdLineInfo->GetClose())
        m_bExitAfterPlayback = true;

    // Resizing, full screen and starting let the engine serve posted
    // messages: a hand-over or a remote command may close or replace it
    // meanwhile, and an open that replaced it has applied the options itself.
    using Step = void (CLumetraDlg::*)();
    static constexpr Step kSteps[] = {
        &CLumetraDlg::ApplyVideoSizeOption, &CLumetraDlg::ApplyWindowPositionOption,
        &CLumetraDlg::ApplyFrameOption,     &CLumetraDlg::ApplyFullScreenOption,
        &CLumetraDlg::ApplyJumpOption,      &CLumetraDlg::ApplyBorderColourOption,
        &CLumetraDlg::ApplyMuteOption,      &CLumetraDlg::ApplyPlayPauseOption,
    };
    const bool bHadMedia = m_pMedia != nullptr;
    const unsigned int nGeneration = m_nEngineGeneration;
    for (const Step step : kSteps)
    {
        (this->*step)();
        if (bHadMedia && !IsEngineUnchanged(nGeneration))
            return;
    }
}

void CLumetraDlg::ApplyLoopOption()
{
    const PairedOption loop = ChoosePairedOption(m_pCmdLineInfo->GetLoop(), m_pCmdLineInfo->GetNoLoop());
    if (loop != PairedOption::On && loop != PairedOption::Off)
        return;
    // The button shows the state, its tip the action of the next click.
    const bool bLoop = loop == PairedOption::On;
    CheckMenuItemBoth(bLoop ? MF_CHECKED : MF_UNCHECKED, IDM_WIEDERGABE_ENDLOSSCHLEIFE);
    m_bLoop = bLoop;
    SetToolBarButtonImage(IDTBB_LOOP, m_ToolBarButtons.GetImage(bLoop ? L"Loop" : L"NoLoop"),
                          m_ToolBarButtons.GetText(bLoop ? L"NoLoop" : L"Loop"));
}

void CLumetraDlg::ApplyVideoSizeOption()
{
    if (!m_pMedia)
        return;
    const VideoSizeOption option = ParseVideoSizeOption(m_pCmdLineInfo->GetSize());
    if (!option.bValid)
        return;
    SIZE source = {0, 0};
    if (option.bFactor)
    {
        int nWidth = 0;
        int nHeight = 0;
        m_pMedia->GetSourceVideoSize(&nWidth, &nHeight);
        source = {nWidth, nHeight};
    }
    const SIZE video = ResolveVideoSize(option, source);
    ResizeToVideoSize(video.cx, video.cy);
}

// "/center" wins over "/wndpos:", which wins over the CenterWindow setting.
void CLumetraDlg::ApplyWindowPositionOption()
{
    const bool bNoPosition = m_pCmdLineInfo->GetWndPos().IsEmpty();
    if (m_pCmdLineInfo->GetCenter() || (m_pSettings->m_bCenterWindow && bNoPosition))
        CenterWindowOnScreen();
    else if (!bNoPosition)
        PlaceWindowFromCommandLine();
}

void CLumetraDlg::ApplyFrameOption()
{
    const PairedOption frame = ChoosePairedOption(m_pCmdLineInfo->GetBorder(), m_pCmdLineInfo->GetNoBorder());
    if (frame == PairedOption::Both)
        return;
    const SIZE video = GetVideoAreaSize();
    bool bFrameChanged = false;
    if (frame == PairedOption::On)
    {
        // Only a window with media may be resized by its frame.
        if (m_pMedia)
            bFrameChanged |= ModifyStyle(0, WS_THICKFRAME | WS_MAXIMIZEBOX, SWP_FRAMECHANGED) != FALSE;
        bFrameChanged |= ModifyStyleEx(0, WS_EX_DLGMODALFRAME, SWP_FRAMECHANGED) != FALSE;
    }
    else if (frame == PairedOption::Off)
    {
        bFrameChanged |= ModifyStyle(WS_THICKFRAME, 0, SWP_FRAMECHANGED) != FALSE;
        bFrameChanged |= ModifyStyleEx(WS_EX_DLGMODALFRAME, 0, SWP_FRAMECHANGED) != FALSE;
    }
    // A new frame keeps the window's outer size and so changes the video
    // area, which the re-layout would then keep: "/size:" with "/border"
    // would miss its size by the frame. Give the video area back first.
    if (bFrameChanged && m_pMedia && !IsZoomed(m_hWnd) && !m_bFullScreen)
        ResizeToVideoSize(video.cx, video.cy);
    RelayoutWindow();
}

void CLumetraDlg::ApplyFullScreenOption()
{
    if (!m_pMedia)
        return;
    switch (ChoosePairedOption(m_pCmdLineInfo->GetFullscreen(), m_pCmdLineInfo->GetNoFullscreen()))
    {
    case PairedOption::On:
        EnterFullScreen();
        break;
    case PairedOption::Off:
        LeaveFullScreen();
        break;
    case PairedOption::Neither:
    case PairedOption::Both:
        break;
    }
}

void CLumetraDlg::ApplyJumpOption()
{
    int nHundredths = 0;
    if (m_pMedia && ParseJumpPosition(m_pCmdLineInfo->GetJumpToPos(), &nHundredths))
        m_pMedia->SetPosition(nHundredths);
}

void CLumetraDlg::ApplyBorderColourOption()
{
    COLORREF crBackground = 0;
    if (!ParseBorderColour(m_pCmdLineInfo->GetBorderCol(), &crBackground))
        return;
    SetBackgroundColor(crBackground);
    // A hand-over changes the colour of a window already on screen.
    Invalidate();
}

// Only an engine with audio is muted or unmuted.
void CLumetraDlg::ApplyMuteOption()
{
    if (!m_pMedia || !m_pMedia->HasAudio())
        return;
    const bool bMuted = m_pMedia->GetVolume() == kVolumeSilent;
    switch (ChoosePairedOption(m_pCmdLineInfo->GetMute(), m_pCmdLineInfo->GetNoMute()))
    {
    case PairedOption::On:
        if (!bMuted)
            OnAudioStumm();
        break;
    case PairedOption::Off:
        if (bMuted)
            OnAudioStumm();
        break;
    case PairedOption::Neither:
    case PairedOption::Both:
        break;
    }
}

void CLumetraDlg::ApplyPlayPauseOption()
{
    if (!m_pMedia)
        return;
    switch (ChoosePairedOption(m_pCmdLineInfo->GetPlay(), m_pCmdLineInfo->GetPause()))
    {
    case PairedOption::On:
        if (m_nPlayState != MEDIA_STATE_RUNNING)
            StartPlayback();
        break;
    case PairedOption::Off:
        // Playing or stopped; a paused file stays as it is.
        if (m_nPlayState == MEDIA_STATE_RUNNING || m_nPlayState == MEDIA_STATE_STOPPED)
            PausePlayback();
        break;
    case PairedOption::Neither:
    case PairedOption::Both:
        break;
    }
}
