#include "player/LumetraDlg.h"

#include "core/Settings.h"
#include "engines/DVD.h"
#include "engines/Media.h"
#include "resources/resource.h"

#include <algorithm>
#include <climits>

// The command table runs the speed, seek and mark commands only with media
// and the navigator commands only with the DVD engine. Which navigator
// commands the disc allows shows in the menus (the valid-operations event);
// the navigator's answers are not looked at.

void CLumetraDlg::RequestRate(const RateRequest& request)
{
    if (FAILED(m_pMedia->SetRate(request.dRate)) && request.fallBack)
        m_pMedia->SetRate(*request.fallBack);
}

void CLumetraDlg::OnWiedergabeNormal()
{
    m_pMedia->SetRate(1.0);
}

void CLumetraDlg::OnPlayspeedPlayfastbackwards()
{
    RequestRate(FastBackwardRate(m_pMedia->GetRate()));
}

void CLumetraDlg::OnPlayspeedPlayslowbackwards()
{
    RequestRate(FixedRate(-0.5));
}

void CLumetraDlg::OnPlayspeedPlayslowforwards()
{
    RequestRate(FixedRate(0.5));
}

void CLumetraDlg::OnPlayspeedPlayfastforwards()
{
    RequestRate(FastForwardRate(m_pMedia->GetRate()));
}

void CLumetraDlg::OnWiedergabeSchnelleszurueckspulen()
{
    SeekSteps(-1);
}

void CLumetraDlg::OnWiedergabeSchnellesvorspulen()
{
    SeekSteps(1);
}

void CLumetraDlg::SeekSteps(int nSteps)
{
    if (!m_pMedia || IsDiscStopped())
        return;
    // In 64 bits, so that a huge stored step cannot overflow; the engine
    // holds a position past the end at the end.
    const long long nStep = m_pSettings->m_nJumpingRange * 100LL;
    long long nPosition = std::clamp(m_pMedia->GetCurrentPosition() + nSteps * nStep, static_cast<long long>(INT_MIN),
                                     static_cast<long long>(INT_MAX));
    if (nPosition < 0)
    {
        nPosition = 0;
        // Before the start of a later playlist title: one step before the
        // end of the title before it.
        if (m_Playlist.GetCurrentIndex() > 1)
        {
            RunPlayerCommand({PlayerCommand::PlaylistPreviousTitle});
            if (!m_pMedia)
                return;
            nPosition = m_pMedia->GetDuration() - nStep;
        }
    }
    m_pMedia->SetPosition(static_cast<int>(std::max(nPosition, 0LL)));
}

void CLumetraDlg::PreviousChapterOrTitle()
{
    if (m_pDVD)
        OnNavigationPlaypreviouschapter();
    else
        RunPlayerCommand({PlayerCommand::PlaylistPreviousTitle});
}

void CLumetraDlg::NextChapterOrTitle()
{
    if (m_pDVD)
        OnNavigationPlaynextchapter();
    else
        RunPlayerCommand({PlayerCommand::PlaylistNextTitle});
}

void CLumetraDlg::PlayDiscIfStopped(HRESULT hrNavigation)
{
    if (SUCCEEDED(hrNavigation) && IsDiscStopped())
        StartPlayback();
}

bool CLumetraDlg::IsDiscStopped() const
{
    return m_pDVD && m_nPlayState == MEDIA_STATE_STOPPED;
}

void CLumetraDlg::OnNavigationPlaypreviouschapter()
{
    if (!IsDiscStopped())
        m_pDVD->PlayPrevChapter();
}

void CLumetraDlg::OnNavigationPlaynextchapter()
{
    if (!IsDiscStopped())
        m_pDVD->PlayNextChapter();
}

void CLumetraDlg::OnNavigationReplaychapter()
{
    if (!IsDiscStopped())
        m_pDVD->ReplayChapter();
}

void CLumetraDlg::OnNavigationResume()
{
    PlayDiscIfStopped(m_pDVD->Resume());
}

void CLumetraDlg::OnNavigationReturnfromsubmenu()
{
    PlayDiscIfStopped(m_pDVD->ReturnFromSubmenu());
}

