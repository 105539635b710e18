// The puzzle screen's three hints: expose a letter, remove letters and quick solve.
#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "engine/platform/Log.h"
#include "engine/platform/Random.h"
#include "engine/scene/Sprite.h"
#include "game/bridge/Achievements.h"
#include "game/core/GameEvents.h"
#include "game/core/ZGame.h"
#include "game/host/HostCalls.h"
#include "game/play/AnswerFit.h"
#include "game/play/GameScene.h"
#include "game/play/Key.h"
#include "game/play/PaidHints.h"

namespace {

const char* const kTag = "GameScene";

constexpr float kHintDelay = 0.5f;
// One report for every hint applied within a second: the key is shared, and rescheduling it keeps the
// first report.
constexpr float kReportDelay = 1.0f;
constexpr const char* kReportKey = "new-achievement";
constexpr int kHintHaptic = 2;

constexpr const char* kExposeSound = "sounds/Power_ExposeLetter.mp3";
constexpr const char* kRemoveSound = "sounds/Power_RemoveLetters.mp3";
constexpr int kExposeAchievement = 3, kRemoveAchievement = 4, kSolveAchievement = 5;

struct HintEvent {
    const char* event;
    const char* schedulerKey;
    void (*apply)(GameScene*);
};
constexpr HintEvent kHintEvents[] = {
    {events::kExposeCoins, "expose-hint", [](GameScene* s) { s->expose(true); }},
    {events::kExposeVideo, "expose-hint", [](GameScene* s) { s->expose(false); }},
    {events::kRemoveCoins, "remove-hint", [](GameScene* s) { s->removeLetters(true); }},
    {events::kRemoveVideo, "remove-hint", [](GameScene* s) { s->removeLetters(false); }},
    {events::kSolveCoins, "solve-hint", [](GameScene* s) { s->solveIt(); }},
};

std::size_t drawIndex(std::size_t n) {
    return static_cast<std::size_t>(eng::Random::shared().between(0, static_cast<int>(n) - 1));
}

}  // namespace

bool GameScene::scheduleHintFor(const std::string& event) {
    for (const HintEvent& h : kHintEvents) {
        if (event != h.event) continue;
        // A second request under the same key while the first waits only restarts the wait.
        scheduleOnce([this, apply = h.apply](float) { apply(this); }, kHintDelay, h.schedulerKey);
        return true;
    }
    return false;
}

bool GameScene::readyToApply(int price) {
    // No catalogue, every puzzle solved, or the board cleared after the last one: a hint here would
    // charge and count as used while nothing can be solved.
    if (answer.empty() || slots.empty() || game->isGameOvered()) {
        ENG_LOGW(kTag, "a hint arrived with no puzzle on the board; nothing applied or charged");
        return false;
    }
    // A word the board cannot hold makes a puzzle that no hint can finish: none is charged for.
    if (const std::string misfit = AnswerFit::problem(game->getWord(-1)); !misfit.empty()) {
        ENG_LOGW(kTag,
                 "a hint arrived on puzzle %d (\"%s\"), which the board cannot hold (%s); nothing applied or "
                 "charged",
                 game->getIndex() + 1, game->getWord(-1).c_str(), misfit.c_str());
        return false;
    }
    // A hint that arrives once the puzzle is solved (bought just before the last letter landed) would
    // charge for a board that is already finished.
    if (completionOverlay || levelUpLayer || advancePending) {
        ENG_LOGW(kTag, "a hint arrived after the puzzle was solved; nothing applied or charged");
        return false;
    }
    if (game->getCoins() >= price) return true;
    ENG_LOGI(kTag, "a hint costs %d coins, the balance is %d: the coin store opens", price, game->getCoins());
    // The base layer opens the store on this screen's dialog host.
    const std::string event = events::kShowStoreDialog;
    game->sendCustomEvent(event);
    return false;
}

Key* GameScene::freeKeyFor(char letter, bool lastFirst) const {
    const std::string wanted(1, letter);
    const std::size_t n = keys.size();
    for (std::size_t k = 0; k < n; ++k) {
        Key* key = keys[lastFirst ? n - 1 - k : k];
        if (!key->isMoved() && key->isVisible() && key->getLetter() == wanted) return key;
    }
    return nullptr;
}

void GameScene::hintApplied(const char* sound, int achievement, const char* hintName) {
    hintUsed = true;
    s_NoOfSolvedInARowWithoutHints = 0;
    if (sound) game->playSound(sound);
    PCHapticFeedback(kHintHaptic);
    scheduleOnce(
        [this, achievement, hintName](float) {
            PCCompleteAchievement(achievement);
            const eng::ValueMap params = {{"Hint", eng::Value(hintName)}};
            PCTrackEvent("Hint Used", game->valueMapToJSONString(params).c_str());
            PCTrackEventKochava("Hint Used");
            PCTrackFirebaseEvent("hint_used");
        },
        kReportDelay, kReportKey);
}

