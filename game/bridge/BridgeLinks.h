#pragma once
#include "game/core/Link.h"

namespace eng {
class Node;
}

// What the host callbacks hand to the floors above: pushing the terms screen over the running one
// (installed by the privacy floor), and laying the banner bar on a screen's "z_layer" child (installed
// by the screen framework; false when the node is not a screen layer).
struct BridgeLinks {
    Link<void()> termsScreen{"terms screen"};
    Link<bool(eng::Node* zLayer, int passThrough, int barHeight)> bannerBar{"banner bar handler"};

    static BridgeLinks& get();
};
