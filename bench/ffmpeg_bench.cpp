// Figures of the FFmpeg engine; every mode prints what it measured.
//   ffmpeg_bench rate CLIP WxH FPS1 FPSALL   decode-convert-show rate unpaced in a WxH window,
//                                            against the host's ffmpeg on one thread and on all
//   ffmpeg_bench first CLIP WxH [RUNS]       constructor start to the first picture shown
//   ffmpeg_bench stages CLIP WxH [RUNS]      where that time goes: when the engine's start reaches
//                                            each of its steps, on whichever thread
//   ffmpeg_bench paced CLIP WxH              pacing of the pictures shown over 10 s
//   ffmpeg_bench cpu CLIP WxH SECONDS        cores the engine uses playing in real time, against
//                                            decoding alone at the same pace
//   ffmpeg_bench memory CLIP                 process memory after 10 s and near the end of the clip
//   ffmpeg_bench display CLIP WxH [RUNS]     the display step alone on one decoded picture: SDL's
//                                            own conversion against libyuv's, and the GDI draw
//   ffmpeg_bench open FILE REFERENCE [RUNS]  the engine's constructor (open, probe, prefill) on a
//                                            local file that holds much at open, and the memory the
//                                            open engine holds, against the same media without it
#include "core/DebugDlg.h"
#include "core/Settings.h"
#include "engines/FFmpeg.h"

#include <psapi.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/cpu.h>
#include <libswscale/swscale.h>
}
#include <SDL.h>

namespace
{

using Clock = std::chrono::steady_clock;

struct WindowSize
{
    int nWidth = 320;
    int nHeight = 180;
};

WindowSize ParseSize(const wchar_t* text)
{
    WindowSize size;
    if (swscanf(text, L"%dx%d", &size.nWidth, &size.nHeight) != 2 || size.nWidth <= 0 || size.nHeight <= 0)
        size = WindowSize();
    return size;
}

// The owner window, exactly as large as the video area; the shared video
// window becomes its child for the rest of the process.
HWND HostWindow(const WindowSize& size)
{
    static HWND host = [&] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"FFmpegBenchHost";
        RegisterClassW(&wc);
        return CreateWindowExW(0, wc.lpszClassName, L"bench", WS_POPUP | WS_VISIBLE, 0, 0, size.nWidth, size.nHeight,
                               nullptr, nullptr, wc.hInstance, nullptr);
    }();
    return host;
}

// Serves the window's messages for ms milliseconds, waiting for them as the
// player's own message loop does, so the loop costs no CPU of its own.
void Pump(int ms)
{
    const DWORD start = GetTickCount();
    for (;;)
    {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
        const DWORD elapsed = GetTickCount() - start;
        if (elapsed >= static_cast<DWORD>(ms))
            return;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(ms) - elapsed, QS_ALLINPUT);
    }
}

double Seconds(Clock::duration duration)
{
    return std::chrono::duration<double>(duration).count();
}

double Milliseconds(Clock::duration duration)
{
    return 1000 * Seconds(duration);
}

// User plus kernel time of every thread of this process, in seconds.
double ProcessCpuSeconds()
{
    FILETIME creation, exit, kernel, user;
    GetProcessTimes(GetCurrentProcess(), &creation, &exit, &kernel, &user);
    const auto seconds = [](const FILETIME& time) {
        return (static_cast<ULONGLONG>(time.dwHighDateTime) << 32 | time.dwLowDateTime) / 1e7;
    };
    return seconds(kernel) + seconds(user);
}

struct Spread
{
    double median;
    double low;
    double high;
};

Spread SpreadOf(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return {values[values.size() / 2], values.front(), values.back()};
}

// The stream decoder's threads (LUMETRA_BENCH_THREADS; 0, the engine's own
// choice, when unset): 1 is how the engine decoded before it used the cores.
int DecodingThreads()
{
    wchar_t value[16];
    const DWORD length = GetEnvironmentVariableW(L"LUMETRA_BENCH_THREADS", value, 16);
    return length > 0 && length < 16 ? _wtoi(value) : 0;
}

