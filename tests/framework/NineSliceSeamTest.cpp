// The game's nine-slice pictures (the dialog panel and the button) drawn by the software renderer at the
// frames players have and a sweep of scales: where the picture is one flat fill, the drawn panel must be
// that fill too. A line where two patches meet (a gap that shows what is under the panel, a row drawn
// twice, a texel from the wrong side) differs from it.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "engine/backend/sdl/OffscreenRenderer.h"
#include "engine/core/Director.h"
#include "engine/resource/FileUtils.h"
#include "engine/resource/FontCache.h"
#include "engine/resource/SpriteFrameCache.h"
#include "engine/resource/TextureCache.h"
#include "engine/scene/Layer.h"
#include "engine/scene/NineSliceSprite.h"
#include "game/core/ScreenClassification.h"
#include "game/framework/ZDialog.h"

namespace {

using eng::Color4B;
using eng::Size;
using eng::Vec2;

// The picture's pixels as the asset tools wrote them, RGBA.
struct Picture {
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    const uint8_t* at(int x, int y) const { return &rgba[(static_cast<size_t>(y) * w + x) * 4]; }
    bool same(int x0, int y0, int x1, int y1) const {
        return std::equal(at(x0, y0), at(x0, y0) + 4, at(x1, y1));
    }
};

Picture readPicture(const std::string& path) {
    Picture p;
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded) return p;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) return p;
    p.w = rgba->w;
    p.h = rgba->h;
    p.rgba.resize(static_cast<size_t>(p.w) * p.h * 4);
    for (int y = 0; y < p.h; ++y)
        std::copy_n(static_cast<const uint8_t*>(rgba->pixels) + static_cast<ptrdiff_t>(y) * rgba->pitch,
                    p.w * 4, &p.rgba[static_cast<size_t>(y) * p.w * 4]);
    SDL_FreeSurface(rgba);
    return p;
}

// The run of texels [first, last] around the middle of the picture's middle row (or column) that are the
// same as the middle one: where a drawn panel must show one fill along that row.
struct FlatRun {
    int first = 0, last = 0;
};
FlatRun flatRow(const Picture& p) {
    const int y = p.h / 2, mid = p.w / 2;
    FlatRun r{mid, mid};
    while (r.first > 0 && p.same(r.first - 1, y, mid, y)) --r.first;
    while (r.last + 1 < p.w && p.same(r.last + 1, y, mid, y)) ++r.last;
    return r;
}
FlatRun flatColumn(const Picture& p) {
    const int x = p.w / 2, mid = p.h / 2;
    FlatRun r{mid, mid};
    while (r.first > 0 && p.same(x, r.first - 1, x, mid)) --r.first;
    while (r.last + 1 < p.h && p.same(x, r.last + 1, x, mid)) ++r.last;
    return r;
}

// Where a texel edge of the picture lands along one side of the drawn panel, in the panel's points: caps
// keep their size, the middle stretches. `capLow` and `capHigh` are the caps in points, `texels` the
// picture's side, `drawn` the panel's side in points.
float placed(float texel, float capLow, float capHigh, int texels, float drawn, float csf) {
    const float low = capLow * csf, high = static_cast<float>(texels) - capHigh * csf;
    if (texel <= low) return texel / csf;
    if (texel >= high) return drawn - (static_cast<float>(texels) - texel) / csf;
    return capLow + (texel - low) / (high - low) * (drawn - capLow - capHigh);
}

struct Frame {
    int w, h;
};
void PrintTo(const Frame& f, std::ostream* os) {
    *os << f.w << "x" << f.h;
}
// The frames whose dialogs showed lines, at every screen type.
constexpr Frame kFrames[] = {{1536, 2048}, {1080, 1920}, {720, 1280}, {1440, 3200}, {1080, 1680}};

constexpr Color4B kUnder{255, 0, 255, 255};  // what a gap would show: no picture of the game has it

class NineSliceSeamTest : public ::testing::TestWithParam<Frame> {
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    static void reset() {
        eng::Director::destroyInstance();
        eng::SpriteFrameCache::destroyInstance();
        eng::TextureCache::destroyInstance();
        eng::FontCache::destroyInstance();
        eng::FileUtils::destroyInstance();
        eng::AutoreleasePool::current().drain();
    }

    void useFrame(const Frame& f) {
        classification = classifyScreen(static_cast<float>(f.w), static_cast<float>(f.h));
        auto* director = eng::Director::getInstance();
        director->setFrameSize({static_cast<float>(f.w), static_cast<float>(f.h)});
        director->setContentScaleFactor(classification.contentScale);
        director->setDesignResolutionSize(classification.designSize.width, classification.designSize.height);
        eng::FileUtils::getInstance()->setSearchPaths({PICTURO_ASSETS_DIR});
        eng::FileUtils::getInstance()->setSearchResolutionsOrder({classification.variant});
    }
    Picture picture(const char* name) const {
        return readPicture(std::string(PICTURO_ASSETS_DIR) + "/" + classification.variant + "/" + name);
    }

