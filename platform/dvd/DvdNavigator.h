#pragma once

#include "platform/dvd/DvdDecoders.h"
#include "platform/dvd/DvdNavSession.h"
#include "platform/dvd/DvdPictureRepaint.h"
#include "platform/dvd/DvdTimeline.h"
#include "platform/dvd/OutputPin.h"

#include <windows.h>
#include <strmif.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

// Our DVD navigator: a source filter that reads a DVD-Video volume with
// libdvdnav, decodes it with FFmpeg and pushes RGB32 pictures and 16-bit PCM
// to its two output pins. It answers IDvdControl2 and IDvdInfo2 and reports
// the disc's changes as EC_DVD_* events through the graph.
//
// IBaseFilter and IDvdControl2 both have a Stop() with the same signature
// and different meanings: each gets a name of its own here.
struct IDvdFilterBase : public IBaseFilter
{
    STDMETHODIMP Stop() final { return FilterStop(); }
    virtual HRESULT STDMETHODCALLTYPE FilterStop() = 0;
};

struct IDvdControlBase : public IDvdControl2
{
    STDMETHODIMP Stop() final { return DvdStop(); }
    virtual HRESULT STDMETHODCALLTYPE DvdStop() = 0;
};

class CDvdNavigator final : public IDvdFilterBase, public IDvdControlBase, public IDvdInfo2, public IDvdPictureRepaint
{
public:
    // Opens the volume; null with the reason when it is not usable.
    static CDvdNavigator* Create(const std::wstring& path, std::string& error);

    IPin* VideoPin() { return m_videoPin.get(); }
    IPin* AudioPin() { return m_audioPin.get(); }
    bool IsAudioConnected() const { return m_audioPin->IsConnected(); }

    // IUnknown
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;

    // IPersist / IMediaFilter / IBaseFilter
    STDMETHODIMP GetClassID(CLSID* clsid) override;
    STDMETHODIMP FilterStop() override;
    STDMETHODIMP Pause() override;
    STDMETHODIMP Run(REFERENCE_TIME start) override;
    STDMETHODIMP GetState(DWORD timeoutMs, FILTER_STATE* state) override;
    STDMETHODIMP SetSyncSource(IReferenceClock* clock) override;
    STDMETHODIMP GetSyncSource(IReferenceClock** clock) override;
    STDMETHODIMP EnumPins(IEnumPins** pins) override;
    STDMETHODIMP FindPin(LPCWSTR id, IPin** pin) override;
    STDMETHODIMP QueryFilterInfo(FILTER_INFO* info) override;
    STDMETHODIMP JoinFilterGraph(IFilterGraph* graph, LPCWSTR name) override;
    STDMETHODIMP QueryVendorInfo(LPWSTR* info) override;