void CLumetraDlg::OnNavigationShowtopmenu()
{
    PlayDiscIfStopped(m_pDVD->ShowMenu(DVD_MENU_Title));
}

void CLumetraDlg::OnNavigationShowrootmenu()
{
    PlayDiscIfStopped(m_pDVD->ShowMenu(DVD_MENU_Root));
}

void CLumetraDlg::OnNavigationShowsubpicturemenu()
{
    PlayDiscIfStopped(m_pDVD->ShowMenu(DVD_MENU_Subpicture));
}

void CLumetraDlg::OnNavigationShowaudiomenu()
{
    PlayDiscIfStopped(m_pDVD->ShowMenu(DVD_MENU_Audio));
}

void CLumetraDlg::OnNavigationShowanglemenu()
{
    PlayDiscIfStopped(m_pDVD->ShowMenu(DVD_MENU_Angle));
}

void CLumetraDlg::OnNavigationShowchaptermenu()
{
    PlayDiscIfStopped(m_pDVD->ShowMenu(DVD_MENU_Chapter));
}

// A start mark after the end mark, or an end mark before the start mark,
// changes nothing.
void CLumetraDlg::OnWiedergabeMarkierungsanfangsetzen()
{
    const int nPosition = m_PositionSlider.GetPos();
    if (nPosition > m_nMarkEnd)
        return;
    m_nMarkStart = nPosition;
    ShowLoopOn();
}

// Setting the end mark loops at once: playback goes back to the start mark.
void CLumetraDlg::OnWiedergabeMarkierungsendesetzen()
{
    const int nPosition = m_PositionSlider.GetPos();
    if (nPosition < m_nMarkStart)
        return;
    m_nMarkEnd = nPosition;
    ShowLoopOn();
    m_pMedia->SetPosition(m_nMarkStart);
}

void CLumetraDlg::OnWiedergabeAllesmarkieren()
{
    m_nMarkStart = 0;
    m_nMarkEnd = m_pMedia->GetDuration();
    ShowLoopOn();
}

void CLumetraDlg::ShowLoopOn()
{
    CheckMenuItemBoth(MF_CHECKED, IDM_WIEDERGABE_ENDLOSSCHLEIFE);
    m_bLoop = true;
    SetToolBarButtonImage(IDTBB_LOOP, m_ToolBarButtons.GetImage(L"Loop"), m_ToolBarButtons.GetText(L"NoLoop"));
    m_PositionSlider.SetSelection(m_nMarkStart, m_nMarkEnd, FALSE);
    m_PositionSlider.Invalidate();
}

// The loop's state is its check mark in the menu bar.
void CLumetraDlg::OnWiedergabeEndlosschleife()
{
    if (IsMenuBarItemChecked(IDM_WIEDERGABE_ENDLOSSCHLEIFE))
    {
        CheckMenuItemBoth(MF_UNCHECKED, IDM_WIEDERGABE_ENDLOSSCHLEIFE);
        m_bLoop = false;
        SetToolBarButtonImage(IDTBB_LOOP, m_ToolBarButtons.GetImage(L"NoLoop"), m_ToolBarButtons.GetText(L"Loop"));
        m_PositionSlider.SendMessage(TBM_CLEARSEL, FALSE);
        m_PositionSlider.Invalidate();
        return;
    }
    ShowLoopOn();
}

// The state is the check mark in the menu bar, which the end of playback
// reads; the check mark stays after the shutdown has started.
void CLumetraDlg::OnWiedergabeShutdown()
{
    const bool bOn = !IsMenuBarItemChecked(IDM_WIEDERGABE_SHUTDOWN);
    CheckMenuItemBoth(bOn ? MF_CHECKED : MF_UNCHECKED, IDM_WIEDERGABE_SHUTDOWN);
    SetToolBarButtonImage(IDTBB_SHUTDOWN, m_ToolBarButtons.GetImage(bOn ? L"Shutdown" : L"NoShutdown"),
                          m_ToolBarButtons.GetText(bOn ? L"NoShutdown" : L"Shutdown"));
}
