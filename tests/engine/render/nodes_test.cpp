/*
 * Exercises sprites, labels, image buttons and particle systems through what a caller can observe:
 * sizes in points, logged warnings, draw submissions, pixels and clicks. BlendRecorder stands in
 * for a renderer where only the submissions matter, while OffscreenRenderer is used where pixels
 * have to be read back. Button and particle tests need a running scene, which their fixtures start
 * after the base SetUp; HeadlessRunner then sends touches or advances time. Design positions have
 * y pointing up but pixel rows count from the top, so expected rows are mirrored.
 */
#include <cmath>

#include "RenderTestSupport.h"
#include "engine/backend/headless/HeadlessRunner.h"
#include "engine/backend/sdl/OffscreenRenderer.h"
#include "engine/backend/sdl/SdlRenderer.h"
#include "engine/core/Renderer.h"
#include "engine/resource/ParticleDescription.h"
#include "engine/resource/SpriteFrame.h"
#include "engine/scene/ImageButton.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "engine/scene/NineSliceSprite.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

using namespace eng;
using namespace rendertest;

namespace {

// Records submissions together with the blend mode in force.
class BlendRecorder : public Renderer {
public:
    // Positions are copied because the vertex array belongs to the caller and need not outlive the
    // call; the texture is only a borrowed pointer.
    struct Call {
        const Texture* texture;
        int vertices;
        int indices;
        BlendMode blend;
        std::vector<Vec2> positions;
    };
    void drawTriangles(const Texture* tex, const Vertex* v, int vc, const int*, int ic) override {
        // Takes the blend mode at the moment of submission, so a later restore by the node does
        // not change what was recorded.
        Call c{tex, vc, ic, m_blend, {}};
        for (int i = 0; i < vc; ++i) c.positions.push_back(v[i].position);
        calls.push_back(std::move(c));
    }
    void setBlendMode(BlendMode mode) override { m_blend = mode; }
    BlendMode current() const { return m_blend; }
    std::vector<Call> calls;

private:
    // Starts at Alpha, so a node that sets no mode is recorded as Alpha, and a node that changes
    // it can be checked for putting it back.
    BlendMode m_blend = BlendMode::Alpha;
};

// ------------------------------------------------------------------------------------------------ Sprite

using SpriteTest = RenderTest;

TEST_F(SpriteTest, MissingPicturesGiveEmptySpritesAndOneLogLinePerName) {
    struct Case {
        const char* what;
        std::function<Sprite*()> make;
        const char* name;
    };
    const Case cases[] = {
        {"file", [] { return Sprite::create("nope.png"); }, "nope.png"},
        {"frame", [] { return Sprite::createWithSpriteFrameName("nope-frame.png"); }, "nope-frame.png"},
        {"nine-slice file", [] { return NineSliceSprite::create("nope-panel.png"); }, "nope-panel.png"},
        {"button frame", [] { return ImageButton::create("nope-button.png"); }, "nope-button.png"},
    };
    for (const Case& c : cases) {
        // The second round asks for the same missing name again: it must give an empty sprite too,
        // but add no further warning.
        for (int i = 0; i < 2; ++i) {
            Sprite* s = c.make();
            ASSERT_NE(s, nullptr) << c.what;
            EXPECT_FALSE(s->hasPicture()) << c.what;
            EXPECT_EQ(s->getContentSize(), Size::ZERO) << c.what;
            EXPECT_EQ(s->getImageName(), c.name) << c.what;
        }
        // warningsAbout matches substrings, so no name in the table may be contained in another,
        // or the counts would mix.
        EXPECT_EQ(warningsAbout(c.name), 1) << c.what;
    }
    Sprite* none = Sprite::createWithTexture(nullptr);
    EXPECT_FALSE(none->hasPicture());
    Sprite* noFrame = Sprite::createWithSpriteFrame(nullptr);
    EXPECT_FALSE(noFrame->hasPicture());
    // An empty sprite draws nothing.
    BlendRecorder rec;
    noFrame->visit(rec, AffineTransform::identity());
    EXPECT_TRUE(rec.calls.empty());
}

TEST_F(SpriteTest, SizeIsPixelsOverContentScaleAndFollowsTheFrame) {
    ASSERT_GT(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("sheets/tiny.plist"), 0);
    Sprite* s = Sprite::createWithSpriteFrameName("red.png");
    EXPECT_EQ(s->getContentSize(), Size(8, 8));
    EXPECT_EQ(s->getDescription(), "Sprite");
    EXPECT_EQ(s->getImageName(), "red.png");
    s->setSpriteFrame("green.png");
    EXPECT_EQ(s->getContentSize(), Size(8, 4));
    EXPECT_EQ(s->getImageName(), "green.png");
    // A rotated, trimmed frame: its size is the untrimmed source size.
    s->setSpriteFrame("tall.png");
    EXPECT_EQ(s->getContentSize(), Size(6, 10));

    // Sizes are worked out when a picture is set, so the factor is changed before the next sprites
    // are made.
    Director::getInstance()->setContentScaleFactor(2);
    Sprite* file = Sprite::create("red.png");
    ASSERT_TRUE(file->hasPicture());
    EXPECT_EQ(file->getImageName(), "red.png");
    // The file red.png is 4 × 2 pixels, halved by the factor of 2. The sheet's frame of the same
    // name is 8 × 8, so this also shows that create took the file.
    EXPECT_EQ(file->getContentSize(), Size(2, 1));
    // A placeholder keeps its size when the real picture arrives.
    Sprite* holder = Sprite::create("red.png");
    holder->setContentSize(Size(50, 50));
    holder->setTextureKeepingSize(TextureCache::getInstance()->addImage("sheets/tiny.png"));
    EXPECT_EQ(holder->getContentSize(), Size(50, 50));
    EXPECT_EQ(holder->getImageName(), "sheets/tiny.png");
    // Unlike the call above, setTexture takes over the picture's size: 8 × 4 points at factor 2
    // means a sheet of 16 × 8 pixels.
    holder->setTexture(TextureCache::getInstance()->addImage("sheets/tiny.png"));
    EXPECT_EQ(holder->getContentSize(), Size(8, 4));
}

TEST_F(SpriteTest, TrimmedFrameIsPlacedByItsOffset) {
    // A 4 × 4 region of an 8 × 8 source, offset (+1, +1) from the centre (y up).
    Texture* tex = solidTexture(4, 4, kWhite);
    Sprite* s = Sprite::createWithSpriteFrame(
        SpriteFrame::create(tex, Rect(0, 0, 4, 4), false, Vec2(1, 1), Size(8, 8)));
    EXPECT_EQ(s->getContentSize(), Size(8, 8));
    // With the anchor at the lower-left corner and the position at the origin, the 8 × 8 box
    // covers the frame exactly.
    s->setAnchorPoint(Vec2::ZERO);
    OffscreenRenderer off(8, 8);
    off.renderNode(s, Size(8, 8));
    // Region spans x 3..7 and y 3..7 in points (y up): rows 1..5.
    EXPECT_TRUE(colourNear(off.pixelAt(4, 3), kWhite));
    // These two black points catch an offset applied with the wrong sign: x at -1 would move the
    // region to 1..5 and light column 1, and y at -1 would move it to rows 3..7 and light row 6.
    EXPECT_TRUE(colourNear(off.pixelAt(1, 3), kBlack));
    EXPECT_TRUE(colourNear(off.pixelAt(4, 6), kBlack));
}

TEST_F(SpriteTest, NineSliceDefaultsToThePictureAndTakesAPreferredSize) {
    NineSliceSprite* panel = NineSliceSprite::create("red.png");
    ASSERT_TRUE(panel->hasPicture());
    EXPECT_EQ(panel->getContentSize(), Size(4, 2));
    // Without insets given, the middle third is the stretched part: 4 / 3 wide and 2 / 3 high,
    // starting one third in.
    EXPECT_EQ(panel->getCapInsets(), Rect(4.0f / 3, 2.0f / 3, 4.0f / 3, 2.0f / 3));
    panel->setPreferredSize(Size(820, 1080));
    EXPECT_EQ(panel->getContentSize(), Size(820, 1080));
    panel->setPosition(400, 600);
    // The box is centred on the position: 400 - 820 / 2 = -10 and 600 - 1080 / 2 = 60.
    EXPECT_EQ(panel->getBoundingBox(), Rect(-10, 60, 820, 1080));
    EXPECT_EQ(panel->getDescription(), "NineSliceSprite");
}

// ------------------------------------------------------------------------------------------------ Label

class LabelTest : public RenderTest {
protected:
    void SetUp() override {
        // The base comes first, since it replaces FileUtils and its search paths and would discard
        // the one useRoboto adds.
        RenderTest::SetUp();
        font = useRoboto();
    }
    std::string font;
};

TEST_F(LabelTest, MeasuresInPointsAtBothDefinitions) {
    Label* one = Label::createWithTTF("Hello", font, 40);
    ASSERT_TRUE(one->hasFont());
    const Size atOne = one->getContentSize();
    // Loose bounds, because the exact metrics depend on the font file found.
    EXPECT_GT(atOne.width, 60);
    EXPECT_GT(atOne.height, 35);
    EXPECT_LT(atOne.height, 70);
    Director::getInstance()->setContentScaleFactor(2);
    Label* two = Label::createWithTTF("Hello", font, 40);
    // Only rounding may differ between the two factors. A size left in pixels would be about twice
    // as large and miss by far more than 2.
    EXPECT_NEAR(two->getContentSize().width, atOne.width, 2);
    EXPECT_NEAR(two->getContentSize().height, atOne.height, 2);
    EXPECT_EQ(two->getDescription(), "Label");
    EXPECT_EQ(two->getString(), "Hello");
}

TEST_F(LabelTest, EmptyTextLineBreaksAndWrapping) {
    Label* empty = Label::createWithTTF("", font, 40);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->getContentSize(), Size::ZERO);
    EXPECT_TRUE(empty->getLines().empty());
    // An empty label still has its font, so text set later is measured as usual.
    empty->setString("12");
    EXPECT_GT(empty->getContentSize().width, 0);

