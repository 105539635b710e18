#pragma once
#include "engine/action/Action.h"
#include "engine/base/Ref.h"

namespace eng {

// Runs an action with its progress bent to t^rate: slow first for rate > 1, fast first for rate < 1.
class EaseIn : public ActionInterval {
public:
    static EaseIn* create(FiniteTimeAction* action, float rate);
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(double t) override;

private:
    EaseIn(FiniteTimeAction* action, float rate);
    RefPtr<FiniteTimeAction> m_inner;
    double m_rate;
};

}  // namespace eng
