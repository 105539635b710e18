// What a window's software renderer does to keep its frames cheap draws what SDL would have drawn: a
// part of a picture drawn scaled at rest is resampled once and draws the same pixels; a large
// translucent fill on a surface without alpha goes through SDL's fast blitter, within two levels of its
// fill; a large turned picture is rasterised by the renderer itself, the same texels on the same pixels,
// blended within three levels of SDL's triangles (its fast blitter rounds the blend apart from
// the triangles' exact one); a tinted or faded copy is tinted once, blended within three levels of SDL's
// modulating blitter.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "RenderTestSupport.h"
#include "engine/backend/sdl/OffscreenRenderer.h"
#include "engine/backend/sdl/SdlRenderer.h"
#include "engine/resource/SpriteFrame.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Sprite.h"

using namespace eng;
using namespace rendertest;

namespace {

Color4B noise(int x, int y) {
    const uint32_t h = static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u;
    return Color4B(static_cast<uint8_t>(h), static_cast<uint8_t>(h >> 8), static_cast<uint8_t>(h >> 16),
                   static_cast<uint8_t>(96 + (h >> 24) % 160));
}

class WindowFramesTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        m_root = RefPtr<Node>(Node::create());
    }
    void TearDown() override {
        m_root.reset();
        RenderTest::TearDown();
    }
    std::vector<Color4B> frame(OffscreenRenderer& off) {
        off.renderNode(m_root, Size(200, 200));
        std::vector<Color4B> px;
        for (int y = 0; y < off.height(); ++y)
            for (int x = 0; x < off.width(); ++x) px.push_back(off.pixelAt(x, y));
        return px;
    }
    RefPtr<Node> m_root;
};

TEST_F(WindowFramesTest, APartOfAPictureAtRestIsResampledOnceAndDrawsTheSamePixels) {
    // A noisy, half-transparent sheet; the sprite shows a 60 × 50 part of it 2.6 times as large, tinted
    // and faded, over a colour: any shift of the filter's grid or of the blend's rounding shows.
    RefPtr<Texture> sheet(makeTexture(90, 80, noise));
    Sprite* s = Sprite::createWithSpriteFrame(SpriteFrame::create(sheet.get(), Rect(17, 11, 60, 50)));
    s->setAnchorPoint(Vec2::ZERO);
    s->setPosition(Vec2(12.3f, 20.6f));
    s->setScale(2.6f);
    s->setColor(Color3B{255, 230, 210});
    s->setOpacity(220);
    m_root->addChild(LayerColor::create(Color4B(30, 60, 90, 255), 200, 200));
    m_root->addChild(s);
    OffscreenRenderer off(200, 200);
    const std::vector<Color4B> direct = frame(off);
    EXPECT_EQ(off.renderer().resampledPartCount(), 0u) << "seen once: not worth keeping yet";
    EXPECT_EQ(frame(off), direct);
    EXPECT_EQ(off.renderer().resampledPartCount(), 1u);
    EXPECT_EQ(frame(off), direct) << "drawn from the resampled part";

    // Moving by whole and by part pixels draws from the same part where its size holds.
    s->setPosition(Vec2(40.7f, 3.2f));
    const std::vector<Color4B> moved = frame(off);
    EXPECT_EQ(off.renderer().resampledPartCount(), 1u);
    OffscreenRenderer fresh(200, 200);
    EXPECT_EQ(frame(fresh), moved) << "the same frame drawn by a renderer that holds no part";

    // A size that changes every frame (a panel popping in) is never kept, and a part no longer drawn is
    // dropped after a frame without it.
    for (int i = 0; i < 3; ++i) {
        s->setScale(2.0f + 0.1f * static_cast<float>(i));
        frame(off);
    }
    EXPECT_EQ(off.renderer().resampledPartCount(), 0u);
    s->removeFromParent();
    frame(off);
    EXPECT_EQ(off.renderer().resampledPartCount(), 0u);
}

