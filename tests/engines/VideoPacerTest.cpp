#include "engines/VideoPacer.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

using Clock = VideoPacer::Clock;
using std::chrono::milliseconds;

constexpr int64_t kNone = VideoPacer::kNoTimeStamp;

struct Step
{
    int64_t timeStamp; // milliseconds, or kNone
    int nNowMs;        // when the picture is ready, from the first one
    int nDueMs;        // when it is due, from the first one
};

struct PacerCase
{
    const char* pszName;
    std::vector<Step> steps;
};

class VideoPacerTest : public testing::TestWithParam<PacerCase>
{};

} // namespace

TEST_P(VideoPacerTest, SchedulesFromTheFirstPicture)
{
    VideoPacer pacer(0.001, 0.040);
    const Clock::time_point start{};
    for (const Step& step : GetParam().steps)
    {
        const Clock::time_point due = pacer.Schedule(step.timeStamp, start + milliseconds(step.nNowMs));
        EXPECT_EQ(std::chrono::duration_cast<milliseconds>(due - start).count(), step.nDueMs)
            << "time stamp " << step.timeStamp << " at " << step.nNowMs;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, VideoPacerTest,
                         testing::Values(
                             // Time stamps count from the first picture, not from zero.
                             PacerCase{"Steady", {{1400, 0, 0}, {1440, 5, 40}, {1480, 30, 80}}},
                             PacerCase{"MissingTimeStamp",
                                       {{0, 0, 0}, {kNone, 10, 40}, {kNone, 20, 80}, {120, 30, 120}}},
                             // A little late is caught up; much later starts the timeline again.
                             PacerCase{"SlightlyLate", {{0, 0, 0}, {40, 200, 40}, {80, 210, 80}}},
                             PacerCase{"FarBehind", {{0, 0, 0}, {40, 1000, 1000}, {80, 1001, 1040}}},
                             // A joined stream starting over keeps the last picture up one frame.
                             PacerCase{"Backwards", {{5000, 0, 0}, {5040, 10, 40}, {0, 20, 80}, {40, 30, 120}}},
                             PacerCase{"JumpAhead", {{0, 0, 0}, {40, 10, 40}, {60000, 20, 80}, {60040, 30, 120}}}),
                         [](const testing::TestParamInfo<PacerCase>& info) { return info.param.pszName; });
