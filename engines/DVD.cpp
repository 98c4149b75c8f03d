/*
 * Plays a DVD volume through a DirectShow DVD graph builder and its navigator. The full
 * constructor builds the graph, tries again one folder down when the volume is not recognised,
 * takes the navigator's info and control interfaces, sets its options, finds the renderer, hands
 * the renderer's window to the owner and leaves the disc paused on its first picture. Positions
 * are centiseconds, turned into and out of the navigator's hours-minutes-seconds time codes;
 * chapters, audio, subpictures and angles are listed and chosen by a stream kind. Mouse points are
 * mapped into the picture's coordinates for menu buttons. The current angle and rate are kept so
 * that a seek can put them back; ReleaseGraph, called by the destructor, takes the graph apart.
 */
#include "engines/DVD.h"

#include "core/Settings.h"
#include "engines/VideoLayout.h"
#include "platform/dvd/DvdPictureRepaint.h"

namespace
{

// The DVD graph builder, created by class id so any registered navigator serves.
const CLSID kClsidDvdGraphBuilder = {0xFCC152B7, 0xF372, 0x11D0, {0x8E, 0x00, 0x00, 0xC0, 0x4F, 0xD7, 0xC0, 0x8B}};

// Control calls that take flags flush what the navigator has queued.
const DWORD kFlush = DVD_CMD_FLAG_Flush;

// The renderers a DVD graph may hold, in the order they are looked for.
const CLSID* const kRenderers[] = {&kClsidEnhancedVideoRenderer, &kClsidVideoMixingRenderer9,
                                   &kClsidVideoMixingRenderer7, &kClsidVideoRenderer};

// Three digits at least, zero-padded: 7 gives "007", 1234 gives "1234".
CString NumberedName(int nNumber)
{
    CString strName;
    strName.Format(L"%03i", nNumber);
    return strName;
}

// Empty when the system knows no name for the language.
CString EnglishLanguageName(LCID language)
{
    wchar_t szName[128] = {};
    if (::GetLocaleInfoW(language, LOCALE_SENGLANGUAGE, szName, 128) == 0)
        return CString();
    return CString(szName);
}

} // namespace

// 372500 centiseconds gives hours 1 and 3725 - 3600 = 125 seconds, so 01:02:05; the part below a
// second is dropped and frames stay 0.
DVD_HMSF_TIMECODE CentisecondsToHmsf(int nCentiseconds)
{
    const int nHours = nCentiseconds / 360000;
    const int nSeconds = nCentiseconds / 100 - nHours * 3600;
    DVD_HMSF_TIMECODE time = {};
    time.bHours = static_cast<BYTE>(nHours);
    time.bMinutes = static_cast<BYTE>(nSeconds / 60);
    time.bSeconds = static_cast<BYTE>(nSeconds % 60);
    time.bFrames = 0;
    return time;
}

// Frames are ignored: 01:02:05 of any frame gives 372500.
int HmsfToCentiseconds(const DVD_HMSF_TIMECODE& time)
{
    return (time.bHours * 3600 + time.bMinutes * 60 + time.bSeconds) * 100;
}

// The flags are compared whole, so any value other than exactly one of these two flags, a
// combination included, counts as 25 frames per second.
double FramesPerSecond(ULONG ulTimeCodeFlags)
{
    if (ulTimeCodeFlags == DVD_TC_FLAG_30fps)
        return 30.0;
    if (ulTimeCodeFlags == DVD_TC_FLAG_DropFrame)
        return 29.97;
    return 25.0;
}

// A partial success counts only when the volume itself was recognised.
bool IsRenderFailed(HRESULT hrRender, HRESULT hrVideoWindow, const AM_DVD_RENDERSTATUS& status)
{
    // Without the video window the graph is of no use, whatever the rendering returned.
    if (hrVideoWindow != S_OK)
        return true;
    // S_FALSE with only other status flags set, such as a missing audio stream, counts as success.
    if (hrRender == S_FALSE)
        return status.bDvdVolInvalid || status.bDvdVolUnknown;
    return hrRender != S_OK;
}

