// Our DVD graph builder and navigator on DVD-Video folders authored at test
// time (tests/support/make-dvd.sh): the graph is built through COM as the
// player builds it, runs in Wine's filter graph and its pictures are read
// back from Wine's video renderer.
#include "platform/dvd/DvdDecoders.h"
#include "platform/dvd/DvdGraphBuilder.h"
#include "platform/dvd/DvdNavSession.h"
#include "tests/support/DvdAngleBlock.h"
#include "tests/support/DvdProgramCases.h"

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
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>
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
        std::vector<BYTE> image;
        if (!CurrentImage(image))
            return EColour::Other;
        const auto* header = reinterpret_cast<const BITMAPINFOHEADER*>(image.data());
        if (header->biBitCount != 32 || x >= header->biWidth || y >= std::abs(header->biHeight))
            return EColour::Other;
        const int row = header->biHeight > 0 ? header->biHeight - 1 - y : y;
        const BYTE* px = image.data() + header->biSize + (static_cast<size_t>(row) * header->biWidth + x) * 4;
        return Classify(px[2], px[1], px[0]);
    }

    // The renderer's picture as a packed bitmap; false when it has none.
    bool CurrentImage(std::vector<BYTE>& image)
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
        image.assign(sizeof(BITMAPINFOHEADER) + 720 * 576 * 4, 0);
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
        return SUCCEEDED(hr);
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

