// Figures of the FFmpeg engine. Usage:
//   ffmpeg_bench rate CLIP HOST_FPS  decode-convert-show rate unpaced, against the host's decoder
//   ffmpeg_bench paced CLIP          time to the first picture, presentation times over 10 s
//   ffmpeg_bench memory CLIP         process memory after 10 s and after 10 min of media
#include "core/Settings.h"
#include "engines/FFmpeg.h"

#include <psapi.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr RECT kVideoArea{0, 0, 320, 180};

HWND CreateHostWindow()
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"FFmpegBenchHost";
    RegisterClassW(&wc);
    return CreateWindowExW(0, wc.lpszClassName, L"bench", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                           400, 260, nullptr, nullptr, wc.hInstance, nullptr);
}

void Pump(int ms)
{
    const DWORD start = GetTickCount();
    do {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
        Sleep(5);
    } while (GetTickCount() - start < static_cast<DWORD>(ms));
}

double Seconds(Clock::duration duration)
{
    return std::chrono::duration<double>(duration).count();
}

// One engine on a clip, with every picture it shows recorded.
class BenchRun
{
public:
    BenchRun(const wchar_t* clip, bool bPaced) : m_settings(FALSE)
    {
        static HWND host = CreateHostWindow();
        FFmpegOptions options;
        options.bPaced = bPaced;
        options.onPictureShown = [this](const FFmpegShownPicture& picture) {
            std::lock_guard<std::mutex> lock(m_lock);
            m_pictures.push_back(picture);
        };
        m_started = Clock::now();
        m_pEngine = std::make_unique<FFmpeg>(nullptr, GetModuleHandleW(nullptr), host, &m_settings,
                                             CString(L"bench"), CString(clip), RGB(0, 0, 0),
                                             nullptr, kVideoArea, kVideoArea, options);
        m_constructed = Clock::now();
    }

    FFmpeg& Engine() { return *m_pEngine; }
    bool Opened() const { return m_pEngine->IsOpened() && m_pEngine->HasVideo(); }
    Clock::time_point Started() const { return m_started; }
    Clock::time_point Constructed() const { return m_constructed; }

    std::vector<FFmpegShownPicture> Pictures()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_pictures;
    }

    // Until no picture came for the given time.
    void PumpUntilQuiet(int quietMs)
    {
        size_t seen = 0;
        for (;;) {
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
    Clock::time_point m_started, m_constructed;
    std::unique_ptr<FFmpeg> m_pEngine;
};

int MeasureRate(const wchar_t* clip, double hostFps)
{
    BenchRun run(clip, false);
    if (!run.Opened())
        return 1;
    run.PumpUntilQuiet(1500);
    const auto pictures = run.Pictures();
    if (pictures.size() < 2)
        return 1;
    const double seconds = Seconds(pictures.back().shownAt - pictures.front().shownAt);
    const double fps = (pictures.size() - 1) / seconds;
    printf("  pictures decoded, converted and shown unpaced: %zu in %.2f s\n", pictures.size(), seconds);
    printf("  engine rate: %.1f fps; host ffmpeg decode rate: %.1f fps; ratio %.2f\n", fps, hostFps,
           fps / hostFps);
    return 0;
}

int MeasurePacing(const wchar_t* clip)
{
    BenchRun run(clip, true);
    if (!run.Opened())
        return 1;
    Pump(11000);
    const auto pictures = run.Pictures();
    if (pictures.empty())
        return 1;
    printf("  constructor: %.0f ms; constructor start to first picture: %.0f ms\n",
           1000 * Seconds(run.Constructed() - run.Started()),
           1000 * Seconds(pictures.front().shownAt - run.Started()));

    // Shown time minus time stamp, both counted from the first picture.
    const auto& first = pictures.front();
    std::vector<double> offsets;
    for (const auto& picture : pictures) {
        if (Seconds(picture.shownAt - first.shownAt) > 10.0)
            break;
        const double due = (picture.nTimeStamp - first.nTimeStamp) * picture.dSecondsPerTick;
        offsets.push_back(1000 * (Seconds(picture.shownAt - first.shownAt) - due));
    }
    double sum = 0, squares = 0;
    for (double offset : offsets) {
        sum += offset;
        squares += offset * offset;
    }
    const double mean = sum / offsets.size();
    const auto [low, high] = std::minmax_element(offsets.begin(), offsets.end());
    printf("  10 s paced: %zu pictures; shown minus time stamp: mean %.1f ms, std dev %.1f ms, "
           "min %.1f ms, max %.1f ms\n",
           offsets.size(), mean, std::sqrt(std::max(0.0, squares / offsets.size() - mean * mean)),
           *low, *high);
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
    GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                         sizeof counters);
    return {counters.PagefileUsage / 1048576.0, counters.WorkingSetSize / 1048576.0};
}

int MeasureMemory(const wchar_t* clip)
{
    BenchRun run(clip, false);
    if (!run.Opened() || !run.Engine().HasAudio())
        return 1;
    // Unpaced, ten minutes of media pass in a fraction of that.
    const auto positionReached = [&](int hundredths) {
        int last = -1;
        DWORD lastChange = GetTickCount();
        while (run.Engine().GetCurrentPosition() < hundredths) {
            Pump(20);
            const int position = run.Engine().GetCurrentPosition();
            if (position != last) {
                last = position;
                lastChange = GetTickCount();
            } else if (GetTickCount() - lastChange > 3000) {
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
    printf("  at %.1f s of media: commit %.1f MiB, working set %.1f MiB\n", earlyPosition / 100.0,
           early.commitMiB, early.workingSetMiB);
    printf("  at %.1f s of media: commit %.1f MiB, working set %.1f MiB\n",
           run.Engine().GetCurrentPosition() / 100.0, late.commitMiB, late.workingSetMiB);
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    const CString mode = argc > 2 ? argv[1] : L"";
    int result = 2;
    if (mode == L"rate" && argc > 3)
        result = MeasureRate(argv[2], _wtof(argv[3]));
    else if (mode == L"paced")
        result = MeasurePacing(argv[2]);
    else if (mode == L"memory")
        result = MeasureMemory(argv[2]);
    else
        fprintf(stderr, "usage: ffmpeg_bench rate CLIP HOST_FPS | paced CLIP | memory CLIP\n");
    if (result == 1)
        fprintf(stderr, "the clip did not open with video (and audio, for memory)\n");
    fflush(stdout);
    return result;
}
