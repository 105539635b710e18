#pragma once
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/action/Action.h"
#include "engine/base/Ref.h"

namespace eng {

class Node;

// Runs the actions of every node, one step per frame.
//
// An action added during a frame's updates (from a timer or another action) gets its first step on the
// next frame, so a 0.2 s action
// started from a call-back in frame N ends in frame N + 12 at 60 Hz. A finished action is stopped and
// dropped. Actions may stop other actions, remove nodes or add actions while they run.
class ActionManager {
public:
    ActionManager() = default;
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;
    ~ActionManager();

    void addAction(Action* action, Node* target, bool paused);
    void removeAction(Action* action);
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsFromTarget(Node* target);
    void removeAllActions();
    Action* getActionByTag(int tag, const Node* target) const;
    std::size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    std::size_t getNumberOfRunningActions() const;

    void pauseTarget(Node* target);
    void resumeTarget(Node* target);

    void update(double dt);
    // The same, leaving out actions added since `serialMark` was read: the Director marks the start of the
    // frame's updates so that an action started by a timer waits for the next frame like any other.
    void update(double dt, uint64_t serialMark);
    uint64_t serialMark() const { return m_serial; }

private:
    struct Entry {
        RefPtr<Action> action;
        uint64_t serial;
    };
    struct Element {
        Node* target;
        std::vector<Entry> actions;
        bool paused = false;
        bool dirty = false;
    };
    Element* find(const Node* target) const;
    void removeEntry(Element* e, std::size_t index);
    void dropElement(Element* e);
    void compact();

    std::unordered_map<const Node*, std::unique_ptr<Element>> m_byTarget;
    std::vector<Element*> m_order;
    std::vector<std::unique_ptr<Element>> m_graveyard;
    uint64_t m_serial = 0;
    bool m_updating = false;
};

}  // namespace eng
