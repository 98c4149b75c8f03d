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

TEST_P(PictureVerdictTest, JudgesFromTheFirstPackets)
{
    std::vector<Step> steps = GetParam().steps;
    PictureVerdict verdict;
    Step& last = steps.back();
    if (last.event == Event::Packet && last.nRepeat > 1)
    {
        // All but the last packet, then the last.
        --last.nRepeat;
        EXPECT_EQ(Feed(verdict, steps), GetParam().before);
        last.dSeconds += last.nRepeat * last.dSpacing;
        last.nRepeat = 1;
        EXPECT_EQ(Feed(verdict, {last}), GetParam().after);
    }
    else
    {
        EXPECT_EQ(Feed(verdict, steps), GetParam().after);
    }
    // Once given, the verdict stands.
    verdict.PictureCame();
    verdict.InputEnded();
    EXPECT_EQ(verdict.Get(), GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PictureVerdictTest,
    testing::Values(
        // A decoder that refuses every packet: a second of them, or a
        // number of them.
        VerdictCase{"RefusedForASecond", {Refused(9, true, 0.0, 0.125)}, Outcome::Pending, Outcome::NoPictures},
        VerdictCase{"RefusedWithoutTimes", {Refused(25)}, Outcome::Pending, Outcome::NoPictures},
        VerdictCase{
            "RefusedAtSixtyPerSecond", {Refused(25, true, 0.0, 1.0 / 60)}, Outcome::Pending, Outcome::NoPictures},
        VerdictCase{"DamagedStartThenPicture", {Refused(10), {Event::Picture}}, Outcome::Pictures, Outcome::Pictures},
        // Joined in mid-stream: no key frame among the packets looked at.
        VerdictCase{"NoKeyFrame", {Refused(40, false, 0.0)}, Outcome::Pending, Outcome::Undecided},
        VerdictCase{"KeyFrameLate", {Refused(30, false), Refused(10)}, Outcome::Pending, Outcome::Undecided},
        // Taken without an error: it may yet give a picture.
        VerdictCase{"AcceptedWithoutPicture",
                    {{Event::Packet, true, 0.0, false}, Refused(39, false, 0.0)},
                    Outcome::Pending,
                    Outcome::Undecided},
        VerdictCase{"EndsRefused", {Refused(3), {Event::InputEnded}}, Outcome::NoPictures, Outcome::NoPictures},
        VerdictCase{"EndsWithoutPackets", {{Event::InputEnded}}, Outcome::NoPictures, Outcome::NoPictures},
        VerdictCase{"ReadFails", {Refused(3), {Event::GaveUp}}, Outcome::Undecided, Outcome::Undecided}),
    [](const testing::TestParamInfo<VerdictCase>& info) { return info.param.pszName; });
