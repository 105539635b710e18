/*
 * Builds frames from pixel values and converts those to points on each call, so a later change of
 * the content scale factor shows in frames that already exist.
 */
#include "engine/resource/SpriteFrame.h"

namespace eng {

SpriteFrame* SpriteFrame::create(Texture* texture, const Rect& rect, bool rotated, const Vec2& offset,
                                 const Size& originalSize, const std::string& name) {
    auto* f = new SpriteFrame();
    f->m_texture = texture;
    f->m_rect = rect;
    f->m_rotated = rotated;
    f->m_offset = offset;
    // Both sides must be above zero: a given size of 40x0 also falls back to the rect's size.
    f->m_originalSize = (originalSize.width > 0 && originalSize.height > 0) ? originalSize : rect.size;
    f->m_name = name;
    f->autorelease();
    return f;
}

Rect SpriteFrame::getTextureRegionInPixels() const {
    if (!m_rotated) return m_rect;
    // A 30x50 frame stored rotated fills 50x30 from the same origin.
    return Rect(m_rect.origin, Size(m_rect.size.height, m_rect.size.width));
}

Rect SpriteFrame::getRect() const {
    const float s = Texture::getContentScaleFactor();
    return Rect(m_rect.origin / s, m_rect.size / s);
}

Vec2 SpriteFrame::getOffset() const {
    return m_offset / Texture::getContentScaleFactor();
}

Size SpriteFrame::getOriginalSize() const {
    return m_originalSize / Texture::getContentScaleFactor();
}

}  // namespace eng
