#pragma once

namespace eng {

class Node;

// What a listener receives with each delivery. Lives on the dispatcher's stack for one dispatch.
class Event {
public:
    enum class Type { Touch, Keyboard, Custom };
    explicit Event(Type type) : m_type(type) {}
    virtual ~Event() = default;
    Type getType() const { return m_type; }
    // No listener after the current one hears this event.
    void stopPropagation() { m_stopped = true; }
    bool isStopped() const { return m_stopped; }
    // The node the current listener is bound to (null for fixed-priority listeners without an owner).
    Node* getCurrentTarget() const { return m_currentTarget; }
    void setCurrentTarget(Node* node) { m_currentTarget = node; }

private:
    Type m_type;
    bool m_stopped = false;
    Node* m_currentTarget = nullptr;
};

}  // namespace eng