    Label* single = Label::createWithTTF("Level", font, 40);
    Label* two = Label::createWithTTF("Level\nUp", font, 40, Size::ZERO, TextHAlignment::Center,
                                      TextVAlignment::Center);
    ASSERT_EQ(two->getLines().size(), 2u);
    EXPECT_EQ(two->getLines()[1], "Up");
    // The widest line sets the block's width, here "Level".
    EXPECT_NEAR(two->getContentSize().width, single->getContentSize().width, 0.5f);
    EXPECT_GT(two->getContentSize().height, 1.8f * single->getContentSize().height);

    Label* wrapped = Label::createWithTTF("one two three four five six seven", font, 30);
    // Read before setWidth, which lays the text out again.
    const float unwrapped = wrapped->getContentSize().width;
    wrapped->setWidth(150);
    EXPECT_GT(wrapped->getLines().size(), 1u);
    // With a wrapping width the content size reports the box, not the text; getTextSize below
    // gives the extent of the lines themselves.
    EXPECT_EQ(wrapped->getContentSize().width, 150);
    for (const std::string& line : wrapped->getLines()) {
        // Measures each line in a label of its own, independently of the wrapped layout, to prove
        // that it really fits.
        Label* probe = Label::createWithTTF(line, font, 30);
        EXPECT_LE(probe->getContentSize().width, 150) << line;
    }
    EXPECT_LT(wrapped->getTextSize().width, unwrapped);

