/*
 * Looks up the screen under test, its nodes and the data settings dialog by walking the running
 * scene, and taps what it finds. The lookups build on screenLayer(), or search by name or text.
 * They keep nothing between calls, so a pointer got before a tap may belong to a page that is
 * gone. A lookup that misses gives null or an empty class name. The tap helpers record a fatal
 * failure instead, but that returns only from the helper and the calling test runs on.
 */
#include "tests/privacy/PrivacyFixture.h"

#include "engine/core/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "engine/scene/NineSliceSprite.h"
#include "engine/scene/Scene.h"
#include "game/core/GameServices.h"
#include "game/framework/ZLayer.h"
#include "game/privacy/DataSettingsDialog.h"
#include "game/privacy/PrivacyScene.h"

PrivacyScene* PrivacyFixture::openPrivacy(bool consentPage) {
    runScene(PrivacyScene::createScene(consentPage));
    // Read back from the running scene, so the caller gets null if another screen ended up on top.
    return privacy();
}

eng::Node* PrivacyFixture::screenLayer() const {
    eng::Scene* scene = runningScene();
    if (!scene || scene->getChildren().empty()) return nullptr;
    return scene->getChildren().front();
}

PrivacyScene* PrivacyFixture::privacy() const {
    return dynamic_cast<PrivacyScene*>(screenLayer());
}

std::string PrivacyFixture::screenClass() const {
    eng::Node* layer = screenLayer();
    return layer ? layer->getDescription() : "";
}

eng::Node* PrivacyFixture::named(const std::string& name) const {
    return findNode([&](eng::Node* n) { return n->getName() == name; });
}

eng::Label* PrivacyFixture::labelWithText(const std::string& text) const {
    // The predicate has already matched on the type, so the static cast holds, and a null result
    // stays null.
    return static_cast<eng::Label*>(findNode([&](eng::Node* n) {
        auto* label = dynamic_cast<eng::Label*>(n);
        return label && label->getString() == text;
    }));
}

void PrivacyFixture::tapNamed(const std::string& name) {
    eng::Node* node = named(name);
    ASSERT_TRUE(node) << "no node named " << name;
    ASSERT_TRUE(tapNode(node));
    frames(1);
}

DataSettingsDialog* PrivacyFixture::dataSettings() const {
    auto* layer = dynamic_cast<ZLayer*>(screenLayer());
    if (!layer) return nullptr;
    for (eng::Node* child : layer->getDialogHost()->getChildren())
        if (auto* dialog = dynamic_cast<DataSettingsDialog*>(child)) return dialog;
    return nullptr;
}

DataSettingsDialog* PrivacyFixture::openDataSettings() {
    GameServices::get().sendCustomEvent("EVENT_DATA_SETTINGS");
    advance(0.3);
    return dataSettings();
}

void PrivacyFixture::tapDialogButton(int tag) {
    DataSettingsDialog* dialog = dataSettings();
    ASSERT_TRUE(dialog);
    eng::Node* button = dialog->getPanel()->getChildByTag(tag);
    ASSERT_TRUE(button);
    ASSERT_TRUE(tapNode(button));
    frames(1);
}

bool PrivacyFixture::onHome() const {
    return screenClass() == "HomeScene";
}