CString ThreadsText()
{
    const int nThreads = DecodingThreads();
    CString text;
    if (nThreads == 1)
        text = L"one decoding thread";
    else if (nThreads > 1)
        text.Format(L"%d decoding threads", nThreads);
    else
        text.Format(L"decoding threads as the engine chooses (%d cores)", av_cpu_count());
    return text;
}

// One engine on a clip, as the player opens it, with every picture it shows
// recorded.
class BenchRun
{
public:
    BenchRun(const wchar_t* clip, const WindowSize& size, bool bPaced,
             std::function<int(AVFormatContext*, AVPacket*)> readPacket = nullptr)
        : m_settings(FALSE)
    {
        const RECT area{0, 0, size.nWidth, size.nHeight};
        HWND host = HostWindow(size);
        FFmpegOptions options;
        options.bPaced = bPaced;
        options.nDecodingThreads = DecodingThreads();
        options.readPacket = std::move(readPacket);
        options.onPictureShown = [this](const FFmpegShownPicture& picture) {
            std::lock_guard<std::mutex> lock(m_lock);
            m_pictures.push_back(picture);
        };
        options.onStartStep = [this](const char* step) {
            std::lock_guard<std::mutex> lock(m_lock);
            m_steps.push_back({step, Clock::now()});
        };
        m_settings.m_bKeepWindowSize = FALSE;
        m_started = Clock::now();
        wchar_t folder[MAX_PATH];
        GetTempPathW(MAX_PATH, folder);
        m_strTracePath = CString(folder) + L"lumetra-bench-trace.log";
        DeleteFileW(m_strTracePath);
        m_pTrace = std::make_unique<CDebugDlg>(m_strTracePath);
        m_pEngine =
            std::make_unique<FFmpeg>(m_pTrace.get(), GetModuleHandleW(nullptr), host, &m_settings, CString(L"bench"),
                                     CString(clip), RGB(0, 0, 0), nullptr, area, area, options);
        m_constructed = Clock::now();
    }

    FFmpeg& Engine() { return *m_pEngine; }
    // Without video, the engine's trace goes to the error output.
    bool Opened() const
    {
        if (m_pEngine->IsOpened() && m_pEngine->HasVideo())
            return true;
        HANDLE file = CreateFileW(m_strTracePath, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
        if (file != INVALID_HANDLE_VALUE)
        {
            std::wstring text(GetFileSize(file, nullptr) / sizeof(wchar_t), L'\0');
            DWORD read = 0;
            ReadFile(file, text.data(), static_cast<DWORD>(text.size() * sizeof(wchar_t)), &read, nullptr);
            CloseHandle(file);
            fprintf(stderr, "%s\n", CString(text.c_str()).ToUtf8().c_str());
        }
        return false;
    }
    Clock::time_point Started() const { return m_started; }
    Clock::time_point Constructed() const { return m_constructed; }

    std::vector<FFmpegShownPicture> Pictures()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_pictures;
    }

    struct Step
    {
        const char* pszName;
        Clock::time_point at;
    };
    std::vector<Step> Steps()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_steps;
    }

    bool PumpUntilPictures(size_t count, int timeoutMs)
    {
        const DWORD start = GetTickCount();
        while (Pictures().size() < count)
        {
            if (GetTickCount() - start > static_cast<DWORD>(timeoutMs))
                return false;
            Pump(1);
        }
        return true;
    }

    // Until no picture came for the given time.
    void PumpUntilQuiet(int quietMs)
    {
        size_t seen = 0;
        for (;;)
        {
            Pump(quietMs);
            const size_t count = Pictures().size();
            if (count == seen)
                return;
            seen = count;
        }
    }

private:
    CSettings m_settings;
    std::mutex m_lock;
    std::vector<FFmpegShownPicture> m_pictures;
    std::vector<Step> m_steps;
    Clock::time_point m_started, m_constructed;
    CString m_strTracePath;
    std::unique_ptr<CDebugDlg> m_pTrace;
    std::unique_ptr<FFmpeg> m_pEngine;
};

