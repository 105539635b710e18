#pragma once
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/scene/Node.h"

// The tappable nodes of a screen or menu that does its own hit testing, in hit-test order, each held
// with one reference. The nodes share one parent; points are given in that parent's coordinates, and
// the first node whose bounding box contains the point wins, whatever the drawing order.
class HitList {
public:
    void add(eng::Node* node);
    // The first node containing `point`, or null.
    eng::Node* pick(const eng::Vec2& point) const;
    // True when `node` is set and its bounding box contains `point`.
    static bool contains(const eng::Node* node, const eng::Vec2& point);

    const std::vector<eng::RefPtr<eng::Node>>& nodes() const { return m_nodes; }
    std::size_t size() const { return m_nodes.size(); }

private:
    std::vector<eng::RefPtr<eng::Node>> m_nodes;
};
