/*
 * Shows one picture, taken from a sheet frame, an image file or a texture. The setters all end in
 * setPicture(), which stores the region, trim offset and untrimmed size in pixels and then has
 * pictureChanged() reset the content size in points. draw() works the other way: it places the
 * region inside the untrimmed picture, scales that to the current content size and asks
 * texCoordAt() for the matching texture positions. A sprite without a texture is a valid state
 * that draws nothing.
 */
#include "engine/scene/Sprite.h"

#include "engine/core/Director.h"
#include "engine/core/Renderer.h"
#include "engine/resource/SpriteFrame.h"
#include "engine/resource/SpriteFrameCache.h"
#include "engine/resource/Texture.h"
#include "engine/resource/TextureCache.h"

namespace eng {

namespace {
float contentScale() {
    return Director::getInstance()->getContentScaleFactor();
}
}  // namespace

Sprite::Sprite() = default;
Sprite::~Sprite() = default;

Sprite* Sprite::create() {
    auto* s = new Sprite();
    s->init();
    // Hands the creating reference to the autorelease mechanism, so a caller who wants to keep the
    // sprite must add it to a parent or retain it. The other factories do the same.
    s->autorelease();
    return s;
}

Sprite* Sprite::create(const std::string& imageFile) {
    auto* s = new Sprite();
    s->initWithFile(imageFile);
    s->autorelease();
    return s;
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& frameName) {
    auto* s = new Sprite();
    s->initWithSpriteFrameName(frameName);
    s->autorelease();
    return s;
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    auto* s = new Sprite();
    s->initWithSpriteFrame(frame);
    s->autorelease();
    return s;
}

Sprite* Sprite::createWithTexture(Texture* texture) {
    auto* s = new Sprite();
    s->initWithTexture(texture);
    s->autorelease();
    return s;
}

// The initWith functions all call this first. It is virtual, so a subclass's override runs for
// each of them as well.
bool Sprite::init() {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    return true;
}

// The init functions succeed even when the picture is missing: callers get an empty sprite, never null.
bool Sprite::initWithFile(const std::string& imageFile) {
    if (!init()) return false;
    setTexture(imageFile);
    return true;
}

bool Sprite::initWithSpriteFrameName(const std::string& frameName) {
    if (!init()) return false;
    setSpriteFrame(frameName);
    return true;
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
    if (!init()) return false;
    setSpriteFrame(frame);
    return true;
}

bool Sprite::initWithTexture(Texture* texture) {
    if (!init()) return false;
    setTexture(texture);
    return true;
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
    // A frame without a texture counts as missing, but its name is kept. Passing null clears the
    // picture, the name and the content size.
    if (!frame || !frame->getTexture()) {
        setPicture(nullptr, Rect::ZERO, false, Vec2::ZERO, Size::ZERO, frame ? frame->getName() : "",
                   nullptr);
        return;
    }
    setPicture(frame->getTexture(), frame->getRectInPixels(), frame->isRotated(), frame->getOffsetInPixels(),
               frame->getOriginalSizeInPixels(), frame->getName(), frame);
}

void Sprite::setSpriteFrame(const std::string& frameName) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
    if (!frame) {
        setPicture(nullptr, Rect::ZERO, false, Vec2::ZERO, Size::ZERO, frameName, nullptr);
        return;
    }
    // From here the stored image name is the one the frame itself reports, not the name passed in.
    setSpriteFrame(frame);
}

void Sprite::setTexture(Texture* texture) {
    if (!texture) {
        setPicture(nullptr, Rect::ZERO, false, Vec2::ZERO, Size::ZERO, "", nullptr);
        return;
    }
    const Size px(static_cast<float>(texture->getPixelsWide()), static_cast<float>(texture->getPixelsHigh()));
    // The region and the untrimmed size are the same here, so draw() takes its plain path without
    // trimming.
    setPicture(texture, Rect(Vec2::ZERO, px), false, Vec2::ZERO, px, texture->getName(), nullptr);
}

void Sprite::setTexture(const std::string& imageFile) {
    Texture* texture = imageFile.empty() ? nullptr : TextureCache::getInstance()->addImage(imageFile);
    if (!texture) {
        setPicture(nullptr, Rect::ZERO, false, Vec2::ZERO, Size::ZERO, imageFile, nullptr);
        return;
    }
    setTexture(texture);
    // Must follow the call above, which has just stored the texture's own name.
    m_imageName = imageFile;
}

void Sprite::setTextureKeepingSize(Texture* texture) {
    // Copied first because setTexture() resets the content size. A 100 x 100 placeholder that
    // receives a 512 x 512 picture stays 100 x 100.
    const Size keep = getContentSize();
    setTexture(texture);
    setContentSize(keep);
}

