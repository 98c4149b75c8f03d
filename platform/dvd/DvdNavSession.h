#pragma once

#include "platform/dvd/DvdDecoders.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

// libdvdnav behind a small interface of our own. Its names clash with
// DirectShow's DVD names (DVD_MENU_Root, DVD_DOMAIN_FirstPlay...), so only
// DvdNavSession.cpp includes it. Every call is safe from any thread: the
// streaming thread reads blocks while the user interface navigates.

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
    std::wstring Path() const { return m_path; }

    // Streaming side. A block with where the disc stood after it and the
    // number of moves made before it (see Moves); false when the read failed.
    // Once the machine stopped, every read gives that end again until the
    // disc is started anew: libdvdnav would start it silently.
    bool ReadBlock(SDvdBlock& block, SDvdState& state, uint64_t& moves);
    void SkipStill();
    // How many moves of the position were made so far: a block read after a
    // move belongs to the new position.
    uint64_t Moves();
    // The physical stream of the chosen logical audio stream and its kind;
    // false when there is none.
    bool AudioStream(int logical, SDvdPacket::Kind& kind, int& physical);
    int SubpictureStream(int logical); // -1 when there is none
    bool CurrentHighlight(SDvdHighlight& highlight, bool activated);

    // Information.
    SDvdState State();
    SDvdVideoInfo VideoInfo();
    int TitleCount();
    int ChapterCount(int title);           // 0 when unknown
    bool TitleDuration(int64_t& duration); // current title, 90 kHz
    uint16_t AudioLanguage(int logical);   // two letters, 0xFFFF unknown
    uint16_t SubpictureLanguage(int logical);
    int ButtonAt(int x, int y); // 1-based, 0 = none
    bool ButtonRect(int button, RECT& rect);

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
    // On a stopped machine: RestartAtMenu, saying so.
    bool ShowMenu(EDvdMenu menu, bool& startedAnew);
    bool Resume();
    bool ReturnFromSubmenu();
    bool SelectRelativeButton(EDvdButtonMove move);
    bool ActivateButton();
    bool SelectButton(int button);
    bool SelectAndActivateButton(int button);
    bool SelectAt(int x, int y);
    bool ActivateAt(int x, int y);
    // Seamless: reading goes on where it is and changes to the angle at the
    // next interleaved unit, so it is no move.
    bool SelectAngle(int angle);
    bool Stop();
    // How the machine stopped, at the end or by a fault, since it last
    // started.
    EDvdEnd Ended();
    // Starts the machine anew: its first-play program runs at once, so where
    // it leads (a title, a menu or an end) is known before anything is read;
    // what that gave is the next block read.
    bool Restart();
    // Restart, then the menu from where first play led; where the disc has
    // no such menu there, first play's way stands.
    bool RestartAtMenu(EDvdMenu menu);

    // Settings; code is two lower-case letters of ISO 639.
    bool SetDefaultLanguage(EDvdLanguage which, const char (&code)[3]);

private:
    // One read of libdvdnav's, as it came.
    struct SRead;

    bool CheckFiles(std::string& error);
    void Read(SRead& read);
    bool Deliver(const SRead& read, SDvdBlock& block, SDvdState& state);
    // Every move ends what was read before it: a wait, a block kept.
    bool Moved(bool moved);
    // The machine's registers start afresh, its program not yet.
    bool Reset();
    bool CallMenu(EDvdMenu menu);
    int CurrentAudio();

    std::recursive_mutex m_lock;
    struct dvdnav_s* m_nav = nullptr;
    std::wstring m_path;
    uint64_t m_moves = 0;
    EDvdEnd m_ended = EDvdEnd::None;
    int m_audioRegister = -1;    // the disc's audio stream number as its machine last set it
    char m_languages[3][3] = {}; // the player's, by EDvdLanguage, for a restart

    bool m_atWait = false;         // the last block read was a wait, not yet passed
    std::unique_ptr<SRead> m_kept; // read by a restart, given by the next read
};