CDVD::CDVD(CDebugDlg* pDebugDlg, HWND hOwner, HINSTANCE hInstance, CString strPath, COLORREF crBackground,
           CSettings* pSettings, CString strTitle, HICON hIcon, RECT rcClient, RECT rcVideoArea, const wchar_t* pszPath)
    : CDirectShow(hInstance, hOwner, pSettings, strTitle, hIcon, rcVideoArea)
{
    // Set before BuildGraph, which registers the graph in the running object table only when a
    // debug dialog is there.
    m_pDebugDlg = pDebugDlg;
    BuildGraph(pszPath);
    // A folder that holds the volume one level down opens on the second try.
    if (m_hrVideoWindow != S_OK ||
        (m_hrRender == S_FALSE && (m_renderStatus.bDvdVolInvalid || m_renderStatus.bDvdVolUnknown)))
    {
        // The retry runs on failure of the window or an unrecognised volume, not on a plain failed
        // rendering; m_strPath records the retried folder then.
        strPath += L"\\VIDEO_TS";
        BuildGraph(strPath);
    }
    m_strPath = strPath;
    if (HasRenderFailed())
        return;
    // Left unset on failure: the rest of the set-up runs only on a rendered graph.
    m_bOpened = true;

    // The interfaces come first: the options, the renderer's window and the pause below all use
    // them.
    TakeGraphInterfaces();
    SetNavigatorOptions();
    FindRenderer();
    if (m_pVideoWindow)
    {
        // Hidden until it is attached and the paused first picture is there; shown below only when
        // the disc has video.
        m_pVideoWindow->put_Visible(kOaFalse);
        m_pVideoWindow->put_AutoShow(kOaFalse);
    }
    SetBackgroundColor(crBackground);
    if (m_hOwner)
        AttachRendererWindow(rcClient);
    // The owner applies its subtitle wish afterwards.
    SetSubpictureState(FALSE);
    TraceFilterGraph();

    const bool bHasVideo = HasVideo();
    if (bHasVideo)
    {
        // The disc waits paused on its first picture.
        Play();
        // Read after playing starts, when the picture's size is known.
        RefreshSourceVideoSize();
        if (m_pMediaControl)
            m_pMediaControl->Pause();
    }
    DisableClosedCaptions();
    const HWND hVideoWnd = GetVideoWindow();
    if (hVideoWnd && bHasVideo)
    {
        ::ShowWindow(hVideoWnd, SW_SHOW);
        ::UpdateWindow(hVideoWnd);
    }
    UpdateVideoLayout(-1, -1);
}

// Builds no graph: every interface stays as the base class leaves it and HasVideo-type calls see
// none.
CDVD::CDVD(HINSTANCE hInstance, HWND hOwner, CSettings* pSettings, RECT rcVideoArea, CString strTitle, HICON hIcon)
    : CDirectShow(hInstance, hOwner, pSettings, rcVideoArea, strTitle, hIcon)
{
}

CDVD::~CDVD()
{
    ReleaseGraph();
}

void CDVD::BuildGraph(const wchar_t* pszPath)
{
    // A second call, as the constructor's retry makes, first lets go of the previous builder,
    // window and graph, removing the graph from the table first.
    SafeRelease(m_pDvdGraphBuilder);
    SafeRelease(m_pVideoWindow);
    if (m_pGraph)
    {
        if (m_dwRotCookie)
            RemoveFromRot(m_dwRotCookie);
        m_dwRotCookie = 0;
        SafeRelease(m_pGraph);
    }

    m_renderStatus = AM_DVD_RENDERSTATUS();
    HRESULT hr = ::CoCreateInstance(kClsidDvdGraphBuilder, nullptr, CLSCTX_INPROC_SERVER, IID_IDvdGraphBuilder,
                                    reinterpret_cast<void**>(&m_pDvdGraphBuilder));
    if (FAILED(hr) || !m_pDvdGraphBuilder)
    {
        m_pDvdGraphBuilder = nullptr;
        // Both results carry the error, so HasRenderFailed reports the failure.
        m_hrRender = FAILED(hr) ? hr : E_FAIL;
        m_hrVideoWindow = m_hrRender;
        return;
    }
    if (SUCCEEDED(m_pDvdGraphBuilder->GetFiltergraph(&m_pGraph)) && m_pGraph && m_pDebugDlg)
    {
        // The table shows the live graph to every process of the user: only
        // while tracing, when graph tools are wanted.
        AddToRot(m_pGraph, &m_dwRotCookie);
    }
    // The status is reset above, so flags of an earlier attempt do not stay.
    m_hrRender = m_pDvdGraphBuilder->RenderDvdVideoVolume(pszPath, 0, &m_renderStatus);
    // A failure here is kept in m_hrVideoWindow, which alone makes the rendering count as failed.
    m_hrVideoWindow = m_pDvdGraphBuilder->GetDvdInterface(IID_IVideoWindow, reinterpret_cast<void**>(&m_pVideoWindow));
    if (FAILED(m_hrVideoWindow))
        m_pVideoWindow = nullptr;
}

