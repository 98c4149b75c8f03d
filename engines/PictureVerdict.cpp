/*
 * A state machine that decides once, from what the decoder does with each packet, whether a stream
 * gives pictures. The first outcome other than Pending sticks, and every later call simply returns
 * it. PacketTaken does the judging, tracking the first and latest packet times, the first key
 * frame and any later key frame that was refused. PictureCame, InputEnded and GaveUp settle a
 * still pending verdict as Pictures, NoPictures and Undecided.
 */
#include "engines/PictureVerdict.h"

#include <algorithm>
#include <cmath>

PictureVerdict::Outcome PictureVerdict::PacketTaken(bool bKeyFrame, double dSeconds, bool bRefused)
{
    if (m_outcome != Outcome::Pending)
        return m_outcome;
    // If the first time is NaN it stays NaN, and the span before a key frame is then bounded only
    // by the packet count.
    if (m_nTaken++ == 0)
        m_dFirstSeconds = m_dLatestSeconds = dSeconds;
    // Packets come in decoding order, their times out of order: the span
    // runs to the largest so far.
    if (std::isfinite(dSeconds))
        m_dLatestSeconds = std::isfinite(m_dLatestSeconds) ? std::max(m_dLatestSeconds, dSeconds) : dSeconds;
    const bool bFirstKeyFrame = bKeyFrame && !m_bKeyFrameSeen;
    if (bFirstKeyFrame)
    {
        m_bKeyFrameSeen = true;
        // The span restarts at the first key frame, so earlier packets count toward none of the
        // later limits.
        m_dKeyFrameSeconds = m_dLatestSeconds = dSeconds;
    }
    if (!m_bKeyFrameSeen)
    {
        if (SpanReached(m_nTaken, m_dFirstSeconds))
            m_outcome = Outcome::Undecided;
        return m_outcome;
    }

    ++m_nSinceKeyFrame;
    // One accepted packet is enough. After that, 40 packets counted from the key frame itself give
    // Undecided, unless PictureCame settled the verdict first.
    m_bAcceptedSinceKeyFrame |= !bRefused;
    if (m_bAcceptedSinceKeyFrame)
    {
        if (m_nSinceKeyFrame >= kPacketsToSettle)
            m_outcome = Outcome::Undecided;
        return m_outcome;
    }
    if (m_bLaterKeyFrameRefused)
    {
        ++m_nPastLaterKeyFrame;
    }
    else if (bKeyFrame && !bFirstKeyFrame)
    {
        m_bLaterKeyFrameRefused = true;
        m_dLaterKeyFrameSeconds = m_dLatestSeconds;
    }
    // Example: a refused later key frame at 4.0 s gives NoPictures once 12 packets have followed
    // it and the latest time is at least 4.5 s. If either time is missing, the packet count alone
    // decides.
    const bool bPastLaterKeyFrame = m_bLaterKeyFrameRefused && m_nPastLaterKeyFrame >= kPacketsPastKeyFrame &&
                                    (!std::isfinite(m_dLaterKeyFrameSeconds) || !std::isfinite(m_dLatestSeconds) ||
                                     m_dLatestSeconds - m_dLaterKeyFrameSeconds >= kSecondsPastKeyFrame);
    if (bPastLaterKeyFrame || SpanReached(m_nSinceKeyFrame, m_dKeyFrameSeconds))
        m_outcome = Outcome::NoPictures;
    return m_outcome;
}

bool PictureVerdict::SpanReached(int nPackets, double dFromSeconds) const
{
    // Example: a key frame at 2.0 s with the latest time at 12.0 s reaches the span, as does a
    // 500th packet.
    return nPackets >= kMaxPacketsToJudge || (std::isfinite(dFromSeconds) && std::isfinite(m_dLatestSeconds) &&
                                              m_dLatestSeconds - dFromSeconds >= kMaxSecondsToJudge);
}

PictureVerdict::Outcome PictureVerdict::PictureCame()
{
    if (m_outcome == Outcome::Pending)
        m_outcome = Outcome::Pictures;
    return m_outcome;
}

PictureVerdict::Outcome PictureVerdict::InputEnded()
{
    // The whole stream went through the decoder: no picture will come.
    if (m_outcome == Outcome::Pending)
        m_outcome = Outcome::NoPictures;
    return m_outcome;
}

PictureVerdict::Outcome PictureVerdict::GaveUp()
{
    if (m_outcome == Outcome::Pending)
        m_outcome = Outcome::Undecided;
    return m_outcome;
}
