#pragma once

namespace eng {
class LayerColor;
class Node;
}  // namespace eng

// The backdrop the puzzle screen and the closing screen share: the background picture stretched up to
// the white top bar, and the bar itself with its drop shadow, across the 800-point content. `height` is
// the content's height, `barHeight` the bar's (already scaled). Returns the bar, for its buttons.
eng::LayerColor* addBackdropAndTopBar(eng::Node* parent, float height, float barHeight);