    // IDvdControl2
    STDMETHODIMP PlayTitle(ULONG title, DWORD flags, IDvdCmd** cmd) override;
    STDMETHODIMP PlayChapterInTitle(ULONG title, ULONG chapter, DWORD flags, IDvdCmd** cmd) override;
    STDMETHODIMP PlayAtTimeInTitle(ULONG title, DVD_HMSF_TIMECODE* time, DWORD flags, IDvdCmd** cmd) override;
    STDMETHODIMP DvdStop() override;
    STDMETHODIMP ReturnFromSubmenu(DWORD flags, IDvdCmd** cmd) override;
    STDMETHODIMP PlayAtTime(DVD_HMSF_TIMECODE* time, DWORD flags, IDvdCmd** cmd) override;
    STDMETHODIMP PlayChapter(ULONG chapter, DWORD flags, IDvdCmd** cmd) override;
    STDMETHODIMP PlayPrevChapter(DWORD flags, IDvdCmd** cmd) override;
    STDMETHODIMP ReplayChapter(DWORD flags, IDvdCmd** cmd) override;
    STDMETHODIMP PlayNextChapter(DWORD flags, IDvdCmd** cmd) override;
    STDMETHODIMP PlayForwards(double speed, DWORD flags, IDvdCmd** cmd) override;
    STDMETHODIMP PlayBackwards(double speed, DWORD flags, IDvdCmd** cmd) override;
    STDMETHODIMP ShowMenu(DVD_MENU_ID menu, DWORD flags, IDvdCmd** cmd) override;
    STDMETHODIMP Resume(DWORD flags, IDvdCmd** cmd) override;
    STDMETHODIMP SelectRelativeButton(DVD_RELATIVE_BUTTON direction) override;
    STDMETHODIMP ActivateButton() override;
    STDMETHODIMP SelectButton(ULONG button) override;
    STDMETHODIMP SelectAndActivateButton(ULONG button) override;
    STDMETHODIMP StillOff() override;
    STDMETHODIMP Pause(WINBOOL state) override;
    STDMETHODIMP SelectAudioStream(ULONG stream, DWORD flags, IDvdCmd** cmd) override;
    STDMETHODIMP SelectSubpictureStream(ULONG stream, DWORD flags, IDvdCmd** cmd) override;
    STDMETHODIMP SetSubpictureState(WINBOOL on, DWORD flags, IDvdCmd** cmd) override;
    STDMETHODIMP SelectAngle(ULONG angle, DWORD flags, IDvdCmd** cmd) override;
    STDMETHODIMP SelectParentalLevel(ULONG level) override;
    STDMETHODIMP SelectParentalCountry(BYTE country[2]) override;
    STDMETHODIMP SelectKaraokeAudioPresentationMode(ULONG mode) override;
    STDMETHODIMP SelectVideoModePreference(ULONG mode) override;
    STDMETHODIMP SetDVDDirectory(LPCWSTR path) override;
    STDMETHODIMP ActivateAtPosition(POINT point) override;
    STDMETHODIMP SelectAtPosition(POINT point) override;
    STDMETHODIMP PlayChaptersAutoStop(ULONG title, ULONG chapter, ULONG count, DWORD flags, IDvdCmd** cmd) override;
    STDMETHODIMP AcceptParentalLevelChange(WINBOOL accept) override;
    STDMETHODIMP SetOption(DVD_OPTION_FLAG flag, WINBOOL state) override;
    STDMETHODIMP SetState(IDvdState* state, DWORD flags, IDvdCmd** cmd) override;
    STDMETHODIMP PlayPeriodInTitleAutoStop(ULONG title, DVD_HMSF_TIMECODE* start, DVD_HMSF_TIMECODE* end, DWORD flags,
                                           IDvdCmd** cmd) override;
    STDMETHODIMP SetGPRM(ULONG index, WORD value, DWORD flags, IDvdCmd** cmd) override;
    STDMETHODIMP SelectDefaultMenuLanguage(LCID language) override;
    STDMETHODIMP SelectDefaultAudioLanguage(LCID language, DVD_AUDIO_LANG_EXT extension) override;
    STDMETHODIMP SelectDefaultSubpictureLanguage(LCID language, DVD_SUBPICTURE_LANG_EXT extension) override;