    // The pixels of `sprite` where its picture is flat, against the one at its centre: the rows of its middle
    // band across the flat part of the middle row, and the columns of its middle band along the flat part
    // of the middle column. Returns the first place that differs ("" when none does).
    std::string seamIn(const eng::OffscreenRenderer& off, const eng::NineSliceSprite* sprite,
                       const Picture& pic) const {
        const float csf = classification.contentScale;
        const Size size = sprite->getContentSize();
        const eng::Rect in = sprite->getCapInsets();
        const Size ps(pic.w / csf, pic.h / csf);
        const float left = in.getMinX(), right = ps.width - in.getMaxX();
        const float top = in.getMinY(), bottom = ps.height - in.getMaxY();
        if (size.width < left + right || size.height < top + bottom) return "smaller than its caps";
        const FlatRun row = flatRow(pic), column = flatColumn(pic);
        // Picture rows count from the top, the panel's points from the bottom.
        const float x0 = placed(static_cast<float>(row.first), left, right, pic.w, size.width, csf);
        const float x1 = placed(static_cast<float>(row.last + 1), left, right, pic.w, size.width, csf);
        const float y1 =
            size.height - placed(static_cast<float>(column.first), top, bottom, pic.h, size.height, csf);
        const float y0 =
            size.height - placed(static_cast<float>(column.last + 1), top, bottom, pic.h, size.height, csf);
        const Size design = eng::Director::getInstance()->getDesignResolutionSize();
        const float sx = static_cast<float>(off.width()) / design.width;
        const float sy = static_cast<float>(off.height()) / design.height;
        // A local rectangle in whole output pixels, `margin` pixels inside it (the filter's reach at its
        // edges).
        struct Box {
            int x0, y0, x1, y1;  // inclusive, y down
        };
        auto box = [&](float lx0, float ly0, float lx1, float ly1) {
            const Vec2 a = sprite->convertToWorldSpace({lx0, ly0}),
                       b = sprite->convertToWorldSpace({lx1, ly1});
            constexpr float margin = 2.5f;
            Box r{static_cast<int>(std::ceil(std::min(a.x, b.x) * sx + margin)),
                  static_cast<int>(std::ceil(off.height() - std::max(a.y, b.y) * sy + margin)),
                  static_cast<int>(std::floor(std::max(a.x, b.x) * sx - margin)),
                  static_cast<int>(std::floor(off.height() - std::min(a.y, b.y) * sy - margin))};
            r.x0 = std::max(r.x0, 0), r.y0 = std::max(r.y0, 0);
            r.x1 = std::min(r.x1, off.width() - 1), r.y1 = std::min(r.y1, off.height() - 1);
            return r;
        };
        // The middle band of rows across the flat run of the middle row, and the band of columns along the
        // flat run of the middle column: together they cross every line where two patches meet.
        const Box across = box(x0, bottom, x1, size.height - top);
        const Box along = box(left, y0, size.width - right, y1);
        const Vec2 c = sprite->convertToWorldSpace({size.width / 2, size.height / 2});
        const Color4B fill =
            off.pixelAt(static_cast<int>(c.x * sx), static_cast<int>(off.height() - c.y * sy));
        auto near = [](Color4B a, Color4B b) {
            return std::abs(a.r - b.r) <= 2 && std::abs(a.g - b.g) <= 2 && std::abs(a.b - b.b) <= 2;
        };
        // The surface is RGBA32: R, G, B, A in memory. Read straight, as most of a panel is to be read.
        const SDL_Surface* surface = off.surface();
        if (surface->format->format != SDL_PIXELFORMAT_RGBA32) return "the surface is not RGBA32";
        auto nearFill = [&](int x, int y) {
            const uint8_t* p = static_cast<const uint8_t*>(surface->pixels) +
                               static_cast<ptrdiff_t>(y) * surface->pitch + x * 4;
            return std::abs(p[0] - fill.r) <= 2 && std::abs(p[1] - fill.g) <= 2 &&
                   std::abs(p[2] - fill.b) <= 2;
        };
        if (near(fill, kUnder)) return "its centre is not drawn";
        char where[160];
        for (const Box& b : {across, along}) {
            for (int y = b.y0; y <= b.y1; ++y)
                for (int x = b.x0; x <= b.x1; ++x) {
                    if (nearFill(x, y)) continue;
                    const Color4B p = off.pixelAt(x, y);
                    // Which line it is: a column when its neighbours above and below differ too.
                    const bool column = !near(off.pixelAt(x, std::max(b.y0, y - 1)), fill) &&
                                        !near(off.pixelAt(x, std::min(b.y1, y + 1)), fill);
                    std::snprintf(where, sizeof where, "%s %d (pixel %d,%d is %d,%d,%d, the fill %d,%d,%d)",
                                  column ? "column" : "row", column ? x : y, x, y, p.r, p.g, p.b, fill.r,
                                  fill.g, fill.b);
                    return where;
                }
        }
        return "";
    }