int MeasureRate(const wchar_t* clip, const WindowSize& size, double hostFpsOneThread, double hostFpsAllThreads)
{
    BenchRun run(clip, size, false);
    // A 4K first picture on a busy machine may take longer than the quiet spell.
    if (!run.Opened() || !run.PumpUntilPictures(1, 30000))
        return 1;
    run.PumpUntilQuiet(5000);
    const auto pictures = run.Pictures();
    if (pictures.size() < 2)
        return 1;
    printf("  first picture to the second: %.0f ms\n", Milliseconds(pictures[1].shownAt - pictures[0].shownAt));
    const double seconds = Seconds(pictures.back().shownAt - pictures.front().shownAt);
    const double fps = (pictures.size() - 1) / seconds;
    printf("  unpaced in a %dx%d window: %zu pictures decoded, converted and shown in %.2f s\n", size.nWidth,
           size.nHeight, pictures.size(), seconds);
    printf("  engine (%s): %.1f fps\n", ThreadsText().ToUtf8().c_str(), fps);
    printf("  host ffmpeg decoding alone, -threads 1: %.1f fps (engine at %.2f of it)\n", hostFpsOneThread,
           fps / hostFpsOneThread);
    printf("  host ffmpeg decoding alone, all threads: %.1f fps (engine at %.2f of it)\n", hostFpsAllThreads,
           fps / hostFpsAllThreads);
    return 0;
}

int MeasureFirstPicture(const wchar_t* clip, const WindowSize& size, int runs)
{
    std::vector<double> constructor, firstPicture;
    for (int i = 0; i < runs; ++i)
    {
        BenchRun run(clip, size, true);
        if (!run.Opened() || !run.PumpUntilPictures(1, 5000))
            return 1;
        constructor.push_back(Milliseconds(run.Constructed() - run.Started()));
        firstPicture.push_back(Milliseconds(run.Pictures().front().shownAt - run.Started()));
        printf("  open %d: constructor %.0f ms, constructor start to first picture %.0f ms\n", i + 1,
               constructor.back(), firstPicture.back());
    }
    // The first open of a process also sets up SDL, the window and the
    // codec tables once; the later ones are what opening the next file costs.
    if (runs > 2)
    {
        constructor.erase(constructor.begin());
        firstPicture.erase(firstPicture.begin());
        const Spread c = SpreadOf(constructor), f = SpreadOf(firstPicture);
        printf("  opens 2 to %d in a %dx%d window, %s: constructor median %.0f ms (%.0f-%.0f); "
               "first picture median %.0f ms (%.0f-%.0f)\n",
               runs, size.nWidth, size.nHeight, ThreadsText().ToUtf8().c_str(), c.median, c.low, c.high, f.median,
               f.low, f.high);
    }
    return 0;
}

// A one-thread decoder for the stream, as the engine opens it; null on failure.
AVCodecContext* OpenDecoder(const AVStream* stream)
{
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    AVCodecContext* decoder = avcodec_alloc_context3(codec);
    if (!decoder)
        return nullptr;
    avcodec_parameters_to_context(decoder, stream->codecpar);
    decoder->pkt_timebase = stream->time_base;
    if (avcodec_open2(decoder, codec, nullptr) < 0)
        avcodec_free_context(&decoder);
    return decoder;
}

