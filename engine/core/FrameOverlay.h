#pragma once

namespace eng {

class Renderer;

// Something drawn over the running scene outside the scene graph, as a platform view lies over the
// game's surface (the desktop web view). Every live overlay registers itself for its lifetime; the
// Director draws them after the scene in each frame, by layer and within a layer in order of creation,
// and screenshots draw them too. Main thread only.
class FrameOverlay {
public:
    FrameOverlay();
    virtual ~FrameOverlay();
    FrameOverlay(const FrameOverlay&) = delete;
    FrameOverlay& operator=(const FrameOverlay&) = delete;

    // Draws in design points, as the scene's nodes do. An overlay with nothing to show draws nothing.
    virtual void drawOverlay(Renderer& renderer) = 0;

    // Platform views (web views) lie in layer 0; what stands for a system dialog over them (the
    // desktop's host overlays) in kSystemDialogLayer.
    static constexpr int kSystemDialogLayer = 100;
    virtual int overlayLayer() const { return 0; }

    // Every registered overlay, oldest first. One destroyed while drawing is skipped.
    static void drawAll(Renderer& renderer);
};

}  // namespace eng