void CDVD::ReleaseGraph()
{
    // Stopped while the control interface is still held.
    if (m_pMediaControl)
        Stop();
    if (m_pMediaEvent)
    {
        // No graph events reach the owner's window after this.
        m_pMediaEvent->SetNotifyWindow(0, 0, 0);
        SafeRelease(m_pMediaEvent);
    }
    StopPaintingRendererWindow();
    if (m_pVideoWindow && m_hOwner)
    {
        // The renderer's window is hidden and loses its owner before the interface goes.
        m_pVideoWindow->put_Visible(kOaFalse);
        m_pVideoWindow->put_Owner(0);
    }
    SafeRelease(m_pLine21Decoder);
    SafeRelease(m_pBasicVideo);
    SafeRelease(m_pBasicAudio);
    SafeRelease(m_pMediaControl);
    SafeRelease(m_pVideoWindow);
    SafeRelease(m_pMixerPinConfig);
    SafeRelease(m_pOverlayMixer);
    SafeRelease(m_pDvdInfo);
    SafeRelease(m_pDvdControl);
    SafeRelease(m_pQualProp);
    if (m_dwRotCookie)
    {
        // Removed from the table before the graph it names is released.
        RemoveFromRot(m_dwRotCookie);
        m_dwRotCookie = 0;
    }
    SafeRelease(m_pGraph);
    SafeRelease(m_pDvdGraphBuilder);
}

int CDVD::HasRenderFailed() const
{
    return IsRenderFailed(m_hrRender, m_hrVideoWindow, m_renderStatus) ? 1 : 0;
}

void CDVD::TakeGraphInterfaces()
{
    // A generic lambda so one body serves every interface type; the pointer is left null when the
    // builder lacks the interface.
    auto take = [this](REFIID iid, auto** ppInterface) {
        if (FAILED(m_pDvdGraphBuilder->GetDvdInterface(iid, reinterpret_cast<void**>(ppInterface))))
            *ppInterface = nullptr;
    };
    take(IID_IDvdInfo2, &m_pDvdInfo);
    take(IID_IDvdControl2, &m_pDvdControl);
    take(IID_IBasicVideo, &m_pBasicVideo);
    take(IID_IBasicAudio, &m_pBasicAudio);
    // Control and events come from the graph itself, and only when the builder handed it out.
    if (m_pGraph)
    {
        if (FAILED(m_pGraph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&m_pMediaControl))))
            m_pMediaControl = nullptr;
        if (FAILED(m_pGraph->QueryInterface(IID_IMediaEventEx, reinterpret_cast<void**>(&m_pMediaEvent))))
            m_pMediaEvent = nullptr;
    }
}

void CDVD::SetNavigatorOptions()
{
    if (!m_pDvdControl)
        return;
    // Time events in hours, minutes, seconds and frames, as the position code reads them; position
    // kept on stop; sound while winding; no parental level prompts.
    m_pDvdControl->SetOption(DVD_HMSF_TimeCodeEvents, TRUE);
    m_pDvdControl->SetOption(DVD_ResetOnStop, FALSE);
    m_pDvdControl->SetOption(DVD_AudioDuringFFwdRew, TRUE);
    m_pDvdControl->SetOption(DVD_NotifyParentalLevelChange, FALSE);

    // Audio, subpicture and menu languages default to the user's locale.
    const LCID language = ::GetUserDefaultLCID();
    m_pDvdControl->SelectDefaultAudioLanguage(language, DVD_AUD_EXT_NotSpecified);
    m_pDvdControl->SelectDefaultSubpictureLanguage(language, DVD_SP_EXT_NotSpecified);
    m_pDvdControl->SelectDefaultMenuLanguage(language);
}

