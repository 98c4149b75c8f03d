#include "player/GraphEvents.h"
#include "tests/player/FakeDvd.h"

#include <gtest/gtest.h>

#include <dvdevcod.h>
#include <evcode.h>

#include <string>
#include <vector>

namespace
{

TEST(GraphDrainTest, TakesEveryWaitingEventThenStops)
{
    CSettings settings(FALSE);
    FakeDvd engine(nullptr, &settings);
    engine.events = {{EC_DVD_TITLE_CHANGE, 0}, {EC_DVD_VALID_UOPS_CHANGE, 0x20}};
    CDirectShow* pEngine = &engine;

    std::vector<long> codes;
    DrainGraphEvents(pEngine, [&](long nCode, long, long) { codes.push_back(nCode); });

    EXPECT_EQ(codes, (std::vector<long>{EC_DVD_TITLE_CHANGE, EC_DVD_VALID_UOPS_CHANGE}));
    EXPECT_TRUE(engine.events.empty());
}

TEST(GraphDrainTest, WithoutAnEngineNothingIsAsked)
{
    CDirectShow* pEngine = nullptr;
    int nEvents = 0;
    DrainGraphEvents(pEngine, [&](long, long, long) { ++nEvents; });
    EXPECT_EQ(nEvents, 0);
}

// The end of the media can open the next entry, which deletes the engine the
// drain is reading from; events still queued in it are never asked for.
TEST(GraphDrainTest, AHandlerThatDeletesTheEngineEndsTheDrain)
{
    CSettings settings(FALSE);
    std::vector<std::string> log;
    FakeDvd* pDvd = new FakeDvd(nullptr, &settings, &log);
    pDvd->events = {{EC_COMPLETE, 0}, {EC_DVD_TITLE_CHANGE, 0}, {EC_DVD_ANGLE_CHANGE, 0}};
    CDirectShow* pEngine = pDvd;

    std::vector<long> codes;
    DrainGraphEvents(pEngine, [&](long nCode, long, long) {
        codes.push_back(nCode);
        if (nCode == EC_COMPLETE)
        {
            delete pEngine;
            pEngine = nullptr;
        }
    });

    EXPECT_EQ(codes, (std::vector<long>{EC_COMPLETE}));
    EXPECT_EQ(log, (std::vector<std::string>{"GetEvent", "deleted"}));
}

// A handler may also put a new engine in place of the old one; the drain
// then reads the new one's events.
TEST(GraphDrainTest, AReplacedEngineIsReadFromThen)
{
    CSettings settings(FALSE);
    std::vector<std::string> oldLog;
    FakeDvd* pOld = new FakeDvd(nullptr, &settings, &oldLog);
    pOld->events = {{EC_COMPLETE, 0}, {EC_DVD_TITLE_CHANGE, 0}};
    FakeDvd next(nullptr, &settings);
    next.events = {{EC_DVD_DOMAIN_CHANGE, 0}};
    CDirectShow* pEngine = pOld;

    std::vector<long> codes;
    DrainGraphEvents(pEngine, [&](long nCode, long, long) {
        codes.push_back(nCode);
        if (nCode == EC_COMPLETE)
        {
            delete pEngine;
            pEngine = &next;
        }
    });

    EXPECT_EQ(codes, (std::vector<long>{EC_COMPLETE, EC_DVD_DOMAIN_CHANGE}));
    EXPECT_EQ(oldLog, (std::vector<std::string>{"GetEvent", "deleted"}));
}

} // namespace
