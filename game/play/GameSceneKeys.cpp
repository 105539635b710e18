// The puzzle screen from the keyboard: letters, Backspace, Enter and the hint digits stand in for taps
// on the keys, the completion overlay's and the award's continue, and the hint buttons. Escape stays
// the back key of the base layer.
#include <string>

#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/scene/Layer.h"
#include "game/core/GameServices.h"
#include "game/play/GameScene.h"
#include "game/play/Key.h"
#include "game/play/PlayLinks.h"

namespace {
constexpr const char* kClickSound = "sounds/Click.mp3";
}  // namespace

void GameScene::addKeyboardListener() {
    auto* keyboard = eng::EventListenerKeyboard::create();
    keyboard->onKeyPressed = [this](eng::KeyCode code, eng::Event*) { onKeyPressed(code); };
    // Bound to the layer, so the base layer's removal of its listeners on exit takes this one too.
    eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keyboard,
                                                                                               this);
}

Key* GameScene::lastPlacedKey() const {
    // Every placement raises the key above all before it, so the placed key on top went last.
    Key* last = nullptr;
    for (const auto& key : keys)
        if (key->isMoved() && (!last || key->getLocalZOrder() > last->getLocalZOrder())) last = key.get();
    return last;
}

void GameScene::onKeyPressed(eng::KeyCode code) {
    // A dialog (or the picture preview, which the dialog host shows) or the side menu takes the screen:
    // nothing under it can be tapped, so no key reaches it either.
    if (!dialogHost->getChildren().empty() || rootLayer->getChildByTag(PlayLinks::kSideMenuTag)) return;
    if (code == eng::KeyCode::Enter) {
        if (completionOverlay) {
            eng::Node* cont = completionOverlay->getChildByTag(kContinueTag);
            // As a tap: only once the button has faded in.
            if (cont && cont->getOpacity() == 255) {
                GameServices::get().playSound(kClickSound);
                next();
            }
        } else if (levelUpLayer) {
            // The award's continue, once it has started to grow in (before, a tap cannot hit it either).
            eng::Node* cont = levelUpLayer->getChildByName(kContinueName);
            if (cont && cont->getScale() > 0) leaveLevelUpScreen();
        }
        return;
    }
    // Everything else is play on the board, which the completion overlay and the level-up screen hide.
    if (completionOverlay || levelUpLayer || imagePreview) return;
    if (const char letter = eng::letterOfKeyCode(code)) {
        // The leftmost free key carrying the letter, as a tap on it.
        if (Key* key = freeKeyFor(letter, false)) onClick(key);
        return;
    }
    if (code == eng::KeyCode::Backspace) {
        if (Key* key = lastPlacedKey()) onClick(key);
        return;
    }
    static constexpr int kHintTags[] = {kExposeTag, kRemoveTag, kSolveTag};
    const int digit = eng::digitOfKeyCode(code);
    if (digit >= 1 && digit <= 3) {
        for (const auto& button : hintButtons) {
            if (button->getTag() == kHintTags[digit - 1]) {
                onClick(button);
                return;
            }
        }
    }
}
