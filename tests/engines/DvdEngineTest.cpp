/*
 * Tests the DVD engine against a scripted navigator, plus a few free functions of the engine (time
 * codes, frame rates, render checks, renderer choice) that need no fixture. The fixture holds a
 * NavigatorScript whose answers the tests set and whose calls list records each navigator call as
 * text, together with a registration built from that script. SetUp starts COM and scripts a disc
 * that renders with S_OK and lasts ten minutes. A test opens the engine, changes the script, then
 * compares the recorded calls or the engine's answers. TearDown checks that no scripted object
 * outlives the engine.
 */
#include "core/Settings.h"
#include "engines/DVD.h"
#include "tests/engines/FFmpegTestHost.h"
#include "tests/engines/FakeNavigator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace
{

// The scripted disc; the renders map in the script is keyed by these exact paths, so any other
// path gets no scripted answer.
const wchar_t kDisc[] = L"Z:\\discs\\MOVIE";
// The VIDEO_TS folder beneath kDisc, tried when a build of the disc path is not usable.
const wchar_t kDiscVideoTs[] = L"Z:\\discs\\MOVIE\\VIDEO_TS";

class DvdEngineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        registration = std::make_unique<NavigatorRegistration>(script);
        script.renders[kDisc] = {S_OK, false, false};
        // Hours, minutes, seconds, frames: GetDuration turns this into 60000 hundredths of a
        // second.
        script.totalTime = {0, 10, 0, 0}; // ten minutes
    }
    void TearDown() override
    {
        // The engine goes first so every graph builder and navigator it holds is released before
        // the registration ends and nLiveObjects is checked.
        engine.reset();
        registration.reset();
        EXPECT_EQ(script.nLiveObjects, 0) << "the engine leaked the graph builder or the navigator";
        ::CoUninitialize();
    }

    // Both rectangles are the same 320 x 240 area; pTrace stays null except for the tracing test.
    CDVD& Open(const wchar_t* pszPath = kDisc, CDebugDlg* pTrace = nullptr)
    {
        const RECT rc = {0, 0, 320, 240};
        engine = std::make_unique<CDVD>(pTrace, nullptr, GetModuleHandleW(nullptr), pszPath, RGB(0, 0, 0), &settings,
                                        L"Lumetra", nullptr, rc, rc, pszPath);
        // Clears what construction recorded (render, options, languages), so a test's expected
        // calls hold only its own.
        script.calls.clear();
        return *engine;
    }

    // Checks membership only, not order or count.
    bool Called(const std::string& call) const
    {
        return std::find(script.calls.begin(), script.calls.end(), call) != script.calls.end();
    }

    NavigatorScript script;
    std::unique_ptr<NavigatorRegistration> registration;
    // Each test starts from a fresh settings object; the tests that need a renderer setting change
    // it themselves.
    CSettings settings{FALSE};
    std::unique_ptr<CDVD> engine;
};

// Whether the running object table holds a graph entry of this process.
bool IsGraphInRunningObjectTable()
{
    wchar_t szPid[32];
    // The process id as eight hex digits, e.g. pid 1234 gives "pid 000004d2"; a graph entry
    // matches when its display name holds both this and "FilterGraph".
    swprintf(szPid, 32, L"pid %08x", static_cast<unsigned>(GetCurrentProcessId()));
    IRunningObjectTable* pTable = nullptr;
    if (FAILED(GetRunningObjectTable(0, &pTable)))
        return false;
    bool bFound = false;
    IEnumMoniker* pEnum = nullptr;
    IBindCtx* pContext = nullptr;
    if (SUCCEEDED(pTable->EnumRunning(&pEnum)) && SUCCEEDED(CreateBindCtx(0, &pContext)))
    {
        IMoniker* pMoniker = nullptr;
        // Stops at the first match; every moniker taken from the enumerator is released below,
        // matched or not.
        while (!bFound && pEnum->Next(1, &pMoniker, nullptr) == S_OK)
        {
            LPOLESTR pszName = nullptr;
            if (SUCCEEDED(pMoniker->GetDisplayName(pContext, nullptr, &pszName)) && pszName)
            {
                const std::wstring name(pszName);
                bFound = name.find(L"FilterGraph") != std::wstring::npos && name.find(szPid) != std::wstring::npos;
                CoTaskMemFree(pszName);
            }
            pMoniker->Release();
        }
    }
    if (pContext)
        pContext->Release();
    if (pEnum)
        pEnum->Release();
    pTable->Release();
    return bFound;
}

} // namespace

