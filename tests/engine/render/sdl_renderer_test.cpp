#include <SDL_image.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>

#include "RenderTestSupport.h"
#include "engine/backend/headless/HeadlessRunner.h"
#include "engine/backend/sdl/OffscreenRenderer.h"
#include "engine/backend/sdl/SdlRenderer.h"
#include "engine/resource/FileUtils.h"
#include "engine/resource/SpriteFrame.h"
#include "engine/resource/TextureCache.h"
#include "engine/scene/Layer.h"
#include "engine/scene/NineSliceSprite.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "tests/support/TempDir.h"

using namespace eng;
using namespace rendertest;

namespace {

class SdlRendererTest : public RenderTest {
protected:
    Node* root() {
        if (!m_root) m_root = Node::create();
        return m_root;
    }
    void TearDown() override {
        m_root.reset();
        RenderTest::TearDown();
    }
    void render(OffscreenRenderer& off, Size design = Size(100, 100)) { off.renderNode(m_root, design); }
    RefPtr<Node> m_root;
};

TEST_F(SdlRendererTest, ColourLayerFillsTheFrameAndExactFitStretchesAndFlips) {
    OffscreenRenderer off(200, 50);
    ASSERT_TRUE(off.valid());
    root()->addChild(LayerColor::create(kRed, 100, 100));
    // The lower-left quarter of a 100 × 100 design: on a 200 × 50 frame that is x 0..100, rows 25..50.
    root()->addChild(LayerColor::create(kGreen, 50, 50));
    render(off);
    EXPECT_TRUE(colourNear(off.pixelAt(10, 40), kGreen));
    EXPECT_TRUE(colourNear(off.pixelAt(98, 26), kGreen));
    EXPECT_TRUE(colourNear(off.pixelAt(10, 10), kRed));
    EXPECT_TRUE(colourNear(off.pixelAt(150, 40), kRed));
    EXPECT_TRUE(colourNear(off.pixelAt(199, 0), kRed));
}

TEST_F(SdlRendererTest, OpacityAndColourModulateTheTexture) {
    OffscreenRenderer off(100, 100);
    Sprite* half = Sprite::createWithTexture(solidTexture(10, 10, kWhite));
    half->setPosition(25, 50);
    half->setOpacity(128);
    Sprite* tinted = Sprite::createWithTexture(solidTexture(10, 10, kWhite));
    tinted->setPosition(75, 50);
    tinted->setColor(Color3B{0, 0, 255});
    // Opacity cascades from the parent.
    Node* parent = Node::create();
    parent->setOpacity(128);
    Sprite* child = Sprite::createWithTexture(solidTexture(10, 10, kWhite));
    child->setPosition(50, 20);
    parent->addChild(child);
    root()->addChild(half);
    root()->addChild(tinted);
    root()->addChild(parent);
    render(off);
    EXPECT_TRUE(colourNear(off.pixelAt(25, 50), Color4B(128, 128, 128, 255)));
    EXPECT_TRUE(colourNear(off.pixelAt(75, 50), kBlue));
    EXPECT_TRUE(colourNear(off.pixelAt(50, 80), Color4B(128, 128, 128, 255)));
    EXPECT_TRUE(colourNear(off.pixelAt(10, 50), kBlack));
}

TEST_F(SdlRendererTest, RotationIsClockwiseAndCoversTheRightPixels) {
    OffscreenRenderer off(100, 100);
    // 40 × 10: left half red, right half blue. Turned 90° clockwise the left (red) end points up.
    Sprite* s =
        Sprite::createWithTexture(makeTexture(40, 10, [](int x, int) { return x < 20 ? kRed : kBlue; }));
    s->setPosition(50, 50);
    s->setRotation(90);
    root()->addChild(s);
    render(off);
    // Design (50, 65) is row 35; (50, 35) is row 65.
    EXPECT_TRUE(colourNear(off.pixelAt(50, 35), kRed));
    EXPECT_TRUE(colourNear(off.pixelAt(50, 65), kBlue));
    // Where the unrotated sprite would have been.
    EXPECT_TRUE(colourNear(off.pixelAt(35, 50), kBlack));
    EXPECT_TRUE(colourNear(off.pixelAt(65, 50), kBlack));
}

TEST_F(SdlRendererTest, LargePictureDrawnLargeKeepsEveryTexelInPlace) {
    // 1520 × 600 texels in vertical stripes of 40: wide enough that the software rasteriser's 32-bit
    // interpolation would shift the half beyond the quad's diagonal.
    auto stripe = [](int x, int) { return (x / 40) % 2 ? kRed : kBlue; };
    OffscreenRenderer off(1600, 700);
    Sprite* s = Sprite::createWithTexture(makeTexture(1520, 600, stripe));
    s->setPosition(800, 350);
    root()->addChild(s);
    render(off, Size(1600, 700));
    // Sample along rows near the top and the bottom (both triangles), left and right of the centre.
    for (int y : {60, 340, 640}) {
        for (int tx = 20; tx < 1520; tx += 80) {  // mid-stripe
            const int x = 40 + tx;
            EXPECT_TRUE(colourNear(off.pixelAt(x, y), stripe(tx, 0))) << "texel " << tx << ", row " << y;
        }
    }
}

TEST_F(SdlRendererTest, ZOrderDecidesWhatIsOnTop) {
    OffscreenRenderer off(100, 100);
    Sprite* below = Sprite::createWithTexture(solidTexture(20, 20, kRed));
    Sprite* above = Sprite::createWithTexture(solidTexture(20, 20, kBlue));
    below->setPosition(50, 50);
    above->setPosition(50, 50);
    root()->addChild(above, 2);
    root()->addChild(below, 1);
    render(off);
    EXPECT_TRUE(colourNear(off.pixelAt(50, 50), kBlue));
}

TEST_F(SdlRendererTest, FramesFromASheetIncludingRotatedOnes) {
    OffscreenRenderer off(40, 20);
    // A 40 × 20 picture in 10-pixel blocks: top row green, red, red, red; bottom row blue. Stored turned 90°
    // clockwise it is a 20 × 40 region whose right column is the old top row (green at its top) and whose
    // left column is blue. The sheet has a spare column on the left so the region does not start at 0.
    Texture* sheet = makeTexture(30, 40, [](int x, int y) {
        return x < 10 ? kWhite : x < 20 ? kBlue : (y < 10 ? kGreen : kRed);
    });
    SpriteFrame* frame =
        SpriteFrame::create(sheet, Rect(10, 0, 40, 20), true, Vec2::ZERO, Size(40, 20), "rot.png");
    Sprite* s = Sprite::createWithSpriteFrame(frame);
    s->setScale(0.1f);
    EXPECT_EQ(s->getContentSize(), Size(40, 20));
    EXPECT_EQ(s->getImageName(), "rot.png");
    s->setAnchorPoint(Vec2::ZERO);
    root()->addChild(s);
    render(off, Size(4, 2));
    EXPECT_TRUE(colourNear(off.pixelAt(4, 4), kGreen));
    EXPECT_TRUE(colourNear(off.pixelAt(35, 4), kRed));
    EXPECT_TRUE(colourNear(off.pixelAt(4, 15), kBlue));
    EXPECT_TRUE(colourNear(off.pixelAt(35, 15), kBlue));

    // An unrotated frame takes only its own region: the top-right quadrant of an 8 × 8 sheet.
    Texture* quads = makeTexture(8, 8, [](int x, int y) { return x >= 4 && y < 4 ? kGreen : kRed; });
    Sprite* q = Sprite::createWithSpriteFrame(SpriteFrame::create(quads, Rect(4, 0, 4, 4)));
    q->setAnchorPoint(Vec2::ZERO);
    q->setScale(1.0f);
    root()->removeAllChildren();
    root()->addChild(q);
    OffscreenRenderer off2(40, 40);
    render(off2, Size(4, 4));
    for (int y : {1, 20, 38})
        for (int x : {1, 20, 38}) EXPECT_TRUE(colourNear(off2.pixelAt(x, y), kGreen)) << x << "," << y;
}

TEST_F(SdlRendererTest, NineSliceKeepsCornersAndStretchesTheRest) {
    OffscreenRenderer off(100, 100);
    // 30 × 30 white with a red 10 × 10 top-left corner.
    Texture* tex = makeTexture(30, 30, [](int x, int y) { return x < 10 && y < 10 ? kRed : kWhite; });
    NineSliceSprite* panel =
        NineSliceSprite::createWithSpriteFrame(SpriteFrame::create(tex, Rect(0, 0, 30, 30)));
    panel->setPreferredSize(Size(90, 60));
    EXPECT_EQ(panel->getContentSize(), Size(90, 60));
    panel->setAnchorPoint(Vec2::ZERO);
    root()->addChild(panel);
    render(off);
    // The panel spans rows 40..100; its corner is x 0..10, rows 40..50.
    EXPECT_TRUE(colourNear(off.pixelAt(5, 45), kRed));
    EXPECT_TRUE(colourNear(off.pixelAt(15, 45), kWhite));
    EXPECT_TRUE(colourNear(off.pixelAt(5, 55), kWhite));
    EXPECT_TRUE(colourNear(off.pixelAt(85, 95), kWhite));
    EXPECT_TRUE(colourNear(off.pixelAt(95, 45), kBlack));

    // Smaller than two corners: the corners shrink in proportion (12 wide → 6 each); and it tints.
    panel->setPreferredSize(Size(12, 12));
    panel->setColor(Color3B{249, 203, 3});
    render(off);
    EXPECT_TRUE(colourNear(off.pixelAt(3, 91), Color4B(249, 0, 0, 255)));
    EXPECT_TRUE(colourNear(off.pixelAt(9, 91), Color4B(249, 203, 3, 255)));
    EXPECT_TRUE(colourNear(off.pixelAt(20, 91), kBlack));
}

// On the software renderer a panel's nine patches are nine copies, and they draw what its triangles draw:
// corners kept, edges and centre stretched, tinted and faded alike, no seam between patches.
TEST_F(SdlRendererTest, NineSlicePatchesAreCopiedAsTheirTrianglesDrawThem) {
    // Each of the 3 × 3 cells of a 30 × 30 picture in its own colour.
    const Color4B cell[9] = {kRed,
                             kGreen,
                             kBlue,
                             kWhite,
                             Color4B(200, 100, 0, 255),
                             Color4B(0, 100, 200, 255),
                             Color4B(90, 90, 90, 255),
                             Color4B(250, 0, 250, 255),
                             Color4B(0, 250, 250, 255)};
    Texture* tex = makeTexture(30, 30, [&](int x, int y) { return cell[(y / 10) * 3 + x / 10]; });
    NineSliceSprite* panel =
        NineSliceSprite::createWithSpriteFrame(SpriteFrame::create(tex, Rect(0, 0, 30, 30)));
    panel->setPreferredSize(Size(70, 50));
    panel->setPosition(50, 50);
    panel->setColor(Color3B{255, 200, 150});
    panel->setOpacity(230);
    root()->addChild(LayerColor::create(Color4B(30, 60, 90, 255), 100, 100));
    root()->addChild(panel);
    OffscreenRenderer copies(100, 100), triangles(100, 100);
    copies.renderer().setSmoothScaling(false);  // the rasteriser takes the nearest texel
    triangles.renderer().setQuadCopies(false);
    render(copies);
    render(triangles);
    EXPECT_EQ(copies.renderer().copyCount(), 9);
    EXPECT_EQ(triangles.renderer().copyCount(), 0);
    // The middle of every patch and the points either side of each seam, away from the outer edges.
    for (int y : {28, 32, 38, 48, 50, 52, 62, 68, 72}) {
        for (int x : {18, 22, 28, 48, 50, 52, 72, 78, 82}) {
            Color4B a = copies.pixelAt(x, y), b = triangles.pixelAt(x, y);
            a.a = b.a = 255;
            EXPECT_TRUE(colourNear(a, b, 1)) << x << "," << y;
        }
    }
}

// A whole picture copied at another size (the background at the frame's size) is resampled once it has
// been drawn at that size twice running, and the later frames copy it 1:1: the same pixels, tint and
// fade included; a size still changing is not kept, and the copy goes with its texture.
TEST_F(SdlRendererTest, APictureDrawnAtOneScaledSizeIsResampledOnceAndDrawsTheSame) {
    RefPtr<Texture> tex(makeTexture(300, 200, [](int x, int y) {
        return Color4B(static_cast<uint8_t>(x * 255 / 299), static_cast<uint8_t>(y * 255 / 199), 90,
                       x < 150 ? 255 : 160);
    }));
    Sprite* s = Sprite::createWithTexture(tex);
    s->setAnchorPoint(Vec2::ZERO);
    s->setScale(200.0f / 300.0f);  // 200 × 133.3 design points on a 200 × 200 frame of 200 × 200 points
    s->setColor(Color3B{255, 220, 200});
    root()->addChild(LayerColor::create(Color4B(30, 60, 90, 255), 200, 200));
    root()->addChild(s);
    s->setScaleY(0.6f);  // 120 pixels high: whole pixels
    OffscreenRenderer off(200, 200);
    render(off, Size(200, 200));
    EXPECT_EQ(off.renderer().resampledCount(), 0u);  // seen once: not made yet
    std::vector<Color4B> direct;
    for (int y = 0; y < 200; y += 7)
        for (int x = 0; x < 200; x += 7) direct.push_back(off.pixelAt(x, y));
    render(off, Size(200, 200));
    render(off, Size(200, 200));
    EXPECT_EQ(off.renderer().copyCount(), 1);
    size_t i = 0;
    int differing = 0;
    for (int y = 0; y < 200; y += 7)
        for (int x = 0; x < 200; x += 7) differing += !colourNear(off.pixelAt(x, y), direct[i++], 1);
    EXPECT_EQ(differing, 0);

    // A changing size is drawn directly every frame, never from the copy of another size: 100, 90, 80
    // pixels high, the background shows above.
    for (int frame = 0; frame < 3; ++frame) {
        s->setScaleY(0.5f - 0.05f * static_cast<float>(frame));
        render(off, Size(200, 200));
        EXPECT_TRUE(colourNear(off.pixelAt(5, 195), Color4B(5, 210, 70, 255), 8)) << frame;
        EXPECT_TRUE(colourNear(off.pixelAt(5, 95), Color4B(30, 60, 90, 255), 1)) << frame;
    }
    root()->removeAllChildren();
    tex.reset();
    AutoreleasePool::current().drain();
    EXPECT_EQ(off.renderer().resampledCount(), 0u);
}

// A screen's background (a large picture without alpha) is held resampled from its first frame at a size,
// and two screens' sizes while both are drawn (the slide from one to the other), each the very pixels
// SDL's scaled copy draws; the size no longer drawn goes after a frame without it.
TEST_F(SdlRendererTest, ALargeOpaquePictureIsResampledAtOnceAndTwoSizesAreHeldWhileBothAreDrawn) {
    SDL_Surface* rgb = SDL_CreateRGBSurfaceWithFormat(0, 1100, 1000, 24, SDL_PIXELFORMAT_RGB24);
    ASSERT_NE(rgb, nullptr);
    for (int y = 0; y < rgb->h; ++y)
        for (int x = 0; x < rgb->w; ++x) {
            auto* p = static_cast<uint8_t*>(rgb->pixels) + y * rgb->pitch + x * 3;
            p[0] = static_cast<uint8_t>(x * 255 / 1099), p[1] = static_cast<uint8_t>(y * 255 / 999);
            p[2] = static_cast<uint8_t>((x ^ y) & 255);
        }
    RefPtr<Texture> tex(Texture::createWithSurface(rgb));
    ASSERT_TRUE(tex && tex->isOpaque());
    // SDL's own scaled copies of the two sizes: 200 × 180 and, over it, 200 × 150, at the bottom.
    SDL_Surface* want = SDL_CreateRGBSurfaceWithFormat(0, 200, 200, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* plain = SDL_CreateSoftwareRenderer(want);
    SDL_Texture* t = SDL_CreateTextureFromSurface(plain, tex->acquireSurface());
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(plain, 0, 0, 0, 255);
    SDL_RenderClear(plain);
    const SDL_Rect tall{0, 20, 200, 180}, short_{0, 50, 200, 150};
    SDL_RenderCopy(plain, t, nullptr, &tall);
    SDL_RenderCopy(plain, t, nullptr, &short_);
    SDL_RenderFlush(plain);
    Sprite* sprites[2];
    for (int i = 0; i < 2; ++i) {
        sprites[i] = Sprite::createWithTexture(tex);
        sprites[i]->setAnchorPoint(Vec2::ZERO);
        sprites[i]->setScaleX(200.0f / 1100);
        sprites[i]->setScaleY((i == 0 ? 180.0f : 150.0f) / 1000);
        root()->addChild(sprites[i]);
    }
    OffscreenRenderer off(200, 200);
    for (int frame = 0; frame < 3; ++frame) {
        render(off, Size(200, 200));
        EXPECT_EQ(off.renderer().resampledCount(), 2u) << frame;
        int differing = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 200; ++x) {
                Uint8 r, g, b, a;
                SDL_GetRGBA(static_cast<const uint32_t*>(want->pixels)[y * want->pitch / 4 + x], want->format,
                            &r, &g, &b, &a);
                differing += !(off.pixelAt(x, y) == Color4B(r, g, b, a));
            }
        EXPECT_EQ(differing, 0) << frame;
    }
    sprites[1]->removeFromParent();
    render(off, Size(200, 200));
    EXPECT_EQ(off.renderer().resampledCount(), 2u) << "the other size was drawn a frame ago";
    render(off, Size(200, 200));
    EXPECT_EQ(off.renderer().resampledCount(), 1u);

    // Wholly outside the output (a screen before it slides in) it costs nothing, resampling included.
    OffscreenRenderer fresh(200, 200);
    sprites[0]->setPositionX(200.5f);
    render(fresh, Size(200, 200));
    EXPECT_EQ(fresh.renderer().copyCount(), 0);
    EXPECT_EQ(fresh.renderer().resampledCount(), 0u);
    sprites[0]->setPositionX(150);
    render(fresh, Size(200, 200));
    EXPECT_EQ(fresh.renderer().copyCount(), 1);
    EXPECT_EQ(fresh.renderer().resampledCount(), 1u);

    // A size prepared ahead (the screen that slides in next) waits for its first draw, though
    // the other size is drawn meanwhile and the slide's first frame leaves it out.
    ASSERT_TRUE(fresh.renderer().prepareScaled(tex, Rect(0, 50, 200, 150)));
    EXPECT_EQ(fresh.renderer().resampledCount(), 2u);
    for (int frame = 0; frame < 3; ++frame) {
        render(fresh, Size(200, 200));
        EXPECT_EQ(fresh.renderer().resampledCount(), 2u) << frame;
    }
    SDL_DestroyTexture(t);
    SDL_DestroyRenderer(plain);
    SDL_FreeSurface(want);
    root()->removeAllChildren();
}

// Draws its content box in red with the given blend mode, then restores alpha blending.
class BlendQuad : public Node {
public:
    static BlendQuad* create(BlendMode mode, uint8_t alpha) {
        auto* q = new BlendQuad();
        q->init();
        q->m_mode = mode;
        q->m_alpha = alpha;
        q->setContentSize(Size(20, 20));
        q->autorelease();
        return q;
    }
    void draw(Renderer& r, const AffineTransform& world, uint8_t) override {
        const Color4B c(255, 0, 0, m_alpha);
        const Vertex v[4] = {{world.apply({0, 0}), c, {}},
                             {world.apply({20, 0}), c, {}},
                             {world.apply({20, 20}), c, {}},
                             {world.apply({0, 20}), c, {}}};
        const int idx[6] = {0, 1, 2, 0, 2, 3};
        r.setBlendMode(m_mode);
        r.drawTriangles(nullptr, v, 4, idx, 6);
        r.setBlendMode(BlendMode::Alpha);
    }

private:
    BlendMode m_mode = BlendMode::Alpha;
    uint8_t m_alpha = 255;
};

TEST_F(SdlRendererTest, AdditiveBlendingAddsAndAlphaBlendingMixes) {
    OffscreenRenderer off(100, 100);
    root()->addChild(LayerColor::create(Color4B(0, 0, 200, 255), 100, 100));
    BlendQuad* add = BlendQuad::create(BlendMode::Additive, 255);
    add->setPosition(10, 40);
    BlendQuad* mix = BlendQuad::create(BlendMode::Alpha, 128);
    mix->setPosition(60, 40);
    root()->addChild(add);
    root()->addChild(mix);
    render(off);
    EXPECT_TRUE(colourNear(off.pixelAt(20, 50), Color4B(255, 0, 200, 255)));
    EXPECT_TRUE(colourNear(off.pixelAt(70, 50), Color4B(128, 0, 100, 255)));
    // Submissions in different blend modes are not merged.
    EXPECT_EQ(off.renderer().drawCallCount(), 3);
}

TEST_F(SdlRendererTest, SameTextureSubmissionsShareOneDrawCall) {
    OffscreenRenderer off(100, 100);
    // Triangles are batched; the software renderer's quad copies (below) are one call each.
    off.renderer().setQuadCopies(false);
    Texture* a = solidTexture(4, 4, kRed);
    Texture* b = solidTexture(4, 4, kBlue);
    for (int i = 0; i < 50; ++i) {
        Sprite* s = Sprite::createWithTexture(a);
        s->setPosition(static_cast<float>(i * 2), 50);
        root()->addChild(s);
    }
    render(off);
    EXPECT_EQ(off.renderer().drawCallCount(), 1);
    EXPECT_EQ(off.renderer().triangleCount(), 100);

    root()->removeAllChildren();
    for (int i = 0; i < 10; ++i) root()->addChild(Sprite::createWithTexture(i % 2 ? a : b));
    render(off);
    EXPECT_EQ(off.renderer().drawCallCount(), 10);
}

// The software renderer copies sprite quads that are neither rotated nor skewed; what it draws must be
// what the triangles draw: the same place, orientation (mirrored by a negative scale), tint and opacity.
TEST_F(SdlRendererTest, QuadCopiesDrawWhatTheirTrianglesDraw) {
    // Four coloured quadrants, so a mirrored or misplaced copy shows.
    const Color4B quadrant[4] = {kRed, kGreen, kBlue, Color4B(250, 250, 250, 200)};
    Texture* tex = makeTexture(20, 20, [&](int x, int y) { return quadrant[(y >= 10) * 2 + (x >= 10)]; });
    SDL_Surface* rgb = SDL_CreateRGBSurfaceWithFormat(0, 16, 16, 24, SDL_PIXELFORMAT_RGB24);
    SDL_FillRect(rgb, nullptr, SDL_MapRGB(rgb->format, 200, 120, 40));
    SDL_SetSurfaceBlendMode(rgb, SDL_BLENDMODE_NONE);  // as a decoded picture without alpha comes
    Texture* opaque = Texture::createWithSurface(rgb, "opaque");
    ASSERT_TRUE(opaque && opaque->isOpaque());
    EXPECT_FALSE(tex->isOpaque());

    struct Case {
        const char* what;
        float x, y, sx, sy, rotation;
        Color3B tint;
        uint8_t opacity;
        bool picture;
        bool copied;
    } cases[] = {
        {"plain", 20, 80, 1, 1, 0, {255, 255, 255}, 255, false, true},
        {"mirrored", 50, 80, -1, 1, 0, {255, 255, 255}, 255, false, true},
        {"upside down", 80, 80, 1, -1, 0, {255, 255, 255}, 255, false, true},
        {"enlarged", 25, 45, 1.5f, 1.5f, 0, {255, 255, 255}, 255, false, true},
        {"tinted and faded", 65, 45, 1, 1, 0, {255, 128, 0}, 128, false, true},
        {"turned", 20, 15, 1, 1, 90, {255, 255, 255}, 255, false, false},
        {"opaque picture", 55, 15, 1, 1, 0, {255, 255, 255}, 255, true, true},
        {"opaque picture faded", 85, 15, 1, 1, 0, {255, 255, 255}, 100, true, true},
    };
    root()->addChild(LayerColor::create(Color4B(30, 60, 90, 255), 100, 100));
    for (const Case& c : cases) {
        Sprite* s = Sprite::createWithTexture(c.picture ? opaque : tex);
        s->setPosition(c.x, c.y);
        s->setScaleX(c.sx);
        s->setScaleY(c.sy);
        s->setRotation(c.rotation);
        s->setColor(c.tint);
        s->setOpacity(c.opacity);
        root()->addChild(s);
    }
    OffscreenRenderer copies(100, 100), triangles(100, 100);
    copies.renderer().setSmoothScaling(false);  // the rasteriser takes the nearest texel
    triangles.renderer().setQuadCopies(false);
    render(copies);
    render(triangles);
    int expectedCopies = 0;
    for (const Case& c : cases) expectedCopies += c.copied;
    EXPECT_EQ(copies.renderer().copyCount(), expectedCopies);
    EXPECT_EQ(triangles.renderer().copyCount(), 0);
    // Inside each quadrant of each sprite, away from the edges.
    for (const Case& c : cases) {
        for (float dx : {-5.0f, 5.0f}) {
            for (float dy : {-5.0f, 5.0f}) {
                const Vec2 p(c.x + dx * std::fabs(c.sx), c.y + dy * std::fabs(c.sy));
                // The frame is shown opaque: its colour counts, not its alpha (SDL's blitter rounds a
                // blend onto an opaque pixel to 253 or 254).
                Color4B a = copies.pixelAtDesign(p, Size(100, 100)),
                        b = triangles.pixelAtDesign(p, Size(100, 100));
                a.a = b.a = 255;
                EXPECT_TRUE(colourNear(a, b, 1)) << c.what << " at " << dx << "," << dy;
            }
        }
    }
}

// A picture without alpha is kept as 24-bit pixels and converted as the renderer uploads it, a band of
// rows at a time: every band lands in its place, none shifted or left out (a picture taller than several
// bands, its last band short).
TEST_F(SdlRendererTest, ATwentyFourBitPictureUploadsEveryBandInPlace) {
    constexpr int kW = 3, kH = 150;
    SDL_Surface* rgb = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 24, SDL_PIXELFORMAT_RGB24);
    ASSERT_NE(rgb, nullptr);
    for (int y = 0; y < kH; ++y) {
        SDL_Rect row{0, y, kW, 1};
        SDL_FillRect(rgb, &row,
                     SDL_MapRGB(rgb->format, static_cast<uint8_t>(y), static_cast<uint8_t>(255 - y), 7));
    }
    Texture* tex = Texture::createWithSurface(rgb, "rgb");
    ASSERT_TRUE(tex && tex->isOpaque());
    EXPECT_EQ(tex->getSurface()->format->format, static_cast<uint32_t>(SDL_PIXELFORMAT_RGB24));
    Sprite* s = Sprite::createWithTexture(tex);
    s->setAnchorPoint(Vec2(0, 0));
    root()->addChild(s);
    OffscreenRenderer off(kW, kH);
    render(off, Size(kW, kH));
    for (int y : {0, 63, 64, 100, 128, 149}) {
        // Pixel rows count from the top, the picture's rows too.
        EXPECT_TRUE(colourNear(off.pixelAt(1, y),
                               Color4B(static_cast<uint8_t>(y), static_cast<uint8_t>(255 - y), 7, 255), 0))
            << "row " << y;
    }
    root()->removeAllChildren();
}

