#include "game/rewards/DailyRewardsDialog.h"

#include <iterator>
#include "game/core/GameEvents.h"
#include "game/framework/Art.h"

#include <cstdio>

#include "engine/platform/Log.h"
#include "engine/scene/NineSliceSprite.h"
#include "engine/scene/Sprite.h"
#include "engine/store/KeyValueStore.h"
#include "game/core/ZGame.h"
#include "game/framework/ZLabel.h"
#include "game/host/HostCalls.h"
#include "game/host/PersistedKeys.h"

const int DAY_COINS[5] = {10, 15, 20, 25, 30};

namespace {

const char* const kTag = "DailyRewards";

// Positions in the panel (820 x 1080).
struct DailyRewardsLayout {
    static constexpr float kCentreX = 410;
    static constexpr float kCloseX = 700, kCloseY = 975;
    static constexpr float kTitleY = 918, kTitleSize = 78;
    static constexpr float kSubtitleY = 820.8f, kSubtitleSize = 58;
    static constexpr float kCoinX = 303.4f, kEarnedX = 373.1f, kEarnedY = 712.8f, kEarnedSize = 50;
    static constexpr float kAmountsX = 393.6f, kAmountsY = 599.4f, kAmountsSize = 38;
    static constexpr float kLadderX = 405.9f, kLadderY = 491.4f;
    static constexpr float kDayNamesX = 401.8f, kDayNamesY = 388.8f, kDayNamesSize = 30;
    static constexpr float kTickX[5] = {120, 240, 360, 480, 605};
    static constexpr float kStatusY = 291.6f, kStatusSize = 38;
    static constexpr float kButtonY = 183.6f, kButtonTextSize = 42;
};

// The spacing lines the amounts up over the ladder picture's steps and the names under them.
constexpr const char* kAmountsText = "10        15         20        25         30";
constexpr const char* kDayNamesText = "Day 1      Day 2       Day 3      Day 4      Day 5";

constexpr int kFirstNotification = 240;
constexpr int kNextNotification = 144000;
constexpr const char* kRefreshKey = "daily-rewards-refresh";

eng::KeyValueStore& kv() {
    return *eng::KeyValueStore::getInstance();
}

int32_t clockNow() {
    return ZGame::getInstance()->getTimeInSec();
}

// now - since on the 32-bit clock: taken in 64 bits (no overflow whatever the two readings) and folded
// into the 32-bit range, so it stays right across the wrap in 2038.
int64_t elapsedSince(int32_t since, int32_t now) {
    const int64_t d = static_cast<int64_t>(now) - static_cast<int64_t>(since);
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(d)));
}

// The reading `seconds` after `now`, as stored: wrapped onto the 32-bit clock. 0 means "never
// scheduled", so a moment that wraps onto it is kept one second later.
int32_t secondsAfter(int32_t now, int seconds) {
    const int64_t sum = static_cast<int64_t>(now) + seconds;
    const auto stored = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(sum)));
    return stored == 0 ? 1 : stored;
}

// A damaged or foreign store may hold any integer; the table is never read outside its five entries.
int validDay(int day, bool log) {
    if (day >= 1 && day <= DailyRewardsDialog::kDays) return day;
    if (log) ENG_LOGW(kTag, "stored reward day %d is outside 1..5; read as day 1", day);
    return 1;
}

int validLastClaimed(int day, bool log) {
    if (day >= 0 && day <= DailyRewardsDialog::kDays) return day;
    if (log) ENG_LOGW(kTag, "stored last claimed day %d is outside 0..5; read as none", day);
    return 0;
}

// A new run of the ladder: day 1 after `wait` seconds, nothing claimed.
void restartLadder(int32_t now, int wait) {
    kv().setIntegerForKey(keys::kNextRewardScheduledTime.name, secondsAfter(now, wait));
    kv().setIntegerForKey(keys::kNextRewardScheduledDay.name, 1);
    kv().setIntegerForKey(keys::kLastClaimedForDay.name, 0);
    ZGame::getInstance()->scheduleStoreFlush();
}

std::string coinsText(const char* format, int day) {
    char text[64];
    std::snprintf(text, sizeof text, format, DAY_COINS[day - 1]);
    return text;
}

}  // namespace

