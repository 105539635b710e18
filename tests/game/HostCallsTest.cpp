/*
 * Checks the functions the game calls to reach the host: each must arrive as a method name, a JNI
 * signature and typed arguments, and hand the host's answer back. One table of calls is run twice,
 * against the recording host and with no host at all. Further tests cover the recorder itself,
 * with its bounded record, prepared answers and forwarding, and the calls that also change stored
 * or game state, such as reward videos and achievements. Calls go to whatever setHost() last
 * installed, so a test may remove the host and the next SetUp puts one back.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "GameTestEnv.h"
#include "engine/platform/Log.h"
#include "engine/store/KeyValueStore.h"
#include "game/bridge/Achievements.h"
#include "game/core/ZGame.h"
#include "game/host/Host.h"
#include "game/host/HostCalls.h"

namespace {

using Args = std::vector<HostArg>;

// One row per PC function: how to call it, what the host must see, and what it returns to the game
// (as int; -1 when the function has no result) when the host answers `answer`.
struct Row {
    const char* method;
    const char* signature;
    // Functions without a result are wrapped with the comma operator, as in "PCRateApp(), -1", so
    // that every row can return an int.
    std::function<int()> call;
    Args args;
    int answer;
    // The -1 also marks a row as having no result, which the test without a host uses to skip the
    // result check.
    int expected;
};

// The rows that return something are answered 3 and 1, not 0, so a host answer cannot be mistaken
// for the default.
std::vector<Row> rows() {
    return {
        {"getPlatform", "()I", [] { return PCGetPlatform(); }, {}, 3, 3},
        {"showRewardVideo",
         "(Ljava/lang/String;)V",
         [] { return PCShowRewardVideo("10_MORE_COINS"), -1; },
         {std::string("10_MORE_COINS")},
         0,
         -1},
        {"trackEvent",
         "(Ljava/lang/String;Ljava/lang/String;)V",
         [] { return PCTrackEvent("Hint Used", "{\"Hint\": \"Expose\"}"), -1; },
         {std::string("Hint Used"), std::string("{\"Hint\": \"Expose\"}")},
         0,
         -1},
        {"trackEvent",
         "(Ljava/lang/String;Ljava/lang/String;)V",
         [] { return PCTrackEvent("Special IAP", ""), -1; },
         {std::string("Special IAP"), std::string("")},
         0,
         -1},
        {"showFullscreenAd",
         "(Ljava/lang/String;)V",
         [] { return PCShowFullscreenAd("PUZZLE_EXIT"), -1; },
         {std::string("PUZZLE_EXIT")},
         0,
         -1},
        {"showBannerAd", "()V", [] { return PCShowBannerAd(), -1; }, {}, 0, -1},
        {"hideBannerAd", "()V", [] { return PCHideBannerAd(), -1; }, {}, 0, -1},
        {"rateApp", "()V", [] { return PCRateApp(), -1; }, {}, 0, -1},
        {"showAchievements", "()V", [] { return PCShowAchievements(), -1; }, {}, 0, -1},
        {"startPurchase", "(I)V", [] { return PCStartPurchase(4), -1; }, {4}, 0, -1},
        {"trackEventKochava",
         "(Ljava/lang/String;)V",
         [] { return PCTrackEventKochava("Puzzle Completed"), -1; },
         {std::string("Puzzle Completed")},
         0,
         -1},
        {"requestUserData", "()V", [] { return PCRequestData(), -1; }, {}, 0, -1},
        {"notifyConsent", "(I)V", [] { return PCNotifyConsent(1), -1; }, {1}, 0, -1},
        {"hapticFeedback", "(I)V", [] { return PCHapticFeedback(3), -1; }, {3}, 0, -1},
        {"isAdCapped",
         "(ILjava/lang/String;)Z",
         [] { return PCIsAdCapped(2, "EXPOSE_A_LETTER") ? 1 : 0; },
         {2, std::string("EXPOSE_A_LETTER")},
         1,
         1},
        {"trackFirebaseEvent",
         "(Ljava/lang/String;)V",
         [] { return PCTrackFirebaseEvent("new_player"), -1; },
         {std::string("new_player")},
         0,
         -1},
    };
}

// Unlike the callback tests, this fixture never calls ZGame::init; the game object is built by the
// first getInstance().
class HostCallsTest : public GameTestEnv {};

TEST_F(HostCallsTest, EveryCallNamesItsMethodSignatureAndArguments) {
    for (const Row& row : rows()) {
        SCOPED_TRACE(row.method);
        std::vector<std::string> argTexts;
        // Answers are looked up by the text of the arguments, so the typed values 2 and
        // "EXPOSE_A_LETTER" become the key {"2", "EXPOSE_A_LETTER"}.
        for (const auto& a : row.args) argTexts.push_back(hostArgText(a));
        m_host.clearAnswers();
        m_host.setAnswer(row.method, argTexts, row.answer);
        EXPECT_EQ(row.call(), row.expected);
        // Taking the calls also empties the record, which is why each row can expect exactly one.
        auto calls = m_host.takeCalls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].method, row.method);
        EXPECT_EQ(calls[0].signature, row.signature);
        EXPECT_EQ(calls[0].args, row.args);
        // The result type follows the closing bracket, so "(I)V" gives V. Reading the last
        // character works because the rows return only I, Z or V; an object type would end in a
        // semicolon.
        EXPECT_EQ(hostResultCode(calls[0].signature), row.signature[std::string(row.signature).size() - 1]);
    }
}

// A long run that never reads its record keeps only the newest calls, and says how many it dropped.
TEST_F(HostCallsTest, TheRecordKeepsTheNewestCallsAndCountsTheDropped) {
    // Each call carries its own index, so the arguments show which calls were kept: with five too
    // many, 0 to 4 are dropped and the oldest left is 5.
    const int total = static_cast<int>(RecordingHost::kKeptCalls) + 5;
    for (int i = 0; i < total; ++i) PCHapticFeedback(i);
    ASSERT_EQ(m_host.calls().size(), RecordingHost::kKeptCalls);
    EXPECT_EQ(m_host.calls().front().args, std::vector<HostArg>{5});
    EXPECT_EQ(m_host.takeDropped(), 5u);
    // Reading the dropped count resets it.
    EXPECT_EQ(m_host.takeDropped(), 0u);
    EXPECT_EQ(m_host.takeCalls().back().args, std::vector<HostArg>{total - 1});
    EXPECT_TRUE(m_host.calls().empty());
}

TEST_F(HostCallsTest, AnswersAreKeyedByMethodAndArguments) {
    m_host.setAnswer("isAdCapped", {"2", "10_MORE_COINS"}, 1);
    EXPECT_TRUE(PCIsAdCapped(2, "10_MORE_COINS"));
    // Both the number and the placement must match; a call with no matching answer returns false.
    EXPECT_FALSE(PCIsAdCapped(1, "10_MORE_COINS"));
    EXPECT_FALSE(PCIsAdCapped(2, "ROLL_AGAIN"));
    m_host.setAnswerForAnyArgs("isAdCapped", 1);
    EXPECT_TRUE(PCIsAdCapped(1, "PUZZLE_COMPLETE"));
    m_host.setAnswer("isAdCapped", {"1", "PUZZLE_EXIT"}, 0);  // an exact answer beats the catch-all
    EXPECT_FALSE(PCIsAdCapped(1, "PUZZLE_EXIT"));

    EXPECT_EQ(RecordingHost::parseAnswerValue("true"), 1);
    EXPECT_EQ(RecordingHost::parseAnswerValue("false"), 0);
    EXPECT_EQ(RecordingHost::parseAnswerValue("-7"), -7);
    // The whole text must be a number: trailing characters or an empty text give no value, not a
    // partial 7 or a 0.
    EXPECT_EQ(RecordingHost::parseAnswerValue("7x"), std::nullopt);
    EXPECT_EQ(RecordingHost::parseAnswerValue(""), std::nullopt);
}

TEST_F(HostCallsTest, UnansweredCallsGoOnToTheForwardHost) {
    RecordingHost inner;
    inner.setAnswer("getPlatform", {}, 2);
    m_host.setForward(&inner);
    // The outer host has no answer yet, so the call is passed on and the inner host's 2 comes
    // back.
    EXPECT_EQ(PCGetPlatform(), 2);
    // An answer of its own stops the call at the outer host. It still records both calls, while
    // the inner one has seen only the first.
    m_host.setAnswer("getPlatform", {}, 9);
    EXPECT_EQ(PCGetPlatform(), 9);
    EXPECT_EQ(m_host.calls().size(), 2u);
    EXPECT_EQ(inner.calls().size(), 1u);
}

TEST_F(HostCallsTest, RewardVideoStoresItsPlacementFirstAndTheLastOneWins) {
    PCShowRewardVideo("EXPOSE_A_LETTER");
    PCShowRewardVideo("MY_OWN_PLACEMENT");
    // There is one key for the placement, so the second request overwrites the first, and an
    // unknown name is stored as given. handleVideoCompleted() later picks its event from this key,
    // whichever video was actually watched.
    EXPECT_EQ(eng::KeyValueStore::getInstance()->getStringForKey("video_placement", ""), "MY_OWN_PLACEMENT");
    EXPECT_EQ(m_host.callsOf("showRewardVideo").size(), 2u);
}

TEST_F(HostCallsTest, DailyRewardsNotificationCallsNothingAndChangesNothing) {
    // A key added by either call would raise this count; the negative argument is there to show it
    // is ignored in the same way.
    auto before = eng::KeyValueStore::getInstance()->allEntries().size();
    PCScheduleDailyRewardsNotification(3600);
    PCScheduleDailyRewardsNotification(-1);
    EXPECT_TRUE(m_host.calls().empty());
    EXPECT_EQ(eng::KeyValueStore::getInstance()->allEntries().size(), before);
}

TEST_F(HostCallsTest, WithoutAHostEveryCallLogsTheMissingMethodAndReturnsTheDefault) {
    setHost(nullptr);
    std::vector<std::string> lines;
    eng::setLogSink([&](eng::LogLevel level, const std::string&, const std::string& line) {
        // Only error lines are collected, so other logging cannot satisfy the checks below.
        if (level == eng::LogLevel::Error) lines.push_back(line);
    });
    for (const Row& row : rows()) {
        // Emptied for each row, so the last line cannot be left over from the row before.
        lines.clear();
        int result = row.call();
        if (row.expected != -1) {
            // The default is 0 for a number and false for a yes or no, which the isAdCapped row
            // turns into 0.
            EXPECT_EQ(result, 0) << row.method;
        }
        ASSERT_FALSE(lines.empty()) << row.method;
        // The name and signature must stand together in the line, as in "getPlatform()I", so that
        // the two trackEvent forms or a wrong argument type can be told from the log.
        EXPECT_NE(lines.back().find(std::string(row.method) + row.signature), std::string::npos)
            << lines.back();
        EXPECT_NE(lines.back().find("com/picturo/game/HostBridge"), std::string::npos) << lines.back();
    }
    eng::setLogSink(nullptr);
}

// ---- achievements ----

TEST_F(HostCallsTest, AnAchievementCompletesOnce) {
    auto* kv = eng::KeyValueStore::getInstance();
    PCCompleteAchievement(0);
    EXPECT_EQ(kv->getIntegerForKey("ach_0", 0), 1);
    EXPECT_EQ(ZGame::getInstance()->getAchivementsViewPending(), 1);
    // The write is left for a later flush, unlike the consent prompt, which is committed at once.
    EXPECT_TRUE(ZGame::getInstance()->isStoreFlushPending());
    auto calls = m_host.takeCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].method, "trackEvent");
    // The tracked index counts from one, while the stored key and the host call count from zero:
    // achievement 0 is tracked as 1.
    EXPECT_EQ(calls[0].args, (Args{std::string("Achievement"), std::string("{\"Index\": 1}")}));
    EXPECT_EQ(calls[1].method, "completeAchievement");
    EXPECT_EQ(calls[1].signature, "(I)V");
    EXPECT_EQ(calls[1].args, Args{0});

    // The stored 1 stops the repeat before anything is tracked, sent to the host or added to the
    // pending count.
    PCCompleteAchievement(0);
    EXPECT_TRUE(m_host.takeCalls().empty());
    EXPECT_EQ(ZGame::getInstance()->getAchivementsViewPending(), 1);
}

TEST_F(HostCallsTest, AStoredValueOtherThanOneIsNotCompleted) {
    auto* kv = eng::KeyValueStore::getInstance();
    // Only exactly 1 means completed. A stored 2 is overwritten with 1 and the achievement is
    // reported as new, tracked as 12 + 1 = 13.
    kv->setIntegerForKey("ach_12", 2);
    PCCompleteAchievement(12);
    EXPECT_EQ(kv->getIntegerForKey("ach_12", 0), 1);
    auto calls = m_host.takeCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].args[1], HostArg(std::string("{\"Index\": 13}")));
    EXPECT_EQ(calls[1].args, Args{12});
}

TEST_F(HostCallsTest, PendingViewsCountUpAndShowingTheViewResetsThem) {
    PCCompleteAchievement(3);
    PCCompleteAchievement(4);
    EXPECT_EQ(ZGame::getInstance()->getAchivementsViewPending(), 2);
    // Each completion made two calls, so four are dropped here before the view is shown.
    m_host.clearCalls();
    PCShowAchievements();
    // Showing the view clears the count in the game itself, without waiting for an answer from the
    // host.
    EXPECT_EQ(ZGame::getInstance()->getAchivementsViewPending(), 0);
    EXPECT_EQ(m_host.callsOf("showAchievements").size(), 1u);
}

TEST_F(HostCallsTest, WithoutAHostTheAchievementIsStillRecordedAndNeverReportedAgain) {
    setHost(nullptr);
    PCCompleteAchievement(5);
    // The mark is stored whether or not a host received the report.
    EXPECT_EQ(eng::KeyValueStore::getInstance()->getIntegerForKey("ach_5", 0), 1);
    setHost(&m_host);
    // With the host back, the stored mark still blocks the call, so this host never hears of an
    // achievement completed while it was absent.
    PCCompleteAchievement(5);
    EXPECT_TRUE(m_host.calls().empty());
}

}  // namespace
