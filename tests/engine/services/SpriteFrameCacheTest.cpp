/*
 * Loads sprite sheets from the fixtures through SpriteFrameCache and checks the frames' geometry,
 * the texture they use and how bad input is refused and logged. The fixture class gives each cache
 * test new singletons and a known search path. Two further tests need no fixture: they call
 * PlistValue directly, for the strings that hold rectangles, points and sizes and for the XML
 * parser.
 */
#include "engine/resource/SpriteFrameCache.h"

#include <gtest/gtest.h>

#include "ServicesTestSupport.h"
#include "engine/resource/FileUtils.h"
#include "engine/resource/PlistValue.h"
#include "engine/resource/TextureCache.h"

namespace eng {
namespace {

using test::LogCapture;

class SpriteFrameCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        FileUtils::getInstance()->setSearchPaths({PICTURO_FIXTURES_DIR});
        frames = SpriteFrameCache::getInstance();
    }
    // The caches go before FileUtils, and the pool is drained once they have let go. The scale
    // factor is static, so it is put back to 1 for tests that follow one that changed it.
    void TearDown() override {
        SpriteFrameCache::destroyInstance();
        TextureCache::destroyInstance();
        FileUtils::destroyInstance();
        AutoreleasePool::current().drain();
        Texture::setContentScaleFactor(1.0f);
    }
    SpriteFrameCache* frames = nullptr;
};

TEST_F(SpriteFrameCacheTest, LoadsFramesWithRectRotationOffsetAndSourceSize) {
    // Starts before the load, so the refused frame's warning is captured.
    LogCapture log;
    // The texture comes from the sheet's own metadata, next to the sheet.
    EXPECT_EQ(frames->addSpriteFramesWithFile("sheets/tiny.plist"), 3);
    // The frame that reaches outside the 16x8 texture is the only one refused.
    EXPECT_EQ(log.size(), 1u);
    EXPECT_EQ(log.countContaining("outside.png"), 1u);
    EXPECT_TRUE(frames->isSpriteFramesWithFileLoaded("sheets/tiny.plist"));

    SpriteFrame* red = frames->getSpriteFrameByName("red.png");
    ASSERT_NE(red, nullptr);
    EXPECT_EQ(red->getTexture(), TextureCache::getInstance()->getTextureForKey("sheets/tiny.png"));
    EXPECT_EQ(red->getRectInPixels(), Rect(0, 0, 8, 8));
    EXPECT_FALSE(red->isRotated());

    SpriteFrame* tall = frames->getSpriteFrameByName("tall.png");
    ASSERT_NE(tall, nullptr);
    EXPECT_TRUE(tall->isRotated());
    EXPECT_EQ(tall->getRectInPixels(), Rect(8, 0, 4, 8));
    // The rect keeps the upright size, 4 x 8. As the frame lies rotated in the sheet, the region
    // it covers in the texture has width and height swapped, 8 x 4 from the same corner.
    EXPECT_EQ(tall->getTextureRegionInPixels(), Rect(8, 0, 8, 4));
    EXPECT_EQ(tall->getOffsetInPixels(), Vec2(1, -1));
    EXPECT_EQ(tall->getOriginalSizeInPixels(), Size(6, 10));

    // Sizes in points are pixels divided by the content scale factor.
    Texture::setContentScaleFactor(2.0f);
    // `tall` was made while the factor was 1, so its sizes in points must follow the current
    // factor: 4 x 8 pixels become 2 x 4, and the offset (1, -1) becomes (0.5, -0.5).
    EXPECT_EQ(tall->getRect().size, Size(2, 4));
    EXPECT_EQ(tall->getOriginalSize(), Size(3, 5));
    EXPECT_EQ(tall->getOffset(), Vec2(0.5f, -0.5f));

    // Loading the same sheet again changes nothing.
    EXPECT_EQ(frames->addSpriteFramesWithFile("sheets/tiny.plist"), 0);
    EXPECT_EQ(frames->frameCount(), 3u);

    frames->removeSpriteFramesFromFile("sheets/tiny.plist");
    EXPECT_EQ(frames->frameCount(), 0u);
    EXPECT_FALSE(frames->isSpriteFramesWithFileLoaded("sheets/tiny.plist"));
}

TEST_F(SpriteFrameCacheTest, AnExplicitTextureNameIsUsed) {
    // The same sheet fails without a texture name, as the test of bad sheets shows.
    EXPECT_EQ(frames->addSpriteFramesWithFile("sheets/no-texture.plist", "red.png"), 1);
    SpriteFrame* ghost = frames->getSpriteFrameByName("ghost.png");
    ASSERT_NE(ghost, nullptr);
    EXPECT_EQ(ghost->getTexture()->getName(), "red.png");
    // Without a sourceSize the original size is the frame's own.
    EXPECT_EQ(ghost->getOriginalSizeInPixels(), Size(2, 2));
}

