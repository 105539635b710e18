#pragma once
#include <functional>
#include <string>

#include "engine/scene/Sprite.h"

namespace eng {

class EventListenerTouchOneByOne;

// An image-view widget: a sprite that reports clicks.
//
// With touch enabled (the default for buttons made by create) it claims a touch that begins on it and
// swallows it; a click is reported when that touch ends on it again. It is hit only while it and every
// ancestor are visible and its transform is not degenerate (a button popping in from scale 0 cannot be hit
// until it has a size). The touch listener has scene-graph priority, so a front-most button wins.
class ImageButton : public Sprite {
public:
    using ClickCallback = std::function<void(ImageButton*)>;

    // A button showing a sprite frame from a loaded sheet.
    static ImageButton* create(const std::string& frameName);
    // A button showing a picture file.
    static ImageButton* createWithFile(const std::string& imageFile);

    void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return m_touchEnabled; }
    void addClickEventListener(ClickCallback callback) { m_onClick = std::move(callback); }
    // True between a claimed touch's start and its end.
    bool isPressed() const { return m_pressed; }
    // Whether a world point (design points) lies on the button, with the rules above.
    bool hitTest(const Vec2& worldPoint) const;

    std::string getDescription() const override { return "ImageButton"; }

protected:
    ImageButton() = default;
    ~ImageButton() override;

private:
    bool m_touchEnabled = false;
    bool m_pressed = false;
    ClickCallback m_onClick;
    RefPtr<EventListenerTouchOneByOne> m_listener;
};

}  // namespace eng
