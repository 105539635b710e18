/*
 * Creates autoreleased touches with all three locations equal, so getDelta() starts at zero.
 */
#include "engine/core/Touch.h"

namespace eng {

Touch* Touch::create(int id, Vec2 location) {
    auto* t = new Touch();
    t->m_id = id;
    t->m_location = t->m_previous = t->m_start = location;
    t->autorelease();
    return t;
}

}  // namespace eng
