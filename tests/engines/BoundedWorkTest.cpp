// Work left to end alone counts against its place, and only its place.
#include <windows.h>

#include "engines/BoundedWork.h"
#include "tests/engines/FFmpegTestHost.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{

// Work held until the test lets it go, as a call a dead share never answers.
// The event is never closed: work left behind may still wait on it.
struct Held
{
    Held()
        : hRelease(CreateEventW(nullptr, TRUE, FALSE, nullptr))
    {
    }
    ~Held() { SetEvent(hRelease); }
    std::function<void()> Work() const
    {
        const HANDLE hEvent = hRelease;
        return [hEvent] { WaitForSingleObject(hEvent, INFINITE); };
    }
    HANDLE hRelease;
};

} // namespace

TEST(BoundedWork, WorkLeftOnAPlaceStopsQuestionsThereAndNowhereElse)
{
    const std::wstring dead = BoundedWork::SourceOf(L"\\\\dead-host\\share\\a.mp4");
    const std::wstring other = BoundedWork::SourceOf(L"\\\\other-host\\share\\a.mp4");
    ASSERT_EQ(BoundedWork::Running(dead), 0);
    Held held;
    EXPECT_EQ(BoundedWork::Run(dead, 50, nullptr, held.Work()), BoundedWork::Outcome::TimedOut);
    EXPECT_EQ(BoundedWork::Running(dead), 1);
    EXPECT_FALSE(BoundedWork::MayAsk(dead)) << "the place stopped answering just now";
    EXPECT_TRUE(BoundedWork::HasRoom(dead)) << "an open may still try it";
    EXPECT_TRUE(BoundedWork::MayAsk(other));

    // Up to its cap; beyond it, work on it fails at once, elsewhere not.
    int nGivenUp = 0;
    const auto giveUp = [&nGivenUp] { return ++nGivenUp >= 2; };
    while (BoundedWork::Running(dead) < BoundedWork::kMaxPerSource)
        EXPECT_EQ(BoundedWork::Run(dead, 60000, giveUp, held.Work()), BoundedWork::Outcome::GivenUp);
    EXPECT_EQ(BoundedWork::Run(dead, 60000, nullptr, held.Work()), BoundedWork::Outcome::NoRoom);
    EXPECT_EQ(BoundedWork::Run(other, 60000, nullptr, [] {}), BoundedWork::Outcome::Done);
    EXPECT_EQ(BoundedWork::Running(other), 0);

    // Once the place answers, the work left there ends and it is asked again.
    SetEvent(held.hRelease);
    EXPECT_TRUE(PumpUntil([&] { return BoundedWork::Running(dead) == 0; }, 10000));
    EXPECT_TRUE(BoundedWork::MayAsk(dead));
}
