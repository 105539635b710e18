#pragma once
#include <cstdint>

#include "engine/base/Geometry.h"

namespace eng {

class Director;

// Drives the Director on a virtual clock in fixed frames of 1/60 s: no sleeping, no wall clock, so the
// same inputs always give the same frames.
class HeadlessRunner {
public:
    static constexpr double FRAME = 1.0 / 60.0;

    // Uses the current Director instance when none is given.
    explicit HeadlessRunner(Director* director = nullptr);

    // Runs round(seconds * 60) frames; returns how many ran. Negative or non-finite times run none.
    int64_t advance(double seconds);
    void frames(int64_t count);
    // Simulated seconds since the Director started.
    double time() const;

    // Touch phases in design points (origin bottom-left), delivered at once between frames.
    bool touchDown(Vec2 point, int id = 0);
    void touchMove(Vec2 point, int id = 0);
    void touchUp(Vec2 point, int id = 0);
    // Began, one frame, ended.
    void tap(Vec2 point);
    // Back key pressed and released.
    void keyBack();

private:
    Director* director() const;
    Director* m_director;
};

}  // namespace eng
