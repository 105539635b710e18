/*
 * Tests the engine's base layer: reference counting with the autorelease pool, affine transforms
 * and rectangles, conversions of Value, and the two ways a log line can leave the engine. The
 * tests share state that outlives a single test, namely the destruction counter, the current pool,
 * the log sink and level, and SDL's output function. A test therefore resets what it counts on
 * before it starts, and the log tests put their hooks back before the locals behind them go away.
 */
#include <gtest/gtest.h>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/base/Value.h"
#include "engine/platform/Log.h"

#include <SDL_log.h>

using namespace eng;

namespace {
// A minimal counted object whose destructor leaves a trace, so a test can see when an object
// really died.
struct Probe : Ref {
    static int destroyed;
    bool init() { return true; }
    ~Probe() override { ++destroyed; }
};
int Probe::destroyed = 0;
}  // namespace

TEST(Ref, AutoreleasedObjectDiesAtDrainUnlessRetained) {
    Probe::destroyed = 0;
    // A baseline, since other counted objects may be alive already; the test must end at the same
    // number.
    const auto live = Ref::liveCount();
    Probe* kept = createWithInit<Probe>();
    // Nobody keeps this one, so the pool holds its only reference.
    createWithInit<Probe>();
    // Adds a second reference to the pool's own. The drain takes one from each object: kept goes
    // from 2 to 1, the other from 1 to 0 and is destroyed.
    RefPtr<Probe> owner(kept);
    EXPECT_EQ(kept->getReferenceCount(), 2u);
    AutoreleasePool::current().drain();
    EXPECT_EQ(Probe::destroyed, 1);
    EXPECT_EQ(kept->getReferenceCount(), 1u);
    owner.reset();
    EXPECT_EQ(Probe::destroyed, 2);
    EXPECT_EQ(Ref::liveCount(), live);
}

TEST(Ref, RefPtrCopyMoveAndAssignKeepCountsRight) {
    RefPtr<Probe> a(createWithInit<Probe>());
    // Drops the pool's reference, so a is the sole owner and the counts below come from the
    // RefPtrs alone.
    AutoreleasePool::current().drain();
    RefPtr<Probe> b = a;
    EXPECT_EQ(a->getReferenceCount(), 2u);
    // A move hands over b's reference: b is empty afterwards and the count stays at 2 instead of
    // rising to 3.
    RefPtr<Probe> c = std::move(b);
    EXPECT_FALSE(b);
    EXPECT_EQ(a->getReferenceCount(), 2u);
    c = a;  // self-equivalent assignment must not drop the object
    EXPECT_EQ(a->getReferenceCount(), 2u);
    c = nullptr;
    EXPECT_EQ(a->getReferenceCount(), 1u);
}

TEST(Geometry, TransformsComposeAndInvert) {
    const auto t = AffineTransform::translation(10, 20) * AffineTransform::rotationClockwise(90) *
                   AffineTransform::scaling(2, 2);
    const Vec2 p = t.apply({1, 0});  // scaled to (2,0), turned clockwise to (0,-2), moved
    EXPECT_NEAR(p.x, 10, 1e-5);
    EXPECT_NEAR(p.y, 18, 1e-5);
    // The inverse must undo all three steps in reverse order, bringing (10, 18) back to the
    // starting point (1, 0).
    const Vec2 back = t.inverse().apply(p);
    EXPECT_NEAR(back.x, 1, 1e-5);
    EXPECT_NEAR(back.y, 0, 1e-5);
    // A quarter turn swaps the sides of the box, from 4 by 2 to 2 by 4.
    const Rect r = AffineTransform::rotationClockwise(90).applyToRect({0, 0, 4, 2});
    EXPECT_NEAR(r.size.width, 2, 1e-5);
    EXPECT_NEAR(r.size.height, 4, 1e-5);
    // The far edges belong to the rectangle: the corner (10, 10) is inside, 10.01 is not.
    EXPECT_TRUE(Rect(0, 0, 10, 10).containsPoint({10, 10}));
    EXPECT_FALSE(Rect(0, 0, 10, 10).containsPoint({10.01f, 5}));
}