void DailyRewardsDialog::start() {
    const int32_t now = clockNow();
    const int32_t t = keys::readInt(keys::kNextRewardScheduledTime);
    if (t != 0 && elapsedSince(t, now) < kPeriod) return;  // pending or claimable: the schedule stands
    const bool firstLaunch = t == 0;
    restartLadder(now, firstLaunch ? kFirstWait : kPeriod);
    PCScheduleDailyRewardsNotification(firstLaunch ? kFirstNotification : kNextNotification);
}

bool DailyRewardsDialog::isRewardClaimable() {
    const int32_t t = keys::readInt(keys::kNextRewardScheduledTime);
    if (t == 0) return false;
    const int64_t e = elapsedSince(t, clockNow());
    return e >= 0 && e < kPeriod;
}

std::string DailyRewardsDialog::countdownText(int64_t remaining) {
    if (remaining < 1) remaining = 1;
    // Appended piece by piece: GCC 12 warns (wrongly) on a literal prepended to a temporary string.
    std::string text;
    const auto part = [&text](int64_t v) {
        if (v <= 9) text += '0';
        text += std::to_string(v);
    };
    part(remaining / 3600);
    text += ':';
    part(remaining / 60 % 60);
    text += ':';
    part(remaining % 60);
    return text;
}

bool DailyRewardsDialog::prepareTexts(std::size_t step) {
    using L = DailyRewardsLayout;
    struct Text {
        float size;
        const char* glyphs;
    };
    // The labels init builds, with every glyph their refreshes show (digits, the countdown's colons).
    const Text texts[] = {
        {L::kTitleSize, "Daily Rewards"},
        {L::kSubtitleSize, "Earned Today"},
        {L::kEarnedSize, "0123456789 Coins"},
        {L::kAmountsSize, kAmountsText},
        {L::kDayNamesSize, kDayNamesText},
        {L::kStatusSize, "Come back later to get 0123456789 coins Claim now"},
        {L::kButtonTextSize, "CLAIM Claim Expired! 0123456789:"},
    };
    if (step >= std::size(texts)) return false;
    ZLabel::warm(texts[step].glyphs, texts[step].size, false);
    return true;
}

DailyRewardsDialog* DailyRewardsDialog::createDialog(eng::LayerColor* host) {
    return createOn<DailyRewardsDialog>(host);
}

DailyRewardsDialog::~DailyRewardsDialog() = default;

bool DailyRewardsDialog::init(eng::LayerColor* host) {
    if (!ZDialog::init(host)) return false;
    using L = DailyRewardsLayout;
    store = eng::KeyValueStore::getInstance();

    addCloseButton({L::kCloseX, L::kCloseY});
    addLabel("Daily Rewards", L::kTitleSize, false, kTextColor, {L::kCentreX, L::kTitleY});
    addLabel("Earned Today", L::kSubtitleSize, false, kTextColor, {L::kCentreX, L::kSubtitleY});

    eng::Sprite* coin = frameSprite("coin-reward.png");
    coin->setPosition(L::kCoinX, L::kEarnedY);
    panel->addChild(coin);
    earnedLabel = addLabel("0 Coins", L::kEarnedSize, false, kTextColor, {L::kEarnedX, L::kEarnedY});
    earnedLabel->setAnchorPoint({0, 0.5f});

    addLabel(kAmountsText, L::kAmountsSize, false, kTextColor, {L::kAmountsX, L::kAmountsY});
    // From the texture cache, where the splash put it; loaded here only if it is missing.
    eng::Sprite* ladder = eng::Sprite::create("daily_rewards_coins.png");
    ladder->setPosition(L::kLadderX, L::kLadderY);
    panel->addChild(ladder);
    addLabel(kDayNamesText, L::kDayNamesSize, false, kTextColor, {L::kDayNamesX, L::kDayNamesY});

    for (float x : L::kTickX) {
        eng::Sprite* tick = frameSprite("green-tick.png");
        tick->setAnchorPoint({0, 0.5f});
        tick->setPosition(x, L::kLadderY);
        panel->addChild(tick);
        ticks.emplace_back(tick);
    }

    statusLabel = addLabel("Come back later to get 10 coins", L::kStatusSize, false, kTextColor,
                           {L::kCentreX, L::kStatusY});

    buttonLabel = addTextButton("CLAIM", L::kButtonTextSize, {L::kCentreX, L::kButtonY}, kClaimTag);

    updateDailyRewards(0);
    schedule([this](float dt) { updateDailyRewards(dt); }, kRefreshKey, kRefreshInterval);
    return true;
}

