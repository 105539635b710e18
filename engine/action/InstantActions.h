#pragma once
#include <functional>

#include "engine/action/Action.h"

namespace eng {

class Show : public ActionInstant {
public:
    static Show* create();
    void update(double t) override;

private:
    Show() = default;
};

class Hide : public ActionInstant {
public:
    static Hide* create();
    void update(double t) override;

private:
    Hide() = default;
};

// Calls a function once each time its turn comes.
class CallFunc : public ActionInstant {
public:
    static CallFunc* create(std::function<void()> fn);
    void startWithTarget(Node* target) override;
    void update(double t) override;

private:
    explicit CallFunc(std::function<void()> fn) : m_fn(std::move(fn)) {}
    std::function<void()> m_fn;
    bool m_called = false;
};

// Removes its node from the parent (with clean-up by default, which also stops this action).
class RemoveSelf : public ActionInstant {
public:
    static RemoveSelf* create(bool cleanup = true);
    void update(double t) override;

private:
    explicit RemoveSelf(bool cleanup) : m_cleanup(cleanup) {}
    bool m_cleanup;
};

}  // namespace eng
