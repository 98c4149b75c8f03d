// One DVD volume through our DVD graph, driven as the player drives it: play
// from the start as far as the disc goes unattended, the menus and their
// buttons, the steps a user takes, and each title's last chapter to its end.
// The damaged-volume cases run it in a process of its own
// (tests/support/DvdProgramCases.h): its exit code says how the volume
// played, and an abort or a crash ends only this process.
// Usage: dvd_program_case VIDEO_TS_FOLDER
#include "platform/dvd/DvdGraphBuilder.h"
#include "tests/support/DvdProgramCases.h"

#include <tlhelp32.h>

#include <control.h>
#include <dvdevcod.h>
#include <evcode.h>
#include <strmif.h>
#include <uuids.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <mutex>
#include <thread>
#include <vector>

namespace
{

using Clock = std::chrono::steady_clock;

// Where every other thread of this process stands: the words on its stack
// that point into this program's code, newest first, written as
// "in dvd_program_case (+0xOFFSET)" for scripts/run-tests.sh to name. Wine's
// debugger cannot be used: a hung thread may hold the loader's lock, which
// attaching it needs. Each thread is read while suspended, printed after;
// nothing is allocated meanwhile, for the suspended thread may hold the
// heap's lock.
void PrintStacks()
{
    const auto* base = reinterpret_cast<const BYTE*>(::GetModuleHandleW(nullptr));
    const auto* headers =
        reinterpret_cast<const IMAGE_NT_HEADERS*>(base + reinterpret_cast<const IMAGE_DOS_HEADER*>(base)->e_lfanew);
    const uintptr_t codeStart = reinterpret_cast<uintptr_t>(base) + headers->OptionalHeader.BaseOfCode;
    const uintptr_t codeEnd = codeStart + headers->OptionalHeader.SizeOfCode;
    const HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    THREADENTRY32 entry{};
    entry.dwSize = sizeof(entry);
    for (BOOL more = ::Thread32First(snapshot, &entry); more; more = ::Thread32Next(snapshot, &entry))
    {
        if (entry.th32OwnerProcessID != ::GetCurrentProcessId() || entry.th32ThreadID == ::GetCurrentThreadId())
            continue;
        const HANDLE thread = ::OpenThread(THREAD_SUSPEND_RESUME | THREAD_GET_CONTEXT, FALSE, entry.th32ThreadID);
        if (!thread)
            continue;
        uintptr_t frames[40];
        size_t count = 0;
        if (::SuspendThread(thread) != static_cast<DWORD>(-1))
        {
            CONTEXT context{};
            context.ContextFlags = CONTEXT_CONTROL;
            if (::GetThreadContext(thread, &context))
            {
                frames[count++] = context.Rip;
                uintptr_t words[512];
                for (uintptr_t at = context.Rsp; count < std::size(frames); at += sizeof(words))
                {
                    SIZE_T read = 0;
                    if (!::ReadProcessMemory(::GetCurrentProcess(), reinterpret_cast<const void*>(at), words,
                                             sizeof(words), &read) ||
                        read == 0)
                        break;
                    for (size_t i = 0; i < read / sizeof(uintptr_t) && count < std::size(frames); ++i)
                        if (words[i] >= codeStart && words[i] < codeEnd)
                            frames[count++] = words[i];
                }
            }
            ::ResumeThread(thread);
        }
        ::CloseHandle(thread);
        std::fprintf(stderr, "thread %lu:\n", static_cast<unsigned long>(entry.th32ThreadID));
        for (size_t i = 0; i < count; ++i)
            if (const uintptr_t frame = frames[i]; frame >= codeStart && frame < codeEnd)
                std::fprintf(stderr, "  in dvd_program_case (+0x%llx)\n",
                             static_cast<unsigned long long>(frame - reinterpret_cast<uintptr_t>(base)));
    }
    ::CloseHandle(snapshot);
}

// Every call into the graph or the navigator goes through the watch: one that
// holds on past the limit ends the case as a hang, saying which it was and
// where every thread stood.
class CCallWatch
{
public:
    CCallWatch()
    {
        m_thread = std::thread([this] { Watch(); });
    }
    ~CCallWatch()
    {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_quit = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }
    CCallWatch(const CCallWatch&) = delete;
    CCallWatch& operator=(const CCallWatch&) = delete;