    // IDvdInfo2
    STDMETHODIMP GetCurrentDomain(DVD_DOMAIN* domain) override;
    STDMETHODIMP GetCurrentLocation(DVD_PLAYBACK_LOCATION2* location) override;
    STDMETHODIMP GetTotalTitleTime(DVD_HMSF_TIMECODE* total, ULONG* flags) override;
    STDMETHODIMP GetCurrentButton(ULONG* available, ULONG* current) override;
    STDMETHODIMP GetCurrentAngle(ULONG* available, ULONG* current) override;
    STDMETHODIMP GetCurrentAudio(ULONG* available, ULONG* current) override;
    STDMETHODIMP GetCurrentSubpicture(ULONG* available, ULONG* current, WINBOOL* disabled) override;
    STDMETHODIMP GetCurrentUOPS(ULONG* uops) override;
    STDMETHODIMP GetAllSPRMs(SPRMARRAY* registers) override;
    STDMETHODIMP GetAllGPRMs(GPRMARRAY* registers) override;
    STDMETHODIMP GetAudioLanguage(ULONG stream, LCID* language) override;
    STDMETHODIMP GetSubpictureLanguage(ULONG stream, LCID* language) override;
    STDMETHODIMP GetTitleAttributes(ULONG title, DVD_MenuAttributes* menu, DVD_TitleAttributes* attributes) override;
    STDMETHODIMP GetVMGAttributes(DVD_MenuAttributes* attributes) override;
    STDMETHODIMP GetCurrentVideoAttributes(DVD_VideoAttributes* attributes) override;
    STDMETHODIMP GetAudioAttributes(ULONG stream, DVD_AudioAttributes* attributes) override;
    STDMETHODIMP GetKaraokeAttributes(ULONG stream, DVD_KaraokeAttributes* attributes) override;
    STDMETHODIMP GetSubpictureAttributes(ULONG stream, DVD_SubpictureAttributes* attributes) override;
    STDMETHODIMP GetDVDVolumeInfo(ULONG* volumes, ULONG* volume, DVD_DISC_SIDE* side, ULONG* titles) override;
    STDMETHODIMP GetDVDTextNumberOfLanguages(ULONG* count) override;
    STDMETHODIMP GetDVDTextLanguageInfo(ULONG index, ULONG* strings, LCID* language,
                                        enum DVD_TextCharSet* charSet) override;
    STDMETHODIMP GetDVDTextStringAsNative(ULONG language, ULONG index, BYTE* buffer, ULONG size, ULONG* actual,
                                          enum DVD_TextStringType* type) override;
    STDMETHODIMP GetDVDTextStringAsUnicode(ULONG language, ULONG index, WCHAR* buffer, ULONG size, ULONG* actual,
                                           enum DVD_TextStringType* type) override;
    STDMETHODIMP GetPlayerParentalLevel(ULONG* level, BYTE country[2]) override;
    STDMETHODIMP GetNumberOfChapters(ULONG title, ULONG* chapters) override;
    STDMETHODIMP GetTitleParentalLevels(ULONG title, ULONG* levels) override;
    STDMETHODIMP GetDVDDirectory(LPWSTR path, ULONG size, ULONG* actual) override;
    STDMETHODIMP IsAudioStreamEnabled(ULONG stream, WINBOOL* enabled) override;
    STDMETHODIMP GetDiscID(LPCWSTR path, ULONGLONG* id) override;
    STDMETHODIMP GetState(IDvdState** state) override;
    STDMETHODIMP GetMenuLanguages(LCID* languages, ULONG max, ULONG* actual) override;
    STDMETHODIMP GetButtonAtPosition(POINT point, ULONG* button) override;
    STDMETHODIMP GetCmdFromEvent(LONG_PTR param, IDvdCmd** cmd) override;
    STDMETHODIMP GetDefaultMenuLanguage(LCID* language) override;
    STDMETHODIMP GetDefaultAudioLanguage(LCID* language, DVD_AUDIO_LANG_EXT* extension) override;
    STDMETHODIMP GetDefaultSubpictureLanguage(LCID* language, DVD_SUBPICTURE_LANG_EXT* extension) override;
    STDMETHODIMP GetDecoderCaps(DVD_DECODER_CAPS* caps) override;
    STDMETHODIMP GetButtonRect(ULONG button, RECT* rect) override;
    STDMETHODIMP IsSubpictureStreamEnabled(ULONG stream, WINBOOL* enabled) override;

    // IDvdPictureRepaint
    STDMETHODIMP RepaintPicture() override;

private:
    explicit CDvdNavigator(std::unique_ptr<CDvdNavSession> session);
    ~CDvdNavigator();