// The clip opened, with a one-thread decoder for its video stream; null, and
// nothing left open, when either fails.
AVCodecContext* OpenClipDecoder(const wchar_t* clip, AVFormatContext** pFormat, int* pVideo)
{
    const std::string url = CString(clip).ToUtf8();
    if (avformat_open_input(pFormat, url.c_str(), nullptr, nullptr) < 0)
        return nullptr;
    avformat_find_stream_info(*pFormat, nullptr);
    *pVideo = av_find_best_stream(*pFormat, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    AVCodecContext* decoder = *pVideo >= 0 ? OpenDecoder((*pFormat)->streams[*pVideo]) : nullptr;
    if (!decoder)
        avformat_close_input(pFormat);
    return decoder;
}

// SDL, once initialised, draws into the host window, as it does in the engine.
void PointSdlAtHostWindow(const WindowSize& size)
{
    HWND host = HostWindow(size);
    Pump(100);
    char windowId[64];
    snprintf(windowId, sizeof windowId, "SDL_WINDOWID=%lld", static_cast<long long>(reinterpret_cast<INT_PTR>(host)));
    SDL_putenv(windowId);
}

// When the engine's start reaches each of its steps, and the first picture,
// counted from the constructor's start: the median over opens 2 to RUNS (the
// first also sets up SDL, the window and the codec tables once). Steps run on
// several threads at once, so the gap to the step above is not always the
// step's own cost.
int MeasureStages(const wchar_t* clip, const WindowSize& size, int runs)
{
    std::map<std::string, std::vector<double>> times;
    for (int i = 0; i < runs; ++i)
    {
        BenchRun run(clip, size, true);
        if (!run.Opened() || !run.PumpUntilPictures(1, 5000))
            return 1;
        if (i == 0)
            continue;
        for (const auto& step : run.Steps())
            times[step.pszName].push_back(Milliseconds(step.at - run.Started()));
        times["constructor returned"].push_back(Milliseconds(run.Constructed() - run.Started()));
        times["first picture shown"].push_back(Milliseconds(run.Pictures().front().shownAt - run.Started()));
    }
    std::vector<std::pair<double, std::string>> medians;
    for (const auto& [step, values] : times)
        medians.push_back({SpreadOf(values).median, step});
    std::sort(medians.begin(), medians.end());
    printf("  opens 2 to %d in a %dx%d window, median ms from the constructor's start (gap to the step above):\n", runs,
           size.nWidth, size.nHeight);
    double previous = 0;
    for (const auto& [ms, step] : medians)
    {
        printf("    %-28s %6.1f  (+%.1f)\n", step.c_str(), ms, ms - previous);
        previous = ms;
    }
    return 0;
}

int MeasurePacing(const wchar_t* clip, const WindowSize& size)
{
    BenchRun run(clip, size, true);
    if (!run.Opened())
        return 1;
    Pump(11000);
    const auto pictures = run.Pictures();
    if (pictures.empty())
        return 1;
    const auto& first = pictures.front();
    printf("  constructor %.0f ms; constructor start to first picture %.0f ms; first picture "
           "due to shown %.1f ms\n",
           Milliseconds(run.Constructed() - run.Started()), Milliseconds(first.shownAt - run.Started()),
           Milliseconds(first.shownAt - first.dueAt));

    // Shown time against time stamp, both counted from the first picture's
    // due time: its own set-up does not shift the others.
    std::vector<double> offsets;
    for (const auto& picture : pictures)
    {
        const double wall = Seconds(picture.shownAt - first.dueAt);
        if (wall > 10.0)
            break;
        const double media = (picture.nTimeStamp - first.nTimeStamp) * picture.dSecondsPerTick;
        offsets.push_back(1000 * (wall - media));
    }
    double sum = 0, squares = 0;
    for (double offset : offsets)
    {
        sum += offset;
        squares += offset * offset;
    }
    const double mean = sum / offsets.size();
    const auto [low, high] = std::minmax_element(offsets.begin(), offsets.end());
    printf("  10 s paced in a %dx%d window, %s: %zu pictures; shown minus due: mean %.1f ms, "
           "std dev %.1f ms, min %.1f ms, max %.1f ms\n",
           size.nWidth, size.nHeight, ThreadsText().ToUtf8().c_str(), offsets.size(), mean,
           std::sqrt(std::max(0.0, squares / offsets.size() - mean * mean)), *low, *high);
    // How far the picture got in real time: 1.00 keeps up with the clip.
    const auto& last = pictures[offsets.size() - 1];
    const double media = (last.nTimeStamp - first.nTimeStamp) * last.dSecondsPerTick;
    printf("  media shown per second of real time: %.2f\n", media / Seconds(last.shownAt - first.dueAt));
    return 0;
}

// CPU seconds to decode the clip's first pictures on one thread and at the
// frame rate, as the engine does, and how many seconds of media they cover.
bool DecodeAlone(const wchar_t* clip, double mediaSeconds, double* pCpuSeconds, double* pMediaSeconds)
{
    AVFormatContext* format = nullptr;
    int video = -1;
    AVCodecContext* decoder = OpenClipDecoder(clip, &format, &video);
    if (!decoder)
        return false;

    // Read first, so the figure is the decoder's alone.
    std::vector<AVPacket*> packets;
    const double frameSeconds = av_q2d(av_inv_q(av_guess_frame_rate(format, format->streams[video], nullptr)));
    AVPacket* packet = av_packet_alloc();
    while (packets.size() * frameSeconds < mediaSeconds && av_read_frame(format, packet) == 0)
    {
        if (packet->stream_index == video)
        {
            packets.push_back(av_packet_clone(packet));
        }
        av_packet_unref(packet);
    }
    av_packet_free(&packet);

    // One packet per frame time, as the player decodes: a decoder woken 25
    // times a second finds colder caches than one decoding flat out.
    AVFrame* frame = av_frame_alloc();
    const double cpuStart = ProcessCpuSeconds();
    const Clock::time_point wallStart = Clock::now();
    size_t pictures = 0;
    for (size_t i = 0; i < packets.size(); ++i)
    {
        std::this_thread::sleep_until(
            wallStart + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(i * frameSeconds)));
        avcodec_send_packet(decoder, packets[i]);
        while (avcodec_receive_frame(decoder, frame) == 0)
            ++pictures;
    }
    avcodec_send_packet(decoder, nullptr);
    while (avcodec_receive_frame(decoder, frame) == 0)
        ++pictures;
    *pCpuSeconds = ProcessCpuSeconds() - cpuStart;
    *pMediaSeconds = pictures * frameSeconds;

    av_frame_free(&frame);
    for (AVPacket* queued : packets)
        av_packet_free(&queued);
    avcodec_free_context(&decoder);
    avformat_close_input(&format);
    return pictures > 0;
}