void DailyRewardsDialog::updateDailyRewards(float) {
    const int32_t now = clockNow();
    int32_t t = keys::readInt(keys::kNextRewardScheduledTime);
    if (t == 0) {
        // Opened before any schedule (the splash starts it at every launch): schedule as a first launch
        // does rather than report a window that never was.
        start();
        t = keys::readInt(keys::kNextRewardScheduledTime);
    }
    const bool log = !damageLogged;
    damageLogged = true;
    const int last = validLastClaimed(keys::readInt(keys::kLastClaimedForDay), log);
    earnedLabel->setString(last > 0 ? coinsText("%d Coins", last) : "0 Coins");
    for (int i = 0; i < kDays; ++i) ticks[i]->setVisible(last >= i + 1);

    const int day = validDay(keys::readInt(keys::kNextRewardScheduledDay), log);
    const int64_t e = elapsedSince(t, now);
    if (e < 0) {
        statusLabel->setString(coinsText("Come back later to get %d coins", day));
        buttonLabel->setString(countdownText(-e));
    } else if (e < kPeriod) {
        statusLabel->setString(coinsText("Claim %d coins now", day));
        buttonLabel->setString(kClaimText);
    } else {
        // Missed while open: the ladder restarts; the next refresh shows the 20-hour countdown.
        restartLadder(now, kPeriod);
        buttonLabel->setString(kExpiredText);
        for (const auto& tick : ticks) tick->setVisible(false);
    }
}

void DailyRewardsDialog::handleClaim() {
    if (buttonLabel->getString() != kClaimText) return;
    const int32_t now = clockNow();
    store->setIntegerForKey(keys::kNextRewardScheduledTime.name, secondsAfter(now, kPeriod));
    const int day = validDay(store->getIntegerForKey(keys::kNextRewardScheduledDay.name, 1), true);
    game->addCoins(DAY_COINS[day - 1], true);
    store->setIntegerForKey(keys::kLastClaimedForDay.name, day);

    const eng::ValueMap params = {{"Day", eng::Value("Day " + std::to_string(day))}};
    PCTrackEvent("Daily Rewards Claimed", game->valueMapToJSONString(params).c_str());

    store->setIntegerForKey(keys::kNextRewardScheduledDay.name, day >= kDays ? 1 : day + 1);
    // The coins and the step of the ladder they were paid for are saved together, at once.
    game->commitStore();
    PCScheduleDailyRewardsNotification(kNextNotification);
    // At once rather than on the next tick: until then the button would still read "Claim", and a
    // second tap within the same second would pay the reward twice.
    updateDailyRewards(0);

    const std::string event = events::kDailyRewardStatusChanged;
    game->sendCustomEvent(event);
}

void DailyRewardsDialog::onExit() {
    unschedule(kRefreshKey);
    // The home screen's badge follows the schedule the player leaves behind.
    const std::string event = events::kDailyRewardStatusChanged;
    game->sendCustomEvent(event);
    ZDialog::onExit();
}

void DailyRewardsDialog::onClick(eng::Node* node) {
    switch (node->getTag()) {
        case kClaimTag:
            handleClaim();
            break;
        default:
            ZDialog::onClick(node);
            break;
    }
}

const std::string& DailyRewardsDialog::getButtonText() const {
    return buttonLabel->getString();
}

const std::string& DailyRewardsDialog::getStatusText() const {
    return statusLabel->getString();
}

const std::string& DailyRewardsDialog::getEarnedText() const {
    return earnedLabel->getString();
}

std::vector<bool> DailyRewardsDialog::visibleTicks() const {
    std::vector<bool> shown;
    for (const auto& tick : ticks) shown.push_back(tick->isVisible());
    return shown;
}
