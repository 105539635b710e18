#pragma once
#include <cstdint>

#include "engine/base/Ref.h"

namespace eng {

class Node;

// Base of every listener. A listener is registered once, either bound to a node (scene-graph priority:
// it hears only while that node is in the running scene) or with a fixed non-zero priority, optionally
// owned by a node (then it also hears only while the owner is in the running scene).
class EventListener : public Ref {
public:
    enum class Type { TouchOneByOne, Keyboard, Custom };
    Type getType() const { return m_type; }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool isEnabled() const { return m_enabled; }
    bool isRegistered() const { return m_registered; }
    // The node for scene-graph listeners, the owner (or null) for fixed ones.
    Node* getAssociatedNode() const { return m_node; }
    // 0 for scene-graph listeners.
    int getFixedPriority() const { return m_fixedPriority; }

protected:
    explicit EventListener(Type type) : m_type(type) {}

private:
    friend class EventDispatcher;
    Type m_type;
    bool m_enabled = true;
    bool m_registered = false;
    Node* m_node = nullptr;
    int m_fixedPriority = 0;
    uint64_t m_serial = 0;
};

}  // namespace eng
