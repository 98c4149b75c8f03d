// Figures of our DVD navigator in Wine's filter graph. Usage:
//   dvd_bench VIDEO_TS_FOLDER PICTURES HOST_FPS
// prints whether the audio renderer is in the graph (there is a sound
// device), the time from building the graph to the first picture, the
// latency of a chapter jump (paused, until the renderer holds the new
// chapter's picture) and the rate at which the disc's PICTURES went through
// the renderer at the fastest forward speed (first title to end of
// playback), against the host's ffmpeg decoding the same VOBs.
#include "platform/dvd/DvdGraphBuilder.h"

#include <control.h>
#include <evcode.h>
#include <strmif.h>
#include <uuids.h>

#include <amvideo.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace
{

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// Blue dominates the centre of the picture held by the paused renderer.
bool ShowsBlue(IBasicVideo* video)
{
    long size = sizeof(BITMAPINFOHEADER) + 720 * 576 * 4;
    std::vector<BYTE> image(static_cast<size_t>(size));
    if (FAILED(video->GetCurrentImage(&size, reinterpret_cast<long*>(image.data()))))
        return false;
    const auto* header = reinterpret_cast<const BITMAPINFOHEADER*>(image.data());
    const BYTE* px = image.data() + header->biSize +
                     (static_cast<size_t>(header->biHeight / 2) * header->biWidth + header->biWidth / 2) * 4;
    return px[0] > 180 && px[1] < 70 && px[2] < 70;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 4)
    {
        std::fprintf(stderr, "usage: dvd_bench VIDEO_TS_FOLDER PICTURES HOST_FPS\n");
        return 2;
    }
    const int pictures = _wtoi(argv[2]);
    const double hostFps = _wtof(argv[3]);
    ::CoInitialize(nullptr);
    const DWORD cookie = RegisterDvdGraphBuilder();

    const auto opening = Clock::now();
    IDvdGraphBuilder* builder = nullptr;
    IGraphBuilder* graph = nullptr;
    IMediaControl* control = nullptr;
    IMediaEventEx* events = nullptr;
    IBasicVideo* video = nullptr;
    IVideoWindow* window = nullptr;
    IDvdControl2* dvd = nullptr;
    AM_DVD_RENDERSTATUS status{};
    ::CoCreateInstance(CLSID_DvdGraphBuilder, nullptr, CLSCTX_INPROC_SERVER, IID_IDvdGraphBuilder,
                       reinterpret_cast<void**>(&builder));
    if (!builder || FAILED(builder->RenderDvdVideoVolume(argv[1], 0, &status)) ||
        FAILED(builder->GetDvdInterface(IID_IDvdControl2, reinterpret_cast<void**>(&dvd))))
    {
        std::fprintf(stderr, "the volume does not open\n");
        return 1;
    }
    IBasicAudio* audio = nullptr;
    const bool sound = SUCCEEDED(builder->GetDvdInterface(IID_IBasicAudio, reinterpret_cast<void**>(&audio)));
    if (audio)
        audio->Release();
    std::printf("audio renderer in the graph: %s\n", sound ? "yes" : "no (no sound device)");
    builder->GetFiltergraph(&graph);
    builder->GetDvdInterface(IID_IBasicVideo, reinterpret_cast<void**>(&video));
    builder->GetDvdInterface(IID_IVideoWindow, reinterpret_cast<void**>(&window));
    window->put_AutoShow(0);
    graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control));
    graph->QueryInterface(IID_IMediaEventEx, reinterpret_cast<void**>(&events));
    control->Pause();
    OAFilterState state = State_Stopped;
    control->GetState(INFINITE, &state);
    std::printf("open to first picture: %.0f ms\n", Ms(Clock::now() - opening));

    // Paused, the renderer finishes pausing again only with the new chapter's
    // first picture.
    const auto jumping = Clock::now();
    dvd->PlayChapter(3, DVD_CMD_FLAG_Flush, nullptr);
    while (!ShowsBlue(video) && Clock::now() - jumping < std::chrono::seconds(10))
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    std::printf("chapter jump to its picture: %.0f ms\n", Ms(Clock::now() - jumping));

    // Fastest forward speed from the start to the end of the disc: the
    // renderer takes each picture as soon as it comes, being late for all.
    dvd->PlayTitle(1, DVD_CMD_FLAG_Flush, nullptr);
    dvd->PlayForwards(16.0, DVD_CMD_FLAG_Flush, nullptr);
    const auto playing = Clock::now();
    control->Run();
    long code = 0;
    LONG_PTR p1 = 0, p2 = 0;
    bool complete = false;
    while (!complete && Clock::now() - playing < std::chrono::seconds(60))
    {
        while (events->GetEvent(&code, &p1, &p2, 10) == S_OK)
        {
            events->FreeEventParams(code, p1, p2);
            complete = complete || code == EC_COMPLETE;
        }
    }
    const double seconds = Ms(Clock::now() - playing) / 1000.0;
    const double rate = complete ? pictures / seconds : 0.0;
    std::printf("pictures through the renderer at 16x: %d in %.2f s = %.1f/s%s; host ffmpeg decodes %.1f/s "
                "(%.0f %%)\n",
                pictures, seconds, rate, complete ? "" : " (no end seen)", hostFps,
                hostFps > 0 ? 100.0 * rate / hostFps : 0.0);

    control->Stop();
    for (IUnknown* p : {static_cast<IUnknown*>(events), static_cast<IUnknown*>(control), static_cast<IUnknown*>(dvd),
                        static_cast<IUnknown*>(window), static_cast<IUnknown*>(video), static_cast<IUnknown*>(graph),
                        static_cast<IUnknown*>(builder)})
        if (p)
            p->Release();
    RevokeDvdGraphBuilder(cookie);
    ::CoUninitialize();
    return 0;
}