int MeasureCpu(const wchar_t* clip, const WindowSize& size, double seconds)
{
    double playCores = 0;
    {
        BenchRun run(clip, size, true);
        if (!run.Opened() || !run.PumpUntilPictures(1, 5000))
            return 1;
        Pump(500); // past the start
        const double cpuStart = ProcessCpuSeconds();
        const Clock::time_point wallStart = Clock::now();
        Pump(static_cast<int>(seconds * 1000));
        playCores = (ProcessCpuSeconds() - cpuStart) / Seconds(Clock::now() - wallStart);
        const auto pictures = run.Pictures();
        printf("  playing in real time in a %dx%d window for %.0f s, %s: %.2f cores (%zu pictures "
               "shown in all)\n",
               size.nWidth, size.nHeight, seconds, ThreadsText().ToUtf8().c_str(), playCores, pictures.size());
    }
    double decodeCpu = 0, decodedMedia = 0;
    if (!DecodeAlone(clip, seconds, &decodeCpu, &decodedMedia))
        return 1;
    const double decodeCores = decodeCpu / decodedMedia;
    printf("  decoding alone on one thread at the same pace: %.2f cores (%.2f CPU s for %.1f s "
           "of media)\n",
           decodeCores, decodeCpu, decodedMedia);
    printf("  playing / decoding alone: %.2f\n", playCores / decodeCores);
    return 0;
}

struct MemoryFigures
{
    double commitMiB;
    double workingSetMiB;
};

MemoryFigures ProcessMemory()
{
    PROCESS_MEMORY_COUNTERS_EX counters{};
    GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters), sizeof counters);
    return {counters.PagefileUsage / 1048576.0, counters.WorkingSetSize / 1048576.0};
}

