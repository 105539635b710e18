// The daily-reward ladder over the wall clock: the schedule that start() keeps at launch, what the open
// dialog shows and pays, and the 32-bit clock's wrap in 2038.
#include <climits>
#include <optional>
#include <string>
#include <vector>

#include "engine/scene/NineSliceSprite.h"
#include "engine/store/KeyValueStore.h"
#include "game/core/ZGame.h"
#include "game/host/PersistedKeys.h"
#include "game/host/RecordingHost.h"
#include "game/rewards/DailyRewardsDialog.h"
#include "tests/rewards/RewardsFixture.h"

namespace {

constexpr int64_t N = 1'750'000'000;
constexpr int64_t kMax32 = INT32_MAX;
using Ticks = std::vector<bool>;
const Ticks kNoTicks(5, false);

// The stored form of a moment on the 32-bit clock.
int wrapped(int64_t seconds) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(seconds)));
}

struct ScheduleCase {
    const char* name;
    std::optional<int> time, day, last;  // in the store before the launch
    bool start;                          // the launch runs start() at `startAt`
    int64_t startAt;
    int64_t openAt;  // when the dialog opens
    // Then:
    bool claimable;  // isRewardClaimable() at `openAt`, before the dialog opens
    const char* button;
    const char* status;
    const char* earned;
    Ticks ticks;
    int64_t storedTime;  // the schedule left in the store
    int storedDay, storedLast;
    int pays;  // a tap on the claim button then
};

// Two lines a case: what the store holds and when, then what is seen.
// clang-format off
const ScheduleCase kScheduleCases[] = {
    {"first launch, 119 s later", {}, {}, {}, true, N, N + 119,
     false, "00:00:01", "Come back later to get 10 coins", "0 Coins", kNoTicks, N + 120, 1, 0, 0},
    {"first launch, 120 s later", {}, {}, {}, true, N, N + 120,
     true, "Claim", "Claim 10 coins now", "0 Coins", kNoTicks, N + 120, 1, 0, 10},
    {"the window's last second", wrapped(N), 3, 2, true, N + 71999, N + 71999,
     true, "Claim", "Claim 20 coins now", "15 Coins", {true, true, false, false, false}, N, 3, 2, 20},
    {"a window missed at launch", wrapped(N), 3, 2, true, N + 72000, N + 72000,
     false, "20:00:00", "Come back later to get 10 coins", "0 Coins", kNoTicks, N + 144000, 1, 0, 0},
    // Claimed at N, then the clock goes back an hour.
    {"the clock set backwards", wrapped(N + 72000), 2, 1, true, N - 3600, N - 3600,
     false, "21:00:00", "Come back later to get 15 coins", "10 Coins", {true, false, false, false, false},
     N + 72000, 2, 1, 0},
    {"a hundred hours to wait", wrapped(N + 360000), 4, 3, true, N, N,
     false, "100:00:00", "Come back later to get 25 coins", "20 Coins", {true, true, true, false, false},
     N + 360000, 4, 3, 0},
    {"days out of range in a damaged store", wrapped(N), 9, 42, true, N + 10, N + 10,
     true, "Claim", "Claim 10 coins now", "0 Coins", kNoTicks, N, 9, 42, 10},
    {"a negative day", wrapped(N), -3, -1, true, N + 10, N + 10,
     true, "Claim", "Claim 10 coins now", "0 Coins", kNoTicks, N, -3, -1, 10},
    {"the day missing", wrapped(N), {}, {}, true, N + 10, N + 10,
     true, "Claim", "Claim 10 coins now", "0 Coins", kNoTicks, N, 0, 0, 10},
    // Never scheduled, on a clock inside what would be the first window after 0: not claimable; the
    // dialog opened then schedules as a first launch does.
    {"never scheduled", {}, {}, {}, false, 0, 100,
     false, "00:02:00", "Come back later to get 10 coins", "0 Coins", kNoTicks, 220, 1, 0, 0},
    {"first launch a minute before the 2038 wrap", {}, {}, {}, true, kMax32 - 60, kMax32 + 60,
     true, "Claim", "Claim 10 coins now", "0 Coins", kNoTicks, kMax32 + 60, 1, 0, 10},
    {"a stored time at the limit", INT32_MAX - 10, 1, 0, true, kMax32 - 20, kMax32 - 20,
     false, "00:00:10", "Come back later to get 10 coins", "0 Coins", kNoTicks, kMax32 - 10, 1, 0, 0},
    {"a window missed across the wrap", INT32_MAX - 10, 2, 1, true, kMax32 - 10 + 72000,
     kMax32 - 10 + 72000, false, "20:00:00", "Come back later to get 10 coins", "0 Coins", kNoTicks,
     kMax32 - 10 + 144000, 1, 0, 0},
};
// clang-format on

