#pragma once
#include <string>

#include "engine/scene/Label.h"

// The text label of every screen and dialog: one of two faces of the game's font, the given size in
// points (no screen-type scaling), centred both ways, wrapping only at "\n".
class ZLabel : public eng::Label {
public:
    static constexpr const char* kRegularFont = "ttf/Roboto-Light.ttf";
    static constexpr const char* kBoldFont = "ttf/Roboto-Bold.ttf";

    // An autoreleased label; null only when it cannot be allocated.
    static ZLabel* create(const std::string& text, float size, bool bold);
    // Has the font of a label of `size` rasterise the glyphs of `text` once, so that building such a
    // label later costs no font set-up (see eng::FontCache::warm).
    static void warm(const std::string& text, float size, bool bold);
    static const char* fontFileFor(bool bold) { return bold ? kBoldFont : kRegularFont; }

    bool init(const std::string& text, float size, bool bold);

private:
    // The base's argument-less init is not this class's way in; named here so it is not hidden.
    using eng::Label::init;

public:
    std::string getDescription() const override { return "ZLabel"; }
};
