/*
 * Finds the puzzle screen in the running scene and drives it through its keys. Key lookup and
 * event watching call screen() anew, so no screen pointer is kept across a scene change.
 */
#include "tests/support/PuzzleFixture.h"

#include <algorithm>

#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListenerCustom.h"
#include "engine/resource/TextureCache.h"
#include "engine/scene/Scene.h"
#include "game/play/GameScene.h"
#include "game/play/Key.h"

GameScene* PuzzleFixture::screen() const {
    eng::Scene* scene = runningScene();
    // The cast also gives null when no child has that name or it is another type.
    return scene ? dynamic_cast<GameScene*>(scene->getChildByName("z_layer")) : nullptr;
}

Key* PuzzleFixture::freeKey(char letter) const {
    GameScene* s = screen();
    if (!s) return nullptr;
    for (const auto& key : s->getKeys()) {
        if (key->isVisible() && !key->isMoved() && key->getLetter() == std::string(1, letter))
            return key.get();
    }
    return nullptr;
}

bool PuzzleFixture::typeLetters(const std::string& letters) {
    for (char c : letters) {
        // Looked up again for each letter, since a tap may move a key: "AA" needs two free A keys.
        // On failure the earlier taps stay done.
        Key* key = freeKey(c);
        if (!key || !tapNode(key)) return false;
    }
    return true;
}

void PuzzleFixture::watchEvents() {
    events.clear();
    GameScene* s = screen();
    ASSERT_TRUE(s);
    auto* probe = eng::Node::create();
    s->addChild(probe);
    // The callback holds this fixture and copies each string, so events stays valid after the
    // dispatch.
    auto* listener = eng::EventListenerCustom::create("ZAK_CUSTOM_EVENT", [this](eng::EventCustom* e) {
        events.push_back(*static_cast<const std::string*>(e->getUserData()));
    });
    eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener,
                                                                                               probe);
}

std::vector<std::string> PuzzleFixture::cachedPictures() {
    std::vector<std::string> out;
    for (const std::string& k : eng::TextureCache::getInstance()->getCachedKeys()) {
        // Searching back from position 0 can match only at the start, making this a prefix test.
        if (k.rfind("images/", 0) == 0) out.push_back(k);
    }
    std::sort(out.begin(), out.end());
    return out;
}
