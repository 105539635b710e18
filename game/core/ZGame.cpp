#include "game/core/ZGame.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/platform/Log.h"
#include "engine/store/KeyValueStore.h"
#include "game/core/GameEvents.h"
#include "game/host/HostCalls.h"
#include "game/host/PersistedKeys.h"

namespace {
constexpr const char* kTag = "ZGame";
constexpr const char* kFlushKey = "flushCallback";
constexpr float kFlushDelay = 2.0f;
}  // namespace

ZGame* ZGame::s_ZGame = nullptr;

ZGame* ZGame::getInstance() {
    if (!s_ZGame) s_ZGame = new ZGame();
    return s_ZGame;
}

void ZGame::destroyInstance() {
    delete s_ZGame;
    s_ZGame = nullptr;
}

ZGame::~ZGame() {
    // A pending flush must not call into a destroyed object. The Director may already be gone.
    if (flushPending) {
        if (eng::Director* director = eng::Director::peekInstance()) {
            director->getScheduler()->unschedule(kFlushKey, this);
        }
    }
}

// The engine's current services, fetched on every use: a store or Director that was replaced (tests,
// a relaunch through the initialisation entry) must never be reached through a stale pointer, and no
// operation may depend on init having run.
eng::KeyValueStore& ZGame::kv() {
    store = eng::KeyValueStore::getInstance();
    return *store;
}

eng::Scheduler& ZGame::sched() {
    scheduler = eng::Director::getInstance()->getScheduler();
    return *scheduler;
}

bool ZGame::init(int os_, int screenType_, float scale_, bool hd_) {
    screenType = screenType_;
    os = os_;
    scale = scale_;
    eng::KeyValueStore* values = &kv();
    sched();
    hd = hd_;

    values->setIntegerForKey(keys::kSessionCount.name, keys::readInt(keys::kSessionCount) + 1);

    // A balance no credit can produce (a store damaged, or written by a build that let it wrap) would
    // let the player buy nothing, or wrap again at the next credit: it is clamped into 0 .. INT_MAX.
    const int64_t storedCoins = keys::readInt64(keys::kCoins);
    coins = static_cast<int>(std::clamp<int64_t>(storedCoins, 0, std::numeric_limits<int>::max()));
    if (coins != storedCoins) {
        ENG_LOGW(kTag, "stored balance %lld is out of range: %d coins", static_cast<long long>(storedCoins),
                 coins);
        values->setIntegerForKey(keys::kCoins.name, coins);
    }
    // No puzzle comes before the first: a negative index (a damaged store) would set up a board with
    // no slots that can never be solved. An index past the end opens the closing screen as it should;
    // one past 32 bits is kept there too rather than wrapping onto an early puzzle.
    const int64_t storedIndex = keys::readInt64(keys::kPos);
    index = static_cast<int>(std::clamp<int64_t>(storedIndex, 0, std::numeric_limits<int>::max()));
    if (storedIndex < 0) {
        ENG_LOGW(kTag, "stored puzzle index %lld is below 0: playing from the first puzzle",
                 static_cast<long long>(storedIndex));
    } else if (index != storedIndex) {
        ENG_LOGW(kTag, "stored puzzle index %lld is out of range: puzzle index %d",
                 static_cast<long long>(storedIndex), index);
    }
    if (index != storedIndex) values->setIntegerForKey(keys::kPos.name, index);

    adsEnabled = keys::readBool(keys::kAd);
    fbShared = keys::readBool(keys::kFbShared);
    puzzleShared = keys::readBool(keys::kPuzzleShared);
    tweeted = keys::readBool(keys::kTweeted);
    purchasedUser = keys::readBool(keys::kPurchasedUser);

    scheduleStoreFlush();

    catalogue.load();
    return true;
}

// ---- sound ----

void ZGame::setSoundEnabled(bool enabled) {
    GameServices::get().setSoundSwitch(enabled);
    kv().setBoolForKey(keys::kSound.name, enabled);
    scheduleStoreFlush();
}

// ---- coins and progress ----

void ZGame::writeCoins() {
    const int64_t stored = static_cast<int64_t>(coins) + coinsOwed;
    kv().setIntegerForKey(keys::kCoins.name,
                          static_cast<int>(std::min<int64_t>(stored, std::numeric_limits<int>::max())));
    scheduleStoreFlush();
}

void ZGame::setCoins(int value, bool withSound) {
    coins = value;
    writeCoins();
    sendCustomEvent(events::kCoinsUpdated);
    if (withSound) playSound("sounds/BuyItem.mp3");
}