TEST_F(SpriteFrameCacheTest, BadSheetsAreSkippedWithOneLogLine) {
    const struct {
        const char* plist;
        const char* texture;
    } cases[] = {
        {"sheets/broken.plist", ""},       // malformed XML
        {"sheets/no-texture.plist", ""},   // its texture is missing
        {"sheets/missing.plist", ""},      // no such sheet
        {"red.png", "red.png"},            // not a plist at all
        {"particles/confetti.plist", ""},  // a plist, but not a sheet
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.plist);
        // A new capture for each sheet resets the log-once memory, so the count of 1 belongs to
        // this sheet alone.
        LogCapture log;
        EXPECT_EQ(frames->addSpriteFramesWithFile(c.plist, c.texture), 0);
        // A sheet that failed is not taken as loaded: asking again gives 0 once more, but no
        // second line.
        EXPECT_EQ(frames->addSpriteFramesWithFile(c.plist, c.texture), 0);
        EXPECT_EQ(log.countContaining(c.plist), 1u);
        EXPECT_EQ(frames->frameCount(), 0u);
    }
}

TEST_F(SpriteFrameCacheTest, MissingFrameIsNullAndLoggedOnce) {
    LogCapture log;
    EXPECT_EQ(frames->getSpriteFrameByName("coin.png"), nullptr);
    EXPECT_EQ(frames->getSpriteFrameByName("coin.png"), nullptr);
    // The size counts all captured lines, so the second miss must add nothing at all.
    EXPECT_EQ(log.size(), 1u);
}

TEST(PlistValueTest, GeometryStrings) {
    Rect r;
    EXPECT_TRUE(PlistValue::parseRect("{{1,2},{30,40}}", r));
    EXPECT_EQ(r, Rect(1, 2, 30, 40));
    EXPECT_TRUE(PlistValue::parseRect(" { { 1.5 , -2 } , { 3 , 4 } } ", r));
    EXPECT_EQ(r, Rect(1.5f, -2, 3, 4));
    Vec2 v;
    EXPECT_TRUE(PlistValue::parseVec2("{0,-7}", v));
    EXPECT_EQ(v, Vec2(0, -7));
    // Each of these must be refused by both parsers, so a string valid for one of them cannot
    // stand here. "nan" is listed because C's number parsing accepts it, though it is no usable
    // coordinate.
    for (const char* bad :
         {"", "{1,2", "{{1,2},{3}}", "{a,b}", "1,2", "{1,2,3}", "{{1,2},{3,4}}}", "{nan,1}"}) {
        EXPECT_FALSE(PlistValue::parseVec2(bad, v)) << bad;
        EXPECT_FALSE(PlistValue::parseRect(bad, r)) << bad;
    }
    Size s;
    EXPECT_FALSE(PlistValue::parseSize("{1,2,3}", s));
    // A well-formed point, but too few numbers for a rectangle.
    EXPECT_FALSE(PlistValue::parseRect("{1,2}", r));
}

TEST(PlistValueTest, RejectsDictsWithoutValuesAndUnknownElements) {
    PlistValue v;
    std::string error;
    EXPECT_TRUE(PlistValue::parse(
        "<plist version=\"1.0\"><dict><key>a</key><integer>3</integer><key>b</key><true/></dict></plist>", v,
        error));
    EXPECT_EQ(v.numberFor("a"), 3.0);
    EXPECT_TRUE(v.find("b")->asBool());
    // A key with no value after it fails the whole document, as does the unknown element below.
    EXPECT_FALSE(PlistValue::parse("<plist><dict><key>a</key></dict></plist>", v, error));
    EXPECT_FALSE(PlistValue::parse("<plist><dict><key>a</key><blob/></dict></plist>", v, error));
    // A number element that holds no finite number costs only its own value: it reads as no number.
    ASSERT_TRUE(PlistValue::parse("<plist><dict><key>a</key><integer>x1</integer></dict></plist>", v, error));
    // The second argument is the fallback, returned because "x1" is no number.
    EXPECT_EQ(v.numberFor("a", -1), -1);
    // The root element has to be plist, even around an otherwise valid dict.
    EXPECT_FALSE(PlistValue::parse("<dict/>", v, error));
    // The hundred arrays are opened and closed in balance, so it is their depth that gets the
    // document refused.
    std::string deep = "<plist>";
    for (int i = 0; i < 100; ++i) deep += "<array>";
    for (int i = 0; i < 100; ++i) deep += "</array>";
    EXPECT_FALSE(PlistValue::parse(deep + "</plist>", v, error));
}

}  // namespace
}  // namespace eng