TEST(DvdTimeCodes, ConvertHundredthsAndFrameRates)
{
    // 366199 hundredths is 3661.99 s, that is 1:01:01; the frames field reads 00 and converting
    // back gives 366100, so the hundredths are dropped.
    const DVD_HMSF_TIMECODE time = CentisecondsToHmsf(366199); // 1:01:01.99
    EXPECT_EQ(HmsfText(time), "01:01:01.00");
    EXPECT_EQ(HmsfToCentiseconds(time), 366100);

    struct Case
    {
        ULONG ulFlags;
        double dFps;
    };
    // Drop frame alone gives 29.97, but combined with the 30 fps flag it falls to 25, as do the 25
    // fps flag and no flag at all.
    const Case cases[] = {{DVD_TC_FLAG_30fps, 30.0},
                          {DVD_TC_FLAG_DropFrame, 29.97},
                          {DVD_TC_FLAG_30fps | DVD_TC_FLAG_DropFrame, 25.0},
                          {DVD_TC_FLAG_25fps, 25.0},
                          {0, 25.0}};
    for (const Case& c : cases)
        EXPECT_EQ(FramesPerSecond(c.ulFlags), c.dFps) << "flags " << c.ulFlags;
}

TEST(DvdRender, UsableBuilds)
{
    struct Case
    {
        HRESULT hrRender;
        HRESULT hrVideoWindow;
        bool bInvalid;
        bool bUnknown;
        bool bFailed;
    };
    // S_FALSE alone is still usable; it fails together with an invalid or unknown volume, and any
    // build fails when the render fails or the video window query does.
    const Case cases[] = {
        {S_OK, S_OK, false, false, false},
        {S_FALSE, S_OK, false, false, false}, // partial: some stream did not render
        {S_FALSE, S_OK, true, false, true},
        {S_FALSE, S_OK, false, true, true},
        {S_OK, E_NOINTERFACE, false, false, true},
        {E_FAIL, S_OK, false, false, true},
    };
    for (const Case& c : cases)
    {
        AM_DVD_RENDERSTATUS status = {};
        status.bDvdVolInvalid = c.bInvalid;
        status.bDvdVolUnknown = c.bUnknown;
        EXPECT_EQ(IsRenderFailed(c.hrRender, c.hrVideoWindow, status), c.bFailed)
            << std::hex << c.hrRender << " " << c.hrVideoWindow << " " << c.bInvalid << c.bUnknown;
    }
}

TEST_F(DvdEngineTest, PreparesTheNavigatorAndLeavesSubpicturesOff)
{
    const RECT rc = {0, 0, 320, 240};
    // Built directly rather than through Open, so the calls made during construction stay recorded
    // and their exact order can be compared.
    engine = std::make_unique<CDVD>(nullptr, nullptr, GetModuleHandleW(nullptr), kDisc, RGB(0, 0, 0), &settings,
                                    L"Lumetra", nullptr, rc, rc, kDisc);
    ASSERT_TRUE(engine->IsOpened());
    EXPECT_EQ(engine->GetMediaPath(), kDisc);
    const std::vector<std::string> expected = {
        "render Z:\\discs\\MOVIE", "option 3 on",         "option 1 off",  "option 4 on",    "option 2 off",
        "audio language",          "subpicture language", "menu language", "subpictures off"};
    EXPECT_EQ(script.calls, expected);
    EXPECT_NE(engine->m_pMediaControl, nullptr);
    EXPECT_NE(engine->m_pMediaEvent, nullptr);
}

TEST_F(DvdEngineTest, FolderHoldingTheVolumeOpensOnTheSecondBuild)
{
    // The first build of the disc path answers S_FALSE with its first flag set; the engine then
    // builds from VIDEO_TS, and GetMediaPath reports that folder.
    script.renders[kDisc] = {S_FALSE, true, false};
    script.renders[kDiscVideoTs] = {S_OK, false, false};
    const RECT rc = {0, 0, 320, 240};
    engine = std::make_unique<CDVD>(nullptr, nullptr, GetModuleHandleW(nullptr), kDisc, RGB(0, 0, 0), &settings,
                                    L"Lumetra", nullptr, rc, rc, kDisc);
    EXPECT_TRUE(engine->IsOpened());
    EXPECT_FALSE(engine->HasRenderFailed());
    EXPECT_EQ(engine->GetMediaPath(), kDiscVideoTs);
    EXPECT_TRUE(Called("render Z:\\discs\\MOVIE\\VIDEO_TS"));
}

