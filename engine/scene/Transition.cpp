/*
 * Runs two scenes side by side for a while, then hands over to the incoming one. The outgoing
 * scene has to be set before onEnter, which starts the incoming scene and the updates. update
 * turns elapsed time into progress for applyProgress, and finish settles both scenes and tells the
 * Director.
 */
#include "engine/scene/Transition.h"

#include "engine/action/Action.h"
#include "engine/core/Director.h"
#include "engine/platform/Log.h"

namespace eng {

bool TransitionScene::initWithDuration(float duration, Scene* incoming) {
    if (!incoming) {
        ENG_LOGE("Transition", "transition without an incoming scene");
        return false;
    }
    if (!Scene::init()) return false;
    m_inScene = incoming;
    m_duration = duration > 0 ? duration : 0;
    return true;
}

void TransitionScene::setOutScene(Scene* outgoing, bool cleanupOutgoing) {
    m_outScene = outgoing;
    m_cleanupOutgoing = cleanupOutgoing;
}

void TransitionScene::onEnter() {
    Scene::onEnter();
    // Puts the scenes in their starting places before the incoming one enters.
    applyProgress(0);
    if (m_outScene) m_outScene->onExitTransitionDidStart();
    m_inScene->onEnter();
    scheduleUpdate();
    // A zero-length transition completes in its first frame like any other, through update.
}

void TransitionScene::update(float dt) {
    if (m_finished) return;
    m_elapsed += dt;
    // Also catches a duration of 0, so the division below never sees it.
    if (m_elapsed >= m_duration - kActionTimeEpsilon) {
        finish();
        return;
    }
    applyProgress(m_elapsed / m_duration);
}

void TransitionScene::finish() {
    if (m_finished) return;
    // Set before the callbacks below, so a call to finish from one of them returns at once.
    m_finished = true;
    unscheduleUpdate();
    applyProgress(1);
    // The scenes keep no trace of the slide.
    m_inScene->setPosition(Vec2::ZERO);
    if (m_outScene) {
        m_outScene->setPosition(Vec2::ZERO);
        if (m_outScene->isRunning()) m_outScene->onExit();
        if (m_cleanupOutgoing) m_outScene->cleanup();
    }
    m_inScene->onEnterTransitionDidFinish();
    // The Director may drop the last reference to this transition, and m_outScene is still used
    // afterwards.
    RefPtr<TransitionScene> self(this);
    Director::getInstance()->transitionFinished(this, m_inScene.get());
    // Nothing of a finished transition keeps the outgoing scene alive.
    m_outScene.reset();
}

void TransitionScene::visit(Renderer& renderer, const AffineTransform& parentTransform) {
    // Drawn first, so the incoming scene lies on top.
    if (m_outScene && !m_finished) m_outScene->visit(renderer, parentTransform);
    m_inScene->visit(renderer, parentTransform);
}

TransitionSlideIn* TransitionSlideIn::create(float duration, Scene* scene, bool fromRight) {
    auto* t = new TransitionSlideIn();
    t->m_fromRight = fromRight;
    if (!t->initWithDuration(duration, scene)) {
        delete t;
        return nullptr;
    }
    t->autorelease();
    return t;
}

// With width 800 from the right at t = 0.25, the incoming scene is at 600 and the outgoing one at
// -200, so they stay edge to edge.
void TransitionSlideIn::applyProgress(double t) {
    const float width = Director::getInstance()->getVisibleSize().width;
    const float side = m_fromRight ? width : -width;
    const float shift = t >= 1 ? 0.0f : static_cast<float>(side * (1 - t));
    getInScene()->setPosition(shift, 0);
    if (Scene* out = getOutScene()) out->setPosition(shift - side, 0);
}

}  // namespace eng