class DailyRewardsTest : public RewardsFixture {
protected:
    DailyRewardsDialog* open() {
        send("EVENT_SHOW_DAILY_REWARDS");
        auto* d = top<DailyRewardsDialog>();
        EXPECT_TRUE(d && d->isShown());
        return d;
    }
    // A claimable day `day` with `last` claimed, the dialog open on it.
    DailyRewardsDialog* openClaimable(int day, int last) {
        store().setIntegerForKey(keys::kNextRewardScheduledTime.name, wrapped(N - 10));
        store().setIntegerForKey(keys::kNextRewardScheduledDay.name, day);
        store().setIntegerForKey(keys::kLastClaimedForDay.name, last);
        setClock(N);
        return open();
    }
    bool claim(DailyRewardsDialog* d) {
        return tapNode(d->getPanel()->getChildByTag(DailyRewardsDialog::kClaimTag));
    }
    int coins() const { return ZGame::getInstance()->getCoins(); }
};

}  // namespace

TEST_F(DailyRewardsTest, ScheduleOverTheClock) {
    for (const ScheduleCase& c : kScheduleCases) {
        SCOPED_TRACE(c.name);
        launch(options());
        openScreen();
        auto& kv = store();
        // The launch's splash has run start() on an empty store; each case sets its own store instead and
        // runs start() as that launch would.
        const auto seed = [&kv](const char* key, std::optional<int> v) {
            if (v) {
                kv.setIntegerForKey(key, *v);
            } else {
                kv.deleteValueForKey(key);
            }
        };
        seed(keys::kNextRewardScheduledTime.name, c.time);
        seed(keys::kNextRewardScheduledDay.name, c.day);
        seed(keys::kLastClaimedForDay.name, c.last);
        if (c.start) {
            setClock(c.startAt);
            DailyRewardsDialog::start();
        }

        setClock(c.openAt);
        EXPECT_EQ(DailyRewardsDialog::isRewardClaimable(), c.claimable);
        DailyRewardsDialog* d = open();
        ASSERT_TRUE(d);
        EXPECT_EQ(d->getButtonText(), c.button);
        EXPECT_EQ(d->getStatusText(), c.status);
        EXPECT_EQ(d->getEarnedText(), c.earned);
        EXPECT_EQ(d->visibleTicks(), c.ticks);
        EXPECT_EQ(kv.getIntegerForKey(keys::kNextRewardScheduledTime.name), wrapped(c.storedTime));
        EXPECT_EQ(kv.getIntegerForKey(keys::kNextRewardScheduledDay.name), c.storedDay);
        EXPECT_EQ(kv.getIntegerForKey(keys::kLastClaimedForDay.name), c.storedLast);

        // A tap outside the claimable state pays nothing; in it, the day's coins of a valid ladder day.
        const int before = coins();
        ASSERT_TRUE(claim(d));
        EXPECT_EQ(coins() - before, c.pays);
    }
}

TEST_F(DailyRewardsTest, EachLadderDayPaysItsCoinsThenTheLadderStartsAgain) {
    DailyRewardsDialog::start();
    moveClock(120);
    DailyRewardsDialog* d = open();
    ASSERT_TRUE(d);
    watchEvents();
    const int paid[] = {10, 15, 20, 25, 30, 10};
    for (int k = 0; k < 6; ++k) {
        const int day = k % 5 + 1;
        SCOPED_TRACE("day " + std::to_string(day));
        ASSERT_EQ(d->getButtonText(), "Claim");
        host().takeCalls();
        takeSounds();
        events.clear();
        const int before = coins();
        ASSERT_TRUE(claim(d));
        EXPECT_EQ(coins() - before, paid[k]);
        EXPECT_EQ(store().getIntegerForKey("coins"), coins());
        EXPECT_EQ(takeSounds(), std::vector<std::string>{"sounds/BuyItem.mp3"});
        EXPECT_EQ(callArgs("trackEvent"),
                  (std::vector<std::vector<std::string>>{
                      {"Daily Rewards Claimed", "{\"Day\": \"Day " + std::to_string(day) + "\"}"}}));
        EXPECT_EQ(events,
                  (std::vector<std::string>{"EVENT_COINS_UPDATED", "EVENT_DAILY_REWARD_STATUS_CHANGED"}));
        EXPECT_EQ(store().getIntegerForKey(keys::kLastClaimedForDay.name), day);
        EXPECT_EQ(store().getIntegerForKey(keys::kNextRewardScheduledDay.name), day == 5 ? 1 : day + 1);
        // The coins and the ladder's step are committed together at once, not by a later flush.
        EXPECT_EQ(store().unflushedCount(), 0u);

        // At once the next 20-hour wait: a second tap in the same second pays nothing.
        EXPECT_EQ(d->getButtonText(), "20:00:00");
        EXPECT_EQ(d->getEarnedText(), std::to_string(paid[k]) + " Coins");
        Ticks ticks(5, false);
        for (int i = 0; i < day; ++i) ticks[i] = true;
        EXPECT_EQ(d->visibleTicks(), ticks);
        ASSERT_TRUE(claim(d));
        EXPECT_EQ(coins() - before, paid[k]);
        EXPECT_FALSE(DailyRewardsDialog::isRewardClaimable());

        // The wait runs down on the open dialog's one-second refresh.
        moveClock(71999);
        advance(1.0);
        EXPECT_EQ(d->getButtonText(), "00:00:01");
        moveClock(1);
        advance(1.0);
        EXPECT_TRUE(DailyRewardsDialog::isRewardClaimable());
        EXPECT_EQ(d->getButtonText(), "Claim");
        const int next = day % 5 + 1;
        EXPECT_EQ(d->getStatusText(), "Claim " + std::to_string(DAY_COINS[next - 1]) + " coins now");
        // After day 5, all five ticks stay until the next claim.
        if (day == 5) {
            EXPECT_EQ(d->visibleTicks(), Ticks(5, true));
        }
    }
}

