#pragma once

// Judges from a video stream's first packets whether its decoder gives
// pictures here. A stream that gives none is no video, whatever the reason:
// a decoder that works only through hardware, a coding it does not support,
// data it cannot read. Packets before the first key frame do not count (a
// stream joined in mid-stream cannot decode them yet); from there, a second
// of packets, or kPacketsToJudge of them, all refused is enough, and so is an
// input that ends without a picture. A damaged start that later decodes
// gives a picture before that. The judgement rests on the packets the reader
// queues before anything takes them out: after kMaxPacketsTaken without an
// answer the stream counts as video.
class PictureVerdict
{
public:
    enum class Outcome
    {
        Pending,
        Pictures,
        NoPictures,
        Undecided,
    };

    static constexpr double kSecondsToJudge = 1.0;
    static constexpr int kPacketsToJudge = 25;
    static constexpr int kMaxPacketsTaken = 40;

    // The decoder took one more packet: dSeconds is its time (NaN when it
    // has none), bRefused whether the decoder answered it with an error.
    Outcome PacketTaken(bool bKeyFrame, double dSeconds, bool bRefused);
    Outcome PictureCame();
    // No further packet comes, and the drained decoder gave no picture.
    Outcome InputEnded();
    // The packets stopped coming for another reason (a read error).
    Outcome GaveUp();

    Outcome Get() const { return m_outcome; }

private:
    Outcome m_outcome = Outcome::Pending;
    int m_nTaken = 0;
    bool m_bKeyFrameSeen = false;
    int m_nSinceKeyFrame = 0;
    bool m_bAcceptedSinceKeyFrame = false;
    double m_dKeyFrameSeconds = 0;
    double m_dLatestSeconds = 0;
};