// A picture handed to the renderer ahead of its first draw, a little at a time (what the splash does for
// the window), draws exactly as one uploaded whole at its first draw: 24-bit and 32-bit pictures, taller
// than a band. A draw, or another picture's turn, finishes a picture left half way; another picture's
// first draw leaves it as it was; a picture that dies half way takes its SDL texture with it.
TEST_F(SdlRendererTest, APicturePreparedALittleAtATimeDrawsAsOneUploadedWhole) {
    constexpr int kW = 3, kH = 150;
    auto gradient = [](uint32_t format) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, SDL_BITSPERPIXEL(format), format);
        for (int y = 0; y < kH; ++y) {
            SDL_Rect row{0, y, kW, 1};
            SDL_FillRect(
                s, &row,
                SDL_MapRGBA(s->format, static_cast<uint8_t>(y), static_cast<uint8_t>(255 - y), 7, 255));
        }
        return Texture::createWithSurface(s);
    };
    auto expectGradient = [](OffscreenRenderer& off, const char* what) {
        for (int y : {0, 63, 64, 100, 128, 149}) {
            EXPECT_TRUE(colourNear(off.pixelAt(1, y),
                                   Color4B(static_cast<uint8_t>(y), static_cast<uint8_t>(255 - y), 7, 255),
                                   0))
                << what << ", row " << y;
        }
    };
    constexpr std::size_t kBand = kW * 4 * 64;
    // Band after band until the picture is whole; the calls it took.
    auto prepareInBands = [](OffscreenRenderer& off, Texture* tex) {
        int calls = 0;
        for (bool done = false; !done && calls < 100; ++calls) {
            std::size_t budget = kBand;
            done = off.renderer().prepareTexture(tex, budget);
        }
        return calls;
    };
    // The texture made and its first band handed over, the rest left.
    auto leaveHalfWay = [](OffscreenRenderer& off, Texture* tex) {
        std::size_t some = kBand + kW * kH * 4;
        return !off.renderer().prepareTexture(tex, some);
    };
    auto drawAlone = [this](OffscreenRenderer& off, Texture* tex) {
        Sprite* s = Sprite::createWithTexture(tex);
        s->setAnchorPoint(Vec2(0, 0));
        root()->addChild(s);
        render(off, Size(kW, kH));
        root()->removeAllChildren();
    };
    for (uint32_t format :
         {static_cast<uint32_t>(SDL_PIXELFORMAT_RGB24), static_cast<uint32_t>(SDL_PIXELFORMAT_RGBA32)}) {
        RefPtr<Texture> tex(gradient(format));
        ASSERT_TRUE(tex);
        OffscreenRenderer off(kW, kH);
        const int calls = prepareInBands(off, tex);
        EXPECT_GT(calls, 2) << "the picture went up in more than one call";
        EXPECT_LT(calls, 100);
        drawAlone(off, tex);
        expectGradient(off, SDL_GetPixelFormatName(format));
        std::size_t again = 1;
        EXPECT_TRUE(off.renderer().prepareTexture(tex, again)) << "held already";
        EXPECT_EQ(again, 1u) << "costs nothing";

        // Left half way: the first draw finishes it.
        OffscreenRenderer drawn(kW, kH);
        EXPECT_TRUE(leaveHalfWay(drawn, tex));
        drawAlone(drawn, tex);
        expectGradient(drawn, "finished by the draw");

        // Left half way: another picture's turn finishes it.
        RefPtr<Texture> other(solidTexture(4, 4, kGreen));
        OffscreenRenderer turns(kW, kH);
        EXPECT_TRUE(leaveHalfWay(turns, tex));
        std::size_t plenty = 1 << 20;
        EXPECT_TRUE(turns.renderer().prepareTexture(other, plenty));
        EXPECT_EQ(turns.renderer().cachedTextureCount(), 2u);
        drawAlone(turns, tex);
        expectGradient(turns, "finished by the next picture's turn");

        // Left half way while another picture is drawn for the first time: it goes on where it stopped.
        OffscreenRenderer between(kW, kH);
        EXPECT_TRUE(leaveHalfWay(between, tex));
        drawAlone(between, other);
        prepareInBands(between, tex);
        drawAlone(between, tex);
        expectGradient(between, "went on after another picture's first draw");

        // Dies half way.
        OffscreenRenderer dies(kW, kH);
        EXPECT_TRUE(leaveHalfWay(dies, tex));
        tex.reset();
        AutoreleasePool::current().drain();
        EXPECT_EQ(dies.renderer().cachedTextureCount(), 0u);
        plenty = 1 << 20;
        EXPECT_TRUE(dies.renderer().prepareTexture(other, plenty)) << "the next one starts clean";
    }
}