TEST_F(WindowFramesTest, ATranslucentFillOnASurfaceWithoutAlphaIsWithinTwoLevelsOfSdlsFill) {
    const Color4B dim(20, 40, 200, 175);
    RefPtr<Texture> background(makeTexture(200, 200, [](int x, int y) {
        Color4B c = noise(x, y);
        c.a = 255;
        return c;
    }));
    Sprite* bg = Sprite::createWithTexture(background.get());
    bg->setAnchorPoint(Vec2::ZERO);
    m_root->addChild(bg);
    // Part pixels at its edges: the fast fill covers what SDL's fill covers.
    LayerColor* layer = LayerColor::create(dim, 150.6f, 120.3f);
    layer->setPosition(Vec2(20.4f, 30.7f));
    m_root->addChild(layer);

    std::vector<Color4B> got[2];
    int fills[2] = {0, 0};
    for (int fast = 0; fast < 2; ++fast) {
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 200, 200, 32, SDL_PIXELFORMAT_RGB888);
        SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface);
        ASSERT_NE(sdl, nullptr);
        {
            SdlRenderer r(sdl);
            if (fast) r.setOutputFormat(SDL_PIXELFORMAT_RGB888);
            r.setDesignSize(Size(200, 200));
            r.beginFrame();
            m_root->visit(r, AffineTransform::identity());
            r.endFrame();
            SDL_RenderFlush(sdl);
            fills[fast] = r.fillCount();
        }
        for (int y = 0; y < 200; ++y) {
            const auto* row = static_cast<const uint32_t*>(surface->pixels) + y * surface->pitch / 4;
            for (int x = 0; x < 200; ++x) {
                Color4B c;
                SDL_GetRGB(row[x], surface->format, &c.r, &c.g, &c.b);
                c.a = 255;
                got[fast].push_back(c);
            }
        }
        SDL_DestroyRenderer(sdl);
        SDL_FreeSurface(surface);
    }
    EXPECT_EQ(fills[0], 1);
    EXPECT_EQ(fills[1], 1);
    int worst = 0, dimmed = 0;
    for (size_t i = 0; i < got[0].size(); ++i) {
        const Color4B a = got[0][i], b = got[1][i];
        worst = std::max({worst, std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
        dimmed += !(a == Color4B(noise(static_cast<int>(i % 200), static_cast<int>(i / 200)).r,
                                 noise(static_cast<int>(i % 200), static_cast<int>(i / 200)).g,
                                 noise(static_cast<int>(i % 200), static_cast<int>(i / 200)).b, 255));
    }
    EXPECT_LE(worst, 2);
    EXPECT_GT(dimmed, 150 * 120 - 400) << "the fill was drawn";
    // Outside the fill nothing changed, on both.
    EXPECT_EQ(got[1][5 * 200 + 5], got[0][5 * 200 + 5]);
    EXPECT_EQ(got[1][199 * 200 + 199], got[0][199 * 200 + 199]);
}

// The frame `root` draws on a window-like surface (no alpha of its own), the window's shortcuts on or off.
struct WindowSurfaceFrame {
    std::vector<Color4B> pixels;
    int turned = 0;              // turned pictures the last frame drew itself
    std::size_t turnedHeld = 0;  // the pictures it holds for them
    int tinted = 0;              // copies the last frame drew from pictures tinted once
    int flatFills = 0;           // one-colour parts it filled
};
// The pixels of a surface without alpha of its own, row by row.
std::vector<Color4B> surfacePixels(SDL_Surface* surface) {
    std::vector<Color4B> out;
    for (int y = 0; y < surface->h; ++y) {
        const auto* row = static_cast<const uint32_t*>(surface->pixels) + y * surface->pitch / 4;
        for (int x = 0; x < surface->w; ++x) {
            Color4B c;
            SDL_GetRGB(row[x], surface->format, &c.r, &c.g, &c.b);
            c.a = 255;
            out.push_back(c);
        }
    }
    return out;
}

// The largest difference of a channel between two frames' pixels (255 when their sizes differ).
int worstLevel(const std::vector<Color4B>& a, const std::vector<Color4B>& b) {
    int worst = a.size() == b.size() ? 0 : 255;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        worst = std::max(
            {worst, std::abs(a[i].r - b[i].r), std::abs(a[i].g - b[i].g), std::abs(a[i].b - b[i].b)});
    return worst;
}

WindowSurfaceFrame drawOnWindowSurface(Node* root, int size, bool windowShortcuts, int frames = 1) {
    WindowSurfaceFrame out;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_RGB888);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface);
    if (!sdl) return out;
    {
        SdlRenderer r(sdl);
        if (windowShortcuts) r.setOutputFormat(SDL_PIXELFORMAT_RGB888);
        r.setDesignSize(Size(static_cast<float>(size), static_cast<float>(size)));
        for (int f = 0; f < frames; ++f) {
            r.beginFrame();
            root->visit(r, AffineTransform::identity());
            r.endFrame();
            SDL_RenderFlush(sdl);
        }
        out.turned = r.turnedCount();
        out.turnedHeld = r.turnedPictureCount();
        out.tinted = r.tintedCount();
        out.flatFills = r.flatFillCount();
    }
    out.pixels = surfacePixels(surface);
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(surface);
    return out;
}

