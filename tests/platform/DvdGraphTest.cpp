// Our DVD graph builder and navigator on DVD-Video folders authored at test
// time (tests/support/make-dvd.sh): the graph is built through COM as the
// player builds it, runs in Wine's filter graph and its pictures are read
// back from Wine's video renderer.
#include "platform/dvd/DvdDecoders.h"
#include "platform/dvd/DvdGraphBuilder.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <tlhelp32.h>

#include <control.h>
#include <dvdevcod.h>
#include <evcode.h>
#include <strmif.h>
#include <uuids.h>
#include <vfwmsgs.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace
{

std::wstring FixtureFolder()
{
    wchar_t folder[MAX_PATH] = {};
    const DWORD length = ::GetEnvironmentVariableW(L"LUMETRA_DVD_FIXTURES", folder, MAX_PATH);
    return length > 0 && length < MAX_PATH ? std::wstring(folder) : std::wstring();
}

#define SKIP_WITHOUT_DVD()                                                                                             \
    if (FixtureFolder().empty())                                                                                       \
    {                                                                                                                  \
        GTEST_SKIP() << "LUMETRA_DVD_FIXTURES is not set (see make-dvd.sh)";                                           \
    }

bool WaitFor(const std::function<bool()>& done, int timeoutMs, int intervalMs = 20)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done())
    {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(intervalMs));
    }
    return true;
}

enum class EColour
{
    Red,
    Green,
    Blue,
    Yellow,
    Magenta,
    Grey,
    White,
    Other,
};

EColour Classify(BYTE r, BYTE g, BYTE b)
{
    const auto hi = [](BYTE v) { return v > 180; };
    const auto lo = [](BYTE v) { return v < 70; };
    if (hi(r) && hi(g) && hi(b))
        return EColour::White;
    if (hi(r) && lo(g) && lo(b))
        return EColour::Red;
    if (lo(r) && g > 90 && lo(b))
        return EColour::Green; // "green" is 0,128,0
    if (lo(r) && lo(g) && hi(b))
        return EColour::Blue;
    if (hi(r) && hi(g) && lo(b))
        return EColour::Yellow;
    if (hi(r) && lo(g) && hi(b))
        return EColour::Magenta;
    if (r > 100 && r < 160 && g > 100 && g < 160 && b > 100 && b < 160)
        return EColour::Grey;
    return EColour::Other;
}

