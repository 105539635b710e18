/*
 * Searches linearly in insertion order, so where boxes overlap the node added first takes the tap;
 * null nodes are dropped on add.
 */
#include "game/framework/HitList.h"

void HitList::add(eng::Node* node) {
    if (node) m_nodes.emplace_back(node);
}

eng::Node* HitList::pick(const eng::Vec2& point) const {
    for (const auto& node : m_nodes) {
        if (contains(node, point)) return node;
    }
    return nullptr;
}

bool HitList::contains(const eng::Node* node, const eng::Vec2& point) {
    return node && node->getBoundingBox().containsPoint(point);
}
