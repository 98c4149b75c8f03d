/*
 * Shared DirectShow engine services: it creates the renderer chosen in the settings, drives
 * playback through IMediaControl, sets sound through IBasicAudio, takes screenshots through
 * IBasicVideo, and inspects the graph for filter lists, property pages, tracing and the running
 * object table. The derived engine fills the interface members; most methods test their member and
 * return E_FAIL, 0 or nothing when it is null. A screenshot saves the graph state, pauses, reads
 * the picture on a detached thread and then restores the state. Filter and pin walks go through
 * ForEachFilter and ForEachPin, which release each item as soon as the visitor returns, so a
 * visitor that keeps one must AddRef it.
 */
#include "engines/DirectShow.h"

#include "core/Allgemein.h"
#include "core/DebugDlg.h"
#include "core/Settings.h"
#include "engines/Screenshot.h"

#include <olectl.h>

#include <future>
#include <memory>
#include <thread>
#include <vector>

namespace
{

// WaitForStateChange passes this to each GetState; 400 polls with 25 ms pauses give 10 s of sleep,
// and at worst 400 × (1000 + 25) ms = 410 s when every poll blocks for its full timeout.
const DWORD kStatePollTimeoutMs = 1000;
const DWORD kStatePollPauseMs = 25;
const int kMaxStatePolls = 400;
// How long a screenshot waits for a renderer just paused to hold a picture.
const int kImageAttempts = 50;
// 50 attempts with a pause before each but the first make 49 pauses of 20 ms, about 0.98 s of
// waiting.
const DWORD kImageRetryMs = 20;
// How long it waits for the renderer at all: one that waits for a picture's
// time (a stalled stream) can hold the call far longer.
const auto kImageWait = std::chrono::seconds(3);

// IBasicAudio volume in hundredths of a decibel: 0 is full volume and -10000 is silence.
bool IsVolumeInRange(long nVolume)
{
    return nVolume <= 0 && nVolume >= -10000;
}

// IBasicAudio balance runs from -10000 (left only) through 0 (centred) to 10000 (right only).
bool IsBalanceInRange(long nBalance)
{
    return nBalance >= -10000 && nBalance <= 10000;
}

// Null on any failure, so callers test the result; on success the caller owns the one reference.
IBaseFilter* CreateFilter(const CLSID& clsid)
{
    IBaseFilter* pFilter = nullptr;
    if (FAILED(::CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                  reinterpret_cast<void**>(&pFilter))))
        return nullptr;
    return pFilter;
}

// bRead tells a failed read from a filter whose name is empty. QueryFilterInfo adds a reference to
// the graph, which is released here, and the last character is forced to end the string.
CString FilterName(IBaseFilter* pFilter, bool& bRead)
{
    FILTER_INFO info = {};
    bRead = SUCCEEDED(pFilter->QueryFilterInfo(&info));
    if (!bRead)
        return CString();
    SafeRelease(info.pGraph);
    info.achName[ARRAYSIZE(info.achName) - 1] = L'\0';
    return CString(info.achName);
}

// Calls visit with every filter of the graph, in the graph's order.
template <class Visit> void ForEachFilter(IGraphBuilder* pGraph, Visit&& visit)
{
    if (!pGraph)
        return;
    IEnumFilters* pEnum = nullptr;
    if (FAILED(pGraph->EnumFilters(&pEnum)) || !pEnum)
        return;
    IBaseFilter* pFilter = nullptr;
    // Next answers S_FALSE at the end; a visitor that returns false stops the walk early.
    while (pEnum->Next(1, &pFilter, nullptr) == S_OK)
    {
        const bool bGoOn = visit(pFilter);
        pFilter->Release();
        if (!bGoOn)
            break;
    }
    pEnum->Release();
}

// Same walk as ForEachFilter, over the pins of one filter; pFilter must not be null.
template <class Visit> void ForEachPin(IBaseFilter* pFilter, Visit&& visit)
{
    IEnumPins* pEnum = nullptr;
    if (FAILED(pFilter->EnumPins(&pEnum)) || !pEnum)
        return;
    IPin* pPin = nullptr;
    while (pEnum->Next(1, &pPin, nullptr) == S_OK)
    {
        const bool bGoOn = visit(pPin);
        pPin->Release();
        if (!bGoOn)
            break;
    }
    pEnum->Release();
}