// One built graph, released in the order the player releases it.
class CDvdGraph
{
public:
    explicit CDvdGraph(const std::wstring& path)
    {
        result = ::CoCreateInstance(CLSID_DvdGraphBuilder, nullptr, CLSCTX_INPROC_SERVER, IID_IDvdGraphBuilder,
                                    reinterpret_cast<void**>(&builder));
        if (FAILED(result))
            return;
        builder->GetFiltergraph(&graph);
        result = builder->RenderDvdVideoVolume(path.c_str(), 0, &status);
        videoWindowResult = builder->GetDvdInterface(IID_IVideoWindow, reinterpret_cast<void**>(&videoWindow));
        builder->GetDvdInterface(IID_IDvdControl2, reinterpret_cast<void**>(&control));
        builder->GetDvdInterface(IID_IDvdInfo2, reinterpret_cast<void**>(&info));
        builder->GetDvdInterface(IID_IBasicVideo, reinterpret_cast<void**>(&basicVideo));
        builder->GetDvdInterface(IID_IBasicAudio, reinterpret_cast<void**>(&basicAudio));
        if (graph)
        {
            graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&mediaControl));
            graph->QueryInterface(IID_IMediaEventEx, reinterpret_cast<void**>(&events));
        }
        if (videoWindow)
        {
            videoWindow->put_AutoShow(0);
            videoWindow->put_Visible(0);
        }
    }

    ~CDvdGraph()
    {
        if (mediaControl)
            mediaControl->Stop();
        for (IUnknown* p : std::initializer_list<IUnknown*>{events, mediaControl, basicAudio, basicVideo, info, control,
                                                            videoWindow, graph, builder})
            if (p)
                p->Release();
    }

    bool Usable() const
    {
        return videoWindowResult == S_OK &&
               (result == S_OK || (result == S_FALSE && !status.bDvdVolInvalid && !status.bDvdVolUnknown));
    }

    // The colour at a point of the picture (video coordinates, top down).
    EColour ColourAt(int x, int y)
    {
        // The renderer gives its picture only while paused, and under Wine
        // does not answer the size alone: ask with room for the largest.
        OAFilterState state = State_Stopped;
        mediaControl->GetState(1000, &state);
        const bool wasRunning = state == State_Running;
        if (wasRunning)
        {
            mediaControl->Pause();
            mediaControl->GetState(2000, &state);
        }
        std::vector<BYTE> image(sizeof(BITMAPINFOHEADER) + 720 * 576 * 4);
        // A renderer just paused has no picture until the next one arrives,
        // which a loaded machine may take a while to deliver.
        HRESULT hr = E_POINTER;
        for (int attempt = 0; basicVideo && attempt < 50; ++attempt)
        {
            long size = static_cast<long>(image.size());
            hr = basicVideo->GetCurrentImage(&size, reinterpret_cast<long*>(image.data()));
            if (hr != E_UNEXPECTED)
                break;
            ::Sleep(20);
        }
        if (wasRunning)
            mediaControl->Run();
        if (FAILED(hr))
            return EColour::Other;
        const auto* header = reinterpret_cast<const BITMAPINFOHEADER*>(image.data());
        if (header->biBitCount != 32 || x >= header->biWidth || y >= std::abs(header->biHeight))
            return EColour::Other;
        const int row = header->biHeight > 0 ? header->biHeight - 1 - y : y;
        const BYTE* px = image.data() + header->biSize + (static_cast<size_t>(row) * header->biWidth + x) * 4;
        return Classify(px[2], px[1], px[0]);
    }

    // Reading pauses the graph for a moment: look only now and then, so
    // playback keeps going at about its own pace.
    bool WaitForColour(EColour colour, int x = 360, int y = 100, int timeoutMs = 10000)
    {
        return WaitFor([&] { return ColourAt(x, y) == colour; }, timeoutMs, 250);
    }

    DVD_PLAYBACK_LOCATION2 Location()
    {
        DVD_PLAYBACK_LOCATION2 location{};
        info->GetCurrentLocation(&location);
        return location;
    }

    // Drains the event queue; true once the code came.
    bool SawEvent(long wanted, std::vector<long>* seen = nullptr)
    {
        long code = 0;
        LONG_PTR p1 = 0, p2 = 0;
        bool found = false;
        while (events && events->GetEvent(&code, &p1, &p2, 0) == S_OK)
        {
            events->FreeEventParams(code, p1, p2);
            if (seen)
                seen->push_back(code);
            found = found || code == wanted;
        }
        return found;
    }

    HRESULT result = E_FAIL;
    HRESULT videoWindowResult = E_FAIL;
    AM_DVD_RENDERSTATUS status{};
    IDvdGraphBuilder* builder = nullptr;
    IGraphBuilder* graph = nullptr;
    IVideoWindow* videoWindow = nullptr;
    IDvdControl2* control = nullptr;
    IDvdInfo2* info = nullptr;
    IBasicVideo* basicVideo = nullptr;
    IBasicAudio* basicAudio = nullptr;
    IMediaControl* mediaControl = nullptr;
    IMediaEventEx* events = nullptr;
};

// The test session says whether it has a sound device: with one, the
// audio renderer must be in the graph, so its road is really taken.
void ExpectSoundAsTheSessionHasIt(const CDvdGraph& dvd)
{
    wchar_t sound[8] = {};
    ::GetEnvironmentVariableW(L"LUMETRA_SOUND_DEVICE", sound, ARRAYSIZE(sound));
    if (std::wstring(sound) == L"1")
    {
        EXPECT_EQ(dvd.result, S_OK);
        EXPECT_NE(dvd.basicAudio, nullptr);
    }
    else if (std::wstring(sound) == L"0")
    {
        EXPECT_EQ(dvd.basicAudio, nullptr);
        EXPECT_EQ(dvd.status.dwFailedStreamsFlag, static_cast<DWORD>(AM_DVD_STREAM_AUDIO));
    }
}

class DvdGraph : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        ::CoInitialize(nullptr);
        s_cookie = RegisterDvdGraphBuilder();
    }
    static void TearDownTestSuite()
    {
        RevokeDvdGraphBuilder(s_cookie);
        ::CoUninitialize();
    }

    static std::wstring Volume(const wchar_t* name) { return FixtureFolder() + L"\\" + name; }

    static DWORD s_cookie;
};

DWORD DvdGraph::s_cookie = 0;

constexpr DWORD kFlush = DVD_CMD_FLAG_Flush;

} // namespace