void Sprite::setPicture(Texture* texture, const Rect& rectPx, bool rotated, const Vec2& offsetPx,
                        const Size& originalPx, const std::string& imageName, SpriteFrame* frame) {
    // Hold the new picture before dropping the old one: they may be the same objects.
    RefPtr<Texture> keepTexture(texture);
    RefPtr<SpriteFrame> keepFrame(frame);
    m_texture = keepTexture;
    m_frame = keepFrame;
    m_imageName = imageName;
    m_rectPx = rectPx;
    m_rotated = rotated;
    m_offsetPx = offsetPx;
    m_originalPx = originalPx;
    // Comes last, since pictureChanged() reads the new untrimmed size through getPictureSize(),
    // and an override may read the other fields too.
    pictureChanged();
}

void Sprite::pictureChanged() {
    setContentSize(getPictureSize());
}

Size Sprite::getPictureSize() const {
    // Uses the untrimmed size, so frames trimmed differently from equal originals give the same
    // layout. At a scale factor of 2, 200 pixels make 100 points.
    return m_originalPx / contentScale();
}

// Here u runs right and v runs down from the region's top-left corner, and both may lie outside
// the region, as draw() needs for trimmed frames. For a rotated 40 x 20 region at (100, 50), the
// corner (0, 0) maps to pixel (120, 50) and (40, 20) maps to (100, 90), before dividing by the
// texture size.
Vec2 Sprite::texCoordAt(float u, float v) const {
    if (!m_texture) return Vec2::ZERO;
    const float tw = static_cast<float>(m_texture->getPixelsWide());
    const float th = static_cast<float>(m_texture->getPixelsHigh());
    if (tw <= 0 || th <= 0) return Vec2::ZERO;
    const float x = m_rectPx.origin.x, y = m_rectPx.origin.y;
    // A rotated region is stored turned 90° clockwise: its stored width is the picture's height, and the
    // picture's top-left corner sits at the stored region's top-right corner.
    if (m_rotated) return Vec2((x + m_rectPx.size.height - v) / tw, (y + u) / th);
    return Vec2((x + u) / tw, (y + v) / th);
}

Color4B Sprite::vertexColor(uint8_t displayedOpacity) const {
    return Color4B(getDisplayedColor(), displayedOpacity);
}

void Sprite::draw(Renderer& renderer, const AffineTransform& world, uint8_t displayedOpacity) {
    // The size checks also protect the divisions by the untrimmed size below.
    if (!m_texture || displayedOpacity == 0 || m_originalPx.width <= 0 || m_originalPx.height <= 0) return;
    const Size content = getContentSize();
    // Place the (possibly trimmed) region inside the original picture, then stretch that to the content.
    const float sx = content.width / m_originalPx.width, sy = content.height / m_originalPx.height;
    const float w = m_rectPx.size.width, h = m_rectPx.size.height;
    // The offset runs from centre to centre, so the region is centred first and then shifted. A
    // region 60 wide in an original of 100 with offset 10 starts at 20 + 10 = 30 and ends at 90;
    // drawn over a content width of 50, it covers 15 to 45.
    const float left = (m_originalPx.width - w) / 2 + m_offsetPx.x;
    const float bottom = (m_originalPx.height - h) / 2 + m_offsetPx.y;
    const float x0 = left * sx, y0 = bottom * sy, x1 = (left + w) * sx, y1 = (bottom + h) * sy;
    const Color4B col = vertexColor(displayedOpacity);
    // Corners run counter-clockwise from the lower left. The bottom ones take v = h because v
    // grows downwards while y grows upwards.
    const Vertex v[4] = {{world.apply({x0, y0}), col, texCoordAt(0, h)},
                         {world.apply({x1, y0}), col, texCoordAt(w, h)},
                         {world.apply({x1, y1}), col, texCoordAt(w, 0)},
                         {world.apply({x0, y1}), col, texCoordAt(0, 0)}};
    // Without trimming, the region's corners are already the whole picture's corners, so one plain
    // quad is enough.
    if (w == m_originalPx.width && h == m_originalPx.height) {
        static const int kQuad[6] = {0, 1, 2, 0, 2, 3};
        renderer.drawTriangles(m_texture.get(), v, 4, kQuad, 6);
        return;
    }
    // A trimmed frame: the renderer also gets the whole picture's corners, the region's top-left corner
    // lying `left` pixels in from the picture's left edge and `top` down from its top.
    const float top = m_originalPx.height - bottom - h;
    const float W = m_originalPx.width, H = m_originalPx.height;
    // These corners lie outside the region, so their coordinates can be negative. With an original
    // width of 100, a region of 60 and left at 30, u runs from -30 to 70, which keeps the same
    // pixels per unit as the inner quad.
    const Vertex whole[4] = {{world.apply({0, 0}), col, texCoordAt(-left, H - top)},
                             {world.apply({W * sx, 0}), col, texCoordAt(W - left, H - top)},
                             {world.apply({W * sx, H * sy}), col, texCoordAt(W - left, -top)},
                             {world.apply({0, H * sy}), col, texCoordAt(-left, -top)}};
    renderer.drawTrimmedQuad(m_texture.get(), whole, v, m_rectPx);
}

}  // namespace eng
