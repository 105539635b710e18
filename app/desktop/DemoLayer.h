#pragma once
#include <string>

#include "engine/scene/Layer.h"

namespace eng {
class Label;
class Scene;
}  // namespace eng

// The engine demo the executable shows until the game's own first screen runs: sprites plain, rotated,
// scaled, tinted and half-transparent, a nine-slice panel, labels in both Roboto faces, a spinning
// sprite and a button that counts taps (what the end-to-end tests tap).
class DemoLayer : public eng::Layer {
public:
    // A scene holding the demo layer, sized to the current design resolution.
    static eng::Scene* createScene();
    static DemoLayer* create();
    bool init() override;

    int getTapCount() const { return m_taps; }

    // The directory of the demo's pictures, added to the asset roots by whoever runs the demo.
    static std::string picturesDir();
    // A font name FileUtils can find: the assets' "ttf/<file>", else the system's Roboto package.
    static std::string fontName(const std::string& file);

private:
    int m_taps = 0;
    eng::Label* m_counter = nullptr;
};
