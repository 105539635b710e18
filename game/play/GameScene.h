#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/core/KeyCode.h"
#include "game/framework/ZLayer.h"
#include "game/play/GameSceneLayout.h"
#include "game/play/PlayLinks.h"

namespace eng {
class Layer;
class Scene;
class Sprite;
class Texture;
}  // namespace eng
class Key;
class ZLabel;

// The puzzle screen: a top bar (back, coins, menu), four pictures in a 2 × 2 grid, one or two rows of
// answer slots, three hint buttons and 20 letter keys. It sets up the current puzzle, takes letter entry,
// checks the answer, shows the completion overlay and advances to the next puzzle.
//
// One class, one file per concern:
//   GameScene.cpp            life cycle, the question's set-up, the pictures and their preview, going home
//   GameSceneEntry.cpp       touches, taps and events: letter entry and the answer check
//   GameSceneCompletion.cpp  the completion overlay, the flying coins, next(), settling when covered or left
//   GameSceneHints.cpp       the three hints
//   GameSceneKeys.cpp        play from the keyboard
//   GameSceneLevelUp.cpp     the level-up screen and the bonus roll
//   GameSceneLayout.cpp      the layout table by screen type
class GameScene : public ZLayer {
public:
    // Tags of the screen's nodes, compared in onClick.
    enum Tag {
        kBackTag = 1,
        kMenuTag = 2,
        kCoinsTag = 3,
        kExposeTag = 4,
        kRemoveTag = 5,
        kKeyTag = 6,
        kSolveTag = 7,
        kPictureTag = 8
    };
    // Tags of the completion overlay's buttons; a used video button is re-tagged so it is never hit again.
    enum OverlayTag { kContinueTag = 1, kVideoTag = 3, kUsedVideoTag = -1 };
    // The name of every coin flying into the balance (the overlay's and the roll's award).
    static constexpr const char* kFlyingCoinName = "flying_coin";

    // A scene holding a new puzzle screen named "z_layer".
    static eng::Scene* createScene();

    bool init() override;
    void onEnter() override;
    void onExit() override;
    void cleanup() override;
    std::string getDescription() const override { return "GameScene"; }

    void populateQuestion();
    void populateAnswerCanvas(float y, const std::string& text);
    void populateKeys();
    void imageLoadingCallBack(eng::Texture* texture);
    void showOrHideImagePreview(bool show, eng::Texture* texture);
    void goToHomeScene();

    void onClick(eng::Node* node) override;
    void onNewCustomEvent(std::string name) override;
    void onBackButtonPressed() override;

    // Completion and advance.
    void showYouAreCorrect();
    void prepareContinue();
    void next();

    // Puzzles solved in a row without a hint since launch.
    static int s_NoOfSolvedInARowWithoutHints;

    // --- read access for tests and tools ---
    const std::string& getAnswer() const { return answer; }
    const std::vector<eng::RefPtr<eng::Sprite>>& getSlots() const { return slots; }
    const std::vector<eng::RefPtr<Key>>& getKeys() const { return keys; }
    const std::vector<eng::RefPtr<eng::Sprite>>& getPictures() const { return pictures; }
    const std::vector<std::string>& getPicturePaths() const { return picturePaths; }
    eng::Node* getBoard() const { return board; }
    eng::Node* getRootLayer() const { return rootLayer; }
    eng::Node* getCompletionOverlay() const { return completionOverlay; }
    eng::Sprite* getImagePreview() const { return imagePreview; }
    ZLabel* getCoinLabel() const { return coinLabel; }
    int getPendingCoins() const { return pendingCoins; }
    bool isHintUsed() const { return hintUsed; }
    const GameSceneLayout& getLayout() const { return layout; }
    eng::Scene* getPreparedHomeScene() const { return preparedHomeScene; }

protected:
    GameScene();
    ~GameScene() override;

    const GameSceneLayout& layout;
    float topBarHeight = 0;
    float boardCentreY = 0;
    float boardHeight = 0;
    float upperRowY = 0;
    float singleRowY = 0;
    float lowerRowY = 0;
    float previewScale = 0;
    float previewY = 0;
    int nextPictureIndex = 0;
    int rollPrize = 0;
    bool rollAgainUsed = false;
    std::string answer;
    eng::Layer* board = nullptr;
    eng::Node* completionOverlay = nullptr;
    eng::Layer* rootLayer = nullptr;
    eng::Node* levelUpLayer = nullptr;
    ZLabel* coinLabel = nullptr;
    eng::Sprite* exposeButton = nullptr;
    eng::Sprite* removeButton = nullptr;
    eng::Sprite* solveButton = nullptr;
    eng::Sprite* imagePreview = nullptr;
    eng::Sprite* overlayCoin = nullptr;
    ZLabel* overlayAward = nullptr;  // the overlay's "+3"
    eng::RefPtr<eng::Scene> preparedHomeScene;
    eng::RefPtr<eng::EventListenerTouchOneByOne> extraTouchListener;
    std::vector<eng::RefPtr<eng::Sprite>> slots;
    std::vector<eng::RefPtr<eng::Sprite>> pictures;
    std::vector<eng::RefPtr<Key>> keys;
    std::vector<eng::RefPtr<eng::Sprite>> hintButtons;
    std::vector<std::string> picturePaths;
    bool hintUsed = false;
    bool skipNextFullScreenAd = false;
    int pendingCoins = 0;

private:
    bool onExtraTouchBegan(eng::Touch* touch);
    void onExtraTouchEnded(eng::Touch* touch);
    void onOverlayTouchEnded(eng::Vec2 world);
    // The overlay's video was watched: 10 more coins, and the game continues by itself.
    void onVideoBonusEvent();
    void letterEntry(Key* key);
    void checkAnswer();
    void buildCompletionOverlay();
    void launchFlyingCoins();
    // How a stream of earned coins flies into the balance: one sprite of `frame` per coin, `stagger`
    // seconds apart, each credited as it lands.
    struct CoinStream {
        const char* frame;
        int zOrder;
        float stagger, flightTime, endScale;
    };
    void flyCoins(const CoinStream& stream, int count, eng::Vec2 start, eng::Vec2 target);
    void requestPictures();
    void cancelPictureLoads();
    void openDialog(const PlayLinks::DialogFactory& factory);
    // Covered or left: the solved puzzle's advance and every coin it earned, once.
    void settle();

