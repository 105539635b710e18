#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

namespace eng {

class ActionManager;
class EventDispatcher;
class Renderer;
class Scene;
class Scheduler;
enum class TouchPhase;

// Owns the scene stack, the frame loop, the virtual clock and the view.
//
// Scene changes: runWithScene takes effect at once. replaceScene, pushScene and popScene take effect at
// the start of the next frame (after the frame-start hooks), so that no scene is torn down while its own
// code is running; several requests in one frame apply in order.
//
// Notification order:
// - replace A by B:   A.onExitTransitionDidStart, A.onExit, A.cleanup, B.onEnter,
// B.onEnterTransitionDidFinish
// - push B over A:    A.onExitTransitionDidStart, A.onExit, B.onEnter, B.onEnterTransitionDidFinish
// - pop B back to A:  B.onExitTransitionDidStart, B.onExit, B.cleanup, A.onEnter,
// A.onEnterTransitionDidFinish
// - replace A by a transition to B: first frame A.onExitTransitionDidStart, B.onEnter; both scenes run
//   while the transition lasts; in its last frame A.onExit, A.cleanup, B.onEnterTransitionDidFinish,
//   and B becomes the running scene.
//
// A frame (step): frame-start hooks, pending scene changes, timers, actions, drawing (if a renderer is
// set), then the autorelease pool drains. Timers run before actions so that game logic sees the state the
// actions left at the end of the previous frame, and the picture drawn shows the actions' state after
// this frame's step.
class Director {
public:
    static Director* getInstance();
    // The instance if one exists; never creates one.
    static Director* peekInstance();
    // Ends the run, releases every scene and drains the pool; the next getInstance() makes a fresh one.
    static void destroyInstance();

    void runWithScene(Scene* scene);
    // Accepts a transition scene too.
    void replaceScene(Scene* scene);
    void pushScene(Scene* scene);
    // Replaces the whole stack with `scene` (a transition too): the scenes covered by the running one
    // are cleaned up and released, then the running one is replaced as by replaceScene. For a screen
    // that starts the game afresh over whatever was pushed below it.
    void replaceSceneStack(Scene* scene);
    // Popping the last scene ends the run.
    void popScene();
    // Ends the run at once: the running scene exits and is cleaned up, the stack is emptied, the loop stops.
    void end();
    bool isEnded() const { return m_ended; }
    Scene* getRunningScene() const;
    // True while a transition scene runs; touches and keys are not delivered then.
    bool isInTransition() const;
    std::size_t getSceneStackSize() const { return m_stack.size(); }

    // --- view ---
    void setFrameSize(const Size& pixels);
    const Size& getFrameSize() const { return m_frameSize; }
    // Exact fit: the design area is stretched to the frame, x and y independently.
    void setDesignResolutionSize(float width, float height);
    const Size& getDesignResolutionSize() const { return m_designSize; }
    Size getVisibleSize() const { return m_designSize; }
    Vec2 getVisibleOrigin() const { return Vec2::ZERO; }
    Size getWinSize() const { return m_designSize; }
    // Frame pixels per design point, per axis.
    float getScaleX() const { return m_scaleX; }
    float getScaleY() const { return m_scaleY; }
    void setContentScaleFactor(float factor);
    float getContentScaleFactor() const { return m_contentScale; }
    // A frame pixel (origin top-left) as a design point (origin bottom-left).
    Vec2 convertFrameToDesign(const Vec2& framePixel) const;
    // For back ends: converts a frame pixel and dispatches the touch phase; true if a `Began` was claimed.
    bool handleFrameTouch(TouchPhase phase, const Vec2& framePixel, int touchId = 0);

    // --- loop ---
    void setAnimationInterval(double seconds);
    double getAnimationInterval() const { return m_animationInterval; }
    void stopAnimation() { m_animating = false; }
    void startAnimation() { m_animating = true; }
    bool isAnimationRunning() const { return m_animating; }
    // One frame of `dt` simulated seconds. Does nothing while the animation is stopped.
    void step(double dt);
    // Runs at the start of every frame, in order of registration, after finished picture loads have
    // been handed over.
    void addFrameStartHook(std::function<void()> hook);
    // Headless runs wait at each frame start for the pictures requested before, so every run lands its
    // loads on the same frame; a windowed game never waits for the decoder.
    void setWaitForPictureDecodes(bool wait) { m_waitForPictureDecodes = wait; }
    void setRenderer(Renderer* renderer) { m_renderer = renderer; }
    Renderer* getRenderer() const { return m_renderer; }
    double getTotalTime() const { return m_totalTime; }
    uint64_t getFrameCount() const { return m_frameCount; }
    // Wall-clock seconds the last step spent updating (timers, actions, finished picture loads) and
    // drawing: what a frame costs the main thread, for the frame loop's statistics.
    double getLastUpdateSeconds() const { return m_lastUpdateSeconds; }
    double getLastDrawSeconds() const { return m_lastDrawSeconds; }

    Scheduler* getScheduler() const { return m_scheduler.get(); }
    ActionManager* getActionManager() const { return m_actionManager.get(); }
    EventDispatcher* getEventDispatcher() const { return m_eventDispatcher.get(); }

    // Called by a transition scene in its last frame.
    void transitionFinished(Scene* transition, Scene* incoming);

private:
    Director();
    ~Director();
    enum class Op { Replace, ReplaceStack, Push, Pop };
    struct PendingOp {
        Op op;
        RefPtr<Scene> scene;
    };
    void applyPending();
    void doReplace(Scene* scene);
    void doPush(Scene* scene);
    void doReplaceStack(Scene* scene);
    void doPop();
    void finishRunningTransition();
    void updateScale();

    std::unique_ptr<Scheduler> m_scheduler;
    std::unique_ptr<ActionManager> m_actionManager;
    std::unique_ptr<EventDispatcher> m_eventDispatcher;
    std::vector<RefPtr<Scene>> m_stack;
    std::vector<PendingOp> m_pending;
    // Scenes that left the stack during a frame; released after it.
    std::vector<RefPtr<Scene>> m_retired;
    std::vector<std::function<void()>> m_frameStartHooks;
    Renderer* m_renderer = nullptr;
    double m_lastUpdateSeconds = 0;
    double m_lastDrawSeconds = 0;
    bool m_waitForPictureDecodes = false;

    Size m_frameSize{800, 1200};
    Size m_designSize{800, 1200};
    float m_scaleX = 1, m_scaleY = 1;
    float m_contentScale = 1;
    double m_animationInterval = 1.0 / 60;
    bool m_animating = true;
    bool m_ended = false;
    double m_totalTime = 0;
    uint64_t m_frameCount = 0;
};

}  // namespace eng