    ScreenClassification classification;
};

// Scales from 0.5 to 1.25 in steps of 0.01, as the dialogs' pop-ins pass through them and settle on
// 0.78, 0.85, 0.9268 and the rest.
std::vector<float> sweptScales() {
    std::vector<float> s;
    for (int i = 50; i <= 125; ++i) s.push_back(static_cast<float>(i) / 100.0f);
    return s;
}

TEST_P(NineSliceSeamTest, DialogPanelsHaveNoLineWhereTheirPatchesMeet) {
    int failures = 0;
    {
        const Frame f = GetParam();
        useFrame(f);
        const Picture pic = picture(ZDialog::kPanelImage);
        ASSERT_GT(pic.w, 0) << ZDialog::kPanelImage;
        const Size design = eng::Director::getInstance()->getDesignResolutionSize();
        eng::OffscreenRenderer off(f.w, f.h);
        ASSERT_TRUE(off.valid());
        eng::RefPtr<eng::Node> root(eng::Node::create());
        root->addChild(eng::LayerColor::create(kUnder, design.width, design.height));
        eng::NineSliceSprite* panel = eng::NineSliceSprite::create(ZDialog::kPanelImage);
        panel->setPreferredSize({ZDialog::kPanelWidth, ZDialog::kPanelHeight});
        // Where a dialog puts it: the middle of the screen.
        panel->setPosition(design.width / 2, design.height / 2);
        root->addChild(panel);
        for (float s : sweptScales()) {
            panel->setScale(s);
            off.renderNode(root, design);
            const std::string seam = seamIn(off, panel, pic);
            if (!seam.empty() && ++failures <= 10)
                ADD_FAILURE() << f.w << "x" << f.h << ", scale " << s << ": " << seam;
        }
    }
    EXPECT_EQ(failures, 0) << "panels with a line in them";
}

TEST_P(NineSliceSeamTest, ButtonsHaveNoLineWhereTheirPatchesMeet) {
    // The dialogs' yellow buttons and the completion screen's white ones, each in a panel scaled as its
    // dialog's, at places along the panel (fractions of a pixel apart at every frame).
    struct Button {
        Size size;
        eng::Color3B tint;
        Vec2 at;
    };
    const Button buttons[] = {
        {{ZDialog::kTextButtonWidth, ZDialog::kTextButtonHeight}, ZDialog::kTextButtonTint, {410, 183.6f}},
        {{ZDialog::kTextButtonWidth, ZDialog::kTextButtonHeight}, ZDialog::kTextButtonTint, {410, 421.3f}},
        {{480, 92}, eng::Color3B::WHITE, {400, 655.45f}},
        {{480, 92}, eng::Color3B::WHITE, {400, 880.2f}},
    };
    int failures = 0;
    {
        const Frame f = GetParam();
        useFrame(f);
        const Picture pic = picture(ZDialog::kTextButtonImage);
        ASSERT_GT(pic.w, 0) << ZDialog::kTextButtonImage;
        const Size design = eng::Director::getInstance()->getDesignResolutionSize();
        eng::OffscreenRenderer off(f.w, f.h);
        ASSERT_TRUE(off.valid());
        eng::RefPtr<eng::Node> root(eng::Node::create());
        root->addChild(eng::LayerColor::create(kUnder, design.width, design.height));
        eng::Node* panel = eng::Node::create();
        panel->setContentSize({ZDialog::kPanelWidth, ZDialog::kPanelHeight});
        panel->setAnchorPoint({0.5f, 0.5f});
        panel->setPosition(design.width / 2, design.height / 2);
        root->addChild(panel);
        std::vector<eng::NineSliceSprite*> sprites;
        for (const Button& b : buttons) {
            eng::NineSliceSprite* sprite = eng::NineSliceSprite::create(ZDialog::kTextButtonImage);
            sprite->setPreferredSize(b.size);
            sprite->setColor(b.tint);
            sprite->setPosition(b.at);
            panel->addChild(sprite);
            sprites.push_back(sprite);
        }
        for (float s : sweptScales()) {
            panel->setScale(s);
            off.renderNode(root, design);
            for (std::size_t i = 0; i < sprites.size(); ++i) {
                const std::string seam = seamIn(off, sprites[i], pic);
                if (!seam.empty() && ++failures <= 10)
                    ADD_FAILURE() << f.w << "x" << f.h << ", scale " << s << ", button " << i << ": " << seam;
            }
        }
    }
    EXPECT_EQ(failures, 0) << "buttons with a line in them";
}

INSTANTIATE_TEST_SUITE_P(Frames, NineSliceSeamTest, ::testing::ValuesIn(kFrames),
                         [](const ::testing::TestParamInfo<Frame>& info) {
                             return std::to_string(info.param.w) + "x" + std::to_string(info.param.h);
                         });

}  // namespace
