#pragma once
#include "engine/base/Ref.h"

namespace eng {

class Node;

// Time tolerance of the virtual clock: far below a frame, far above the rounding of summed frame times
// and of durations given as float.
inline constexpr double kActionTimeEpsilon = 1e-5;

// Base of every action. The ActionManager calls step(dt) once per frame until isDone(); composites drive
// their parts through startWithTarget / update(progress) / stop.
class Action : public Ref {
public:
    static constexpr int INVALID_TAG = -1;

    // Binds the action to a node and records the node's start state.
    virtual void startWithTarget(Node* target);
    // Detaches from the node; a stopped action no longer touches it.
    virtual void stop();
    // Advances by dt simulated seconds.
    virtual void step(double dt) = 0;
    // Applies progress t in [0, 1]; t == 1 lands exactly on the end state.
    virtual void update(double t) = 0;
    virtual bool isDone() const { return m_done; }

    Node* getTarget() const { return m_target; }
    Node* getOriginalTarget() const { return m_originalTarget; }
    void setTag(int tag) { m_tag = tag; }
    int getTag() const { return m_tag; }

protected:
    Action() = default;
    Node* m_target = nullptr;
    Node* m_originalTarget = nullptr;
    bool m_done = false;

private:
    int m_tag = INVALID_TAG;
};

// An action with a known duration (0 for instant actions).
class FiniteTimeAction : public Action {
public:
    double getDuration() const { return m_duration; }

protected:
    explicit FiniteTimeAction(double duration) : m_duration(duration < 0 ? 0 : duration) {}
    double m_duration;
};

// An action spread over its duration. Elapsed time accumulates in double; it is done in the frame where
// the elapsed time reaches the duration, and then it lands exactly on its end value.
class ActionInterval : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    void step(double dt) override;
    double getElapsed() const { return m_elapsed; }

protected:
    explicit ActionInterval(double duration) : FiniteTimeAction(duration) {}
    double m_elapsed = 0;
};

// Happens at once: in its first step, or in a sequence in the frame its turn comes.
class ActionInstant : public FiniteTimeAction {
public:
    void step(double dt) override;

protected:
    ActionInstant() : FiniteTimeAction(0) {}
};

}  // namespace eng
