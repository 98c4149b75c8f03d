#include "player/LumetraDlg.h"

#include "core/Settings.h"
#include "engines/Media.h"
#include "player/CmdLineInfo.h"
#include "player/CommandLineOptions.h"
#include "resources/resource.h"

namespace
{
constexpr UINT kFrameChangeFlags = SWP_FRAMECHANGED | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE;
} // namespace

// The options stay in the command line, so every file opened later gets the
// same size, place, frame and full-screen choice; a hand-over replaces them.
void CLumetraDlg::ProcessCommandLineParameters()
{
    if (!m_pCmdLineInfo)
        return;
    ApplyLoopOption();
    if (m_pCmdLineInfo->GetClose())
        m_bExitAfterPlayback = true;
    ApplyVideoSizeOption();
    ApplyWindowPositionOption();
    ApplyFrameOption();
    ApplyFullScreenOption();
    ApplyJumpOption();
    ApplyBorderColourOption();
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
    switch (ChoosePairedOption(m_pCmdLineInfo->GetBorder(), m_pCmdLineInfo->GetNoBorder()))
    {
    case PairedOption::Both:
        return;
    case PairedOption::On:
        // Only a window with media may be resized by its frame.
        if (m_pMedia)
            ModifyStyle(0, WS_THICKFRAME | WS_MAXIMIZEBOX, kFrameChangeFlags);
        ModifyStyleEx(0, WS_EX_DLGMODALFRAME, kFrameChangeFlags);
        break;
    case PairedOption::Off:
        ModifyStyle(WS_THICKFRAME, 0, kFrameChangeFlags);
        ModifyStyleEx(WS_EX_DLGMODALFRAME, 0, kFrameChangeFlags);
        break;
    case PairedOption::Neither:
        break;
    }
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
