/*
 * Shared base of the playback engines: it counts live engines, keeps the windowed video size while
 * the video window is shown in a normal layout, and writes that size back to the settings on
 * destruction. It also works out the source picture size from the engine's native size and
 * preferred aspect ratio, and sends trace lines to the debug dialog when one is set.
 * RefreshSourceVideoSize calls the engine's GetNativeVideoSize and GetPreferredAspectRatio and
 * stores the result. GetSourceVideoSize and GetRatio only read what it stored, so both see 0 x 0
 * until it has run.
 */
#include "engines/Media.h"

#include "core/DebugDlg.h"
#include "core/Settings.h"
#include "engines/VideoWindow.h"

CMedia::CMedia(HINSTANCE hInstance, HWND hOwner, CSettings* pSettings, RECT rcVideoArea, CString strTitle, HICON hIcon)
    : m_hInstance(hInstance),
      m_pSettings(pSettings),
      m_hOwner(hOwner),
      m_rcVideoArea(rcVideoArea),
      m_strTitle(strTitle),
      m_hIcon(hIcon)
{
    ++s_nAlive;
}

// Atomic because engines may be created or destroyed on different threads from those reading
// AliveCount.
std::atomic<int> CMedia::s_nAlive{0};

CMedia::~CMedia()
{
    --s_nAlive;
    // A -1 means no size was ever remembered, for example when the video window was never visible
    // in a normal layout, so the stored setting is left as it was.
    if (m_pSettings && m_pSettings->m_bKeepWindowSize && m_nWindowedWidth != -1 && m_nWindowedHeight != -1)
    {
        m_pSettings->m_nWindowWidth = m_nWindowedWidth;
        m_pSettings->m_nWindowHeight = m_nWindowedHeight;
    }
    // A later engine may already own the window; leave it attached.
    if (g_pCurrentMedia == this)
        g_pCurrentMedia = nullptr;
}

void CMedia::SetBasicVideoDestinationPosition(int x, int y, int nWidth, int nHeight)
{
    // Only a trace here; moving the picture is left to the overriding engine.
    TraceFormat(L"CMedia_SetBasicVideoDestinationPosition::%i,%i;%i*%i", x, y, nWidth, nHeight);
}

void CMedia::SetBackgroundColor(COLORREF)
{
}

CString CMedia::GetMediaPath()
{
    return m_strPath;
}

double CMedia::GetRatio()
{
    int nWidth = 0;
    int nHeight = 0;
    GetSourceVideoSize(&nWidth, &nHeight);
    const double dRatio = static_cast<double>(nWidth) / static_cast<double>(nHeight);
    TraceFormat(L"CMedia_GetRatio::%f", dRatio);
    return dRatio;
}

void CMedia::GetSourceVideoSize(int* pWidth, int* pHeight)
{
    *pWidth = m_nSourceWidth;
    *pHeight = m_nSourceHeight;
    TraceFormat(L"CMedia_GetSourceVideoSize::%i*%i", m_nSourceWidth, m_nSourceHeight);
}

void CMedia::SetVideoWindowPosition(int nWidth, int nHeight)
{
    // With no owner window there is no maximised or minimised state to exclude, so only the other
    // tests apply.
    const bool bOwnerNormal = !m_hOwner || (!IsZoomed(m_hOwner) && !IsIconic(m_hOwner));
    // m_bClosing keeps the layout applied while the media shuts down from overwriting the last
    // real windowed size.
    if (!g_bFullscreen && g_hVideoWnd && IsWindowVisible(g_hVideoWnd) && bOwnerNormal && !m_bClosing)
    {
        m_nWindowedWidth = nWidth;
        m_nWindowedHeight = nHeight;
    }
    TraceFormat(L"CMedia_SetVideoWindowPosition::0,0;%i*%i", nWidth, nHeight);
}

void CMedia::RefreshSourceVideoSize()
{
    // Cleared first, so a failed GetNativeVideoSize leaves 0 x 0 rather than the previous media's
    // size.
    m_nSourceWidth = 0;
    m_nSourceHeight = 0;
    int nWidth = 0;
    int nHeight = 0;
    if (GetNativeVideoSize(&nWidth, &nHeight) == 0)
    {
        m_nSourceWidth = nWidth;
        m_nSourceHeight = nHeight;
    }
    int nAspectX = 0;
    int nAspectY = 0;
    // A picture without width has no shape to correct (and its ratio 0 would
    // be divided by below).
    if (m_nSourceWidth != 0 && m_nSourceHeight != 0 && GetPreferredAspectRatio(&nAspectX, &nAspectY) == 0 &&
        nAspectY != 0)
    {
        const double dPictureRatio = static_cast<double>(m_nSourceWidth) / static_cast<double>(m_nSourceHeight);
        const double dAspectRatio = static_cast<double>(nAspectX) / static_cast<double>(nAspectY);
        // Example: 720x576 with aspect 16:9 gives picture ratio 1.25 against 1.778; the height
        // becomes 1.25*576/1.778 = 405, so 720x405. With aspect 3:4 the width becomes
        // 0.75*720/1.25 = 432, so 432x576.
        if (dPictureRatio != dAspectRatio)
        {
            if (nAspectX > nAspectY)
                m_nSourceHeight = static_cast<int>(dPictureRatio * m_nSourceHeight / dAspectRatio);
            else
                m_nSourceWidth = static_cast<int>(dAspectRatio * m_nSourceWidth / dPictureRatio);
        }
    }
    TraceFormat(L"CMedia_RefreshSourceVideoSize::%i*%i", m_nSourceWidth, m_nSourceHeight);
}

void CMedia::Trace(const CString& strText)
{
    if (m_pDebugDlg)
        m_pDebugDlg->Log(strText);
}