    // The calls that drive the disc run on the streaming thread, between two
    // reads, in the order they came: libdvdnav holds its lock across disc
    // reads, which a scratched disc may make seconds long. The caller checks
    // a call against where the disc stands (View), answers and queues it.
    enum class ECommand
    {
        Setting,    // no move: what was read ahead stays
        Move,       // what was read before it is dropped, downstream flushed
        TimeSearch, // a move that reads where it lands: it runs once the
                    // position's cell was reached (its video file is open)
    };
    using Command = std::function<bool(CDvdNavSession&)>;
    // Where the commands queued lead, as far as the caller knows: the
    // queries answer with it until the streaming thread ran them. Each part
    // holds until the command numbered in it ran.
    struct SExpected
    {
        uint64_t positionUntil = 0;
        EDvdDomain domain = EDvdDomain::Stop;
        int title = 0;
        int chapter = 0;
        bool startsAnew = false; // the disc starts anew: it has not ended
        uint64_t buttonUntil = 0;
        int button = 0;
        uint64_t angleUntil = 0;
        int angle = 0;
    };
    using Expect = std::function<void(SExpected&, uint64_t command)>;
    // A move expected to land on a chapter of a title (0: not known).
    static Expect ExpectChapter(int title, int chapter);
    struct SCommand
    {
        Command run;
        ECommand kind = ECommand::Setting;
        uint64_t generation = 0; // a move's
        uint64_t number = 0;
    };
    HRESULT Queue(ECommand kind, Command run, const Expect& expect = {}, IDvdCmd** cmd = nullptr);
    HRESULT Jump(Command move, const Expect& expect = {}, IDvdCmd** cmd = nullptr)
    {
        return Queue(ECommand::Move, std::move(move), expect, cmd);
    }
    // A disc whose machine stopped, at its end or by a fault, starts anew
    // only by Play, a menu, a title chosen or the seek of a player's stop;
    // the moves within a title or a menu are refused, never turned into a
    // restart. The stop is read only once the pictures before it are shown
    // (the disc's commands wait for them), so an ended disc is one whose
    // end the user has seen.
    HRESULT StartAnew(Command start, const Expect& expect = {}, IDvdCmd** cmd = nullptr);
    // Where the disc stands for a caller: what the streaming thread last
    // published, changed by what the commands queued since are expected to do.
    SDvdState View(SDvdSnapshot* snapshot = nullptr) const;
    bool HasEnded() const;
    // A move was queued that the streaming thread has not run yet.
    bool IsMovePending() const;
    // A picture went out since the disc last started: a disc that stopped
    // before showing any is not started again by a seek, or a looping
    // player would start it without end.
    bool ShownSinceStart() const { return m_shownGeneration != kNone && m_shownGeneration >= m_startGeneration; }
    HRESULT CheckUop(uint32_t bit) const;
    // A button selected by the user: queued, expected, and drawn.
    HRESULT SelectButtonNumber(int button);
    HRESULT SelectDefaultLanguage(EDvdLanguage which, LCID language, LCID& stored);
    // Sets the rate and announces it; negative = backwards.
    void ChangeRate(double rate);
    // The highlight or subpictures changed: draw the still again.
    void RedrawStill();

    // Streaming (DvdNavigatorStream.cpp)

    // A block read ahead of the pictures, with where the disc stood then.
    struct SReadAhead
    {
        SDvdBlock block;
        SDvdState state;
        bool failed = false; // the read failed
        // A data block's packets, split once as it was read; they point into block.
        SDvdPacket packets[16];
        int packetCount = 0;
    };

    void StartStreaming();
    void StopStreaming();
    void StreamLoop();
    // Runs the commands queued, settings only unless movesToo; a move makes
    // its generation the current one.
    void RunCommands(uint64_t& generation, bool movesToo);
    // Reads on to the cell of where the disc was moved to; what comes before
    // it shows nothing.
    void ReachCell();
    void ReadAhead(uint64_t generation);
    void Accept(std::unique_ptr<SReadAhead> item, uint64_t generation);
    void DropReadAhead();
    bool WantsSoundAhead();
    void DecodeSound(const SReadAhead& item, uint64_t generation);
    void Process(const SReadAhead& item, uint64_t generation);
    void ProcessPack(const SReadAhead& item, uint64_t generation);
    void DeliverPicture(int64_t pts, uint64_t generation, bool still);
    void DeliverPcm(const int16_t* samples, int frames, int64_t pts, uint64_t generation);
    void HoldStill(int seconds, uint64_t generation);
    void EndOfPlayback(uint64_t generation);
    void ResetStreams();
    void ReportChanges(const SDvdState& state);
    REFERENCE_TIME StreamTimeNow();
    REFERENCE_TIME SampleTime(int64_t pts);
    void Notify(long code, LONG_PTR param1, LONG_PTR param2);

