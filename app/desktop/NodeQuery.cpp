/*
 * Selects scene nodes by a text filter and writes nodes out as JSON. parse turns the filter into
 * optional fields, matches tests a node against the fields that are set, and findAll walks a tree
 * with matches. The static readers (worldBox, isShown, textOf, imageOf) serve both matches and
 * write, so a value seen in the JSON can be used in a filter. Nothing here changes a node.
 */
#include "app/desktop/NodeQuery.h"

#include <cxxabi.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "app/desktop/JsonLine.h"
#include "engine/scene/Label.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"

// Starts from a blank query, so reuse carries nothing over. After a failure the pairs before the
// bad one stay set: "name=a,tag=x" returns false with the name still "a". A repeated key keeps its
// last value.
bool NodeQuery::parse(const std::string& filter, std::string& error) {
    *this = NodeQuery();
    if (filter.empty()) {
        error = "empty filter";
        return false;
    }
    std::size_t start = 0;
    // The <= lets a trailing comma be seen: in "name=a," the comma is at 6, start becomes 7, the
    // size, and the empty pair is refused.
    while (start <= filter.size()) {
        auto comma = filter.find(',', start);
        std::string pair =
            filter.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        // Splits at the first '=', so "text=a=b" looks for the text "a=b". A comma always ends the
        // pair and cannot be part of a value.
        auto eq = pair.find('=');
        if (eq == std::string::npos || eq == 0) {
            error = "bad filter pair '" + pair + "' (expected key=value)";
            return false;
        }
        std::string key = pair.substr(0, eq), value = pair.substr(eq + 1);
        if (key == "name") {
            m_name = value;
        } else if (key == "type") {
            m_type = value;
        } else if (key == "text") {
            m_text = value;
        } else if (key == "image") {
            m_image = value;
        } else if (key == "tag") {
            int tag = 0;
            // from_chars stops at the first character that does not fit, so the end is compared
            // too: "12x" parses 12 but is refused. A number too large for int comes back as an
            // error in ec.
            auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), tag);
            if (value.empty() || ec != std::errc() || end != value.data() + value.size()) {
                error = "bad tag '" + value + "' (expected an integer)";
                return false;
            }
            m_tag = tag;
        } else if (key == "visible") {
            if (value != "true" && value != "false") {
                error = "bad visible '" + value + "' (expected true or false)";
                return false;
            }
            m_visible = value == "true";
        } else {
            error = "unknown filter key '" + key + "' (use name, tag, type, text, image, visible)";
            return false;
        }
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return true;
}

// An unset field is skipped, so a query with no fields set matches any node. "text=" is set but
// empty and matches nodes whose textOf is "", which includes nodes that are not labels.
bool NodeQuery::matches(const eng::Node* node) const {
    if (m_name && node->getName() != *m_name) return false;
    if (m_tag && node->getTag() != *m_tag) return false;
    if (m_type && node->getDescription() != *m_type) return false;
    if (m_text && textOf(node) != *m_text) return false;
    if (m_image && imageOf(node) != *m_image) return false;
    if (m_visible && isShown(node) != *m_visible) return false;
    return true;
}

std::vector<eng::Node*> NodeQuery::findAll(eng::Node* root) const {
    std::vector<eng::Node*> found;
    if (!root) return found;
    // Iterative so that a deep tree cannot exhaust the stack.
    std::vector<eng::Node*> stack{root};
    while (!stack.empty()) {
        eng::Node* n = stack.back();
        stack.pop_back();
        if (matches(n)) found.push_back(n);
        const auto& children = n->getChildren();
        // Pushed last to first, so the first child is popped next and the result keeps child
        // order.
        for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(*it);
    }
    return found;
}

eng::Rect NodeQuery::worldBox(const eng::Node* node) {
    const eng::Size& s = node->getContentSize();
    return node->getNodeToWorldTransform().applyToRect(eng::Rect(0, 0, s.width, s.height));
}

bool NodeQuery::isShown(const eng::Node* node) {
    for (const eng::Node* n = node; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}

// The cast also accepts classes derived from Label.
std::string NodeQuery::textOf(const eng::Node* node) {
    if (auto* label = dynamic_cast<const eng::Label*>(node)) return label->getString();
    return "";
}

std::string NodeQuery::imageOf(const eng::Node* node) {
    if (auto* sprite = dynamic_cast<const eng::Sprite*>(node)) return sprite->getImageName();
    return "";
}

// Calls itself once per tree level when children are wanted. Position and size come from the world
// box, and "visible" takes the ancestors into account, so a visible child of a hidden parent is
// written as false.
void NodeQuery::write(JsonLine& out, const eng::Node* node, bool withChildren) {
    eng::Rect box = worldBox(node);
    const eng::Color3B& c = node->getDisplayedColor();
    out.beginObject()
        .field("type", node->getDescription())
        .field("name", node->getName())
        .field("tag", node->getTag())
        .field("x", box.origin.x)
        .field("y", box.origin.y)
        .field("w", box.size.width)
        .field("h", box.size.height)
        .field("visible", isShown(node))
        .field("opacity", static_cast<int>(node->getDisplayedOpacity()));
    out.key("color").beginArray().value(int(c.r)).value(int(c.g)).value(int(c.b)).endArray();
    out.field("z", node->getLocalZOrder()).field("text", textOf(node)).field("image", imageOf(node));
    if (withChildren) {
        out.key("children").beginArray();
        for (const eng::Node* child : node->getChildren()) write(out, child, true);
        out.endArray();
    }
    out.endObject();
}

std::string NodeQuery::className(const eng::Node* node) {
    const char* mangled = typeid(*node).name();
    int status = 0;
    // __cxa_demangle returns memory from malloc, hence std::free as the deleter. When it fails,
    // the mangled name is used.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                     std::free);
    std::string name = status == 0 && demangled ? demangled.get() : mangled;
    auto colons = name.rfind("::");
    return colons == std::string::npos ? name : name.substr(colons + 2);
}