    // A word longer than the line overflows unless breaking without space is allowed.
    Label* word = Label::createWithTTF("Supercalifragilistic", font, 30, Size(80, 0));
    EXPECT_EQ(word->getLines().size(), 1u);
    word->setLineBreakWithoutSpace(true);
    EXPECT_GT(word->getLines().size(), 1u);
    std::string joined;
    for (const std::string& l : word->getLines()) joined += l;
    // Joining the pieces shows that breaking inside a word neither drops a character nor inserts
    // one such as a hyphen.
    EXPECT_EQ(joined, "Supercalifragilistic");
}

TEST_F(LabelTest, MissingFontGivesAnEmptyLabelAndOneLogLine) {
    // Three labels ask for the same missing font, yet only one warning is expected after the loop.
    for (int i = 0; i < 3; ++i) {
        Label* l = Label::createWithTTF("Hi", "ttf/NoSuchFont.ttf", 40);
        ASSERT_NE(l, nullptr);
        EXPECT_FALSE(l->hasFont());
        EXPECT_EQ(l->getContentSize(), Size::ZERO);
        EXPECT_EQ(l->getString(), "Hi");
        BlendRecorder rec;
        l->visit(rec, AffineTransform::identity());
        EXPECT_TRUE(rec.calls.empty());
    }
    EXPECT_EQ(warningsAbout("NoSuchFont.ttf"), 1);
    // A box given by the caller is kept even though there is no font to measure with.
    Label* boxed = Label::createWithTTF("Hi", "ttf/NoSuchFont.ttf", 40, Size(200, 50));
    EXPECT_EQ(boxed->getContentSize(), Size(200, 50));
}

