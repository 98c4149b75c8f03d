#include "player/LumetraDlg.h"

#include "core/Settings.h"
#include "core/LanguageTables.h"
#include "core/TextTemplate.h"
#include "engines/Media.h"
#include "engines/VideoWindow.h"
#include "player/CodecDialog.h"
#include "resources/resource.h"

#include <algorithm>

// The command table runs these only with media (fit, fill, properties) or
// media with video (the others).

void CLumetraDlg::StepZoomCommand(ZoomAxis axis, double dDelta)
{
    const ZoomPair zoom = StepZoom({g_dZoomX, g_dZoomY}, axis, dDelta, m_pSettings->m_bAspectRatio != 0);
    m_pMedia->SetVideoZoom(zoom.dX, zoom.dY);
    UpdateZoomStatus();
}

void CLumetraDlg::OnVideoVergroessernLinksrechts()
{
    StepZoomCommand(ZoomAxis::Horizontal, kZoomStep);
}

void CLumetraDlg::OnVideoVerkleinernLinksrechts()
{
    StepZoomCommand(ZoomAxis::Horizontal, -kZoomStep);
}

void CLumetraDlg::OnVideoVergroessernObenunten()
{
    StepZoomCommand(ZoomAxis::Vertical, kZoomStep);
}

void CLumetraDlg::OnVideoVerkleinernObenunten()
{
    StepZoomCommand(ZoomAxis::Vertical, -kZoomStep);
}

// The clipping button is left alone: it keeps naming the mode a click leaves.
void CLumetraDlg::OnVideoReset()
{
    g_nZoomMode = ZOOM_OWN_SIZE;
    m_pMedia->UpdateVideoLayout(-1, -1);
    LayoutControlRow();
}

void CLumetraDlg::SetFitOrFill(int nZoomMode, const wchar_t* pszButtonKey)
{
    g_nZoomMode = nZoomMode;
    m_pMedia->UpdateVideoLayout(-1, -1);
    UpdateZoomStatus();
    SetToolBarButtonImage(IDTBB_CLIPPING, m_ToolBarButtons.GetImage(pszButtonKey),
                          m_ToolBarButtons.GetText(pszButtonKey));
}

void CLumetraDlg::OnVideoFillscreenwithoutclipping()
{
    SetFitOrFill(ZOOM_FIT, L"Clipping");
}

void CLumetraDlg::OnVideoFillscreen()
{
    SetFitOrFill(ZOOM_FILL, L"FillScreen");
}

// From any mode but fit to fit, from fit to fill.
void CLumetraDlg::OnVideoToggleclippingfull()
{
    if (g_nZoomMode < ZOOM_OWN_SIZE)
        return;
    if (g_nZoomMode == ZOOM_FIT)
        OnVideoFillscreen();
    else
        OnVideoFillscreenwithoutclipping();
}

// The factors stay; only the layout of the picture changes.
void CLumetraDlg::OnVideoAspectratio()
{
    m_pSettings->m_bAspectRatio = m_pSettings->m_bAspectRatio ? 0 : 1;
    CheckMenuItemBoth(m_pSettings->m_bAspectRatio ? MF_CHECKED : MF_UNCHECKED, IDM_VIDEO_ASPECTRATIO);
    m_pMedia->UpdateVideoLayout(-1, -1);
}

// The engine writes the picture (the FFmpeg engine writes none); nothing is
// reported either way, and a missing folder is not created.
void CLumetraDlg::OnVideoScreenshot()
{
    const CString strPrefix = ScreenshotPrefix(m_pSettings->m_strScreenshotDirectory, m_strMediaName);
    if (m_pMedia->SaveScreenshot(strPrefix, m_pSettings->m_strScreenshotFileType) || !m_pLanguage)
        return;
    // Nothing was written: say so, naming the file, or the folder and the
    // disc when the engine named none.
    const CString& strFile = m_pMedia->GetScreenshotFileName();
    const CString strText =
        FillTextTemplate(m_pLanguage->Code(L"UPDATE_MSGBOX_FILEERROR"), {strFile.IsEmpty() ? strPrefix : strFile});
    RunModalDialog(
        [&] { return static_cast<INT_PTR>(::MessageBoxW(m_hWnd, strText, m_strAppTitle, MB_OK | MB_ICONERROR)); });
}

void CLumetraDlg::OnVideoEigenschaften()
{
    if (!m_pLanguage)
        return;
    CCodecDialog dialog(this);
    m_OpenCodecDialogs.push_back(&dialog);
    RunModalDialog([&] { return dialog.DoModal(m_pMedia, m_pLanguage); });
    m_OpenCodecDialogs.erase(std::find(m_OpenCodecDialogs.begin(), m_OpenCodecDialogs.end(), &dialog));
}
