/*
 * Exposes a CDvdNavSession as a DirectShow DVD navigator filter. It is a base filter with a video
 * pin of RGB32 frames and an audio pin of PCM, and it also implements IDvdControl2, IDvdInfo2 and
 * IDvdPictureRepaint. Control calls check the disc's prohibited operations and their arguments
 * against View, then wrap the work as a lambda over the session and hand it to Queue, either
 * directly or through Jump and StartAnew; the reading side later runs it after m_wake wakes it.
 * Queue numbers each command, gives each move a new generation and flushes both pins, while an
 * Expect callback records in m_expected where the command should lead. View lays that expectation
 * over the session's published snapshot until m_commandsDone reaches the command's number, so
 * queries answer as if the command had already run.
 */
#include "platform/dvd/DvdNavigator.h"

#include "platform/dvd/ClockGuard.h"

#include <dvdevcod.h>
#include <amvideo.h>
#include <dvdmedia.h>
#include <uuids.h>
#include <vfwmsgs.h>

#include <array>
#include <cstring>

namespace
{

// The disc's user operations, in DirectShow's UOP flag order.
enum EUop : uint32_t
{
    // Bit masks that CheckUop tests against the prohibited mask the session publishes; a set bit
    // refuses the matching command with VFW_E_DVD_OPERATION_INHIBITED.
    kUopTitleOrTime = 0x1,
    kUopChapter = 0x2,
    kUopStop = 0x8,
    kUopReturnFromSubmenu = 0x10,
    kUopChapterOrTime = 0x20,
    kUopPrevOrReplay = 0x40,
    kUopNext = 0x80,
    kUopForwards = 0x100,
    kUopBackwards = 0x200,
    kUopMenuTitle = 0x400,
    kUopMenuRoot = 0x800,
    kUopMenuSubpicture = 0x1000,
    kUopMenuAudio = 0x2000,
    kUopMenuAngle = 0x4000,
    kUopMenuChapter = 0x8000,
    kUopResume = 0x10000,
    kUopButton = 0x20000,
    kUopStillOff = 0x40000,
    kUopAudio = 0x100000,
    kUopSubpicture = 0x200000,
    kUopAngle = 0x400000,
};

// Hours, minutes and seconds become whole seconds, and frames count at 25 per second on PAL and 30
// otherwise. Example: 0:01:02 frame 12 on PAL gives 62 * 90000 + 12 * 90000 / 25 = 5,580,000 +
// 43,200 = 5,623,200 ticks.
int64_t TimecodeTo90k(const DVD_HMSF_TIMECODE& tc, bool pal)
{
    const int fps = pal ? 25 : 30;
    const int64_t seconds = tc.bHours * 3600LL + tc.bMinutes * 60LL + tc.bSeconds;
    return seconds * 90000 + tc.bFrames * 90000LL / fps;
}

// A 0-based stream number below the count. Compared unsigned: a ULONG of
// 0xFFFFFFFF is not stream -1.
bool InRange(ULONG stream, int count)
{
    // With a count of 3, streams 0 to 2 pass. 0xFFFFFFFF fails because it exceeds 3 unsigned, and
    // a count of 0 or below admits no stream at all.
    return count > 0 && stream < static_cast<ULONG>(count);
}

// The snapshot packs a language as two characters, the first in the high byte. 0 and 0xFFFF mean
// unknown and give LCID 0; otherwise the two characters form a locale name for LocaleNameToLCID,
// which itself gives 0 for a name it does not know.
LCID LanguageToLcid(uint16_t code)
{
    if (code == 0xFFFF || code == 0)
        return 0;
    wchar_t name[3] = {static_cast<wchar_t>(code >> 8), static_cast<wchar_t>(code & 0xFF), 0};
    return ::LocaleNameToLCID(name, 0);
}

// The two-letter ISO 639 code of a locale; false when it has none.
bool LcidToLanguage(LCID language, char (&code)[3])
{
    wchar_t name[9] = {};
    // GetLocaleInfoW counts the terminator, so a result of exactly 3 means a name of two
    // characters; a three-letter or failed lookup is refused here.
    if (::GetLocaleInfoW(language, LOCALE_SISO639LANGNAME, name, 9) != 3)
        return false;
    for (int i = 0; i < 2; ++i)
    {
        // Only lower-case ASCII letters pass, which is the form SetDefaultLanguage expects for its
        // code.
        if (name[i] < L'a' || name[i] > L'z')
            return false;
        code[i] = static_cast<char>(name[i]);
    }
    code[2] = 0;
    return true;
}

} // namespace

// --- Creation and COM ------------------------------------------------------

CDvdNavigator* CDvdNavigator::Create(const std::wstring& path, std::string& error)
{
    // The session is opened before any filter exists, so a navigator is only ever built over an
    // open disc; on failure error keeps Open's reason and nothing is returned.
    auto session = std::make_unique<CDvdNavSession>();
    if (!session->Open(path, error))
        return nullptr;
    return new CDvdNavigator(std::move(session));
}

CDvdNavigator::CDvdNavigator(std::unique_ptr<CDvdNavSession> session)
    : m_name(L"DVD Navigator"),
      m_session(std::move(session))
{
    // The video size and standard are read once here. The media types below are fixed from them,
    // and the timecode conversions later use m_video.pal.
    m_video = m_session->Snapshot().video;
    m_readTimeline = CDvdTimeline(m_video.pal ? 3600 : 3003);
    // The play timeline starts as a copy of the read timeline.
    m_playTimeline = m_readTimeline;
    // Pictures leave at the disc's full size; the renderer scales.
    CMediaType video;
    video.Get().majortype = MEDIATYPE_Video;
    video.Get().subtype = MEDIASUBTYPE_RGB32;
    video.Get().bFixedSizeSamples = TRUE;
    // One whole frame per sample: with the default 720 x 576 at 4 bytes a pixel that is 1,658,880
    // bytes.
    video.Get().lSampleSize = m_video.width * m_video.height * 4;
    auto* vih = reinterpret_cast<VIDEOINFOHEADER*>(video.AllocFormat(FORMAT_VideoInfo, sizeof(VIDEOINFOHEADER)));
    // REFERENCE_TIME counts 100 ns units: 400000 is 40 ms, a frame at 25 per second, and 333667 is
    // about 33.37 ms, a frame at 29.97 per second.
    vih->AvgTimePerFrame = m_video.pal ? 400000 : 333667;
    vih->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    vih->bmiHeader.biWidth = m_video.width;
    // A positive biHeight marks an uncompressed RGB bitmap as bottom-up under BITMAPINFOHEADER's
    // rules.
    vih->bmiHeader.biHeight = m_video.height;
    vih->bmiHeader.biPlanes = 1;
    vih->bmiHeader.biBitCount = 32;
    vih->bmiHeader.biCompression = BI_RGB;
    vih->bmiHeader.biSizeImage = video.Get().lSampleSize;
    m_videoPin =
        std::make_unique<COutputPin>(static_cast<IDvdFilterBase*>(this), L"Video", video, video.Get().lSampleSize, 2);

    CMediaType audio;
    audio.Get().majortype = MEDIATYPE_Audio;
    audio.Get().subtype = MEDIASUBTYPE_PCM;
    audio.Get().bFixedSizeSamples = TRUE;
    // A sample holds one frame of 16-bit samples across kChannels channels; nBlockAlign below
    // repeats the same product.
    audio.Get().lSampleSize = CDvdAudioDecoder::kChannels * 2;
    auto* wfx = reinterpret_cast<WAVEFORMATEX*>(audio.AllocFormat(FORMAT_WaveFormatEx, sizeof(WAVEFORMATEX)));
    wfx->wFormatTag = WAVE_FORMAT_PCM;
    wfx->nChannels = CDvdAudioDecoder::kChannels;
    wfx->nSamplesPerSec = CDvdAudioDecoder::kRate;
    wfx->wBitsPerSample = 16;
    wfx->nBlockAlign = static_cast<WORD>(wfx->nChannels * 2);
    wfx->nAvgBytesPerSec = wfx->nSamplesPerSec * wfx->nBlockAlign;
    // Room for the largest decoded audio frame (DTS, 4096 samples). Sound
    // goes out on a thread of its own, a second of it queued at most: the
    // audio renderer holds its first sample while paused, and the picture
    // must still reach the video renderer for the graph to finish pausing.
    m_audioPin =
        std::make_unique<COutputPin>(static_cast<IDvdFilterBase*>(this), L"Audio", audio, 8192 * wfx->nBlockAlign, 8,
                                     COutputPin::EDelivery::Queued, static_cast<long>(wfx->nAvgBytesPerSec));
}