// True only when the filter exposes ISpecifyPropertyPages; the interface is released at once,
// since only its presence matters.
bool HasPropertyPages(IBaseFilter* pFilter)
{
    ISpecifyPropertyPages* pPages = nullptr;
    if (FAILED(pFilter->QueryInterface(IID_ISpecifyPropertyPages, reinterpret_cast<void**>(&pPages))))
        return false;
    pPages->Release();
    return true;
}

// Text for the SetAspectRatioMode trace; any other value gives "unknown".
const wchar_t* AspectRatioModeName(int nMode)
{
    switch (nMode)
    {
    case AM_ARMODE_STRETCHED:
        return L"AM_ARMODE_STRETCHED";
    case AM_ARMODE_LETTER_BOX:
        return L"AM_ARMODE_LETTER_BOX";
    case AM_ARMODE_CROP:
        return L"AM_ARMODE_CROP";
    case AM_ARMODE_STRETCHED_AS_PRIMARY:
        return L"AM_ARMODE_STRETCHED_AS_PRIMARY";
    default:
        return L"unknown";
    }
}

} // namespace

// Order: the renderer the setting names, then the decoder by class id, then the video window. The
// filters are only held here; none is added to a graph.
CDirectShow::CDirectShow(HINSTANCE hInstance, HWND hOwner, CSettings* pSettings, CString strTitle, HICON hIcon,
                         RECT rcVideoArea)
    : CMedia(hInstance, hOwner, pSettings, rcVideoArea, strTitle, hIcon)
{
    CreateRenderers();
    m_pVideoDecoder = CreateFilter(kClsidFfdshowVideoDecoder);
    CreateVideoWindow();
}

// Creates nothing, so the three filter members stay null and the destructor's releases do nothing.
CDirectShow::CDirectShow(HINSTANCE hInstance, HWND hOwner, CSettings* pSettings, RECT rcVideoArea, CString strTitle,
                         HICON hIcon)
    : CMedia(hInstance, hOwner, pSettings, rcVideoArea, strTitle, hIcon)
{
}

// Only the filters this class creates; the derived engine releases the graph interfaces before
// this runs.
CDirectShow::~CDirectShow()
{
    SafeRelease(m_pVideoRenderer);
    SafeRelease(m_pEvr);
    SafeRelease(m_pVideoDecoder);
}

// The setting is compared exactly; a renderer that cannot be created leaves
// its member empty and no other is tried.
void CDirectShow::CreateRenderers()
{
    if (!m_pSettings)
        return;
    const CString& strRenderer = m_pSettings->m_strVideoRenderer;
    // "Current" also picks the Enhanced Video Renderer; an unknown name leaves both members null.
    if (strRenderer == L"Enhanced Video Renderer" || strRenderer == L"Current")
        m_pEvr = CreateFilter(kClsidEnhancedVideoRenderer);
    else if (strRenderer == L"Video Mixing Renderer 9")
        m_pVideoRenderer = CreateFilter(kClsidVideoMixingRenderer9);
    else if (strRenderer == L"Video Mixing Renderer 7")
        m_pVideoRenderer = CreateFilter(kClsidVideoMixingRenderer7);
    else if (strRenderer == L"Video Renderer")
        m_pVideoRenderer = CreateFilter(kClsidVideoRenderer);
}

// The GetState result is not checked; the local starts as State_Stopped. With no media control the
// previously saved value is kept.
void CDirectShow::SaveState()
{
    if (!m_pMediaControl)
        return;
    OAFilterState state = State_Stopped;
    m_pMediaControl->GetState(0, &state);
    m_nSavedState = static_cast<int>(state);
}

// A stopped state is restored as Stop followed by Pause, so the graph ends paused; any other saved
// value changes nothing.
void CDirectShow::RestoreState()
{
    switch (m_nSavedState)
    {
    case MEDIA_STATE_STOPPED:
        Stop();
        Pause();
        break;
    case MEDIA_STATE_PAUSED:
        Pause();
        break;
    case MEDIA_STATE_RUNNING:
        Play();
        break;
    default:
        break;
    }
}

