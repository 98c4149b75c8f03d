/*
 * Provides an in-process DVD graph builder registered with COM under CLSID_DvdGraphBuilder; its
 * factory hands out builder objects. A builder creates a filter graph on demand and adds a
 * CDvdNavigator for a folder holding VIDEO_TS.IFO. It then connects the navigator's video and
 * audio pins directly to the stock video and DirectSound renderers. GetDvdInterface reaches the
 * navigator's DVD control and info interfaces and the renderers' window and audio interfaces. The
 * builder holds one reference to the graph, the navigator and each renderer, and drops them when
 * its last reference goes.
 */
#include "platform/dvd/DvdGraphBuilder.h"

#include "platform/dvd/DvdNavigator.h"

#include <control.h>
#include <strmif.h>
#include <uuids.h>
#include <vfwmsgs.h>

#include <string>

namespace
{

// The path must itself hold the volume's manager file, as a DVD drive's
// VIDEO_TS folder does; a folder above it is not taken for the volume.
bool HoldsVideoManager(std::wstring path)
{
    // Trailing separators are stripped, so "D:\VIDEO_TS\" and "D:\VIDEO_TS" name the same file.
    while (!path.empty() && (path.back() == L'\\' || path.back() == L'/'))
        path.pop_back();
    const DWORD attributes = ::GetFileAttributesW((path + L"\\VIDEO_TS.IFO").c_str());
    // A directory named VIDEO_TS.IFO does not count.
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Gives the first pin of the wanted direction with a reference the caller must release, or
// VFW_E_NOT_FOUND with *pin null.
HRESULT FirstPin(IBaseFilter* filter, PIN_DIRECTION wanted, IPin** pin)
{
    *pin = nullptr;
    IEnumPins* pins = nullptr;
    HRESULT hr = filter->EnumPins(&pins);
    if (FAILED(hr))
        return hr;
    IPin* candidate = nullptr;
    while (pins->Next(1, &candidate, nullptr) == S_OK)
    {
        PIN_DIRECTION dir;
        if (SUCCEEDED(candidate->QueryDirection(&dir)) && dir == wanted)
        {
            *pin = candidate;
            break;
        }
        candidate->Release();
    }
    pins->Release();
    return *pin ? S_OK : VFW_E_NOT_FOUND;
}

class CDvdGraphBuilder final : public CComObject<IDvdGraphBuilder, IID_IDvdGraphBuilder>
{
public:
    STDMETHODIMP GetFiltergraph(IGraphBuilder** graph) override
    {
        if (!graph)
            return E_POINTER;
        *graph = nullptr;
        // Calling this before RenderDvdVideoVolume creates an empty graph that the render then
        // fills.
        const HRESULT hr = EnsureGraph();
        if (FAILED(hr))
            return hr;
        *graph = m_graph;
        m_graph->AddRef();
        return S_OK;
    }

    STDMETHODIMP GetDvdInterface(REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        if (riid == IID_IDvdControl2 || riid == IID_IDvdInfo2)
            return m_navigator ? static_cast<IDvdControl2*>(m_navigator)->QueryInterface(riid, ppv) : E_NOINTERFACE;
        if (riid == IID_IVideoWindow || riid == IID_IBasicVideo || riid == IID_IBasicVideo2)
            return m_videoRenderer ? m_videoRenderer->QueryInterface(riid, ppv) : E_NOINTERFACE;
        if (riid == IID_IBasicAudio)
            return m_audioRenderer ? m_audioRenderer->QueryInterface(riid, ppv) : E_NOINTERFACE;
        return E_NOINTERFACE;
    }

    STDMETHODIMP RenderDvdVideoVolume(LPCWSTR path, DWORD, AM_DVD_RENDERSTATUS* status) override
    {
        if (!status)
            return E_POINTER;
        ZeroMemory(status, sizeof(*status));
        if (m_navigator)
            return VFW_E_DVD_RENDERFAIL; // one volume per builder
        HRESULT hr = EnsureGraph();
        if (FAILED(hr))
            return hr;
        // Searching the drives for a disc is not done: no path, no volume.
        if (!path || !*path)
        {
            status->bDvdVolUnknown = TRUE;
            return S_FALSE;
        }
        std::string error;
        // Create is tried only when the folder holds the manager file; either failure reports an
        // invalid volume with S_FALSE.
        CDvdNavigator* navigator = HoldsVideoManager(path) ? CDvdNavigator::Create(path, error) : nullptr;
        if (!navigator)
        {
            status->bDvdVolInvalid = TRUE;
            return S_FALSE;
        }
        // On failure the creation reference is dropped and m_navigator stays null, so the call may
        // be repeated.
        hr = m_graph->AddFilter(static_cast<IDvdFilterBase*>(navigator), L"DVD Navigator");
        if (FAILED(hr))
        {
            navigator->Release();
            return hr;
        }
        // From here m_navigator keeps the creation reference, released in the destructor.
        m_navigator = navigator;
        status->iNumStreams = 3; // video, audio, subpictures (drawn into the video)
        status->bNoLine21In = TRUE;
        status->bNoLine21Out = TRUE;

        // If this fails, the navigator stays in the graph and m_navigator stays set, so any later
        // call returns VFW_E_DVD_RENDERFAIL.
        hr = AddRenderer(CLSID_VideoRenderer, L"Video Renderer", m_navigator->VideoPin(), &m_videoRenderer);
        if (FAILED(hr))
        {
            status->iNumStreamsFailed = 3;
            status->dwFailedStreamsFlag = AM_DVD_STREAM_VIDEO | AM_DVD_STREAM_SUBPIC;
            return VFW_E_DVD_DECNOTENOUGH;
        }
        // Without a sound device the renderer cannot be made or connected:
        // the picture plays without sound.
        if (FAILED(AddRenderer(CLSID_DSoundRender, L"Default DirectSound Device", m_navigator->AudioPin(),
                               &m_audioRenderer)))
        {
            status->iNumStreamsFailed = 1;
            status->dwFailedStreamsFlag = AM_DVD_STREAM_AUDIO;
            return S_FALSE;
        }
        // Reached only when both renderers connected.
        UseOwnClock();
        return S_OK;
    }

private:
    ~CDvdGraphBuilder() override
    {
        SafeRelease(m_audioRenderer);
        SafeRelease(m_videoRenderer);
        if (m_navigator)
            static_cast<IDvdFilterBase*>(m_navigator)->Release();
        SafeRelease(m_graph);
    }

    // The graph would take the audio renderer's clock. Under Wine that clock
    // is a system clock living inside the renderer, and it is never freed
    // with it: every graph closed would leave its timer thread behind. A
    // system clock of the graph's own keeps the same time and goes with it.
    void UseOwnClock()
    {
        IReferenceClock* clock = nullptr;
        IMediaFilter* filter = nullptr;
        if (SUCCEEDED(::CoCreateInstance(CLSID_SystemClock, nullptr, CLSCTX_INPROC_SERVER, IID_IReferenceClock,
                                         reinterpret_cast<void**>(&clock))) &&
            SUCCEEDED(m_graph->QueryInterface(IID_IMediaFilter, reinterpret_cast<void**>(&filter))))
            filter->SetSyncSource(clock);
        // Both releases are balanced whichever step failed, since each pointer is null unless its
        // call succeeded.
        SafeRelease(filter);
        SafeRelease(clock);
    }

    HRESULT EnsureGraph()
    {
        if (m_graph)
            return S_OK;
        return ::CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                  reinterpret_cast<void**>(&m_graph));
    }

    HRESULT AddRenderer(REFCLSID clsid, const wchar_t* name, IPin* output, IBaseFilter** renderer)
    {
        IBaseFilter* filter = nullptr;
        HRESULT hr = ::CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                        reinterpret_cast<void**>(&filter));
        if (FAILED(hr))
            return hr;
        hr = m_graph->AddFilter(filter, name);
        if (FAILED(hr))
        {
            filter->Release();
            return hr;
        }
        IPin* input = nullptr;
        hr = FirstPin(filter, PINDIR_INPUT, &input);
        if (SUCCEEDED(hr))
        {
            // A null media type lets the pins agree on one, and no intermediate filters are added.
            hr = m_graph->ConnectDirect(output, input, nullptr);
            input->Release();
        }
        if (FAILED(hr))
        {
            // A renderer that will not connect is taken out of the graph, so no unconnected filter
            // is left behind.
            m_graph->RemoveFilter(filter);
            filter->Release();
            return hr;
        }
        *renderer = filter;
        return S_OK;
    }

