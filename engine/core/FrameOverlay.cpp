#include "engine/core/FrameOverlay.h"

#include <algorithm>
#include <vector>

namespace eng {

namespace {
std::vector<FrameOverlay*>& registry() {
    static std::vector<FrameOverlay*> overlays;
    return overlays;
}
}  // namespace

FrameOverlay::FrameOverlay() {
    registry().push_back(this);
}

FrameOverlay::~FrameOverlay() {
    std::erase(registry(), this);
}

void FrameOverlay::drawAll(Renderer& renderer) {
    // A copy, checked against the live list before each draw: drawing may create or destroy overlays.
    std::vector<FrameOverlay*> snapshot = registry();
    std::stable_sort(snapshot.begin(), snapshot.end(), [](const FrameOverlay* a, const FrameOverlay* b) {
        return a->overlayLayer() < b->overlayLayer();
    });
    for (FrameOverlay* o : snapshot) {
        const auto& live = registry();
        if (std::find(live.begin(), live.end(), o) != live.end()) o->drawOverlay(renderer);
    }
}

}  // namespace eng
