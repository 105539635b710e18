#pragma once
#include <string>

#include "engine/scene/Sprite.h"

namespace eng {

// A stretchable panel: the picture is cut into a 3 × 3 grid; corners keep their size, edges stretch
// along one axis and the centre along both, so a small picture fills any preferred size.
//
// Cap insets are the centre cell in points of the picture (origin top-left, like the picture's pixels);
// by default the picture is cut in thirds. When the preferred size is smaller than two corners, the
// corners shrink in proportion so nothing overlaps. Tint it with setColor.
//
// The picture is cut from its stored pixels: a sheet frame trimmed of its transparent border cannot be a
// nine-slice source (it logs a warning once); the asset tools keep such frames untrimmed.
class NineSliceSprite : public Sprite {
public:
    static NineSliceSprite* create(const std::string& imageFile);
    static NineSliceSprite* createWithSpriteFrameName(const std::string& frameName);
    static NineSliceSprite* createWithSpriteFrame(SpriteFrame* frame);

    // The drawn size; also the content size. Zero (the default) means the picture's own size.
    void setPreferredSize(const Size& size);
    const Size& getPreferredSize() const { return m_preferred; }
    void setContentSize(const Size& size) override;
    // Centre cell in points of the picture; Rect::ZERO restores the default thirds.
    void setCapInsets(const Rect& insets) { m_insets = insets; }
    Rect getCapInsets() const;

    void draw(Renderer& renderer, const AffineTransform& world, uint8_t displayedOpacity) override;
    std::string getDescription() const override { return "NineSliceSprite"; }

protected:
    NineSliceSprite() = default;
    void pictureChanged() override;

private:
    Size m_preferred;
    Rect m_insets;
};

}  // namespace eng
