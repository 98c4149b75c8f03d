// The DVD navigator's time line fed the packs of a title as a disc carries
// them, one of them lying: the pictures' times move on by what the pictures
// carry, whatever a navigation pack claims.
#include "platform/dvd/DvdTimeline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace
{

constexpr int64_t kFrame = 3600;   // PAL, 90 kHz
constexpr int kFramesPerVobu = 12; // 0.48 s
constexpr int64_t kSecond = 90000;
constexpr int64_t kNoTime = CDvdTimeline::kNoTime;

// One VOBU as a disc carries it: its navigation pack's claim, then its
// pictures, and sound a little ahead of them.
struct SVobu
{
    int64_t claimStart = 0;
    int64_t claimEnd = 0;
    int64_t firstPicture = 0; // the packets' own times
    bool pictures = true;
    int64_t damagedPicture = -1; // a picture whose stamp is off by 2 hours
};

std::vector<SVobu> Title(int vobus, int64_t start)
{
    std::vector<SVobu> title;
    for (int i = 0; i < vobus; ++i)
    {
        const int64_t s = start + i * kFramesPerVobu * kFrame;
        title.push_back({s, s + kFramesPerVobu * kFrame, s});
    }
    return title;
}

SDvdPacket Packet(SDvdPacket::Kind kind, int64_t pts)
{
    SDvdPacket packet;
    packet.kind = kind;
    packet.hasPts = true;
    packet.pts = pts;
    return packet;
}

// Plays the VOBUs through a time line as the navigator does and gives the
// pictures' times on its line: an unstamped picture follows the one before.
std::vector<int64_t> PictureTimes(const std::vector<SVobu>& vobus, CDvdTimeline& line)
{
    std::vector<int64_t> times;
    for (const SVobu& v : vobus)
    {
        line.Navigation(v.claimStart, v.claimEnd);
        for (int f = 0; f < kFramesPerVobu; ++f)
        {
            const int64_t pts = v.firstPicture + f * kFrame;
            SDvdPacket packets[2] = {
                Packet(SDvdPacket::Kind::Ac3, pts + 27000),
                Packet(SDvdPacket::Kind::Video, f == v.damagedPicture ? pts + 7200 * kSecond : pts)};
            const int count = v.pictures ? 2 : 1;
            line.Pack(packets, count);
            if (!v.pictures)
                continue;
            const int64_t stamp = line.Stamp(packets[1]);
            times.push_back(stamp != kNoTime ? stamp : times.empty() ? 0 : times.back() + kFrame);
        }
    }
    return times;
}

} // namespace

TEST(DvdTimeline, LyingPacksDoNotMoveThePicturesTimes)
{
    const int64_t vobuTicks = kFramesPerVobu * kFrame;
    const struct
    {
        const char* what;
        void (*damage)(std::vector<SVobu>& title);
    } cases[] = {
        {"nothing damaged", [](std::vector<SVobu>&) {}},
        {"an end an hour late", [](std::vector<SVobu>& t) { t[4].claimEnd += 3600 * kSecond; }},
        {"an end before the start", [](std::vector<SVobu>& t) { t[4].claimEnd = t[4].claimStart - kSecond; }},
        {"a start an hour late", [](std::vector<SVobu>& t) { t[4].claimStart += 3600 * kSecond; }},
        {"a start of zero", [](std::vector<SVobu>& t) { t[4].claimStart = 0; }},
        {"both times random",
         [](std::vector<SVobu>& t) {
             t[4].claimStart = 0x1234567;
             t[4].claimEnd = 0x89ABCDE;
         }},
        {"the end of every pack an hour late",
         [](std::vector<SVobu>& t) {
             for (SVobu& v : t)
                 v.claimEnd += 3600 * kSecond;
         }},
        {"the first pack's start an hour late", [](std::vector<SVobu>& t) { t[0].claimStart += 3600 * kSecond; }},
        {"a picture's own stamp two hours late", [](std::vector<SVobu>& t) { t[4].damagedPicture = 5; }},
        {"a new cell whose clock starts at 0, then a lying pack",
         [](std::vector<SVobu>& t) {
             for (size_t i = 5; i < t.size(); ++i)
             {
                 const int64_t shift = t[5].claimStart - 9000;
                 t[i].claimStart -= shift;
                 t[i].claimEnd -= shift;
                 t[i].firstPicture -= shift;
             }
             t[7].claimEnd = 0x7FFFFFFF;
         }},
    };
    for (const auto& c : cases)
    {
        std::vector<SVobu> title = Title(10, 1000000);
        c.damage(title);
        CDvdTimeline line(kFrame);
        const std::vector<int64_t> times = PictureTimes(title, line);
        ASSERT_EQ(times.size(), static_cast<size_t>(10 * kFramesPerVobu)) << c.what;
        // Each picture comes a frame after the one before: none waits, none
        // goes back.
        for (size_t i = 1; i < times.size(); ++i)
            ASSERT_EQ(times[i] - times[i - 1], kFrame) << c.what << ", picture " << i;
        // The line ends where the pictures do.
        EXPECT_EQ(line.End(), times.back() + kFrame) << c.what;
        EXPECT_EQ(line.End() - times.front(), 10 * vobuTicks) << c.what;
    }
}