    template <class Call> auto operator()(const char* what, Call&& call) -> decltype(call())
    {
        Begin(what);
        auto result = call();
        Begin(nullptr);
        return result;
    }

private:
    void Begin(const char* what)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_what = what;
        m_since = Clock::now();
    }

    void Watch()
    {
        std::unique_lock<std::mutex> lock(m_lock);
        while (!m_quit)
        {
            m_wake.wait_for(lock, std::chrono::milliseconds(250));
            if (m_what && Clock::now() - m_since > std::chrono::milliseconds(kProgramCallLimitMs))
            {
                std::fprintf(stderr, "dvd_program_case: %s held on for more than %lu ms\n", m_what,
                             static_cast<unsigned long>(kProgramCallLimitMs));
                std::fflush(stderr);
                PrintStacks();
                ::TerminateProcess(::GetCurrentProcess(), static_cast<UINT>(EProgramOutcome::Hang));
            }
        }
    }

    std::mutex m_lock;
    std::condition_variable m_wake;
    const char* m_what = nullptr;
    Clock::time_point m_since;
    bool m_quit = false;
    std::thread m_thread;
};

LONG WINAPI EndOnCrash(EXCEPTION_POINTERS* exception)
{
    const DWORD code = exception->ExceptionRecord->ExceptionCode;
    std::fprintf(stderr, "dvd_program_case: exception 0x%08lx\n", static_cast<unsigned long>(code));
    std::fflush(stderr);
    ::TerminateProcess(::GetCurrentProcess(), code);
    return EXCEPTION_EXECUTE_HANDLER;
}