TEST_F(LabelTest, RendersOnlyWhenTextSizeOrFontChange) {
    OffscreenRenderer off(100, 100);
    Label* l = Label::createWithTTF("12", font, 20);
    // The label has no parent, so this reference keeps it alive across the draws.
    RefPtr<Label> keep(l);
    auto draw = [&] { off.renderNode(l, Size(100, 100)); };
    draw();
    draw();
    EXPECT_EQ(l->getRenderCount(), 1);
    // Setting the same text again, colours, opacity or vertical alignment must not cost a new
    // rendering; the picture already made is reused.
    l->setString("12");
    l->setTextColor(Color4B(255, 0, 0, 255));
    l->setOpacity(100);
    l->setColor(Color3B{0, 255, 0});
    l->setVerticalAlignment(TextVAlignment::Bottom);
    draw();
    EXPECT_EQ(l->getRenderCount(), 1);
    // Two changes before one draw cost a single rendering, since the work is put off until the
    // label is drawn.
    l->setString("13");
    l->setString("14");
    draw();
    EXPECT_EQ(l->getRenderCount(), 2);
    l->setFontSize(24);
    draw();
    EXPECT_EQ(l->getRenderCount(), 3);
    // The size stays at 24, so only the change of face can cause this rendering.
    l->setTTF(useRoboto("Roboto-Bold.ttf"), 24);
    draw();
    EXPECT_EQ(l->getRenderCount(), 4);
    // Faded out, a change waits until the label shows again.
    l->setOpacity(0);
    l->setString("15");
    draw();
    EXPECT_EQ(l->getRenderCount(), 4);
    // The text set while the label was invisible is picked up now: the count moves from 4 to 5
    // once.
    l->setOpacity(255);
    draw();
    EXPECT_EQ(l->getRenderCount(), 5);
    // Without a renderer nothing is rendered at all: headless runs pay only for measuring.
    l->setString("16");
    EXPECT_EQ(l->getRenderCount(), 5);
}