void GameScene::expose(bool payWithCoins) {
    if (!readyToApply(payWithCoins ? kExposePrice : 0)) return;
    std::vector<std::size_t> empty;
    for (std::size_t i = 0; i < slots.size() && i < answer.size(); ++i) {
        if (slots[i]->getName().empty()) empty.push_back(i);
    }
    std::size_t p = 0;
    if (!empty.empty()) {
        p = empty[drawIndex(empty.size())];
        Key* key = freeKeyFor(answer[p], true);
        if (!key) {
            ENG_LOGI(kTag, "expose: no free key carries the letter of slot %zu; nothing applied", p);
            return;
        }
        key->moveTo(slots[p]);
    } else if (!exposeOverFullRow(p)) {
        return;
    }
    // The charge and the letter it bought are saved together, at once.
    if (payWithCoins) game->setCoins(game->getCoins() - kExposePrice, false);
    PaidHints::addExposed(game->getIndex(), p);
    game->commitStore();
    hintApplied(kExposeSound, kExposeAchievement, "Expose");
}

// Every slot holds a key but the row is wrong: the player still gets one right letter for the hint. One
// wrong slot is drawn, its key goes home and the slot's own letter flies in, taken from a free key or,
// when the letter sits on another wrong slot, from there (that slot is then free again).
bool GameScene::exposeOverFullRow(std::size_t& exposedSlot) {
    std::vector<std::size_t> wrong;
    for (std::size_t i = 0; i < slots.size() && i < answer.size(); ++i) {
        if (slots[i]->getName() != std::string(1, answer[i])) wrong.push_back(i);
    }
    if (wrong.empty()) {
        ENG_LOGI(kTag, "expose: every slot already holds its letter; nothing applied");
        return false;
    }
    const std::size_t p = wrong[drawIndex(wrong.size())];
    const char letter = answer[p];
    Key* occupant = nullptr;
    Key* misplaced = nullptr;
    for (std::size_t k = keys.size(); k-- > 0;) {
        Key* key = keys[k];
        if (key->getSlot() == slots[p].get()) occupant = key;
        if (misplaced || !key->isMoved() || key->getLetter() != std::string(1, letter)) continue;
        for (std::size_t q = 0; q < slots.size() && q < answer.size(); ++q) {
            if (slots[q].get() == key->getSlot() && answer[q] != letter) misplaced = key;
        }
    }
    Key* key = freeKeyFor(letter, true);
    if (!key) key = misplaced;
    if (!key) {
        ENG_LOGI(kTag, "expose: no key carries the letter of slot %zu; nothing applied", p);
        return false;
    }
    if (occupant) occupant->resetPosition(true);
    // A key taken from another slot goes home at once, so its flight to slot p starts clean.
    if (key->isMoved()) key->resetPosition(false);
    key->moveTo(slots[p]);
    exposedSlot = p;
    return true;
}

void GameScene::removeLetters(bool payWithCoins) {
    if (!readyToApply(payWithCoins ? kRemovePrice : 0)) return;
    int hidden = 0;
    for (const auto& key : keys) {
        if (key->isMoved() || !key->isVisible()) continue;
        const std::string letter = key->getLetter();
        if (letter.empty() || answer.find(letter) != std::string::npos) continue;
        key->setVisible(false);
        ++hidden;
    }
    if (hidden == 0) {
        ENG_LOGI(kTag, "remove letters: no free key carries a letter outside the answer; nothing charged");
        return;
    }
    if (payWithCoins) game->setCoins(game->getCoins() - kRemovePrice, false);
    PaidHints::setRemoved(game->getIndex());
    game->commitStore();
    hintApplied(kRemoveSound, kRemoveAchievement, "Remove");
}

void GameScene::solveIt() {
    if (!readyToApply(kSolvePrice)) return;
    for (const auto& key : keys) {
        if (key->isMoved()) key->resetPosition(false);
    }
    for (std::size_t f = 0; f < slots.size() && f < answer.size(); ++f) {
        if (Key* key = freeKeyFor(answer[f], false)) key->moveTo(slots[f]);
    }
    // Saved as every letter exposed: a session ended before the puzzle completes finds it solved again.
    game->setCoins(game->getCoins() - kSolvePrice, false);
    for (std::size_t f = 0; f < slots.size() && f < answer.size(); ++f)
        PaidHints::addExposed(game->getIndex(), f);
    game->commitStore();
    hintApplied(nullptr, kSolveAchievement, "Solve");
}

void GameScene::restorePaidHints() {
    const PaidHints::Record record = PaidHints::load(game->getIndex(), std::min(slots.size(), answer.size()));
    if (record.empty()) return;
    hintUsed = true;
    if (record.removed) {
        for (const auto& key : keys) {
            const std::string letter = key->getLetter();
            if (!letter.empty() && answer.find(letter) == std::string::npos) key->setVisible(false);
        }
    }
    for (std::size_t p : record.exposed) {
        if (Key* key = freeKeyFor(answer[p], true)) key->moveTo(slots[p]);
    }
    ENG_LOGI(kTag, "puzzle %d: %zu exposed letters%s restored", game->getIndex() + 1, record.exposed.size(),
             record.removed ? " and the removed letters" : "");
}