TEST_F(DvdGraph, PlaysTheFirstTitleIntoTheVideoRenderer)
{
    SKIP_WITHOUT_DVD();
    ASSERT_NE(s_cookie, 0u);
    CDvdGraph dvd(Volume(L"good\\VIDEO_TS"));
    ASSERT_TRUE(dvd.Usable()) << std::hex << dvd.result << " " << dvd.videoWindowResult;
    ASSERT_TRUE(dvd.control && dvd.info && dvd.basicVideo && dvd.mediaControl);
    ExpectSoundAsTheSessionHasIt(dvd);
    if (!dvd.basicAudio)
    {
        EXPECT_EQ(dvd.status.dwFailedStreamsFlag, static_cast<DWORD>(AM_DVD_STREAM_AUDIO));
    }

    long width = 0, height = 0;
    ASSERT_EQ(dvd.basicVideo->GetVideoSize(&width, &height), S_OK);
    EXPECT_EQ(width, 720);
    EXPECT_EQ(height, 576);

    ASSERT_TRUE(SUCCEEDED(dvd.mediaControl->Run()));
    EXPECT_TRUE(dvd.WaitForColour(EColour::Red));
    const DVD_PLAYBACK_LOCATION2 location = dvd.Location();
    EXPECT_EQ(location.TitleNum, 1u);
    EXPECT_EQ(location.ChapterNum, 1u);
    EXPECT_EQ(location.TimeCodeFlags, static_cast<ULONG>(DVD_TC_FLAG_25fps));

    DVD_HMSF_TIMECODE total{};
    ULONG flags = 0;
    ASSERT_EQ(dvd.info->GetTotalTitleTime(&total, &flags), S_OK);
    EXPECT_EQ(total.bHours * 3600 + total.bMinutes * 60 + total.bSeconds, 6);
    ULONG chapters = 0;
    ASSERT_EQ(dvd.info->GetNumberOfChapters(1, &chapters), S_OK);
    EXPECT_EQ(chapters, 3u);
    EXPECT_EQ(dvd.info->GetNumberOfChapters(3, &chapters), E_INVALIDARG);

    DVD_VideoAttributes video{};
    ASSERT_EQ(dvd.info->GetCurrentVideoAttributes(&video), S_OK);
    EXPECT_EQ(video.ulSourceResolutionX, 720u);
    EXPECT_EQ(video.ulAspectX * 3, video.ulAspectY * 4);

    // The clock moves with the pictures; the events say where we are.
    EXPECT_TRUE(dvd.WaitForColour(EColour::Green));
    EXPECT_EQ(dvd.Location().ChapterNum, 2u);
    std::vector<long> seen;
    dvd.SawEvent(0, &seen);
    for (long code : {EC_DVD_DOMAIN_CHANGE, EC_DVD_TITLE_CHANGE, EC_DVD_CHAPTER_START, EC_DVD_VALID_UOPS_CHANGE})
        EXPECT_NE(std::find(seen.begin(), seen.end(), code), seen.end()) << "event " << std::hex << code;
}

TEST_F(DvdGraph, ChaptersTitlesAndTimesJump)
{
    SKIP_WITHOUT_DVD();
    CDvdGraph dvd(Volume(L"good\\VIDEO_TS"));
    ASSERT_TRUE(dvd.Usable());
    ASSERT_TRUE(SUCCEEDED(dvd.mediaControl->Run()));
    ASSERT_TRUE(dvd.WaitForColour(EColour::Red));

    EXPECT_EQ(dvd.control->PlayChapter(3, kFlush, nullptr), S_OK);
    EXPECT_TRUE(dvd.WaitForColour(EColour::Blue));
    EXPECT_EQ(dvd.Location().ChapterNum, 3u);
    EXPECT_EQ(dvd.control->PlayNextChapter(kFlush, nullptr), E_INVALIDARG); // none after the last
    EXPECT_EQ(dvd.control->PlayPrevChapter(kFlush, nullptr), S_OK);
    EXPECT_TRUE(dvd.WaitForColour(EColour::Green));

    EXPECT_EQ(dvd.control->PlayTitle(2, kFlush, nullptr), S_OK);
    EXPECT_TRUE(dvd.WaitForColour(EColour::Yellow));
    EXPECT_EQ(dvd.Location().TitleNum, 2u);
    EXPECT_EQ(dvd.control->PlayTitle(3, kFlush, nullptr), E_INVALIDARG);

    DVD_HMSF_TIMECODE at{0, 0, 3, 0};
    EXPECT_EQ(dvd.control->PlayAtTime(&at, kFlush, nullptr), S_OK);
    EXPECT_TRUE(dvd.WaitForColour(EColour::Magenta));
    EXPECT_GE(dvd.Location().TimeCode.bSeconds, 2);
    DVD_HMSF_TIMECODE beyond{0, 0, 30, 0};
    EXPECT_EQ(dvd.control->PlayAtTime(&beyond, kFlush, nullptr), E_INVALIDARG);

    // Paused, a jump still shows its first picture.
    dvd.mediaControl->Pause();
    EXPECT_EQ(dvd.control->PlayChapterInTitle(1, 1, kFlush, nullptr), S_OK);
    EXPECT_TRUE(dvd.WaitForColour(EColour::Red));

    EXPECT_EQ(dvd.control->PlayForwards(2.0, kFlush, nullptr), S_OK);
    EXPECT_EQ(dvd.control->PlayForwards(0.0, kFlush, nullptr), E_INVALIDARG);
    EXPECT_EQ(dvd.control->PlayBackwards(2.0, kFlush, nullptr), S_OK);
}