TEST_F(LabelTest, DrawsColouredGlyphsInsideItsBoxAligned) {
    OffscreenRenderer off(200, 100);
    Label* l =
        Label::createWithTTF("IIII", font, 40, Size(200, 100), TextHAlignment::Left, TextVAlignment::Center);
    RefPtr<Label> keep(l);
    l->setAnchorPoint(Vec2::ZERO);
    l->setTextColor(Color4B(255, 0, 0, 255));
    // Walks column by column, so the first hit is the leftmost lit column and the last hit the
    // rightmost; -1 means nothing is lit. The threshold of 128 passes over faint antialiased
    // edges.
    auto litColumns = [&](int& first, int& last, bool& onlyRed) {
        first = -1, last = -1, onlyRed = true;
        for (int x = 0; x < off.width(); ++x)
            for (int y = 0; y < off.height(); ++y) {
                const Color4B c = off.pixelAt(x, y);
                if (c.r > 128) {
                    if (first < 0) first = x;
                    last = x;
                }
                if (c.g > 10 || c.b > 10) onlyRed = false;
            }
    };
    int first = 0, last = 0;
    bool onlyRed = false;
    off.renderNode(l, Size(200, 100));
    litColumns(first, last, onlyRed);
    ASSERT_GE(first, 0) << "nothing drawn";
    EXPECT_TRUE(onlyRed);
    // Left aligned, the text starts near the box's left edge and ends within its left half; right
    // aligned below, it has to do the reverse.
    EXPECT_LT(first, 10);
    EXPECT_LT(last, 100);
    l->setHorizontalAlignment(TextHAlignment::Right);
    off.renderNode(l, Size(200, 100));
    litColumns(first, last, onlyRed);
    EXPECT_GT(first, 100);
    EXPECT_GT(last, 190);
}

// An outline surrounds the glyphs in its own colour, under the text's, without changing the label's size;
// the node's colour tints the text only.
TEST_F(LabelTest, AnOutlineRingsTheGlyphsInItsOwnColour) {
    OffscreenRenderer off(200, 100);
    Label* l =
        Label::createWithTTF("I", font, 60, Size(200, 100), TextHAlignment::Center, TextVAlignment::Center);
    RefPtr<Label> keep(l);
    l->setAnchorPoint(Vec2::ZERO);
    // Kept from before the outline is set, to show that the outline does not enlarge the label.
    const Size size = l->getContentSize();
    // The lit columns along the middle row: the text's red and the outline's blue.
    auto row = [&](int& redFirst, int& redLast, int& blueFirst, int& blueLast) {
        redFirst = redLast = blueFirst = blueLast = -1;
        for (int x = 0; x < off.width(); ++x) {
            const Color4B c = off.pixelAt(x, 50);
            if (c.r > 200 && c.b < 60) {
                if (redFirst < 0) redFirst = x;
                redLast = x;
            }
            if (c.b > 200 && c.r < 60) {
                if (blueFirst < 0) blueFirst = x;
                blueLast = x;
            }
        }
    };
    int rf = 0, rl = 0, bf = 0, bl = 0;
    // Uses the node's colour, not the text colour. Were it to tint the outline as well, blue (0,
    // 0, 255) multiplied by (255, 0, 0) would turn black and the row would show no blue.
    l->setColor(Color3B(255, 0, 0));
    off.renderNode(l, Size(200, 100));
    row(rf, rl, bf, bl);
    ASSERT_GE(rf, 0);
    EXPECT_LT(bf, 0) << "no outline yet";
    const int stemFirst = rf, stemLast = rl;

    l->setOutline(4, Color4B(0, 0, 255, 255));
    EXPECT_EQ(l->getContentSize(), size);
    off.renderNode(l, Size(200, 100));
    row(rf, rl, bf, bl);
    EXPECT_EQ(rf, stemFirst) << "the text stays where it was, drawn over the outline";
    EXPECT_EQ(rl, stemLast);
    ASSERT_GE(bf, 0);
    // For example, with the stem starting at column 97 the outline should start at about 93.
    EXPECT_NEAR(stemFirst - bf, 4, 1) << "4 points of outline to the left";
    EXPECT_NEAR(bl - stemLast, 4, 1) << "and to the right";
    // A width of 0 removes the outline again, even with a colour given.
    l->setOutline(0, Color4B(0, 0, 255, 255));
    off.renderNode(l, Size(200, 100));
    row(rf, rl, bf, bl);
    EXPECT_LT(bf, 0);
}