TEST_F(DvdEngineTest, PathWithoutVolumeIsNotUsable)
{
    // With no scripted render for any path, nothing opens and no DVD control is kept.
    script.renders.clear();
    CDVD& dvd = Open(L"Z:\\discs\\EMPTY");
    EXPECT_FALSE(dvd.IsOpened());
    EXPECT_TRUE(dvd.HasRenderFailed());
    EXPECT_EQ(dvd.m_pDvdControl, nullptr);
}

TEST_F(DvdEngineTest, RunningObjectTableHoldsTheGraphOnlyWhileTracing)
{
    Open();
    // Without a trace the graph is never registered: the cookie stays 0 and no entry of this
    // process appears.
    EXPECT_EQ(engine->m_dwRotCookie, 0u);
    EXPECT_FALSE(IsGraphInRunningObjectTable());
    engine.reset();

    ScratchTrace trace;
    Open(kDisc, trace.Get());
    EXPECT_NE(engine->m_dwRotCookie, 0u);
    EXPECT_TRUE(IsGraphInRunningObjectTable());
    engine.reset();
    // Destroying the engine removes the entry it added while tracing.
    EXPECT_FALSE(IsGraphInRunningObjectTable());
}

TEST_F(DvdEngineTest, RefusedRateKeepsTheRateInEffect)
{
    CDVD& dvd = Open();
    // A positive rate is recorded as "forwards", a negative one as "backwards" with its magnitude.
    EXPECT_EQ(dvd.SetRate(2.0), S_OK);
    EXPECT_EQ(dvd.SetRate(-4.0), S_OK);
    EXPECT_EQ(dvd.GetRate(), -4.0);

    script.hrForwards = VFW_E_DVD_OPERATION_INHIBITED;
    // A refused rate is returned as the navigator's error and the earlier rate of -4 stays in
    // effect.
    EXPECT_EQ(dvd.SetRate(0.5), VFW_E_DVD_OPERATION_INHIBITED);
    EXPECT_EQ(dvd.GetRate(), -4.0);
    const std::vector<std::string> expected = {"forwards 2", "backwards 4", "forwards 0.5"};
    EXPECT_EQ(script.calls, expected);
}

TEST_F(DvdEngineTest, SeekRestoresAngleAndRate)
{
    CDVD& dvd = Open();
    dvd.m_ulAngle = 2;
    ASSERT_EQ(dvd.SetRate(-2.0), S_OK);
    script.calls.clear();

    // 6150 hundredths is 61.5 s, played from 00:01:01; angle 1 then the stored angle 2 are set,
    // then the stored backwards rate is restored.
    EXPECT_EQ(dvd.SetPosition(6150), S_OK);
    const std::vector<std::string> expected = {"play at 00:01:01.00", "angle 1", "angle 2", "backwards 2"};
    EXPECT_EQ(script.calls, expected);
}

// The navigator went back to normal speed by itself (a menu, or rewinding
// into the start of a title): a later seek keeps that speed.
TEST_F(DvdEngineTest, SeekFollowsTheRateTheNavigatorAnnounced)
{
    CDVD& dvd = Open();
    ASSERT_EQ(dvd.SetRate(-2.0), S_OK);
    // The argument is the rate times 10000: 10000 gives 1.0 and 5000 gives 0.5, and a seek at rate
    // 1.0 restores nothing.
    dvd.FollowRateChange(10000);
    EXPECT_EQ(dvd.GetRate(), 1.0);
    script.calls.clear();
    EXPECT_EQ(dvd.SetPosition(6150), S_OK);
    const std::vector<std::string> expected = {"play at 00:01:01.00"};
    EXPECT_EQ(script.calls, expected);

    dvd.FollowRateChange(5000);
    EXPECT_EQ(dvd.GetRate(), 0.5);
}

