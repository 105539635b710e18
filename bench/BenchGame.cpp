/*
 * Launches the game in-process with a temporary data directory, a recording host, recording audio
 * and a fixed clock, then plays it by sending touches to the centres of on-screen nodes. Two
 * styles of driving share the same lookups for the running layer, the open dialog and its exit.
 * The blocking helpers, such as openPuzzle, solve and continueToNext, run the frames themselves
 * and check the result afterwards. playStep runs no frames: it looks at the current screen, sends
 * at most one press or release, and keeps its place in member fields between calls. The process
 * memory readers near the top are independent of the game.
 */
#include "bench/BenchGame.h"

#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "engine/audio/AudioEngine.h"
#include "engine/audio/RecordingAudio.h"
#include "engine/backend/headless/HeadlessRunner.h"
#include "engine/backend/sdl/SdlWindow.h"
#include "engine/core/Application.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/KeyCode.h"
#include "engine/core/View.h"
#include "engine/platform/Clock.h"
#include "engine/platform/Log.h"
#include "engine/resource/FileUtils.h"
#include "engine/resource/FontCache.h"
#include "engine/resource/SpriteFrameCache.h"
#include "engine/resource/TextureCache.h"
#include "engine/scene/NineSliceSprite.h"
#include "engine/scene/Scene.h"
#include "engine/store/KeyValueStore.h"
#include "game/app/AppDelegate.h"
#include "game/app/GameTeardown.h"
#include "game/bridge/HostCallbacks.h"
#include "game/core/ZGame.h"
#include "game/framework/ZDialog.h"
#include "game/framework/ZLayer.h"
#include "game/host/Host.h"
#include "game/host/RecordingHost.h"
#include "game/play/GameScene.h"
#include "game/play/Key.h"
#include "game/privacy/PrivacyScene.h"
#include "game/rewards/DailyRewardsDialog.h"
#include "game/rewards/StoreDialog.h"
#include "game/screens/HomeScene.h"
#include "game/screens/MoreAppsScene.h"
#include "game/screens/SplashScene.h"

namespace fs = std::filesystem;

namespace {
// The launched game lives at file scope, so only one BenchGame may exist at a time: a second one
// would replace the app and host of the first.
std::unique_ptr<AppDelegate> s_app;
std::unique_ptr<RecordingHost> s_host;

// Transforms the node's own rectangle, from (0, 0) to its content size, into world space. Its
// midpoint is where taps and presses land, so scaled or moved parents are taken into account.
eng::Rect worldBox(const eng::Node* node) {
    const eng::Size size = node->getContentSize();
    return node->getNodeToWorldTransform().applyToRect({0, 0, size.width, size.height});
}

// The name must include its colon, because the number is parsed right after the matched prefix.
// For "VmRSS:   20480 kB", atol skips the blanks and stops at the unit, giving 20480. A missing
// file or field gives -1.
long statusField(const char* name) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(name, 0) == 0) return std::atol(line.c_str() + std::strlen(name));
    }
    return -1;
}
}  // namespace

long residentKiB() {
    return statusField("VmRSS:");
}
long peakResidentKiB() {
    return statusField("VmHWM:");
}

bool resetPeakResident() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    // The stream buffers its output, so a refused write shows only after the flush. A file that
    // could not be opened ends up false here too.
    return static_cast<bool>(clear.flush());
}

std::string BenchGame::assetsDir() {
    return PICTURO_ASSETS_DIR;
}

