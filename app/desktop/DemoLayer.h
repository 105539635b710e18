#pragma once
#include "engine/scene/Layer.h"

namespace eng {
class Label;
class Scene;
}  // namespace eng

// The engine demo the executable shows until the game's own first screen runs: sprites plain, rotated,
// scaled, tinted and half-transparent, a nine-slice panel, labels in both Roboto faces, a spinning
// sprite, a button that counts taps (what the end-to-end tests tap) and one that opens a web page.
class DemoLayer : public eng::Layer {
public:
    // A scene holding the demo layer, sized to the current design resolution.
    static eng::Scene* createScene();
    static DemoLayer* create();
    bool init() override;

    int getTapCount() const { return m_taps; }

private:
    int m_taps = 0;
    eng::Label* m_counter = nullptr;
};
