#pragma once
#include <string>

#include "engine/base/Geometry.h"

namespace eng {

// What the game is drawn on: a desktop window, the Android surface, or no surface at all (headless).
// The frame size is the drawable size in pixels the game lays itself out for; a window may show the
// frame smaller (scaled to fit the screen), which the game never sees.
class View {
public:
    View(std::string name, Size frameSize);
    virtual ~View();
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    const std::string& getName() const { return m_name; }
    // A window shows the name as its title.
    virtual void setName(const std::string& name) { m_name = name; }
    const Size& getFrameSize() const { return m_frameSize; }
    // Whether pictures reach a screen (false for a headless view).
    virtual bool isOnScreen() const { return false; }

protected:
    void setFrameSizeValue(Size size) { m_frameSize = size; }

private:
    std::string m_name;
    Size m_frameSize;
};

}  // namespace eng