void CDVD::FindRenderer()
{
    // The first renderer found in kRenderers order wins, and only the enhanced one sets
    // m_bEvrInGraph.
    for (const CLSID* pClsid : kRenderers)
    {
        IBaseFilter* pRenderer = nullptr;
        FindFilterByClsid(&pRenderer, *pClsid);
        if (!pRenderer)
            continue;
        if (IsEqualCLSID(*pClsid, kClsidEnhancedVideoRenderer))
            m_bEvrInGraph = true;
        if (FAILED(pRenderer->QueryInterface(kIidQualProp, reinterpret_cast<void**>(&m_pQualProp))))
            m_pQualProp = nullptr;
        // The reference from FindFilterByClsid is released here; m_pQualProp holds its own.
        pRenderer->Release();
        return;
    }
}

// The renderer's window becomes a child of the shared video window; its mouse
// and key messages and the graph events go to the owner.
void CDVD::AttachRendererWindow(RECT rcClient)
{
    const HWND hVideoWnd = GetVideoWindow();
    if (m_pVideoWindow)
    {
        m_pVideoWindow->put_WindowStyle(WS_CHILD);
        m_pVideoWindow->put_Owner(reinterpret_cast<OAHWND>(hVideoWnd));
        // The owner is set even without a video window, but the size only when there is one.
        if (hVideoWnd)
            SetVideoWindowPosition(rcClient.right - rcClient.left, rcClient.bottom - rcClient.top);
        m_pVideoWindow->put_MessageDrain(reinterpret_cast<OAHWND>(m_hOwner));
        IDvdPictureRepaint* pRepaint = nullptr;
        // Optional: PaintRendererWindow gets null when there is no control interface or it lacks
        // repainting; the local reference is released after the call.
        if (m_pDvdControl &&
            FAILED(m_pDvdControl->QueryInterface(IID_IDvdPictureRepaint, reinterpret_cast<void**>(&pRepaint))))
            pRepaint = nullptr;
        PaintRendererWindow(pRepaint);
        if (pRepaint)
            pRepaint->Release();
    }
    if (m_pMediaEvent)
        m_pMediaEvent->SetNotifyWindow(reinterpret_cast<OAHWND>(m_hOwner), WM_GRAPHNOTIFY, 0);
}

LONGLONG CDVD::GetCurrentFrame()
{
    DVD_PLAYBACK_LOCATION2 location = {};
    if (!m_pDvdInfo || FAILED(m_pDvdInfo->GetCurrentLocation(&location)))
        return -1;
    const DVD_HMSF_TIMECODE& time = location.TimeCode;
    // At 30 fps, 00:01:02 frame 10 gives 30 * 62 + 10 = 1870; drop-frame gives 29.97 * 62 + 10 =
    // 1868.14, truncated to 1868; -1 when the location cannot be read.
    const double dFrames =
        FramesPerSecond(location.TimeCodeFlags) * (time.bHours * 3600 + time.bMinutes * 60 + time.bSeconds) +
        time.bFrames;
    return static_cast<LONGLONG>(dFrames);
}

// The navigator plays from the time code; angle and rate are put back, as a
// jump in time resets them.
HRESULT CDVD::SetPosition(int nPosition)
{
    const int nDuration = GetDuration();
    // Clamped to the last centisecond of the title, before the control is checked.
    if (nPosition >= nDuration)
        nPosition = nDuration - 1;
    if (!m_pDvdControl)
        return E_FAIL;
    DVD_HMSF_TIMECODE time = CentisecondsToHmsf(nPosition);
    const HRESULT hr = m_pDvdControl->PlayAtTime(&time, kFlush, nullptr);
    if (m_ulAngle != 1)
    {
        // Selecting angle 1 first makes the navigator take the kept angle again.
        m_pDvdControl->SelectAngle(1, kFlush, nullptr);
        m_pDvdControl->SelectAngle(m_ulAngle, kFlush, nullptr);
    }
    if (m_dRate != 1.0)
        SetRate(m_dRate);
    return hr;
}

int CDVD::GetDuration()
{
    DVD_HMSF_TIMECODE time = {};
    ULONG ulFlags = 0;
    // Only S_OK counts: any other result, S_FALSE included, gives 0.
    if (!m_pDvdInfo || m_pDvdInfo->GetTotalTitleTime(&time, &ulFlags) != S_OK)
        return 0;
    return HmsfToCentiseconds(time);
}

