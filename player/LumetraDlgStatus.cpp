#include "player/LumetraDlg.h"

#include "core/DebugDlg.h"
#include "core/Settings.h"
#include "engines/Media.h"
#include "engines/VideoWindow.h"
#include "engines/VolumeUnits.h"
#include "player/StatusBarParts.h"
#include "player/StatusTexts.h"
#include "resources/resource.h"

namespace
{

// A thumb resting longer than this on a new position previews its frame.
const DWORD kPreviewDelayMs = 500;
// How far past the end mark the clock may first see the position and still
// loop back; a later tick lets the media run on.
const int kLoopCatchHundredths = 50;

bool IsSliderMove(UINT nSBCode)
{
    return nSBCode == TB_PAGEUP || nSBCode == TB_PAGEDOWN || nSBCode == TB_THUMBPOSITION || nSBCode == TB_THUMBTRACK;
}

} // namespace

void CLumetraDlg::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == ID_Clock_Timer && m_pMedia)
        OnClockTick();
    Default();
}

void CLumetraDlg::OnClockTick()
{
    int nPosition;
    if (m_bDragging)
    {
        const int nSliderPos = m_PositionSlider.GetPos();
        // Elapsed time, so that the tick count wrapping around does not
        // count as a long rest.
        if (::GetTickCount() - m_dwLastSliderTick <= kPreviewDelayMs || nSliderPos == m_nLastPreviewPos)
        {
            nPosition = m_PositionSlider.GetPos();
        }
        else
        {
            m_pMedia->SetPosition(nSliderPos);
            m_pMedia->Pause();
            m_nLastPreviewPos = nSliderPos;
            nPosition = m_pMedia->GetCurrentPosition();
        }
    }
    else
    {
        nPosition = m_pMedia->GetCurrentPosition();
        m_PositionSlider.SetPos(nPosition);
    }
    m_StatusBar.SetText(FormatClockTime(nPosition), kStatusPosition);
    m_StatusBar.SetText(GetFrameRateText(), kStatusFrameRate);
    KeepEndlessLoop();
}

// A loop whose end mark lies at the end of the media is left to the
// end-of-media handling.
void CLumetraDlg::KeepEndlessLoop()
{
    const int nPosition = m_pMedia->GetCurrentPosition();
    if (m_bLoop && m_nPlayState == MEDIA_STATE_RUNNING && nPosition >= m_nMarkEnd &&
        nPosition - m_nMarkEnd <= kLoopCatchHundredths && m_nMarkEnd < m_PositionSlider.GetRangeMax())
        m_pMedia->SetPosition(m_nMarkStart);
}

// Positions are read from the sliders, never from the message: its 16 bits
// cannot hold a position past 655.35 seconds.
void CLumetraDlg::OnHScroll(UINT nSBCode, UINT /*nPos*/, HWND hScrollBar)
{
    const int nId = ::GetDlgCtrlID(hScrollBar);
    if (nId == ID_Slider && m_pMedia)
        OnPositionSliderScroll(nSBCode);
    else if (nId == ID_VolumeSlider)
        OnVolumeSliderScroll(nSBCode);
    Default();
}

// A drag pauses the picture and lets the clock show the thumb's time; the
// release (or a page step) seeks and resumes what was playing.
void CLumetraDlg::OnPositionSliderScroll(UINT nSBCode)
{
    SetFocus();
    if (!IsSliderMove(nSBCode))
        return;
    m_dwLastSliderTick = ::GetTickCount();
    if (!m_bDragging)
        m_nLastPreviewPos = -1;
    m_bDragging = 1;
    m_pMedia->Pause();
    if (nSBCode == TB_THUMBTRACK)
        return;

    m_bDragging = 0;
    m_pMedia->SetPosition(m_PositionSlider.GetPos());
    if (m_nPlayState == MEDIA_STATE_PAUSED)
        m_pMedia->Pause();
    else if (m_nPlayState == MEDIA_STATE_RUNNING)
        m_pMedia->Play();
}

void CLumetraDlg::OnVolumeSliderScroll(UINT nSBCode)
{
    SetFocus();
    if (!IsSliderMove(nSBCode))
        return;
    m_pSettings->m_nVolume = PercentToVolume(m_VolumeSlider.GetPos());
    ApplyVolume();
}

void CLumetraDlg::UpdateZoomStatus()
{
    if (!m_pMedia || !m_pMedia->HasVideo())
        return;
    if (m_StatusBar.m_hWnd)
    {
        m_StatusBar.SetText(FormatZoomPercent(g_dZoomX), kStatusZoomX);
        m_StatusBar.SetText(FormatZoomPercent(g_dZoomY), kStatusZoomY);
    }
    int nWidth = 0, nHeight = 0;
    m_pMedia->GetDestinationVideoSize(&nWidth, &nHeight);
    m_StatusBar.SetText(FormatVideoSize(nWidth, nHeight), kStatusDisplaySize);
}

CString CLumetraDlg::GetPositionText()
{
    return m_pMedia ? FormatMediaTime(m_pMedia->GetCurrentPosition()) : CString();
}

CString CLumetraDlg::GetDurationText()
{
    return m_pMedia ? FormatMediaTime(m_pMedia->GetDuration()) : CString();
}

CString CLumetraDlg::GetFrameRateText()
{
    return m_pMedia ? FormatFrameRate(m_pMedia->GetFrameRate(), m_pMedia->HasVideo()) : CString();
}

namespace
{
enum class SizeValue
{
    Width,
    Height,
};

using VideoSizeQuery = void (CMedia::*)(int*, int*);

// One side of the size the engine reports; empty without media.
CString VideoSizeText(CMedia* pMedia, VideoSizeQuery query, SizeValue which)
{
    if (!pMedia)
        return CString();
    int nWidth = 0, nHeight = 0;
    (pMedia->*query)(&nWidth, &nHeight);
    CString text;
    text.Format(L"%i", which == SizeValue::Width ? nWidth : nHeight);
    return text;
}
} // namespace

CString CLumetraDlg::GetDisplayWidthText()
{
    return VideoSizeText(m_pMedia, &CMedia::GetDestinationVideoSize, SizeValue::Width);
}

CString CLumetraDlg::GetDisplayHeightText()
{
    return VideoSizeText(m_pMedia, &CMedia::GetDestinationVideoSize, SizeValue::Height);
}

CString CLumetraDlg::GetSourceWidthText()
{
    return VideoSizeText(m_pMedia, &CMedia::GetSourceVideoSize, SizeValue::Width);
}

CString CLumetraDlg::GetSourceHeightText()
{
    return VideoSizeText(m_pMedia, &CMedia::GetSourceVideoSize, SizeValue::Height);
}

CString CLumetraDlg::GetMediaTitleText() const
{
    return m_pMedia ? MediaTitleFromName(m_strMediaName) : CString();
}

CString CLumetraDlg::GetMediaPathText() const
{
    return m_pMedia ? m_strMediaName : CString();
}

void CLumetraDlg::DebugTrace(CString strText)
{
    if (m_pDebugDlg)
        m_pDebugDlg->Log(strText);
}