TEST_F(DvdEngineTest, SeekToTheEndPlaysTheLastWholeSecond)
{
    CDVD& dvd = Open();
    // 70000 hundredths is 700 s; the ten-minute title is played from 9:59, its last whole second.
    dvd.SetPosition(70000); // past the ten minutes
    ASSERT_FALSE(script.calls.empty());
    EXPECT_EQ(script.calls.front(), "play at 00:09:59.00");
    EXPECT_EQ(script.calls.size(), 1u) << "angle 1 and rate 1.0 need no restoring";
}

TEST_F(DvdEngineTest, PositionsAndFramesFromTheLocation)
{
    CDVD& dvd = Open();
    script.location.TimeCode = {1, 2, 3, 12};
    script.location.TimeCodeFlags = DVD_TC_FLAG_30fps;
    // 1:02:03 is 3723 s, 372300 hundredths; the frames field adds nothing to the position.
    EXPECT_EQ(dvd.GetCurrentPosition(), (3600 + 120 + 3) * 100);
    EXPECT_EQ(dvd.GetDuration(), 60000);
    // At 30 fps: 30 x 3723 + 12 = 111702 frames.
    EXPECT_EQ(dvd.GetCurrentFrame(), 30 * 3723 + 12);

    script.location.TimeCodeFlags = DVD_TC_FLAG_DropFrame;
    EXPECT_EQ(dvd.GetCurrentFrame(), static_cast<LONGLONG>(29.97 * 3723 + 12));

    // A failed location gives frame -1 and position 0; S_FALSE from the total time also counts as
    // no duration.
    script.hrLocation = E_FAIL;
    script.hrTotalTime = S_FALSE;
    EXPECT_EQ(dvd.GetCurrentFrame(), -1);
    EXPECT_EQ(dvd.GetCurrentPosition(), 0);
    EXPECT_EQ(dvd.GetDuration(), 0);
}

TEST_F(DvdEngineTest, StreamsCountNameAndSelect)
{
    CDVD& dvd = Open();
    script.location.TitleNum = 1;
    script.location.ChapterNum = 3;
    script.ulChapters = 12;
    script.ulAudioStreams = 2;
    script.ulCurrentAudio = 1;
    script.audioLanguages = {MAKELCID(MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), SORT_DEFAULT),
                             MAKELCID(MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN), SORT_DEFAULT)};
    script.ulSubpictureStreams = 0;
    script.ulAngles = 3;
    script.ulCurrentAngle = 2;

    EXPECT_EQ(dvd.GetStreamCount(STREAM_KIND_CHAPTERS), 12);
    EXPECT_EQ(dvd.GetStreamCount(STREAM_KIND_AUDIO), 2);
    EXPECT_EQ(dvd.GetStreamCount(STREAM_KIND_SUBPICTURE), 0);
    EXPECT_EQ(dvd.GetStreamCount(STREAM_KIND_ANGLES), 3);
    EXPECT_EQ(dvd.GetStreamCount(STREAM_KIND_GROUPS), 0);

    struct Case
    {
        int nKind;
        int nIndex;
        const wchar_t* pszName;
        BOOL bCurrent;
    };
    // Indices are zero-based while chapter and angle names are one-based, three digits; audio
    // names come from the scripted LCIDs, and current follows ChapterNum 3, audio 1 and angle 2.
    const Case cases[] = {{STREAM_KIND_CHAPTERS, 2, L"003", TRUE},
                          {STREAM_KIND_CHAPTERS, 0, L"001", FALSE},
                          {STREAM_KIND_AUDIO, 1, L"German", TRUE},
                          {STREAM_KIND_AUDIO, 0, L"English", FALSE},
                          {STREAM_KIND_ANGLES, 1, L"002", TRUE}};
    for (const Case& c : cases)
    {
        int nKind = c.nKind;
        BOOL bCurrent = -1;
        CString strName;
        EXPECT_EQ(dvd.GetStreamInfo(c.nIndex, nullptr, &bCurrent, &nKind, &strName, nullptr), S_OK);
        EXPECT_EQ(strName, c.pszName) << "kind " << c.nKind << " index " << c.nIndex;
        EXPECT_EQ(bCurrent, c.bCurrent) << "kind " << c.nKind << " index " << c.nIndex;
    }
    int nKind = STREAM_KIND_SUBPICTURE;
    BOOL bCurrent = FALSE;
    CString strName;
    // No subpicture streams means index 0 fails, and a null kind fails whatever the index.
    EXPECT_EQ(dvd.GetStreamInfo(0, nullptr, &bCurrent, &nKind, &strName, nullptr), E_FAIL);
    EXPECT_EQ(dvd.GetStreamInfo(0, nullptr, &bCurrent, nullptr, &strName, nullptr), E_FAIL);

    dvd.SelectStream(4, STREAM_KIND_CHAPTERS);
    dvd.SelectStream(1, STREAM_KIND_AUDIO);
    dvd.SelectStream(SUBPICTURE_ON, STREAM_KIND_SUBPICTURE);
    dvd.SelectStream(SUBPICTURE_OFF, STREAM_KIND_SUBPICTURE);
    dvd.SelectStream(1, STREAM_KIND_SUBPICTURE);
    dvd.SelectStream(2, STREAM_KIND_ANGLES);
    EXPECT_EQ(dvd.SelectStream(0, STREAM_KIND_GROUPS), E_FAIL);
    // Chapter index 4 becomes chapter 5 and angle index 2 becomes angle 3; choosing subpicture 1
    // also switches subpictures on, and the groups kind records nothing.
    const std::vector<std::string> expected = {"chapter 5",    "audio 1",        "subpictures on", "subpictures off",
                                               "subpicture 1", "subpictures on", "angle 3"};
    EXPECT_EQ(script.calls, expected);
    // The selection alone leaves m_ulAngle at 1; RefreshCurrentAngle reads the navigator's current
    // angle 2.
    EXPECT_EQ(dvd.m_ulAngle, 1u) << "the angle follows the navigator's event, not the selection";
    ASSERT_EQ(dvd.RefreshCurrentAngle(), S_OK);
    EXPECT_EQ(dvd.m_ulAngle, 2u);
}