int CDVD::GetCurrentPosition()
{
    DVD_PLAYBACK_LOCATION2 location = {};
    // As for the duration, only S_OK gives a position; frames are dropped.
    if (!m_pDvdInfo || m_pDvdInfo->GetCurrentLocation(&location) != S_OK)
        return 0;
    return HmsfToCentiseconds(location.TimeCode);
}

HRESULT CDVD::GetPreferredAspectRatio(int* pX, int* pY)
{
    // Member pointers pick the two fields of the same attributes read.
    return GetVideoAttributePair(&DVD_VideoAttributes::ulAspectX, &DVD_VideoAttributes::ulAspectY, pX, pY);
}

HRESULT CDVD::GetNativeVideoSize(int* pWidth, int* pHeight)
{
    return GetVideoAttributePair(&DVD_VideoAttributes::ulSourceResolutionX, &DVD_VideoAttributes::ulSourceResolutionY,
                                 pWidth, pHeight);
}

// The outputs are written only when the attributes could be read.
HRESULT CDVD::GetVideoAttributePair(ULONG DVD_VideoAttributes::*pFirst, ULONG DVD_VideoAttributes::*pSecond,
                                    int* pFirstOut, int* pSecondOut)
{
    if (!m_pDvdInfo)
        return E_FAIL;
    DVD_VideoAttributes attributes = {};
    const HRESULT hr = m_pDvdInfo->GetCurrentVideoAttributes(&attributes);
    if (SUCCEEDED(hr))
    {
        *pFirstOut = static_cast<int>(attributes.*pFirst);
        *pSecondOut = static_cast<int>(attributes.*pSecond);
    }
    return hr;
}

int CDVD::GetStreamCount(int nKind)
{
    if (!m_pDvdInfo)
        return 0;
    ULONG ulAvailable = 0;
    ULONG ulCurrent = 0;
    switch (nKind)
    {
    // Chapters of the title now playing, so the count follows the title.
    case STREAM_KIND_CHAPTERS:
    {
        DVD_PLAYBACK_LOCATION2 location = {};
        if (FAILED(m_pDvdInfo->GetCurrentLocation(&location)) ||
            FAILED(m_pDvdInfo->GetNumberOfChapters(location.TitleNum, &ulAvailable)))
            return 0;
        return static_cast<int>(ulAvailable);
    }
    case STREAM_KIND_AUDIO:
        if (FAILED(m_pDvdInfo->GetCurrentAudio(&ulAvailable, &ulCurrent)))
            return 0;
        return static_cast<int>(ulAvailable);
    case STREAM_KIND_SUBPICTURE:
    {
        BOOL bDisabled = FALSE;
        if (FAILED(m_pDvdInfo->GetCurrentSubpicture(&ulAvailable, &ulCurrent, &bDisabled)))
            return 0;
        return static_cast<int>(ulAvailable);
    }
    case STREAM_KIND_ANGLES:
        if (FAILED(m_pDvdInfo->GetCurrentAngle(&ulAvailable, &ulCurrent)))
            return 0;
        return static_cast<int>(ulAvailable);
    default:
        return 0;
    }
}