// Title 1 of this disc chooses its second audio stream, German in MPEG audio,
// in its pre-command, after a first in AC-3. Each is stream 0 of its coding,
// and the navigator used to take the first coding's. The stream goes by its
// place in the disc's list: that one is decoded, and the player is told so.
TEST_F(DvdGraph, TheDiscsOwnAudioChoicePlays)
{
    SKIP_WITHOUT_DVD();
    CDvdGraph dvd(Volume(L"german\\VIDEO_TS"));
    ASSERT_TRUE(dvd.Usable());
    ASSERT_TRUE(SUCCEEDED(dvd.mediaControl->Run()));
    ASSERT_TRUE(dvd.WaitForColour(EColour::Red));
    ULONG available = 0, current = 0;
    ASSERT_EQ(dvd.info->GetCurrentAudio(&available, &current), S_OK);
    EXPECT_EQ(available, 2u);
    EXPECT_EQ(current, 1u);
    LCID language = 0;
    ASSERT_EQ(dvd.info->GetAudioLanguage(current, &language), S_OK);
    EXPECT_EQ(PRIMARYLANGID(LANGIDFROMLCID(language)), LANG_GERMAN);
    long code = 0;
    LONG_PTR p1 = 0, p2 = 0, announced = -1;
    while (dvd.events->GetEvent(&code, &p1, &p2, 0) == S_OK)
    {
        dvd.events->FreeEventParams(code, p1, p2);
        if (code == EC_DVD_AUDIO_STREAM_CHANGE)
            announced = p1;
    }
    EXPECT_EQ(announced, 1);

    CDvdNavSession session;
    std::string error;
    ASSERT_TRUE(session.Open(Volume(L"german\\VIDEO_TS"), error)) << error;
    SDvdBlock block;
    SDvdState state;
    bool inTitle = false;
    for (int i = 0; i < 5000 && !inTitle; ++i)
    {
        ASSERT_TRUE(session.ReadBlock(block, state));
        inTitle = block.kind == SDvdBlock::Kind::Data && state.domain == EDvdDomain::Title;
    }
    ASSERT_TRUE(inTitle);
    EXPECT_EQ(state.audioCurrent, 1);
    SDvdPacket::Kind kind = SDvdPacket::Kind::Video;
    int physical = -1;
    ASSERT_TRUE(session.AudioStream(state.audioCurrent, kind, physical));
    EXPECT_EQ(kind, SDvdPacket::Kind::Mpeg);
    EXPECT_EQ(physical, 0);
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

// Reading runs ahead of the pictures for the sound's sake. Title 2 of this
// disc has no sound in its last second: paused in its last half second,
// reading goes on looking for sound up to the title's end, whose commands
// (its exit) wait until the pictures before them are shown. Meanwhile a
// command acts on the title on screen: the root menu shows the menu, the
// previous chapter plays that title's chapter before, and Play plays out the
// rest and stops, without starting the disc again.
TEST_F(DvdGraph, CommandsInATitlesLastHalfSecondActOnThatTitle)
{
    SKIP_WITHOUT_DVD();
    CDvdGraph dvd(Volume(L"quiet-end\\VIDEO_TS"));
    ASSERT_TRUE(dvd.Usable());
    ASSERT_TRUE(SUCCEEDED(dvd.mediaControl->Run()));
    ASSERT_TRUE(dvd.WaitForColour(EColour::Red));
    const auto pauseNearTheEnd = [&](const char* what) {
        dvd.mediaControl->Pause();
        ASSERT_EQ(dvd.control->PlayChapterInTitle(2, 2, kFlush, nullptr), S_OK) << what;
        DVD_HMSF_TIMECODE lastHalfSecond{0, 0, 3, 15}; // 3.6 s of 4
        ASSERT_EQ(dvd.control->PlayAtTime(&lastHalfSecond, kFlush, nullptr), S_OK) << what;
        ASSERT_TRUE(dvd.WaitForColour(EColour::Magenta)) << what;
        // Time for reading to get as far as it may: on a slow machine it
        // gets less far, which makes the case no harder.
        ::Sleep(1500);
        DVD_DOMAIN domain = DVD_DOMAIN_Stop;
        ASSERT_EQ(dvd.info->GetCurrentDomain(&domain), S_OK);
        EXPECT_EQ(domain, DVD_DOMAIN_Title) << what << ": the end was read before it was shown";
        dvd.SawEvent(0);
    };

    pauseNearTheEnd("the root menu");
    EXPECT_EQ(dvd.control->ShowMenu(DVD_MENU_Root, kFlush, nullptr), S_OK);
    EXPECT_TRUE(dvd.WaitForColour(EColour::Grey, 360, 450));
    DVD_DOMAIN domain = DVD_DOMAIN_Stop;
    dvd.info->GetCurrentDomain(&domain);
    EXPECT_EQ(domain, DVD_DOMAIN_VideoTitleSetMenu);

    pauseNearTheEnd("the previous chapter");
    EXPECT_EQ(dvd.control->PlayPrevChapter(kFlush, nullptr), S_OK);
    EXPECT_TRUE(dvd.WaitForColour(EColour::Yellow));
    EXPECT_EQ(dvd.Location().TitleNum, 2u);
    EXPECT_EQ(dvd.Location().ChapterNum, 1u);

    pauseNearTheEnd("Play");
    ASSERT_TRUE(SUCCEEDED(dvd.mediaControl->Run()));
    // The picture is not read from here on: that pauses and runs the graph.
    bool complete = false, restarted = false;
    WaitFor(
        [&] {
            long code = 0;
            LONG_PTR p1 = 0, p2 = 0;
            while (dvd.events->GetEvent(&code, &p1, &p2, 0) == S_OK)
            {
                complete = complete || code == EC_COMPLETE;
                restarted = restarted || (code == EC_DVD_TITLE_CHANGE && p1 != 2);
                dvd.events->FreeEventParams(code, p1, p2);
            }
            return complete;
        },
        10000);
    EXPECT_TRUE(complete);
    EXPECT_FALSE(restarted);
    dvd.info->GetCurrentDomain(&domain);
    EXPECT_EQ(domain, DVD_DOMAIN_Stop);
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

// The first title of the good disc carries one unbroken tone: played at
// normal speed from its start into its last chapter, nothing in between
// pausing the graph. Run by sound-check.sh, which records the session's
// sound device meanwhile and judges the recording.
TEST_F(DvdGraph, DISABLED_PlaysTheFirstTitleForTheSoundCheck)
{
    SKIP_WITHOUT_DVD();
    CDvdGraph dvd(Volume(L"good\\VIDEO_TS"));
    ASSERT_TRUE(dvd.Usable());
    ASSERT_NE(dvd.basicAudio, nullptr) << "no audio renderer: is there a sound device?";
    ASSERT_TRUE(SUCCEEDED(dvd.mediaControl->Run()));
    // The location is read without pausing, unlike the picture.
    const auto secondsIn = [&] {
        const DVD_PLAYBACK_LOCATION2 location = dvd.Location();
        return location.TitleNum == 1 ? location.TimeCode.bSeconds : 0;
    };
    EXPECT_TRUE(WaitFor([&] { return secondsIn() >= 5; }, 15000, 50));
    dvd.mediaControl->Stop();
}

// The graph stops a run by pausing it first, which notes how far the run
// had got. The next run's time starts from 0 again: its first picture is due
// at once, not as far into it as the run before lasted (some 9 s here), which
// a wait for it would take at least, however busy the machine.
TEST_F(DvdGraph, RunAfterStopShowsItsFirstPictureWithoutWaiting)
{
    SKIP_WITHOUT_DVD();
    CDvdGraph dvd(Volume(L"good\\VIDEO_TS"));
    ASSERT_TRUE(dvd.Usable());
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(SUCCEEDED(dvd.mediaControl->Run()));
    ASSERT_TRUE(WaitFor(
        [&] {
            const DVD_PLAYBACK_LOCATION2 location = dvd.Location();
            return location.TitleNum == 2 && location.ChapterNum == 2;
        },
        30000, 50));
    ::Sleep(1000);
    ASSERT_TRUE(SUCCEEDED(dvd.mediaControl->Stop()));
    const auto ran = std::chrono::steady_clock::now() - started;
    ASSERT_EQ(dvd.control->PlayChapterInTitle(1, 1, kFlush, nullptr), S_OK);
    const auto running = std::chrono::steady_clock::now();
    ASSERT_TRUE(SUCCEEDED(dvd.mediaControl->Run()));
    // Reading the picture waits for the renderer to hold one.
    EXPECT_TRUE(dvd.WaitForColour(EColour::Red, 360, 100, 60000));
    const auto waited = std::chrono::steady_clock::now() - running;
    using std::chrono::milliseconds;
    EXPECT_LT(std::chrono::duration_cast<milliseconds>(waited).count(),
              std::chrono::duration_cast<milliseconds>(ran).count() - 3000);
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

// --- Damaged and unusual volumes -------------------------------------------

namespace
{

// A copy of a fixture volume (the good one unless named) under a folder of
// its own, to damage; removed again at the end. Long paths are made through
// the "\\?\" form.
class CVolumeCopy
{
public:
    // depth folders of `name` below the temporary folder, then VIDEO_TS.
    explicit CVolumeCopy(const std::wstring& name, int depth = 1, const std::wstring& volume = L"good")
    {
        wchar_t temp[MAX_PATH] = {};
        ::GetTempPathW(MAX_PATH, temp);
        std::wstring folder = std::wstring(temp) + L"lumetra-dvd-" + std::to_wstring(::GetCurrentProcessId());
        m_folders.push_back(folder);
        for (int i = 0; i < depth; ++i)
        {
            folder += L"\\" + name;
            m_folders.push_back(folder);
        }
        m_folders.push_back(folder + L"\\VIDEO_TS");
        for (const std::wstring& f : m_folders)
            ::CreateDirectoryW(Long(f).c_str(), nullptr);
        path = m_folders.back();
        const std::wstring source = FixtureFolder() + L"\\" + volume + L"\\VIDEO_TS\\";
        WIN32_FIND_DATAW found{};
        const HANDLE find = ::FindFirstFileW((source + L"*").c_str(), &found);
        for (BOOL more = find != INVALID_HANDLE_VALUE; more; more = ::FindNextFileW(find, &found))
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                m_files.push_back(found.cFileName);
        if (find != INVALID_HANDLE_VALUE)
            ::FindClose(find);
        for (const std::wstring& file : m_files)
            ::CopyFileW((source + file).c_str(), Long(path + L"\\" + file).c_str(), FALSE);
    }

    ~CVolumeCopy()
    {
        for (const std::wstring& file : m_files)
            ::DeleteFileW(Long(path + L"\\" + file).c_str());
        for (auto it = m_folders.rbegin(); it != m_folders.rend(); ++it)
            ::RemoveDirectoryW(Long(*it).c_str());
    }

    std::vector<uint8_t> Read(const wchar_t* file) const { return ReadVolumeFile(Long(path + L"\\" + file)); }

    void Write(const wchar_t* file, const std::vector<uint8_t>& bytes) const
    {
        WriteVolumeFile(Long(path + L"\\" + file), bytes);
    }

    std::wstring path; // the VIDEO_TS folder

private:
    static std::wstring Long(const std::wstring& p) { return L"\\\\?\\" + p; }

    std::vector<std::wstring> m_folders;
    std::vector<std::wstring> m_files;
};

uint32_t Big32(const std::vector<uint8_t>& b, size_t at)
{
    return static_cast<uint32_t>(b[at]) << 24 | b[at + 1] << 16 | b[at + 2] << 8 | b[at + 3];
}

// Calls fn with the offset of every PES packet of a VOB (not the system
// header), pack by pack.
void ForEachPes(std::vector<uint8_t>& vob, const std::function<void(size_t)>& fn)
{
    for (size_t pack = 0; pack + 2048 <= vob.size(); pack += 2048)
    {
        if (Big32(vob, pack) != 0x1BA)
            continue;
        size_t at = pack + 14 + (vob[pack + 13] & 7);
        while (at + 6 <= pack + 2048 && vob[at] == 0 && vob[at + 1] == 0 && vob[at + 2] == 1)
        {
            const size_t length = static_cast<size_t>(vob[at + 4]) << 8 | vob[at + 5];
            if (vob[at + 3] != 0xBB)
                fn(at);
            at += 6 + length;
        }
    }
}

bool HasPts(const std::vector<uint8_t>& vob, size_t pes)
{
    const uint8_t id = vob[pes + 3];
    return (id == 0xE0 || id == 0xBD || (id >= 0xC0 && id <= 0xDF)) && pes + 14 <= vob.size() &&
           (vob[pes + 7] & 0x80) != 0;
}

int64_t ReadPts(const uint8_t* p)
{
    return (static_cast<int64_t>(p[0] >> 1) & 7) << 30 | static_cast<int64_t>(p[1]) << 22 |
           static_cast<int64_t>(p[2] >> 1) << 15 | static_cast<int64_t>(p[3]) << 7 | p[4] >> 1;
}

void WritePts(uint8_t* p, int64_t pts)
{
    p[0] = static_cast<uint8_t>((p[0] & 0xF1) | ((pts >> 29) & 0x0E));
    p[1] = static_cast<uint8_t>(pts >> 22);
    p[2] = static_cast<uint8_t>(((pts >> 14) & 0xFE) | 1);
    p[3] = static_cast<uint8_t>(pts >> 7);
    p[4] = static_cast<uint8_t>(((pts << 1) & 0xFE) | 1);
}

} // namespace

// Both copies damaged is not usable (FoldersThatAreNotUsableVolumesFailCleanly);
// here the title set's main copy is damaged where libdvdread used to free a
// table it never read, behind an intact backup: the open fails cleanly.
TEST_F(DvdGraph, DamagedTitleSetInformationFailsCleanly)
{
    SKIP_WITHOUT_DVD();
    CVolumeCopy copy(L"damaged-ifo");
    std::vector<uint8_t> ifo = copy.Read(L"VTS_01_0.IFO");
    ASSERT_GT(ifo.size(), 0xD4u);
    // The menus' first language unit: its chain table claims 8192 chains,
    // more than the file holds.
    const size_t menus = Big32(ifo, 0xD0) * 2048;
    ASSERT_LT(menus + 16, ifo.size());
    const size_t table = menus + Big32(ifo, menus + 12);
    ASSERT_LT(table + 2, ifo.size());
    ifo[table] = 0x20;
    ifo[table + 1] = 0x00;
    copy.Write(L"VTS_01_0.IFO", ifo);

    CDvdGraph dvd(copy.path);
    EXPECT_FALSE(dvd.Usable());
    EXPECT_TRUE(dvd.status.bDvdVolInvalid);
}

// The disc's first-play program jumps to title 99 of a disc with two:
// libdvdnav asserted on it. The jump fails instead, and playback stops with
// an error while the navigator still answers.
TEST_F(DvdGraph, FirstPlayJumpToAMissingTitleStopsCleanly)
{
    SKIP_WITHOUT_DVD();
    CVolumeCopy copy(L"missing-title");
    for (const wchar_t* file : {L"VIDEO_TS.IFO", L"VIDEO_TS.BUP"})
    {
        std::vector<uint8_t> ifo = copy.Read(file);
        ASSERT_GT(ifo.size(), 0x88u);
        // The first-play chain's first command, a jump to title 1:
        // 30 02 00 00 00 TT 00 00.
        const size_t chain = Big32(ifo, 0x84);
        ASSERT_LT(chain + 0xE6, ifo.size());
        const size_t command = chain + (ifo[chain + 0xE4] << 8 | ifo[chain + 0xE5]) + 8;
        ASSERT_LT(command + 8, ifo.size());
        ASSERT_EQ(Big32(ifo, command), 0x30020000u);
        ASSERT_EQ(ifo[command + 5], 1);
        ifo[command + 5] = 99;
        copy.Write(file, ifo);
    }

    CDvdGraph dvd(copy.path);
    ASSERT_TRUE(dvd.Usable());
    ASSERT_TRUE(SUCCEEDED(dvd.mediaControl->Run()));
    std::vector<long> seen;
    const auto saw = [&](long code) { return std::find(seen.begin(), seen.end(), code) != seen.end(); };
    EXPECT_TRUE(WaitFor(
        [&] {
            dvd.SawEvent(0, &seen);
            return saw(EC_DVD_PLAYBACK_STOPPED);
        },
        10000));
    EXPECT_TRUE(saw(EC_DVD_ERROR));
    DVD_DOMAIN domain = DVD_DOMAIN_Title;
    EXPECT_EQ(dvd.info->GetCurrentDomain(&domain), S_OK);
    std::vector<BYTE> image;
    EXPECT_FALSE(dvd.CurrentImage(image));
}

namespace
{

using Command = std::array<BYTE, 8>;

// Replaces a command in an information file and its backup.
void ReplaceCommand(const CVolumeCopy& copy, const wchar_t* name, bool videoManager, size_t chain, int list,
                    const Command& command)
{
    for (const wchar_t* extension : {L".IFO", L".BUP"})
    {
        const std::wstring file = std::wstring(name) + extension;
        std::vector<uint8_t> ifo = copy.Read(file.c_str());
        ASSERT_TRUE(ReplaceProgramCommand(ifo, videoManager, chain, list, 0, command)) << "no such command";
        copy.Write(file.c_str(), ifo);
    }
}

// Waits for playback to stop with an error while the navigator answers.
void ExpectStopWithError(CDvdGraph& dvd, const char* what)
{
    std::vector<long> seen;
    const auto saw = [&](long code) { return std::find(seen.begin(), seen.end(), code) != seen.end(); };
    EXPECT_TRUE(WaitFor(
        [&] {
            DVD_DOMAIN domain = DVD_DOMAIN_Title;
            EXPECT_EQ(dvd.info->GetCurrentDomain(&domain), S_OK) << what;
            dvd.SawEvent(0, &seen);
            return saw(EC_DVD_PLAYBACK_STOPPED);
        },
        10000))
        << what;
    EXPECT_TRUE(saw(EC_DVD_ERROR)) << what;
    DVD_DOMAIN domain = DVD_DOMAIN_Title;
    EXPECT_EQ(dvd.info->GetCurrentDomain(&domain), S_OK) << what;
}

} // namespace

// First-play programs that libdvdnav's machine cannot follow: it asserted on
// links to cell 0, to programs past the chain, to the cell before the first
// and to chain 0, and on links, jumps and calls from the wrong domain; it
// read the cells of the first-play chain, which has none, when its program
// ended without a jump; and it linked to the chain's start without end,
// holding the navigator. Each now stops playback with an error.
TEST_F(DvdGraph, FirstPlayProgramsTheMachineCannotFollowStopCleanly)
{
    SKIP_WITHOUT_DVD();
    const struct
    {
        const char* what;
        Command command;
    } cases[] = {
        {"a link to cell 0", {0x20, 0x07, 0, 0, 0, 0, 0, 0}},
        {"a link to program 5 of a chain of none", {0x20, 0x06, 0, 0, 0, 0, 0, 5}},
        {"a link to the cell before the first", {0x20, 0x01, 0, 0, 0, 0, 0, 0x03}},
        {"a link to the next chain, 0", {0x20, 0x01, 0, 0, 0, 0, 0, 0x0A}},
        {"a link to a part outside a title", {0x20, 0x05, 0, 0, 0, 0, 0, 1}},
        {"a jump to a title set's title from first play", {0x30, 0x03, 0, 0, 0, 1, 0, 0}},
        {"a call of a title set's menu from first play", {0x30, 0x08, 0, 0, 0, 0x83, 0, 0}},
        {"no jump from a chain without cells", {0x20, 0x01, 0, 0, 0, 0, 0, 0}},
        {"a link to the chain's own start, without end", {0x20, 0x01, 0, 0, 0, 0, 0, 0x09}},
    };
    for (const auto& c : cases)
    {
        CVolumeCopy copy(L"first-play");
        ReplaceCommand(copy, L"VIDEO_TS", true, 0, 0, c.command);
        CDvdGraph dvd(copy.path);
        ASSERT_TRUE(dvd.Usable()) << c.what;
        ASSERT_TRUE(SUCCEEDED(dvd.mediaControl->Run())) << c.what;
        ExpectStopWithError(dvd, c.what);
        std::vector<BYTE> image;
        EXPECT_FALSE(dvd.CurrentImage(image)) << c.what;
    }
}

// The first title's last command jumps to a title, which only first play and
// the manager's menus may do: the title plays, then playback stops with an
// error, and the user can still choose a title.
TEST_F(DvdGraph, TitleProgramJumpingFromTheWrongDomainStopsAfterTheTitle)
{
    SKIP_WITHOUT_DVD();
    CVolumeCopy copy(L"title-jump");
    ReplaceCommand(copy, L"VTS_01_0", false, 0, 1, {0x30, 0x02, 0, 0, 0, 1, 0, 0});
    CDvdGraph dvd(copy.path);
    ASSERT_TRUE(dvd.Usable());
    ASSERT_TRUE(SUCCEEDED(dvd.mediaControl->Run()));
    ASSERT_TRUE(dvd.WaitForColour(EColour::Red));
    ASSERT_EQ(dvd.control->PlayChapterInTitle(1, 3, kFlush, nullptr), S_OK);
    EXPECT_TRUE(dvd.WaitForColour(EColour::Blue));
    ExpectStopWithError(dvd, "the end of title 1");

    EXPECT_EQ(dvd.control->PlayTitle(2, kFlush, nullptr), S_OK);
    EXPECT_TRUE(dvd.WaitForColour(EColour::Yellow));
}

// A menu button whose command calls first play, which only a title may do:
// pressed, it stops playback with an error, and the navigator answers on.
TEST_F(DvdGraph, MenuButtonTheMachineCannotFollowStopsCleanly)
{
    SKIP_WITHOUT_DVD();
    CVolumeCopy copy(L"button-call");
    std::vector<uint8_t> menu = copy.Read(L"VTS_01_0.VOB");
    ASSERT_TRUE(SetButtonCommand(menu, 1, {0x30, 0x08, 0, 0, 0, 0, 0, 0}));
    copy.Write(L"VTS_01_0.VOB", menu);

    CDvdGraph dvd(copy.path);
    ASSERT_TRUE(dvd.Usable());
    ASSERT_TRUE(SUCCEEDED(dvd.mediaControl->Run()));
    ASSERT_TRUE(dvd.WaitForColour(EColour::Red));
    ASSERT_EQ(dvd.control->ShowMenu(DVD_MENU_Root, kFlush, nullptr), S_OK);
    ASSERT_TRUE(dvd.WaitForColour(EColour::Grey, 360, 450));
    ULONG buttons = 0, current = 0;
    ASSERT_TRUE(WaitFor([&] { return dvd.info->GetCurrentButton(&buttons, &current) == S_OK; }, 3000));
    dvd.SawEvent(0); // forget the menu's events
    EXPECT_EQ(dvd.control->SelectAndActivateButton(1), S_OK);
    ExpectStopWithError(dvd, "button 1");
}

// Title 1's last command links to its own last commands without end, which
// stops the machine with a fault once the title is shown. As after a normal
// end, Play, the seek of a player's stop and a title chosen start the disc
// anew, and the root menu shows the menu; a chapter step has no title to
// step in and is refused, never turned into a restart. A disc that stops
// before showing anything is not started again by a seek, so a looping
// player does not start it without end.
TEST_F(DvdGraph, DiscStoppedByAFaultPlaysAgain)
{
    SKIP_WITHOUT_DVD();
    CVolumeCopy copy(L"endless-link");
    ReplaceCommand(copy, L"VTS_01_0", false, 0, 1, {0x20, 0x01, 0, 0, 0, 0, 0, 0x0D});
    CDvdGraph dvd(copy.path);
    ASSERT_TRUE(dvd.Usable());
    ASSERT_TRUE(SUCCEEDED(dvd.mediaControl->Run()));
    DVD_HMSF_TIMECODE zero{};
    const struct
    {
        const char* what;
        std::function<HRESULT()> command;
        HRESULT result;
        EColour shows; // Other: the disc stays stopped
        int y;
    } cases[] = {
        {"Play",
         [&] {
             dvd.mediaControl->Pause();
             return dvd.mediaControl->Run();
         },
         S_OK, EColour::Red, 100},
        {"the seek of a player's stop", [&] { return dvd.control->PlayAtTime(&zero, kFlush, nullptr); }, S_OK,
         EColour::Red, 100},
        {"the root menu", [&] { return dvd.control->ShowMenu(DVD_MENU_Root, kFlush, nullptr); }, S_OK, EColour::Grey,
         450},
        {"the next chapter", [&] { return dvd.control->PlayNextChapter(kFlush, nullptr); }, VFW_E_DVD_INVALIDDOMAIN,
         EColour::Other, 0},
    };
    for (const auto& c : cases)
    {
        // A title chosen plays, on a stopped disc too.
        ASSERT_EQ(dvd.control->PlayChapterInTitle(1, 3, kFlush, nullptr), S_OK) << c.what;
        EXPECT_TRUE(dvd.WaitForColour(EColour::Blue)) << c.what;
        ExpectStopWithError(dvd, c.what);
        DVD_DOMAIN domain = DVD_DOMAIN_Title;
        EXPECT_EQ(dvd.info->GetCurrentDomain(&domain), S_OK);
        EXPECT_EQ(domain, DVD_DOMAIN_Stop) << c.what;
        EXPECT_EQ(c.command(), c.result) << c.what;
        if (c.shows != EColour::Other)
        {
            EXPECT_TRUE(dvd.WaitForColour(c.shows, 360, c.y)) << c.what;
            continue;
        }
        // Reading the picture would pause and run the graph: Play.
        ::Sleep(500);
        EXPECT_EQ(dvd.info->GetCurrentDomain(&domain), S_OK);
        EXPECT_EQ(domain, DVD_DOMAIN_Stop) << c.what;
    }

    // A first-play program the machine cannot follow stops it at once: the
    // seek does not start it again, a title chosen plays all the same.
    CVolumeCopy broken(L"first-play-fault");
    ReplaceCommand(broken, L"VIDEO_TS", true, 0, 0, {0x20, 0x07, 0, 0, 0, 0, 0, 0});
    CDvdGraph first(broken.path);
    ASSERT_TRUE(first.Usable());
    ASSERT_TRUE(SUCCEEDED(first.mediaControl->Run()));
    ExpectStopWithError(first, "first play");
    EXPECT_EQ(first.control->PlayAtTime(&zero, kFlush, nullptr), VFW_E_DVD_INVALIDDOMAIN);
    EXPECT_EQ(first.control->PlayTitle(1, kFlush, nullptr), S_OK);
    EXPECT_TRUE(first.WaitForColour(EColour::Red));
}

// libdvdread builds file names in buffers of MAX_PATH: a folder whose path
// leaves no room is refused before it is opened, one that fits plays, also
// when it names the VIDEO_TS folder itself.
TEST_F(DvdGraph, OverlongFolderPathIsRefused)
{
    SKIP_WITHOUT_DVD();
    {
        CVolumeCopy fits(L"f", 1);
        const std::wstring name(std::max<int>(1, 200 - static_cast<int>(fits.path.size())), L'a');
        CVolumeCopy copy(name, 1);
        ASSERT_LT(copy.path.size() + 22, static_cast<size_t>(MAX_PATH));
        CDvdGraph dvd(copy.path);
        ASSERT_TRUE(dvd.Usable()) << copy.path.size();
        ASSERT_TRUE(SUCCEEDED(dvd.mediaControl->Run()));
        EXPECT_TRUE(dvd.WaitForColour(EColour::Red));
    }
    for (int depth : {3, 5})
    {
        CVolumeCopy copy(std::wstring(80, L'b'), depth);
        ASSERT_GT(copy.path.size(), static_cast<size_t>(MAX_PATH));
        CDvdGraph dvd(copy.path);
        EXPECT_FALSE(dvd.Usable()) << copy.path.size();
        EXPECT_TRUE(dvd.status.bDvdVolInvalid);
    }
    // A VIDEO_TS folder given itself: libdvdread looks for its files from the
    // folder above, its backslash kept, so the names it builds are 9
    // characters shorter than the path given plus 22.
    const struct
    {
        size_t length; // of the path given
        bool backslash;
        bool plays;
    } videoTs[] = {
        {243, false, true}, // the longest name: 243 - 8 + 22 = 257 characters
        {244, true, true},  // 244 - 9 + 22 = 257
        {246, true, true},  // 259, the longest a Windows path may be
        {247, true, false}, // 260: no room
    };
    const size_t base = CVolumeCopy(L"p", 1).path.size() - 1; // without the folder's name
    for (const auto& c : videoTs)
    {
        CVolumeCopy copy(std::wstring(c.length - base - (c.backslash ? 1 : 0), L'c'), 1);
        const std::wstring path = copy.path + (c.backslash ? L"\\" : L"");
        ASSERT_EQ(path.size(), c.length);
        CDvdGraph dvd(path);
        EXPECT_EQ(dvd.Usable(), c.plays) << c.length;
        if (c.plays && dvd.Usable())
        {
            ASSERT_TRUE(SUCCEEDED(dvd.mediaControl->Run()));
            EXPECT_TRUE(dvd.WaitForColour(EColour::Red)) << c.length;
        }
    }
}

// One picture's time stamp two hours ahead: the renderer would wait for it
// and the picture stand still. Playback goes on through the chapters.
TEST_F(DvdGraph, DamagedTimeStampDoesNotStopThePicture)
{
    SKIP_WITHOUT_DVD();
    CVolumeCopy copy(L"damaged-pts");
    std::vector<uint8_t> vob = copy.Read(L"VTS_01_1.VOB");
    int64_t first = -1;
    bool damaged = false;
    ForEachPes(vob, [&](size_t at) {
        if (damaged || vob[at + 3] != 0xE0 || !HasPts(vob, at))
            return;
        const int64_t pts = ReadPts(&vob[at + 9]);
        if (first < 0)
            first = pts;
        else if (pts - first >= 90000) // a second into the red chapter
        {
            WritePts(&vob[at + 9], pts + 2LL * 3600 * 90000);
            damaged = true;
        }
    });
    ASSERT_TRUE(damaged);
    copy.Write(L"VTS_01_1.VOB", vob);

    CDvdGraph dvd(copy.path);
    ASSERT_TRUE(dvd.Usable());
    ASSERT_TRUE(SUCCEEDED(dvd.mediaControl->Run()));
    EXPECT_TRUE(dvd.WaitForColour(EColour::Red));
    EXPECT_TRUE(dvd.WaitForColour(EColour::Green));
    EXPECT_TRUE(dvd.WaitForColour(EColour::Blue));
}

// One navigation pack a second into the red chapter says what a damaged disc
// may say: the navigator read past a cache that was never allocated (a VOBU
// end of 0x3FFFFFFF), froze the picture (an end time an hour late), or put
// the title an hour on. Each plays on through the next chapters, its time
// within the title's six seconds.
TEST_F(DvdGraph, LyingNavigationPackPlaysOn)
{
    SKIP_WITHOUT_DVD();
    using namespace NavPack;
    const uint32_t hour = 3600 * 90000;
    const struct
    {
        const char* what;
        size_t field;
        uint32_t (*value)(uint32_t old);
    } cases[] = {
        {"a VOBU end of 0x3FFFFFFF", kVobuEnd, [](uint32_t) { return 0x3FFFFFFFu; }},
        {"an end time an hour late", kVobuEndPtm, [](uint32_t old) { return old + hour; }},
        {"a start time an hour late", kVobuStartPtm, [](uint32_t old) { return old + hour; }},
        {"a cell time an hour on", kCellTime, [](uint32_t old) { return old + 0x01000000; }},
        {"the pack's own address past the disc", kDsiLbn, [](uint32_t) { return 0xFFFFFFFFu; }},
        {"the next VOBU the pack itself", kNextVobu, [](uint32_t) { return 0u; }},
        {"the next VOBU past the disc", kNextVobu, [](uint32_t) { return 0x3FFFFFFEu; }},
        {"an interleaved unit's end in a cell in one piece", kSeamlessCategory,
         [](uint32_t) { return 0x50000000u | 0x0000FFFFu; }},
    };
    for (const auto& c : cases)
    {
        CVolumeCopy copy(L"lying-pack");
        std::vector<uint8_t> vob = copy.Read(L"VTS_01_1.VOB");
        const std::vector<size_t> packs = FindNavigationPacks(vob);
        ASSERT_GT(packs.size(), 3u);
        const size_t at = packs[2] + c.field;
        IfoPut32(vob, at, c.value(IfoBig32(vob, at)));
        copy.Write(L"VTS_01_1.VOB", vob);

        CDvdGraph dvd(copy.path);
        ASSERT_TRUE(dvd.Usable()) << c.what;
        ASSERT_TRUE(SUCCEEDED(dvd.mediaControl->Run())) << c.what;
        int latest = 0;
        const auto showsInTime = [&](EColour colour) {
            return WaitFor(
                [&] {
                    const DVD_PLAYBACK_LOCATION2 location = dvd.Location();
                    if (location.TitleNum == 1)
                        latest = std::max(latest, location.TimeCode.bHours * 3600 + location.TimeCode.bMinutes * 60 +
                                                      location.TimeCode.bSeconds);
                    return dvd.ColourAt(360, 100) == colour;
                },
                6000, 250);
        };
        EXPECT_TRUE(showsInTime(EColour::Red)) << c.what;
        EXPECT_TRUE(showsInTime(EColour::Green)) << c.what;
        EXPECT_TRUE(showsInTime(EColour::Blue)) << c.what;
        EXPECT_LE(latest, 6) << c.what;
    }
}

namespace
{

char ColourLetter(EColour colour)
{
    return "RGBYMAWo"[static_cast<int>(colour)];
}

// The colours shown until `last` is, each change once, as letters; pictures
// that cannot be read are left out. Looks often: a stretch of the wrong
// colour lasts an interleaved unit.
std::string ColoursUntil(CDvdGraph& dvd, EColour last, int timeoutMs)
{
    std::string seen;
    WaitFor(
        [&] {
            const EColour colour = dvd.ColourAt(360, 100);
            if (colour != EColour::Other && (seen.empty() || seen.back() != ColourLetter(colour)))
                seen += ColourLetter(colour);
            return colour == last;
        },
        timeoutMs, 100);
    return seen;
}

int TitleSeconds(CDvdGraph& dvd)
{
    const DVD_HMSF_TIMECODE time = dvd.Location().TimeCode;
    return time.bHours * 3600 + time.bMinutes * 60 + time.bSeconds;
}

// The angles disc with red, green and blue made a three-angle block:
// interleaved in units of two VOBUs, or with vobusPerUnit 0 stored one angle
// after another. damage may zero VOBUs of it first (angle, then the VOBU's
// place in that angle).
struct SAngleDisc
{
    std::unique_ptr<CVolumeCopy> copy;
    SAngleLayout layout;
};

void MakeAngleDisc(SAngleDisc& disc, const wchar_t* name, int vobusPerUnit,
                   const std::vector<std::pair<int, size_t>>& damage = {})
{
    disc.copy = std::make_unique<CVolumeCopy>(name, 1, L"angles");
    const CVolumeCopy& copy = *disc.copy;
    SAngleVolume volume{copy.Read(L"VIDEO_TS.IFO"), copy.Read(L"VTS_01_0.IFO"), copy.Read(L"VTS_01_1.VOB")};
    std::string error;
    ASSERT_TRUE(MakeAngleBlock(volume, 2, 3, vobusPerUnit, disc.layout, error)) << error;
    const std::vector<size_t> packs = FindNavigationPacks(volume.titles);
    for (const auto& [angle, place] : damage)
    {
        ASSERT_LT(place, disc.layout.vobus[angle].size());
        const size_t first = static_cast<size_t>(disc.layout.vobus[angle][place]) * 2048;
        const auto next = std::upper_bound(packs.begin(), packs.end(), first);
        const size_t end = next != packs.end() ? *next : volume.titles.size();
        std::fill(volume.titles.begin() + static_cast<ptrdiff_t>(first),
                  volume.titles.begin() + static_cast<ptrdiff_t>(end), uint8_t{0});
    }
    for (const wchar_t* file : {L"VIDEO_TS.IFO", L"VIDEO_TS.BUP"})
        copy.Write(file, volume.manager);
    for (const wchar_t* file : {L"VTS_01_0.IFO", L"VTS_01_0.BUP"})
        copy.Write(file, volume.titleSet);
    copy.Write(L"VTS_01_1.VOB", volume.titles);
}

} // namespace

// Red, green and blue made one angle block of the title's second chapter,
// between yellow and magenta. An angle chosen before the block, as it begins
// or inside it shows from the next interleaved unit on, steadily to the
// block's end, and never another angle's units or the first angle's again;
// without a change the block shows angle 1.
TEST_F(DvdGraph, AngleBlockShowsTheChosenAngleToItsEnd)
{
    SKIP_WITHOUT_DVD();
    SAngleDisc disc;
    ASSERT_NO_FATAL_FAILURE(MakeAngleDisc(disc, L"angles", 2));
    const CVolumeCopy& copy = *disc.copy;

    enum class EWhen
    {
        Never,
        BeforeTheBlock, // while yellow shows
        AsItBegins,     // once red shows
        InsideIt,       // two seconds into the block
    };
    const struct
    {
        ULONG angle;
        EWhen when;
        const char* expected; // the colours shown, each change once
    } cases[] = {
        {1, EWhen::Never, "YRM"},     {2, EWhen::BeforeTheBlock, "YGM"}, {3, EWhen::AsItBegins, "YRBM"},
        {2, EWhen::InsideIt, "YRGM"}, {3, EWhen::InsideIt, "YRBM"},
    };
    for (const auto& c : cases)
    {
        const std::string what = "angle " + std::to_string(c.angle) + " case " + c.expected;
        CDvdGraph dvd(copy.path);
        ASSERT_TRUE(dvd.Usable()) << what;
        ASSERT_TRUE(SUCCEEDED(dvd.mediaControl->Run())) << what;
        std::string seen;
        if (c.when != EWhen::Never)
        {
            seen = ColoursUntil(dvd, c.when == EWhen::BeforeTheBlock ? EColour::Yellow : EColour::Red, 10000);
            if (c.when == EWhen::InsideIt)
            {
                EXPECT_TRUE(WaitFor([&] { return TitleSeconds(dvd) >= 4; }, 10000)) << what;
            }
            ASSERT_EQ(dvd.control->SelectAngle(c.angle, kFlush, nullptr), S_OK) << what;
            ULONG angles = 0, current = 0;
            EXPECT_EQ(dvd.info->GetCurrentAngle(&angles, &current), S_OK) << what;
            EXPECT_EQ(angles, 3u) << what;
            EXPECT_EQ(current, c.angle) << what;
        }
        std::string rest = ColoursUntil(dvd, EColour::Magenta, 20000);
        if (!seen.empty() && !rest.empty() && rest.front() == seen.back())
            rest.erase(0, 1);
        std::string shown = seen + rest;
        // A loaded machine may make the change only once the block began.
        if (c.when == EWhen::BeforeTheBlock && shown.size() == 4 && shown[1] == 'R')
            shown.erase(1, 1);
        EXPECT_EQ(shown, c.expected) << what;
    }
}

// Title 1 lies in the first of six title sets, title 2 in the second, and
// first play walks through every title set's menu before title 1 plays: the
// walk plays. Made to walk round without end, it stops with an error.
TEST_F(DvdGraph, FirstPlayWalkingThroughEveryTitleSetPlays)
{
    SKIP_WITHOUT_DVD();
    {
        CDvdGraph dvd(Volume(L"sets\\VIDEO_TS"));
        ASSERT_TRUE(dvd.Usable());
        ASSERT_TRUE(SUCCEEDED(dvd.mediaControl->Run()));
        EXPECT_TRUE(dvd.WaitForColour(EColour::Red));
        EXPECT_EQ(dvd.Location().TitleNum, 1u);
        std::vector<long> seen;
        dvd.SawEvent(0, &seen);
        EXPECT_EQ(std::find(seen.begin(), seen.end(), EC_DVD_ERROR), seen.end());
    }
    // The manager's menu counts its visits to each title set; where it would
    // play title 1 after the sixth, it starts the count again and goes back
    // to the first title set.
    CVolumeCopy copy(L"endless-walk", 1, L"sets");
    for (const wchar_t* file : {L"VIDEO_TS.IFO", L"VIDEO_TS.BUP"})
    {
        std::vector<uint8_t> ifo = copy.Read(file);
        ASSERT_TRUE(ReplaceProgramCommand(ifo, true, 1, 0, 14, {0x71, 0, 0, 0, 0, 0, 0, 0})); // g0 = 0
        ASSERT_TRUE(ReplaceProgramCommand(ifo, true, 1, 0, 15, {0x30, 0x06, 0, 1, 1, 0x83, 0, 0}));
        copy.Write(file, ifo);
    }
    CDvdGraph dvd(copy.path);
    ASSERT_TRUE(dvd.Usable());
    ASSERT_TRUE(SUCCEEDED(dvd.mediaControl->Run()));
    ExpectStopWithError(dvd, "a walk through the title sets without end");
}

namespace
{

enum class EUnreadable
{
    Zeroed,    // reads back as zeros
    VideoPack, // the video pack after it in its place
    Cut,       // the VOB ends halfway into its VOBU: reads past it fail
};

} // namespace

// A navigation pack of title 1 that cannot be read, as a scratched disc reads
// back, the first or one two seconds in: its VOBU is passed over and title 1
// plays on with its next VOBU, through its chapters, then title 2 plays. Cut
// off, title 1 ends where its VOB does and title 2, in a title set of its
// own, plays; what could be read before the cut shows.
TEST_F(DvdGraph, UnreadableNavigationPackIsPassedOver)
{
    SKIP_WITHOUT_DVD();
    const struct
    {
        const char* what;
        EUnreadable damage;
        size_t pack;
        const char* expected; // the colours shown, each change once
        // Also right: the half of a VOBU before a cut holds a picture or
        // not, as far as the decoder got before the title changed.
        const char* alsoRight;
    } cases[] = {
        {"the first pack zeroed", EUnreadable::Zeroed, 0, "RGBY", nullptr},
        {"a pack two seconds in zeroed", EUnreadable::Zeroed, 5, "RGBY", nullptr},
        {"the first pack a video pack", EUnreadable::VideoPack, 0, "RGBY", nullptr},
        {"a pack two seconds in a video pack", EUnreadable::VideoPack, 5, "RGBY", nullptr},
        {"the VOB cut in its first VOBU", EUnreadable::Cut, 0, "Y", "RY"},
        {"the VOB cut two seconds in", EUnreadable::Cut, 5, "RGY", nullptr}, // green up to the cut
    };
    for (const auto& c : cases)
    {
        CVolumeCopy copy(L"unreadable", 1, L"sets");
        std::vector<uint8_t> vob = copy.Read(L"VTS_01_1.VOB");
        const std::vector<size_t> packs = FindNavigationPacks(vob);
        ASSERT_GT(packs.size(), c.pack + 1) << c.what;
        const auto pack = vob.begin() + static_cast<ptrdiff_t>(packs[c.pack]);
        switch (c.damage)
        {
        case EUnreadable::Zeroed:
            std::fill(pack, pack + 2048, uint8_t{0});
            break;
        case EUnreadable::VideoPack:
            std::copy(pack + 2048, pack + 4096, pack);
            break;
        case EUnreadable::Cut:
            vob.resize((packs[c.pack] + packs[c.pack + 1]) / 2 / 2048 * 2048);
            break;
        }
        copy.Write(L"VTS_01_1.VOB", vob);

        CDvdGraph dvd(copy.path);
        ASSERT_TRUE(dvd.Usable()) << c.what;
        ASSERT_TRUE(SUCCEEDED(dvd.mediaControl->Run())) << c.what;
        const std::string colours = ColoursUntil(dvd, EColour::Yellow, 20000);
        if (!c.alsoRight || colours != c.alsoRight)
        {
            EXPECT_EQ(colours, c.expected) << c.what;
        }
        EXPECT_EQ(dvd.Location().TitleNum, 2u) << c.what;
        std::vector<long> seen;
        dvd.SawEvent(0, &seen);
        EXPECT_EQ(std::find(seen.begin(), seen.end(), EC_DVD_ERROR), seen.end()) << c.what;
    }
}

// Numbers outside what the disc has are refused: stream 0xFFFFFFFF is not
// stream -1, and a menu declaring 60 buttons has a table of 36.
TEST_F(DvdGraph, NumbersBeyondTheDiscsTablesAreRefused)
{
    SKIP_WITHOUT_DVD();
    CVolumeCopy copy(L"buttons");
    std::vector<uint8_t> menu = copy.Read(L"VTS_01_0.VOB");
    int navigationPacks = 0;
    for (size_t pack = 0; pack + 2048 <= menu.size(); pack += 2048)
    {
        // The PCI follows the system header and its private-stream header.
        if (Big32(menu, pack + 38) == 0x1BF && menu[pack + 44] == 0)
        {
            menu[pack + 45 + 113] = 60;
            ++navigationPacks;
        }
    }
    ASSERT_GT(navigationPacks, 0);
    copy.Write(L"VTS_01_0.VOB", menu);

    CDvdGraph dvd(copy.path);
    ASSERT_TRUE(dvd.Usable());
    ASSERT_TRUE(SUCCEEDED(dvd.mediaControl->Run()));
    ASSERT_TRUE(dvd.WaitForColour(EColour::Red));

    const ULONG beyond = 0xFFFFFFFF;
    LCID language = 0;
    EXPECT_EQ(dvd.control->SelectAudioStream(beyond, kFlush, nullptr), E_INVALIDARG);
    EXPECT_EQ(dvd.control->SelectSubpictureStream(beyond, kFlush, nullptr), E_INVALIDARG);
    EXPECT_EQ(dvd.info->GetAudioLanguage(beyond, &language), E_INVALIDARG);
    EXPECT_EQ(dvd.info->GetSubpictureLanguage(beyond, &language), E_INVALIDARG);

    ASSERT_EQ(dvd.control->ShowMenu(DVD_MENU_Root, kFlush, nullptr), S_OK);
    ASSERT_TRUE(dvd.WaitForColour(EColour::Grey, 360, 450));
    ULONG buttons = 0, current = 0;
    ASSERT_TRUE(WaitFor([&] { return dvd.info->GetCurrentButton(&buttons, &current) == S_OK; }, 3000));
    EXPECT_LE(buttons, 36u);
    RECT rect{};
    EXPECT_EQ(dvd.info->GetButtonRect(1, &rect), S_OK);
    EXPECT_EQ(rect.left, 100);
    for (ULONG button : {37ul, 40ul, 60ul})
        EXPECT_EQ(dvd.info->GetButtonRect(button, &rect), VFW_E_DVD_NO_BUTTON) << button;
}

// The navigator tells the rate it changes by itself, so the owner's copy
// stays true: a menu plays at normal speed, and so does the start of a title
// reached backwards.
TEST_F(DvdGraph, RateChangesOfTheNavigatorAreAnnounced)
{
    SKIP_WITHOUT_DVD();
    CDvdGraph dvd(Volume(L"good\\VIDEO_TS"));
    ASSERT_TRUE(dvd.Usable());
    ASSERT_TRUE(SUCCEEDED(dvd.mediaControl->Run()));
    ASSERT_TRUE(dvd.WaitForColour(EColour::Red));
    const auto sawNormalRate = [&] {
        long code = 0;
        LONG_PTR p1 = 0, p2 = 0;
        bool found = false;
        while (dvd.events->GetEvent(&code, &p1, &p2, 0) == S_OK)
        {
            dvd.events->FreeEventParams(code, p1, p2);
            found = found || (code == EC_DVD_PLAYBACK_RATE_CHANGE && p1 == 10000);
        }
        return found;
    };

    ASSERT_EQ(dvd.control->PlayForwards(2.0, kFlush, nullptr), S_OK);
    sawNormalRate();
    ASSERT_EQ(dvd.control->ShowMenu(DVD_MENU_Root, kFlush, nullptr), S_OK);
    EXPECT_TRUE(WaitFor(sawNormalRate, 3000));

    ASSERT_EQ(dvd.control->PlayChapterInTitle(1, 2, kFlush, nullptr), S_OK);
    ASSERT_TRUE(dvd.WaitForColour(EColour::Green));
    sawNormalRate();
    ASSERT_EQ(dvd.control->PlayBackwards(4.0, kFlush, nullptr), S_OK);
    EXPECT_TRUE(WaitFor(sawNormalRate, 15000));
}

namespace
{

enum class EDamage
{
    PesHeaders,    // length, flag and header-length bytes
    AudioFormat,   // AC-3 packets relabelled as LPCM, DTS or another stream
    AudioChannels, // the channel layout of AC-3 frames changes midway
    TimeStamps,    // stamps jump ahead, back and to zero
    Information,   // bytes of the title set's information file, backup too
};

// Damages the good volume's copy as `damage` says, drawn from `random`.
void Damage(const CVolumeCopy& copy, EDamage damage, std::mt19937& random)
{
    if (damage == EDamage::Information)
    {
        for (const wchar_t* file : {L"VTS_01_0.IFO", L"VTS_01_0.BUP"})
        {
            std::vector<uint8_t> ifo = copy.Read(file);
            for (int i = 0; i < 40 && !ifo.empty(); ++i)
                ifo[random() % ifo.size()] = static_cast<uint8_t>(random());
            copy.Write(file, ifo);
        }
        return;
    }
    std::vector<uint8_t> vob = copy.Read(L"VTS_01_1.VOB");
    std::vector<size_t> packets;
    ForEachPes(vob, [&](size_t at) { packets.push_back(at); });
    const size_t from = packets.size() / 4;
    const size_t to = packets.size() / 2;
    switch (damage)
    {
    case EDamage::PesHeaders:
        for (int i = 0; i < 30; ++i)
            vob[packets[random() % packets.size()] + 4 + random() % 5] = static_cast<uint8_t>(random());
        break;
    case EDamage::AudioFormat:
    {
        const uint8_t label[] = {0xA0, 0x88, 0x81};
        const uint8_t to_ = label[random() % 3];
        for (size_t i = from; i < to; ++i)
        {
            const size_t at = packets[i];
            const size_t payload = at + 9 + vob[at + 8];
            if (vob[at + 3] == 0xBD && payload < vob.size() && vob[payload] == 0x80)
                vob[payload] = to_;
        }
        break;
    }
    case EDamage::AudioChannels:
        for (size_t i = from; i < to; ++i)
        {
            const size_t at = packets[i];
            const size_t end = std::min(vob.size(), at + 6 + (static_cast<size_t>(vob[at + 4]) << 8 | vob[at + 5]));
            for (size_t p = at + 9; vob[at + 3] == 0xBD && p + 7 < end; ++p)
                if (vob[p] == 0x0B && vob[p + 1] == 0x77)
                    vob[p + 6] = static_cast<uint8_t>((vob[p + 6] & 0x1F) | (random() % 8) << 5);
        }
        break;
    case EDamage::TimeStamps:
    {
        const int64_t jumps[] = {90000, -90000, 600LL * 90000, 2LL * 3600 * 90000, -(1LL << 32)};
        for (int i = 0; i < 8; ++i)
        {
            const size_t at = packets[random() % packets.size()];
            if (HasPts(vob, at))
                WritePts(&vob[at + 9], std::max<int64_t>(0, ReadPts(&vob[at + 9]) + jumps[random() % 5]));
        }
        break;
    }
    case EDamage::Information:
        break;
    }
    copy.Write(L"VTS_01_1.VOB", vob);
}

} // namespace

// Damaged packets and information files, drawn from fixed seeds: no crash,
// no hang; each volume plays (pictures arrive) or fails cleanly (refused at
// the open, or an error or end event).
TEST_F(DvdGraph, DamagedVolumesPlayOrFailCleanly)
{
    SKIP_WITHOUT_DVD();
    const EDamage damages[] = {EDamage::PesHeaders, EDamage::AudioFormat, EDamage::AudioChannels, EDamage::TimeStamps,
                               EDamage::Information};
    const int kSeeds = 3;
    for (EDamage damage : damages)
    {
        for (int seed = 1; seed <= kSeeds; ++seed)
        {
            const std::string what =
                "damage " + std::to_string(static_cast<int>(damage)) + " seed " + std::to_string(seed);
            const auto start = std::chrono::steady_clock::now();
            {
                std::mt19937 random(static_cast<unsigned>(seed * 7919 + static_cast<int>(damage)));
                CVolumeCopy copy(L"mutated");
                Damage(copy, damage, random);
                CDvdGraph dvd(copy.path);
                if (!dvd.Usable())
                {
                    EXPECT_EQ(dvd.control, nullptr) << what;
                    continue;
                }
                ASSERT_TRUE(SUCCEEDED(dvd.mediaControl->Run())) << what;
                std::vector<long> seen;
                bool ended = false;
                bool pictures = false;
                WaitFor(
                    [&] {
                        dvd.SawEvent(0, &seen);
                        for (long code : seen)
                            ended = ended || code == EC_DVD_ERROR || code == EC_COMPLETE || code == EC_ERRORABORT ||
                                    code == EC_DVD_PLAYBACK_STOPPED;
                        std::vector<BYTE> image;
                        pictures = pictures || dvd.CurrentImage(image);
                        return ended || pictures;
                    },
                    10000, 250);
                EXPECT_TRUE(ended || pictures) << what;
                // The navigator still answers while it plays on.
                DVD_DOMAIN domain = DVD_DOMAIN_Stop;
                EXPECT_EQ(dvd.info->GetCurrentDomain(&domain), S_OK) << what;
                dvd.control->PlayChapterInTitle(1, 2, kFlush, nullptr);
                ::Sleep(500);
            }
            const auto elapsed = std::chrono::steady_clock::now() - start;
            EXPECT_LT(elapsed, std::chrono::seconds(40)) << what;
        }
    }
}

namespace
{

// The case program, built next to this one.
std::wstring ProgramCaseRunner()
{
    wchar_t self[MAX_PATH] = {};
    const DWORD length = ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    const std::wstring path(self, length);
    return path.substr(0, path.find_last_of(L'\\') + 1) + L"dvd_program_case.exe";
}

} // namespace

// Damaged programs (commands, command tables, program and cell maps, menu
// buttons) and navigation packs (addresses, search pointers, times, angle
// information) from fixed seeds, each volume played in a process of its own
// as the player drives it: it plays on, is refused or fails cleanly; none
// aborts, crashes, hangs or freezes. bench/dvd-programs.sh runs hundreds.
TEST_F(DvdGraph, DamagedProgramsPlayOrFailCleanly)
{
    SKIP_WITHOUT_DVD();
    const std::wstring runner = ProgramCaseRunner();
    ASSERT_NE(::GetFileAttributesW(runner.c_str()), INVALID_FILE_ATTRIBUTES) << "dvd_program_case.exe is not built";
    const struct
    {
        EProgramDamage damage;
        unsigned seed;
    } cases[] = {
        // Seeds that aborted, crashed or hung the player before, and some that play or are refused.
        {EProgramDamage::Commands, 16},
        {EProgramDamage::Commands, 86},
        {EProgramDamage::CommandBytes, 97},
        {EProgramDamage::CommandBytes, 187},
        {EProgramDamage::CommandHeaders, 3},
        {EProgramDamage::ProgramMaps, 4},
        {EProgramDamage::ProgramMaps, 164},
        {EProgramDamage::Buttons, 10},
        {EProgramDamage::Buttons, 60},
        {EProgramDamage::Buttons, 160},
        // Packs that crashed the player (a VOBU end past the cache it could
        // allocate) or froze its picture (lying times, a pointer back), and
        // one that plays.
        {EProgramDamage::PackAddresses, 85},
        {EProgramDamage::PackAddresses, 97},
        {EProgramDamage::PackTimes, 3},
        {EProgramDamage::PackTimes, 19},
        {EProgramDamage::SearchPointers, 110},
        {EProgramDamage::AngleInformation, 4},
    };
    constexpr size_t kCases = sizeof(cases) / sizeof(cases[0]);
    SProgramCaseResult results[kCases];
    std::atomic<size_t> next{0};
    const auto work = [&] {
        for (size_t n = next++; n < kCases; n = next++)
        {
            CVolumeCopy copy(L"programs-" + std::to_wstring(n));
            std::mt19937 random(cases[n].seed);
            DamagePrograms(copy.path, cases[n].damage, random);
            results[n] = RunProgramCase(runner, copy.path);
        }
    };
    // A few at once: each case plays for some seconds.
    std::vector<std::thread> workers;
    for (int i = 0; i < 4; ++i)
        workers.emplace_back(work);
    for (std::thread& worker : workers)
        worker.join();

    int played = 0;
    for (size_t n = 0; n < kCases; ++n)
    {
        EXPECT_FALSE(IsBadProgramOutcome(results[n].outcome))
            << ProgramDamageName(cases[n].damage) << " seed " << cases[n].seed << ": "
            << ProgramOutcomeName(results[n].outcome) << "\n"
            << results[n].output;
        played += results[n].outcome == EProgramOutcome::Plays;
        // Under Wine's heap checks its complaints about a case go where the
        // checking script reads them.
        const std::string& output = results[n].output;
        if (output.find("err:heap") != std::string::npos || output.find("warn:heap") != std::string::npos)
            std::fprintf(stderr, "%s\n", output.c_str());
    }
    EXPECT_GT(played, 0);
}

// --- A drive that takes its time over damage --------------------------------

namespace
{

// The good disc's folder on a drive whose reads of damaged sectors wait,
// then fail (tests/support/dead-drive.sh slow).
std::wstring SlowDrive()
{
    wchar_t folder[MAX_PATH] = {};
    const DWORD length = ::GetEnvironmentVariableW(L"LUMETRA_SLOW_DRIVE", folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH ||
        ::GetFileAttributesW((std::wstring(folder) + L"\\.reads").c_str()) == INVALID_FILE_ATTRIBUTES)
        return std::wstring();
    return folder;
}

// How the drive fared since it was damaged: failing reads begun and
// answered, and the sectors each asked for.
struct SSlowReads
{
    int started = 0;
    int finished = 0;
    std::vector<std::pair<long, long>> failed;
};

bool ReadSlowReads(const std::wstring& drive, SSlowReads& reads)
{
    const std::vector<BYTE> bytes = ReadVolumeFile(drive + L"\\.reads");
    const std::string text(bytes.begin(), bytes.end());
    size_t at = 0;
    if (std::sscanf(text.c_str(), "%d %d", &reads.started, &reads.finished) != 2)
        return false;
    reads.failed.clear();
    while ((at = text.find('\n', at)) != std::string::npos && ++at < text.size())
    {
        long first = 0, last = 0;
        if (std::sscanf(text.c_str() + at, "%ld %ld", &first, &last) == 2)
            reads.failed.emplace_back(first, last);
    }
    return true;
}

} // namespace

// A scratched stretch of title 1's green chapter on a drive that tries each
// damaged read for half a second before it fails: the navigator's queries answer
// throughout from what the reading side saw, none waiting for a read in
// progress; each damaged sector is asked for once; and what lies after the
// damage, the rest of green and the blue chapter, shows at its own pace
// with the clock following it, before title 2.
TEST_F(DvdGraph, SlowlyFailingSectorsHoldNothing)
{
    SKIP_WITHOUT_DVD();
    const std::wstring drive = SlowDrive();
    if (drive.empty())
    {
        GTEST_SKIP() << "no slow drive (see tests/support/dead-drive.sh)";
    }
    // The damage: from the middle of title 1's second green VOBU to just past
    // the start of its fourth, so that its third and fourth cannot be read
    // and one green VOBU and the blue chapter remain after it.
    const std::vector<uint8_t> vob = ReadVolumeFile(drive + L"\\VTS_01_1.VOB");
    const std::vector<size_t> packs = FindNavigationPacks(vob);
    ASSERT_GT(packs.size(), 12u);
    const auto startTime = [&](size_t pack) { return static_cast<int64_t>(IfoBig32(vob, pack + 57)); };
    std::vector<size_t> green;
    for (size_t n = 0; n < packs.size() && (n == 0 || startTime(packs[n]) > startTime(packs[n - 1])); ++n)
    {
        const int64_t at = startTime(packs[n]) - startTime(packs[0]);
        if (at >= 2 * 90000 && at < 4 * 90000)
            green.push_back(packs[n]);
    }
    ASSERT_GE(green.size(), 5u);
    const long first = static_cast<long>((green[1] + green[2]) / 2 / 2048);
    const long last = static_cast<long>(green[3] / 2048 + 2);
    const std::wstring damage =
        L"\\damage VTS_01_1.VOB " + std::to_wstring(first) + L" " + std::to_wstring(last) + L" 500";
    ::GetFileAttributesW((drive + damage).c_str());
    SSlowReads reads;
    ASSERT_TRUE(ReadSlowReads(drive, reads));
    ASSERT_EQ(reads.started, 0);

    CDvdGraph dvd(drive);
    ASSERT_TRUE(dvd.Usable());
    ASSERT_TRUE(SUCCEEDED(dvd.mediaControl->Run()));
    ASSERT_TRUE(dvd.WaitForColour(EColour::Red));

    // The window's clock asks such questions four times a second; here they
    // come every 20 ms, each between two looks at the drive.
    int answeredDuringARead = 0;
    double longestMs = 0;
    bool blueShown = false;
    auto chapter3 = std::chrono::steady_clock::time_point{};
    auto title2 = std::chrono::steady_clock::time_point{};
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < until && title2 == std::chrono::steady_clock::time_point{})
    {
        SSlowReads before, after;
        ReadSlowReads(drive, before);
        const auto asked = std::chrono::steady_clock::now();
        DVD_DOMAIN domain = DVD_DOMAIN_Stop;
        EXPECT_EQ(dvd.info->GetCurrentDomain(&domain), S_OK);
        const DVD_PLAYBACK_LOCATION2 location = dvd.Location();
        DVD_HMSF_TIMECODE total{};
        ULONG flags = 0, uops = 0, available = 0, current = 0;
        dvd.info->GetTotalTitleTime(&total, &flags);
        dvd.info->GetCurrentUOPS(&uops);
        dvd.info->GetCurrentAudio(&available, &current);
        const auto answered = std::chrono::steady_clock::now();
        ReadSlowReads(drive, after);
        longestMs = std::max(longestMs, std::chrono::duration<double, std::milli>(answered - asked).count());
        if (before.started > before.finished && after.finished == before.finished)
            ++answeredDuringARead;

        const auto now = std::chrono::steady_clock::now();
        if (location.TitleNum == 1 && location.ChapterNum == 3)
        {
            if (chapter3 == std::chrono::steady_clock::time_point{})
                chapter3 = now;
            // One look at the picture: it pauses the graph for a moment.
            if (!blueShown && location.TimeCode.bSeconds >= 4)
                blueShown = dvd.ColourAt(360, 100) == EColour::Blue;
        }
        if (location.TitleNum == 2)
            title2 = now;
        ::Sleep(20);
    }
    ASSERT_TRUE(ReadSlowReads(drive, reads));
    std::printf("sectors %ld to %ld damaged: %d failed reads; longest answer %.1f ms, %d answered while one was "
                "in progress\n",
                first, last, reads.started, longestMs, answeredDuringARead);
    EXPECT_GT(reads.started, 0) << "the damage was never met";
    // Each query ran to its end while a read of the damage waited: none
    // waits for the drive.
    EXPECT_GE(answeredDuringARead, 2);
    // Every damaged sector is asked for once at most.
    for (long sector = first; sector <= last; ++sector)
    {
        int asked = 0;
        for (const auto& read : reads.failed)
            asked += read.first <= sector && sector <= read.second;
        EXPECT_LE(asked, 1) << "sector " << sector;
    }
    // After the damage the blue chapter plays at its pace before title 2:
    // shown all at once, it lasted a tenth of a second.
    EXPECT_TRUE(blueShown);
    EXPECT_NE(title2, std::chrono::steady_clock::time_point{}) << "title 2 never began";
    EXPECT_NE(chapter3, std::chrono::steady_clock::time_point{}) << "the blue chapter never showed on the clock";
    if (chapter3 != std::chrono::steady_clock::time_point{} && title2 != std::chrono::steady_clock::time_point{})
    {
        EXPECT_GE(std::chrono::duration_cast<std::chrono::milliseconds>(title2 - chapter3).count(), 1500);
    }
    std::vector<long> seen;
    dvd.SawEvent(0, &seen);
    EXPECT_EQ(std::find(seen.begin(), seen.end(), EC_DVD_ERROR), seen.end());
    ::GetFileAttributesW((drive + L"\\damage none 0 -1 0").c_str());
}

// The end of a title with three angles, then the player's stop twice, back to
// back, as the end-of-media handling once did it: the first seek starts the
// ended disc anew, the second finds it starting and either waits until the
// title's video file is open or is refused. libdvdnav read a block of no
// open file for the second (its time search on a multi-angle title) and the
// program crashed. Each round the disc plays from its start again.
TEST_F(DvdGraph, SeeksBackToBackOnAnEndedMultiAngleTitle)
{
    SKIP_WITHOUT_DVD();
    SAngleDisc disc;
    ASSERT_NO_FATAL_FAILURE(MakeAngleDisc(disc, L"angles-end", 2));
    const CVolumeCopy& copy = *disc.copy;

    CDvdGraph dvd(copy.path);
    ASSERT_TRUE(dvd.Usable());
    ASSERT_TRUE(SUCCEEDED(dvd.mediaControl->Run()));
    ASSERT_TRUE(dvd.WaitForColour(EColour::Yellow));
    DVD_HMSF_TIMECODE zero{};
    for (int round = 0; round < 3; ++round)
    {
        ASSERT_EQ(dvd.control->PlayChapterInTitle(1, 3, kFlush, nullptr), S_OK) << round;
        ASSERT_TRUE(WaitFor([&] { return dvd.SawEvent(EC_DVD_PLAYBACK_STOPPED); }, 20000)) << round;
        const HRESULT first = dvd.control->PlayAtTime(&zero, kFlush, nullptr);
        dvd.mediaControl->Pause();
        const HRESULT second = dvd.control->PlayAtTime(&zero, kFlush, nullptr);
        dvd.mediaControl->Pause();
        EXPECT_EQ(first, S_OK) << round;
        EXPECT_TRUE(second == S_OK || second == VFW_E_DVD_INVALIDDOMAIN) << std::hex << second << " round " << round;
        ASSERT_TRUE(SUCCEEDED(dvd.mediaControl->Run()));
        EXPECT_TRUE(dvd.WaitForColour(EColour::Yellow)) << round;
        EXPECT_EQ(dvd.Location().TitleNum, 1u) << round;
    }
}

// The title set's menu VOB of two VOBUs with both navigation packs
// unreadable: the root menu has nothing to show, and held as a still it
// showed the title's last picture under a running graph, without buttons.
// It stops playback with an error, as a program the machine cannot follow.
TEST_F(DvdGraph, MenuThatCannotBeReadStopsCleanly)
{
    SKIP_WITHOUT_DVD();
    CVolumeCopy copy(L"unreadable-menu");
    std::vector<uint8_t> menu = copy.Read(L"VTS_01_0.VOB");
    const std::vector<size_t> packs = FindNavigationPacks(menu);
    ASSERT_EQ(packs.size(), 2u);
    for (size_t pack : packs)
        std::fill(menu.begin() + static_cast<ptrdiff_t>(pack), menu.begin() + static_cast<ptrdiff_t>(pack + 2048),
                  uint8_t{0});
    copy.Write(L"VTS_01_0.VOB", menu);

    CDvdGraph dvd(copy.path);
    ASSERT_TRUE(dvd.Usable());
    ASSERT_TRUE(SUCCEEDED(dvd.mediaControl->Run()));
    ASSERT_TRUE(dvd.WaitForColour(EColour::Red));
    dvd.SawEvent(0);
    ASSERT_EQ(dvd.control->ShowMenu(DVD_MENU_Root, kFlush, nullptr), S_OK);
    ExpectStopWithError(dvd, "the root menu");
    EXPECT_EQ(dvd.control->PlayTitle(2, kFlush, nullptr), S_OK);
    EXPECT_TRUE(dvd.WaitForColour(EColour::Yellow));
}

// --- Commands at a cell's end after a menu still --------------------------

namespace
{

// Only in the session with sound: reading runs ahead of the pictures for the
// sound's sake, which is what the disc's commands must wait for.
class DvdCellEndGraph : public DvdGraph
{};

// Shows the root menu and plays it until it holds its still, then pauses:
// the wait before the still was passed over, as at every menu still.
void ShowMenuStill(CDvdGraph& dvd)
{
    dvd.SawEvent(0);
    ASSERT_EQ(dvd.control->ShowMenu(DVD_MENU_Root, kFlush, nullptr), S_OK);
    ASSERT_TRUE(SUCCEEDED(dvd.mediaControl->Run()));
    ASSERT_TRUE(WaitFor([&] { return dvd.SawEvent(EC_DVD_STILL_ON); }, 10000));
    ASSERT_TRUE(SUCCEEDED(dvd.mediaControl->Pause()));
}

// Pauses in title 2's last half second, which has no sound: reading goes on
// looking for sound up to the cell's end.
void PauseInTitleTwosLastSecond(CDvdGraph& dvd)
{
    ASSERT_TRUE(SUCCEEDED(dvd.mediaControl->Pause()));
    ASSERT_EQ(dvd.control->PlayChapterInTitle(2, 2, kFlush, nullptr), S_OK);
    DVD_HMSF_TIMECODE lastSecond{0, 0, 3, 15}; // 3.6 s of 4
    ASSERT_EQ(dvd.control->PlayAtTime(&lastSecond, kFlush, nullptr), S_OK);
    ASSERT_TRUE(dvd.WaitForColour(EColour::Magenta));
}

// Time for reading to get as far ahead of the paused picture as it may, then
// where it is: in the title as long as the cell's command waits for the
// pictures before it. On a slow machine reading gets less far, which makes
// the case no harder.
void ExpectTheCommandToWait(CDvdGraph& dvd)
{
    ::Sleep(1500);
    DVD_DOMAIN domain = DVD_DOMAIN_Stop;
    ASSERT_EQ(dvd.info->GetCurrentDomain(&domain), S_OK);
    EXPECT_EQ(domain, DVD_DOMAIN_Title) << "the cell's command ran before its pictures were shown";
}

} // namespace

// Title 2's last cell ends in a command calling the root menu. After a menu
// still, title 2 chosen and paused in its last second, the previous chapter
// plays its first chapter, not the menu.
TEST_F(DvdCellEndGraph, PrevInATitlesLastSecondAfterAMenuStill)
{
    SKIP_WITHOUT_DVD();
    CDvdGraph dvd(Volume(L"cell-menu\\VIDEO_TS"));
    ASSERT_TRUE(dvd.Usable());
    ASSERT_TRUE(SUCCEEDED(dvd.mediaControl->Run()));
    ASSERT_TRUE(dvd.WaitForColour(EColour::Red));
    ShowMenuStill(dvd);
    PauseInTitleTwosLastSecond(dvd);
    ExpectTheCommandToWait(dvd);

    ASSERT_EQ(dvd.control->PlayPrevChapter(kFlush, nullptr), S_OK);
    EXPECT_TRUE(dvd.WaitForColour(EColour::Yellow));
    EXPECT_EQ(dvd.Location().TitleNum, 2u);
    EXPECT_EQ(dvd.Location().ChapterNum, 1u);
}

// The menu called in title 2's last second and left with Resume after its
// still: back in that second, paused, the cell's command waits for its
// pictures, and played on, it shows the menu.
TEST_F(DvdCellEndGraph, ResumeInACellsLastSecondAfterAMenuStill)
{
    SKIP_WITHOUT_DVD();
    CDvdGraph dvd(Volume(L"cell-menu\\VIDEO_TS"));
    ASSERT_TRUE(dvd.Usable());
    ASSERT_TRUE(SUCCEEDED(dvd.mediaControl->Run()));
    ASSERT_TRUE(dvd.WaitForColour(EColour::Red));
    PauseInTitleTwosLastSecond(dvd);
    ShowMenuStill(dvd);

    ASSERT_EQ(dvd.control->Resume(kFlush, nullptr), S_OK);
    EXPECT_TRUE(dvd.WaitForColour(EColour::Magenta));
    ExpectTheCommandToWait(dvd);
    EXPECT_EQ(dvd.Location().TitleNum, 2u);

    ASSERT_TRUE(SUCCEEDED(dvd.mediaControl->Run()));
    EXPECT_TRUE(dvd.WaitForColour(EColour::Grey, 360, 450));
    DVD_DOMAIN domain = DVD_DOMAIN_Stop;
    ASSERT_EQ(dvd.info->GetCurrentDomain(&domain), S_OK);
    EXPECT_EQ(domain, DVD_DOMAIN_VideoTitleSetMenu);
}

// --- Angle blocks as the disc lays them out --------------------------------

namespace
{

// Only in the session with sound: these play long in real time, and what
// they look at does not depend on the sound device.
class DvdAngleGraph : public DvdGraph
{};

constexpr EColour kAngleColours[] = {EColour::Red, EColour::Green, EColour::Blue};

// Plays the title from its start with the angle chosen, so that the block is
// entered in that angle whatever reading had got to.
void PlayTitleOnAngle(CDvdGraph& dvd, ULONG angle)
{
    ASSERT_TRUE(SUCCEEDED(dvd.mediaControl->Run()));
    ASSERT_TRUE(dvd.WaitForColour(EColour::Yellow));
    ASSERT_EQ(dvd.control->SelectAngle(angle, kFlush, nullptr), S_OK);
    ASSERT_EQ(dvd.control->PlayChapterInTitle(1, 1, kFlush, nullptr), S_OK);
}

} // namespace

// VOBUs of the chosen angle that cannot be read, in a block interleaved in
// units of two: its whole first unit, the last VOBU of its fourth (whose pack
// says where the angle's next unit lies) and its last unit, at the block's
// end. Each is passed over within the angle's own units, so only that
// angle's colour shows between yellow and magenta.
TEST_F(DvdAngleGraph, UnreadableUnitsShowOnlyTheChosenAngle)
{
    SKIP_WITHOUT_DVD();
    for (int angle = 0; angle < 3; ++angle)
    {
        const std::string what = "angle " + std::to_string(angle + 1);
        SAngleDisc disc;
        ASSERT_NO_FATAL_FAILURE(
            MakeAngleDisc(disc, L"angle-damage", 2, {{angle, 0}, {angle, 1}, {angle, 7}, {angle, 14}}));
        ASSERT_EQ(disc.layout.vobus[angle].size(), 15u) << what;
        CDvdGraph dvd(disc.copy->path);
        ASSERT_TRUE(dvd.Usable()) << what;
        PlayTitleOnAngle(dvd, static_cast<ULONG>(angle + 1));
        const std::string expected = std::string("Y") + ColourLetter(kAngleColours[angle]) + "M";
        EXPECT_EQ(ColoursUntil(dvd, EColour::Magenta, 20000), expected) << what;
        std::vector<long> seen;
        dvd.SawEvent(0, &seen);
        EXPECT_EQ(std::find(seen.begin(), seen.end(), EC_DVD_ERROR), seen.end()) << what;
    }
}

// The clock counts the angle that plays: entered on angle 2 or 3 the block
// goes on from its start at two seconds and never reads past its end at
// eight, and a step of a second from inside the block lands a second on, in
// the same angle.
TEST_F(DvdAngleGraph, ClockFollowsAngleTwoAndThree)
{
    SKIP_WITHOUT_DVD();
    SAngleDisc disc;
    ASSERT_NO_FATAL_FAILURE(MakeAngleDisc(disc, L"angle-clock", 2));
    for (ULONG angle : {2u, 3u})
    {
        const std::string what = "angle " + std::to_string(angle);
        const EColour colour = kAngleColours[angle - 1];
        CDvdGraph dvd(disc.copy->path);
        ASSERT_TRUE(dvd.Usable()) << what;
        PlayTitleOnAngle(dvd, angle);
        ASSERT_TRUE(dvd.WaitForColour(colour)) << what;
        EXPECT_LE(TitleSeconds(dvd), 5) << what << ": the clock jumped as the block began";
        ASSERT_TRUE(WaitFor([&] { return TitleSeconds(dvd) >= 4; }, 10000)) << what;

        ASSERT_TRUE(SUCCEEDED(dvd.mediaControl->Pause())) << what;
        const int before = TitleSeconds(dvd);
        ASSERT_LT(before, 7) << what;
        DVD_HMSF_TIMECODE step{0, 0, static_cast<BYTE>(before + 1), 12}; // half a second into the next
        ASSERT_EQ(dvd.control->PlayAtTime(&step, kFlush, nullptr), S_OK) << what;
        // Until the step's first navigation pack the clock stands at the
        // block's start.
        WaitFor([&] { return TitleSeconds(dvd) != 2; }, 5000);
        EXPECT_NEAR(TitleSeconds(dvd), before + 1, 1) << what;
        EXPECT_EQ(dvd.ColourAt(360, 100), colour) << what;

        ASSERT_TRUE(SUCCEEDED(dvd.mediaControl->Run())) << what;
        int latest = 0;
        WaitFor(
            [&] {
                const EColour shown = dvd.ColourAt(360, 100);
                if (shown == colour)
                    latest = std::max(latest, TitleSeconds(dvd));
                return shown == EColour::Magenta;
            },
            15000, 100);
        EXPECT_LE(latest, 8) << what;
    }
}

// A block stored one angle after another, whose packs say where each angle
// goes on: angle 2 chosen inside the block shows from the next VOBU on, the
// angle menu then says 2 and the clock goes on; angle 2's last VOBU cannot be
// read, and the block ends there instead of playing angle 3.
TEST_F(DvdAngleGraph, NonSeamlessAngleChangeTakesEffectInTheBlock)
{
    SKIP_WITHOUT_DVD();
    SAngleDisc disc;
    ASSERT_NO_FATAL_FAILURE(MakeAngleDisc(disc, L"angle-non-seamless", 0, {{1, 14}}));
    CDvdGraph dvd(disc.copy->path);
    ASSERT_TRUE(dvd.Usable());
    ASSERT_TRUE(SUCCEEDED(dvd.mediaControl->Run()));
    ASSERT_TRUE(dvd.WaitForColour(EColour::Red));
    ASSERT_TRUE(WaitFor([&] { return TitleSeconds(dvd) >= 3; }, 10000));
    ASSERT_EQ(dvd.control->SelectAngle(2, kFlush, nullptr), S_OK);

    std::string shown = "R";
    int changedAt = -1;
    ULONG angles = 0, current = 0;
    WaitFor(
        [&] {
            const EColour colour = dvd.ColourAt(360, 100);
            if (colour != EColour::Other && shown.back() != ColourLetter(colour))
            {
                shown += ColourLetter(colour);
                if (colour == EColour::Green)
                {
                    changedAt = TitleSeconds(dvd);
                    dvd.info->GetCurrentAngle(&angles, &current);
                }
            }
            return colour == EColour::Magenta;
        },
        20000, 100);
    EXPECT_EQ(shown, "RGM");
    EXPECT_GE(changedAt, 3);
    EXPECT_LE(changedAt, 7);
    EXPECT_EQ(current, 2u);
}
