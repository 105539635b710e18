#pragma once
#include "engine/base/Ref.h"
#include "engine/scene/Scene.h"

namespace eng {

// A scene that shows the hand-over from the running scene to a new one over a duration, then gives its
// place on the scene stack to the new scene. Both scenes are running while it lasts; node-bound listeners
// of either hear nothing then, because neither is the running scene.
class TransitionScene : public Scene {
public:
    Scene* getInScene() const { return m_inScene.get(); }
    Scene* getOutScene() const { return m_outScene.get(); }
    double getDuration() const { return m_duration; }
    bool isFinished() const { return m_finished; }
    std::string getDescription() const override { return "TransitionScene"; }

    // Called by the Director when the transition takes the running scene's place. `cleanupOutgoing` is false
    // when the outgoing scene stays on the stack (a push).
    void setOutScene(Scene* outgoing, bool cleanupOutgoing);
    // Ends the transition now, as in its last frame.
    void finish();

    void onEnter() override;
    void update(float dt) override;
    void visit(Renderer& renderer, const AffineTransform& parentTransform) override;

protected:
    TransitionScene() = default;
    bool initWithDuration(float duration, Scene* incoming);
    // Places the two scenes for progress t in [0, 1]; t == 1 is the final layout.
    virtual void applyProgress(double t) = 0;

private:
    RefPtr<Scene> m_inScene;
    RefPtr<Scene> m_outScene;
    double m_duration = 0;
    double m_elapsed = 0;
    bool m_cleanupOutgoing = true;
    bool m_finished = false;
};

// The new scene slides in from the right (or the left) while the old one slides out the other way.
class TransitionSlideIn : public TransitionScene {
public:
    static TransitionSlideIn* create(float duration, Scene* scene, bool fromRight);
    std::string getDescription() const override { return "TransitionSlideIn"; }

protected:
    void applyProgress(double t) override;

private:
    TransitionSlideIn() = default;
    bool m_fromRight = true;
};

}  // namespace eng
