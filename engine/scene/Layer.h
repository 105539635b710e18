#pragma once
#include "engine/scene/Node.h"

namespace eng {

// A full-screen container, positioned by its lower-left corner.
class Layer : public Node {
public:
    Layer() = default;
    static Layer* create();
    bool init() override;
    std::string getDescription() const override { return "Layer"; }
};

// A layer filled with one colour. Its colour and opacity are its fill's own and do not cascade to its
// children: a dark, half-transparent layer under a dialog darkens the screen, not the dialog.
class LayerColor : public Layer {
public:
    LayerColor() = default;
    // Visible-area sized.
    static LayerColor* create(const Color4B& color = Color4B(0, 0, 0, 0));
    static LayerColor* create(const Color4B& color, float width, float height);
    bool init() override;
    bool initWithColor(const Color4B& color, float width, float height);
    std::string getDescription() const override { return "LayerColor"; }
    // Submits the content rectangle as two triangles.
    void draw(Renderer& renderer, const AffineTransform& world, uint8_t displayedOpacity) override;
};

}  // namespace eng