TEST(Value, ConvertsBetweenKinds) {
    struct Case {
        Value v;
        int i;
        double d;
        bool b;
        std::string s;
    };
    // The less obvious rows: 2.5 is cut to 2, 1e300 does not fit an int and gives 0, the text 42
    // is read as a number, and the text false is false although it is not empty.
    const Case cases[] = {
        {Value(), 0, 0, false, ""},
        {Value(-7), -7, -7, true, "-7"},
        {Value(2.5f), 2, 2.5, true, "2.5"},
        {Value(1e300), 0, 1e300, true, "1e+300"},
        {Value(true), 1, 1, true, "true"},
        {Value("42"), 42, 42, true, "42"},
        {Value("false"), 0, 0, false, "false"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.v.asInt(), c.i) << c.s;
        EXPECT_DOUBLE_EQ(c.v.asDouble(), c.d) << c.s;
        EXPECT_EQ(c.v.asBool(), c.b) << c.s;
        EXPECT_EQ(c.v.asString(), c.s);
    }
}

TEST(Log, SinkCapturesAndLogOnceDeduplicates) {
    std::vector<std::string> lines;
    // The sink writes into the local vector by reference, so it must be taken out again before the
    // test returns.
    setLogSink([&](LogLevel, const std::string& tag, const std::string& line) {
        lines.push_back(tag + ":" + line);
    });
    // Forgets the keys seen so far; otherwise an earlier use of the same key could swallow the
    // first line too.
    resetLogOnce();
    logOnce(LogLevel::Warn, "assets", "a.png", "missing %s", "a.png");
    // The same tag and key again, so it adds nothing: two lines arrive from three calls.
    logOnce(LogLevel::Warn, "assets", "a.png", "missing %s", "a.png");
    ENG_LOGI("t", "n=%d", 3);
    setLogSink(nullptr);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "assets:missing a.png");
    EXPECT_EQ(lines[1], "t:n=3");
}

// Without an engine sink every line goes through SDL's log, which is the platform log on the phone.
// The test takes SDL's output function over, as the phone's log would receive the lines.
TEST(Log, LinesReachSdlLogWithTheirPriorityAndTag) {
    struct Line {
        int category;
        SDL_LogPriority priority;
        std::string text;
    };
    std::vector<Line> got;
    installPlatformLog();
    SDL_LogOutputFunction previous = nullptr;
    void* previousData = nullptr;
    // Keeps the current function and its data, so that both can be put back after the capture.
    SDL_LogGetOutputFunction(&previous, &previousData);
    SDL_LogSetOutputFunction(
        [](void* data, int category, SDL_LogPriority priority, const char* message) {
            // The lambda captures nothing, as SDL takes a plain function pointer; the vector comes
            // in through the data pointer. The message is copied into a string because SDL's
            // buffer need not outlast the call.
            static_cast<std::vector<Line>*>(data)->push_back({category, priority, message});
        },
        &got);
    ENG_LOGD("main", "debug %d", 1);
    ENG_LOGI("store", "info");
    ENG_LOGW("assets", "warn %s", "x.png");
    ENG_LOGE("ZGame", "error");
    // Raises the threshold for one line only, then returns it to Debug. The info line in between
    // must not reach SDL, so four lines are expected from five calls.
    setLogLevel(LogLevel::Warn);
    ENG_LOGI("store", "dropped below the engine's level");
    setLogLevel(LogLevel::Debug);
    // Must come before got goes out of scope, since SDL holds its address until then.
    SDL_LogSetOutputFunction(previous, previousData);

    const std::vector<std::pair<SDL_LogPriority, std::string>> want = {
        {SDL_LOG_PRIORITY_DEBUG, "main: debug 1"},
        {SDL_LOG_PRIORITY_INFO, "store: info"},
        {SDL_LOG_PRIORITY_WARN, "assets: warn x.png"},
        {SDL_LOG_PRIORITY_ERROR, "ZGame: error"},
    };
    // Stops the test on a different count, so the loop never indexes past the end of got; a fifth
    // entry would mean the dropped line got through.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        // The category is the same for all lines, because the engine's tag travels in the text, as
        // in store: info.
        EXPECT_EQ(got[i].category, SDL_LOG_CATEGORY_APPLICATION);
        EXPECT_EQ(got[i].priority, want[i].first) << got[i].text;
        EXPECT_EQ(got[i].text, want[i].second);
    }
}