TEST_F(LabelTest, EachLineIsCentredOnItsOwn) {
    OffscreenRenderer off(200, 100);
    Label* l = Label::createWithTTF("WWWWW\nI", font, 30, Size(200, 100), TextHAlignment::Center,
                                    TextVAlignment::Center);
    RefPtr<Label> keep(l);
    l->setAnchorPoint(Vec2::ZERO);
    off.renderNode(l, Size(200, 100));
    // Lit columns of the upper and the lower half of the text block.
    auto span = [&](int rowFrom, int rowTo) {
        int first = -1, last = -1;
        for (int x = 0; x < off.width(); ++x)
            for (int y = rowFrom; y < rowTo; ++y)
                if (off.pixelAt(x, y).r > 128) {
                    if (first < 0) first = x;
                    last = x;
                }
        return std::pair<int, int>(first, last);
    };
    const auto top = span(0, 50), bottom = span(50, 100);
    ASSERT_GE(top.first, 0);
    ASSERT_GE(bottom.first, 0);
    // Makes sure the lines differ greatly in width; with similar widths the centring checks below
    // would prove little.
    EXPECT_GT(top.second - top.first, 4 * (bottom.second - bottom.first));
    // The midpoint of the lit columns is compared with the box's centre, 200 / 2 = 100. An "I"
    // aligned to the block's left edge would sit well to the left of it.
    EXPECT_NEAR((top.first + top.second) / 2.0, 100, 4);
    EXPECT_NEAR((bottom.first + bottom.second) / 2.0, 100, 4);
}

// ------------------------------------------------------------------------------------------- ImageButton

class ImageButtonTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        // Registers a frame made in code under the name the buttons ask for, so no image file is
        // needed.
        SpriteFrameCache::getInstance()->addSpriteFrame(
            SpriteFrame::create(solidTexture(20, 20, kWhite), Rect(0, 0, 20, 20), false, Vec2::ZERO,
                                Size(20, 20), "btn.png"),
            "btn.png");
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
    }
    // Adds a button whose clicks are counted through the pointer. The counter must outlive the
    // last touch sent, and the returned button is kept alive by the scene.
    ImageButton* button(Vec2 at, int* clicks) {
        ImageButton* b = ImageButton::create("btn.png");
        b->setPosition(at);
        b->addClickEventListener([clicks](ImageButton*) { ++*clicks; });
        scene->addChild(b);
        return b;
    }
    Scene* scene = nullptr;
    HeadlessRunner runner;
};

TEST_F(ImageButtonTest, ClicksWhenATouchBeginsAndEndsOnIt) {
    int clicks = 0;
    ImageButton* b = button({50, 50}, &clicks);
    EXPECT_TRUE(b->isTouchEnabled());
    EXPECT_EQ(b->getDescription(), "ImageButton");
    EXPECT_EQ(b->getImageName(), "btn.png");
    runner.tap({55, 45});
    EXPECT_EQ(clicks, 1);
    runner.tap({70, 50});  // just outside (the button spans 40..60)
    EXPECT_EQ(clicks, 1);
    // Began on it, ended elsewhere: no click.
    runner.touchDown({50, 50});
    EXPECT_TRUE(b->isPressed());
    runner.touchUp({90, 90});
    EXPECT_FALSE(b->isPressed());
    EXPECT_EQ(clicks, 1);
    // With touch disabled the same tap does nothing, and enabling it again brings the clicks back
    // without adding the listener anew.
    b->setTouchEnabled(false);
    runner.tap({50, 50});
    EXPECT_EQ(clicks, 1);
    b->setTouchEnabled(true);
    runner.tap({50, 50});
    EXPECT_EQ(clicks, 2);
}

