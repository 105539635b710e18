// The game's text label, measured against the font files themselves.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Director.h"
#include "engine/resource/FileUtils.h"
#include "engine/resource/Texture.h"
#include "game/framework/ZLabel.h"
#include "tests/support/GameFixture.h"

namespace {

// SDL_ttf measures the expected widths here apart from the label, so the tests compare two results
// rather than the label with itself.
class ZLabelTest : public GameFixture {
protected:
    // The width in points of one line of `text` in the label's font, straight from SDL_ttf.
    static float lineWidth(const std::string& text, bool bold, float size) {
        // Fonts open at pixel size and widths come back in points. With a factor of 2, size 40
        // opens at 80, and a measured 500 pixels returns as 250.
        const float csf = eng::Director::getInstance()->getContentScaleFactor();
        const std::string path =
            eng::FileUtils::getInstance()->fullPathForFilename(ZLabel::fontFileFor(bold));
        if (!TTF_WasInit()) TTF_Init();
        TTF_Font* font = TTF_OpenFont(path.c_str(), static_cast<int>(std::lround(size * csf)));
        // No real width is negative, so a font that fails to open breaks the comparison instead of
        // passing for empty text, which measures 0.
        if (!font) return -1;
        int w = 0, h = 0;
        TTF_SizeUTF8(font, text.c_str(), &w, &h);
        TTF_CloseFont(font);
        return static_cast<float>(w) / csf;
    }
};

TEST_F(ZLabelTest, BothFacesDifferOnlyInTheirFontFile) {
    eng::RefPtr<ZLabel> light = ZLabel::create("Picturo 1600", 40, false);
    eng::RefPtr<ZLabel> bold = ZLabel::create("Picturo 1600", 40, true);
    ASSERT_TRUE(light && bold);
    EXPECT_EQ(light->getFontFile(), "ttf/Roboto-Light.ttf");
    EXPECT_EQ(bold->getFontFile(), "ttf/Roboto-Bold.ttf");
    for (ZLabel* label : {light.get(), bold.get()}) {
        EXPECT_TRUE(label->hasFont()) << label->getFontFile();
        EXPECT_EQ(label->getString(), "Picturo 1600");
        EXPECT_EQ(label->getFontSize(), 40);
        EXPECT_EQ(label->getHorizontalAlignment(), eng::TextHAlignment::Center);
        EXPECT_EQ(label->getVerticalAlignment(), eng::TextVAlignment::Center);
        EXPECT_EQ(label->getWidth(), 0);  // no wrapping
        EXPECT_EQ(label->getDescription(), "ZLabel");
    }
    EXPECT_NEAR(light->getContentSize().width, lineWidth("Picturo 1600", false, 40), 0.5);
    EXPECT_NEAR(bold->getContentSize().width, lineWidth("Picturo 1600", true, 40), 0.5);
    // Equal widths would mean both labels had drawn with the same face, whatever file names they
    // report.
    EXPECT_GT(bold->getContentSize().width, light->getContentSize().width);
    // A line of a 40-point font is roughly 40 to 60 points high.
    EXPECT_GT(light->getContentSize().height, 40);
    EXPECT_LT(light->getContentSize().height, 60);
    // The size is taken as it is: twice the size, twice the text.
    eng::RefPtr<ZLabel> big = ZLabel::create("Picturo 1600", 80, false);
    // Glyph widths are rounded to whole pixels at each size, so doubling the size only roughly
    // doubles the line, hence the wider tolerance.
    EXPECT_NEAR(big->getContentSize().width, 2 * light->getContentSize().width, 2);
}

TEST_F(ZLabelTest, EmptyTextGivesAValidEmptyLabelThatCanBeFilledLater) {
    eng::RefPtr<ZLabel> label = ZLabel::create("", 40, true);
    ASSERT_TRUE(label);
    EXPECT_EQ(label->getString(), "");
    EXPECT_EQ(label->getContentSize().width, 0);
    // Filling the same object shows that the text is measured again after creation, with the font
    // and size it was created with.
    label->setString("50");
    EXPECT_NEAR(label->getContentSize().width, lineWidth("50", true, 40), 0.5);
    EXPECT_GT(label->getContentSize().height, 0);
}

TEST_F(ZLabelTest, ALineBreakMakesTwoCentredLines) {
    eng::RefPtr<ZLabel> one = ZLabel::create("You can watch a video", 36, false);
    eng::RefPtr<ZLabel> two = ZLabel::create("You can watch a video\nad or use coins.", 36, false);
    // The labels have no wrapping width, so the newline is the one cause of the split, and it
    // belongs to neither line.
    EXPECT_EQ(two->getLines(), (std::vector<std::string>{"You can watch a video", "ad or use coins."}));
    // As wide as its wider line, about two lines high.
    EXPECT_NEAR(two->getContentSize().width, lineWidth("You can watch a video", false, 36), 0.5);
    EXPECT_EQ(two->getContentSize().width, one->getContentSize().width);
    // The distance between lines need not equal the height of one, so a range is checked: a
    // 42-point line allows 75.6 to 92.4.
    EXPECT_GT(two->getContentSize().height, 1.8f * one->getContentSize().height);
    EXPECT_LT(two->getContentSize().height, 2.2f * one->getContentSize().height);
    EXPECT_EQ(two->getHorizontalAlignment(), eng::TextHAlignment::Center);

    // Each line's ink is centred in the rendered block: look at the upper and the lower half apart.
    two->updateTexture();
    ASSERT_NE(two->getTexture(), nullptr);
    const SDL_Surface* block = two->getTexture()->getSurface();
    ASSERT_NE(block, nullptr);
    // The scan below steps four bytes per pixel and takes the fourth as alpha. Any other pixel
    // size would make it read the wrong bytes.
    ASSERT_EQ(block->format->BytesPerPixel, 4);
    // Multiplying before halving leaves no row out: a block 101 rows high gives rows 0 to 49, then
    // 50 to 100.
    for (int half = 0; half < 2; ++half) {
        // These start crossed, so a half without ink keeps minX above maxX and fails the check
        // after the scan.
        int minX = block->w, maxX = -1;
        for (int y = half * block->h / 2; y < (half + 1) * block->h / 2; ++y) {
            const auto* row = static_cast<const uint8_t*>(block->pixels) + y * block->pitch;
            for (int x = 0; x < block->w; ++x) {
                // Faint antialiased edge pixels are skipped, so they don't widen the measured ink.
                if (row[4 * x + 3] > 128) minX = std::min(minX, x), maxX = std::max(maxX, x);
            }
        }
        ASSERT_LE(minX, maxX) << "no ink in half " << half;
        // The shorter second line is the real test: aligned left, its middle would lie far from
        // the block's. Four pixels allow for the blank margins of the outer glyphs.
        EXPECT_NEAR((minX + maxX) / 2.0, block->w / 2.0, 4) << "half " << half;
    }
}

}  // namespace
