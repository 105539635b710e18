/*
 * Turns touches into clicks through one listener that exists only while touch is enabled. The
 * factories initialise the sprite first and then call setTouchEnabled, which registers the
 * listener at the button's place in the scene graph. A touch is claimed and, at its end, judged by
 * the same hitTest, so sliding off before release gives no click.
 */
#include "engine/scene/ImageButton.h"

#include <cmath>

#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"

namespace eng {

ImageButton* ImageButton::create(const std::string& frameName) {
    auto* b = new ImageButton();
    b->initWithSpriteFrameName(frameName);
    b->setTouchEnabled(true);
    b->autorelease();
    return b;
}

ImageButton* ImageButton::createWithFile(const std::string& imageFile) {
    auto* b = new ImageButton();
    b->initWithFile(imageFile);
    b->setTouchEnabled(true);
    b->autorelease();
    return b;
}

ImageButton::~ImageButton() {
    // Node's destructor removes the listener too; doing it here keeps the order obvious.
    if (m_listener)
        if (Director* d = Director::peekInstance()) d->getEventDispatcher()->removeEventListener(m_listener);
}

void ImageButton::setTouchEnabled(bool enabled) {
    if (enabled == m_touchEnabled) return;
    m_touchEnabled = enabled;
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    if (!enabled) {
        // The removed listener can no longer report the end of a held touch, so the press is ended
        // here.
        m_pressed = false;
        if (m_listener) dispatcher->removeEventListener(m_listener);
        m_listener.reset();
        return;
    }
    m_listener = EventListenerTouchOneByOne::create();
    m_listener->setSwallowTouches(true);
    m_listener->onTouchBegan = [this](Touch* touch, Event*) {
        if (!hitTest(touch->getLocation())) return false;
        m_pressed = true;
        return true;
    };
    m_listener->onTouchEnded = [this](Touch* touch, Event*) {
        // The click may remove and release this button; keep it alive until we are done with it.
        RefPtr<ImageButton> self(this);
        // Cleared before the callback, so a click handler already reads isPressed() as false.
        m_pressed = false;
        if (hitTest(touch->getLocation()) && m_onClick) m_onClick(this);
    };
    m_listener->onTouchCancelled = [this](Touch*, Event*) { m_pressed = false; };
    dispatcher->addEventListenerWithSceneGraphPriority(m_listener, this);
}

bool ImageButton::hitTest(const Vec2& worldPoint) const {
    for (const Node* n = this; n; n = n->getParent())
        if (!n->isVisible()) return false;
    const AffineTransform t = getNodeToWorldTransform();
    const float det = t.a * t.d - t.b * t.c;
    // A matrix this flat has no usable inverse. An upright button at scale 0.0005 has a
    // determinant of 0.00000025 and is not hit.
    if (std::fabs(det) < 1e-6f) return false;
    const Vec2 local = t.inverse().apply(worldPoint);
    const Size s = getContentSize();
    return Rect(0, 0, s.width, s.height).containsPoint(local);
}

}  // namespace eng