    // COM and filter state (DvdNavigator.cpp)
    LONG m_refs = 1;
    std::mutex m_stateLock;
    FILTER_STATE m_state = State_Stopped;
    REFERENCE_TIME m_start = 0;
    REFERENCE_TIME m_pausedAt = 0; // stream time when a run was paused
    IReferenceClock* m_clock = nullptr;
    IFilterGraph* m_graph = nullptr;     // not counted: the graph holds us
    IMediaEventSink* m_events = nullptr; // not counted, part of the graph
    std::wstring m_name;
    std::unique_ptr<COutputPin> m_videoPin;
    std::unique_ptr<COutputPin> m_audioPin;

    // Navigation state (DvdNavigator.cpp)
    std::unique_ptr<CDvdNavSession> m_session;
    SDvdVideoInfo m_video;
    std::atomic<double> m_rate{1.0}; // negative = backwards
    std::atomic<bool> m_subpictureOn{false};
    std::atomic<int> m_audioChoice{-1}; // logical stream the user chose, -1 = the disc's
    std::atomic<int> m_subpictureChoice{-1};
    std::atomic<bool> m_timeEvents{false};
    LCID m_menuLanguage = 0;
    LCID m_audioLanguage = 0;
    LCID m_subpictureLanguage = 0;

    // Streaming thread (DvdNavigatorStream.cpp)
    std::thread m_thread;
    std::atomic<bool> m_quit{false};
    std::atomic<uint64_t> m_generation{0}; // bumped by every jump
    std::atomic<bool> m_redraw{false};     // the highlight moved during a still
    std::atomic<bool> m_inStill{false};    // HoldStill is showing a still
    // The commands, their generations and what they are expected to do.
    mutable std::mutex m_jumpLock;
    std::deque<SCommand> m_commands; // under m_jumpLock
    uint64_t m_commandsQueued = 0;   // under m_jumpLock
    uint64_t m_lastMove = 0;         // the last move queued; under m_jumpLock
    SExpected m_expected;            // under m_jumpLock
    std::atomic<bool> m_commandsWaiting{false};
    std::atomic<uint64_t> m_commandsDone{0};
    std::mutex m_wakeLock;
    std::condition_variable m_wake;
    std::mutex m_deliverLock; // held while a sample goes downstream
    // The generation the disc last started in, and that of the last picture
    // delivered.
    static constexpr uint64_t kNone = UINT64_MAX;
    std::atomic<uint64_t> m_startGeneration{0};
    std::atomic<uint64_t> m_shownGeneration{kNone};
    std::unique_ptr<CDvdVideoDecoder> m_videoDecoder;
    std::unique_ptr<CDvdAudioDecoder> m_audioDecoder;
    std::unique_ptr<CDvdSubpictureDecoder> m_subpictureDecoder;
    std::unique_ptr<CDvdPictureComposer> m_composer;
    SDvdOverlay m_overlay;
    bool m_haveOverlay = false;
    std::deque<std::unique_ptr<SReadAhead>> m_ahead; // read, not yet processed
    bool m_aheadHeld = false;                        // the last block read waits for its turn before reading on
    bool m_soundChosen = false;                      // the audio stream in use is on the disc
    CDvdTimeline m_readTimeline;                     // where reading is
    CDvdTimeline m_playTimeline;                     // where processing is
    CDvdSampleClock m_sampleClock;
    bool m_soundPlaced = false; // sound went out since the last reset
    REFERENCE_TIME m_lastSoundEnd = 0;
    // Where the disc stood at the block processed last: the location follows
    // the pictures, not the reading ahead of them. Valid for one generation.
    std::mutex m_processedLock;
    SDvdState m_processed;
    uint64_t m_processedGeneration = UINT64_MAX;
    int64_t m_lastPicturePts = -1;
    REFERENCE_TIME m_lastVideoEnd = 0;
    bool m_discontinuity = true;
    bool m_backwardStepDue = false;
    SDvdState m_reported; // what the last events said
    bool m_reportedAny = false;
    int64_t m_reportedSecond = -1;
};
