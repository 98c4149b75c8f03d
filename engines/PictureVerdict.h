#pragma once

// Judges from a video stream's packets whether its decoder gives pictures
// here. A stream that gives none is no video, whatever the reason: a decoder
// that works only through hardware, a coding it does not support, data it
// cannot read. Packets before the first key frame do not count (a stream
// joined in mid-stream cannot decode them yet). From there, a run of refused
// packets means no picture only once it also covers the next key frame and
// what follows it for kSecondsPastKeyFrame and kPacketsPastKeyFrame: a
// decoder refuses everything after a damaged key frame until the next one,
// which may well decode, and some decode the pictures after a damaged key
// frame as best they can. A damaged start of a stream whose every picture
// is a key frame ends well within that. A run that meets no further key
// frame within kMaxSecondsToJudge of the stream or kMaxPacketsToJudge
// packets settles it too, and so does an input that ends without a picture. A decoder that
// takes packets without refusing them may be waiting for a recovery point:
// after kPacketsToSettle of them without a picture the stream counts as
// video, as does one that shows no key frame within the same bounds.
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

    static constexpr double kSecondsPastKeyFrame = 0.5;
    static constexpr int kPacketsPastKeyFrame = 12;
    static constexpr double kMaxSecondsToJudge = 10.0;
    static constexpr int kMaxPacketsToJudge = 500;
    static constexpr int kPacketsToSettle = 40;

    // The decoder took one more packet: dSeconds is its time (NaN when it
    // has none), bRefused whether the decoder answered it with an error.
    Outcome PacketTaken(bool bKeyFrame, double dSeconds, bool bRefused);
    Outcome PictureCame();
    // No further packet comes, and the drained decoder gave no picture.
    Outcome InputEnded();
    // The packets stopped coming for another reason (a read error).
    Outcome GaveUp();

    Outcome Get() const { return m_outcome; }
    // Whether the next packet counts: none before the first key frame does.
    bool KeyFrameSeen() const { return m_bKeyFrameSeen; }

private:
    bool SpanReached(int nPackets, double dFromSeconds) const;

    Outcome m_outcome = Outcome::Pending;
    int m_nTaken = 0;
    double m_dFirstSeconds = 0;
    bool m_bKeyFrameSeen = false;
    int m_nSinceKeyFrame = 0;
    bool m_bLaterKeyFrameRefused = false;
    int m_nPastLaterKeyFrame = 0;
    double m_dLaterKeyFrameSeconds = 0;
    bool m_bAcceptedSinceKeyFrame = false;
    double m_dKeyFrameSeconds = 0;
    double m_dLatestSeconds = 0;
};