// Paused, every jump shows the first picture of its chapter, whichever way
// it goes and however often; no picture of the chapter before leaks in.
TEST_F(DvdGraph, EveryJumpWhilePausedShowsItsChapter)
{
    SKIP_WITHOUT_DVD();
    CDvdGraph dvd(Volume(L"good\\VIDEO_TS"));
    ASSERT_TRUE(dvd.Usable());
    ASSERT_TRUE(SUCCEEDED(dvd.mediaControl->Run()));
    ASSERT_TRUE(dvd.WaitForColour(EColour::Red));
    dvd.mediaControl->Pause();

    const struct
    {
        ULONG chapter;
        EColour colour;
    } jumps[] = {{2, EColour::Green}, {3, EColour::Blue},  {2, EColour::Green}, {1, EColour::Red},
                 {3, EColour::Blue},  {2, EColour::Green}, {1, EColour::Red}};
    int n = 0;
    for (const auto& jump : jumps)
    {
        ++n;
        ASSERT_EQ(dvd.control->PlayChapterInTitle(1, jump.chapter, kFlush, nullptr), S_OK) << "jump " << n;
        EXPECT_TRUE(dvd.WaitForColour(jump.colour, 360, 100, 5000)) << "jump " << n << " to " << jump.chapter;
        // The picture stays: nothing of a neighbouring chapter follows it.
        ::Sleep(300);
        EXPECT_EQ(dvd.ColourAt(360, 100), jump.colour) << "jump " << n << " to " << jump.chapter;
    }
}

// Two quick steps forwards, then one back: the step back starts from where
// the steps went, not from where the picture was when they were asked for.
TEST_F(DvdGraph, StepBackAfterQuickStepsForwardLandsOneChapterBack)
{
    SKIP_WITHOUT_DVD();
    CDvdGraph dvd(Volume(L"good\\VIDEO_TS"));
    ASSERT_TRUE(dvd.Usable());
    ASSERT_TRUE(SUCCEEDED(dvd.mediaControl->Run()));
    ASSERT_TRUE(dvd.WaitForColour(EColour::Red));
    for (int round = 0; round < 3; ++round)
    {
        ASSERT_EQ(dvd.control->PlayChapterInTitle(1, 1, kFlush, nullptr), S_OK);
        ASSERT_EQ(dvd.control->PlayNextChapter(kFlush, nullptr), S_OK);
        ASSERT_EQ(dvd.control->PlayNextChapter(kFlush, nullptr), S_OK);
        EXPECT_EQ(dvd.Location().ChapterNum, 3u) << "round " << round;
        ASSERT_EQ(dvd.control->PlayPrevChapter(kFlush, nullptr), S_OK);
        EXPECT_EQ(dvd.Location().ChapterNum, 2u) << "round " << round;
        dvd.mediaControl->Pause();
        EXPECT_TRUE(dvd.WaitForColour(EColour::Green, 360, 100, 5000)) << "round " << round;
        dvd.mediaControl->Run();
    }
}

