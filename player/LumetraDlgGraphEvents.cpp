/*
 * Turns the playback graph's events into changes to the dialog's menus, tool bar, position slider
 * and status bar. OnGraphNotify drains the pending events through HandleGraphEvent, sharing one
 * flag across the drain that records a failed subtitle selection. DVD events rebuild the stream
 * menus or reset the slider on a domain change. They also gray and enable commands and buttons
 * from the navigator's prohibited-operation flags through the kUserOperations table.
 */
#include "player/LumetraDlg.h"

#include "core/Settings.h"
#include "engines/DVD.h"
#include "engines/Media.h"
#include "platform/framework/ToolBarCtrl.h"
#include "player/GraphEvents.h"
#include "player/StatusBarParts.h"
#include "resources/resource.h"

#include <dvdevcod.h>
#include <evcode.h>

namespace
{

// Tool-bar button states for a DVD operation the disc forbids or allows.
const UINT kButtonProhibited = TBSTATE_INDETERMINATE;
// A prohibited button is set indeterminate rather than removed or disabled.
const UINT kButtonAllowed = TBSTATE_ENABLED;

// The commands each prohibited-user-operation flag of the DVD navigator
// grays, and the tool-bar button it marks (0: none).
struct UserOperation
{
    ULONG nFlag;
    UINT nCommands[2]; // 0: none
    UINT nToolBarButton;
};

// Each entry is checked against the flags passed with EC_DVD_VALID_UOPS_CHANGE; a set flag grays
// up to two commands and marks at most one button.
const UserOperation kUserOperations[] = {
    {UOP_FLAG_Resume, {IDM_NAVIGATION_RESUME, 0}, IDTBB_RESUME},
    {UOP_FLAG_ShowMenu_Title, {IDM_NAVIGATION_SHOWTOPMENU, 0}, 0},
    {UOP_FLAG_ShowMenu_Root, {IDM_NAVIGATION_SHOWROOTMENU, 0}, IDTBB_ROOTMENU},
    {UOP_FLAG_ShowMenu_SubPic, {IDM_NAVIGATION_SHOWSUBPICTUREMENU, 0}, 0},
    {UOP_FLAG_ShowMenu_Audio, {IDM_NAVIGATION_SHOWAUDIOMENU, 0}, 0},
    {UOP_FLAG_ShowMenu_Angle, {IDM_NAVIGATION_SHOWANGLEMENU, 0}, 0},
    {UOP_FLAG_ShowMenu_Chapter, {IDM_NAVIGATION_SHOWCHAPTERMENU, 0}, 0},
    {UOP_FLAG_ReturnFromSubMenu, {IDM_NAVIGATION_RETURNFROMSUBMENU, 0}, 0},
    {UOP_FLAG_PlayPrev_Or_Replay_Chapter, {IDM_NAVIGATION_PLAYPREVIOUSCHAPTER, IDM_NAVIGATION_REPLAYCHAPTER}, 0},
    {UOP_FLAG_PlayNext_Chapter, {IDM_NAVIGATION_PLAYNEXTCHAPTER, 0}, 0},
    {UOP_FLAG_Play_Forwards, {IDM_PLAYSPEED_PLAYSLOWFORWARDS, IDM_PLAYSPEED_PLAYFASTFORWARDS}, 0},
    {UOP_FLAG_Play_Backwards, {IDM_PLAYSPEED_PLAYSLOWBACKWARDS, IDM_PLAYSPEED_PLAYFASTBACKWARDS}, 0},
};

} // namespace

void CLumetraDlg::OnGraphNotify()
{
    // Once a selection fails, the subtitles-off item stays grayed for the
    // rest of this drain.
    bool bSubtitlesOffGrayed = false;
    DrainGraphEvents(m_pDirectShow,
                     [&](long nCode, long nParam1, long) { HandleGraphEvent(nCode, nParam1, bSubtitlesOffGrayed); });
}