// A renderer that keeps the only copy frees a picture's pixels once its copy is whole, not before.
TEST_F(SdlRendererTest, APreparedPictureGivesItsPixelsUpOnceTheRendererHoldsThemAll) {
    FileUtils::getInstance()->setSearchPaths({PICTURO_FIXTURES_DIR});
    RefPtr<Texture> file(TextureCache::getInstance()->addImage("red.png"));
    ASSERT_TRUE(file);
    ASSERT_GT(file->getPixelsHigh(), 1);
    OffscreenRenderer keeper(10, 10);
    keeper.renderer().setReleasesPixels(true);
    const std::size_t row = static_cast<std::size_t>(file->getPixelsWide()) * 4;
    std::size_t made = row * static_cast<std::size_t>(file->getPixelsHigh());
    EXPECT_FALSE(keeper.renderer().prepareTexture(file, made)) << "making the texture took the budget";
    EXPECT_TRUE(file->hasPixels());
    std::size_t rest = 1 << 20;
    EXPECT_TRUE(keeper.renderer().prepareTexture(file, rest));
    EXPECT_FALSE(file->hasPixels());
    Sprite* a = Sprite::createWithTexture(file);
    a->setPosition(5, 5);
    root()->addChild(a);
    render(keeper, Size(10, 10));
    EXPECT_TRUE(colourNear(keeper.pixelAt(5, 5), kRed));
    root()->removeAllChildren();
    TextureCache::destroyInstance();
    FileUtils::destroyInstance();
}

