/*
 * Feeds a Director with time, touches and back keys by direct calls. Simulated time moves only in
 * frames(), which advance() and tap() also use; touches and keys go straight to the event
 * dispatcher.
 */
#include "engine/backend/headless/HeadlessRunner.h"

#include <cmath>

#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/platform/Log.h"

namespace eng {

HeadlessRunner::HeadlessRunner(Director* director) : m_director(director) {}

// Without a Director of its own, the runner looks the instance up at each call and does not keep
// the pointer.
Director* HeadlessRunner::director() const {
    return m_director ? m_director : Director::getInstance();
}

int64_t HeadlessRunner::advance(double seconds) {
    if (!std::isfinite(seconds) || seconds < 0) {
        ENG_LOGE("Headless", "advance: %g seconds is not a time; nothing runs", seconds);
        return 0;
    }
    // Rounds to the nearest frame: 0.1 s runs 6, while 0.005 s is 0.3 of a frame and runs none.
    const int64_t n = std::llround(seconds / FRAME);
    frames(n);
    return n;
}

void HeadlessRunner::frames(int64_t count) {
    Director* d = director();
    for (int64_t i = 0; i < count; ++i) d->step(FRAME);
}

double HeadlessRunner::time() const {
    return director()->getTotalTime();
}

bool HeadlessRunner::touchDown(Vec2 point, int id) {
    return director()->getEventDispatcher()->dispatchTouch(TouchPhase::Began, point, id);
}

void HeadlessRunner::touchMove(Vec2 point, int id) {
    director()->getEventDispatcher()->dispatchTouch(TouchPhase::Moved, point, id);
}

void HeadlessRunner::touchUp(Vec2 point, int id) {
    director()->getEventDispatcher()->dispatchTouch(TouchPhase::Ended, point, id);
}

void HeadlessRunner::tap(Vec2 point) {
    touchDown(point);
    frames(1);
    touchUp(point);
}

void HeadlessRunner::keyBack() {
    director()->getEventDispatcher()->dispatchKeyPressed(KeyCode::Back);
    director()->getEventDispatcher()->dispatchKeyReleased(KeyCode::Back);
}

}  // namespace eng