TEST_F(DvdGraph, MenuButtonsWorkByDirectionAndPosition)
{
    SKIP_WITHOUT_DVD();
    CDvdGraph dvd(Volume(L"good\\VIDEO_TS"));
    ASSERT_TRUE(dvd.Usable());
    ASSERT_TRUE(SUCCEEDED(dvd.mediaControl->Run()));
    ASSERT_TRUE(dvd.WaitForColour(EColour::Red));

    ASSERT_EQ(dvd.control->ShowMenu(DVD_MENU_Root, kFlush, nullptr), S_OK);
    ASSERT_TRUE(dvd.WaitForColour(EColour::Grey, 360, 450));
    DVD_DOMAIN domain = DVD_DOMAIN_Stop;
    ASSERT_EQ(dvd.info->GetCurrentDomain(&domain), S_OK);
    EXPECT_EQ(domain, DVD_DOMAIN_VideoTitleSetMenu);
    ULONG buttons = 0, current = 0;
    ASSERT_TRUE(WaitFor([&] { return dvd.info->GetCurrentButton(&buttons, &current) == S_OK; }, 3000));
    EXPECT_EQ(buttons, 2u);
    EXPECT_EQ(current, 1u);

    // The selected button is drawn highlighted, the other not.
    EXPECT_TRUE(dvd.WaitForColour(EColour::White, 200, 250));
    EXPECT_NE(dvd.ColourAt(520, 250), EColour::White);

    ULONG button = 0;
    EXPECT_EQ(dvd.info->GetButtonAtPosition(POINT{200, 250}, &button), S_OK);
    EXPECT_EQ(button, 1u);
    EXPECT_EQ(dvd.info->GetButtonAtPosition(POINT{520, 250}, &button), S_OK);
    EXPECT_EQ(button, 2u);
    EXPECT_EQ(dvd.info->GetButtonAtPosition(POINT{10, 10}, &button), VFW_E_DVD_NO_BUTTON);

    EXPECT_EQ(dvd.control->SelectRelativeButton(DVD_Relative_Right), S_OK);
    dvd.info->GetCurrentButton(&buttons, &current);
    EXPECT_EQ(current, 2u);
    EXPECT_TRUE(dvd.WaitForColour(EColour::White, 520, 250));
    EXPECT_NE(dvd.ColourAt(200, 250), EColour::White);

    EXPECT_EQ(dvd.control->SelectAtPosition(POINT{200, 250}), S_OK);
    dvd.info->GetCurrentButton(&buttons, &current);
    EXPECT_EQ(current, 1u);

    EXPECT_EQ(dvd.control->ActivateAtPosition(POINT{520, 250}), S_OK);
    EXPECT_TRUE(dvd.WaitForColour(EColour::Yellow));
    EXPECT_EQ(dvd.Location().TitleNum, 2u);

    // Back to the menu, then the key path: activate the selected button.
    ASSERT_EQ(dvd.control->ShowMenu(DVD_MENU_Root, kFlush, nullptr), S_OK);
    ASSERT_TRUE(dvd.WaitForColour(EColour::Grey, 360, 450));
    EXPECT_EQ(dvd.control->Resume(kFlush, nullptr), S_OK);
    EXPECT_TRUE(
        WaitFor([&] { return dvd.info->GetCurrentDomain(&domain) == S_OK && domain == DVD_DOMAIN_Title; }, 5000));
    ASSERT_EQ(dvd.control->ShowMenu(DVD_MENU_Root, kFlush, nullptr), S_OK);
    ASSERT_TRUE(dvd.WaitForColour(EColour::Grey, 360, 450));
    ASSERT_TRUE(WaitFor([&] { return dvd.info->GetCurrentButton(&buttons, &current) == S_OK; }, 3000));
    EXPECT_EQ(dvd.control->ActivateButton(), S_OK);
    EXPECT_TRUE(dvd.WaitForColour(EColour::Red));
    EXPECT_EQ(dvd.control->ActivateButton(), VFW_E_DVD_NO_BUTTON); // a title has none
}

