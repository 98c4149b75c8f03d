#pragma once

#include <chrono>
#include <cstdint>

// Decides when each decoded picture is due on screen: at its time stamp,
// counted from the first picture shown. A picture without a time stamp comes
// one frame after the one before it. The timeline starts again from the
// current picture when the time stamps jump (a joined stream, a wrap) or when
// output has fallen far behind (a stalled stream, a window without a size),
// so the picture never races to catch up.
class VideoPacer
{
public:
    using Clock = std::chrono::steady_clock;
    static constexpr int64_t kNoTimeStamp = INT64_MIN;

    // secondsPerTick: the stream's time base; frameDuration in seconds.
    VideoPacer(double secondsPerTick, double frameDuration);

    // When the picture with this time stamp is due; now is the current time.
    Clock::time_point Schedule(int64_t timeStamp, Clock::time_point now);

private:
    void Restart(double mediaTime, Clock::time_point wallTime);

    const double m_dSecondsPerTick;
    const Clock::duration m_frameDuration;
    bool m_bStarted = false;
    double m_dAnchorMediaTime = 0; // seconds on the stream's timeline
    Clock::time_point m_anchorWallTime;
    double m_dLastMediaTime = 0;
    Clock::time_point m_lastDue;
};
