#include "engines/PictureVerdict.h"

#include <algorithm>
#include <cmath>

PictureVerdict::Outcome PictureVerdict::PacketTaken(bool bKeyFrame, double dSeconds, bool bRefused)
{
    if (m_outcome != Outcome::Pending)
        return m_outcome;
    ++m_nTaken;
    if (bKeyFrame && !m_bKeyFrameSeen)
    {
        m_bKeyFrameSeen = true;
        m_dKeyFrameSeconds = m_dLatestSeconds = dSeconds;
    }
    if (m_bKeyFrameSeen)
    {
        ++m_nSinceKeyFrame;
        m_bAcceptedSinceKeyFrame |= !bRefused;
        // Packets come in decoding order, their times out of order: the span
        // runs to the largest so far.
        if (std::isfinite(dSeconds))
            m_dLatestSeconds = std::isfinite(m_dLatestSeconds) ? std::max(m_dLatestSeconds, dSeconds) : dSeconds;
        const bool bSecondTaken = std::isfinite(m_dKeyFrameSeconds) && std::isfinite(m_dLatestSeconds) &&
                                  m_dLatestSeconds - m_dKeyFrameSeconds >= kSecondsToJudge;
        if (!m_bAcceptedSinceKeyFrame && (bSecondTaken || m_nSinceKeyFrame >= kPacketsToJudge))
            m_outcome = Outcome::NoPictures;
    }
    if (m_outcome == Outcome::Pending && m_nTaken >= kMaxPacketsTaken)
        m_outcome = Outcome::Undecided;
    return m_outcome;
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