TEST_F(WindowFramesTest, ATurnedPictureTakesSdlsTexelsAndBlendsWithinThreeLevels) {
    // Noise with alpha: a pixel that took another texel than SDL's rasteriser, or that one covers and the
    // other not, differs by far more than a blend's rounding.
    RefPtr<Texture> sheet(makeTexture(90, 80, noise));
    struct Case {
        float degrees, scale, x, y;
        Color3B tint;
        uint8_t opacity;
        bool trimmed;
    };
    const Case cases[] = {
        {7, 1.3f, 100.3f, 100.6f, {255, 255, 255}, 255, false},
        {0.3f, 1.5f, 100.2f, 100.7f, {255, 255, 255}, 255, false},  // edges nearly along the rows
        {45, 1.25f, 99.5f, 100.5f, {255, 255, 255}, 255, false},
        {33.3f, 2.37f, 97.5f, 103.25f, {255, 255, 255}, 255, false},
        {90, 1.6f, 100, 100, {255, 255, 255}, 255, false},
        {181.7f, 1.4f, 101.1f, 99.9f, {200, 120, 255}, 180, false},
        {-60, 2.1f, 12.4f, 190.2f, {255, 255, 255}, 255, false},  // partly outside the frame
        {300, 1.8f, 98.7f, 100.2f, {255, 255, 255}, 255, true},
    };
    for (const Case& c : cases) {
        // A trimmed frame is turned over its whole picture (the region on transparent pixels).
        SpriteFrame* frame = c.trimmed ? SpriteFrame::create(sheet.get(), Rect(20, 12, 50, 44), false,
                                                             Vec2(2, -2), Size(60, 50))
                                       : SpriteFrame::create(sheet.get(), Rect(17, 11, 60, 50));
        Sprite* s = Sprite::createWithSpriteFrame(frame);
        s->setPosition(Vec2(c.x, c.y));
        s->setRotation(c.degrees);
        s->setScale(c.scale);
        s->setColor(c.tint);
        s->setOpacity(c.opacity);
        m_root->removeAllChildren();
        m_root->addChild(LayerColor::create(Color4B(30, 60, 90, 255), 200, 200));
        m_root->addChild(s);
        const WindowSurfaceFrame sdl = drawOnWindowSurface(m_root, 200, false);
        const WindowSurfaceFrame fast = drawOnWindowSurface(m_root, 200, true);
        ASSERT_EQ(sdl.pixels.size(), fast.pixels.size());
        EXPECT_EQ(sdl.turned, 0);
        EXPECT_EQ(fast.turned, 1) << c.degrees << "°: drawn by the renderer itself";
        const auto covered = std::count_if(sdl.pixels.begin(), sdl.pixels.end(),
                                           [](const Color4B& p) { return !(p == Color4B(30, 60, 90, 255)); });
        EXPECT_LE(worstLevel(sdl.pixels, fast.pixels), 3) << c.degrees << "° at scale " << c.scale;
        EXPECT_GT(covered, 1000) << "the picture was drawn";
    }
    m_root->removeAllChildren();
}