// True without writing when there is no video; false when no picture comes back, it cannot be
// read, or the file cannot be written. The state is restored on every path after the pause.
bool CDirectShow::SaveScreenshot(CString strPathPrefix, CString strExtension)
{
    if (!HasVideo())
        return true;
    SaveState();
    Pause();

    // Named first, so that a failure can say which file it could not write.
    const CString strFolder =
        m_pSettings ? CAllgemein::AddTrailingBackslash(m_pSettings->m_strScreenshotDirectory) : CString();
    const CString strFileName = MakeScreenshotFileName(strPathPrefix, strFolder,
                                                       static_cast<int>(GetCurrentFrame() & 0xFFFFFFFF), strExtension);
    // Kept even when the write later fails.
    m_strScreenshotFile = strFileName;
    const std::vector<BYTE> buffer = GetCurrentImage();
    bool bWritten = false;
    if (buffer.empty())
        Trace(L"CDirectShow_SaveScreenshot::NoImage");
    else
    {
        CapturedImage image;
        if (!ReadCapturedImage(buffer.data(), buffer.size(), image))
            Trace(L"CDirectShow_SaveScreenshot::InvalidImage");
        else if (!WriteScreenshot(image, m_nSourceWidth, m_nSourceHeight, strFileName, strExtension))
            TraceFormat(L"CDirectShow_SaveScreenshot::WriteFailed:%s", strFileName.GetString());
        else
            bWritten = true;
    }
    RestoreState();
    return bWritten;
}

std::vector<BYTE> CDirectShow::GetCurrentImage()
{
    long nWidth = 0;
    long nHeight = 0;
    // Without a positive video size the renderer is not asked at all.
    if (!m_pBasicVideo || FAILED(m_pBasicVideo->GetVideoSize(&nWidth, &nHeight)) || nWidth <= 0 || nHeight <= 0)
        return {};
    // The renderer is asked on a thread of its own, which holds it alive: a
    // call that hangs on leaves the window answering, and ends on its own.
    IBasicVideo* pBasicVideo = m_pBasicVideo;
    // The extra reference lets the thread outlive this engine releasing m_pBasicVideo; the
    // thread's own Release balances it.
    pBasicVideo->AddRef();
    std::packaged_task<std::vector<BYTE>()> ask([pBasicVideo, nWidth, nHeight] {
        std::vector<BYTE> buffer;
        // Some renderers (Wine's) do not answer the size alone: without it,
        // ask with room for the largest picture, 32 bits a pixel after a
        // header with its colour masks.
        long nSize = 0;
        if (FAILED(pBasicVideo->GetCurrentImage(&nSize, nullptr)) || nSize <= 0)
            nSize = static_cast<long>(sizeof(BITMAPINFOHEADER) + 3 * sizeof(DWORD) + nWidth * nHeight * 4);
        buffer.resize(static_cast<size_t>(nSize));
        // A renderer just paused has no picture until the next one arrives.
        HRESULT hr = E_UNEXPECTED;
        // Only E_UNEXPECTED is retried; success or any other failure ends the loop at once.
        for (int nAttempt = 0; nAttempt < kImageAttempts && hr == E_UNEXPECTED; ++nAttempt)
        {
            if (nAttempt > 0)
                ::Sleep(kImageRetryMs);
            long nFilled = nSize;
            hr = pBasicVideo->GetCurrentImage(&nFilled, reinterpret_cast<long*>(buffer.data()));
            // Shrinks the buffer to what was filled; a count outside 1..nSize leaves it at the
            // full size.
            if (SUCCEEDED(hr) && nFilled > 0 && nFilled <= nSize)
                buffer.resize(static_cast<size_t>(nFilled));
        }
        pBasicVideo->Release();
        // A failure, including E_UNEXPECTED after all 50 attempts, gives an empty buffer.
        if (FAILED(hr))
            buffer.clear();
        return buffer;
    });
    std::future<std::vector<BYTE>> image = ask.get_future();
    // Detached so that a call that never returns needs no join; the task owns the lambda and its
    // reference.
    std::thread(std::move(ask)).detach();
    // After 3 seconds the result is dropped and an empty image returned; the thread keeps running
    // until the renderer answers.
    if (image.wait_for(kImageWait) != std::future_status::ready)
    {
        Trace(L"CDirectShow_SaveScreenshot::RendererDoesNotAnswer");
        return {};
    }
    return image.get();
}