void CLumetraDlg::HandleGraphEvent(long nCode, long nParam1, bool& bSubtitlesOffGrayed)
{
    CString strTrace;
    strTrace.Format(L"evcode::%i", static_cast<int>(nCode));
    DebugTrace(strTrace);

    switch (nCode)
    {
    case EC_COMPLETE:
        // Playback goes on after the end when looping, or when shuffling a playlist of more than
        // one entry.
        HandleEndOfMedia(m_bLoop || (m_Playlist.HasMoreThanOneEntry() && m_pSettings->m_bPlaylistShuffle));
        break;
    case EC_FULLSCREEN_LOST:
        LeaveFullScreen();
        break;
    case EC_DVD_DOMAIN_CHANGE:
        OnDvdDomainChange();
        break;
    case EC_DVD_ANGLE_CHANGE:
        // The current angle is refreshed before the stream menus are rebuilt, so their check marks
        // show it.
        if (m_pDVD)
            m_pDVD->RefreshCurrentAngle();
        CreatePopupMenuStreams();
        break;
    case EC_DVD_VALID_UOPS_CHANGE:
        // nParam1 holds the prohibited-operation flags.
        ApplyValidUserOperations(static_cast<ULONG>(nParam1), bSubtitlesOffGrayed);
        CreatePopupMenuStreams();
        break;
    case EC_DVD_PLAYBACK_RATE_CHANGE:
        if (m_pDVD)
            m_pDVD->FollowRateChange(nParam1);
        break;
    case EC_DVD_TITLE_CHANGE:
    case EC_DVD_AUDIO_STREAM_CHANGE:
    case EC_DVD_SUBPICTURE_STREAM_CHANGE:
        CreatePopupMenuStreams();
        break;
    default:
        break;
    }
}

// A new domain (menu, title) has its own picture size and length: the
// slider and the marks start over.
void CLumetraDlg::OnDvdDomainChange()
{
    m_pMedia->RefreshSourceVideoSize();
    m_pDirectShow->SetAspectRatioMode(AM_ARMODE_STRETCHED);
    m_nMarkStart = 0;
    // The marks span the whole new duration, and the slider shows them as a selection only when
    // looping.
    m_nMarkEnd = m_pMedia->GetDuration();
    m_PositionSlider.SetRange(0, m_nMarkEnd, TRUE);
    if (m_bLoop)
        m_PositionSlider.SetSelection(m_nMarkStart, m_nMarkEnd);
    m_PositionSlider.Invalidate();
    m_StatusBar.SetText(GetDurationText(), kStatusDuration);
    // A menu and a title have their own picture sizes: fit the new one.
    SendMessage(WM_COMMAND, IDM_VIDEO_FILLSCREENWITHOUTCLIPPING);
}

void CLumetraDlg::ApplyValidUserOperations(ULONG nProhibited, bool& bSubtitlesOffGrayed)
{
    for (const UserOperation& operation : kUserOperations)
    {
        const bool bProhibited = (nProhibited & operation.nFlag) != 0;
        for (UINT nCommand : operation.nCommands)
        {
            if (nCommand)
                EnableMenuItemBoth(bProhibited ? MF_GRAYED : MF_ENABLED, nCommand);
        }
        if (operation.nToolBarButton && m_pToolBar)
            m_pToolBar->SetState(operation.nToolBarButton, bProhibited ? kButtonProhibited : kButtonAllowed);
    }
    // The position slider is usable unless playing a chapter or a time is forbidden.
    m_PositionSlider.EnableWindow((nProhibited & UOP_FLAG_Play_Chapter_Or_AtTime) == 0);

    // The navigator forgets the subtitle wish in some domains; apply it again.
    HRESULT hr;
    if (m_bSubtitlesOn)
    {
        CheckMenuItemBoth(MF_UNCHECKED, IDM_WIEDERGABE_STREAMS_SUBTITLE_OFF);
        hr = m_pMedia->SelectStream(SUBPICTURE_ON, STREAM_KIND_SUBPICTURE);
    }
    else
    {
        CheckMenuItemBoth(MF_CHECKED, IDM_WIEDERGABE_STREAMS_SUBTITLE_OFF);
        hr = m_pMedia->SelectStream(SUBPICTURE_OFF, STREAM_KIND_SUBPICTURE);
    }
    LayoutControlRow();
    // Any result other than S_OK, S_FALSE included, grays the off item. The flag is only ever set,
    // so later events in the same drain keep the item grayed, and the next drain starts afresh.
    if (hr != S_OK)
        bSubtitlesOffGrayed = true;
    EnableMenuItemBoth(bSubtitlesOffGrayed ? MF_GRAYED : MF_ENABLED, IDM_WIEDERGABE_STREAMS_SUBTITLE_OFF);
}