int MeasureMemory(const wchar_t* clip)
{
    BenchRun run(clip, WindowSize(), false);
    if (!run.Opened() || !run.Engine().HasAudio())
        return 1;
    // Unpaced, ten minutes of media pass in a fraction of that.
    const auto positionReached = [&](int hundredths) {
        int last = -1;
        DWORD lastChange = GetTickCount();
        while (run.Engine().GetCurrentPosition() < hundredths)
        {
            Pump(20);
            const int position = run.Engine().GetCurrentPosition();
            if (position != last)
            {
                last = position;
                lastChange = GetTickCount();
            }
            else if (GetTickCount() - lastChange > 3000)
            {
                return false;
            }
        }
        return true;
    };
    positionReached(1000);
    const MemoryFigures early = ProcessMemory();
    const int earlyPosition = run.Engine().GetCurrentPosition();
    positionReached(run.Engine().GetDuration() - 100);
    const MemoryFigures late = ProcessMemory();
    printf("  at %.1f s of media: commit %.1f MiB, working set %.1f MiB\n", earlyPosition / 100.0, early.commitMiB,
           early.workingSetMiB);
    printf("  at %.1f s of media: commit %.1f MiB, working set %.1f MiB\n", run.Engine().GetCurrentPosition() / 100.0,
           late.commitMiB, late.workingSetMiB);
    return 0;
}

// The constructor's time and the commit charge the open engine adds, median
// of the runs; false when the file did not open.
bool MeasureOneOpen(const wchar_t* file, int runs, double* pMilliseconds, double* pCommitMiB, CString* pStreams)
{
    std::vector<double> times, commits;
    for (int i = 0; i < runs; ++i)
    {
        const double before = ProcessMemory().commitMiB;
        BenchRun run(file, WindowSize(), true);
        if (!run.Engine().IsOpened())
            return false;
        times.push_back(Milliseconds(run.Constructed() - run.Started()));
        commits.push_back(ProcessMemory().commitMiB - before);
        *pStreams = run.Engine().HasVideo() ? (run.Engine().HasAudio() ? L"video and audio" : L"video") : L"audio";
    }
    *pMilliseconds = SpreadOf(times).median;
    *pCommitMiB = SpreadOf(commits).median;
    return true;
}

int MeasureOpen(const wchar_t* file, const wchar_t* reference, int runs)
{
    // A first open sets up SDL, the window and the codec tables once.
    {
        BenchRun warmUp(reference, WindowSize(), true);
    }
    double referenceMs = 0, referenceMiB = 0, fileMs = 0, fileMiB = 0;
    CString referenceStreams, fileStreams;
    if (!MeasureOneOpen(reference, runs, &referenceMs, &referenceMiB, &referenceStreams))
    {
        fprintf(stderr, "the reference did not open\n");
        return 1;
    }
    const bool bOpened = MeasureOneOpen(file, runs, &fileMs, &fileMiB, &fileStreams);
    printf("  reference (%ls): constructor median %.0f ms, commit +%.1f MiB while open\n", referenceStreams.GetString(),
           referenceMs, referenceMiB);
    if (!bOpened)
    {
        printf("  file: did not open\n");
        return 0;
    }
    printf("  file (%ls): constructor median %.0f ms, commit +%.1f MiB while open (median of %d opens)\n",
           fileStreams.GetString(), fileMs, fileMiB, runs);
    return 0;
}

// --- Display step -----------------------------------------------------------
// One decoded picture shown over and over in a WxH window: the whole display
// call with SDL's own conversion and with libyuv's (SDL_VIDEO_YUV_SIMD is read
// when an overlay is made), and the GDI draw of the finished surface alone.

