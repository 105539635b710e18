/*
 * Sizes a layer to the Director's visible area and, for a colour fill, draws that area as one
 * rectangle. Each way of making a fill ends in initWithColor, which splits the colour into the
 * node's own colour and opacity. Later setColor and setOpacity calls therefore change the fill
 * itself, and draw picks up the displayed values.
 */
#include "engine/scene/Layer.h"

#include "engine/core/Director.h"
#include "engine/core/Renderer.h"

namespace eng {

Layer* Layer::create() {
    return createWithInit<Layer>();
}

bool Layer::init() {
    if (!Node::init()) return false;
    // While the anchor is ignored, Node's transform has no anchor offset, so the layer also scales
    // and rotates about its lower-left corner; the centre anchor counts only once this flag is
    // cleared.
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint({0.5f, 0.5f});
    setContentSize(Director::getInstance()->getVisibleSize());
    return true;
}

LayerColor* LayerColor::create(const Color4B& color) {
    const Size s = Director::getInstance()->getVisibleSize();
    return create(color, s.width, s.height);
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
    auto* layer = new LayerColor();
    if (!layer->initWithColor(color, width, height)) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool LayerColor::init() {
    const Size s = Director::getInstance()->getVisibleSize();
    return initWithColor(Color4B(0, 0, 0, 0), s.width, s.height);
}

bool LayerColor::initWithColor(const Color4B& color, float width, float height) {
    if (!Layer::init()) return false;
    // Must follow Layer::init, which has just set the visible size.
    setContentSize({width, height});
    setCascadeOpacityEnabled(false);
    setCascadeColorEnabled(false);
    setColor({color.r, color.g, color.b});
    setOpacity(color.a);
    return true;
}

void LayerColor::draw(Renderer& renderer, const AffineTransform& world, uint8_t displayedOpacity) {
    if (displayedOpacity == 0) return;
    const Size& s = getContentSize();
    const Color4B c(getDisplayedColor(), displayedOpacity);
    const Vertex v[4] = {{world.apply({0, 0}), c, {0, 0}},
                         {world.apply({s.width, 0}), c, {1, 0}},
                         {world.apply({0, s.height}), c, {0, 1}},
                         {world.apply({s.width, s.height}), c, {1, 1}}};
    // Corners run lower-left, lower-right, upper-left, upper-right; both triangles share the
    // diagonal 1-2 and wind the same way.
    static constexpr int kIndices[6] = {0, 1, 2, 2, 1, 3};
    renderer.drawTriangles(nullptr, v, 4, kIndices, 6);
}

}  // namespace eng
