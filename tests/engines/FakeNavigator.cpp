/*
 * Fake DVD navigator objects driven by a NavigatorScript. NavigatorRegistration registers a class
 * factory under the DVD graph builder's class ID for the process, so creating that class
 * in-process yields a FakeGraphBuilder. The builder holds a real filter graph and a FakeNavigator.
 * Video window, basic video and basic audio interfaces come from the real graph, while DVD control
 * and info come from the navigator. Renders return scripted outcomes looked up by path. Navigator
 * commands pass their text to Log and mostly return S_OK. Queries copy their answers from the
 * script. The script counts live builders.
 */
#include "tests/engines/FakeNavigator.h"

#include <cstdio>

namespace
{

// Created for real by each builder, so the graph interfaces it hands out belong to an actual
// filter graph.
const CLSID kClsidFilterGraph = {0xE436EBB3, 0x524F, 0x11CE, {0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
// While a NavigatorRegistration lives, in-process creation of this class goes to BuilderFactory.
const CLSID kClsidDvdGraphBuilder = {0xFCC152B7, 0xF372, 0x11D0, {0x8E, 0x00, 0x00, 0xC0, 0x4F, 0xD7, 0xC0, 0x8B}};

// Replaces non-ASCII characters with '?', and a null pointer gives an empty string. For example,
// L"D:\\é" becomes "D:\\?".
std::string Narrow(const wchar_t* psz)
{
    std::string text;
    for (; psz && *psz; ++psz)
        text += static_cast<char>(*psz < 128 ? *psz : '?');
    return text;
}

// Uses %g, so 1.0 logs as "1" and 0.5 as "0.5".
std::string Number(double d)
{
    char sz[32];
    std::snprintf(sz, sizeof(sz), "%g", d);
    return sz;
}

class FakeGraphBuilder : public FakeComObject<IDvdGraphBuilder>
{
public:
    explicit FakeGraphBuilder(NavigatorScript& script)
        : m_script(script)
    {
        // Counts the builder as live from here until its destructor runs.
        ++m_script.nLiveObjects;
        ::CoCreateInstance(kClsidFilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                           reinterpret_cast<void**>(&m_pGraph));
        m_pNavigator = new FakeNavigator(script);
    }
    ~FakeGraphBuilder() override
    {
        if (m_pGraph)
            m_pGraph->Release();
        // Releases the navigator created in the constructor.
        m_pNavigator->Release();
        --m_script.nLiveObjects;
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** ppv) override
    {
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDvdGraphBuilder))
        {
            *ppv = static_cast<IDvdGraphBuilder*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }

    // Writes the pointer, possibly null, before checking it. On success it adds a reference for
    // the caller.
    HRESULT STDMETHODCALLTYPE GetFiltergraph(IGraphBuilder** ppGraph) override
    {
        *ppGraph = m_pGraph;
        if (!m_pGraph)
            return E_FAIL;
        m_pGraph->AddRef();
        return S_OK;
    }
    // Order matters. A failing scripted hrVideoWindow is returned before the graph is asked, so a
    // test can deny only the video window while basic video and audio still come from the graph.
    HRESULT STDMETHODCALLTYPE GetDvdInterface(REFIID iid, void** ppv) override
    {
        *ppv = nullptr;
        if (IsEqualIID(iid, IID_IDvdControl2) || IsEqualIID(iid, IID_IDvdInfo2))
            return m_pNavigator->QueryInterface(iid, ppv);
        if (IsEqualIID(iid, IID_IVideoWindow) && m_script.hrVideoWindow != S_OK)
            return m_script.hrVideoWindow;
        if (IsEqualIID(iid, IID_IVideoWindow) || IsEqualIID(iid, IID_IBasicVideo) || IsEqualIID(iid, IID_IBasicAudio))
            return m_pGraph ? m_pGraph->QueryInterface(iid, ppv) : E_NOINTERFACE;
        return E_NOINTERFACE;
    }
    // Logs before the lookup, so failed renders are also recorded. A null path is looked up as an
    // empty one. An unknown path returns E_FAIL with a zeroed status. A known path fills both
    // flags even when its scripted result is a failure.
    HRESULT STDMETHODCALLTYPE RenderDvdVideoVolume(LPCWSTR pszPath, DWORD, AM_DVD_RENDERSTATUS* pStatus) override
    {
        m_script.calls.push_back("render " + Narrow(pszPath));
        *pStatus = AM_DVD_RENDERSTATUS();
        const auto found = m_script.renders.find(pszPath ? pszPath : L"");
        if (found == m_script.renders.end())
            return E_FAIL;
        pStatus->bDvdVolInvalid = found->second.bVolumeInvalid;
        pStatus->bDvdVolUnknown = found->second.bVolumeUnknown;
        return found->second.hr;
    }

private:
    NavigatorScript& m_script;
    IGraphBuilder* m_pGraph = nullptr;
    FakeNavigator* m_pNavigator = nullptr;
};

class BuilderFactory : public FakeComObject<IClassFactory>
{
public:
    explicit BuilderFactory(NavigatorScript& script)
        : m_script(script)
    {
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** ppv) override
    {
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IClassFactory))
        {
            *ppv = static_cast<IClassFactory*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* pOuter, REFIID iid, void** ppv) override
    {
        *ppv = nullptr;
        // Aggregation is refused, and *ppv stays null.
        if (pOuter)
            return CLASS_E_NOAGGREGATION;
        FakeGraphBuilder* pBuilder = new FakeGraphBuilder(m_script);
        const HRESULT hr = pBuilder->QueryInterface(iid, ppv);
        // Drops the factory's own hold after the query, so the references QueryInterface handed
        // out decide how long the builder lives.
        pBuilder->Release();
        return hr;
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }

private:
    NavigatorScript& m_script;
};

} // namespace