// The rectangle is stored even without IBasicVideo, so a painter set up later gets it: x 10, y 20,
// 640 × 360 gives {10, 20, 650, 380}.
void CDirectShow::SetBasicVideoDestinationPosition(int x, int y, int nWidth, int nHeight)
{
    if (m_pBasicVideo)
        m_pBasicVideo->SetDestinationPosition(x, y, nWidth, nHeight);
    m_rcPicture = RECT{x, y, x + nWidth, y + nHeight};
    if (m_pRendererPainting)
        m_pRendererPainting->SetPicture(m_rcPicture);
    CMedia::SetBasicVideoDestinationPosition(x, y, nWidth, nHeight);
}

void CDirectShow::SetBackgroundColor(COLORREF crBackground)
{
    // Stored so that a painter created later by PaintRendererWindow starts with this colour.
    m_crBackground = crBackground;
    if (m_pVideoWindow)
        m_pVideoWindow->put_BorderColor(static_cast<long>(crBackground));
    if (m_pRendererPainting)
        m_pRendererPainting->SetColour(crBackground);
}

void CDirectShow::PaintRendererWindow(IDvdPictureRepaint* pRepaint)
{
    const HWND hVideoWnd = GetVideoWindow();
    // The renderer's window is taken as the video window's first child; null when there is none.
    const HWND hRenderer = hVideoWnd ? ::GetWindow(hVideoWnd, GW_CHILD) : nullptr;
    // The old painter is destroyed before the new one is made for the same window.
    m_pRendererPainting.reset();
    m_pRendererPainting = std::make_unique<CRendererPainting>(hRenderer, pRepaint, m_crBackground);
    m_pRendererPainting->SetPicture(m_rcPicture);
}

void CDirectShow::StopPaintingRendererWindow()
{
    m_pRendererPainting.reset();
}

HRESULT CDirectShow::GetState(int* pState)
{
    if (!m_pMediaControl)
        return E_FAIL;
    OAFilterState state = State_Stopped;
    // pState is written whether or not GetState succeeds.
    const HRESULT hr = m_pMediaControl->GetState(0, &state);
    *pState = static_cast<int>(state);
    return hr;
}

bool CDirectShow::HasVideo()
{
    long nWidth = 0;
    long nHeight = 0;
    // Any size the renderer answers, even zero, counts as video.
    return m_pBasicVideo && SUCCEEDED(m_pBasicVideo->GetVideoSize(&nWidth, &nHeight));
}

bool CDirectShow::HasAudio()
{
    long nVolume = 0;
    return m_pBasicAudio && SUCCEEDED(m_pBasicAudio->get_Volume(&nVolume));
}

HRESULT CDirectShow::Stop()
{
    return m_pMediaControl ? m_pMediaControl->StopWhenReady() : E_FAIL;
}

// Runs only before the end: a title that has played out stays where it is.
HRESULT CDirectShow::Play()
{
    // S_FALSE when Run was not called. A duration of 0 still lets Run go ahead; a position equal
    // to the duration stops it.
    HRESULT hr = S_FALSE;
    const int nDuration = GetDuration();
    if (m_pMediaControl && (GetCurrentPosition() < nDuration || nDuration == 0))
        hr = m_pMediaControl->Run();
    // The wait and the showing of the window happen even when Run was not called.
    WaitForStateChange();
    if (m_pVideoWindow)
    {
        m_pVideoWindow->put_AutoShow(kOaTrue);
        m_pVideoWindow->put_Visible(kOaTrue);
    }
    return hr;
}

HRESULT CDirectShow::Pause()
{
    return m_pMediaControl ? m_pMediaControl->Pause() : E_FAIL;
}

void CDirectShow::TogglePlayPause()
{
    if (!m_pMediaControl)
        return;
    OAFilterState state = State_Stopped;
    if (FAILED(m_pMediaControl->GetState(0, &state)))
        return;
    if (state == State_Stopped || state == State_Paused)
        Play();
    else if (state == State_Running)
        Pause();
}

void CDirectShow::SetVolume(int nVolume)
{
    // An out-of-range value becomes 0, full volume: 500 is set as 0.
    if (!IsVolumeInRange(nVolume))
        nVolume = 0;
    if (m_pBasicAudio)
        m_pBasicAudio->put_Volume(nVolume);
}

int CDirectShow::GetVolume()
{
    long nVolume = 0;
    if (!m_pBasicAudio || FAILED(m_pBasicAudio->get_Volume(&nVolume)) || !IsVolumeInRange(nVolume))
        return 0;
    return static_cast<int>(nVolume);
}

