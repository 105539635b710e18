#pragma once
#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

namespace eng {

// One finger on the screen, in design points (origin bottom-left).
class Touch : public Ref {
public:
    static Touch* create(int id, Vec2 location);
    int getId() const { return m_id; }
    Vec2 getLocation() const { return m_location; }
    Vec2 getPreviousLocation() const { return m_previous; }
    Vec2 getStartLocation() const { return m_start; }
    Vec2 getDelta() const { return m_location - m_previous; }
    // Moves the touch: the current location becomes the previous one.
    void moveTo(Vec2 location) {
        m_previous = m_location;
        m_location = location;
    }

private:
    Touch() = default;
    int m_id = 0;
    Vec2 m_location, m_previous, m_start;
};

}  // namespace eng
