/*
 * Lets engine tests drive DVD playback without a disc or the system navigator. A NavigatorScript
 * holds the answers and the call log. A NavigatorRegistration keeps the fake builder's class
 * factory registered for its lifetime. Each FakeNavigator reads its replies from the script and
 * appends to its log, while FakeComObject gives the fakes a reference count that starts at one and
 * deletes the object at zero. The script is held by reference, so it must outlive every navigator
 * made from it.
 */
#pragma once

#include <windows.h>
#include <strmif.h>
#include <control.h>

#include <map>
#include <string>
#include <vector>

// A DVD graph builder and navigator that answer as the test scripts them,
// behind the same COM calls as the system's: the test registers the builder's
// class factory in this process for the graph builder's class id, and the
// engine creates it with CoCreateInstance. The graph is a real, empty filter
// graph, whose control, event, video window and audio interfaces the engine
// uses. Calls are logged by name and arguments.
struct NavigatorScript
{
    // One path's scripted render outcome, looked up by path in renders below.
    struct Render
    {
        HRESULT hr;
        bool bVolumeInvalid;
        bool bVolumeUnknown;
    };
    std::map<std::wstring, Render> renders; // by path; any other path: E_FAIL
    HRESULT hrVideoWindow = S_OK;
    HRESULT hrForwards = S_OK; // PlayForwards' answer (a refused rate: the disc forbids it)
    HRESULT hrBackwards = S_OK;
    HRESULT hrButtonAtPosition = S_OK;
    ULONG ulButtonAtPosition = 0;
    // Zero-initialised, so an unscripted title time reads as all zeros.
    DVD_HMSF_TIMECODE totalTime = {};
    HRESULT hrTotalTime = S_OK;
    // Zero-initialised like totalTime, so an unscripted location is all zeros.
    DVD_PLAYBACK_LOCATION2 location = {};
    HRESULT hrLocation = S_OK;
    ULONG ulChapters = 0;
    ULONG ulAudioStreams = 0, ulCurrentAudio = 0;
    ULONG ulSubpictureStreams = 0, ulCurrentSubpicture = 0;
    // Angles default to one available and angle one current, unlike the audio and subpicture
    // counts, which start at zero.
    ULONG ulAngles = 1, ulCurrentAngle = 1;
    ULONG ulProhibited = 0;
    std::vector<LCID> audioLanguages;
    std::vector<LCID> subpictureLanguages;

    // Appended to by Log, one entry per logged call, in the order the calls arrive.
    std::vector<std::string> calls;
    // FakeNavigator adds one when constructed and takes one away when destroyed. A count back at
    // its starting value therefore means every navigator made from this script has been released.
    int nLiveObjects = 0;
};

// Registered for the DVD graph builder's class id while it lives.
class NavigatorRegistration
{
public:
    explicit NavigatorRegistration(NavigatorScript& script);
    ~NavigatorRegistration();
    // Copying is deleted so only one object holds the registration cookie and the factory pointer.
    NavigatorRegistration(const NavigatorRegistration&) = delete;
    NavigatorRegistration& operator=(const NavigatorRegistration&) = delete;

private:
    DWORD m_dwCookie = 0;
    IClassFactory* m_pFactory = nullptr;
};

std::string HmsfText(const DVD_HMSF_TIMECODE& time);

// Counts references for the fakes' interfaces; deletes itself at zero.
template <class... Interfaces> class FakeComObject : public Interfaces...
{
public:
    // The interlocked increment keeps concurrent AddRef calls from losing updates. As in COM
    // generally, the returned count is only informational.
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&m_nRefs)); }
    ULONG STDMETHODCALLTYPE Release() override
    {
        // Works on the value InterlockedDecrement returns rather than rereading m_nRefs, since
        // another thread may change it and after delete this the member no longer exists.
        const LONG nRefs = InterlockedDecrement(&m_nRefs);
        if (nRefs == 0)
            delete this;
        return static_cast<ULONG>(nRefs);
    }

protected:
    // Protected so only Release can destroy the object, and virtual so that delete this runs the
    // derived destructor, such as FakeNavigator's live-object count.
    virtual ~FakeComObject() = default;

private:
    // Starts at one: the creator holds the first reference and must Release it rather than delete
    // the object.
    LONG m_nRefs = 1;
};

