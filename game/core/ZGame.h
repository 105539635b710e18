#pragma once
#include <rapidjson/document.h>

#include <string>

#include "engine/base/Value.h"

namespace eng {
class KeyValueStore;
class Scheduler;
}  // namespace eng

// The game's state for the whole run: coins, puzzle index, sound and advert switches, sharing and
// purchase flags, the launch classification and the puzzle catalogue; plus the services many screens
// share (sounds under the sound switch, the custom event channel, analytics parameter text, rationed
// full-screen adverts, the wall clock).
//
// Persisted values are read once in init; afterwards the fields are the truth, and every setter writes
// through to the key-value store and asks for one deferred flush (at most 2 s after the first unflushed
// write). What a player earns or pays for is committed at once by its caller (commitStore), once every
// write of that change is made. Main thread only.
class ZGame {
public:
    // The decoy letters of the letter keys: "A" to "Z", once each, in order.
    static constexpr const char* RANDOM_LETTERS[26] = {"A", "B", "C", "D", "E", "F", "G", "H", "I",
                                                       "J", "K", "L", "M", "N", "O", "P", "Q", "R",
                                                       "S", "T", "U", "V", "W", "X", "Y", "Z"};
    // The name of the one custom event channel; the event's user datum is the std::string* of the name.
    static constexpr const char* CUSTOM_EVENT_CHANNEL = "ZAK_CUSTOM_EVENT";
    static constexpr int LAST_PUZZLE_INDEX = 1599;

    static ZGame* getInstance();
    static void destroyInstance();

    // Reads every persisted value, counts the launch and parses "levels.json". Always true.
    bool init(int os, int screenType, float scale, bool hd);

    // --- sound ---
    bool isSoundEnabled() const { return soundEnabled; }
    void setSoundEnabled(bool enabled);
    // Plays the file once at full volume while the sound switch is on.
    void playSound(const std::string& path);

    // --- coins and progress ---
    int getCoins() const { return coins; }
    // No bounds: callers check the balance before spending. Sends "EVENT_COINS_UPDATED"; with
    // `playSound` (and sound on) plays the purchase sound.
    void setCoins(int value, bool playSound);
    // Credits `amount` (>= 0) coins through setCoins. The balance saturates at the largest int instead
    // of wrapping negative; the first saturation of the run is logged.
    void addCoins(int amount, bool playSound);
    // Coins earned and saved at once that are still on their way into the balance shown (flying from
    // the completion overlay or the roll): the stored "coins" holds them already, so a session that ends
    // before they land loses none, and the balance shown rises as each lands.
    void awardCoins(int amount);
    // Moves up to `amount` of the awarded coins into the balance (never more than are owed).
    void landCoins(int amount);
    int getCoinsOwed() const { return coinsOwed; }
    int getIndex() const { return index; }
    // No bounds check.
    void setIndex(int value);
    bool isGameOvered() const { return index > LAST_PUZZLE_INDEX; }

    // --- the catalogue ---
    // The answer text ("w") or picture folder ("i") of the puzzle at `puzzle`; -1 is the current one.
    // Empty (and logged once) when the catalogue has no such puzzle or member.
    std::string getWord(int puzzle) const;
    std::string getImage(int puzzle) const;
    // Number of puzzles in the parsed catalogue (0 when it is missing or malformed).
    int getLevelCount() const;

    // --- flags ---
    bool isAd() const { return adsEnabled; }
    // Switches adverts off for good and hides the banner.
    void setNoAd();
    bool isPurchasedUser() const { return purchasedUser; }
    void setPurchasedUser(bool value);
    bool getFBShared() const { return fbShared; }
    void setFBShared(bool value);
    bool getPuzzleShared() const { return puzzleShared; }
    void setPuzzleShared(bool value);
    bool getTweeted() const { return tweeted; }
    void setTweeted(bool value);
    bool isFBConnected();
    void logoutFB();
    bool isFBLoggedOut();
    void setFBLoggedOut(bool value);
    bool isHD() const { return hd; }

    // --- launch classification ---
    virtual float getScale() { return scale; }
    virtual void setScale(float value) { scale = value; }
    virtual int getScreenType() { return screenType; }
    virtual void setScreenType(int value) { screenType = value; }
    virtual int getOS() { return os; }
    virtual void setOS(int value) { os = value; }
    virtual ~ZGame();

    // --- other persisted values ---
    int getAchivementsViewPending();
    void setAchivementsViewPending(int value);
    int getUserDataIntForKey(const std::string& key);
    void setUserDataIntForKey(const std::string& key, int value);
    // Launches so far, this one included.
    int getCurrentSessionCount();

    // --- shared services ---
    // One flush of the key-value store 2 s from now, unless one is already on its way.
    void scheduleStoreFlush();
    // Commits every write so far at once (and drops the flush on its way): for what the player earned
    // or paid for, written together with what it bought, and when the game goes to the background.
    void commitStore();
    bool isStoreFlushPending() const { return flushPending; }
    // Dispatches `name` synchronously on the custom event channel; `name` must live until it returns.
    void sendCustomEvent(const std::string& name);
    // Asks the host for a full-screen advert on every second call of the run, starting with the second.
    void showFullScreenAd(const std::string& placement);
    // {"key": value, ...} in the map's iteration order; keys and texts are not escaped.
    std::string valueMapToJSONString(const eng::ValueMap& params) const;
    // Seconds since 1970 on the engine's wall clock, truncated to 32 bits.
    int getTimeInSec() const;

    // Set by the consent callback before the home screen is reached; read and cleared by the splash.
    int consentPending = 0;
    // 1 once the splash has handed over to the home screen.
    int gameStarted = 0;

protected:
    ZGame() = default;

private:
    eng::KeyValueStore& kv();
    eng::Scheduler& sched();
    std::string memberOf(int puzzle, const char* member) const;
    void flushNow();
    // The balance as stored: the coins shown and those still flying in.
    void writeCoins();

    static ZGame* s_ZGame;

    bool soundEnabled = true;
    bool adsEnabled = true;
    bool flushPending = false;
    bool hd = true;
    bool purchasedUser = false;
    bool fullScreenAdToggle = false;
    bool fbShared = false;
    bool tweeted = false;
    bool puzzleShared = false;
    bool balanceCapLogged = false;
    int coins = 0;
    int coinsOwed = 0;
    int index = 0;
    // The engine services last used (re-fetched on every use).
    eng::KeyValueStore* store = nullptr;
    eng::Scheduler* scheduler = nullptr;
    rapidjson::Document levels;
    float scale = 1.0f;
    int screenType = 0;
    int os = 0;
};
