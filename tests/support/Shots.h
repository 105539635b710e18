#pragma once
#include <memory>

#include "engine/base/Geometry.h"

namespace eng {
class OffscreenRenderer;
}

// The running scene drawn offscreen at `frame` pixels, for checking what a player would see in design
// points. Check valid() first.
class DrawnScreen {
public:
    explicit DrawnScreen(eng::Size frame);
    ~DrawnScreen();

    bool valid() const;
    int width() const;
    // The visible design size the scene was drawn at.
    const eng::Size& design() const { return m_design; }
    eng::Color4B pixelAtDesign(const eng::Vec2& point, const eng::Size& design) const;

private:
    std::unique_ptr<eng::OffscreenRenderer> m_renderer;
    eng::Size m_design;
};