// Two digits per field; for example 1 h 2 min 3 s 4 frames gives "01:02:03.04".
std::string HmsfText(const DVD_HMSF_TIMECODE& time)
{
    char sz[32];
    std::snprintf(sz, sizeof(sz), "%02u:%02u:%02u.%02u", time.bHours, time.bMinutes, time.bSeconds, time.bFrames);
    return sz;
}

NavigatorRegistration::NavigatorRegistration(NavigatorScript& script)
    : m_pFactory(new BuilderFactory(script))
{
    ::CoRegisterClassObject(kClsidDvdGraphBuilder, m_pFactory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &m_dwCookie);
}

// Revokes only when registration produced a cookie, then releases the factory in both cases.
NavigatorRegistration::~NavigatorRegistration()
{
    if (m_dwCookie)
        ::CoRevokeClassObject(m_dwCookie);
    m_pFactory->Release();
}

// IUnknown maps to the IDvdControl2 pointer, so identity checks through IUnknown match the control
// interface.
HRESULT FakeNavigator::QueryInterface(REFIID iid, void** ppv)
{
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDvdControl2))
        *ppv = static_cast<IDvdControl2*>(this);
    else if (IsEqualIID(iid, IID_IDvdInfo2))
        *ppv = static_cast<IDvdInfo2*>(this);
    else
    {
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

HRESULT FakeNavigator::SetOption(DVD_OPTION_FLAG flag, BOOL bState)
{
    // The flag is logged as its number, followed by on or off.
    Log("option " + std::to_string(flag) + (bState ? " on" : " off"));
    return S_OK;
}

HRESULT FakeNavigator::SelectDefaultMenuLanguage(LCID)
{
    Log("menu language");
    return S_OK;
}

HRESULT FakeNavigator::SelectDefaultAudioLanguage(LCID, DVD_AUDIO_LANG_EXT)
{
    Log("audio language");
    return S_OK;
}

HRESULT FakeNavigator::SelectDefaultSubpictureLanguage(LCID, DVD_SUBPICTURE_LANG_EXT)
{
    Log("subpicture language");
    return S_OK;
}

HRESULT FakeNavigator::PlayAtTime(DVD_HMSF_TIMECODE* pTime, DWORD, IDvdCmd**)
{
    Log("play at " + HmsfText(*pTime));
    return S_OK;
}

HRESULT FakeNavigator::SelectAngle(ULONG ulAngle, DWORD, IDvdCmd**)
{
    Log("angle " + std::to_string(ulAngle));
    return S_OK;
}

// Returns the scripted result, so a test can make a forward speed change fail.
HRESULT FakeNavigator::PlayForwards(double dSpeed, DWORD, IDvdCmd**)
{
    Log("forwards " + Number(dSpeed));
    return m_script.hrForwards;
}

// Returns the scripted result, so a test can make a backward speed change fail.
HRESULT FakeNavigator::PlayBackwards(double dSpeed, DWORD, IDvdCmd**)
{
    Log("backwards " + Number(dSpeed));
    return m_script.hrBackwards;
}

HRESULT FakeNavigator::PlayChapter(ULONG ulChapter, DWORD, IDvdCmd**)
{
    Log("chapter " + std::to_string(ulChapter));
    return S_OK;
}

HRESULT FakeNavigator::SelectAudioStream(ULONG ulAudio, DWORD, IDvdCmd**)
{
    Log("audio " + std::to_string(ulAudio));
    return S_OK;
}

HRESULT FakeNavigator::SetSubpictureState(BOOL bState, DWORD, IDvdCmd**)
{
    Log(bState ? "subpictures on" : "subpictures off");
    return S_OK;
}

HRESULT FakeNavigator::SelectSubpictureStream(ULONG ulSubPicture, DWORD, IDvdCmd**)
{
    Log("subpicture " + std::to_string(ulSubPicture));
    return S_OK;
}

HRESULT FakeNavigator::ActivateButton()
{
    Log("activate");
    return S_OK;
}

HRESULT FakeNavigator::SelectRelativeButton(DVD_RELATIVE_BUTTON button)
{
    // The direction is logged as its numeric value.
    Log("relative " + std::to_string(button));
    return S_OK;
}

HRESULT FakeNavigator::ActivateAtPosition(POINT point)
{
    Log("activate at " + std::to_string(point.x) + "," + std::to_string(point.y));
    return S_OK;
}

HRESULT FakeNavigator::SelectAtPosition(POINT point)
{
    Log("select at " + std::to_string(point.x) + "," + std::to_string(point.y));
    return S_OK;
}

HRESULT FakeNavigator::PlayNextChapter(DWORD, IDvdCmd**)
{
    Log("next chapter");
    return S_OK;
}

HRESULT FakeNavigator::PlayPrevChapter(DWORD, IDvdCmd**)
{
    Log("previous chapter");
    return S_OK;
}

// Copies the scripted location even when hrLocation is a failure.
HRESULT FakeNavigator::GetCurrentLocation(DVD_PLAYBACK_LOCATION2* pLocation)
{
    *pLocation = m_script.location;
    return m_script.hrLocation;
}

// The time code is always flagged as 25 frames per second, whatever the script holds.
HRESULT FakeNavigator::GetTotalTitleTime(DVD_HMSF_TIMECODE* pTotalTime, ULONG* pulFlags)
{
    *pTotalTime = m_script.totalTime;
    *pulFlags = DVD_TC_FLAG_25fps;
    return m_script.hrTotalTime;
}

HRESULT FakeNavigator::GetCurrentAngle(ULONG* pulAvailable, ULONG* pulCurrent)
{
    *pulAvailable = m_script.ulAngles;
    *pulCurrent = m_script.ulCurrentAngle;
    return S_OK;
}

HRESULT FakeNavigator::GetCurrentAudio(ULONG* pulAvailable, ULONG* pulCurrent)
{
    *pulAvailable = m_script.ulAudioStreams;
    *pulCurrent = m_script.ulCurrentAudio;
    return S_OK;
}

// Subpictures are never reported as disabled.
HRESULT FakeNavigator::GetCurrentSubpicture(ULONG* pulAvailable, ULONG* pulCurrent, BOOL* pbDisabled)
{
    *pulAvailable = m_script.ulSubpictureStreams;
    *pulCurrent = m_script.ulCurrentSubpicture;
    *pbDisabled = FALSE;
    return S_OK;
}

HRESULT FakeNavigator::GetCurrentUOPS(ULONG* pulUOPs)
{
    *pulUOPs = m_script.ulProhibited;
    return S_OK;
}

HRESULT FakeNavigator::GetAudioLanguage(ULONG ulStream, LCID* pLanguage)
{
    // An index past the scripted list returns E_INVALIDARG and leaves the output untouched.
    if (ulStream >= m_script.audioLanguages.size())
        return E_INVALIDARG;
    *pLanguage = m_script.audioLanguages[ulStream];
    return S_OK;
}

HRESULT FakeNavigator::GetSubpictureLanguage(ULONG ulStream, LCID* pLanguage)
{
    if (ulStream >= m_script.subpictureLanguages.size())
        return E_INVALIDARG;
    *pLanguage = m_script.subpictureLanguages[ulStream];
    return S_OK;
}

// Always 16:9 at 720x576, independent of the script.
HRESULT FakeNavigator::GetCurrentVideoAttributes(DVD_VideoAttributes* pAttributes)
{
    *pAttributes = DVD_VideoAttributes();
    pAttributes->ulAspectX = 16;
    pAttributes->ulAspectY = 9;
    pAttributes->ulSourceResolutionX = 720;
    pAttributes->ulSourceResolutionY = 576;
    return S_OK;
}

HRESULT FakeNavigator::GetNumberOfChapters(ULONG, ULONG* pulChapters)
{
    *pulChapters = m_script.ulChapters;
    return S_OK;
}

// Both the button number and the result come from the script, so a test can report no button at a
// point.
HRESULT FakeNavigator::GetButtonAtPosition(POINT, ULONG* pulButton)
{
    *pulButton = m_script.ulButtonAtPosition;
    return m_script.hrButtonAtPosition;
}