TEST_F(WindowFramesTest, TurnedPicturesAlikeAreRasterisedOnceAndFollowTheirTurn) {
    RefPtr<Texture> sheet(makeTexture(90, 80, noise));
    m_root->addChild(LayerColor::create(Color4B(30, 60, 90, 255), 200, 200));
    // Two glows turned alike on whole-pixel positions a whole number of pixels apart: one shape.
    Sprite* sprites[2];
    for (int i = 0; i < 2; ++i) {
        sprites[i] = Sprite::createWithTexture(sheet.get());
        sprites[i]->setPosition(Vec2(60.0f + 80.0f * static_cast<float>(i), 100));
        sprites[i]->setRotation(20);
        m_root->addChild(sprites[i]);
    }
    const WindowSurfaceFrame twice = drawOnWindowSurface(m_root, 200, true, 2);
    EXPECT_EQ(twice.turned, 2);
    EXPECT_EQ(twice.turnedHeld, 1u);
    EXPECT_EQ(twice.pixels, drawOnWindowSurface(m_root, 200, true).pixels) << "the kept shape draws the same";
    // Turned on, each frame draws its own turn.
    for (Sprite* s : sprites) s->setRotation(23);
    const WindowSurfaceFrame turned = drawOnWindowSurface(m_root, 200, true);
    const WindowSurfaceFrame sdl = drawOnWindowSurface(m_root, 200, false);
    EXPECT_LE(worstLevel(sdl.pixels, turned.pixels), 3);
    EXPECT_NE(turned.pixels, twice.pixels);
    // Moved by half a pixel, the second is a shape of its own.
    sprites[1]->setPosition(Vec2(140.5f, 100));
    EXPECT_EQ(drawOnWindowSurface(m_root, 200, true).turnedHeld, 2u);
}

TEST_F(WindowFramesTest, ATintedCopyIsTintedOnceAndBlendsWithinThreeLevels) {
    RefPtr<Texture> sheet(makeTexture(90, 80, noise));
    struct Case {
        Color3B tint;
        uint8_t opacity;
        float scale;  // 1: a 1:1 copy; else scaled, which SDL draws as it did
        int tinted;
    };
    const Case cases[] = {
        {{55, 104, 230}, 255, 1, 1},   // the roll's selector at a step
        {{255, 255, 255}, 140, 1, 1},  // faded only
        {{91, 46, 158}, 200, 1, 1},    // tinted and faded
        {{255, 255, 255}, 255, 1, 0},  // neither: SDL's copy
        {{255, 45, 45}, 255, 1.7f, 0},
    };
    for (const Case& c : cases) {
        Sprite* s = Sprite::createWithSpriteFrame(SpriteFrame::create(sheet.get(), Rect(17, 11, 60, 50)));
        s->setAnchorPoint(Vec2::ZERO);
        s->setPosition(Vec2(20.3f, 31.6f));
        s->setScale(c.scale);
        s->setColor(c.tint);
        s->setOpacity(c.opacity);
        m_root->removeAllChildren();
        m_root->addChild(LayerColor::create(Color4B(30, 60, 90, 255), 200, 200));
        m_root->addChild(s);
        const WindowSurfaceFrame sdl = drawOnWindowSurface(m_root, 200, false);
        const WindowSurfaceFrame fast = drawOnWindowSurface(m_root, 200, true, 2);
        EXPECT_EQ(fast.tinted, c.tinted);
        EXPECT_LE(worstLevel(sdl.pixels, fast.pixels), 3) << int(c.tint.r) << " " << int(c.opacity);
        if (c.tinted == 0) {
            EXPECT_EQ(sdl.pixels, fast.pixels);
        }
    }
    // A new colour every frame (a tint in motion) draws each frame's own, from one renderer.
    Sprite* s = Sprite::createWithSpriteFrame(SpriteFrame::create(sheet.get(), Rect(17, 11, 60, 50)));
    s->setAnchorPoint(Vec2::ZERO);
    m_root->removeAllChildren();
    m_root->addChild(LayerColor::create(Color4B(30, 60, 90, 255), 100, 100));
    m_root->addChild(s);
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 100, 100, 32, SDL_PIXELFORMAT_RGB888);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface);
    ASSERT_NE(sdl, nullptr);
    {
        SdlRenderer r(sdl);
        r.setOutputFormat(SDL_PIXELFORMAT_RGB888);
        r.setDesignSize(Size(100, 100));
        int frame = 0;
        for (uint8_t red : {250, 120, 10, 120}) {
            s->setColor(Color3B{red, 200, 200});
            r.beginFrame();
            m_root->visit(r, AffineTransform::identity());
            r.endFrame();
            SDL_RenderFlush(sdl);
            EXPECT_EQ(r.tintedCount(), frame++ == 0 ? 0 : 1) << "from the second frame it is drawn in";
            EXPECT_LE(worstLevel(drawOnWindowSurface(m_root, 100, false).pixels, surfacePixels(surface)), 3)
                << int(red);
        }
    }
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(surface);
    m_root->removeAllChildren();
}