double CDirectShow::GetFrameRate()
{
    int nRate = 0;
    if (!m_pQualProp || FAILED(m_pQualProp->get_AvgFrameRate(&nRate)))
        return 0.0;
    // The average frame rate comes in hundredths: 2997 gives 29.97.
    return nRate / 100.0;
}

void CDirectShow::SetBalance(int nBalance)
{
    if (!IsBalanceInRange(nBalance))
        nBalance = 0;
    if (m_pBasicAudio)
        m_pBasicAudio->put_Balance(nBalance);
}

int CDirectShow::GetBalance()
{
    long nBalance = 0;
    if (!m_pBasicAudio || FAILED(m_pBasicAudio->get_Balance(&nBalance)) || !IsBalanceInRange(nBalance))
        return 0;
    return static_cast<int>(nBalance);
}

// The Enhanced Video Renderer answers no destination size through the graph.
void CDirectShow::GetDestinationVideoSize(int* pWidth, int* pHeight)
{
    *pWidth = 0;
    *pHeight = 0;
    // Both sizes stay 0 with the renderer in the graph or without IBasicVideo; each is then set
    // only when its own call succeeds.
    if ((m_bEvrInGraph && m_pEvr) || !m_pBasicVideo)
        return;
    long nWidth = 0;
    long nHeight = 0;
    if (SUCCEEDED(m_pBasicVideo->get_DestinationWidth(&nWidth)))
        *pWidth = static_cast<int>(nWidth);
    if (SUCCEEDED(m_pBasicVideo->get_DestinationHeight(&nHeight)))
        *pHeight = static_cast<int>(nHeight);
}

void CDirectShow::SetVideoWindowPosition(int nWidth, int nHeight)
{
    if (m_pVideoWindow)
        m_pVideoWindow->SetWindowPosition(0, 0, nWidth, nHeight);
    CMedia::SetVideoWindowPosition(nWidth, nHeight);
}

HRESULT CDirectShow::AddToRot(IUnknown* pGraph, DWORD* pdwCookie)
{
    IRunningObjectTable* pTable = nullptr;
    if (FAILED(::GetRunningObjectTable(0, &pTable)))
        return E_FAIL;
    wchar_t szName[128] = {};
    // The name graph-editing tools look for.
    swprintf(szName, 128, L"FilterGraph %08x pid %08x", static_cast<unsigned>(reinterpret_cast<UINT_PTR>(pGraph)),
             static_cast<unsigned>(::GetCurrentProcessId()));
    IMoniker* pMoniker = nullptr;
    HRESULT hr = ::CreateItemMoniker(L"!", szName, &pMoniker);
    if (SUCCEEDED(hr))
    {
        // The table holds a reference to the graph until RemoveFromRot revokes the cookie.
        hr = pTable->Register(ROTFLAGS_REGISTRATIONKEEPSALIVE, pGraph, pMoniker, pdwCookie);
        pMoniker->Release();
    }
    pTable->Release();
    return hr;
}

void CDirectShow::RemoveFromRot(DWORD dwCookie)
{
    IRunningObjectTable* pTable = nullptr;
    if (FAILED(::GetRunningObjectTable(0, &pTable)))
        return;
    // The cookie is passed on unchecked, including 0.
    pTable->Revoke(dwCookie);
    pTable->Release();
}

void CDirectShow::TraceFilterGraph()
{
    if (!m_pDebugDlg)
        return;
    // For each filter, its name, then each pin's direction and id, and the name of the filter it
    // connects to or *none*.
    ForEachFilter(m_pGraph, [&](IBaseFilter* pFilter) {
        bool bRead = false;
        TraceFormat(L"Filtername: %s\r\n", FilterName(pFilter, bRead).GetString());
        ForEachPin(pFilter, [&](IPin* pPin) {
            PIN_DIRECTION direction = PINDIR_INPUT;
            pPin->QueryDirection(&direction);
            wchar_t* pszId = nullptr;
            pPin->QueryId(&pszId);
            CString strText;
            strText.Format(direction == PINDIR_INPUT ? L"\tinput pin with id '%s' connected to "
                                                     : L"\toutput pin with id '%s' connected to ",
                           pszId ? pszId : L"");
            ::CoTaskMemFree(pszId);
            m_pDebugDlg->AppendText(strText);

            IPin* pConnected = nullptr;
            PIN_INFO info = {};
            // QueryPinInfo adds a reference to info.pFilter, released below once the name is
            // traced.
            if (SUCCEEDED(pPin->ConnectedTo(&pConnected)) && pConnected && SUCCEEDED(pConnected->QueryPinInfo(&info)) &&
                info.pFilter)
            {
                bool bNamed = false;
                TraceFormat(L"%s\r\n\r\n", FilterName(info.pFilter, bNamed).GetString());
                info.pFilter->Release();
            }
            else
            {
                Trace(L"*none*\r\n\r\n");
            }
            SafeRelease(pConnected);
            return true;
        });
        return true;
    });
}

