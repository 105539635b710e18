// The puzzle screen's touches, taps and events: letter entry and the answer check.
#include "game/core/GameEvents.h"
#include "game/play/GameScene.h"

#include "engine/core/EventDispatcher.h"
#include "engine/platform/Log.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Sprite.h"
#include "game/core/ZGame.h"
#include "game/framework/ZDialog.h"
#include "game/framework/ZLabel.h"
#include "game/host/HostCalls.h"
#include "game/play/Key.h"
#include "game/play/PlayLinks.h"

namespace {

constexpr const char* kLetterAddSound = "sounds/Letter_Add.mp3";
constexpr const char* kLetterRemoveSound = "sounds/Letter_Remove.mp3";
constexpr const char* kIncorrectSound = "sounds/Incorrect.mp3";

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Touches, taps and events

bool GameScene::onExtraTouchBegan(eng::Touch* touch) {
    if (imagePreview || completionOverlay) return true;
    const eng::Vec2 p = board->convertToNodeSpace(touch->getLocation());
    // A key flying to its slot passes over the keys still at home: a quick typist's next tap is meant
    // for the key at home under it. Keys at home are hit first, then keys on (or on their way to) a slot.
    for (bool placed : {false, true}) {
        for (const auto& key : keys) {
            if (key->isMoved() == placed && key->isVisible() && key->getBoundingBox().containsPoint(p)) {
                pressedNode = key.get();
                return true;
            }
        }
    }
    for (const auto& b : hintButtons) {
        if (b->getBoundingBox().containsPoint(p)) {
            pressedNode = b.get();
            return true;
        }
    }
    for (const auto& pic : pictures) {
        if (pic->getBoundingBox().containsPoint(p)) {
            pressedNode = pic.get();
            return true;
        }
    }
    pressedNode.reset();
    return false;
}

void GameScene::onExtraTouchEnded(eng::Touch* touch) {
    if (imagePreview) {
        showOrHideImagePreview(false, nullptr);
        return;
    }
    if (completionOverlay) {
        onOverlayTouchEnded(touch->getLocation());
        return;
    }
    // Sliding off the node before lifting the finger cancels the tap.
    if (pressedNode &&
        pressedNode->getBoundingBox().containsPoint(board->convertToNodeSpace(touch->getLocation()))) {
        eng::RefPtr<eng::Node> node = pressedNode;  // alive through the handler
        onClick(node);
    } else {
        pressedNode.reset();
    }
}

void GameScene::openDialog(const PlayLinks::DialogFactory& factory) {
    // A link never installed logs its name and opens nothing.
    if (ZDialog* dialog = factory(dialogHost)) dialog->show();
}

void GameScene::onClick(eng::Node* node) {
    if (levelUpLayer) return;
    switch (node->getTag()) {
        case kBackTag:
            goToHomeScene();
            break;
        case kMenuTag:
            PlayLinks::get().openSideMenu(rootLayer);
            break;
        case kCoinsTag: {
            // The base layer owns the coin store's factory and opens it on this screen's dialog host when
            // its event arrives.
            const std::string event = events::kShowStoreDialog;
            game->sendCustomEvent(event);
            break;
        }
        case kExposeTag:
            openDialog(PlayLinks::get().exposeDialog);
            break;
        case kRemoveTag:
            openDialog(PlayLinks::get().removeDialog);
            break;
        case kSolveTag:
            openDialog(PlayLinks::get().solveDialog);
            break;
        case kKeyTag:
            if (auto* key = dynamic_cast<Key*>(node)) letterEntry(key);
            break;
        case kPictureTag:
            if (auto* holder = dynamic_cast<eng::Sprite*>(node))
                showOrHideImagePreview(true, holder->getTexture());
            break;
        default:
            break;
    }
}

// A placed key goes back home; a free one takes the first slot with an empty name. With slots
// named "C", "" and "T" the key flies to index 1. When the row is full, the tap does nothing and
// plays no sound.
void GameScene::letterEntry(Key* key) {
    if (key->isMoved()) {
        key->resetPosition(true);
        game->playSound(kLetterRemoveSound);
        return;
    }
    for (const auto& slot : slots) {
        if (!slot->getName().empty()) continue;
        key->moveTo(slot);
        game->playSound(kLetterAddSound);
        PCHapticFeedback(1);
        return;
    }
}

void GameScene::onNewCustomEvent(std::string name) {
    if (name == events::kCheckKeyStatus) {
        checkAnswer();
    } else if (name == events::kCoinsUpdated) {
        coinLabel->setString(std::string(1, ' ').append(std::to_string(game->getCoins())));
    } else if (name == events::kExposeCoins || name == events::kExposeVideo || name == events::kRemoveCoins ||
               name == events::kRemoveVideo || name == events::kSolveCoins) {
        scheduleHintFor(name);
    } else if (name == events::k10Coins) {
        onVideoBonusEvent();
    } else if (name == events::kRollAgain) {
        onRollAgainEvent();
    }
}

void GameScene::checkAnswer() {
    // Once solved, the board waits for next(); a stray check must not complete it twice.
    if (completionOverlay || levelUpLayer || advancePending) return;
    std::string typed;
    // An empty slot adds nothing, so a row with a gap gives a shorter string, "CT" against "CAT",
    // and counts as wrong.
    for (const auto& slot : slots) typed += slot->getName();
    if (typed == answer) {
        showYouAreCorrect();
        return;
    }
    for (const auto& key : keys) {
        if (key->isMoved()) key->animateWrong();
    }
    game->playSound(kIncorrectSound);
    PCHapticFeedback(2);
}
