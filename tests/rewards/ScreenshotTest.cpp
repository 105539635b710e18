// The three rewards dialogs drawn offscreen on screen types 1 and 4. With PICTURO_SCREENSHOT_DIR set, the
// pictures are kept there (docs/screenshots holds the ones looked at).
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/backend/sdl/OffscreenRenderer.h"
#include "engine/core/Director.h"
#include "engine/resource/FontCache.h"
#include "engine/scene/Label.h"
#include "engine/scene/NineSliceSprite.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/store/KeyValueStore.h"
#include "game/core/ZGame.h"
#include "game/host/PersistedKeys.h"
#include "game/play/GameScene.h"
#include "game/play/PlayLinks.h"
#include "game/rewards/DailyRewardsDialog.h"
#include "game/rewards/StoreDialog.h"
#include "tests/rewards/RewardsFixture.h"
#include "tests/support/Shots.h"

namespace fs = std::filesystem;

namespace {

bool yellow(eng::Color4B c) {
    return c.r > 200 && c.g > 150 && c.b < 90;
}

class RewardsShots : public RewardsFixture {};

}  // namespace

TEST_F(RewardsShots, TheThreeDialogsOnScreenTypesOneAndFour) {
    struct Frame {
        const char* suffix;
        eng::Size size;
        int screenType;
    };
    const Frame frames[] = {{"type1", {1080, 1920}, 1}, {"type4", {1536, 2048}, 4}};
    for (const Frame& f : frames) {
        for (const char* dialog : {"daily-rewards", "store", "rate-app"}) {
            const std::string name = std::string(dialog) + "-" + f.suffix + ".png";
            SCOPED_TRACE(name);
            launchAt(f.size);
            openScreen();
            ASSERT_EQ(ZGame::getInstance()->getScreenType(), f.screenType);
            const std::string which = dialog;
            if (which == "daily-rewards") {
                // Day 3 waiting to be claimed, two days claimed.
                store().setIntegerForKey(keys::kNextRewardScheduledTime.name, 1'750'000'000 - 60);
                store().setIntegerForKey(keys::kNextRewardScheduledDay.name, 3);
                store().setIntegerForKey(keys::kLastClaimedForDay.name, 2);
                send("EVENT_SHOW_DAILY_REWARDS");
            } else if (which == "store") {
                send("EVENT_SHOW_STORE_DIALOG");
            } else {
                PlayLinks::get().rateAppDialog(screen()->getDialogHost())->show();
                advance(0.3);
            }
            ZDialog* d = topDialog();
            ASSERT_TRUE(d);
            ASSERT_TRUE(eng::OffscreenRenderer::saveScreenshot(screenshotDir() + "/" + name));

            const DrawnScreen r(f.size);
            ASSERT_TRUE(r.valid());
            const eng::Size design = r.design();
            const auto at = [&](const eng::Node* node, eng::Vec2 p) {
                return r.pixelAtDesign(node->convertToWorldSpace(p), design);
            };
            if (auto* storeDialog = dynamic_cast<StoreDialog*>(d)) {
                // The picture's buy buttons lie in the rows and the column that buy.
                for (float y : {115.0f, 270.0f, 410.0f, 550.0f, 690.0f}) {
                    EXPECT_TRUE(yellow(at(storeDialog->getStorePicture(), {655, y}))) << y;
                    EXPECT_TRUE(yellow(at(storeDialog->getStorePicture(), {590, y}))) << y;
                    EXPECT_TRUE(yellow(at(storeDialog->getStorePicture(), {720, y}))) << y;
                    EXPECT_FALSE(yellow(at(storeDialog->getStorePicture(), {560, y}))) << y;
                }
                for (float y : {200.0f, 340.0f, 480.0f, 620.0f}) {
                    EXPECT_FALSE(yellow(at(storeDialog->getStorePicture(), {655, y}))) << y;
                }
            } else {
                // The claim or rate button is drawn in the game's yellow.
                eng::Node* button = d->getPanel()->getChildByTag(1);
                ASSERT_TRUE(button);
                const eng::Size size = button->getContentSize();
                EXPECT_TRUE(yellow(at(button, {size.width * 0.1f, size.height / 2})));
            }
        }
    }
}

namespace {

template <typename T>
T* childWhere(eng::Node* parent, const std::function<bool(T*)>& pick) {
    for (eng::Node* child : parent->getChildren())
        if (auto* t = dynamic_cast<T*>(child); t && pick(t)) return t;
    return nullptr;
}

// The card fill of the ladder picture, a pale cream that neither the white panel nor the coins have.
bool cardFill(eng::Color4B c) {
    return c.r > 245 && c.g > 238 && c.g < 252 && c.b > 205 && c.b < 232;
}

}  // namespace

// Each day card of the ladder picture is whole (none cut off at the picture's edge) and stands centred
// above its "Day N" word, on the screen types with the largest and the smallest dialog.
TEST_F(RewardsShots, DayCardsAreWholeAndCentredOverTheirDayNames) {
    for (eng::Size frame : {eng::Size(1080, 1920), eng::Size(1536, 2048), eng::Size(720, 1280)}) {
        SCOPED_TRACE(frame.width);
        launchAt(frame);
        openScreen();
        send("EVENT_SHOW_DAILY_REWARDS");
        ZDialog* d = topDialog();
        ASSERT_TRUE(d);
        eng::Node* panel = d->getPanel();
        auto* ladder = childWhere<eng::Sprite>(panel, [](eng::Sprite* s) {
            return s->getImageName().find("daily_rewards_coins") != std::string::npos;
        });
        auto* days = childWhere<eng::Label>(
            panel, [](eng::Label* l) { return l->getString().rfind("Day 1", 0) == 0; });
        ASSERT_TRUE(ladder && days);
        ASSERT_GT(ladder->getContentSize().width, 0) << "the picture is built";

        const DrawnScreen r(frame);
        ASSERT_TRUE(r.valid());
        const eng::Size design = r.design();

        // The cards along a row through their tops, above the coin stacks, in the picture's points.
        const eng::Size picture = ladder->getContentSize();
        const float rowY = picture.height * 0.8f;
        std::vector<std::pair<float, float>> cards;  // first and last x of each run of card fill
        bool inCard = false;
        for (float x = 0; x <= picture.width; x += 0.5f) {
            const bool fill = cardFill(r.pixelAtDesign(ladder->convertToWorldSpace({x, rowY}), design));
            if (fill && !inCard) cards.push_back({x, x});
            if (fill) cards.back().second = x;
            inCard = fill;
        }
        ASSERT_EQ(cards.size(), 5u);
        EXPECT_GT(cards.front().first, 2) << "the first card's left side is drawn";
        EXPECT_LT(cards.back().second, picture.width - 2) << "the last card's right side is drawn";

        // The centre of each "Day N" word of the one day-names label, in its font's own measure.
        const std::string& text = days->getString();
        const float csf = eng::Director::getInstance()->getContentScaleFactor();
        TTF_Font* font = eng::FontCache::getInstance()->getFont(
            days->getFontFile(), static_cast<int>(std::lround(days->getFontSize() * csf)));
        ASSERT_TRUE(font);
        for (int i = 0; i < 5; ++i) {
            const std::string word = "Day " + std::to_string(i + 1);
            const std::size_t at = text.find(word);
            ASSERT_NE(at, std::string::npos);
            const float before = eng::FontCache::measureText(font, text.substr(0, at)).width / csf;
            const float wordWidth = eng::FontCache::measureText(font, word).width / csf;
            const float textLeft = (days->getContentSize().width - days->getTextSize().width) / 2;
            const eng::Vec2 wordCentre = days->convertToWorldSpace(
                {textLeft + before + wordWidth / 2, days->getContentSize().height / 2});
            const eng::Vec2 cardCentre =
                ladder->convertToWorldSpace({(cards[i].first + cards[i].second) / 2, rowY});
            EXPECT_NEAR(cardCentre.x, wordCentre.x, 2.5f) << word;
        }
    }
}