TEST_F(WindowFramesTest, AnOpaqueOneColourPartStretchedIsFilledWithTheSamePixels) {
    // A panel's picture: a flat middle in a noisy frame. Its middle part stretched is one colour in SDL's
    // filtered copy too (the filter mixes equal texels), so a fill draws the same pixels.
    RefPtr<Texture> panel(makeTexture(60, 60, [](int x, int y) {
        const bool middle = x >= 15 && x < 45 && y >= 12 && y < 48;
        const bool faint = x >= 15 && x < 45 && y >= 50;
        return middle ? Color4B(250, 248, 240, 255) : faint ? Color4B(250, 248, 240, 120) : noise(x, y);
    }));
    struct Case {
        Rect part;
        float scaleX, scaleY;
        Color3B tint;
        uint8_t opacity;
        int filled;
    };
    const Case cases[] = {
        {Rect(15, 12, 30, 36), 4.3f, 3.1f, {255, 255, 255}, 255, 1},
        {Rect(15, 12, 30, 36), 5.27f, 4.6f, {91, 46, 158}, 255, 1},   // tinted: the tint of the colour
        {Rect(15, 12, 30, 36), 4.3f, 3.1f, {255, 255, 255}, 200, 0},  // faded: translucent, SDL's copy
        {Rect(15, 50, 30, 10), 4.3f, 3.1f, {255, 255, 255}, 255, 0},  // a translucent colour
        {Rect(10, 12, 30, 36), 4.3f, 3.1f, {255, 255, 255}, 255, 0},  // takes in some of the frame
        {Rect(15, 12, 30, 36), 1.2f, 1.1f, {255, 255, 255}, 255, 0},  // hardly stretched: not looked at
    };
    for (const Case& c : cases) {
        Sprite* s = Sprite::createWithSpriteFrame(SpriteFrame::create(panel.get(), c.part));
        s->setAnchorPoint(Vec2::ZERO);
        s->setPosition(Vec2(10.4f, 20.7f));
        s->setScaleX(c.scaleX);
        s->setScaleY(c.scaleY);
        s->setColor(c.tint);
        s->setOpacity(c.opacity);
        m_root->removeAllChildren();
        m_root->addChild(LayerColor::create(Color4B(30, 60, 90, 255), 200, 200));
        m_root->addChild(s);
        const WindowSurfaceFrame sdl = drawOnWindowSurface(m_root, 200, false);
        // At rest too (the second frame would hold a resampled part).
        const WindowSurfaceFrame fast = drawOnWindowSurface(m_root, 200, true, 3);
        EXPECT_EQ(fast.flatFills, c.filled) << c.part.origin.x << "," << c.part.origin.y;
        if (c.filled) {
            EXPECT_EQ(sdl.pixels, fast.pixels);
        } else {
            EXPECT_LE(worstLevel(sdl.pixels, fast.pixels), 3);
        }
    }
    m_root->removeAllChildren();
}

}  // namespace