// IDvdControl2 and IDvdInfo2 both derive from IUnknown, so the single AddRef and Release in
// FakeComObject serve both base subobjects.
class FakeNavigator : public FakeComObject<IDvdControl2, IDvdInfo2>
{
public:
    // m_script is a reference, so answers come from the test's own script object, which must
    // outlive the navigator.
    explicit FakeNavigator(NavigatorScript& script)
        : m_script(script)
    {
        ++m_script.nLiveObjects;
    }
    ~FakeNavigator() override { --m_script.nLiveObjects; }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** ppv) override;

    // IDvdControl2: scripted and logged
    HRESULT STDMETHODCALLTYPE SetOption(DVD_OPTION_FLAG flag, BOOL bState) override;
    HRESULT STDMETHODCALLTYPE SelectDefaultMenuLanguage(LCID language) override;
    HRESULT STDMETHODCALLTYPE SelectDefaultAudioLanguage(LCID language, DVD_AUDIO_LANG_EXT extension) override;
    HRESULT STDMETHODCALLTYPE SelectDefaultSubpictureLanguage(LCID language,
                                                              DVD_SUBPICTURE_LANG_EXT extension) override;
    HRESULT STDMETHODCALLTYPE PlayAtTime(DVD_HMSF_TIMECODE* pTime, DWORD dwFlags, IDvdCmd** ppCmd) override;
    HRESULT STDMETHODCALLTYPE SelectAngle(ULONG ulAngle, DWORD dwFlags, IDvdCmd** ppCmd) override;
    HRESULT STDMETHODCALLTYPE PlayForwards(double dSpeed, DWORD dwFlags, IDvdCmd** ppCmd) override;
    HRESULT STDMETHODCALLTYPE PlayBackwards(double dSpeed, DWORD dwFlags, IDvdCmd** ppCmd) override;
    HRESULT STDMETHODCALLTYPE PlayChapter(ULONG ulChapter, DWORD dwFlags, IDvdCmd** ppCmd) override;
    HRESULT STDMETHODCALLTYPE SelectAudioStream(ULONG ulAudio, DWORD dwFlags, IDvdCmd** ppCmd) override;
    HRESULT STDMETHODCALLTYPE SetSubpictureState(BOOL bState, DWORD dwFlags, IDvdCmd** ppCmd) override;
    HRESULT STDMETHODCALLTYPE SelectSubpictureStream(ULONG ulSubPicture, DWORD dwFlags, IDvdCmd** ppCmd) override;
    HRESULT STDMETHODCALLTYPE ActivateButton() override;
    HRESULT STDMETHODCALLTYPE SelectRelativeButton(DVD_RELATIVE_BUTTON button) override;
    HRESULT STDMETHODCALLTYPE ActivateAtPosition(POINT point) override;
    HRESULT STDMETHODCALLTYPE SelectAtPosition(POINT point) override;
    HRESULT STDMETHODCALLTYPE PlayNextChapter(DWORD dwFlags, IDvdCmd** ppCmd) override;
    HRESULT STDMETHODCALLTYPE PlayPrevChapter(DWORD dwFlags, IDvdCmd** ppCmd) override;

    // IDvdInfo2: scripted
    HRESULT STDMETHODCALLTYPE GetCurrentLocation(DVD_PLAYBACK_LOCATION2* pLocation) override;
    HRESULT STDMETHODCALLTYPE GetTotalTitleTime(DVD_HMSF_TIMECODE* pTotalTime, ULONG* pulFlags) override;
    HRESULT STDMETHODCALLTYPE GetCurrentAngle(ULONG* pulAvailable, ULONG* pulCurrent) override;
    HRESULT STDMETHODCALLTYPE GetCurrentAudio(ULONG* pulAvailable, ULONG* pulCurrent) override;
    HRESULT STDMETHODCALLTYPE GetCurrentSubpicture(ULONG* pulAvailable, ULONG* pulCurrent, BOOL* pbDisabled) override;
    HRESULT STDMETHODCALLTYPE GetCurrentUOPS(ULONG* pulUOPs) override;
    HRESULT STDMETHODCALLTYPE GetAudioLanguage(ULONG ulStream, LCID* pLanguage) override;
    HRESULT STDMETHODCALLTYPE GetSubpictureLanguage(ULONG ulStream, LCID* pLanguage) override;
    HRESULT STDMETHODCALLTYPE GetCurrentVideoAttributes(DVD_VideoAttributes* pAttributes) override;
    HRESULT STDMETHODCALLTYPE GetNumberOfChapters(ULONG ulTitle, ULONG* pulChapters) override;
    HRESULT STDMETHODCALLTYPE GetButtonAtPosition(POINT point, ULONG* pulButton) override;

    // IDvdControl2: calls no test scripts
    HRESULT STDMETHODCALLTYPE PlayTitle(ULONG, DWORD, IDvdCmd**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE PlayChapterInTitle(ULONG, ULONG, DWORD, IDvdCmd**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE PlayAtTimeInTitle(ULONG, DVD_HMSF_TIMECODE*, DWORD, IDvdCmd**) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Stop() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE ReturnFromSubmenu(DWORD, IDvdCmd**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE ReplayChapter(DWORD, IDvdCmd**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE ShowMenu(DVD_MENU_ID, DWORD, IDvdCmd**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Resume(DWORD, IDvdCmd**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SelectButton(ULONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SelectAndActivateButton(ULONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE StillOff() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Pause(BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SelectParentalLevel(ULONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SelectParentalCountry(BYTE*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SelectKaraokeAudioPresentationMode(ULONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SelectVideoModePreference(ULONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetDVDDirectory(LPCWSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE PlayChaptersAutoStop(ULONG, ULONG, ULONG, DWORD, IDvdCmd**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE AcceptParentalLevelChange(BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetState(IDvdState*, DWORD, IDvdCmd**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE PlayPeriodInTitleAutoStop(ULONG, DVD_HMSF_TIMECODE*, DVD_HMSF_TIMECODE*, DWORD,
                                                        IDvdCmd**) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetGPRM(ULONG, WORD, DWORD, IDvdCmd**) override { return E_NOTIMPL; }
    // IDvdInfo2: calls no test scripts
    HRESULT STDMETHODCALLTYPE GetCurrentDomain(DVD_DOMAIN*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetCurrentButton(ULONG*, ULONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetAllSPRMs(SPRMARRAY*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetAllGPRMs(GPRMARRAY*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetTitleAttributes(ULONG, DVD_MenuAttributes*, DVD_TitleAttributes*) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetVMGAttributes(DVD_MenuAttributes*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetAudioAttributes(ULONG, DVD_AudioAttributes*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetKaraokeAttributes(ULONG, DVD_KaraokeAttributes*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetSubpictureAttributes(ULONG, DVD_SubpictureAttributes*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetDVDVolumeInfo(ULONG*, ULONG*, DVD_DISC_SIDE*, ULONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetDVDTextNumberOfLanguages(ULONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetDVDTextLanguageInfo(ULONG, ULONG*, LCID*, enum DVD_TextCharSet*) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetDVDTextStringAsNative(ULONG, ULONG, BYTE*, ULONG, ULONG*,
                                                       enum DVD_TextStringType*) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetDVDTextStringAsUnicode(ULONG, ULONG, WCHAR*, ULONG, ULONG*,
                                                        enum DVD_TextStringType*) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetPlayerParentalLevel(ULONG*, BYTE*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetTitleParentalLevels(ULONG, ULONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetDVDDirectory(LPWSTR, ULONG, ULONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE IsAudioStreamEnabled(ULONG, BOOL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetDiscID(LPCWSTR, ULONGLONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetState(IDvdState**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetMenuLanguages(LCID*, ULONG, ULONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetCmdFromEvent(LONG_PTR, IDvdCmd**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetDefaultMenuLanguage(LCID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetDefaultAudioLanguage(LCID*, DVD_AUDIO_LANG_EXT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetDefaultSubpictureLanguage(LCID*, DVD_SUBPICTURE_LANG_EXT*) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetDecoderCaps(DVD_DECODER_CAPS*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetButtonRect(ULONG, RECT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE IsSubpictureStreamEnabled(ULONG, BOOL*) override { return E_NOTIMPL; }

private:
    // Records one call's text into the script shared with the test, keeping arrival order.
    void Log(const std::string& call) { m_script.calls.push_back(call); }

    // A reference, not a copy: answers the test changes after construction are seen by later
    // calls.
    NavigatorScript& m_script;
};
