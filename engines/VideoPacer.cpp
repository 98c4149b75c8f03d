#include "engines/VideoPacer.h"

#include <algorithm>

namespace
{

// Larger forward jumps between two pictures are taken as a discontinuity.
constexpr double kMaxTimeStampGap = 5.0;
// A picture due longer ago than this restarts the timeline.
constexpr auto kMaxLateness = std::chrono::milliseconds(250);

VideoPacer::Clock::duration ToClockDuration(double seconds)
{
    return std::chrono::round<VideoPacer::Clock::duration>(std::chrono::duration<double>(seconds));
}

} // namespace

VideoPacer::VideoPacer(double secondsPerTick, double frameDuration)
    : m_dSecondsPerTick(secondsPerTick),
      m_frameDuration(ToClockDuration(frameDuration))
{
}

VideoPacer::Clock::time_point VideoPacer::Schedule(int64_t timeStamp, Clock::time_point now)
{
    const double frameSeconds = std::chrono::duration<double>(m_frameDuration).count();
    const double mediaTime = timeStamp == kNoTimeStamp ? m_dLastMediaTime + frameSeconds
                                                       : static_cast<double>(timeStamp) * m_dSecondsPerTick;

    if (!m_bStarted)
    {
        m_bStarted = true;
        Restart(mediaTime, now);
    }
    else if (mediaTime < m_dLastMediaTime || mediaTime - m_dLastMediaTime > kMaxTimeStampGap)
    {
        // Keep the previous picture up for one frame, then go on from here.
        Restart(mediaTime, std::max(now, m_lastDue + m_frameDuration));
    }

    Clock::time_point due = m_anchorWallTime + ToClockDuration(mediaTime - m_dAnchorMediaTime);
    if (now - due > kMaxLateness)
    {
        Restart(mediaTime, now);
        due = now;
    }
    m_dLastMediaTime = mediaTime;
    m_lastDue = due;
    return due;
}

void VideoPacer::Restart(double mediaTime, Clock::time_point wallTime)
{
    m_dAnchorMediaTime = mediaTime;
    m_anchorWallTime = wallTime;
}
