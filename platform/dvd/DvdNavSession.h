#pragma once

#include "platform/dvd/DvdDecoders.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// libdvdnav behind a small interface of our own. Its names clash with
// DirectShow's DVD names (DVD_MENU_Root, DVD_DOMAIN_FirstPlay...), so only
// DvdNavSession.cpp includes it.
//
// libdvdnav holds its lock across every disc read, and a scratched disc on a
// real drive may take seconds over one. So one thread, the reading side,
// drives libdvdnav once the disc is open: it reads, moves and starts the
// disc anew. Everyone else answers from the snapshot that side publishes
// after each step (Snapshot), and from what the open learnt of the disc.

enum class EDvdDomain
{
    FirstPlay,
    VideoManagerMenu,
    TitleSetMenu,
    Title,
    Stop,
};

enum class EDvdMenu
{
    Title,
    Root,
    Subpicture,
    Audio,
    Angle,
    Chapter,
};

// The player's preferred languages, which the disc's programs read.
enum class EDvdLanguage
{
    Menu,
    Audio,
    Subpicture,
};

enum class EDvdButtonMove
{
    Upper,
    Lower,
    Left,
    Right,
};

// What one read gave.
struct SDvdBlock
{
    enum class Kind
    {
        Data,       // a pack in data
        Navigation, // a navigation pack: vobuStart/vobuEnd are set
        Still,      // stillSeconds, 255 = until the user acts
        Stop,       // end of playback
        Flush,      // the position jumped: drop what was read before
        ColourTable,
        Highlight,
        // The disc's commands come next: read on only once what was read
        // before is shown, so the user's commands meanwhile find the title
        // on screen. The next read goes past it.
        Wait,
        Other,
    };
    Kind kind = Kind::Other;
    uint8_t data[2048];
    int length = 0;
    int stillSeconds = 0;
    int64_t vobuStart = 0;
    int64_t vobuEnd = 0;
    uint32_t colourTable[16] = {};
};

// Where playback is and what it may do; numbers are 1-based as on the disc.
struct SDvdState
{
    EDvdDomain domain = EDvdDomain::Stop;
    int title = 0;
    int chapter = 0;
    int64_t time = 0; // 90 kHz within the title
    bool pal = true;
    uint32_t prohibited = 0; // user operations, bit n = operation n of the disc
    int audioCount = 0;
    int audioCurrent = 0; // 0-based logical stream
    int subpictureCount = 0;
    int subpictureCurrent = 0;
    int angleCount = 1;
    int angleCurrent = 1;
    int buttonCount = 0;
    int buttonCurrent = 0;
};

struct SDvdVideoInfo
{
    int width = 720;
    int height = 576;
    int aspectX = 4;
    int aspectY = 3;
    bool pal = true;
};

// How the disc's machine last stopped, if it did.
enum class EDvdEnd
{
    None,   // it plays, or has not started
    Normal, // the disc's programs or the user stopped it
    Fault,  // a read failed, or the disc's programs led where it cannot play
};

// A menu button as the navigation pack draws it: its place and where the
// arrow keys lead from it (1-based, 0 = nowhere).
struct SDvdButton
{
    RECT rect{};
    int up = 0;
    int down = 0;
    int left = 0;
    int right = 0;
};

// What the reading side last saw of the disc, for the other threads.
struct SDvdSnapshot
{
    static constexpr int kAudioStreams = 8;
    static constexpr int kSubpictureStreams = 32;
    static constexpr int kMaxButtons = 36; // the button table's size

    SDvdState state;
    EDvdEnd ended = EDvdEnd::None;
    SDvdVideoInfo video;
    bool hasDuration = false;
    int64_t duration = 0; // the current title's, 90 kHz
    // By logical stream: two letters (0xFFFF unknown), and the physical
    // stream with its kind (-1: the stream is not there).
    uint16_t audioLanguage[kAudioStreams];
    int audioPhysical[kAudioStreams];
    SDvdPacket::Kind audioKind[kAudioStreams];
    uint16_t subpictureLanguage[kSubpictureStreams];
    int subpicturePhysical[kSubpictureStreams];
    // The menu's buttons, state.buttonCount of them; none once the disc
    // stopped.
    SDvdButton buttons[kMaxButtons];

    SDvdSnapshot();
    int ButtonAt(int x, int y) const; // 1-based, 0 = none
};

class CDvdNavSession
{
public:
    CDvdNavSession();
    ~CDvdNavSession();
    CDvdNavSession(const CDvdNavSession&) = delete;
    CDvdNavSession& operator=(const CDvdNavSession&) = delete;

    // Opens a VIDEO_TS folder (or a folder or drive holding one) and checks
    // that its information files and title video files can be read. False
    // with a reason otherwise.
    bool Open(const std::wstring& path, std::string& error);
    bool IsOpen() const { return m_nav != nullptr; }

