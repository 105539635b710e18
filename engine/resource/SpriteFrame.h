#pragma once
#include <string>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/resource/Texture.h"

namespace eng {

// A named region of a texture, as a sprite sheet describes it. All values are in pixels of the loaded
// variant; the point getters divide by the content scale factor.
class SpriteFrame : public Ref {
public:
    // `rect` is the frame's unrotated rectangle (origin top-left in the texture). When `rotated`, the
    // pixels are stored turned 90° clockwise in the region {{x,y},{h,w}}.
    static SpriteFrame* create(Texture* texture, const Rect& rect, bool rotated = false,
                               const Vec2& offset = Vec2::ZERO, const Size& originalSize = Size::ZERO,
                               const std::string& name = "");

    Texture* getTexture() const { return m_texture.get(); }
    const std::string& getName() const { return m_name; }
    const Rect& getRectInPixels() const { return m_rect; }
    // The region the pixels occupy in the texture: the rect with width and height swapped if rotated.
    Rect getTextureRegionInPixels() const;
    bool isRotated() const { return m_rotated; }
    // Centre of the trimmed rect relative to the centre of the original picture, y up.
    const Vec2& getOffsetInPixels() const { return m_offset; }
    // The untrimmed size; the rect's size when the sheet gives none.
    const Size& getOriginalSizeInPixels() const { return m_originalSize; }

    Rect getRect() const;
    Vec2 getOffset() const;
    Size getOriginalSize() const;

private:
    SpriteFrame() = default;
    RefPtr<Texture> m_texture;
    Rect m_rect;
    bool m_rotated = false;
    Vec2 m_offset;
    Size m_originalSize;
    std::string m_name;
};

}  // namespace eng
