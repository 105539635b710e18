/*
 * Draws the running scene once, in the constructor; the later calls read that same picture, so
 * changes to the scene need a new object.
 */
#include "tests/support/Shots.h"

#include "engine/backend/sdl/OffscreenRenderer.h"
#include "engine/core/Director.h"
#include "engine/scene/Scene.h"

DrawnScreen::DrawnScreen(eng::Size frame)
    : m_renderer(std::make_unique<eng::OffscreenRenderer>(static_cast<int>(frame.width),
                                                          static_cast<int>(frame.height))) {
    eng::Director* director = eng::Director::getInstance();
    // Stored even when the renderer is not valid, in which case nothing is drawn.
    m_design = director->getVisibleSize();
    if (m_renderer->valid()) m_renderer->renderNode(director->getRunningScene(), m_design);
}

// Defined here because unique_ptr needs the full OffscreenRenderer type to delete it.
DrawnScreen::~DrawnScreen() = default;

bool DrawnScreen::valid() const {
    return m_renderer->valid();
}

int DrawnScreen::width() const {
    return m_renderer->width();
}

eng::Color4B DrawnScreen::pixelAtDesign(const eng::Vec2& point, const eng::Size& design) const {
    return m_renderer->pixelAtDesign(point, design);
}