// pIsCurrent and pName must point to storage; the GUID and the last value are not used. Chapters
// and angles are numbered from 1 by the navigator, hence nIndex + 1, while audio and subpictures
// are numbered from 0.
HRESULT CDVD::GetStreamInfo(int nIndex, GUID*, BOOL* pIsCurrent, int* pKind, CString* pName, LONGLONG*)
{
    if (!pKind || !m_pDvdInfo)
        return E_FAIL;
    ULONG ulAvailable = 0;
    ULONG ulCurrent = 0;
    LCID language = 0;
    switch (*pKind)
    {
    case STREAM_KIND_CHAPTERS:
    {
        DVD_PLAYBACK_LOCATION2 location = {};
        if (SUCCEEDED(m_pDvdInfo->GetCurrentLocation(&location)))
            *pIsCurrent = location.ChapterNum == static_cast<ULONG>(nIndex + 1);
        *pName = NumberedName(nIndex + 1);
        return S_OK;
    }
    case STREAM_KIND_AUDIO:
        if (FAILED(m_pDvdInfo->GetCurrentAudio(&ulAvailable, &ulCurrent)))
            ulCurrent = 0;
        *pIsCurrent = ulCurrent == static_cast<ULONG>(nIndex);
        if (FAILED(m_pDvdInfo->GetAudioLanguage(static_cast<ULONG>(nIndex), &language)))
            return E_FAIL;
        *pName = EnglishLanguageName(language);
        return S_OK;
    case STREAM_KIND_SUBPICTURE:
    {
        BOOL bDisabled = FALSE;
        if (FAILED(m_pDvdInfo->GetCurrentSubpicture(&ulAvailable, &ulCurrent, &bDisabled)))
            ulCurrent = 0;
        *pIsCurrent = ulCurrent == static_cast<ULONG>(nIndex);
        if (FAILED(m_pDvdInfo->GetSubpictureLanguage(static_cast<ULONG>(nIndex), &language)))
            return E_FAIL;
        *pName = EnglishLanguageName(language);
        return S_OK;
    }
    case STREAM_KIND_ANGLES:
        // Left unchanged when the angle cannot be read.
        if (SUCCEEDED(m_pDvdInfo->GetCurrentAngle(&ulAvailable, &ulCurrent)))
            *pIsCurrent = ulCurrent == static_cast<ULONG>(nIndex + 1);
        *pName = NumberedName(nIndex + 1);
        return S_OK;
    default:
        return E_FAIL;
    }
}

HRESULT CDVD::SelectStream(int nIndex, int nKind)
{
    if (!m_pDvdControl)
        return E_FAIL;
    switch (nKind)
    {
    case STREAM_KIND_CHAPTERS:
        return m_pDvdControl->PlayChapter(static_cast<ULONG>(nIndex + 1), kFlush, nullptr);
    case STREAM_KIND_AUDIO:
        return m_pDvdControl->SelectAudioStream(static_cast<ULONG>(nIndex), kFlush, nullptr);
    case STREAM_KIND_SUBPICTURE:
        // The on and off values are checked before a stream is chosen, so they never reach
        // SelectSubpictureStream.
        if (nIndex == SUBPICTURE_ON)
            return m_pDvdControl->SetSubpictureState(TRUE, kFlush, nullptr);
        if (nIndex == SUBPICTURE_OFF)
            return m_pDvdControl->SetSubpictureState(FALSE, kFlush, nullptr);
        // Choosing a stream also turns subpictures on; only the result of that second call is
        // returned.
        m_pDvdControl->SelectSubpictureStream(static_cast<ULONG>(nIndex), kFlush, nullptr);
        return m_pDvdControl->SetSubpictureState(TRUE, kFlush, nullptr);
    case STREAM_KIND_ANGLES:
        // m_ulAngle follows through the angle-change event.
        return m_pDvdControl->SelectAngle(static_cast<ULONG>(nIndex + 1), kFlush, nullptr);
    default:
        return E_FAIL;
    }
}

// A rate the disc forbids is refused by the navigator: the old rate stays, so
// the owner's fall-back and later seeks see the rate really in effect.
HRESULT CDVD::SetRate(double dRate)
{
    if (!m_pDvdControl)
        return E_FAIL;
    // Positive rates play forwards; zero and negative rates take the backwards branch with the
    // rate's size.
    const HRESULT hr = dRate > 0 ? m_pDvdControl->PlayForwards(dRate, kFlush, nullptr)
                                 : m_pDvdControl->PlayBackwards(-dRate, kFlush, nullptr);
    if (SUCCEEDED(hr))
        m_dRate = dRate;
    return hr;
}

double CDVD::GetRate()
{
    return m_dRate;
}

void CDVD::FollowRateChange(long nRate)
{
    // nRate is in ten-thousandths: 20000 gives 2.0 and -10000 gives -1.0; zero leaves the kept
    // rate.
    if (nRate != 0)
        m_dRate = nRate / 10000.0;
}

HRESULT CDVD::SetSubpictureState(BOOL bOn)
{
    return m_pDvdControl ? m_pDvdControl->SetSubpictureState(bOn, kFlush, nullptr) : E_FAIL;
}

HRESULT CDVD::RefreshCurrentAngle()
{
    if (!m_pDvdInfo)
        return E_FAIL;
    ULONG ulAvailable = 0;
    ULONG ulCurrent = 0;
    const HRESULT hr = m_pDvdInfo->GetCurrentAngle(&ulAvailable, &ulCurrent);
    // Kept for SetPosition, which puts this angle back after a seek.
    if (SUCCEEDED(hr))
        m_ulAngle = ulCurrent;
    return hr;
}