    // The advance of the solved puzzle has run; next() runs it first when continue came before it.
    bool advancePending = false;
    // True while settle() runs: the screen is going, so the advance opens no prompt on it.
    bool settling = false;
    // Set up once per puzzle; a return to the screen (a pop) leaves a puzzle in play untouched.
    bool questionReady = false;
    // Flying coins launched by next() that have not reached the balance yet.
    int coinsInFlight = 0;
    // Cancels the picture loads still pending when the screen goes or the puzzle changes: every load
    // carries the token's value at its set-up and is dropped when the value has changed or the token
    // is gone with the screen.
    std::shared_ptr<uint64_t> loadToken;

    // ---- hints: expose a letter, remove letters, quick solve (bodies in GameSceneHints.cpp) ----
public:
    // Prices in coins; a coin-paid hint with a balance below its price opens the coin store instead.
    static constexpr int kExposePrice = 15, kRemovePrice = 15, kSolvePrice = 30;
    // Exposes one letter of the answer: paid with coins (true) or earned with a video (false).
    void expose(bool payWithCoins);
    // Hides every free key whose letter the answer does not use: paid with coins or earned with a video.
    void removeLetters(bool payWithCoins);
    // Places the whole answer for coins.
    void solveIt();
    // For a hint event ("EVENT_EXPOSE_COINS", …): schedules its hint 0.5 s later and returns true.
    bool scheduleHintFor(const std::string& event);

private:
    // The puzzle is still in play and the balance covers `price` (0 for a hint earned with a video);
    // a short balance opens the coin store.
    bool readyToApply(int price);
    // A key that is not on a slot, is visible and carries `letter`: the last such key, or the first.
    Key* freeKeyFor(char letter, bool lastFirst) const;
    // Exposes a letter over a full, wrong row; `exposedSlot` is the slot it filled.
    bool exposeOverFullRow(std::size_t& exposedSlot);
    // Places again the letters exposed and hides again the letters removed on this puzzle in an earlier
    // session or visit: what the player paid for stays.
    void restorePaidHints();
    void hintApplied(const char* sound, int achievement, const char* hintName);
    // ---- end of hints ----

    // ---- keyboard play (bodies in GameSceneKeys.cpp) ----
public:
    // A key pressed on the puzzle screen: a letter places the leftmost free key carrying it, Backspace
    // takes back the last placed key, 1 to 3 open the hint dialogs, Enter is continue on the completion
    // overlay and the award. Letters, Backspace and digits do nothing under a dialog, the side menu, the
    // completion overlay or the level-up screen.
    void onKeyPressed(eng::KeyCode code);

private:
    void addKeyboardListener();
    // The key placed most recently of those on a slot, or null.
    Key* lastPlacedKey() const;
    // ---- end of keyboard play ----

    // ---- level-up screen and bonus roll (bodies in GameSceneLevelUp.cpp) ----
public:
    // Names of the level-up screen's buttons, for tests and automation.
    static constexpr const char* kGetRewardsName = "get_rewards";
    static constexpr const char* kRollAgainName = "roll_again";
    static constexpr const char* kContinueName = "continue";
    // The coins a roll of `steps` selector steps pays (the value of the cell it stops on).
    static int rollPrizeFor(int steps);
    // Seconds from the start of a roll of `steps` steps to its award.
    static float rollDuration(int steps);

    // Makes ready what the level-up screen and its roll build on their first frames: the particle files'
    // pictures are queued on the texture cache, the label sizes' fonts opened. The splash calls it, so
    // that no frame of play pays for them.
    static void prepareLevelUp();
    // Whether solving the puzzle at `index` leads to the level-up screen rather than the overlay.
    static bool endsInLevelUp(int index) { return index >= 3 && index % 10 == 0; }
    // The roll's picture (3.5 MB of pixels at w1600) is held only from the start of a puzzle that ends in
    // the level-up to the level-up's end: queued here, dropped by leaveLevelUpScreen.
    static void prepareRollPicture();
    // Hides the board and shows the level-up screen (the index has advanced already).
    void showLevelUpScreen();
    // Draws a prize and runs the selector over the four cells; the award follows when it stops.
    void roll();

    eng::Node* getLevelUpLayer() const { return levelUpLayer; }
    int getRollPrize() const { return rollPrize; }
    bool isRollAgainUsed() const { return rollAgainUsed; }
    // The selector of the roll on screen, or null.
    eng::Sprite* getRollSelector() const { return rollSelector; }

private:
    void award();
    void leaveLevelUpScreen();
    void onRollAgainEvent();
    // Set by the last roll's award; a roll-again is honoured only once its offer is on screen.
    bool rollAwarded = false;
    eng::Sprite* rollSelector = nullptr;  // a child of the roll's rectangle, gone with it
    // ---- end of level-up ----
};