// A renderer that keeps the only copy (a window's, the screenshots') frees the pixels of pictures decoded
// from a file once it holds them; another renderer still draws them, read from the file again. A texture
// made in code has no file and keeps its pixels.
TEST_F(SdlRendererTest, ARendererThatKeepsTheOnlyCopyFreesThePicturesPixels) {
    FileUtils::getInstance()->setSearchPaths({PICTURO_FIXTURES_DIR});
    RefPtr<Texture> file(TextureCache::getInstance()->addImage("red.png"));
    ASSERT_TRUE(file);
    RefPtr<Texture> made(solidTexture(4, 4, kGreen));
    Sprite* a = Sprite::createWithTexture(file);
    a->setPosition(3, 3);
    Sprite* b = Sprite::createWithTexture(made);
    b->setPosition(7, 7);
    root()->addChild(a);
    root()->addChild(b);
    OffscreenRenderer keeper(10, 10), other(10, 10);
    keeper.renderer().setReleasesPixels(true);
    render(keeper, Size(10, 10));
    EXPECT_FALSE(file->hasPixels());
    EXPECT_TRUE(made->hasPixels());
    render(other, Size(10, 10));
    EXPECT_TRUE(colourNear(other.pixelAt(3, 7), kRed));
    EXPECT_TRUE(colourNear(other.pixelAt(7, 3), kGreen));
    EXPECT_TRUE(file->hasPixels()) << "read again for the renderer that does not keep the only copy";
    render(keeper, Size(10, 10));
    EXPECT_TRUE(colourNear(keeper.pixelAt(3, 7), kRed));
    root()->removeAllChildren();
    TextureCache::destroyInstance();
    FileUtils::destroyInstance();
}