    // --- Any thread ---------------------------------------------------------

    // What the reading side last published; a copy.
    SDvdSnapshot Snapshot() const;
    // Learnt at the open: they do not change.
    std::wstring Path() const { return m_path; }
    int TitleCount() const { return static_cast<int>(m_chapterCounts.size()); }
    int ChapterCount(int title) const; // 0 when unknown

    // --- The reading side only ----------------------------------------------

    // A block with where the disc stood after it; false when the read failed.
    // Once the machine stopped, every read gives that end again until the
    // disc is started anew: libdvdnav would start it silently. A step of the
    // machine that gives nothing is read on from at once, unless interrupt
    // says otherwise: a disc that passes over damage steps a long while.
    bool ReadBlock(SDvdBlock& block, SDvdState& state, const std::function<bool()>& interrupt = {});
    void SkipStill();
    // The physical stream of the chosen logical audio stream and its kind;
    // false when there is none.
    bool AudioStream(int logical, SDvdPacket::Kind& kind, int& physical);
    int SubpictureStream(int logical); // -1 when there is none
    bool CurrentHighlight(SDvdHighlight& highlight, bool activated);
    SDvdState State();
    // A cell of where the disc was moved to has been reached since it moved
    // to another domain or title set, or started anew: until then libdvdnav
    // may hold no video file open for it, and a time search reads one.
    bool IsCellReached() const { return m_cellReached; }
    // How the machine stopped, at the end or by a fault, since it last
    // started.
    EDvdEnd Ended() const { return m_ended; }
    // How often the disc was started anew.
    uint64_t Starts() const { return m_starts; }

    // Navigation; false when the disc or the state refuses. After the
    // machine stopped only a title chosen plays (the machine starts anew,
    // then plays there); the other moves are refused.
    bool PlayTitle(int title);
    bool PlayChapterInTitle(int title, int chapter);
    bool PlayChapter(int chapter);
    bool PlayAtTime(int64_t time);
    bool PlayAtTimeInTitle(int title, int64_t time);
    bool PlayPrevChapter();
    bool PlayNextChapter();
    bool ReplayChapter();
    // On a stopped machine: RestartAtMenu.
    bool ShowMenu(EDvdMenu menu);
    bool Resume();
    bool ReturnFromSubmenu();
    bool SelectRelativeButton(EDvdButtonMove move);
    bool ActivateButton();
    bool SelectButton(int button);
    bool SelectAndActivateButton(int button);
    // Seamless: reading goes on where it is and changes to the angle at the
    // next interleaved unit, so it is no move.
    bool SelectAngle(int angle);
    bool Stop();
    // Starts the machine anew: its first-play program runs at once, so where
    // it leads (a title, a menu or an end) is known before anything is read;
    // what that gave is the next block read.
    bool Restart();
    // Restart, then the menu from where first play led; where the disc has
    // no such menu there, first play's way stands.
    bool RestartAtMenu(EDvdMenu menu);

    // Settings; code is two lower-case letters of ISO 639.
    bool SetDefaultLanguage(EDvdLanguage which, const char (&code)[3]);

    // Publishes the snapshot; done after each read and each command.
    void Publish();

private:
    // One read of libdvdnav's, as it came.
    struct SRead;

    bool CheckFiles(std::string& error);
    void Read(SRead& read, const std::function<bool()>& interrupt);
    bool Deliver(const SRead& read, SDvdBlock& block, SDvdState& state);
    // Every move ends what was read before it: a wait, a block kept. A move
    // to another title, chain or domain also leaves the cell.
    bool Moved(bool moved, bool withinTitle = false);
    // The machine's registers start afresh, its program not yet.
    bool Reset();
    bool CallMenu(EDvdMenu menu);
    int CurrentAudio();
    SDvdVideoInfo VideoInfo();
    void PublishState(const SDvdState& state, bool whole);

    struct dvdnav_s* m_nav = nullptr;
    std::wstring m_path;
    std::vector<int> m_chapterCounts; // by title
    EDvdEnd m_ended = EDvdEnd::None;
    uint64_t m_starts = 0;
    int m_audioRegister = -1;      // the disc's audio stream number as its machine last set it
    char m_languages[3][3] = {};   // the player's, by EDvdLanguage, for a restart
    bool m_atWait = false;         // the last block read was a wait, not yet passed
    bool m_cellReached = false;    // see IsCellReached
    std::unique_ptr<SRead> m_kept; // read by a restart, given by the next read
    int m_durationTitle = 0;       // the title whose duration the snapshot holds

    mutable std::mutex m_snapshotLock;
    SDvdSnapshot m_snapshot;
};
