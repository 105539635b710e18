/*
 * Drives the game frame by frame and keeps the stack of scenes. Change requests collect in
 * m_pending, and step() applies them after the hooks and before timers, actions and drawing.
 * Operations that drop a scene move its reference from m_stack to m_retired, which step() empties
 * after drawing, so a scene is not freed by the stack while its callbacks run. In contrast, end()
 * and a runWithScene on an empty stack act at once.
 */
#include "engine/core/Director.h"

#include <chrono>

#include "engine/resource/Texture.h"
#include "engine/resource/TextureCache.h"

#include "engine/action/ActionManager.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/FrameOverlay.h"
#include "engine/core/Renderer.h"
#include "engine/core/Scheduler.h"
#include "engine/platform/Log.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transition.h"

namespace eng {

namespace {
Director* s_instance = nullptr;

void enter(Scene* s) {
    s->onEnter();
    s->onEnterTransitionDidFinish();
}
// A covered scene has already exited, so the isRunning() test spares it a second pair of exit
// calls and leaves only the cleanup. Pass false for cleanup when the scene is to be entered again
// later.
void leave(Scene* s, bool cleanup) {
    if (s->isRunning()) {
        s->onExitTransitionDidStart();
        s->onExit();
    }
    if (cleanup) s->cleanup();
}
}  // namespace

Director* Director::getInstance() {
    if (!s_instance) s_instance = new Director();
    return s_instance;
}

Director* Director::peekInstance() {
    return s_instance;
}

void Director::destroyInstance() {
    if (!s_instance) return;
    delete s_instance;
    // Cleared only after the delete: destructors that call getInstance() meanwhile must find this
    // Director, not create a second one.
    s_instance = nullptr;
}

Director::Director()
    : m_scheduler(std::make_unique<Scheduler>()),
      m_actionManager(std::make_unique<ActionManager>()),
      m_eventDispatcher(std::make_unique<EventDispatcher>()) {}

Director::~Director() {
    // Everything is torn down while the instance is still reachable: node destructors unregister
    // themselves from the scheduler, the action manager and the dispatcher.
    end();
    // Hooks may hold references to nodes; they go while the managers can still unregister them.
    m_frameStartHooks.clear();
    // end() has emptied this queue, but exit callbacks it ran afterwards may have queued new
    // requests that still hold scenes.
    m_pending.clear();
    m_retired.clear();
    AutoreleasePool::current().drain();
    m_eventDispatcher->removeAllEventListeners();
    m_scheduler->unscheduleAll();
    m_actionManager->removeAllActions();
    // Removing listeners, timers and actions can autorelease further objects. They are released
    // here, while the three managers still exist; the members are destroyed after this body.
    AutoreleasePool::current().drain();
}

Scene* Director::getRunningScene() const {
    return m_stack.empty() ? nullptr : m_stack.back().get();
}

bool Director::isInTransition() const {
    const auto* t = dynamic_cast<const TransitionScene*>(getRunningScene());
    // A finished transition that is still on top of the stack no longer counts.
    return t && !t->isFinished();
}

// ---------------------------------------------------------------- scene stack

void Director::runWithScene(Scene* scene) {
    if (!scene) {
        ENG_LOGE("Director", "runWithScene: null scene ignored");
        return;
    }
    // The replacement is only queued here, so the current scene stays on top until a later
    // applyPending().
    if (!m_stack.empty()) {
        ENG_LOGW("Director", "runWithScene while a scene runs; replacing it instead");
        replaceScene(scene);
        return;
    }
    m_ended = false;
    m_animating = true;
    m_stack.emplace_back(scene);
    if (auto* t = dynamic_cast<TransitionScene*>(scene)) t->setOutScene(nullptr, false);
    enter(scene);
}

void Director::replaceScene(Scene* scene) {
    if (!scene) {
        ENG_LOGE("Director", "replaceScene: null scene ignored");
        return;
    }
    m_pending.push_back({Op::Replace, RefPtr<Scene>(scene)});
}

void Director::pushScene(Scene* scene) {
    if (!scene) {
        ENG_LOGE("Director", "pushScene: null scene ignored");
        return;
    }
    m_pending.push_back({Op::Push, RefPtr<Scene>(scene)});
}

void Director::replaceSceneStack(Scene* scene) {
    if (!scene) {
        ENG_LOGE("Director", "replaceSceneStack: null scene ignored");
        return;
    }
    m_pending.push_back({Op::ReplaceStack, RefPtr<Scene>(scene)});
}

void Director::popScene() {
    m_pending.push_back({Op::Pop, nullptr});
}

void Director::applyPending() {
    // Requests made while applying (from onEnter, say) wait for the next frame.
    std::vector<PendingOp> ops;
    // Swapping also keeps the loop's iterators valid when a callback queues another request.
    ops.swap(m_pending);
    for (auto& op : ops) {
        // An earlier request may have ended the run. With one scene on the stack, a pop followed
        // by a push stops here and the push is dropped.
        if (m_ended) return;
        // A transition on top is told to finish before the next request touches the stack.
        finishRunningTransition();
        switch (op.op) {
            case Op::Replace:
                doReplace(op.scene.get());
                break;
            case Op::ReplaceStack:
                doReplaceStack(op.scene.get());
                break;
            case Op::Push:
                doPush(op.scene.get());
                break;
            case Op::Pop:
                doPop();
                break;
        }
    }
}

void Director::finishRunningTransition() {
    if (auto* t = dynamic_cast<TransitionScene*>(getRunningScene())) t->finish();
}

void Director::doReplace(Scene* scene) {
    if (m_stack.empty()) {
        runWithScene(scene);
        return;
    }
    // Going on would exit and clean up the scene and then enter it again.
    if (scene == getRunningScene()) {
        ENG_LOGW("Director", "replaceScene with the running scene ignored");
        return;
    }
    // Keeps the scene alive once its stack slot is overwritten; m_retired then holds it until the
    // end of the frame.
    RefPtr<Scene> outgoing = m_stack.back();
    if (auto* t = dynamic_cast<TransitionScene*>(scene)) {
        // The outgoing scene keeps running until the transition's last frame.
        t->setOutScene(outgoing.get(), true);
        m_stack.back() = scene;
        scene->onEnter();
        scene->onEnterTransitionDidFinish();
    } else {
        // The outgoing scene leaves while it is still on the stack, so getRunningScene() returns
        // it during its exit callbacks. doPop does this the other way round.
        leave(outgoing.get(), true);
        m_stack.back() = scene;
        enter(scene);
    }
    m_retired.push_back(outgoing);
}

void Director::doPush(Scene* scene) {
    if (m_stack.empty()) {
        runWithScene(scene);
        return;
    }
    Scene* below = m_stack.back().get();
    if (auto* t = dynamic_cast<TransitionScene*>(scene)) {
        // The scene below keeps its stack slot and is not exited here. The flag is false, unlike
        // in doReplace, where the outgoing scene gives up its slot.
        t->setOutScene(below, false);
        m_stack.emplace_back(scene);
        scene->onEnter();
        scene->onEnterTransitionDidFinish();
    } else {
        // No cleanup: the scene stays on the stack and doPop enters it again.
        leave(below, false);
        m_stack.emplace_back(scene);
        enter(scene);
    }
}

void Director::doReplaceStack(Scene* scene) {
    // The covered scenes were exited when they were covered: they are only cleaned up, top down.
    while (m_stack.size() > 1) {
        // Takes the scene just under the top each time: from A, B, C it removes B, then A, and
        // leaves C for doReplace. If the requested scene is C itself, doReplace ignores it, but A
        // and B are gone.
        RefPtr<Scene> covered = m_stack[m_stack.size() - 2];
        m_stack.erase(m_stack.end() - 2);
        leave(covered.get(), true);
        m_retired.push_back(covered);
    }
    doReplace(scene);
}

void Director::doPop() {
    if (m_stack.size() <= 1) {
        end();
        return;
    }
    RefPtr<Scene> top = m_stack.back();
    // The slot goes before the exit callbacks run, so getRunningScene() already returns the scene
    // below during them.
    m_stack.pop_back();
    leave(top.get(), true);
    m_retired.push_back(top);
    enter(m_stack.back().get());
}

// Puts the incoming scene into the transition's own slot, so the stack depth stays the same.
// Nothing happens if the transition is not on the stack.
void Director::transitionFinished(Scene* transition, Scene* incoming) {
    for (auto& s : m_stack) {
        if (s.get() != transition) continue;
        // The transition may be the caller, so this reference, and then m_retired, keeps it alive
        // after its slot is overwritten.
        RefPtr<Scene> t = s;
        s = incoming;
        // The transition itself leaves quietly; its scenes have had their notifications.
        if (t->isRunning()) t->onExit();
        t->cleanup();
        m_retired.push_back(t);
        return;
    }
}

void Director::end() {
    m_pending.clear();
    // Comes before the exit loop, so that a transition can hand over its slot first.
    finishRunningTransition();
    // Only the top scene is running; the ones below were exited when covered.
    for (auto it = m_stack.rbegin(); it != m_stack.rend(); ++it) leave(it->get(), true);
    // Scenes are parked, not released, because one of them may have called end() itself. The step
    // in progress or the destructor lets them go.
    for (auto& s : m_stack) m_retired.push_back(s);
    m_stack.clear();
    m_animating = false;
    m_ended = true;
}

// ---------------------------------------------------------------- view

void Director::setFrameSize(const Size& pixels) {
    // A zero size would make a scale zero, and convertFrameToDesign divides by both scales.
    if (pixels.width <= 0 || pixels.height <= 0) {
        ENG_LOGE("Director", "frame size %gx%g ignored", static_cast<double>(pixels.width),
                 static_cast<double>(pixels.height));
        return;
    }
    m_frameSize = pixels;
    updateScale();
}

void Director::setDesignResolutionSize(float width, float height) {
    if (width <= 0 || height <= 0) {
        ENG_LOGE("Director", "design resolution %gx%g ignored", static_cast<double>(width),
                 static_cast<double>(height));
        return;
    }
    m_designSize = {width, height};
    updateScale();
}

void Director::updateScale() {
    // A 400x600 frame over the 800x1200 design gives 0.5 on both axes.
    m_scaleX = m_frameSize.width / m_designSize.width;
    m_scaleY = m_frameSize.height / m_designSize.height;
}

void Director::setContentScaleFactor(float factor) {
    // Written as a negation so that NaN is rejected too.
    if (!(factor > 0)) {
        ENG_LOGE("Director", "content scale factor %g ignored", static_cast<double>(factor));
        return;
    }
    m_contentScale = factor;
    // Sprite frames and textures report their point sizes through the same factor.
    Texture::setContentScaleFactor(factor);
}

Vec2 Director::convertFrameToDesign(const Vec2& framePixel) const {
    // The y axis flips. With both scales at 0.5 and a design height of 1200, pixel (100, 150)
    // becomes (200, 900).
    return {framePixel.x / m_scaleX, m_designSize.height - framePixel.y / m_scaleY};
}

bool Director::handleFrameTouch(TouchPhase phase, const Vec2& framePixel, int touchId) {
    return m_eventDispatcher->dispatchTouch(phase, convertFrameToDesign(framePixel), touchId);
}

// ---------------------------------------------------------------- loop

void Director::setAnimationInterval(double seconds) {
    if (!(seconds > 0)) {
        ENG_LOGE("Director", "animation interval %g ignored", seconds);
        return;
    }
    // step() does not read this; it advances by the dt it is given.
    m_animationInterval = seconds;
}

void Director::addFrameStartHook(std::function<void()> hook) {
    // An empty function is dropped here because calling it in step() would throw.
    if (hook) m_frameStartHooks.push_back(std::move(hook));
}

void Director::step(double dt) {
    if (!m_animating) return;
    // A negative step is run as a frame of zero length and still counts as a frame.
    if (dt < 0) dt = 0;
    ++m_frameCount;
    m_totalTime += dt;
    const auto started = std::chrono::steady_clock::now();
    // Pictures decoded in the background reach their callers on the main thread, in request order.
    if (TextureCache* cache = TextureCache::peekInstance()) {
        if (m_waitForPictureDecodes) cache->waitForAsyncDecodes();
        cache->processAsyncCompletions();
    }
    // Hooks added by a hook run from the next frame on.
    const std::size_t hooks = m_frameStartHooks.size();
    for (std::size_t i = 0; i < hooks; ++i) {
        // Called through a copy: a hook that adds another may make the vector reallocate, which
        // would destroy the function while it runs.
        auto hook = m_frameStartHooks[i];
        hook();
    }
    // Follows the hooks, so a scene change requested by a hook takes effect in this same frame.
    applyPending();
    // Must be taken before the scheduler runs, so that the action manager can tell actions started
    // by this frame's timers from earlier ones.
    const uint64_t actionsBeforeTimers = m_actionManager->serialMark();
    m_scheduler->update(dt);
    m_actionManager->update(dt, actionsBeforeTimers);
    const auto updated = std::chrono::steady_clock::now();
    // Without a renderer the update above still runs. The scene test covers a run that ended
    // earlier in this step, which leaves the stack empty.
    if (m_renderer && getRunningScene()) {
        m_renderer->beginFrame();
        getRunningScene()->visit(*m_renderer, AffineTransform::identity());
        FrameOverlay::drawAll(*m_renderer);
        m_renderer->endFrame();
    }
    // Goes before the drain, so objects autoreleased by scene destructors are released in this
    // frame too.
    m_retired.clear();
    AutoreleasePool::current().drain();
    const auto ended = std::chrono::steady_clock::now();
    m_lastUpdateSeconds = std::chrono::duration<double>(updated - started).count();
    // Includes releasing the retired scenes and draining the pool, so it is not zero merely
    // because no renderer is set.
    m_lastDrawSeconds = std::chrono::duration<double>(ended - updated).count();
}

}  // namespace eng