TEST_F(DailyRewardsTest, AWindowMissedWhileOpenRestartsTheLadderAtDayOne) {
    DailyRewardsDialog* d = openClaimable(3, 2);
    ASSERT_TRUE(d);
    moveClock(71989);  // T + 71999
    advance(1.0);
    EXPECT_EQ(d->getButtonText(), "Claim");
    moveClock(1);  // T + 72000
    advance(1.0);
    EXPECT_EQ(d->getButtonText(), "Expired!");
    EXPECT_EQ(d->getStatusText(), "Claim 20 coins now");  // keeps its text for this refresh
    EXPECT_EQ(d->visibleTicks(), kNoTicks);
    const int64_t now = N - 10 + 72000;
    EXPECT_EQ(store().getIntegerForKey(keys::kNextRewardScheduledTime.name), wrapped(now + 72000));
    EXPECT_EQ(store().getIntegerForKey(keys::kNextRewardScheduledDay.name), 1);
    EXPECT_EQ(store().getIntegerForKey(keys::kLastClaimedForDay.name), 0);
    const int before = coins();
    ASSERT_TRUE(claim(d));
    EXPECT_EQ(coins(), before);
    advance(1.0);
    EXPECT_EQ(d->getButtonText(), "20:00:00");
    EXPECT_EQ(d->getStatusText(), "Come back later to get 10 coins");
}

// The clock moves between two refreshes; the tap goes by what the button says.
TEST_F(DailyRewardsTest, ATapIsJudgedByTheLabelOfTheLatestRefresh) {
    store().setIntegerForKey(keys::kNextRewardScheduledTime.name, wrapped(N + 1));
    store().setIntegerForKey(keys::kNextRewardScheduledDay.name, 2);
    setClock(N);
    DailyRewardsDialog* d = open();
    ASSERT_TRUE(d);
    advance(0.5);  // within the refresh's second
    EXPECT_EQ(d->getButtonText(), "00:00:01");
    moveClock(1);  // claimable now, but the button still counts down
    int before = coins();
    ASSERT_TRUE(claim(d));
    EXPECT_EQ(coins(), before);

    advance(1.0);
    ASSERT_EQ(d->getButtonText(), "Claim");
    moveClock(72005);  // past the window, but the latest refresh offered the claim
    before = coins();
    ASSERT_TRUE(claim(d));
    EXPECT_EQ(coins() - before, 15);
}

TEST_F(DailyRewardsTest, ClosingReportsTheScheduleToTheScreens) {
    watchEvents();
    for (bool byBackKey : {false, true}) {
        SCOPED_TRACE(byBackKey ? "back key" : "close button");
        DailyRewardsDialog* d = openClaimable(1, 0);
        ASSERT_TRUE(d);
        events.clear();
        if (byBackKey) {
            pressBack();
        } else {
            ASSERT_TRUE(tapNode(d->getPanel()->getChildByTag(DailyRewardsDialog::kCloseTag)));
        }
        EXPECT_TRUE(events.empty());  // closing, still on screen
        advance(0.3);
        EXPECT_EQ(topDialog(), nullptr);
        EXPECT_EQ(events, std::vector<std::string>{"EVENT_DAILY_REWARD_STATUS_CHANGED"});
        EXPECT_TRUE(DailyRewardsDialog::isRewardClaimable());  // nothing claimed by closing
    }
}

TEST(DailyRewardsCountdown, HoursMinutesAndSecondsOfTwoDigitsAtLeast) {
    const std::pair<int64_t, const char*> cases[] = {
        {3600, "01:00:00"},  {59, "00:00:59"}, {360000, "100:00:00"}, {68703, "19:05:03"},
        {72000, "20:00:00"}, {0, "00:00:01"},  {-5, "00:00:01"},      {int64_t{1} << 31, "596523:14:08"},
    };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(DailyRewardsDialog::countdownText(seconds), text) << seconds;
}