TEST_F(DvdEngineTest, ButtonsAtAPosition)
{
    CDVD& dvd = Open();
    script.ulButtonAtPosition = 4;
    EXPECT_EQ(dvd.GetButtonAtPosition({10, 20}), 4u);
    EXPECT_FALSE(dvd.IsNoButtonAtPosition({10, 20}));

    script.hrButtonAtPosition = VFW_E_DVD_NO_BUTTON;
    EXPECT_EQ(dvd.GetButtonAtPosition({10, 20}), 0u);
    EXPECT_TRUE(dvd.IsNoButtonAtPosition({10, 20}));

    // Only VFW_E_DVD_NO_BUTTON means no button; any other failure is no answer at all.
    script.hrButtonAtPosition = E_FAIL; // no answer is not "no button"
    EXPECT_FALSE(dvd.IsNoButtonAtPosition({10, 20}));
}

TEST(DirectShowRenderer, SettingChoosesTheRendererCreated)
{
    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // A subclass built with an empty path and empty rectangles, used only to reach the renderer
    // members the constructor sets.
    struct Probe : CDVD
    {
        Probe(CSettings* pSettings)
            : CDVD(nullptr, nullptr, GetModuleHandleW(nullptr), L"", 0, pSettings, L"", nullptr, {}, {}, L"")
        {
        }
    };
    CSettings settings{FALSE};
    settings.m_strVideoRenderer = L"Video Renderer";
    {
        // Scoped so this probe is destroyed before the loop builds the next ones.
        Probe probe(&settings);
        ASSERT_NE(probe.m_pVideoRenderer, nullptr) << "Wine's Video Renderer is creatable";
        CLSID clsid = {};
        probe.m_pVideoRenderer->GetClassID(&clsid);
        EXPECT_TRUE(IsEqualCLSID(clsid, kClsidVideoRenderer));
        EXPECT_EQ(probe.m_pEvr, nullptr);
    }
    // A lowercase spelling, an empty name and an unlisted renderer all leave both renderer members
    // null.
    for (const wchar_t* pszName : {L"video renderer", L"", L"Overlay Mixer"})
    {
        settings.m_strVideoRenderer = pszName;
        Probe probe(&settings);
        EXPECT_EQ(probe.m_pVideoRenderer, nullptr) << "setting \"" << CString(pszName).GetString() << "\"";
        EXPECT_EQ(probe.m_pEvr, nullptr);
    }
    ::CoUninitialize();
}
