#include "engines/PictureVerdict.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

using Outcome = PictureVerdict::Outcome;

enum class Event
{
    Packet,
    Picture,
    InputEnded,
    GaveUp,
};

// A packet step repeated runs its packets dSpacing seconds apart from dSeconds.
struct Step
{
    Event event;
    bool bKeyFrame = false;
    double dSeconds = std::nan("");
    bool bRefused = true;
    int nRepeat = 1;
    double dSpacing = 0.04;
};

Step Refused(int nRepeat, bool bKeyFrame = true, double dSeconds = std::nan(""), double dSpacing = 0.04)
{
    return {Event::Packet, bKeyFrame, dSeconds, true, nRepeat, dSpacing};
}

struct VerdictCase
{
    const char* pszName;
    std::vector<Step> steps;
    Outcome before; // after all steps but the last packet
    Outcome after;
};

Outcome Feed(PictureVerdict& verdict, const std::vector<Step>& steps)
{
    for (const Step& step : steps)
    {
        for (int i = 0; i < step.nRepeat; ++i)
        {
            switch (step.event)
            {
            case Event::Packet:
                verdict.PacketTaken(step.bKeyFrame, step.dSeconds + i * step.dSpacing, step.bRefused);
                break;
            case Event::Picture:
                verdict.PictureCame();
                break;
            case Event::InputEnded:
                verdict.InputEnded();
                break;
            case Event::GaveUp:
                verdict.GaveUp();
                break;
            }
        }
    }
    return verdict.Get();
}

class PictureVerdictTest : public testing::TestWithParam<VerdictCase>
{};

} // namespace

TEST_P(PictureVerdictTest, JudgesFromThePacketsRefusedInARow)
{
    // All but the last packet, then the last.
    std::vector<Step> steps = GetParam().steps;
    Step last = steps.back();
    if (last.event == Event::Packet && last.nRepeat > 1)
    {
        --steps.back().nRepeat;
        last.dSeconds += steps.back().nRepeat * last.dSpacing;
        last.nRepeat = 1;
    }
    else
    {
        steps.pop_back();
    }
    PictureVerdict verdict;
    EXPECT_EQ(Feed(verdict, steps), GetParam().before);
    EXPECT_EQ(Feed(verdict, {last}), GetParam().after);
    // Once given, the verdict stands.
    verdict.PictureCame();
    verdict.InputEnded();
    EXPECT_EQ(verdict.Get(), GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PictureVerdictTest,
    testing::Values(
        // Every picture a key frame (motion JPEG), each refused: half a
        // second past the second one.
        VerdictCase{"EveryKeyFrameRefused", {Refused(15, true, 0.0)}, Outcome::Pending, Outcome::NoPictures},
        VerdictCase{"DamagedIntraStartThenPicture",
                    {Refused(10, true, 0.0), {Event::Picture}},
                    Outcome::Pending,
                    Outcome::Pictures},
        // Its first key frame damaged, the decoder refuses all up to the
        // next, 2 s in, and past it.
        VerdictCase{"RefusedPastTheNextKeyFrame",
                    {Refused(1, true, 0.0), Refused(49, false, 0.04), Refused(1, true, 2.0), Refused(13, false, 2.04)},
                    Outcome::Pending,
                    Outcome::NoPictures},
        VerdictCase{"PictureAtTheNextKeyFrame",
                    {Refused(1, true, 0.0), Refused(49, false, 0.04), {Event::Picture}},
                    Outcome::Pending,
                    Outcome::Pictures},
        // The next key frame damaged too, the pictures after it decoded as
        // well as they can.
        VerdictCase{"PictureJustPastTheNextKeyFrame",
                    {Refused(1, true, 0.0),
                     Refused(97, false, 0.04),
                     Refused(1, true, 3.92),
                     Refused(1, false, 3.96),
                     {Event::Picture}},
                    Outcome::Pending,
                    Outcome::Pictures},
        // No further key frame: ten seconds of the stream, or as many packets
        // when they have no times.
        VerdictCase{"RefusedForTenSeconds",
                    {Refused(1, true, 0.0), Refused(250, false, 0.04)},
                    Outcome::Pending,
                    Outcome::NoPictures},
        VerdictCase{"RefusedWithoutTimes",
                    {Refused(1, true), Refused(PictureVerdict::kMaxPacketsToJudge - 1, false)},
                    Outcome::Pending,
                    Outcome::NoPictures},
        // Joined in mid-stream: packets before the first key frame do not count.
        VerdictCase{"KeyFrameLate",
                    {Refused(300, false, 0.0, 0.01), Refused(15, true, 3.0)},
                    Outcome::Pending,
                    Outcome::NoPictures},
        VerdictCase{"NoKeyFrame", {Refused(251, false, 0.0)}, Outcome::Pending, Outcome::Undecided},
        // Taken without an error: it may yet give a picture.
        VerdictCase{"AcceptedWithoutPicture",
                    {{Event::Packet, true, 0.0, false}, Refused(39, true, 0.04)},
                    Outcome::Pending,
                    Outcome::Undecided},
        VerdictCase{
            "EndsRefused", {Refused(1), Refused(2, false), {Event::InputEnded}}, Outcome::Pending, Outcome::NoPictures},
        VerdictCase{"EndsWithoutPackets", {{Event::InputEnded}}, Outcome::Pending, Outcome::NoPictures},
        VerdictCase{"ReadFails", {Refused(1), {Event::GaveUp}}, Outcome::Pending, Outcome::Undecided}),
    [](const testing::TestParamInfo<VerdictCase>& info) { return info.param.pszName; });