class CProgramCase
{
public:
    CProgramCase(const std::wstring& path, CCallWatch& watch)
        : m_watch(watch)
    {
        if (FAILED(::CoCreateInstance(CLSID_DvdGraphBuilder, nullptr, CLSCTX_INPROC_SERVER, IID_IDvdGraphBuilder,
                                      reinterpret_cast<void**>(&m_builder))))
            return;
        m_builder->GetFiltergraph(&m_graph);
        AM_DVD_RENDERSTATUS status{};
        const HRESULT rendered =
            m_watch("RenderDvdVideoVolume", [&] { return m_builder->RenderDvdVideoVolume(path.c_str(), 0, &status); });
        IVideoWindow* window = nullptr;
        const HRESULT windowResult = m_builder->GetDvdInterface(IID_IVideoWindow, reinterpret_cast<void**>(&window));
        m_usable = windowResult == S_OK &&
                   (rendered == S_OK || (rendered == S_FALSE && !status.bDvdVolInvalid && !status.bDvdVolUnknown));
        if (window)
        {
            window->put_AutoShow(0);
            window->put_Visible(0);
            window->Release();
        }
        m_builder->GetDvdInterface(IID_IDvdControl2, reinterpret_cast<void**>(&m_control));
        m_builder->GetDvdInterface(IID_IDvdInfo2, reinterpret_cast<void**>(&m_info));
        m_builder->GetDvdInterface(IID_IBasicVideo, reinterpret_cast<void**>(&m_video));
        if (m_graph)
        {
            m_graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&m_media));
            m_graph->QueryInterface(IID_IMediaEventEx, reinterpret_cast<void**>(&m_events));
        }
    }

    ~CProgramCase()
    {
        if (m_media)
            m_watch("IMediaControl::Stop", [&] { return m_media->Stop(); });
        for (IUnknown* p : std::initializer_list<IUnknown*>{m_events, m_media, m_video, m_info, m_control})
            if (p)
                p->Release();
        m_watch("releasing the graph", [&] {
            if (m_graph)
                m_graph->Release();
            if (m_builder)
                m_builder->Release();
            return 0;
        });
    }
    CProgramCase(const CProgramCase&) = delete;
    CProgramCase& operator=(const CProgramCase&) = delete;

    EProgramOutcome Play()
    {
        if (!m_usable || !m_control || !m_info || !m_media)
            return EProgramOutcome::Refused;
        m_watch("IMediaControl::Run", [&] { return m_media->Run(); });
        // Unattended, as far as the disc goes: its titles one after the
        // other, or a menu waiting for the user.
        Watch(kUnattendedMs, EWatchUntil::Waiting);
        // The benchmark counts the discs whose unattended play an error
        // ended: the rest of them was lost.
        if (m_errors > 0)
            std::fprintf(stderr, "%s\n", kUnattendedStopLine);

        // The menus, and each of their buttons pressed.
        for (DVD_MENU_ID menu : {DVD_MENU_Root, DVD_MENU_Title})
        {
            for (ULONG button = 1; button <= 2; ++button)
            {
                if (FAILED(Step("ShowMenu", [&] { return m_control->ShowMenu(menu, DVD_CMD_FLAG_Flush, nullptr); })))
                    break;
                // The buttons come with the menu's first navigation pack.
                ULONG buttons = 0, current = 0;
                const auto until = Clock::now() + std::chrono::seconds(3);
                const size_t errors = m_errors;
                while (Clock::now() < until && m_errors == errors &&
                       m_watch("GetCurrentButton", [&] { return m_info->GetCurrentButton(&buttons, &current); }) !=
                           S_OK)
                    Watch(100);
                if (button > buttons)
                    break;
                Step("SelectAndActivateButton", [&] { return m_control->SelectAndActivateButton(button); });
                Watch(1500);
            }
            Step("ActivateButton", [&] { return m_control->ActivateButton(); });
        }

        // Steps a user takes, whatever the disc's state.
        DVD_HMSF_TIMECODE second{0, 0, 1, 0};
        const struct
        {
            const char* what;
            std::function<HRESULT()> call;
        } steps[] = {
            {"PlayTitle", [&] { return m_control->PlayTitle(1, DVD_CMD_FLAG_Flush, nullptr); }},
            {"Resume", [&] { return m_control->Resume(DVD_CMD_FLAG_Flush, nullptr); }},
            {"PlayNextChapter", [&] { return m_control->PlayNextChapter(DVD_CMD_FLAG_Flush, nullptr); }},
            {"PlayPrevChapter", [&] { return m_control->PlayPrevChapter(DVD_CMD_FLAG_Flush, nullptr); }},
            {"ReplayChapter", [&] { return m_control->ReplayChapter(DVD_CMD_FLAG_Flush, nullptr); }},
            {"ReturnFromSubmenu", [&] { return m_control->ReturnFromSubmenu(DVD_CMD_FLAG_Flush, nullptr); }},
            {"PlayAtTime", [&] { return m_control->PlayAtTime(&second, DVD_CMD_FLAG_Flush, nullptr); }},
            {"PlayForwards", [&] { return m_control->PlayForwards(8.0, DVD_CMD_FLAG_Flush, nullptr); }},
            {"PlayBackwards", [&] { return m_control->PlayBackwards(2.0, DVD_CMD_FLAG_Flush, nullptr); }},
            {"PlayForwards", [&] { return m_control->PlayForwards(1.0, DVD_CMD_FLAG_Flush, nullptr); }},
        };
        for (const auto& step : steps)
        {
            if (SUCCEEDED(Step(step.what, step.call)))
                Watch(500);
        }
        // Each title's last chapter: its end runs the title's last commands.
        ULONG volumes = 0, volume = 0, titles = 0;
        DVD_DISC_SIDE side{};
        m_watch("GetDVDVolumeInfo", [&] { return m_info->GetDVDVolumeInfo(&volumes, &volume, &side, &titles); });
        for (ULONG title = 1; title <= titles && title <= 3; ++title)
        {
            ULONG chapters = 0;
            m_watch("GetNumberOfChapters", [&] { return m_info->GetNumberOfChapters(title, &chapters); });
            Step("PlayChapterInTitle", [&] {
                return m_control->PlayChapterInTitle(title, chapters ? chapters : 1, DVD_CMD_FLAG_Flush, nullptr);
            });
            Watch(4000, EWatchUntil::MovedOn);
        }

        Watch(1500);

        if (m_frozen)
            return EProgramOutcome::Freezes;
        if (m_pictures && m_movedOn)
            return EProgramOutcome::Plays;
        return m_ended ? EProgramOutcome::FailsCleanly : EProgramOutcome::Freezes;
    }