// The clip's first picture, converted to the overlay's planes as the engine does.
AVFrame* DecodeFirstPicture(const wchar_t* clip)
{
    AVFormatContext* format = nullptr;
    int video = -1;
    AVCodecContext* decoder = OpenClipDecoder(clip, &format, &video);
    if (!decoder)
        return nullptr;
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    bool got = false;
    while (!got && av_read_frame(format, packet) == 0)
    {
        if (packet->stream_index == video && avcodec_send_packet(decoder, packet) == 0)
            got = avcodec_receive_frame(decoder, frame) == 0;
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    avcodec_free_context(&decoder);
    avformat_close_input(&format);
    if (!got)
        av_frame_free(&frame);
    return frame;
}

SDL_Overlay* OverlayOf(const AVFrame* frame, SDL_Surface* surface, bool simd)
{
    SDL_putenv(const_cast<char*>(simd ? "SDL_VIDEO_YUV_SIMD=1" : "SDL_VIDEO_YUV_SIMD=0"));
    SDL_Overlay* overlay = SDL_CreateYUVOverlay(frame->width, frame->height, SDL_YV12_OVERLAY, surface);
    SDL_putenv(const_cast<char*>("SDL_VIDEO_YUV_SIMD="));
    SwsContext* scaler =
        sws_getContext(frame->width, frame->height, static_cast<AVPixelFormat>(frame->format), frame->width,
                       frame->height, AV_PIX_FMT_YUV420P, SWS_BICUBIC, nullptr, nullptr, nullptr);
    if (overlay && scaler)
    {
        uint8_t* const planes[3] = {overlay->pixels[0], overlay->pixels[2], overlay->pixels[1]};
        const int pitches[3] = {overlay->pitches[0], overlay->pitches[2], overlay->pitches[1]};
        SDL_LockYUVOverlay(overlay);
        sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, pitches);
        SDL_UnlockYUVOverlay(overlay);
    }
    sws_freeContext(scaler);
    return overlay;
}

// Milliseconds per call, the median of runs of 20 calls.
template <typename Step> double MillisecondsPerCall(int runs, Step step)
{
    std::vector<double> perCall;
    for (int run = 0; run < runs; ++run)
    {
        const Clock::time_point start = Clock::now();
        for (int i = 0; i < 20; ++i)
            step();
        perCall.push_back(Milliseconds(Clock::now() - start) / 20);
    }
    return SpreadOf(perCall).median;
}

int MeasureDisplay(const wchar_t* clip, const WindowSize& size, int runs)
{
    AVFrame* frame = DecodeFirstPicture(clip);
    if (!frame)
        return 1;
    PointSdlAtHostWindow(size);
    SDL_Init(SDL_INIT_VIDEO);
    SDL_Surface* surface = SDL_SetVideoMode(size.nWidth, size.nHeight, 0, SDL_HWSURFACE | SDL_NOFRAME);
    SDL_Overlay* sdlOwn = surface ? OverlayOf(frame, surface, false) : nullptr;
    SDL_Overlay* simd = surface ? OverlayOf(frame, surface, true) : nullptr;
    if (!sdlOwn || !simd)
        return 1;
    SDL_Rect rect{0, 0, static_cast<Uint16>(size.nWidth), static_cast<Uint16>(size.nHeight)};
    const double own = MillisecondsPerCall(runs, [&] { SDL_DisplayYUVOverlay(sdlOwn, &rect); });
    const double fast = MillisecondsPerCall(runs, [&] { SDL_DisplayYUVOverlay(simd, &rect); });
    const double gdi = MillisecondsPerCall(runs, [&] { SDL_UpdateRect(surface, 0, 0, size.nWidth, size.nHeight); });
    printf("  %dx%d picture into a %dx%d window, %d-bit surface, ms per picture (median of %d "
           "runs of 20):\n",
           frame->width, frame->height, size.nWidth, size.nHeight, surface->format->BitsPerPixel, runs);
    printf("    SDL's own conversion and stretch, with the draw: %6.2f ms\n", own);
    printf("    libyuv conversion and scaling, with the draw:    %6.2f ms (%.1f times faster)\n", fast, own / fast);
    printf("    the GDI draw alone:                              %6.2f ms (%.0f%% of libyuv's "
           "display step)\n",
           gdi, 100 * gdi / fast);
    SDL_FreeYUVOverlay(sdlOwn);
    SDL_FreeYUVOverlay(simd);
    SDL_Quit();
    av_frame_free(&frame);
    return 0;
}

