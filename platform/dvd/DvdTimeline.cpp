#include "platform/dvd/DvdTimeline.h"

#include <algorithm>
#include <cstdlib>

namespace
{

// How far a packet's time stamp may lie outside its VOBU's presentation
// time: a disc multiplexes each stream somewhat ahead of its time.
constexpr int64_t kStampSlack = 2 * 90000;
// Longest a VOBU may play: a second by the standard, with room. A claim of
// more is not believed.
constexpr int64_t kMostVobuTicks = 2 * 90000;
// A VOBU whose claimed start lies this close to where the pictures before it
// ended goes on from them: a disc whose pictures last a field longer now and
// then ends a VOBU a little after its last picture's time.
constexpr int64_t kContinuity = 45000;

// Stream times.
constexpr int64_t kLatency = 2000000; // 200 ms of head start after a jump
// How far ahead of the clock sound is decoded. The audio renderer takes
// 150 ms ahead and cuts what comes later than its time; the rest is room
// for a busy machine. It stays well below what the audio pin queues (1 s),
// so paused the sound never fills the queue before the picture goes out.
constexpr int64_t kSoundLead = 5000000;
// Reading ahead stops here whatever the sound does: 1 MB, more than a disc
// holds between a picture and its sound (the video buffer, under 230 KB)
// plus the lead above at the highest rate a disc has.
constexpr size_t kMostAhead = 512;
// How long after its time the last sound of a stream has surely been heard,
// and how far ahead of the clock sound can be at most (the lead above and the
// audio pin's queue).
constexpr int64_t kSoundPlayedOut = 2000000;
constexpr int64_t kMostSoundQueued = 20000000;
// Nothing queued lies further ahead of the clock than this: the pins hold a
// second of sound and two pictures. A later time was never carried by the
// disc's pictures.
constexpr int64_t kMostAheadOfClock = 100000000;
// Nor does anything come this late but after reading stood still: a drive
// trying a damaged stretch for seconds. What comes after it is shown at its
// pace from now on, not all at once to catch up.
constexpr int64_t kMostBehindClock = 10000000;

int64_t TicksToStream(int64_t ticks)
{
    return ticks * 1000 / 9;
}

} // namespace

// --- The disc's time line --------------------------------------------------

CDvdTimeline::CDvdTimeline(int64_t frameTicks)
    : m_frameTicks(frameTicks)
{
}

void CDvdTimeline::Restart()
{
    // The next stretch may lie anywhere on the disc: it is placed afresh,
    // and the sample clock starts again with it.
    m_started = false;
    m_settled = false;
    m_end = kNoTime;
}

int64_t CDvdTimeline::End() const
{
    if (!m_started)
        return m_end;
    if (!m_settled)
    {
        // No packet placed the VOBU: its pictures went out after the ones
        // before, for as long as it may have lasted.
        return m_end != kNoTime ? m_end + m_claimLength : kNoTime;
    }
    // What the VOBU carried: its pictures or, without any, its claim.
    const int64_t end = m_vobuPictures != kNoTime ? m_vobuPictures : m_vobuStart + m_claimLength;
    return std::max(end, m_end);
}

void CDvdTimeline::Close()
{
    m_end = End();
}

void CDvdTimeline::Navigation(int64_t vobuStart, int64_t vobuEnd)
{
    Close();
    const int64_t length = vobuEnd - vobuStart;
    m_claimStart = vobuStart;
    m_claimLength = length > 0 && length <= kMostVobuTicks ? length : 0;
    m_vobuPictures = kNoTime;
    m_started = true;
    // A VOBU that goes on where the last one ended stands where it claims.
    // Otherwise the disc's clock starts again here (a new cell, a jump) or
    // the claim lies: the VOBU's first stamped packet tells which.
    m_settled = m_end != kNoTime && std::llabs(vobuStart + m_offset - m_end) <= kContinuity;
    if (m_settled)
        m_vobuStart = vobuStart + m_offset;
}

bool CDvdTimeline::Settle(int64_t pts)
{
    const int64_t reach = kMostVobuTicks + kStampSlack;
    const int64_t claimed = std::llabs(pts - m_claimStart);
    if (m_end == kNoTime)
    {
        // A new stretch: its packets stand where they are, its claim only
        // where they agree with it.
        m_vobuStart = (claimed <= reach ? m_claimStart : pts) + m_offset;
        m_settled = true;
        return true;
    }
    // Going on, the packet lies on our line as the last VOBU left it;
    // starting again, it lies near the claimed start, which then meets the
    // last VOBU's end. The nearer wins, when either is near enough at all.
    const int64_t goingOn = std::llabs(pts + m_offset - m_end);
    if (std::min(goingOn, claimed) > reach)
        return false;
    if (claimed < goingOn)
        m_offset = m_end - m_claimStart;
    m_vobuStart = m_end;
    m_settled = true;
    return true;
}

bool CDvdTimeline::Believed(int64_t time) const
{
    const int64_t length = m_claimLength > 0 ? m_claimLength : kMostVobuTicks;
    return time >= m_vobuStart - kStampSlack && time <= m_vobuStart + length + kStampSlack;
}

void CDvdTimeline::Pack(const SDvdPacket* packets, int count)
{
    if (!m_started)
        return; // before a navigation pack nothing is placed
    for (int i = 0; i < count; ++i)
    {
        const SDvdPacket& p = packets[i];
        if (!p.hasPts || (!m_settled && !Settle(p.pts)))
            continue;
        const int64_t time = p.pts + m_offset;
        if (p.kind == SDvdPacket::Kind::Video && Believed(time))
            m_vobuPictures = std::max(m_vobuPictures, time + m_frameTicks);
    }
}

int64_t CDvdTimeline::Stamp(const SDvdPacket& packet) const
{
    // A stamp far from its VOBU is damaged: believed, it would make the
    // renderer wait for that time. Such a packet counts as unstamped and
    // follows the one before.
    if (!packet.hasPts || !m_started || !m_settled)
        return kNoTime;
    const int64_t time = packet.pts + m_offset;
    return Believed(time) ? time : kNoTime;
}

// --- Stream times ----------------------------------------------------------

int64_t CDvdSampleClock::Time(int64_t pts, double rate, int64_t now, int64_t lastVideoEnd)
{
    const double speed = rate > 0 ? rate : 1.0;
    if (m_anchored && rate == m_anchorRate)
    {
        const int64_t time = m_anchorTime + static_cast<int64_t>(TicksToStream(pts - m_anchorPts) / speed);
        if (time <= now + kMostAheadOfClock && time >= now - kMostBehindClock)
            return time;
    }
    // A new line: a little ahead of the clock, never before what was
    // already delivered.
    int64_t start = now + kLatency;
    if (m_anchored && start < lastVideoEnd)
        start = lastVideoEnd;
    m_anchorPts = pts;
    m_anchorTime = start;
    m_anchorRate = rate;
    m_anchored = true;
    return start;
}

// --- Reading ahead ---------------------------------------------------------

bool WantsSoundAhead(const SDvdSoundAhead& ahead)
{
    if (ahead.blocksAhead >= kMostAhead || !ahead.soundChosen || !ahead.soundPlays)
        return false;
    return !ahead.soundPlaced || ahead.lastSoundEnd - ahead.now < kSoundLead;
}

int64_t SoundPlayedOutAt(int64_t lastSoundEnd, int64_t now)
{
    return std::min(lastSoundEnd, now + kMostSoundQueued) + kSoundPlayedOut;
}