TEST_F(ImageButtonTest, HiddenOrZeroScaleButtonsAreNotHit) {
    int clicks = 0;
    Node* parent = Node::create();
    scene->addChild(parent);
    ImageButton* b = button({50, 50}, &clicks);
    // Removal drops the scene's reference, so this one carries the button over until the new
    // parent holds it.
    b->retain();
    // False skips the cleanup, as the button is being moved, not discarded.
    b->removeFromParentAndCleanup(false);
    parent->addChild(b);
    b->release();
    // Hides only the ancestor; the button itself stays visible, so the hit test has to look up the
    // tree.
    parent->setVisible(false);
    runner.tap({50, 50});
    EXPECT_EQ(clicks, 0);
    parent->setVisible(true);
    // A zero scale shrinks the button to the very point tapped and leaves its transform without an
    // inverse, yet it must not count as hit.
    b->setScale(0);
    runner.tap({50, 50});
    EXPECT_EQ(clicks, 0);
    b->setScale(2);  // now 40 wide: 30..70
    // 68 lies inside 30..70 but outside the unscaled 40..60, so the hit depends on the scale.
    runner.tap({68, 50});
    EXPECT_EQ(clicks, 1);
}

TEST_F(ImageButtonTest, FrontMostButtonSwallowsAndAClickMayRemoveItsButton) {
    int back = 0, front = 0;
    button({50, 50}, &back);
    ImageButton* top = button({55, 50}, &front);
    // The buttons span 40..60 and 45..65, so x = 52 lies on both; the one added later is in front
    // and takes the touch.
    runner.tap({52, 50});
    EXPECT_EQ(front, 1);
    EXPECT_EQ(back, 0);
    // This listener replaces the one from button(): the next tap raises the count from 1 to 2,
    // where two listeners would make it 3.
    top->addClickEventListener([&front](ImageButton* self) {
        ++front;
        self->removeFromParent();
    });
    runner.tap({52, 50});
    // Releases what is pending in the pool, so top must not be used after this point.
    AutoreleasePool::current().drain();
    EXPECT_EQ(front, 2);
    runner.tap({52, 50});
    EXPECT_EQ(back, 1);
}

// ---------------------------------------------------------------------------------------- ParticleSystem

class ParticleTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
    }
    // At 10 particles a second living 1 second, about 10 are alive at most, so the maximum of 50
    // does not limit these tests; the duration alone ends emission.
    static ParticleDescription burst(float duration) {
        ParticleDescription d;
        d.maxParticles = 50;
        d.duration = duration;
        d.emissionRate = 10;
        d.particleLifespan = 1;
        d.speed = 60;
        d.startParticleSize = 8;
        d.finishParticleSize = 2;
        d.startColor = {1, 1, 1, 1};
        d.finishColor = {1, 1, 1, 0};
        return d;
    }
    Scene* scene = nullptr;
    HeadlessRunner runner;
};

TEST_F(ParticleTest, FileSystemEmitsAtItsRateUpToItsMaximum) {
    ParticleSystem* p = ParticleSystem::create("particles/confetti.plist");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->getTotalParticles(), 40);
    EXPECT_TRUE(p->isBlendAdditive());
    EXPECT_NE(p->getTexture(), nullptr);
    EXPECT_EQ(p->getDescription(), "ParticleSystem");
    // Not running yet: nothing is simulated.
    RefPtr<ParticleSystem> hold(p);
    // The system has no parent yet, so time passes without reaching it; the reference above keeps
    // it alive meanwhile.
    runner.advance(1);
    EXPECT_EQ(p->getParticleCount(), 0u);
    scene->addChild(p);
    runner.advance(1);
    // No emission rate in the file: maxParticles / lifespan = 20 per second.
    EXPECT_NEAR(static_cast<double>(p->getParticleCount()), 20.0, 2.0);
    runner.advance(10);
    // A maximum of 40 at 20 a second implies a lifespan of about 2 seconds, so after 10 more
    // seconds births and deaths balance near the maximum. The lower bound is loose on purpose.
    EXPECT_LE(p->getParticleCount(), 40u);
    EXPECT_GT(p->getParticleCount(), 25u);
    EXPECT_TRUE(p->isActive());
}