// A button moved while the menu's moving part still plays, or just as its
// still begins, is drawn chosen once the still shows.
TEST_F(DvdGraph, ButtonMovedAsTheMenuAppearsIsDrawnChosen)
{
    SKIP_WITHOUT_DVD();
    CDvdGraph dvd(Volume(L"good\\VIDEO_TS"));
    ASSERT_TRUE(dvd.Usable());
    ASSERT_TRUE(SUCCEEDED(dvd.mediaControl->Run()));
    ASSERT_TRUE(dvd.WaitForColour(EColour::Red));

    for (const int delayMs : {0, 150, 400, 700, 1000, 1300})
    {
        ASSERT_EQ(dvd.control->ShowMenu(DVD_MENU_Root, kFlush, nullptr), S_OK) << delayMs;
        ::Sleep(delayMs);
        // The menu's buttons come with its first navigation packet.
        ASSERT_TRUE(WaitFor([&] { return dvd.control->SelectRelativeButton(DVD_Relative_Right) == S_OK; }, 3000, 5))
            << delayMs;
        ULONG buttons = 0, current = 0;
        dvd.info->GetCurrentButton(&buttons, &current);
        EXPECT_EQ(current, 2u) << delayMs;
        EXPECT_TRUE(dvd.WaitForColour(EColour::White, 520, 250, 4000)) << "after " << delayMs << " ms";
        EXPECT_NE(dvd.ColourAt(200, 250), EColour::White) << delayMs;

        // Back to button 1 and into the title, so the next round starts alike.
        ASSERT_EQ(dvd.control->SelectButton(1), S_OK);
        ASSERT_TRUE(dvd.WaitForColour(EColour::White, 200, 250, 4000)) << delayMs;
        ASSERT_EQ(dvd.control->Resume(kFlush, nullptr), S_OK);
        DVD_DOMAIN domain = DVD_DOMAIN_Stop;
        ASSERT_TRUE(
            WaitFor([&] { return dvd.info->GetCurrentDomain(&domain) == S_OK && domain == DVD_DOMAIN_Title; }, 5000));
    }
}

// Paused on the menu's still, the highlight still follows the user.
TEST_F(DvdGraph, PausedMenuDrawsTheMovedButton)
{
    SKIP_WITHOUT_DVD();
    CDvdGraph dvd(Volume(L"good\\VIDEO_TS"));
    ASSERT_TRUE(dvd.Usable());
    ASSERT_TRUE(SUCCEEDED(dvd.mediaControl->Run()));
    ASSERT_TRUE(dvd.WaitForColour(EColour::Red));
    dvd.SawEvent(0); // forget the title's events
    ASSERT_EQ(dvd.control->ShowMenu(DVD_MENU_Root, kFlush, nullptr), S_OK);
    ASSERT_TRUE(WaitFor([&] { return dvd.SawEvent(EC_DVD_STILL_ON); }, 10000));
    ASSERT_TRUE(SUCCEEDED(dvd.mediaControl->Pause()));
    OAFilterState state = State_Running;
    ASSERT_EQ(dvd.mediaControl->GetState(5000, &state), S_OK);
    ASSERT_EQ(state, State_Paused);
    ASSERT_TRUE(dvd.WaitForColour(EColour::White, 200, 250, 4000));

    EXPECT_EQ(dvd.control->SelectRelativeButton(DVD_Relative_Right), S_OK);
    EXPECT_TRUE(dvd.WaitForColour(EColour::White, 520, 250, 4000));
    EXPECT_NE(dvd.ColourAt(200, 250), EColour::White);
    EXPECT_EQ(dvd.control->SelectAtPosition(POINT{200, 250}), S_OK);
    EXPECT_TRUE(dvd.WaitForColour(EColour::White, 200, 250, 4000));
    EXPECT_NE(dvd.ColourAt(520, 250), EColour::White);
    dvd.mediaControl->GetState(0, &state);
    EXPECT_EQ(state, State_Paused);

    // Pressed while paused, the button shows its title's first picture.
    EXPECT_EQ(dvd.control->ActivateAtPosition(POINT{520, 250}), S_OK);
    EXPECT_TRUE(dvd.WaitForColour(EColour::Yellow));
}

