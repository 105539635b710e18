#pragma once
#include <optional>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"

namespace eng {
class Node;
}
class JsonLine;

// What the automation driver reads off a node, and the FILTER of `find` / `tapnode`:
// key=value pairs joined by ",", each of name, tag, type, text, image, visible; all must match exactly.
class NodeQuery {
public:
    // Parses a filter; false with a reason when a pair is malformed or its key unknown.
    bool parse(const std::string& filter, std::string& error);
    bool matches(const eng::Node* node) const;
    // Every matching node under (and including) `root`, depth first in child order.
    std::vector<eng::Node*> findAll(eng::Node* root) const;

    // The node's axis-aligned box in world (design) coordinates.
    static eng::Rect worldBox(const eng::Node* node);
    // The node and every ancestor are visible.
    static bool isShown(const eng::Node* node);
    // The text of a label, "" for other nodes.
    static std::string textOf(const eng::Node* node);
    // The sprite frame name or texture path of a sprite, "" for other nodes.
    static std::string imageOf(const eng::Node* node);
    // The node as a JSON object (type, name, tag, x, y, w, h, visible, opacity, color, z, text, image),
    // with its children nested when `withChildren`.
    static void write(JsonLine& out, const eng::Node* node, bool withChildren);
    // The C++ class of a node without namespace, e.g. "GameScene".
    static std::string className(const eng::Node* node);

private:
    std::optional<std::string> m_name, m_type, m_text, m_image;
    std::optional<int> m_tag;
    std::optional<bool> m_visible;
};