// StopStreaming runs first, before the clock reference taken in SetSyncSource is dropped; the pins
// and session go with the members afterwards.
CDvdNavigator::~CDvdNavigator()
{
    StopStreaming();
    if (m_clock)
        m_clock->Release();
}

STDMETHODIMP CDvdNavigator::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    // All four base interfaces resolve to the IBaseFilter through IDvdFilterBase, so they share
    // one pointer and compare as the same object.
    if (riid == IID_IUnknown || riid == IID_IPersist || riid == IID_IMediaFilter || riid == IID_IBaseFilter)
        *ppv = static_cast<IBaseFilter*>(static_cast<IDvdFilterBase*>(this));
    else if (riid == IID_IDvdControl2)
        *ppv = static_cast<IDvdControl2*>(this);
    else if (riid == IID_IDvdInfo2)
        *ppv = static_cast<IDvdInfo2*>(this);
    else if (riid == IID_IDvdPictureRepaint)
        *ppv = static_cast<IDvdPictureRepaint*>(this);
    else
    {
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

STDMETHODIMP_(ULONG) CDvdNavigator::AddRef()
{
    return ::InterlockedIncrement(&m_refs);
}

STDMETHODIMP_(ULONG) CDvdNavigator::Release()
{
    // The count is taken into a local because delete this at zero leaves no member to read.
    const LONG refs = ::InterlockedDecrement(&m_refs);
    if (refs == 0)
        delete this;
    return refs;
}

// --- IBaseFilter -----------------------------------------------------------

STDMETHODIMP CDvdNavigator::GetClassID(CLSID* clsid)
{
    if (!clsid)
        return E_POINTER;
    *clsid = CLSID_DVDNavigator;
    return S_OK;
}

STDMETHODIMP CDvdNavigator::FilterStop()
{
    {
        // The state flips under m_stateLock and a second stop returns early, so StopStreaming runs
        // once per stop. It is called after the lock is released, so GetState callers are not held
        // up while streaming ends.
        std::lock_guard<std::mutex> lock(m_stateLock);
        if (m_state == State_Stopped)
            return S_OK;
        m_state = State_Stopped;
    }
    StopStreaming();
    return S_OK;
}

STDMETHODIMP CDvdNavigator::Pause()
{
    bool start = false;
    {
        std::lock_guard<std::mutex> lock(m_stateLock);
        // Stopped to paused is the only change that starts streaming; paused to paused keeps
        // m_pausedAt as it was.
        if (m_state == State_Stopped)
        {
            // The next run's stream time starts at 0 again, whatever the
            // pause on the way to the stop noted.
            start = true;
            m_pausedAt = 0;
        }
        else if (m_state == State_Running && m_clock)
        {
            REFERENCE_TIME now = 0;
            m_clock->GetTime(&now);
            // Stream time reached when pausing. Example: run with start 10,000,000 and the clock
            // at 35,000,000 gives m_pausedAt 25,000,000, that is 2.5 s.
            m_pausedAt = now - m_start;
        }
        m_state = State_Paused;
    }
    if (start)
        StartStreaming();
    return S_OK;
}

STDMETHODIMP CDvdNavigator::Run(REFERENCE_TIME start)
{
    FILTER_STATE state = State_Stopped;
    // The state is read before anything changes, so a restart is only considered for a stopped or
    // paused graph.
    GetState(0, &state);
    // Play on a disc that stopped starts it again from its first-play program.
    if (state != State_Running && HasEnded())
        StartAnew([](CDvdNavSession& session) { return session.Restart(); });
    // From stopped, Pause starts streaming first. Run then only records the start time and sets
    // Running under the lock, and notify_all wakes the streaming thread to go on.
    if (state == State_Stopped)
        Pause();
    {
        std::lock_guard<std::mutex> lock(m_stateLock);
        m_start = start;
        m_state = State_Running;
    }
    m_wake.notify_all();
    return S_OK;
}

STDMETHODIMP CDvdNavigator::GetState(DWORD, FILTER_STATE* state)
{
    if (!state)
        return E_POINTER;
    std::lock_guard<std::mutex> lock(m_stateLock);
    *state = m_state;
    return S_OK;
}

STDMETHODIMP CDvdNavigator::SetSyncSource(IReferenceClock* clock)
{
    std::lock_guard<std::mutex> lock(m_stateLock);
    // KeepClockReleasable is applied only to a new non-null clock. The new clock is AddRef'd
    // before the old one is released, so setting the same clock again never drops its count to
    // zero in between.
    if (clock && clock != m_clock)
        KeepClockReleasable(clock);
    if (clock)
        clock->AddRef();
    if (m_clock)
        m_clock->Release();
    m_clock = clock;
    return S_OK;
}

STDMETHODIMP CDvdNavigator::GetSyncSource(IReferenceClock** clock)
{
    if (!clock)
        return E_POINTER;
    std::lock_guard<std::mutex> lock(m_stateLock);
    *clock = m_clock;
    if (m_clock)
        m_clock->AddRef();
    return S_OK;
}

STDMETHODIMP CDvdNavigator::EnumPins(IEnumPins** pins)
{
    if (!pins)
        return E_POINTER;
    // Video is always listed first, then audio.
    IPin* list[] = {m_videoPin.get(), m_audioPin.get()};
    *pins = new CEnumPins(list, 2);
    return S_OK;
}

STDMETHODIMP CDvdNavigator::FindPin(LPCWSTR id, IPin** pin)
{
    if (!id || !pin)
        return E_POINTER;
    *pin = nullptr;
    // The ids are the names the pins were created with at construction; an unknown id leaves *pin
    // null and returns VFW_E_NOT_FOUND.
    if (std::wcscmp(id, L"Video") == 0)
        *pin = m_videoPin.get();
    else if (std::wcscmp(id, L"Audio") == 0)
        *pin = m_audioPin.get();
    if (!*pin)
        return VFW_E_NOT_FOUND;
    (*pin)->AddRef();
    return S_OK;
}

STDMETHODIMP CDvdNavigator::QueryFilterInfo(FILTER_INFO* info)
{
    if (!info)
        return E_POINTER;
    // lstrcpynW truncates the name to MAX_FILTER_NAME characters, terminator included.
    lstrcpynW(info->achName, m_name.c_str(), MAX_FILTER_NAME);
    // FILTER_INFO hands the caller a reference on the graph, hence the AddRef; m_graph itself is
    // held without one.
    info->pGraph = m_graph;
    if (m_graph)
        m_graph->AddRef();
    return S_OK;
}

STDMETHODIMP CDvdNavigator::JoinFilterGraph(IFilterGraph* graph, LPCWSTR name)
{
    m_graph = graph;
    // Leaving a graph (graph null) clears the event sink, so Notify goes silent from then on.
    m_events = nullptr;
    if (graph && SUCCEEDED(graph->QueryInterface(IID_IMediaEventSink, reinterpret_cast<void**>(&m_events))))
        m_events->Release(); // the graph outlives its membership
    if (name)
        m_name = name;
    return S_OK;
}

STDMETHODIMP CDvdNavigator::QueryVendorInfo(LPWSTR*)
{
    return E_NOTIMPL;
}

void CDvdNavigator::Notify(long code, LONG_PTR param1, LONG_PTR param2)
{
    if (m_events)
        m_events->Notify(code, param1, param2);
}

// --- Navigation ------------------------------------------------------------

SDvdState CDvdNavigator::View(SDvdSnapshot* snapshot) const
{
    // What ran is read before what was published: a command that runs in
    // between is then expected over a newer snapshot, which is no harm.
    const uint64_t done = m_commandsDone;
    // Reading m_commandsDone before the snapshot means a command that finishes in between is still
    // overlaid on the newer snapshot. The overlay then only repeats what was published.
    SDvdSnapshot published = m_session->Snapshot();
    SDvdState state = published.state;
    {
        std::lock_guard<std::mutex> lock(m_jumpLock);
        const SExpected& e = m_expected;
        // positionUntil holds the number of the command that set it. Example: command 7 moves to
        // chapter 3; while m_commandsDone is 6 the view says chapter 3, and once it reaches 7 the
        // snapshot's own chapter shows.
        if (e.positionUntil > done)
        {
            // A pending start anew hides the old end, its prohibited operations and its menu
            // buttons, so commands issued meanwhile are judged as on a fresh disc.
            if (e.startsAnew)
            {
                published.ended = EDvdEnd::None;
                state.prohibited = 0;
                state.buttonCount = 0;
            }
            state.domain = e.domain;
            state.title = e.title;
            state.chapter = e.chapter;
        }
        // An expected button or angle is shown only while it fits the published counts; otherwise
        // the published choice stands.
        if (e.buttonUntil > done && e.button >= 1 && e.button <= state.buttonCount)
            state.buttonCurrent = e.button;
        if (e.angleUntil > done && e.angle >= 1 && e.angle <= state.angleCount)
            state.angleCurrent = e.angle;
    }
    published.state = state;
    if (snapshot)
        *snapshot = published;
    return state;
}

bool CDvdNavigator::IsMovePending() const
{
    std::lock_guard<std::mutex> lock(m_jumpLock);
    // Only moves set m_lastMove; settings leave it alone, so a queued button or angle choice does
    // not count as pending.
    return m_lastMove > m_commandsDone;
}

bool CDvdNavigator::HasEnded() const
{
    SDvdSnapshot snapshot;
    // Goes through View, so a restart already queued counts as not ended.
    View(&snapshot);
    return snapshot.ended != EDvdEnd::None;
}

HRESULT CDvdNavigator::CheckUop(uint32_t bit) const
{
    // Read from View, so a pending start anew shows no prohibitions and lets its follow-up
    // commands pass.
    return (View().prohibited & bit) ? VFW_E_DVD_OPERATION_INHIBITED : S_OK;
}

HRESULT CDvdNavigator::Queue(ECommand kind, Command run, const Expect& expect, IDvdCmd** cmd)
{
    // Queue only ever sets *cmd to null: no IDvdCmd object is handed out.
    if (cmd)
        *cmd = nullptr;
    {
        // A move and its new generation go together: blocks read before it
        // ran are the old position's, and nothing processed of the old
        // generation goes downstream any more.
        std::lock_guard<std::mutex> lock(m_jumpLock);
        SCommand command;
        command.run = std::move(run);
        command.kind = kind;
        command.number = ++m_commandsQueued;
        if (kind != ECommand::Setting)
        {
            // Settings keep the current generation and are never flushed; moves start a new
            // generation, and m_lastMove records them for IsMovePending.
            command.generation = ++m_generation;
            m_lastMove = command.number;
        }
        // A start anew that ran is no longer expected.
        if (m_expected.positionUntil <= m_commandsDone)
            m_expected.startsAnew = false;
        if (expect)
            expect(m_expected, command.number);
        m_commands.push_back(std::move(command));
        m_commandsWaiting = true;
    }
    // Whatever was read or queued belongs to the old position. Flushing
    // downstream also frees a streaming thread blocked in a renderer.
    FILTER_STATE state = State_Stopped;
    GetState(0, &state);
    // Stopped, there is nothing downstream to flush; a setting keeps what was read, since reading
    // goes on where it is.
    if (kind != ECommand::Setting && state != State_Stopped)
    {
        m_videoPin->DeliverBeginFlush();
        m_audioPin->DeliverBeginFlush();
        // BeginFlush on both pins comes first to free a thread blocked in a renderer. EndFlush is
        // then issued under m_deliverLock, so it cannot interleave with code that delivers under
        // that lock.
        std::lock_guard<std::mutex> lock(m_deliverLock);
        m_videoPin->DeliverEndFlush();
        m_audioPin->DeliverEndFlush();
    }
    m_wake.notify_all();
    return S_OK;
}

HRESULT CDvdNavigator::StartAnew(Command start, const Expect& expect, IDvdCmd** cmd)
{
    // The first-play expectation is recorded first and the caller's expect is layered on it. With
    // ExpectChapter(2, 1) the view shows title 2 chapter 1, while startsAnew stays true and still
    // hides the end and prohibitions.
    const HRESULT hr = Jump(
        std::move(start),
        [&](SExpected& e, uint64_t command) {
            // Until it ran, the disc is starting: in first play, where a seek
            // has nothing to seek in.
            e.positionUntil = command;
            e.startsAnew = true;
            e.domain = EDvdDomain::FirstPlay;
            e.title = 0;
            e.chapter = 0;
            if (expect)
                expect(e, command);
        },
        cmd);
    // Taken after Jump returns, so m_startGeneration is the generation of the start itself.
    m_startGeneration = m_generation.load();
    return hr;
}

void CDvdNavigator::ChangeRate(double rate)
{
    // The rate is stored and the streaming thread woken before the event goes out. The event
    // carries the rate times 10000: 2.0 sends 20000, and -1.5 sends -15000.
    m_rate = rate;
    m_wake.notify_all();
    // The owner keeps its own copy of the rate and follows this event.
    Notify(EC_DVD_PLAYBACK_RATE_CHANGE, static_cast<LONG_PTR>(rate * 10000), 0);
}

void CDvdNavigator::RedrawStill()
{
    // Paused on a still, the renderer holds the streaming thread until the
    // graph runs again: flush it loose so the still is drawn anew, as the
    // user moves through a paused menu.
    FILTER_STATE state = State_Stopped;
    GetState(0, &state);
    // Only a paused still needs loosening; a running graph moves on by itself. Only the video pin
    // is flushed, so audio already queued is kept.
    if (state == State_Paused && m_inStill)
    {
        m_videoPin->DeliverBeginFlush();
        std::lock_guard<std::mutex> lock(m_deliverLock);
        m_videoPin->DeliverEndFlush();
    }
    // Asked for after any flush, which would drop a picture sent during it.
    m_redraw = true;
    m_wake.notify_all();
}

STDMETHODIMP CDvdNavigator::RepaintPicture()
{
    // Paused, the renderer holds the picture it shows, and the streaming
    // thread with it: loose, the thread sends a still again, or the next
    // picture of a title, which the paused renderer shows.
    FILTER_STATE state = State_Stopped;
    GetState(0, &state);
    // Unlike RedrawStill this flushes whenever the graph is paused, still or not, so the next
    // picture of a title is also sent again.
    if (state == State_Paused)
    {
        m_videoPin->DeliverBeginFlush();
        std::lock_guard<std::mutex> lock(m_deliverLock);
        m_videoPin->DeliverEndFlush();
    }
    m_redraw = true;
    m_wake.notify_all();
    return S_OK;
}

// Returns the refusal from the enclosing method; used before any argument check, so a prohibited
// operation wins over a bad argument.
#define CHECK_UOP(bit)                                                                                                 \
    do                                                                                                                 \
    {                                                                                                                  \
        const HRESULT uopResult = CheckUop(bit);                                                                       \
        if (FAILED(uopResult))                                                                                         \
            return uopResult;                                                                                          \
    } while (0)

CDvdNavigator::Expect CDvdNavigator::ExpectChapter(int title, int chapter)
{
    // Marks the target as title and chapter until the command numbered command has run.
    // PlayAtTimeInTitle passes chapter 0, so the view reports chapter 0 until its search runs.
    return [title, chapter](SExpected& e, uint64_t command) {
        e.positionUntil = command;
        e.domain = EDvdDomain::Title;
        e.title = title;
        e.chapter = chapter;
    };
}

// After the machine stopped, a title chosen starts the disc and plays,
// whatever the stopped disc's user operations were.
STDMETHODIMP CDvdNavigator::PlayTitle(ULONG title, DWORD flags, IDvdCmd** cmd)
{
    // Chapter 1 of the title, with the same rules as PlayChapterInTitle, including restarting a
    // stopped disc.
    return PlayChapterInTitle(title, 1, flags, cmd);
}

STDMETHODIMP CDvdNavigator::PlayChapterInTitle(ULONG title, ULONG chapter, DWORD, IDvdCmd** cmd)
{
    // Ended is read once, so both the prohibition check and the choice between Jump and StartAnew
    // follow the same answer.
    const bool ended = HasEnded();
    if (!ended)
        CHECK_UOP(kUopTitleOrTime);
    // ChapterCount gives 0 for an unknown title, which refuses every chapter. Example: a title of
    // 12 chapters accepts 1 to 12 and refuses 13 with E_INVALIDARG.
    if (title < 1 || static_cast<int>(title) > m_session->TitleCount() || chapter < 1 ||
        static_cast<int>(chapter) > m_session->ChapterCount(static_cast<int>(title)))
        return E_INVALIDARG;
    const int t = static_cast<int>(title), c = static_cast<int>(chapter);
    const auto play = [t, c](CDvdNavSession& session) { return session.PlayChapterInTitle(t, c); };
    if (!ended)
        return Jump(play, ExpectChapter(t, c), cmd);
    const HRESULT hr = StartAnew(play, ExpectChapter(t, c), cmd);
    return hr;
}

STDMETHODIMP CDvdNavigator::PlayAtTimeInTitle(ULONG title, DVD_HMSF_TIMECODE* time, DWORD, IDvdCmd** cmd)
{
    if (!time)
        return E_POINTER;
    CHECK_UOP(kUopTitleOrTime);
    if (title < 1 || static_cast<int>(title) > m_session->TitleCount())
        return E_INVALIDARG;
    const int t = static_cast<int>(title);
    // Converted with the video standard learnt at construction, not the current state's.
    const int64_t target = TimecodeTo90k(*time, m_video.pal);
    // Queued as a time search rather than through Jump; as a move it still gets a new generation
    // and flushes.
    return Queue(
        ECommand::TimeSearch, [t, target](CDvdNavSession& session) { return session.PlayAtTimeInTitle(t, target); },
        ExpectChapter(t, 0), cmd);
}

STDMETHODIMP CDvdNavigator::DvdStop()
{
    // Stopping an ended disc queues nothing and succeeds.
    if (HasEnded())
        return S_OK;
    CHECK_UOP(kUopStop);
    // No expectation and no command object: the view keeps the published state until the stop has
    // run.
    return Jump([](CDvdNavSession& session) { return session.Stop(); });
}

// A stopped disc has no title or menu to move in: Play, a menu or a title
// starts it.
STDMETHODIMP CDvdNavigator::ReturnFromSubmenu(DWORD, IDvdCmd** cmd)
{
    if (HasEnded())
        return VFW_E_DVD_INVALIDDOMAIN;
    CHECK_UOP(kUopReturnFromSubmenu);
    return Jump([](CDvdNavSession& session) { return session.ReturnFromSubmenu(); }, {}, cmd);
}

STDMETHODIMP CDvdNavigator::PlayAtTime(DVD_HMSF_TIMECODE* time, DWORD, IDvdCmd** cmd)
{
    if (!time)
        return E_POINTER;
    // A seek after the end, a player's stop or loop, starts the disc again,
    // after a fault as after the end, unless it showed nothing since it last
    // started: a disc failing at once is not started without end.
    if (HasEnded())
        return ShownSinceStart() ? StartAnew([](CDvdNavSession& session) { return session.Restart(); }, {}, cmd)
                                 : VFW_E_DVD_INVALIDDOMAIN;
    CHECK_UOP(kUopChapterOrTime);
    // A disc being started anew is in first play until it gets somewhere:
    // no seek before that.
    const SDvdState state = View();
    // The domain comes from View, so a queued start anew (first play) or menu call refuses the
    // seek.
    if (state.domain != EDvdDomain::Title)
        return VFW_E_DVD_INVALIDDOMAIN;
    const int64_t target = TimecodeTo90k(*time, m_video.pal);
    const SDvdSnapshot snapshot = m_session->Snapshot();
    // The duration is compared only when the snapshot's title is the viewed one, so a pending move
    // to another title is not measured against the old title's length. Example: a duration of
    // 5,400,000 (60 s) refuses a target of 0:01:00 and accepts 0:00:59.
    if (snapshot.hasDuration && snapshot.state.title == state.title && target >= snapshot.duration)
        return E_INVALIDARG;
    return Queue(
        ECommand::TimeSearch, [target](CDvdNavSession& session) { return session.PlayAtTime(target); },
        ExpectChapter(state.title, state.chapter), cmd);
}

STDMETHODIMP CDvdNavigator::PlayChapter(ULONG chapter, DWORD, IDvdCmd** cmd)
{
    if (HasEnded())
        return VFW_E_DVD_INVALIDDOMAIN;
    CHECK_UOP(kUopChapter);
    const SDvdState state = View();
    if (state.domain != EDvdDomain::Title)
        return VFW_E_DVD_INVALIDDOMAIN;
    // Checked against the viewed title, which may be one a queued move leads to.
    if (chapter < 1 || static_cast<int>(chapter) > m_session->ChapterCount(state.title))
        return E_INVALIDARG;
    const int c = static_cast<int>(chapter);
    return Jump([c](CDvdNavSession& session) { return session.PlayChapter(c); }, ExpectChapter(state.title, c), cmd);
}

STDMETHODIMP CDvdNavigator::PlayPrevChapter(DWORD, IDvdCmd** cmd)
{
    if (HasEnded())
        return VFW_E_DVD_INVALIDDOMAIN;
    CHECK_UOP(kUopPrevOrReplay);
    const SDvdState state = View();
    if (state.domain != EDvdDomain::Title)
        return VFW_E_DVD_INVALIDDOMAIN;
    // Chapter 1 has no previous one; the expected chapter is one less than the viewed one.
    if (state.chapter <= 1)
        return E_INVALIDARG; // no chapter before the first
    return Jump([](CDvdNavSession& session) { return session.PlayPrevChapter(); },
                ExpectChapter(state.title, state.chapter - 1), cmd);
}

STDMETHODIMP CDvdNavigator::ReplayChapter(DWORD, IDvdCmd** cmd)
{
    if (HasEnded())
        return VFW_E_DVD_INVALIDDOMAIN;
    CHECK_UOP(kUopPrevOrReplay);
    const SDvdState state = View();
    if (state.domain != EDvdDomain::Title)
        return VFW_E_DVD_INVALIDDOMAIN;
    return Jump([](CDvdNavSession& session) { return session.ReplayChapter(); },
                ExpectChapter(state.title, state.chapter), cmd);
}

STDMETHODIMP CDvdNavigator::PlayNextChapter(DWORD, IDvdCmd** cmd)
{
    if (HasEnded())
        return VFW_E_DVD_INVALIDDOMAIN;
    CHECK_UOP(kUopNext);
    const SDvdState state = View();
    if (state.domain != EDvdDomain::Title)
        return VFW_E_DVD_INVALIDDOMAIN;
    // The same test refuses every step when ChapterCount is 0 for an unknown title.
    if (state.chapter >= m_session->ChapterCount(state.title))
        return E_INVALIDARG; // the last chapter has no next one
    return Jump([](CDvdNavSession& session) { return session.PlayNextChapter(); },
                ExpectChapter(state.title, state.chapter + 1), cmd);
}

STDMETHODIMP CDvdNavigator::PlayForwards(double speed, DWORD, IDvdCmd** cmd)
{
    if (cmd)
        *cmd = nullptr;
    // Written as !(speed > 0.0) so a NaN is refused too. Only the rate changes: no command is
    // queued and nothing is flushed.
    if (!(speed > 0.0) || speed > 16.0)
        return E_INVALIDARG;
    CHECK_UOP(kUopForwards);
    ChangeRate(speed);
    return S_OK;
}

STDMETHODIMP CDvdNavigator::PlayBackwards(double speed, DWORD, IDvdCmd** cmd)
{
    if (cmd)
        *cmd = nullptr;
    if (!(speed > 0.0) || speed > 16.0)
        return E_INVALIDARG;
    CHECK_UOP(kUopBackwards);
    // Backwards play is allowed only in a title, judged by the view.
    if (View().domain != EDvdDomain::Title)
        return VFW_E_DVD_INVALIDDOMAIN;
    ChangeRate(-speed);
    return S_OK;
}

STDMETHODIMP CDvdNavigator::ShowMenu(DVD_MENU_ID menu, DWORD, IDvdCmd** cmd)
{
    EDvdMenu which;
    uint32_t uop;
    switch (menu)
    {
    case DVD_MENU_Title:
        which = EDvdMenu::Title;
        uop = kUopMenuTitle;
        break;
    case DVD_MENU_Root:
        which = EDvdMenu::Root;
        uop = kUopMenuRoot;
        break;
    case DVD_MENU_Subpicture:
        which = EDvdMenu::Subpicture;
        uop = kUopMenuSubpicture;
        break;
    case DVD_MENU_Audio:
        which = EDvdMenu::Audio;
        uop = kUopMenuAudio;
        break;
    case DVD_MENU_Angle:
        which = EDvdMenu::Angle;
        uop = kUopMenuAngle;
        break;
    case DVD_MENU_Chapter:
        which = EDvdMenu::Chapter;
        uop = kUopMenuChapter;
        break;
    default:
        return E_INVALIDARG;
    }
    // A stopped disc has no operations prohibited. It starts anew, and the
    // menu is called from where its first-play program leads; the streaming
    // thread decides when it runs, so a disc ending meanwhile starts too.
    CHECK_UOP(uop);
    const auto show = [which](CDvdNavSession& session) { return session.ShowMenu(which); };
    // Until it ran, the disc is in no title: no seek or chapter step.
    const auto inMenu = [](SExpected& e, uint64_t command) {
        e.positionUntil = command;
        e.domain = EDvdDomain::VideoManagerMenu;
        e.title = 0;
        e.chapter = 0;
    };
    // HasEnded is read after CHECK_UOP. A stopped disc starts anew and then calls the menu;
    // otherwise the menu call is a plain move.
    const HRESULT hr = HasEnded() ? StartAnew(show, inMenu, cmd) : Jump(show, inMenu, cmd);
    // The rate is reset only when the command was accepted.
    if (SUCCEEDED(hr) && m_rate != 1.0)
        ChangeRate(1.0); // a menu plays at normal speed
    return hr;
}

STDMETHODIMP CDvdNavigator::Resume(DWORD, IDvdCmd** cmd)
{
    if (HasEnded())
        return VFW_E_DVD_INVALIDDOMAIN;
    CHECK_UOP(kUopResume);
    return Jump([](CDvdNavSession& session) { return session.Resume(); }, {}, cmd);
}

HRESULT CDvdNavigator::SelectButtonNumber(int button)
{
    // As a setting, the button choice neither flushes nor changes the generation. The expectation
    // makes View report it until it runs, and RedrawStill shows its highlight on a paused still.
    Queue(
        ECommand::Setting, [button](CDvdNavSession& session) { return session.SelectButton(button); },
        [button](SExpected& e, uint64_t command) {
            e.buttonUntil = command;
            e.button = button;
        });
    RedrawStill();
    return S_OK;
}

STDMETHODIMP CDvdNavigator::SelectRelativeButton(DVD_RELATIVE_BUTTON direction)
{
    CHECK_UOP(kUopButton);
    SDvdSnapshot snapshot;
    const SDvdState state = View(&snapshot);
    if (state.buttonCount == 0)
        return VFW_E_DVD_NO_BUTTON;
    // A current button outside 1 to buttonCount, such as 0, has no row in the table to move from.
    if (state.buttonCurrent < 1 || state.buttonCurrent > state.buttonCount)
        return VFW_E_DVD_INVALIDDOMAIN;
    // Where the arrow leads from the button chosen, by the menu's own table.
    const SDvdButton& from = snapshot.buttons[state.buttonCurrent - 1];
    int to = 0;
    switch (direction)
    {
    case DVD_Relative_Upper:
        to = from.up;
        break;
    case DVD_Relative_Lower:
        to = from.down;
        break;
    case DVD_Relative_Left:
        to = from.left;
        break;
    case DVD_Relative_Right:
        to = from.right;
        break;
    default:
        return E_INVALIDARG;
    }
    if (to < 1 || to > state.buttonCount)
        return VFW_E_DVD_INVALIDDOMAIN;
    return SelectButtonNumber(to);
}

STDMETHODIMP CDvdNavigator::ActivateButton()
{
    CHECK_UOP(kUopButton);
    const SDvdState state = View();
    if (state.buttonCount == 0)
        return VFW_E_DVD_NO_BUTTON;
    // The button the user sees chosen, whatever libdvdnav holds by then.
    const int button = state.buttonCurrent;
    // With no current button known (0), libdvdnav activates whatever it holds itself.
    return Jump([button](CDvdNavSession& session) {
        return button >= 1 ? session.SelectAndActivateButton(button) : session.ActivateButton();
    });
}

STDMETHODIMP CDvdNavigator::SelectButton(ULONG button)
{
    CHECK_UOP(kUopButton);
    const SDvdState state = View();
    // The range comes from the view, so the button table in force is the published one.
    if (button < 1 || static_cast<int>(button) > state.buttonCount)
        return E_INVALIDARG;
    return SelectButtonNumber(static_cast<int>(button));
}

STDMETHODIMP CDvdNavigator::SelectAndActivateButton(ULONG button)
{
    CHECK_UOP(kUopButton);
    const SDvdState state = View();
    if (button < 1 || static_cast<int>(button) > state.buttonCount)
        return E_INVALIDARG;
    const int b = static_cast<int>(button);
    return Jump([b](CDvdNavSession& session) { return session.SelectAndActivateButton(b); });
}

STDMETHODIMP CDvdNavigator::StillOff()
{
    CHECK_UOP(kUopStillOff);
    // Always reports success to the queue; SkipStill has no result.
    return Queue(ECommand::Setting, [](CDvdNavSession& session) {
        session.SkipStill();
        return true;
    });
}

STDMETHODIMP CDvdNavigator::Pause(WINBOOL)
{
    return E_NOTIMPL;
}

STDMETHODIMP CDvdNavigator::SelectAudioStream(ULONG stream, DWORD, IDvdCmd** cmd)
{
    if (cmd)
        *cmd = nullptr;
    CHECK_UOP(kUopAudio);
    // Where the disc goes has not been read yet: the stream is checked there.
    if (IsMovePending())
        return stream < SDvdSnapshot::kAudioStreams
                   ? Queue(ECommand::Setting,
                           [this, stream](CDvdNavSession& session) {
                               SDvdPacket::Kind kind;
                               int physical = 0;
                               if (!session.AudioStream(static_cast<int>(stream), kind, physical))
                                   return false;
                               m_audioChoice = static_cast<int>(stream);
                               Notify(EC_DVD_AUDIO_STREAM_CHANGE, static_cast<LONG_PTR>(stream), 0);
                               return true;
                           })
                   : E_INVALIDARG;
    SDvdSnapshot snapshot;
    const SDvdState state = View(&snapshot);
    // The stream must be below the viewed count, present in the array bound, and mapped to a
    // physical stream; the last two give VFW_E_DVD_STREAM_DISABLED.
    if (!InRange(stream, state.audioCount))
        return E_INVALIDARG;
    if (stream >= SDvdSnapshot::kAudioStreams || snapshot.audioPhysical[stream] < 0)
        return VFW_E_DVD_STREAM_DISABLED;
    // No session command is queued: the choice lives in m_audioChoice, which GetCurrentAudio
    // reports while it fits the count.
    m_audioChoice = static_cast<int>(stream);
    Notify(EC_DVD_AUDIO_STREAM_CHANGE, static_cast<LONG_PTR>(stream), 0);
    return S_OK;
}

STDMETHODIMP CDvdNavigator::SelectSubpictureStream(ULONG stream, DWORD, IDvdCmd** cmd)
{
    if (cmd)
        *cmd = nullptr;
    CHECK_UOP(kUopSubpicture);
    if (IsMovePending())
        return stream < SDvdSnapshot::kSubpictureStreams
                   ? Queue(ECommand::Setting,
                           [this, stream](CDvdNavSession& session) {
                               if (session.SubpictureStream(static_cast<int>(stream)) < 0)
                                   return false;
                               m_subpictureChoice = static_cast<int>(stream);
                               Notify(EC_DVD_SUBPICTURE_STREAM_CHANGE, static_cast<LONG_PTR>(stream),
                                      m_subpictureOn ? TRUE : FALSE);
                               return true;
                           })
                   : E_INVALIDARG;
    SDvdSnapshot snapshot;
    const SDvdState state = View(&snapshot);
    if (!InRange(stream, state.subpictureCount))
        return E_INVALIDARG;
    if (stream >= SDvdSnapshot::kSubpictureStreams || snapshot.subpicturePhysical[stream] < 0)
        return VFW_E_DVD_STREAM_DISABLED;
    m_subpictureChoice = static_cast<int>(stream);
    // Redrawn so a paused still shows the new subpicture stream.
    RedrawStill();
    Notify(EC_DVD_SUBPICTURE_STREAM_CHANGE, static_cast<LONG_PTR>(stream), m_subpictureOn ? TRUE : FALSE);
    return S_OK;
}

STDMETHODIMP CDvdNavigator::SetSubpictureState(WINBOOL on, DWORD, IDvdCmd** cmd)
{
    if (cmd)
        *cmd = nullptr;
    CHECK_UOP(kUopSubpicture);
    // Stored and redrawn at once. The event reports the chosen stream if one is held, otherwise
    // the disc's current one, together with the new on/off state.
    m_subpictureOn = on != FALSE;
    RedrawStill();
    const SDvdState state = View();
    const int current = m_subpictureChoice >= 0 ? m_subpictureChoice.load() : state.subpictureCurrent;
    Notify(EC_DVD_SUBPICTURE_STREAM_CHANGE, current, on ? TRUE : FALSE);
    return S_OK;
}

STDMETHODIMP CDvdNavigator::SelectAngle(ULONG angle, DWORD /*flags*/, IDvdCmd** cmd)
{
    CHECK_UOP(kUopAngle);
    if (cmd)
        *cmd = nullptr;
    const SDvdState state = View();
    // Where the disc goes has not been read yet: libdvdnav checks the angle.
    if (angle < 1 || static_cast<int>(angle) > (IsMovePending() ? 9 : state.angleCount))
        return E_INVALIDARG;
    // A change takes effect where the disc lets it, as on a player: at the
    // next interleaved unit, or where a block stored one angle after another
    // says the angle goes on; what was read ahead plays out, nothing is
    // flushed. The angle that plays may not be the one chosen yet: the
    // choice is always passed on.
    const int a = static_cast<int>(angle);
    return Queue(
        ECommand::Setting, [a](CDvdNavSession& session) { return session.SelectAngle(a); },
        [a](SExpected& e, uint64_t command) {
            // The view shows the angle asked for until the command has run, even though the
            // picture changes only later.
            e.angleUntil = command;
            e.angle = a;
        });
}

STDMETHODIMP CDvdNavigator::SelectParentalLevel(ULONG)
{
    return E_NOTIMPL;
}
STDMETHODIMP CDvdNavigator::SelectParentalCountry(BYTE[2])
{
    return E_NOTIMPL;
}
STDMETHODIMP CDvdNavigator::SelectKaraokeAudioPresentationMode(ULONG)
{
    return E_NOTIMPL;
}
STDMETHODIMP CDvdNavigator::SelectVideoModePreference(ULONG)
{
    return E_NOTIMPL;
}
STDMETHODIMP CDvdNavigator::SetDVDDirectory(LPCWSTR)
{
    return E_NOTIMPL;
}

STDMETHODIMP CDvdNavigator::ActivateAtPosition(POINT point)
{
    CHECK_UOP(kUopButton);
    SDvdSnapshot snapshot;
    View(&snapshot);
    // ButtonAt works on the viewed snapshot's rectangles and returns a 1-based number, or 0 where
    // no button lies.
    const int button = snapshot.ButtonAt(point.x, point.y);
    if (button == 0)
        return VFW_E_DVD_NO_BUTTON;
    // The button found is activated by number, so a selection queued before this one does not
    // change which button this activates.
    return Jump([button](CDvdNavSession& session) { return session.SelectAndActivateButton(button); });
}

STDMETHODIMP CDvdNavigator::SelectAtPosition(POINT point)
{
    CHECK_UOP(kUopButton);
    SDvdSnapshot snapshot;
    View(&snapshot);
    const int button = snapshot.ButtonAt(point.x, point.y);
    if (button == 0)
        return VFW_E_DVD_NO_BUTTON;
    return SelectButtonNumber(button);
}

STDMETHODIMP CDvdNavigator::PlayChaptersAutoStop(ULONG, ULONG, ULONG, DWORD, IDvdCmd**)
{
    return E_NOTIMPL;
}
STDMETHODIMP CDvdNavigator::AcceptParentalLevelChange(WINBOOL)
{
    return E_NOTIMPL;
}

STDMETHODIMP CDvdNavigator::SetOption(DVD_OPTION_FLAG flag, WINBOOL state)
{
    switch (flag)
    {
    case DVD_HMSF_TimeCodeEvents:
        // Only time code events are kept; the three options below are accepted and change nothing.
        m_timeEvents = state != FALSE;
        return S_OK;
    case DVD_ResetOnStop:
    case DVD_AudioDuringFFwdRew:
    case DVD_NotifyParentalLevelChange:
        // Stop keeps the position, other rates play silent and no parental
        // levels are kept: accepted as the player asks.
        return S_OK;
    default:
        return E_NOTIMPL;
    }
}

STDMETHODIMP CDvdNavigator::SetState(IDvdState*, DWORD, IDvdCmd**)
{
    return E_NOTIMPL;
}
STDMETHODIMP CDvdNavigator::PlayPeriodInTitleAutoStop(ULONG, DVD_HMSF_TIMECODE*, DVD_HMSF_TIMECODE*, DWORD, IDvdCmd**)
{
    return E_NOTIMPL;
}
STDMETHODIMP CDvdNavigator::SetGPRM(ULONG, WORD, DWORD, IDvdCmd**)
{
    return E_NOTIMPL;
}

HRESULT CDvdNavigator::SelectDefaultLanguage(EDvdLanguage which, LCID language, LCID& stored)
{
    // The disc's programs and its menu choice read the language from the
    // navigator's registers, as two letters.
    char code[3] = {};
    // A locale without a two lower-case letter ISO 639 name is refused before anything is queued.
    if (!LcidToLanguage(language, code))
        return E_INVALIDARG;
    // The letters are copied into a value the command owns, so it reads them on the reading side
    // after this call has returned.
    const std::array<char, 3> text{code[0], code[1], 0};
    Queue(ECommand::Setting, [which, text](CDvdNavSession& session) {
        const char two[3] = {text[0], text[1], 0};
        return session.SetDefaultLanguage(which, two);
    });
    // The stored LCID is what the matching getter returns. It is recorded when the setting is
    // queued, before the session has applied it.
    stored = language;
    return S_OK;
}

STDMETHODIMP CDvdNavigator::SelectDefaultMenuLanguage(LCID language)
{
    return SelectDefaultLanguage(EDvdLanguage::Menu, language, m_menuLanguage);
}

STDMETHODIMP CDvdNavigator::SelectDefaultAudioLanguage(LCID language, DVD_AUDIO_LANG_EXT)
{
    return SelectDefaultLanguage(EDvdLanguage::Audio, language, m_audioLanguage);
}

STDMETHODIMP CDvdNavigator::SelectDefaultSubpictureLanguage(LCID language, DVD_SUBPICTURE_LANG_EXT)
{
    return SelectDefaultLanguage(EDvdLanguage::Subpicture, language, m_subpictureLanguage);
}

// --- IDvdInfo2 -------------------------------------------------------------

STDMETHODIMP CDvdNavigator::GetCurrentDomain(DVD_DOMAIN* domain)
{
    if (!domain)
        return E_POINTER;
    // Taken from the view, so a queued menu call already reports the video manager menu.
    switch (View().domain)
    {
    case EDvdDomain::FirstPlay:
        *domain = DVD_DOMAIN_FirstPlay;
        break;
    case EDvdDomain::VideoManagerMenu:
        *domain = DVD_DOMAIN_VideoManagerMenu;
        break;
    case EDvdDomain::TitleSetMenu:
        *domain = DVD_DOMAIN_VideoTitleSetMenu;
        break;
    case EDvdDomain::Title:
        *domain = DVD_DOMAIN_Title;
        break;
    case EDvdDomain::Stop:
        *domain = DVD_DOMAIN_Stop;
        break;
    }
    return S_OK;
}

namespace
{

// The reverse of TimecodeTo90k. Example: 5,623,200 ticks give 62 s, so 0:01:02, and frames
// (5,623,200 % 90000) * 25 / 90000 = 43,200 * 25 / 90000 = 12 on PAL.
DVD_HMSF_TIMECODE ToTimecode(int64_t time90k, bool pal)
{
    const int fps = pal ? 25 : 30;
    const int64_t seconds = time90k / 90000;
    DVD_HMSF_TIMECODE tc{};
    tc.bHours = static_cast<BYTE>(seconds / 3600);
    tc.bMinutes = static_cast<BYTE>((seconds / 60) % 60);
    tc.bSeconds = static_cast<BYTE>(seconds % 60);
    tc.bFrames = static_cast<BYTE>((time90k % 90000) * fps / 90000);
    return tc;
}

} // namespace

STDMETHODIMP CDvdNavigator::GetCurrentLocation(DVD_PLAYBACK_LOCATION2* location)
{
    if (!location)
        return E_POINTER;
    SDvdState state;
    bool processed = false;
    {
        // Until the first block after a move is processed, the move itself
        // says where the disc is.
        std::lock_guard<std::mutex> lock(m_processedLock);
        // m_processed, the state of the last block processed, is used only while its generation is
        // the current one. After a move the view stands in until a block of the new position is
        // processed.
        processed = m_processedGeneration == m_generation;
        if (processed)
            state = m_processed;
    }
    if (!processed)
        state = View();
    std::memset(location, 0, sizeof(*location));
    location->TitleNum = static_cast<ULONG>(state.title);
    location->ChapterNum = static_cast<ULONG>(state.chapter);
    location->TimeCode = ToTimecode(state.time, state.pal);
    // The frame rate flag follows the state's own standard, not the one learnt at construction.
    location->TimeCodeFlags = state.pal ? DVD_TC_FLAG_25fps : DVD_TC_FLAG_30fps;
    return S_OK;
}

STDMETHODIMP CDvdNavigator::GetTotalTitleTime(DVD_HMSF_TIMECODE* total, ULONG* flags)
{
    if (!total)
        return E_POINTER;
    // Read from the snapshot without the overlay: a pending move still reports the duration of the
    // title last read.
    const SDvdSnapshot snapshot = m_session->Snapshot();
    if (!snapshot.hasDuration)
        return VFW_E_DVD_INVALIDDOMAIN;
    *total = ToTimecode(snapshot.duration, m_video.pal);
    if (flags)
        *flags = m_video.pal ? DVD_TC_FLAG_25fps : DVD_TC_FLAG_30fps;
    return S_OK;
}

STDMETHODIMP CDvdNavigator::GetCurrentButton(ULONG* available, ULONG* current)
{
    if (!available || !current)
        return E_POINTER;
    const SDvdState state = View();
    *available = static_cast<ULONG>(state.buttonCount);
    *current = static_cast<ULONG>(state.buttonCurrent);
    // The counts are filled in even when there are no buttons, alongside the VFW_E_DVD_NO_BUTTON
    // result.
    return state.buttonCount ? S_OK : VFW_E_DVD_NO_BUTTON;
}

STDMETHODIMP CDvdNavigator::GetCurrentAngle(ULONG* available, ULONG* current)
{
    if (!available || !current)
        return E_POINTER;
    const SDvdState state = View();
    *available = static_cast<ULONG>(state.angleCount);
    *current = static_cast<ULONG>(state.angleCurrent);
    return S_OK;
}

STDMETHODIMP CDvdNavigator::GetCurrentAudio(ULONG* available, ULONG* current)
{
    if (!available || !current)
        return E_POINTER;
    const SDvdState state = View();
    *available = static_cast<ULONG>(state.audioCount);
    const int choice = m_audioChoice;
    *current = static_cast<ULONG>(choice >= 0 && choice < state.audioCount ? choice : state.audioCurrent);
    return S_OK;
}

STDMETHODIMP CDvdNavigator::GetCurrentSubpicture(ULONG* available, ULONG* current, WINBOOL* disabled)
{
    if (!available || !current || !disabled)
        return E_POINTER;
    const SDvdState state = View();
    *available = static_cast<ULONG>(state.subpictureCount);
    const int choice = m_subpictureChoice;
    *current = static_cast<ULONG>(choice >= 0 && choice < state.subpictureCount ? choice : state.subpictureCurrent);
    *disabled = m_subpictureOn ? FALSE : TRUE;
    return S_OK;
}

STDMETHODIMP CDvdNavigator::GetCurrentUOPS(ULONG* uops)
{
    if (!uops)
        return E_POINTER;
    *uops = View().prohibited;
    return S_OK;
}

STDMETHODIMP CDvdNavigator::GetAllSPRMs(SPRMARRAY*)
{
    return E_NOTIMPL;
}
STDMETHODIMP CDvdNavigator::GetAllGPRMs(GPRMARRAY*)
{
    return E_NOTIMPL;
}

STDMETHODIMP CDvdNavigator::GetAudioLanguage(ULONG stream, LCID* language)
{
    if (!language)
        return E_POINTER;
    SDvdSnapshot snapshot;
    // Both the viewed count and the array bound must admit the stream; an unknown language gives
    // LCID 0 with S_OK.
    if (!InRange(stream, View(&snapshot).audioCount) || stream >= SDvdSnapshot::kAudioStreams)
        return E_INVALIDARG;
    *language = LanguageToLcid(snapshot.audioLanguage[stream]);
    return S_OK;
}

STDMETHODIMP CDvdNavigator::GetSubpictureLanguage(ULONG stream, LCID* language)
{
    if (!language)
        return E_POINTER;
    SDvdSnapshot snapshot;
    if (!InRange(stream, View(&snapshot).subpictureCount) || stream >= SDvdSnapshot::kSubpictureStreams)
        return E_INVALIDARG;
    *language = LanguageToLcid(snapshot.subpictureLanguage[stream]);
    return S_OK;
}

STDMETHODIMP CDvdNavigator::GetTitleAttributes(ULONG, DVD_MenuAttributes*, DVD_TitleAttributes*)
{
    return E_NOTIMPL;
}
STDMETHODIMP CDvdNavigator::GetVMGAttributes(DVD_MenuAttributes*)
{
    return E_NOTIMPL;
}

STDMETHODIMP CDvdNavigator::GetCurrentVideoAttributes(DVD_VideoAttributes* attributes)
{
    if (!attributes)
        return E_POINTER;
    const SDvdVideoInfo info = m_session->Snapshot().video;
    std::memset(attributes, 0, sizeof(*attributes));
    attributes->ulSourceResolutionX = static_cast<ULONG>(info.width);
    attributes->ulSourceResolutionY = static_cast<ULONG>(info.height);
    attributes->ulAspectX = static_cast<ULONG>(info.aspectX);
    attributes->ulAspectY = static_cast<ULONG>(info.aspectY);
    // Field rates, 50 for PAL and 60 otherwise, and the line counts of the two standards, not the
    // decoded height reported above.
    attributes->ulFrameRate = info.pal ? 50 : 60;
    attributes->ulFrameHeight = info.pal ? 576 : 525;
    attributes->Compression = DVD_VideoCompression_MPEG2;
    return S_OK;
}

STDMETHODIMP CDvdNavigator::GetAudioAttributes(ULONG, DVD_AudioAttributes*)
{
    return E_NOTIMPL;
}
STDMETHODIMP CDvdNavigator::GetKaraokeAttributes(ULONG, DVD_KaraokeAttributes*)
{
    return E_NOTIMPL;
}
STDMETHODIMP CDvdNavigator::GetSubpictureAttributes(ULONG, DVD_SubpictureAttributes*)
{
    return E_NOTIMPL;
}

STDMETHODIMP CDvdNavigator::GetDVDVolumeInfo(ULONG* volumes, ULONG* volume, DVD_DISC_SIDE* side, ULONG* titles)
{
    if (!volumes || !volume || !side || !titles)
        return E_POINTER;
    *volumes = 1;
    *volume = 1;
    *side = DVD_SIDE_A;
    *titles = static_cast<ULONG>(m_session->TitleCount());
    return S_OK;
}

STDMETHODIMP CDvdNavigator::GetDVDTextNumberOfLanguages(ULONG*)
{
    return E_NOTIMPL;
}
STDMETHODIMP CDvdNavigator::GetDVDTextLanguageInfo(ULONG, ULONG*, LCID*, enum DVD_TextCharSet*)
{
    return E_NOTIMPL;
}
STDMETHODIMP CDvdNavigator::GetDVDTextStringAsNative(ULONG, ULONG, BYTE*, ULONG, ULONG*, enum DVD_TextStringType*)
{
    return E_NOTIMPL;
}
STDMETHODIMP CDvdNavigator::GetDVDTextStringAsUnicode(ULONG, ULONG, WCHAR*, ULONG, ULONG*, enum DVD_TextStringType*)
{
    return E_NOTIMPL;
}
STDMETHODIMP CDvdNavigator::GetPlayerParentalLevel(ULONG*, BYTE[2])
{
    return E_NOTIMPL;
}

STDMETHODIMP CDvdNavigator::GetNumberOfChapters(ULONG title, ULONG* chapters)
{
    if (!chapters)
        return E_POINTER;
    if (title < 1 || static_cast<int>(title) > m_session->TitleCount())
        return E_INVALIDARG;
    *chapters = static_cast<ULONG>(m_session->ChapterCount(static_cast<int>(title)));
    return S_OK;
}

STDMETHODIMP CDvdNavigator::GetTitleParentalLevels(ULONG, ULONG*)
{
    return E_NOTIMPL;
}

STDMETHODIMP CDvdNavigator::GetDVDDirectory(LPWSTR path, ULONG size, ULONG* actual)
{
    const std::wstring directory = m_session->Path();
    // Sizes count characters including the terminator. Example: a path of 11 characters reports
    // 12, and a buffer of 11 is refused with E_INVALIDARG.
    if (actual)
        *actual = static_cast<ULONG>(directory.size() + 1);
    // A null buffer with actual given is a size query and succeeds.
    if (!path)
        return actual ? S_OK : E_POINTER;
    if (size < directory.size() + 1)
        return E_INVALIDARG;
    std::memcpy(path, directory.c_str(), (directory.size() + 1) * sizeof(wchar_t));
    return S_OK;
}

STDMETHODIMP CDvdNavigator::IsAudioStreamEnabled(ULONG stream, WINBOOL* enabled)
{
    if (!enabled)
        return E_POINTER;
    const SDvdSnapshot snapshot = m_session->Snapshot();
    *enabled = stream < SDvdSnapshot::kAudioStreams && snapshot.audioPhysical[stream] >= 0 ? TRUE : FALSE;
    return S_OK;
}

STDMETHODIMP CDvdNavigator::GetDiscID(LPCWSTR, ULONGLONG*)
{
    return E_NOTIMPL;
}
STDMETHODIMP CDvdNavigator::GetState(IDvdState**)
{
    return E_NOTIMPL;
}
STDMETHODIMP CDvdNavigator::GetMenuLanguages(LCID*, ULONG, ULONG*)
{
    return E_NOTIMPL;
}

STDMETHODIMP CDvdNavigator::GetButtonAtPosition(POINT point, ULONG* button)
{
    if (!button)
        return E_POINTER;
    SDvdSnapshot snapshot;
    View(&snapshot);
    const int found = snapshot.ButtonAt(point.x, point.y);
    *button = static_cast<ULONG>(found);
    // *button is set to 0 too when nothing lies at the point.
    return found ? S_OK : VFW_E_DVD_NO_BUTTON;
}

STDMETHODIMP CDvdNavigator::GetCmdFromEvent(LONG_PTR, IDvdCmd**)
{
    return E_NOTIMPL;
}

STDMETHODIMP CDvdNavigator::GetDefaultMenuLanguage(LCID* language)
{
    if (!language)
        return E_POINTER;
    *language = m_menuLanguage;
    return S_OK;
}

STDMETHODIMP CDvdNavigator::GetDefaultAudioLanguage(LCID* language, DVD_AUDIO_LANG_EXT* extension)
{
    if (!language || !extension)
        return E_POINTER;
    *language = m_audioLanguage;
    *extension = DVD_AUD_EXT_NotSpecified;
    return S_OK;
}

STDMETHODIMP CDvdNavigator::GetDefaultSubpictureLanguage(LCID* language, DVD_SUBPICTURE_LANG_EXT* extension)
{
    if (!language || !extension)
        return E_POINTER;
    *language = m_subpictureLanguage;
    *extension = DVD_SP_EXT_NotSpecified;
    return S_OK;
}

STDMETHODIMP CDvdNavigator::GetDecoderCaps(DVD_DECODER_CAPS*)
{
    return E_NOTIMPL;
}

STDMETHODIMP CDvdNavigator::GetButtonRect(ULONG button, RECT* rect)
{
    if (!rect)
        return E_POINTER;
    const SDvdSnapshot snapshot = m_session->Snapshot();
    // Checked against the published button count rather than the view, so it matches the table it
    // indexes.
    if (button < 1 || static_cast<int>(button) > snapshot.state.buttonCount)
        return VFW_E_DVD_NO_BUTTON;
    *rect = snapshot.buttons[button - 1].rect;
    return S_OK;
}

STDMETHODIMP CDvdNavigator::IsSubpictureStreamEnabled(ULONG stream, WINBOOL* enabled)
{
    if (!enabled)
        return E_POINTER;
    const SDvdSnapshot snapshot = m_session->Snapshot();
    *enabled = stream < SDvdSnapshot::kSubpictureStreams && snapshot.subpicturePhysical[stream] >= 0 ? TRUE : FALSE;
    return S_OK;
}