void CDirectShow::WaitForStateChange()
{
    if (!m_pMediaControl)
        return;
    OAFilterState state = State_Stopped;
    for (int nPoll = 0; nPoll < kMaxStatePolls; ++nPoll)
    {
        // Returns on any answer but VFW_S_STATE_INTERMEDIATE, failures included.
        if (m_pMediaControl->GetState(kStatePollTimeoutMs, &state) != VFW_S_STATE_INTERMEDIATE)
            return;
        ::Sleep(kStatePollPauseMs);
    }
}

HRESULT CDirectShow::SetAspectRatioMode(int nMode)
{
    HRESULT hr = S_FALSE;
    // The mixer is looked up by name once and held in the member for later calls.
    if (!m_pOverlayMixer && m_pGraph)
        m_pGraph->FindFilterByName(L"Overlay Mixer", &m_pOverlayMixer);
    if (m_pOverlayMixer)
    {
        if (!m_pMixerPinConfig)
        {
            ForEachPin(m_pOverlayMixer, [&](IPin* pPin) {
                wchar_t* pszId = nullptr;
                if (FAILED(pPin->QueryId(&pszId)) || !pszId)
                    return true;
                CString strId(pszId);
                ::CoTaskMemFree(pszId);
                // MakeUpper changes strId itself, so an id in any case matches.
                if (strId.MakeUpper() != L"INPUT0")
                    return true;
                // false ends the walk even when QueryInterface fails; the member then stays null
                // and the next call searches again.
                pPin->QueryInterface(kIidMixerPinConfig, reinterpret_cast<void**>(&m_pMixerPinConfig));
                return false;
            });
        }
        if (m_pMixerPinConfig)
            hr = m_pMixerPinConfig->SetAspectRatioMode(nMode);
    }
    TraceFormat(L"CDirectShow_SetAspectRatioMode::%s", AspectRatioModeName(nMode));
    // S_FALSE when there is no mixer or no pin config; the trace is written on every call.
    return hr;
}

int CDirectShow::FillFilterList(HANDLE hTarget, int nKind)
{
    HMENU hMenu = static_cast<HMENU>(hTarget);
    if (nKind == FILTER_LIST_MENU)
    {
        // Deleted from the last position backwards, so the remaining positions stay valid.
        for (int nPos = ::GetMenuItemCount(hMenu) - 1; nPos >= 0; --nPos)
            ::DeleteMenu(hMenu, static_cast<UINT>(nPos), MF_BYPOSITION);
    }
    int nCount = 0;
    ForEachFilter(m_pGraph, [&](IBaseFilter* pFilter) {
        bool bRead = false;
        const CString strName = FilterName(pFilter, bRead);
        if (!bRead)
            return true;
        const bool bPages = HasPropertyPages(pFilter);
        if (nKind == FILTER_LIST_LISTBOX && bPages)
            ::SendMessageW(static_cast<HWND>(hTarget), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(strName.GetString()));
        else if (nKind == FILTER_LIST_MENU && nCount < kMaxFilterMenuItems)
            ::AppendMenuW(hMenu, MF_STRING | (bPages ? MF_ENABLED : MF_GRAYED),
                          kFirstFilterCommand + static_cast<UINT>(nCount), strName);
        // Every readable filter is counted, with or without pages, so the count can exceed the
        // list-box entries and the menu's 1000 items; the third readable filter gets command
        // 59002.
        ++nCount;
        return true;
    });
    return nCount;
}