TEST_F(DvdGraph, AudioAndSubpictureStreamsSwitch)
{
    SKIP_WITHOUT_DVD();
    CDvdGraph dvd(Volume(L"good\\VIDEO_TS"));
    ASSERT_TRUE(dvd.Usable());
    ASSERT_TRUE(SUCCEEDED(dvd.mediaControl->Run()));
    ASSERT_TRUE(dvd.WaitForColour(EColour::Red));

    ULONG available = 0, current = 0;
    ASSERT_EQ(dvd.info->GetCurrentAudio(&available, &current), S_OK);
    EXPECT_EQ(available, 2u);
    EXPECT_EQ(current, 0u);
    LCID language = 0;
    ASSERT_EQ(dvd.info->GetAudioLanguage(1, &language), S_OK);
    EXPECT_EQ(PRIMARYLANGID(LANGIDFROMLCID(language)), LANG_GERMAN);
    EXPECT_EQ(dvd.control->SelectAudioStream(1, kFlush, nullptr), S_OK);
    dvd.info->GetCurrentAudio(&available, &current);
    EXPECT_EQ(current, 1u);
    EXPECT_EQ(dvd.control->SelectAudioStream(2, kFlush, nullptr), E_INVALIDARG);

    WINBOOL disabled = FALSE;
    ASSERT_EQ(dvd.info->GetCurrentSubpicture(&available, &current, &disabled), S_OK);
    EXPECT_EQ(available, 1u);
    EXPECT_TRUE(disabled);
    ASSERT_EQ(dvd.info->GetSubpictureLanguage(0, &language), S_OK);
    EXPECT_EQ(PRIMARYLANGID(LANGIDFROMLCID(language)), LANG_ENGLISH);

    // The subtitle bar is drawn only while subpictures are on.
    EXPECT_NE(dvd.ColourAt(360, 500), EColour::White);
    EXPECT_EQ(dvd.control->SelectSubpictureStream(0, kFlush, nullptr), S_OK);
    EXPECT_EQ(dvd.control->SetSubpictureState(TRUE, kFlush, nullptr), S_OK);
    dvd.info->GetCurrentSubpicture(&available, &current, &disabled);
    EXPECT_FALSE(disabled);
    EXPECT_TRUE(dvd.WaitForColour(EColour::White, 360, 500));
    EXPECT_EQ(dvd.control->SetSubpictureState(FALSE, kFlush, nullptr), S_OK);
    EXPECT_TRUE(WaitFor([&] { return dvd.ColourAt(360, 500) != EColour::White; }, 3000, 250));
}

TEST_F(DvdGraph, EndOfTheLastTitleCompletes)
{
    SKIP_WITHOUT_DVD();
    CDvdGraph dvd(Volume(L"good\\VIDEO_TS"));
    ASSERT_TRUE(dvd.Usable());
    ASSERT_TRUE(SUCCEEDED(dvd.mediaControl->Run()));
    ASSERT_TRUE(dvd.WaitForColour(EColour::Red));
    ASSERT_EQ(dvd.control->PlayChapterInTitle(2, 2, kFlush, nullptr), S_OK);
    EXPECT_TRUE(WaitFor([&] { return dvd.SawEvent(EC_COMPLETE); }, 10000));
}

// Each audio kind the sound disc carries plays through the title to its end,
// AC-3 changing from 5.1 to stereo at the chapter change; with a sound device
// the audio renderer is in the graph and keeps time.
TEST_F(DvdGraph, EveryAudioKindPlaysTheTitleToItsEnd)
{
    SKIP_WITHOUT_DVD();
    CDvdGraph dvd(Volume(L"sound\\VIDEO_TS"));
    ASSERT_TRUE(dvd.Usable());
    ExpectSoundAsTheSessionHasIt(dvd);
    ASSERT_TRUE(SUCCEEDED(dvd.mediaControl->Run()));
    ASSERT_TRUE(dvd.WaitForColour(EColour::Red));
    ULONG available = 0, current = 0;
    ASSERT_EQ(dvd.info->GetCurrentAudio(&available, &current), S_OK);
    EXPECT_GE(available, 2u); // AC-3 and LPCM; DTS where the host could make it
    for (ULONG stream = 0; stream < available; ++stream)
    {
        ASSERT_EQ(dvd.control->PlayTitle(1, kFlush, nullptr), S_OK) << stream;
        ASSERT_EQ(dvd.control->SelectAudioStream(stream, kFlush, nullptr), S_OK) << stream;
        EXPECT_TRUE(dvd.WaitForColour(EColour::Red)) << "stream " << stream;
        EXPECT_TRUE(dvd.WaitForColour(EColour::Blue)) << "stream " << stream;
        EXPECT_TRUE(WaitFor([&] { return dvd.SawEvent(EC_COMPLETE); }, 10000)) << "stream " << stream;
    }
}

TEST_F(DvdGraph, FoldersThatAreNotUsableVolumesFailCleanly)
{
    SKIP_WITHOUT_DVD();
    struct Case
    {
        const wchar_t* folder;
    } cases[] = {
        {L"good"}, // the volume is one level down: the caller retries there
        {L"plain"}, {L"bad-ifo\\VIDEO_TS"}, {L"bad-vob\\VIDEO_TS"}, {L"missing\\VIDEO_TS"},
    };
    for (const Case& c : cases)
    {
        CDvdGraph dvd(Volume(c.folder));
        EXPECT_EQ(dvd.result, S_FALSE) << c.folder;
        EXPECT_TRUE(dvd.status.bDvdVolInvalid) << c.folder;
        EXPECT_NE(dvd.videoWindowResult, S_OK) << c.folder;
        EXPECT_FALSE(dvd.Usable()) << c.folder;
        EXPECT_EQ(dvd.control, nullptr) << c.folder;
    }
}