// A live stream: each packet comes when its time is due, counted from the
// first packet read.
class LivePace
{
public:
    int Read(AVFormatContext* pFormat, AVPacket* pPacket)
    {
        const int result = av_read_frame(pFormat, pPacket);
        if (result != 0)
            return result;
        const AVStream* stream = pFormat->streams[pPacket->stream_index];
        const int64_t time = pPacket->dts != AV_NOPTS_VALUE ? pPacket->dts : pPacket->pts;
        if (time == AV_NOPTS_VALUE)
            return result;
        const double seconds = time * av_q2d(stream->time_base);
        if (!m_bStarted)
        {
            m_bStarted = true;
            m_dFirstSeconds = seconds;
            m_start = Clock::now();
        }
        std::this_thread::sleep_until(m_start +
                                      std::chrono::duration_cast<Clock::duration>(
                                          std::chrono::duration<double>(std::max(0.0, seconds - m_dFirstSeconds))));
        return result;
    }

private:
    bool m_bStarted = false;
    double m_dFirstSeconds = 0;
    Clock::time_point m_start;
};

// Open to first picture of a live stream joined in mid-stream, against the
// same stream from a key frame: the constructor's wait, and the first
// picture, which a joined stream can show only once its next key frame came.
int MeasureLive(const wchar_t* joined, const wchar_t* fromKeyFrame, int runs)
{
    const WindowSize size{320, 180};
    for (const wchar_t* clip : {fromKeyFrame, joined})
    {
        std::vector<double> constructor, firstPicture;
        for (int i = 0; i < runs; ++i)
        {
            auto pace = std::make_shared<LivePace>();
            BenchRun run(clip, size, true, [pace](AVFormatContext* f, AVPacket* p) { return pace->Read(f, p); });
            if (!run.Opened() || !run.PumpUntilPictures(1, 30000))
                return 1;
            constructor.push_back(Milliseconds(run.Constructed() - run.Started()));
            firstPicture.push_back(Milliseconds(run.Pictures().front().shownAt - run.Started()));
        }
        const Spread c = SpreadOf(constructor), f = SpreadOf(firstPicture);
        printf("  %s, %d opens: constructor median %.0f ms (%.0f-%.0f); first picture median %.0f ms "
               "(%.0f-%.0f)\n",
               clip == joined ? "joined mid-stream" : "from a key frame", runs, c.median, c.low, c.high, f.median,
               f.low, f.high);
    }
    return 0;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    const CString mode = argc > 2 ? argv[1] : L"";
    const wchar_t* clip = argc > 2 ? argv[2] : L"";
    const WindowSize size = argc > 3 ? ParseSize(argv[3]) : WindowSize();
    int result = 2;
    if (mode == L"rate" && argc > 5)
        result = MeasureRate(clip, size, _wtof(argv[4]), _wtof(argv[5]));
    else if (mode == L"first")
        result = MeasureFirstPicture(clip, size, argc > 4 ? _wtoi(argv[4]) : 10);
    else if (mode == L"stages")
        result = MeasureStages(clip, size, argc > 4 ? _wtoi(argv[4]) : 10);
    else if (mode == L"paced")
        result = MeasurePacing(clip, size);
    else if (mode == L"cpu" && argc > 4)
        result = MeasureCpu(clip, size, _wtof(argv[4]));
    else if (mode == L"memory")
        result = MeasureMemory(clip);
    else if (mode == L"display")
        result = MeasureDisplay(clip, size, argc > 4 ? _wtoi(argv[4]) : 15);
    else if (mode == L"open" && argc > 3)
        result = MeasureOpen(clip, argv[3], argc > 4 ? _wtoi(argv[4]) : 5);
    else if (mode == L"live" && argc > 3)
        result = MeasureLive(clip, argv[3], argc > 4 ? _wtoi(argv[4]) : 3);
    else
        fprintf(stderr, "usage: ffmpeg_bench rate CLIP WxH FPS1 FPSALL | first CLIP WxH [RUNS] | "
                        "stages CLIP WxH [RUNS] | paced CLIP WxH | cpu CLIP WxH SECONDS | memory CLIP | "
                        "display CLIP WxH [RUNS] | open FILE REFERENCE [RUNS] | live JOINED FROMKEYFRAME [RUNS]\n");
    if (result == 1)
        fprintf(stderr, "the clip did not open with video (and audio, for memory)\n");
    fflush(stdout);
    return result;
}