// Paths, host, audio, clock and view are all set before launch, so that the first code the game
// runs already finds them. If the temporary directory cannot be made, the constructor returns
// before any of this, with ok() false and m_dir empty.
BenchGame::BenchGame(eng::Size frame, bool window, bool waitForPictures) {
    eng::setLogLevel(eng::LogLevel::Error);
    std::string tmpl = (fs::temp_directory_path() / "picturo-bench-XXXXXX").string();
    // mkdtemp replaces the X characters inside the string itself, so tmpl holds the real path
    // afterwards.
    if (!mkdtemp(tmpl.data())) return;
    m_dir = tmpl;
    auto* files = eng::FileUtils::getInstance();
    files->setSearchPaths({assetsDir()});
    files->setWritablePath(m_dir);
    s_host = std::make_unique<RecordingHost>();
    // The host is passed as a raw pointer while s_host keeps ownership, so s_host must stay alive
    // as long as the game may call it.
    setHost(s_host.get());
    eng::AudioEngine::setBackend(std::make_unique<eng::RecordingAudio>());
    eng::Clock::setFixed(1'750'000'000);
    if (window) {
        eng::Application::setViewFactory([frame](const std::string& name) -> std::unique_ptr<eng::View> {
            std::string error;
            return eng::SdlWindow::create(name, frame, error);
        });
    } else {
        eng::Application::setView(std::make_unique<eng::View>("picturo-bench", frame));
        // Set only for the headless view; a window leaves the director's setting alone, and
        // waitForPictures has no effect there.
        eng::Director::getInstance()->setWaitForPictureDecodes(waitForPictures);
    }
    s_app = std::make_unique<AppDelegate>();
    m_ok = s_app->launch();
    eng::HeadlessRunner().frames(1);
}

BenchGame::~BenchGame() {
    // The app goes first, inside the teardown, and the host it may still call goes after it. The
    // data directory is removed last, once nothing of the game is left to write there.
    endLaunchedGame([] { s_app.reset(); });
    s_host.reset();
    eng::Clock::setSource({});
    // With an error code, remove_all reports a failed removal there instead of throwing a
    // filesystem error out of the destructor.
    std::error_code ec;
    if (!m_dir.empty()) fs::remove_all(m_dir, ec);
}

bool BenchGame::waitForPreload() {
    auto* d = eng::Director::getInstance();
    for (int frame = 0; frame < 10'000; ++frame) {
        eng::Scene* scene = d->getRunningScene();
        auto* splash = scene && !scene->getChildren().empty()
                           ? dynamic_cast<SplashScene*>(scene->getChildren()[0])
                           : nullptr;
        // A screen other than the splash also counts as done, as does having no running scene.
        // Otherwise each turn waits for the decodes and then steps one frame, so that the splash
        // can take in what arrived. The limit of 10,000 frames is about 167 simulated seconds.
        if (!splash || splash->isPreloaded()) return true;
        eng::TextureCache::getInstance()->waitForAsyncDecodes();
        d->step(1.0 / 60);
    }
    return false;
}

void BenchGame::askForTerms() {
    handleShowConsent();
}

void BenchGame::drainRecords() {
    if (s_host) s_host->takeCalls();
    if (auto* audio = dynamic_cast<eng::RecordingAudio*>(eng::AudioEngine::get())) audio->takePlayed();
}

void BenchGame::advance(double seconds) {
    eng::HeadlessRunner().advance(seconds);
}
void BenchGame::tap(eng::Vec2 p) {
    eng::HeadlessRunner().tap(p);
}

// True means only that a tap was sent, not that anything answered it, so callers check the outcome
// themselves. Null gives false, which lets a lookup be passed in without a test of its own.
bool BenchGame::tapNode(const eng::Node* node) {
    if (!node) return false;
    const eng::Rect box = worldBox(node);
    tap(eng::Vec2(box.getMidX(), box.getMidY()));
    return true;
}

GameScene* BenchGame::puzzle() const {
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    return scene ? dynamic_cast<GameScene*>(scene->getChildByName("z_layer")) : nullptr;
}

namespace {
// Prefers the child named "z_layer" and falls back to the scene's first child. Callers cast the
// result to the screen they expect, and a different screen then gives null.
eng::Node* runningLayer() {
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    if (!scene) return nullptr;
    if (eng::Node* z = scene->getChildByName("z_layer")) return z;
    return scene->getChildren().empty() ? nullptr : scene->getChildren()[0];
}

eng::Node* homeButton(HomeScene* home, int tag) {
    for (const auto& b : home->getHomeButtons().nodes()) {
        if (b->getTag() == tag) return b.get();
    }
    return nullptr;
}
}  // namespace

HomeScene* BenchGame::home() const {
    return dynamic_cast<HomeScene*>(runningLayer());
}

HomeScene* BenchGame::goHome() {
    if (!waitForPreload()) return nullptr;
    // The splash hands over 3 s after it was first shown; the home screen prepares the puzzle screen
    // 0.3 s after it is entered.
    for (int frame = 0; frame < 600 && !home(); ++frame) advance(1.0 / 60);
    // Half a second covers the 0.3 s after which the puzzle screen is prepared. The loop above
    // gives up after 600 frames, ten simulated seconds, and the result is then null.
    if (home()) advance(0.5);
    return home();
}

bool BenchGame::claimDailyReward() {
    HomeScene* h = home();
    if (!h) return false;
    // The first reward falls due two minutes after the first launch: the player comes back then.
    for (int minute = 0; minute < 3 && !DailyRewardsDialog::isRewardClaimable(); ++minute)
        eng::Clock::advance(60);
    if (!DailyRewardsDialog::isRewardClaimable()) {
        std::fprintf(stderr, "bench: no daily reward falls due on the home screen\n");
        return false;
    }
    // Taken before the row is tapped, so that the payment can be proved at the end: the coins must
    // have risen and the reward must no longer be claimable.
    const int coins = ZGame::getInstance()->getCoins();
    if (!tapNode(homeButton(h, HomeScene::kDailyRewardsTag))) return false;
    advance(0.5);
    if (!dynamic_cast<DailyRewardsDialog*>(openDialog())) {
        std::fprintf(stderr, "bench: the daily rewards row opened no dialog\n");
        return false;
    }
    if (!closeDialogs()) return false;  // claims what is due, then closes
    if (ZGame::getInstance()->getCoins() <= coins || DailyRewardsDialog::isRewardClaimable()) {
        std::fprintf(stderr, "bench: the daily reward was not paid (coins %d, before %d)\n",
                     ZGame::getInstance()->getCoins(), coins);
        return false;
    }
    return true;
}

bool BenchGame::visitStore() {
    HomeScene* h = home();
    if (!h || !tapNode(homeButton(h, HomeScene::kStoreTag))) return false;
    advance(0.5);  // the pop-in, its picture shown
    if (!dynamic_cast<StoreDialog*>(openDialog())) {
        std::fprintf(stderr, "bench: the store button opened no store\n");
        return false;
    }
    if (!closeDialogs()) return false;
    // Together with the wait in closeDialogs, at least a second passes between the exit tap and
    // the caller's next one. A dialog that is still leaving would take that tap.
    advance(0.5);
    return true;
}

GameScene* BenchGame::openPuzzle() {
    // As a player gets there: the splash, the home screen with its daily reward claimed, play.
    HomeScene* h = goHome();
    if (!h || !claimDailyReward()) return nullptr;
    return play();
}

GameScene* BenchGame::play() {
    HomeScene* h = home();
    // The conditions run in order, so play is not tapped until the puzzle screen has been
    // prepared.
    if (!h || !h->getPreparedGameScene() || !tapNode(homeButton(h, HomeScene::kPlayTag))) {
        std::fprintf(stderr, "bench: play on the home screen opened nothing\n");
        return nullptr;
    }
    advance(0.5);  // the 0.2 s slide, then the puzzle's pictures land
    return puzzle();
}

bool BenchGame::solve() {
    GameScene* s = puzzle();
    if (!s || !closeDialogs()) return false;
    for (char c : s->getAnswer()) {
        // Blanks and '^' in the answer are not typed.
        if (c == ' ' || c == '^') continue;
        Key* found = nullptr;
        for (const auto& key : s->getKeys()) {
            // A key already used is marked as moved and passed over, which is what makes repeated
            // letters work: for "TO^GO" the second O finds the other O key. Without that test the
            // first one would be tapped again.
            if (key->isVisible() && !key->isMoved() && key->getLetter() == std::string(1, c)) {
                found = key.get();
                break;
            }
        }
        if (!found) {
            std::fprintf(stderr, "bench: no free key for '%c' of \"%s\"\n", c, s->getAnswer().c_str());
            return false;
        }
        tapNode(found);
        // A player's pace: the key lands before the next tap (a key flying over another takes its tap).
        advance(0.25);
    }
    advance(0.5);
    // Typing every letter is not proof of success; the overlay or the level-up layer is. Otherwise
    // the slots are printed, with "_" for an empty one, to show which tap was lost.
    if (s->getCompletionOverlay() || s->getLevelUpLayer()) return true;
    std::string row;
    for (const auto& slot : s->getSlots())
        row += slot->getName().empty() ? std::string("_") : slot->getName();
    std::fprintf(stderr, "bench: \"%s\" typed but not accepted: slots \"%s\", index %d\n",
                 s->getAnswer().c_str(), row.c_str(), ZGame::getInstance()->getIndex());
    return false;
}

namespace {
// Searches depth first and returns the first visible node of that name. A hidden match is passed
// over, but its children are still searched.
eng::Node* findNamed(eng::Node* root, const std::string& name) {
    if (!root) return nullptr;
    if (root->getName() == name && root->isVisible()) return root;
    for (eng::Node* child : root->getChildren()) {
        if (eng::Node* found = findNamed(child, name)) return found;
    }
    return nullptr;
}
}  // namespace

// Dialogs are looked for among the direct children of the layer's dialog host, and the first one
// shown wins. A dialog that is present but not shown does not count.
eng::Node* BenchGame::openDialog() const {
    auto* layer = dynamic_cast<ZLayer*>(runningLayer());
    eng::Node* host = layer ? layer->getDialogHost() : nullptr;
    if (!host) return nullptr;
    for (eng::Node* child : host->getChildren()) {
        if (auto* d = dynamic_cast<ZDialog*>(child); d && d->isShown()) return d;
    }
    return nullptr;
}

// The answer can change between calls for the same dialog: a daily rewards dialog gives its claim
// button while a reward is due and its close button afterwards. Look it up again for each tap.
eng::Node* BenchGame::dialogExit(eng::Node* dialog) {
    auto* d = dynamic_cast<ZDialog*>(dialog);
    if (!d || !d->getPanel()) return nullptr;
    // Every dialog's close button carries tag 0; the daily rewards' claim button pays what is due.
    const int tag = dynamic_cast<DailyRewardsDialog*>(d) && DailyRewardsDialog::isRewardClaimable()
                        ? DailyRewardsDialog::kClaimTag
                        : DailyRewardsDialog::kCloseTag;
    for (eng::Node* child : d->getPanel()->getChildren()) {
        if (child->getTag() == tag) return child;
    }
    return nullptr;
}

bool BenchGame::closeDialogs() {
    // The open dialog is looked up anew on each turn, and tries counts taps across all dialogs.
    // Three taps are allowed; a dialog still open at the fourth look is a failure, as is one with
    // no exit node.
    for (int tries = 0; eng::Node* d = openDialog(); ++tries) {
        if (tries == 3 || !tapNode(dialogExit(d))) {
            std::fprintf(stderr, "bench: the dialog %s does not close\n", d->getDescription().c_str());
            return false;
        }
        advance(0.5);
    }
    return true;
}

// The order of the checks matters: a pending release comes first, then the screen is identified,
// and on the home and puzzle screens an open dialog is dealt with before anything beneath it. When
// nothing can be pressed yet, the call does nothing and the next one looks again.
int BenchGame::playStep() {
    auto* dispatcher = eng::Director::getInstance()->getEventDispatcher();
    if (m_touchDown) {
        // The release goes to the point stored at the press, even if the node has moved or gone
        // since.
        dispatcher->dispatchTouch(eng::TouchPhase::Ended, m_touchAt);
        m_touchDown = false;
        return m_played;
    }
    auto press = [&](const eng::Node* node) {
        // A missing node leaves m_touchDown false, so the next call chooses afresh instead of
        // sending a release without a press.
        if (!node) return;
        const eng::Rect box = worldBox(node);
        m_touchAt = eng::Vec2(box.getMidX(), box.getMidY());
        dispatcher->dispatchTouch(eng::TouchPhase::Began, m_touchAt);
        m_touchDown = true;  // its end follows on the next call, claimed or not, as a finger's would
    };
    if (auto* privacy = dynamic_cast<PrivacyScene*>(runningLayer())) {
        // The page is read, then accepted.
        const char* accept = privacy->isConsentPage() ? PrivacyScene::kAccept : PrivacyScene::kTermsAccept;
        press(privacy->getChildByName(accept));
        return m_played;
    }
    if (dynamic_cast<MoreAppsScene*>(runningLayer())) {
        m_moreAppsSeen = true;
        // About two seconds on the page (the steps come every 15 frames), then the back key.
        if (++m_moreAppsSteps == 8) {
            // The counter keeps growing past 8 and is tested for equality, so the back key is sent
            // once: 8 steps of 15 frames are 120 frames, two seconds at 60 Hz.
            eng::Director::getInstance()->getEventDispatcher()->dispatchKeyPressed(eng::KeyCode::Back);
            eng::Director::getInstance()->getEventDispatcher()->dispatchKeyReleased(eng::KeyCode::Back);
        }
        return m_played;
    }
    if (HomeScene* h = home()) {
        if (eng::Node* dialog = openDialog()) {
            // The store is pressed only after the reward row, so a dialog found once a store press
            // has been made is taken to be the store.
            if (m_storePresses > 0) m_storeSeen = true;
            return press(dialogExit(dialog)), m_played;
        }
        if (!m_rewardClaimed) {
            // The player comes back when the first daily reward is due, and claims it from its row.
            for (int minute = 0; minute < 3 && !DailyRewardsDialog::isRewardClaimable(); ++minute)
                eng::Clock::advance(60);
            // Set when the row is pressed, not when the reward is paid, so the row is pressed only
            // once. The dialog it opens is handled by the branch above on later calls.
            m_rewardClaimed = true;
            return press(homeButton(h, HomeScene::kDailyRewardsTag)), m_played;
        }
        // A tap while the last dialog still leaves is taken by it: tapped again until the store opens.
        if (m_visitEveryScreen && !m_storeSeen && m_storePresses < 5) {
            ++m_storePresses;
            return press(homeButton(h, HomeScene::kStoreTag)), m_played;
        }
        // Reached once the store has been seen or its five presses are used up. The limits keep a
        // button that opens nothing from holding up play for good.
        if (m_visitEveryScreen && !m_moreAppsSeen && m_moreAppsPresses < 5) {
            ++m_moreAppsPresses;
            return press(homeButton(h, HomeScene::kMoreAppsTag)), m_played;
        }
        if (h->getPreparedGameScene()) press(homeButton(h, HomeScene::kPlayTag));
        return m_played;
    }
    GameScene* s = puzzle();
    if (!s) return m_played;
    if (eng::Node* dialog = openDialog()) {
        press(dialogExit(dialog));
        return m_played;
    }
    if (eng::Node* levelUp = s->getLevelUpLayer()) {
        m_solvedSeen = true;
        // Only visible buttons are found, so this presses whichever of the two is showing, rewards
        // first. While neither shows, no touch is sent.
        if (eng::Node* get = findNamed(levelUp, GameScene::kGetRewardsName)) return press(get), m_played;
        if (eng::Node* cont = findNamed(levelUp, GameScene::kContinueName)) press(cont);
        return m_played;
    }
    if (eng::Node* overlay = s->getCompletionOverlay()) {
        m_solvedSeen = true;
        press(overlay->getChildByTag(GameScene::kContinueTag));
        return m_played;
    }
    // The overlay or level-up layer may be seen on many calls, but the puzzle is counted once, on
    // the first call that finds both gone and no dialog open.
    if (m_solvedSeen) {  // the next puzzle is set up
        m_solvedSeen = false;
        ++m_played;
    }
    // Leaves out the characters that are not typed, so that letters and slots share an index:
    // "TO^GO" becomes "TOGO".
    std::string letters;
    for (char c : s->getAnswer()) {
        if (c != ' ' && c != '^') letters += c;
    }
    const auto& slots = s->getSlots();
    for (size_t i = 0; i < slots.size() && i < letters.size(); ++i) {
        // The first empty slot decides the letter. With T and O placed for "TOGO", i is 2 and a
        // free G key is pressed.
        if (!slots[i]->getName().empty()) continue;
        for (const auto& key : s->getKeys()) {
            if (key->isVisible() && !key->isMoved() && key->getLetter() == std::string(1, letters[i])) {
                press(key.get());
                break;
            }
        }
        // Stops after the first empty slot whether or not a key was found, so one call presses at
        // most one letter.
        break;
    }
    return m_played;
}

bool BenchGame::continueToNext() {
    GameScene* s = puzzle();
    if (!s || !closeDialogs()) return false;
    if (eng::Node* levelUp = s->getLevelUpLayer()) {
        // Every tenth puzzle: get the rewards, let the roll and its coins finish, continue.
        if (!tapNode(findNamed(levelUp, GameScene::kGetRewardsName))) return false;
        advance(7.0);
        // The layer is fetched again after the roll rather than reusing levelUp, since seven
        // seconds of frames have run. If it has gone, findNamed gives null and the result is
        // false.
        if (!tapNode(findNamed(s->getLevelUpLayer(), GameScene::kContinueName))) return false;
        advance(1.0);
        return true;
    }
    // No overlay and no level-up layer means the puzzle is not solved, so there is nothing to
    // continue from.
    if (!s->getCompletionOverlay()) return false;
    eng::Node* cont = s->getCompletionOverlay()->getChildByTag(GameScene::kContinueTag);
    if (!cont) return false;
    tapNode(cont);
    advance(2.0);
    return true;
}