TEST_F(ParticleTest, DurationEndsEmissionAndFinishedSystemsCanRemoveThemselves) {
    ParticleSystem* kept = ParticleSystem::createWithDescription(burst(0.5f));
    ParticleSystem* removed = ParticleSystem::createWithDescription(burst(0.5f));
    removed->setAutoRemoveOnFinish(true);
    scene->addChild(kept);
    scene->addChild(removed);
    runner.advance(0.5);
    EXPECT_FALSE(kept->isActive());
    // 0.5 seconds at 10 a second gives 5 particles, none of them old enough to have died.
    EXPECT_NEAR(static_cast<double>(kept->getParticleCount()), 5.0, 1.0);
    // The last particle is born at about 0.5 and dies at about 1.5, so by 1.7 seconds both systems
    // are finished.
    runner.advance(1.2);
    EXPECT_TRUE(kept->isFinished());
    EXPECT_EQ(kept->getParent(), scene);
    // Only the kept system is left in the scene. The other has removed itself, so its pointer must
    // not be used here.
    EXPECT_EQ(scene->getChildrenCount(), 1u);
    kept->resetSystem();
    runner.advance(0.3);
    EXPECT_GT(kept->getParticleCount(), 0u);
}

TEST_F(ParticleTest, MissingOrBrokenFilesGiveEmptySystems) {
    for (const char* name : {"particles/nope.plist", "particles/broken.plist"}) {
        ParticleSystem* p = ParticleSystem::create(name);
        ASSERT_NE(p, nullptr) << name;
        // Running the empty system in the scene shows that it stays empty, not merely that it
        // starts so.
        scene->addChild(p);
        runner.advance(1);
        EXPECT_EQ(p->getParticleCount(), 0u) << name;
        EXPECT_FALSE(p->isActive()) << name;
        EXPECT_EQ(warningsAbout(name), 1) << name;
    }
}

TEST_F(ParticleTest, DrawsOneBatchAndRestoresTheBlendMode) {
    ParticleSystem* p = ParticleSystem::create("particles/confetti.plist");
    scene->addChild(p);
    runner.advance(0.5);
    ASSERT_GT(p->getParticleCount(), 0u);
    BlendRecorder rec;
    p->visit(rec, AffineTransform::identity());
    ASSERT_EQ(rec.calls.size(), 1u);
    // Each particle is a quad: 4 corners, and 6 indices for its two triangles. With 10 particles
    // that makes 40 and 60.
    EXPECT_EQ(rec.calls[0].vertices, static_cast<int>(4 * p->getParticleCount()));
    EXPECT_EQ(rec.calls[0].indices, static_cast<int>(6 * p->getParticleCount()));
    EXPECT_EQ(rec.calls[0].blend, BlendMode::Additive);
    // A mode left at Additive would leak into whatever is drawn next.
    EXPECT_EQ(rec.current(), BlendMode::Alpha);

    // A named texture that is missing shows nothing.
    ParticleDescription d = burst(-1);
    d.textureFileName = "particles/missing.png";
    ParticleSystem* blind = ParticleSystem::createWithDescription(d);
    scene->addChild(blind);
    runner.advance(0.5);
    // Particles do exist, so the empty recording below comes from the missing texture and not from
    // a lack of particles.
    ASSERT_GT(blind->getParticleCount(), 0u);
    BlendRecorder none;
    blind->visit(none, AffineTransform::identity());
    EXPECT_TRUE(none.calls.empty());
}

TEST_F(ParticleTest, SameFileSameSeedSameParticles) {
    ParticleSystem* a = ParticleSystem::create("particles/confetti.plist");
    ParticleSystem* b = ParticleSystem::create("particles/confetti.plist");
    scene->addChild(a);
    scene->addChild(b);
    // One call advances both systems, so they go through the same time steps.
    runner.advance(0.7);
    BlendRecorder ra, rb;
    a->visit(ra, AffineTransform::identity());
    b->visit(rb, AffineTransform::identity());
    ASSERT_EQ(ra.calls.size(), 1u);
    ASSERT_EQ(rb.calls.size(), 1u);
    // An exact comparison, floats included: the same steps and the same random values must give
    // identical positions. Systems drawing from one shared random sequence would differ.
    EXPECT_EQ(ra.calls[0].positions, rb.calls[0].positions);
}

}  // namespace
