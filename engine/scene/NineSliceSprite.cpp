#include "engine/scene/NineSliceSprite.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Director.h"
#include "engine/core/Renderer.h"
#include "engine/platform/Log.h"
#include "engine/resource/SpriteFrame.h"

namespace eng {

NineSliceSprite* NineSliceSprite::create(const std::string& imageFile) {
    auto* s = new NineSliceSprite();
    s->initWithFile(imageFile);
    s->autorelease();
    return s;
}

NineSliceSprite* NineSliceSprite::createWithSpriteFrameName(const std::string& frameName) {
    auto* s = new NineSliceSprite();
    s->initWithSpriteFrameName(frameName);
    s->autorelease();
    return s;
}

NineSliceSprite* NineSliceSprite::createWithSpriteFrame(SpriteFrame* frame) {
    auto* s = new NineSliceSprite();
    s->initWithSpriteFrame(frame);
    s->autorelease();
    return s;
}

void NineSliceSprite::setPreferredSize(const Size& size) {
    m_preferred = size;
    Node::setContentSize(size.width > 0 || size.height > 0 ? size : getPictureSize());
}

void NineSliceSprite::setContentSize(const Size& size) {
    setPreferredSize(size);
}

void NineSliceSprite::pictureChanged() {
    Node::setContentSize(m_preferred.width > 0 || m_preferred.height > 0 ? m_preferred : getPictureSize());
    // The grid is cut from the stored rectangle: a frame trimmed of its transparent border would come out
    // stretched over the whole picture's size.
    const SpriteFrame* f = getSpriteFrame();
    if (f && !(f->getRectInPixels().size == f->getOriginalSizeInPixels())) {
        logOnce(LogLevel::Warn, "NineSliceSprite", "trimmed:" + f->getName(),
                "\"%s\" is a trimmed frame: a nine-slice source must be stored untrimmed",
                f->getName().c_str());
    }
}

Rect NineSliceSprite::getCapInsets() const {
    if (m_insets.size.width > 0 && m_insets.size.height > 0) return m_insets;
    const Size p = getPictureSize();
    return Rect(p.width / 3, p.height / 3, p.width / 3, p.height / 3);
}

void NineSliceSprite::draw(Renderer& renderer, const AffineTransform& world, uint8_t displayedOpacity) {
    if (!hasPicture() || displayedOpacity == 0) return;
    const Size pic = getPictureSize();
    const Size out = getContentSize();
    if (pic.width <= 0 || pic.height <= 0 || out.width <= 0 || out.height <= 0) return;
    const float csf = Director::getInstance()->getContentScaleFactor();
    // Cap sizes in points, clamped to the picture, on whole pixels of the picture: each patch is then a
    // whole-texel rectangle, which a renderer can copy as it is (and no cap edge samples half a texel).
    const Rect in = getCapInsets();
    auto onPixels = [csf](float points) { return std::round(points * csf) / csf; };
    const float left = onPixels(std::clamp(in.getMinX(), 0.0f, pic.width));
    const float right = onPixels(std::clamp(pic.width - in.getMaxX(), 0.0f, pic.width - left));
    const float top = onPixels(std::clamp(in.getMinY(), 0.0f, pic.height));
    const float bottom = onPixels(std::clamp(pic.height - in.getMaxY(), 0.0f, pic.height - top));
    // Corners shrink together when the panel is smaller than them.
    const float fx = left + right > out.width ? out.width / (left + right) : 1.0f;
    const float fy = top + bottom > out.height ? out.height / (top + bottom) : 1.0f;
    const float xs[4] = {0, left * fx, out.width - right * fx, out.width};
    const float ys[4] = {0, bottom * fy, out.height - top * fy, out.height};
    // The same grid in the picture's pixels, rows measured from the top.
    const Rect& r = getRegionPx();
    const float w = r.size.width, h = r.size.height;
    const float us[4] = {0, left * csf, w - right * csf, w};
    const float vs[4] = {h, h - bottom * csf, top * csf, 0};

    const Color4B col = vertexColor(displayedOpacity);
    Vertex v[16];
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i)
            v[j * 4 + i] = {world.apply({xs[i], ys[j]}), col, texCoordAt(us[i], vs[j])};
    int idx[54];
    int n = 0;
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            const int a = j * 4 + i, b = a + 1, c = a + 5, d = a + 4;
            idx[n++] = a, idx[n++] = b, idx[n++] = c;
            idx[n++] = a, idx[n++] = c, idx[n++] = d;
        }
    renderer.drawTriangles(getTexture(), v, 16, idx, 54);
}

}  // namespace eng
