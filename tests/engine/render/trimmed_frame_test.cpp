// A trimmed sheet frame (its transparent border cut off, placed by its offset) draws exactly the pixels its
// untrimmed picture drew, whatever the sprite's size, anchor, flip, turn and the content scale factor.
#include <cstdint>

#include "RenderTestSupport.h"
#include "engine/backend/sdl/OffscreenRenderer.h"
#include "engine/backend/sdl/SdlRenderer.h"
#include "engine/resource/SpriteFrame.h"
#include "engine/scene/NineSliceSprite.h"
#include "engine/scene/Sprite.h"

using namespace eng;
using namespace rendertest;

namespace {

// The picture: 41 × 30 (odd and even), transparent but for a noisy block at x 7..30, y 4..23 whose edge
// pixels are half transparent, so any shift of the filter's grid shows.
constexpr int kW = 41, kH = 30;
Color4B pictureAt(int x, int y) {
    if (x < 7 || x > 30 || y < 4 || y > 23) return Color4B(0, 0, 0, 0);
    const uint32_t h = static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u;
    const bool edge = x == 7 || x == 30 || y == 4 || y == 23;
    return Color4B(static_cast<uint8_t>(h), static_cast<uint8_t>(h >> 8), static_cast<uint8_t>(h >> 16),
                   edge ? 128 : 255);
}

// The trimmed rectangle the asset tools store: the visible block and one transparent pixel around it.
constexpr int kTrimX = 6, kTrimY = 3, kTrimW = 26, kTrimH = 22;

// A sheet holding the picture's pixels from (fromX, fromY), size w × h, at (atX, atY), transparent within
// `pad` pixels of it and opaque magenta beyond, which must never show.
Texture* sheetWith(int sheetW, int sheetH, int atX, int atY, int fromX, int fromY, int w, int h, int pad) {
    return makeTexture(sheetW, sheetH, [=](int x, int y) {
        if (x >= atX && x < atX + w && y >= atY && y < atY + h)
            return pictureAt(fromX + x - atX, fromY + y - atY);
        if (x >= atX - pad && x < atX + w + pad && y >= atY - pad && y < atY + h + pad)
            return Color4B(0, 0, 0, 0);
        return Color4B(255, 0, 255, 255);
    });
}

struct Pose {
    float scaleX, scaleY, rotation;
    Vec2 anchor, position;
};

class TrimmedFrameTest : public RenderTest {
protected:
    // Renders the sprite of `frame` in `pose` on a grey background with the given renderer settings.
    std::vector<Color4B> draw(SpriteFrame* frame, const Pose& p, bool quadCopies, float csf) {
        Director::getInstance()->setContentScaleFactor(csf);
        RefPtr<Node> root(Node::create());
        Sprite* s = Sprite::createWithSpriteFrame(frame);
        s->setAnchorPoint(p.anchor);
        s->setPosition(p.position);
        s->setScaleX(p.scaleX);
        s->setScaleY(p.scaleY);
        s->setRotation(p.rotation);
        root->addChild(s);
        OffscreenRenderer off(173, 131);
        off.renderer().setQuadCopies(quadCopies);
        // Twice: the second frame draws from what the first one kept.
        off.renderNode(root, Size(100, 80), Color4B(90, 100, 110, 255));
        off.renderNode(root, Size(100, 80), Color4B(90, 100, 110, 255));
        std::vector<Color4B> px;
        for (int y = 0; y < off.height(); ++y)
            for (int x = 0; x < off.width(); ++x) px.push_back(off.pixelAt(x, y));
        return px;
    }
};

TEST_F(TrimmedFrameTest, DrawsTheSamePixelsAsTheWholePicture) {
    for (float csf : {1.0f, 2.0f}) {
        Texture* wholeSheet = sheetWith(60, 50, 3, 5, 0, 0, kW, kH, 4);
        Texture* trimmedSheet = sheetWith(45, 40, 11, 9, kTrimX, kTrimY, kTrimW, kTrimH, 2);
        SpriteFrame* whole =
            SpriteFrame::create(wholeSheet, Rect(3, 5, kW, kH), false, Vec2::ZERO, Size(kW, kH));
        // Centre of the trimmed rectangle minus the picture's centre, y up: (19 - 20.5, 15 - 14).
        const Vec2 offset(kTrimX + kTrimW / 2.0f - kW / 2.0f, kH / 2.0f - (kTrimY + kTrimH / 2.0f));
        SpriteFrame* trimmed =
            SpriteFrame::create(trimmedSheet, Rect(11, 9, kTrimW, kTrimH), false, offset, Size(kW, kH));
        const Pose poses[] = {
            {1, 1, 0, {0, 0}, {10, 10}},
            {0.37f, 0.37f, 0, {0.5f, 0.5f}, {40.3f, 33.7f}},
            {1.61f, 1.23f, 0, {0.3f, 0.8f}, {47.9f, 41.2f}},
            {2.3f, 2.3f, 0, {1, 1}, {99.6f, 79.1f}},
            {-1.37f, 1.1f, 0, {0.5f, 0.5f}, {50.2f, 40.4f}},  // flipped
            {1.2f, -0.8f, 0, {0.5f, 0.5f}, {50.2f, 40.4f}},
            {1.4f, 1.4f, 90, {0.5f, 0.5f}, {50.5f, 39.3f}},  // turned
            {1.3f, 1.3f, 33, {0.4f, 0.6f}, {51.1f, 38.2f}},
            {0.8f, 1.9f, -151, {0.5f, 0.5f}, {48.8f, 41.7f}},
        };
        int i = 0;
        for (const Pose& p : poses) {
            for (bool copies : {true, false}) {
                SCOPED_TRACE(testing::Message()
                             << "csf " << csf << ", pose " << i << (copies ? ", copies" : ", geometry"));
                const std::vector<Color4B> want = draw(whole, p, copies, csf);
                const std::vector<Color4B> got = draw(trimmed, p, copies, csf);
                int differ = 0, shown = 0;
                for (size_t k = 0; k < want.size(); ++k) {
                    differ += !(want[k] == got[k]);
                    shown += !(want[k] == Color4B(90, 100, 110, 255));
                }
                EXPECT_GT(shown, 20) << "the picture is on screen";
                EXPECT_EQ(differ, 0) << "pixels that differ from the untrimmed picture's";
            }
            ++i;
        }
    }
}

TEST_F(TrimmedFrameTest, ANineSliceOfATrimmedFrameIsReportedOnce) {
    Texture* sheet = sheetWith(45, 40, 11, 9, kTrimX, kTrimY, kTrimW, kTrimH, 2);
    SpriteFrame* trimmed =
        SpriteFrame::create(sheet, Rect(11, 9, kTrimW, kTrimH), false, Vec2(-1.5f, 1), Size(kW, kH), "t.png");
    SpriteFrame* whole = SpriteFrame::create(sheet, Rect(11, 9, kTrimW, kTrimH), false, Vec2::ZERO,
                                             Size(kTrimW, kTrimH), "w.png");
    NineSliceSprite::createWithSpriteFrame(whole);
    EXPECT_EQ(warningsAbout("trimmed frame"), 0);
    NineSliceSprite::createWithSpriteFrame(trimmed);
    NineSliceSprite::createWithSpriteFrame(trimmed);
    EXPECT_EQ(warningsAbout("\"t.png\" is a trimmed frame"), 1);
}

}  // namespace