void ZGame::addCoins(int amount, bool withSound) {
    if (amount < 0) {
        ENG_LOGW(kTag, "a credit of %d coins ignored", amount);
        return;
    }
    int balance = coins;
    if (balance > std::numeric_limits<int>::max() - amount) {
        if (!balanceCapLogged)
            ENG_LOGW(kTag, "the balance stops at %d coins", std::numeric_limits<int>::max());
        balanceCapLogged = true;
        balance = std::numeric_limits<int>::max();
    } else {
        balance += amount;
    }
    setCoins(balance, withSound);
}

void ZGame::awardCoins(int amount) {
    if (amount <= 0) {
        if (amount < 0) ENG_LOGW(kTag, "an award of %d coins ignored", amount);
        return;
    }
    // Saturates with the balance: what is shown and owed together never passes the largest int.
    const int room = std::numeric_limits<int>::max() - std::max(coins, 0) - coinsOwed;
    if (amount > room && !balanceCapLogged) {
        ENG_LOGW(kTag, "the balance stops at %d coins", std::numeric_limits<int>::max());
        balanceCapLogged = true;
    }
    coinsOwed += std::min(amount, room);
    writeCoins();
}

void ZGame::landCoins(int amount) {
    const int landed = std::clamp(amount, 0, coinsOwed);
    if (landed == 0) return;
    coinsOwed -= landed;
    coins += landed;
    // The stored balance held them already; only the balance shown changes.
    sendCustomEvent(events::kCoinsUpdated);
}

void ZGame::setIndex(int value) {
    index = value;
    kv().setIntegerForKey(keys::kPos.name, value);
    scheduleStoreFlush();
}

// ---- the catalogue ----

std::string ZGame::memberOf(int puzzle, const char* member) const {
    return catalogue.member(puzzle == -1 ? index : puzzle, member);
}

std::string ZGame::getWord(int puzzle) const {
    return memberOf(puzzle, "w");
}

std::string ZGame::getImage(int puzzle) const {
    return memberOf(puzzle, "i");
}

// ---- flags ----

void ZGame::setNoAd() {
    adsEnabled = false;
    kv().setBoolForKey(keys::kAd.name, false);
    scheduleStoreFlush();
    PCHideBannerAd();
}

void ZGame::setPurchasedUser(bool value) {
    purchasedUser = value;
    kv().setBoolForKey(keys::kPurchasedUser.name, value);
    scheduleStoreFlush();
}

void ZGame::setFBShared(bool value) {
    fbShared = value;
    kv().setBoolForKey(keys::kFbShared.name, value);
    scheduleStoreFlush();
}

void ZGame::setPuzzleShared(bool value) {
    puzzleShared = value;
    kv().setBoolForKey(keys::kPuzzleShared.name, value);
    scheduleStoreFlush();
}

void ZGame::setTweeted(bool value) {
    tweeted = value;
    kv().setBoolForKey(keys::kTweeted.name, value);
    scheduleStoreFlush();
}

bool ZGame::isFBConnected() {
    return !keys::readText(keys::kFbId).empty();
}

void ZGame::logoutFB() {
    kv().setStringForKey(keys::kFbId.name, "");
    kv().setStringForKey(keys::kFbName.name, "");
    kv().setBoolForKey(keys::kFbLoggedOut.name, true);
    scheduleStoreFlush();
}

bool ZGame::isFBLoggedOut() {
    return keys::readBool(keys::kFbLoggedOut);
}

void ZGame::setFBLoggedOut(bool value) {
    kv().setBoolForKey(keys::kFbLoggedOut.name, value);
    scheduleStoreFlush();
}

// ---- other persisted values ----

int ZGame::getAchivementsViewPending() {
    return keys::readInt(keys::kAchievementViewsPending);
}

void ZGame::setAchivementsViewPending(int value) {
    kv().setIntegerForKey(keys::kAchievementViewsPending.name, value);
    scheduleStoreFlush();
}

int ZGame::getUserDataIntForKey(const std::string& key) {
    return kv().getIntegerForKey(key, 0);
}

void ZGame::setUserDataIntForKey(const std::string& key, int value) {
    kv().setIntegerForKey(key, value);
    scheduleStoreFlush();
}

int ZGame::getCurrentSessionCount() {
    return kv().getIntegerForKey(keys::kSessionCount.name, 1);
}

// ---- the store's flush ----

void ZGame::scheduleStoreFlush() {
    eng::Scheduler& timers = sched();
    // Writes made while a flush is on its way are covered by it. A flush that was pending on a
    // Director that has since been replaced will never run, so it does not count.
    if (flushPending && timers.isScheduled(kFlushKey, this)) return;
    flushPending = true;
    timers.schedule([this](float) { flushNow(); }, this, kFlushKey, kFlushDelay, 0, 0.0f, false);
}

void ZGame::commitStore() {
    if (flushPending) {
        if (eng::Director* director = eng::Director::peekInstance())
            director->getScheduler()->unschedule(kFlushKey, this);
    }
    flushNow();
}

void ZGame::flushNow() {
    kv().flush();
    flushPending = false;
}