// Sound ahead of the pictures, and a VOBU without pictures, move the line by
// no more than the VOBU claims; a VOBU that claims too much moves it by none.
TEST(DvdTimeline, AVobuWithoutPicturesMovesTheLineByItsClaimAtMost)
{
    const struct
    {
        const char* what;
        int64_t claimedLength;
        int64_t moves;
    } cases[] = {
        {"a plausible claim", 6 * kFrame, 6 * kFrame},
        {"an hour", 3600 * kSecond, 0},
        {"nothing", 0, 0},
    };
    for (const auto& c : cases)
    {
        std::vector<SVobu> title = Title(3, 0);
        title[1].pictures = false;
        title[1].claimEnd = title[1].claimStart + c.claimedLength;
        title[2].claimStart = title[1].claimStart + c.claimedLength;
        title[2].claimEnd = title[2].claimStart + kFramesPerVobu * kFrame;
        title[2].firstPicture = title[2].claimStart;
        CDvdTimeline line(kFrame);
        const std::vector<int64_t> times = PictureTimes(title, line);
        ASSERT_EQ(times.size(), static_cast<size_t>(2 * kFramesPerVobu)) << c.what;
        EXPECT_EQ(times[kFramesPerVobu] - times[kFramesPerVobu - 1], kFrame + c.moves) << c.what;
    }
}

// After a jump the line starts afresh wherever the disc now is, also behind
// where it was; the read-ahead and the playing side, fed alike, agree.
TEST(DvdTimeline, AJumpBackStartsAFreshStretch)
{
    CDvdTimeline line(kFrame);
    PictureTimes(Title(4, 9000000), line);
    line.Restart();
    CDvdTimeline copy = line;
    const std::vector<SVobu> earlier = Title(3, 100000);
    const std::vector<int64_t> times = PictureTimes(earlier, line);
    ASSERT_FALSE(times.empty());
    for (size_t i = 1; i < times.size(); ++i)
        ASSERT_EQ(times[i] - times[i - 1], kFrame) << i;
    EXPECT_EQ(PictureTimes(earlier, copy), times);
}

TEST(DvdSampleClock, ATimeFarAheadOfTheClockStartsTheLineAgain)
{
    const int64_t second = 10000000; // stream time
    CDvdSampleClock clock;
    const int64_t first = clock.Time(0, 1.0, 0, 0);
    EXPECT_EQ(clock.Time(90000, 1.0, 0, 0), first + second);
    // An hour on the disc cannot be queued: the picture is due now, and the
    // next follows it.
    const int64_t late = clock.Time(90000 + 3600LL * 90000, 1.0, 5 * second, first + second);
    EXPECT_LE(late, 5 * second + second);
    EXPECT_EQ(clock.Time(2 * 90000 + 3600LL * 90000, 1.0, 5 * second, 0), late + second);
}

// Reading stood still for three seconds (a drive trying a damaged sector):
// what comes next starts the line again a little after the clock and goes
// on at its pace, instead of being due in the past, all of it at once.
TEST(DvdSampleClock, ATimeLongPastStartsTheLineAgain)
{
    const int64_t second = 10000000; // stream time
    CDvdSampleClock clock;
    const int64_t first = clock.Time(0, 1.0, 0, 0);
    // Late by less than a second: it keeps its place.
    EXPECT_EQ(clock.Time(90000, 1.0, first + second + second / 2, first + second), first + second);
    const int64_t now = first + 5 * second;
    const int64_t resumed = clock.Time(2 * 90000, 1.0, now, first + 2 * second);
    EXPECT_GE(resumed, now);
    EXPECT_LE(resumed, now + second);
    EXPECT_EQ(clock.Time(3 * 90000, 1.0, now, 0), resumed + second);
}