HRESULT CDirectShow::GetEvent(long* plCode, long* plParam1, long* plParam2)
{
    if (!m_pMediaEvent)
        return E_FAIL;
    LONG_PTR nParam1 = 0;
    LONG_PTR nParam2 = 0;
    // Timeout 0: returns at once when no event is waiting. Parameters are cut to long.
    const HRESULT hr = m_pMediaEvent->GetEvent(plCode, &nParam1, &nParam2, 0);
    if (FAILED(hr))
        return hr;
    *plParam1 = static_cast<long>(nParam1);
    *plParam2 = static_cast<long>(nParam2);
    return m_pMediaEvent->FreeEventParams(*plCode, nParam1, nParam2);
}

// The property frame runs a modal loop in which the owner may close this
// engine: the filters and their pages are collected first, and nothing of
// the engine is touched once the first frame is up.
void CDirectShow::ShowFilterProperties(CString strFilterName, HWND hParent)
{
    // Each entry holds a filter reference and the page array from GetPages until its frame closes.
    struct PagedFilter
    {
        IBaseFilter* pFilter;
        CAUUID pages;
    };
    std::vector<PagedFilter> filters;
    ForEachFilter(m_pGraph, [&](IBaseFilter* pFilter) {
        bool bRead = false;
        if (FilterName(pFilter, bRead) != strFilterName || !bRead)
            return true;
        ISpecifyPropertyPages* pSpecify = nullptr;
        if (FAILED(pFilter->QueryInterface(IID_ISpecifyPropertyPages, reinterpret_cast<void**>(&pSpecify))))
            return true;
        CAUUID pages = {};
        if (SUCCEEDED(pSpecify->GetPages(&pages)))
        {
            // ForEachFilter releases the filter after the visitor, so this keeps it alive for the
            // frame.
            pFilter->AddRef();
            filters.push_back({pFilter, pages});
        }
        pSpecify->Release();
        return true;
    });

    // Frames open one after another; each OleCreatePropertyFrame call returns when its frame
    // closes.
    for (PagedFilter& entry : filters)
    {
        POINT pt = {};
        if (!::GetCursorPos(&pt))
            pt = {50, 50};
        // A zero-size popup owns each frame at the cursor less 50; with no cursor position, pt
        // {50, 50} puts it at 0, 0.
        HWND hFrameOwner = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, pt.x - 50, pt.y - 50, 0, 0, hParent, nullptr,
                                             nullptr, nullptr);
        IUnknown* pObject = entry.pFilter;
        ::OleCreatePropertyFrame(hFrameOwner, 0, 0, strFilterName, 1, &pObject, entry.pages.cElems, entry.pages.pElems,
                                 0, 0, nullptr);
        if (hFrameOwner)
            ::DestroyWindow(hFrameOwner);
        ::CoTaskMemFree(entry.pages.pElems);
        entry.pFilter->Release();
    }
}

void CDirectShow::FindFilterByClsid(IBaseFilter** ppFilter, const CLSID& clsid)
{
    *ppFilter = nullptr;
    ForEachFilter(m_pGraph, [&](IBaseFilter* pFilter) {
        CLSID found = {};
        if (FAILED(pFilter->GetClassID(&found)) || !IsEqualCLSID(found, clsid))
            return true;
        pFilter->AddRef();
        *ppFilter = pFilter;
        return false;
    });
}

void CDirectShow::DisableClosedCaptions()
{
    IBaseFilter* pDecoder = nullptr;
    // Two class ids are tried in turn; the interface stays in m_pLine21Decoder for later calls and
    // the found filter is released.
    FindFilterByClsid(&pDecoder, kClsidLine21Decoder);
    if (!pDecoder)
        FindFilterByClsid(&pDecoder, kClsidLine21Decoder2);
    if (!pDecoder)
        return;
    if (!m_pLine21Decoder)
        pDecoder->QueryInterface(kIidLine21Decoder, reinterpret_cast<void**>(&m_pLine21Decoder));
    if (m_pLine21Decoder)
        m_pLine21Decoder->SetServiceState(AM_L21_CCSTATE_Off);
    pDecoder->Release();
}

HRESULT CDirectShow::NotifyOwnerMove()
{
    if (!m_pVideoWindow)
        return VFW_E_NOT_CONNECTED;
    // Passes a WM_MOVE for the shared video window to IVideoWindow::NotifyOwnerMessage; without a
    // video window it returns VFW_E_NOT_CONNECTED.
    return m_pVideoWindow->NotifyOwnerMessage(reinterpret_cast<OAHWND>(GetVideoWindow()), WM_MOVE, 0, 0);
}
