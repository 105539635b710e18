#pragma once
// Small screens and dialogs that record what the framework reports to them.
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/scene/Layer.h"
#include "engine/scene/NineSliceSprite.h"
#include "engine/scene/Scene.h"
#include "game/framework/ZDialog.h"
#include "game/framework/ZLayer.h"

class ProbeScreen : public ZLayer {
public:
    // A scene holding a new screen named "z_layer", as the real screens build theirs.
    static eng::Scene* createScene(ProbeScreen** screen) {
        auto* scene = eng::Scene::create();
        auto* layer = eng::createWithInit<ProbeScreen>();
        layer->setName("z_layer");
        scene->addChild(layer);
        if (screen) *screen = layer;
        return scene;
    }

    // A plain node of the given box (centre, size) appended to the clickables.
    eng::Node* addButton(int tag, eng::Vec2 centre, eng::Size size, int z = 0, eng::Node* parent = nullptr) {
        auto* node = eng::Node::create();
        node->setTag(tag);
        node->setContentSize(size);
        node->setAnchorPoint({0.5f, 0.5f});
        node->setPosition(centre);
        (parent ? parent : this)->addChild(node, z);
        clickables.push_back(node);
        return node;
    }
    eng::Node* pressed() const { return pressedNode; }
    eng::Node* target() const { return listenerTarget; }

    void onClick(eng::Node* node) override { clicks.push_back(node->getTag()); }
    void onNewCustomEvent(std::string name) override { events.push_back(name); }
    void onBackButtonPressed() override { ++backs; }

    std::vector<int> clicks;
    std::vector<std::string> events;
    int backs = 0;
};

class ProbeDialog : public ZDialog {
public:
    static constexpr int kButtonTag = 7;
    // The button's centre in panel coordinates.
    static constexpr eng::Vec2 kButtonCentre{410, 200};

    static ProbeDialog* createDialog(eng::LayerColor* host) { return createOn<ProbeDialog>(host); }
    bool init(eng::LayerColor* host) {
        if (!ZDialog::init(host)) return false;
        auto* button = eng::Node::create();
        button->setTag(kButtonTag);
        button->setContentSize({200, 100});
        button->setAnchorPoint({0.5f, 0.5f});
        button->setPosition(kButtonCentre);
        panel->addChild(button);
        clickables.push_back(button);
        return true;
    }
    eng::Node* button() const { return clickables.front(); }
    ~ProbeDialog() override {
        if (s_clicking == this) s_destroyedWhileClicking = true;
    }

    // Runs before the click is recorded, so the probe touches itself after whatever the action did.
    void onClick(eng::Node* node) override {
        s_clicking = this;
        if (whenClicked) whenClicked();
        clicks.push_back(node->getTag());
        s_clicking = nullptr;
    }
    void onNewCustomEvent(std::string name) override { events.push_back(name); }
    void onDialogDidHide() override {
        ++didHide;
        attachedAtDidHide = getParent() != nullptr;
    }
    void dismiss() override {
        ++dismissals;
        hide();
    }

    std::vector<int> clicks;
    std::vector<std::string> events;
    int didHide = 0;
    int dismissals = 0;
    bool attachedAtDidHide = false;
    std::function<void()> whenClicked;
    // A probe destroyed from inside its own onClick (which then goes on to use itself).
    static inline const ProbeDialog* s_clicking = nullptr;
    static inline bool s_destroyedWhileClicking = false;
};