TEST_F(SdlRendererTest, SdlTexturesLiveAsLongAsTheirTextureOrRenderer) {
    RefPtr<Texture> tex(solidTexture(4, 4, kRed));
    {
        OffscreenRenderer first(10, 10), second(10, 10);
        Sprite* s = Sprite::createWithTexture(tex);
        root()->addChild(s);
        render(first);
        render(second);
        render(first);
        EXPECT_EQ(first.renderer().cachedTextureCount(), 1u);
        EXPECT_EQ(second.renderer().cachedTextureCount(), 1u);
        // The texture dies while both renderers hold an SDL texture for it.
        root()->removeAllChildren();
        tex.reset();
        AutoreleasePool::current().drain();
        EXPECT_EQ(first.renderer().cachedTextureCount(), 0u);
        EXPECT_EQ(second.renderer().cachedTextureCount(), 0u);
    }
    // A renderer that dies first leaves the texture clean for the next one.
    RefPtr<Texture> kept(solidTexture(4, 4, kGreen));
    Sprite* keptSprite = Sprite::createWithTexture(kept);
    keptSprite->setPosition(5, 5);
    root()->addChild(keptSprite);
    {
        OffscreenRenderer gone(10, 10);
        render(gone, Size(10, 10));
    }
    OffscreenRenderer next(10, 10);
    render(next, Size(10, 10));
    EXPECT_TRUE(colourNear(next.pixelAt(5, 5), kGreen));
    root()->removeAllChildren();
}