    IGraphBuilder* m_graph = nullptr;
    CDvdNavigator* m_navigator = nullptr;
    IBaseFilter* m_videoRenderer = nullptr;
    IBaseFilter* m_audioRenderer = nullptr;
};

class CDvdGraphBuilderFactory final : public CComObject<IClassFactory, IID_IClassFactory>
{
public:
    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        if (outer)
            return CLASS_E_NOAGGREGATION;
        // The builder starts at count 1; QueryInterface adds the caller's reference and Release
        // drops the creation one, so a failed query frees the builder.
        auto* builder = new CDvdGraphBuilder;
        const HRESULT hr = builder->QueryInterface(riid, ppv);
        builder->Release();
        return hr;
    }
    STDMETHODIMP LockServer(BOOL) override { return S_OK; }
};

} // namespace

DWORD RegisterDvdGraphBuilder()
{
    auto* factory = new CDvdGraphBuilderFactory;
    DWORD cookie = 0;
    const HRESULT hr =
        ::CoRegisterClassObject(CLSID_DvdGraphBuilder, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie);
    factory->Release(); // COM holds it while registered
    // 0 means not registered, which RevokeDvdGraphBuilder ignores.
    return SUCCEEDED(hr) ? cookie : 0;
}

void RevokeDvdGraphBuilder(DWORD cookie)
{
    if (cookie)
        ::CoRevokeClassObject(cookie);
}