private:
    // Long enough for the test discs' titles one after the other.
    static constexpr int kUnattendedMs = 14000;
    // A title whose time stands this long, without a still, is frozen.
    static constexpr auto kFrozenAfter = std::chrono::milliseconds(4000);

    enum class EWatchUntil
    {
        Time,    // the time given
        MovedOn, // the time moved on to a title's end or its next cell
        Waiting, // the disc ended or waits for the user: a still without end, a frozen picture
    };

    // A step of the user's: where the disc stands now is its doing.
    template <class Call> HRESULT Step(const char* what, Call&& call)
    {
        const HRESULT hr = m_watch(what, call);
        m_haveLast = false;
        m_stopped = false;
        return hr;
    }

    // Plays on for up to `ms` as the player's clock does: events drained and
    // the position read every 250 ms. Ends early on an error, and as `until` says.
    void Watch(int ms, EWatchUntil until = EWatchUntil::Time)
    {
        const auto end = Clock::now() + std::chrono::milliseconds(ms);
        const size_t errorsBefore = m_errors;
        const bool movedBefore = m_movedOn;
        while (Clock::now() < end)
        {
            Drain();
            ReadState();
            if (!m_pictures)
                m_pictures = HasPicture();
            if (m_errors != errorsBefore || m_frozen)
                return;
            if (until == EWatchUntil::MovedOn && m_movedOn && !movedBefore)
                return;
            if (until == EWatchUntil::Waiting && (m_ended || (m_still && m_stillWithoutEnd)))
                return;
            ::Sleep(250);
        }
    }

    void Drain()
    {
        m_watch("GetEvent", [&] {
            long code = 0;
            LONG_PTR p1 = 0, p2 = 0;
            while (m_events && m_events->GetEvent(&code, &p1, &p2, 0) == S_OK)
            {
                m_events->FreeEventParams(code, p1, p2);
                if (code == EC_DVD_ERROR || code == EC_ERRORABORT)
                    ++m_errors;
                if (code == EC_DVD_ERROR || code == EC_ERRORABORT || code == EC_COMPLETE ||
                    code == EC_DVD_PLAYBACK_STOPPED)
                    m_ended = m_stopped = true;
                if (code == EC_DVD_STILL_ON)
                {
                    m_still = true;
                    m_stillWithoutEnd = p1 != FALSE;
                }
                if (code == EC_DVD_STILL_OFF)
                    m_still = false;
            }
            return 0;
        });
    }

    void ReadState()
    {
        DVD_DOMAIN domain{};
        DVD_PLAYBACK_LOCATION2 location{};
        DVD_HMSF_TIMECODE total{};
        ULONG flags = 0, buttons = 0, button = 0, uops = 0;
        m_watch("GetCurrentDomain", [&] { return m_info->GetCurrentDomain(&domain); });
        m_watch("GetCurrentLocation", [&] { return m_info->GetCurrentLocation(&location); });
        const HRESULT totalResult =
            m_watch("GetTotalTitleTime", [&] { return m_info->GetTotalTitleTime(&total, &flags); });
        m_watch("GetCurrentButton", [&] { return m_info->GetCurrentButton(&buttons, &button); });
        m_watch("GetCurrentUOPS", [&] { return m_info->GetCurrentUOPS(&uops); });
        FollowTime(domain == DVD_DOMAIN_Title, location, totalResult == S_OK ? Seconds(total) : -1);
    }

    static int Seconds(const DVD_HMSF_TIMECODE& t) { return t.bHours * 3600 + t.bMinutes * 60 + t.bSeconds; }

    // The picture's time moves on to a title's end or into its next cell, or
    // stands: in a title, running, without a still, it may stand no longer
    // than a VOBU or two take.
    void FollowTime(bool inTitle, const DVD_PLAYBACK_LOCATION2& location, int totalSeconds)
    {
        const auto now = Clock::now();
        OAFilterState state = State_Stopped;
        m_watch("IMediaControl::GetState", [&] { return m_media->GetState(0, &state); });
        const SPlace place{location.TitleNum, location.ChapterNum, Seconds(location.TimeCode)};
        if (!inTitle || state != State_Running || m_still || m_stopped)
        {
            m_haveLast = false;
            return;
        }
        if (totalSeconds > 0 && place.seconds >= totalSeconds - 1)
            m_movedOn = true;
        if (!m_haveLast || !(place == m_last))
        {
            if (m_haveLast &&
                (place.title > m_last.title || (place.title == m_last.title && place.chapter > m_last.chapter)))
                m_movedOn = true;
            m_last = place;
            m_lastChange = now;
            m_haveLast = true;
        }
        else if (now - m_lastChange > kFrozenAfter)
            m_frozen = true;
    }

    // The renderer shows a picture: it gives one only while paused.
    bool HasPicture()
    {
        if (!m_video)
            return false;
        OAFilterState state = State_Stopped;
        m_watch("IMediaControl::GetState", [&] { return m_media->GetState(1000, &state); });
        const bool running = state == State_Running;
        if (running)
        {
            m_watch("IMediaControl::Pause", [&] { return m_media->Pause(); });
            m_watch("IMediaControl::GetState", [&] { return m_media->GetState(2000, &state); });
        }
        std::vector<BYTE> image(sizeof(BITMAPINFOHEADER) + 720 * 576 * 4);
        HRESULT hr = E_FAIL;
        for (int attempt = 0; attempt < 10; ++attempt)
        {
            long size = static_cast<long>(image.size());
            hr = m_watch("GetCurrentImage",
                         [&] { return m_video->GetCurrentImage(&size, reinterpret_cast<long*>(image.data())); });
            if (hr != E_UNEXPECTED)
                break;
            ::Sleep(20);
        }
        if (running)
            m_watch("IMediaControl::Run", [&] { return m_media->Run(); });
        return SUCCEEDED(hr);
    }

    struct SPlace
    {
        ULONG title = 0;
        ULONG chapter = 0;
        int seconds = 0;
        bool operator==(const SPlace& o) const
        {
            return title == o.title && chapter == o.chapter && seconds == o.seconds;
        }
    };

    CCallWatch& m_watch;
    bool m_usable = false;
    bool m_pictures = false;
    bool m_ended = false;   // playback ended at some time
    bool m_stopped = false; // and has not been started again since
    bool m_still = false;
    bool m_stillWithoutEnd = false;
    bool m_movedOn = false;
    bool m_frozen = false;
    bool m_haveLast = false;
    SPlace m_last;
    Clock::time_point m_lastChange;
    size_t m_errors = 0;
    IDvdGraphBuilder* m_builder = nullptr;
    IGraphBuilder* m_graph = nullptr;
    IDvdControl2* m_control = nullptr;
    IDvdInfo2* m_info = nullptr;
    IBasicVideo* m_video = nullptr;
    IMediaControl* m_media = nullptr;
    IMediaEventEx* m_events = nullptr;
};

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: dvd_program_case VIDEO_TS_FOLDER\n");
        return static_cast<int>(EProgramOutcome::NotStarted);
    }
    // No box may wait for a user: an assertion writes to the error output and
    // aborts, a crash ends the process with its exception's code.
    _set_error_mode(_OUT_TO_STDERR);
    ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    ::SetUnhandledExceptionFilter(EndOnCrash);

    ::CoInitialize(nullptr);
    const DWORD cookie = RegisterDvdGraphBuilder();
    EProgramOutcome outcome = EProgramOutcome::NotStarted;
    {
        CCallWatch watch;
        CProgramCase dvd(argv[1], watch);
        outcome = dvd.Play();
    }
    RevokeDvdGraphBuilder(cookie);
    ::CoUninitialize();
    return static_cast<int>(outcome);
}