TEST_F(SdlRendererTest, TheDirectorDrawsItsRunningSceneAndScreenshotsSaveIt) {
    Director* d = Director::getInstance();
    d->setFrameSize({60, 90});
    d->setDesignResolutionSize(600, 900);
    Scene* scene = Scene::create();
    scene->addChild(LayerColor::create(kRed));
    LayerColor* corner = LayerColor::create(kBlue, 300, 450);
    scene->addChild(corner);
    d->runWithScene(scene);

    OffscreenRenderer off(60, 90);
    d->setRenderer(&off.renderer());
    HeadlessRunner(d).frames(1);
    d->setRenderer(nullptr);
    EXPECT_TRUE(colourNear(off.pixelAt(10, 80), kBlue));
    EXPECT_TRUE(colourNear(off.pixelAt(50, 10), kRed));

    const TempDir dir("picturo-render-test");
    ASSERT_FALSE(dir.path().empty());
    const auto path = std::filesystem::path(dir.path()) / "screenshot.png";
    ASSERT_TRUE(OffscreenRenderer::saveScreenshot(path.string()));
    SDL_Surface* png = IMG_Load(path.string().c_str());
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(png->w, 60);
    EXPECT_EQ(png->h, 90);
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(png, SDL_PIXELFORMAT_RGBA32, 0);
    uint8_t r, g, b, a;
    SDL_GetRGBA(static_cast<uint32_t*>(rgba->pixels)[80 * (rgba->pitch / 4) + 10], rgba->format, &r, &g, &b,
                &a);
    EXPECT_TRUE(colourNear(Color4B(r, g, b, a), kBlue));
    SDL_FreeSurface(rgba);
    SDL_FreeSurface(png);

    // An unwritable path fails with a log line instead of crashing.
    EXPECT_FALSE(OffscreenRenderer::saveScreenshot("/nonexistent-dir/shot.png"));
}

TEST_F(SdlRendererTest, ScreenshotWithoutASceneFails) {
    EXPECT_FALSE(OffscreenRenderer::saveScreenshot("/tmp/never-written.png"));
}

}  // namespace
