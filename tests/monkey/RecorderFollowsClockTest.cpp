// The recorder over a clock that the test drives (as the monkey's is): each move of the clock lands in the
// recording where a replay needs it, before the next event between frames or at the next frame's start.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "app/desktop/HostCallbackRelay.h"
#include "app/desktop/Recording.h"
#include "app/desktop/SessionRecorder.h"
#include "engine/core/Director.h"
#include "engine/platform/Clock.h"
#include "game/host/Host.h"
#include "game/host/RecordingHost.h"
#include "tests/support/GameFixture.h"

namespace {

class RecorderFollowsClock : public GameFixture {
protected:
    std::string path;
    std::unique_ptr<SessionRecorder> recorder;

    Options options() const override {
        Options o;
        o.clockSeconds = 1'800'000'000;
        o.seed = 77;
        return o;
    }

    void SetUp() override {
        Options o = options();
        o.beforeApplication = [this] {
            path = dataDir() + "session.jsonl";  // removed with the fixture's directory
            std::string error;
            recorder = SessionRecorder::open(path, error);
            ASSERT_TRUE(recorder) << error;
            recorder->beginFollowingClock(77, eng::Director::getInstance()->getFrameSize(), false);
            recorder->setInner(&host());
            setHost(recorder.get());
        };
        launch(o);
    }

    void TearDown() override {
        shutdown();
        recorder.reset();
        GameFixture::TearDown();
    }
};

TEST_F(RecorderFollowsClock, EachMoveIsRecordedBeforeWhatFollowsIt) {
    // The clock is the test's: the recorder leaves it where it is.
    EXPECT_EQ(eng::Clock::nowSeconds64(), 1'800'000'000);
    frames(3);
    const uint64_t first = eng::Director::getInstance()->getFrameCount();
    moveClock(100);  // read first by the next frame
    frames(2);
    moveClock(-40);  // read first by the callback between frames
    const uint64_t second = eng::Director::getInstance()->getFrameCount();
    fireHostCallback(HostCallbackEvent("consent"), HostCallbackSource::Automation);
    frames(1);
    recorder->finish();

    Recording rec;
    std::ifstream in(path, std::ios::binary);
    std::string error;
    ASSERT_TRUE(Recording::parse(in, rec, error)) << error;
    EXPECT_EQ(rec.seed, 77u);
    EXPECT_EQ(rec.clock, 1'800'000'000);
    std::vector<const RecordedEvent*> clocks;
    const RecordedEvent* consent = nullptr;
    for (const RecordedEvent& e : rec.events) {
        if (e.kind == RecordedEvent::Kind::Clock) clocks.push_back(&e);
        if (e.kind == RecordedEvent::Kind::Host && !consent) consent = &e;
    }
    ASSERT_EQ(clocks.size(), 2u);
    EXPECT_EQ(clocks[0]->clock, 1'800'000'100);
    EXPECT_EQ(clocks[0]->frame, first + 1);  // a frame's start counts the frame
    EXPECT_TRUE(clocks[0]->atStart);
    EXPECT_EQ(clocks[1]->clock, 1'800'000'060);
    EXPECT_EQ(clocks[1]->frame, second);
    EXPECT_FALSE(clocks[1]->atStart);
    ASSERT_NE(consent, nullptr);
    EXPECT_LT(clocks[1]->line, consent->line);
    EXPECT_EQ(consent->frame, second);
}

}  // namespace