HRESULT CDVD::ActivateButton()
{
    return m_pDvdControl ? m_pDvdControl->ActivateButton() : E_FAIL;
}

HRESULT CDVD::SelectRelativeButton(DVD_RELATIVE_BUTTON button)
{
    return m_pDvdControl ? m_pDvdControl->SelectRelativeButton(button) : E_FAIL;
}

HRESULT CDVD::Resume()
{
    return m_pDvdControl ? m_pDvdControl->Resume(kFlush, nullptr) : E_FAIL;
}

HRESULT CDVD::ReplayChapter()
{
    return m_pDvdControl ? m_pDvdControl->ReplayChapter(kFlush, nullptr) : E_FAIL;
}

HRESULT CDVD::PlayPrevChapter()
{
    return m_pDvdControl ? m_pDvdControl->PlayPrevChapter(kFlush, nullptr) : E_FAIL;
}

HRESULT CDVD::PlayNextChapter()
{
    return m_pDvdControl ? m_pDvdControl->PlayNextChapter(kFlush, nullptr) : E_FAIL;
}

HRESULT CDVD::ReturnFromSubmenu()
{
    return m_pDvdControl ? m_pDvdControl->ReturnFromSubmenu(kFlush, nullptr) : E_FAIL;
}

HRESULT CDVD::ShowMenu(DVD_MENU_ID menu)
{
    return m_pDvdControl ? m_pDvdControl->ShowMenu(menu, kFlush, nullptr) : E_FAIL;
}

ULONG CDVD::GetCurrentUOPS()
{
    ULONG ulProhibited = 0;
    // 0, nothing prohibited, when the navigator cannot be asked.
    if (!m_pDvdInfo || FAILED(m_pDvdInfo->GetCurrentUOPS(&ulProhibited)))
        return 0;
    return ulProhibited;
}

// The mouse comes in the renderer window's coordinates and the disc's
// buttons lie in the picture's own, which the renderer draws scaled and
// moved by the zoom, in full screen and in compact mode.
POINT CDVD::ToPicturePoint(POINT point)
{
    long nDestX = 0, nDestY = 0, nDestWidth = 0, nDestHeight = 0;
    long nSourceX = 0, nSourceY = 0, nSourceWidth = 0, nSourceHeight = 0;
    // The destination rectangle is where the picture lies in the window, the source the part of
    // the picture shown; without them the point is used unchanged.
    if (!m_pBasicVideo || FAILED(m_pBasicVideo->GetDestinationPosition(&nDestX, &nDestY, &nDestWidth, &nDestHeight)) ||
        FAILED(m_pBasicVideo->GetSourcePosition(&nSourceX, &nSourceY, &nSourceWidth, &nSourceHeight)))
        return point;
    return WindowPointToPicture(point, {nDestX, nDestY, nDestX + nDestWidth, nDestY + nDestHeight},
                                {nSourceX, nSourceY, nSourceX + nSourceWidth, nSourceY + nSourceHeight});
}

ULONG CDVD::GetButtonAtPosition(POINT point)
{
    ULONG ulButton = 0;
    // 0 when there is no button there or the call fails.
    if (!m_pDvdInfo || FAILED(m_pDvdInfo->GetButtonAtPosition(ToPicturePoint(point), &ulButton)))
        return 0;
    return ulButton;
}

bool CDVD::IsNoButtonAtPosition(POINT point)
{
    ULONG ulButton = 0;
    // True only for "no button here"; any other failure gives false, so the two cases stay apart.
    return m_pDvdInfo && m_pDvdInfo->GetButtonAtPosition(ToPicturePoint(point), &ulButton) == VFW_E_DVD_NO_BUTTON;
}

HRESULT CDVD::ActivateAtPosition(POINT point)
{
    // Mapped into the picture, as for the button queries.
    return m_pDvdControl ? m_pDvdControl->ActivateAtPosition(ToPicturePoint(point)) : E_FAIL;
}

HRESULT CDVD::SelectAtPosition(POINT point)
{
    return m_pDvdControl ? m_pDvdControl->SelectAtPosition(ToPicturePoint(point)) : E_FAIL;
}
