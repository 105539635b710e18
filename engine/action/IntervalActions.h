/*
 * Declares timed actions that change one property of a node: position, scale, opacity, tint or
 * rotation, plus one that only waits. Constructors are private, so outside code gets an action
 * through a static create(). Each action that changes something stores a goal or an offset at
 * construction and keeps its start value in separate fields, beside the startWithTarget and update
 * overrides.
 */
#pragma once
#include <cstdint>

#include "engine/action/Action.h"
#include "engine/base/Geometry.h"

namespace eng {

// Moves to an absolute position.
class MoveTo : public ActionInterval {
public:
    static MoveTo* create(float duration, const Vec2& position);
    void startWithTarget(Node* target) override;
    void update(double t) override;

private:
    // Only the goal is known here; m_from holds no node position yet.
    MoveTo(double d, Vec2 to) : ActionInterval(d), m_to(to) {}
    Vec2 m_from, m_to;
};

// Moves by an offset from where the node stands when the action starts.
class MoveBy : public ActionInterval {
public:
    static MoveBy* create(float duration, const Vec2& delta);
    void startWithTarget(Node* target) override;
    void update(double t) override;

private:
    MoveBy(double d, Vec2 delta) : ActionInterval(d), m_delta(delta) {}
    Vec2 m_from, m_delta;
};

class ScaleTo : public ActionInterval {
public:
    static ScaleTo* create(float duration, float scale);
    static ScaleTo* create(float duration, float scaleX, float scaleY);
    void startWithTarget(Node* target) override;
    void update(double t) override;

private:
    // Both start scales stay at 1 until something sets them after construction.
    ScaleTo(double d, float sx, float sy) : ActionInterval(d), m_toX(sx), m_toY(sy) {}
    float m_fromX = 1, m_fromY = 1, m_toX, m_toY;
};

class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float duration, uint8_t opacity);
    void startWithTarget(Node* target) override;
    void update(double t) override;

private:
    // Opacity is a byte, so the goal runs from 0 to 255.
    FadeTo(double d, uint8_t to) : ActionInterval(d), m_to(to) {}
    uint8_t m_from = 255, m_to;
};

class TintTo : public ActionInterval {
public:
    static TintTo* create(float duration, uint8_t r, uint8_t g, uint8_t b);
    void startWithTarget(Node* target) override;
    void update(double t) override;

private:
    TintTo(double d, Color3B to) : ActionInterval(d), m_to(to) {}
    Color3B m_from, m_to;
};

// Turns by a number of degrees, clockwise when positive.
class RotateBy : public ActionInterval {
public:
    static RotateBy* create(float duration, float degrees);
    void startWithTarget(Node* target) override;
    void update(double t) override;

private:
    RotateBy(double d, float deg) : ActionInterval(d), m_delta(deg) {}
    float m_from = 0, m_delta;
};

class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float duration);
    // The progress value is ignored and the target is left untouched, so the only effect is the
    // time the action takes.
    void update(double) override {}

private:
    explicit DelayTime(double d) : ActionInterval(d) {}
};

}  // namespace eng
