#pragma once

#include "platform/dvd/DvdDecoders.h"

#include <cstddef>
#include <cstdint>

// The DVD navigator's timing, apart from its threads and pins: what the
// navigation packs and the packets say about time comes in, the times
// pictures and sound are due at go out. Times are 90 kHz ticks on the disc;
// stream times are 100 ns units, as DirectShow counts.

// The disc's presentation times made one continuous time line. Cells and
// angles start the disc's clock again, and a damaged pack may claim any time
// at all: a VOBU's start is believed only where its packets agree, and the
// line moves on by what the pictures really carry, never by what a pack
// claims. The reading side and the playing side each keep one; both see the
// same packs, so they agree.
class CDvdTimeline
{
public:
    static constexpr int64_t kNoTime = INT64_MIN;

    explicit CDvdTimeline(int64_t frameTicks = 3600);

    // A jump: the next VOBU starts a new stretch where the last one ended.
    void Restart();
    // A navigation pack's claim: its VOBU's first and last presentation time.
    void Navigation(int64_t vobuStart, int64_t vobuEnd);
    // Every packet of a data pack, before any of them is stamped.
    void Pack(const SDvdPacket* packets, int count);
    // The packet's time on our line; kNoTime when it has none, or one too
    // far from where its VOBU stands to believe.
    int64_t Stamp(const SDvdPacket& packet) const;
    // Where what was carried so far ends on our line; kNoTime before any.
    int64_t End() const;

private:
    void Close();
    bool Settle(int64_t pts);
    bool Believed(int64_t time) const;

    int64_t m_frameTicks;
    int64_t m_offset = 0;             // our line = the disc's time + this
    int64_t m_end = kNoTime;          // on our line
    int64_t m_claimStart = 0;         // the current VOBU's claim, on the disc
    int64_t m_claimLength = 0;        // 0 when the claim cannot be believed
    bool m_started = false;           // a VOBU has begun since the last restart
    bool m_settled = false;           // the current VOBU's place on our line is known
    int64_t m_vobuStart = 0;          // on our line, once settled
    int64_t m_vobuPictures = kNoTime; // where its pictures end, on our line
};

// Turns a picture's or a sound's time on our line into a stream time: the
// first after a reset is due a little after the clock, the rest follow at
// the rate. A time further ahead of the clock than anything queued can be
// starts the line again rather than hold the renderers, and so does one
// that comes a second or more late, after reading stood still, rather than
// have the renderers show all that follows at once.
class CDvdSampleClock
{
public:
    void Reset() { m_anchored = false; }
    bool IsAnchored() const { return m_anchored; }
    // lastVideoEnd: where the pictures delivered so far end; a new line never
    // starts before it.
    int64_t Time(int64_t pts, double rate, int64_t now, int64_t lastVideoEnd);
    // Backwards, pictures follow each other: the line counts as begun.
    void Anchor() { m_anchored = true; }

private:
    bool m_anchored = false;
    int64_t m_anchorPts = 0;
    int64_t m_anchorTime = 0;
    double m_anchorRate = 1.0;
};

// What reading ahead of the pictures decides, for the sound's sake.
struct SDvdSoundAhead
{
    size_t blocksAhead = 0;   // read, not yet processed
    bool soundChosen = false; // the audio stream in use is on the disc
    bool soundPlays = false;  // normal speed, an audio renderer connected
    bool soundPlaced = false; // sound went out since the last reset
    int64_t lastSoundEnd = 0; // stream time where the sound sent ends
    int64_t now = 0;          // stream time
};

// Reads on ahead of the pictures while the sound needs it to stay ahead of
// the clock.
bool WantsSoundAhead(const SDvdSoundAhead& ahead);
// The stream time by which the sound sent has surely played out; a damaged
// stamp does not hold the end back longer than the sound can be queued.
int64_t SoundPlayedOutAt(int64_t lastSoundEnd, int64_t now);