namespace
{

struct SProcessCounts
{
    DWORD nHandles = 0;
    int nThreads = 0;
};

SProcessCounts CountsNow()
{
    SProcessCounts counts;
    ::GetProcessHandleCount(::GetCurrentProcess(), &counts.nHandles);
    const HANDLE hSnapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    THREADENTRY32 entry = {};
    entry.dwSize = sizeof(entry);
    for (BOOL bMore = ::Thread32First(hSnapshot, &entry); bMore; bMore = ::Thread32Next(hSnapshot, &entry))
    {
        if (entry.th32OwnerProcessID == ::GetCurrentProcessId())
            ++counts.nThreads;
    }
    ::CloseHandle(hSnapshot);
    return counts;
}

bool EveryHeapValid()
{
    HANDLE heaps[256] = {};
    const DWORD nHeaps = ::GetProcessHeaps(ARRAYSIZE(heaps), heaps);
    for (DWORD n = 0; n < nHeaps && n < ARRAYSIZE(heaps); ++n)
    {
        if (!::HeapValidate(heaps[n], 0, nullptr))
            return false;
    }
    return nHeaps > 0;
}

} // namespace

// Open, play and close the disc again and again: the threads, the handles
// and the heaps are as they were. The first round warms up what Wine makes
// once per process (the renderer's window thread, the sound device).
TEST_F(DvdGraph, OpenPlayCloseCyclesLeaveNothingBehind)
{
    SKIP_WITHOUT_DVD();
    const auto cycle = [] {
        CDvdGraph dvd(Volume(L"good\\VIDEO_TS"));
        ASSERT_TRUE(dvd.Usable());
        ASSERT_TRUE(SUCCEEDED(dvd.mediaControl->Run()));
        ASSERT_TRUE(dvd.WaitForColour(EColour::Red));
        ASSERT_EQ(dvd.control->PlayNextChapter(kFlush, nullptr), S_OK);
        ASSERT_TRUE(dvd.WaitForColour(EColour::Green));
    };
    cycle();
    ASSERT_TRUE(EveryHeapValid());
    const SProcessCounts before = CountsNow();

    const int kCycles = 5;
    for (int n = 0; n < kCycles; ++n)
    {
        cycle();
        if (HasFatalFailure())
            return;
    }
    EXPECT_TRUE(EveryHeapValid());
    // Threads of the closed graphs may take a moment to end.
    SProcessCounts after;
    WaitFor(
        [&] {
            after = CountsNow();
            return after.nThreads <= before.nThreads;
        },
        5000, 50);
    EXPECT_LE(after.nThreads, before.nThreads);
    // A leak of one handle a round shows as kCycles; a little slack for
    // what Wine caches.
    EXPECT_LE(after.nHandles, before.nHandles + 2) << "before " << before.nHandles;
}

TEST(DvdPack, MalformedPacksGiveOnlyTheWholePackets)
{
    // A pack header, then a video PES with a time stamp and 4 payload bytes.
    std::vector<uint8_t> pack = {0, 0, 1, 0xBA, 0x44, 0, 4, 0, 4, 1, 1, 0x89, 0xC3, 0xF8};
    const std::vector<uint8_t> pes = {0, 0, 1, 0xE0, 0, 12, 0x81, 0x80, 5, 0x21, 0, 1, 0, 1, 9, 8, 7, 6};
    pack.insert(pack.end(), pes.begin(), pes.end());

    SDvdPacket packets[4];
    ASSERT_EQ(SplitDvdPack(pack.data(), static_cast<int>(pack.size()), packets, 4), 1);
    EXPECT_EQ(packets[0].kind, SDvdPacket::Kind::Video);
    EXPECT_TRUE(packets[0].hasPts);
    EXPECT_EQ(packets[0].size, 4);
    EXPECT_EQ(packets[0].data[0], 9);

    struct Case
    {
        const char* what;
        size_t length;
        int expected;
    } cases[] = {
        {"cut inside the PES", pack.size() - 1, 0},
        {"cut inside the pack header", 10, 0},
        {"nothing", 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SplitDvdPack(pack.data(), static_cast<int>(c.length), packets, 4), c.expected) << c.what;

    // A header length running past the packet is skipped, not read.
    std::vector<uint8_t> bad = pack;
    bad[14 + 8] = 200;
    EXPECT_EQ(SplitDvdPack(bad.data(), static_cast<int>(bad.size()), packets, 4), 0);
}
