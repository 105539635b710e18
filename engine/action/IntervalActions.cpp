/*
 * The property actions here move a node's value from start to end in proportion to progress.
 * startWithTarget() reads the start value from the node, so the same object can run again from
 * wherever the node is then. update() computes from the stored values and not from the last
 * frame's result, so rounding does not build up over the frames.
 */
#include "engine/action/IntervalActions.h"

#include <cmath>

#include "engine/scene/Node.h"

namespace eng {

namespace {
float lerp(float a, float b, double t) {
    // Returns b itself at the end, since a + (b - a) can round to another float.
    return t >= 1 ? b : static_cast<float>(a + (b - a) * t);
}
uint8_t lerpByte(uint8_t a, uint8_t b, double t) {
    if (t >= 1) return b;
    // Rounds to the nearest: from 0 to 255 at 0.5 gives 127.5, stored as 128.
    return static_cast<uint8_t>(std::lround(a + (static_cast<double>(b) - a) * t));
}
}  // namespace

MoveTo* MoveTo::create(float duration, const Vec2& position) {
    return autoreleased(new MoveTo(duration, position));
}
void MoveTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_from = target->getPosition();
}
void MoveTo::update(double t) {
    if (m_target) m_target->setPosition(lerp(m_from.x, m_to.x, t), lerp(m_from.y, m_to.y, t));
}

MoveBy* MoveBy::create(float duration, const Vec2& delta) {
    return autoreleased(new MoveBy(duration, delta));
}
void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_from = target->getPosition();
}
void MoveBy::update(double t) {
    if (!m_target) return;
    // The end is relative to the position at the start: from x 100 with a delta of 50, t = 0.5
    // gives 125, and a second run begins at 150.
    const Vec2 to = m_from + m_delta;
    m_target->setPosition(lerp(m_from.x, to.x, t), lerp(m_from.y, to.y, t));
}

ScaleTo* ScaleTo::create(float duration, float scale) {
    return autoreleased(new ScaleTo(duration, scale, scale));
}
ScaleTo* ScaleTo::create(float duration, float scaleX, float scaleY) {
    return autoreleased(new ScaleTo(duration, scaleX, scaleY));
}
void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_fromX = target->getScaleX();
    m_fromY = target->getScaleY();
}
void ScaleTo::update(double t) {
    if (!m_target) return;
    m_target->setScaleX(lerp(m_fromX, m_toX, t));
    m_target->setScaleY(lerp(m_fromY, m_toY, t));
}

FadeTo* FadeTo::create(float duration, uint8_t opacity) {
    return autoreleased(new FadeTo(duration, opacity));
}
void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_from = target->getOpacity();
}
void FadeTo::update(double t) {
    if (m_target) m_target->setOpacity(lerpByte(m_from, m_to, t));
}

TintTo* TintTo::create(float duration, uint8_t r, uint8_t g, uint8_t b) {
    return autoreleased(new TintTo(duration, Color3B{r, g, b}));
}
void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_from = target->getColor();
}
void TintTo::update(double t) {
    // Each channel is blended and rounded on its own.
    if (m_target)
        m_target->setColor(
            {lerpByte(m_from.r, m_to.r, t), lerpByte(m_from.g, m_to.g, t), lerpByte(m_from.b, m_to.b, t)});
}

RotateBy* RotateBy::create(float duration, float degrees) {
    return autoreleased(new RotateBy(duration, degrees));
}
void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_from = target->getRotation();
}
void RotateBy::update(double t) {
    // No wrap at 360 here: from 350 with a delta of 20, the node is given 370 at the end.
    if (m_target) m_target->setRotation(lerp(m_from, m_from + m_delta, t));
}

DelayTime* DelayTime::create(float duration) {
    return autoreleased(new DelayTime(duration));
}

}  // namespace eng
