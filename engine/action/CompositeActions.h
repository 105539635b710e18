#pragma once
#include <initializer_list>
#include <vector>

#include "engine/action/Action.h"
#include "engine/base/Ref.h"

namespace eng {

// Runs its actions one after the other. Time left over when a step ends mid-frame carries into the next
// step, so the sequence lasts exactly the sum of its steps; an instant step runs in the frame its turn
// comes (together with whatever follows it in that frame's time).
class Sequence : public ActionInterval {
public:
    static Sequence* create(std::initializer_list<FiniteTimeAction*> actions);
    static Sequence* create(const std::vector<FiniteTimeAction*>& actions);
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(double t) override;

private:
    explicit Sequence(const std::vector<FiniteTimeAction*>& actions);
    std::vector<RefPtr<FiniteTimeAction>> m_actions;
    std::vector<double> m_starts;
    std::size_t m_current = 0;
    bool m_currentStarted = false;
};

// Runs its actions together; lasts as long as the longest.
class Spawn : public ActionInterval {
public:
    static Spawn* create(std::initializer_list<FiniteTimeAction*> actions);
    static Spawn* create(const std::vector<FiniteTimeAction*>& actions);
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(double t) override;

private:
    explicit Spawn(const std::vector<FiniteTimeAction*>& actions);
    std::vector<RefPtr<FiniteTimeAction>> m_actions;
    std::vector<bool> m_finished;
};

// Runs an action `times` times in a row (each run restarts it from the node's state at that moment).
class Repeat : public ActionInterval {
public:
    static Repeat* create(FiniteTimeAction* action, unsigned times);
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(double t) override;

private:
    Repeat(FiniteTimeAction* action, unsigned times);
    RefPtr<FiniteTimeAction> m_inner;
    unsigned m_times;
    unsigned m_count = 0;
    bool m_innerStarted = false;
};

// Runs an action again and again until stopped; leftover time of each run carries into the next.
class RepeatForever : public Action {
public:
    static RepeatForever* create(FiniteTimeAction* action);
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(double dt) override;
    void update(double) override {}
    bool isDone() const override { return false; }

private:
    explicit RepeatForever(FiniteTimeAction* action) : m_inner(action) {}
    RefPtr<FiniteTimeAction> m_inner;
    double m_elapsed = 0;
    bool m_innerStarted = false;
};

}  // namespace eng
