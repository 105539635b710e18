// The art fits the layout the screens place it in. Sizes are design points (w800 pixels);
// positions are the screens' own layout numbers.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/assets/AssetFiles.h"
#include "tests/assets/AssetNames.h"

namespace assets {
namespace {

struct Size {
    int w = 0, h = 0;
};

class ArtLayout : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        for (const SheetName& s : kSheets) {
            auto sheet = loadSheet(assetRoot() / "w800" / s.plist);
            if (!sheet) continue;
            // The picture's own size: a trimmed frame stores less, but is drawn as the whole picture.
            for (const auto& [name, r] : sheet->frames) s_frames[name] = {r.sourceW, r.sourceH};
        }
    }

    static Size frame(const std::string& name) {
        auto it = s_frames.find(name);
        EXPECT_NE(it, s_frames.end()) << name << " is not in any sheet";
        return it == s_frames.end() ? Size{} : it->second;
    }

    static Image texture(const std::string& name, std::string_view variant = "w800") {
        auto img = loadImage(assetRoot() / variant / name);
        EXPECT_TRUE(img) << name;
        return img ? *img : Image{};
    }

    static inline std::map<std::string, Size> s_frames;
};

TEST_F(ArtLayout, KeysAndSlotsFitTheKeyPitch) {
    // Ten keys on a 78-point pitch fill the 800-point row from x = 49 to 751.
    for (const char* name : {"key-white.png", "key-grayed.png"}) {
        const Size s = frame(name);
        EXPECT_LE(s.w, 78) << name;
        EXPECT_LE(s.h, 78) << name;
        EXPECT_GE(s.w, 66) << name << " leaves gaps too wide between keys";
    }
}

TEST_F(ArtLayout, TopBarButtonsFitTheBar) {
    const Size back = frame("back.png"), coins = frame("coins-bar.png"), menu = frame("menu.png");
    for (const Size& s : {back, coins, menu}) EXPECT_LE(s.h, 100) << "taller than the top bar";
    EXPECT_LE(70 + back.w / 2, 400 - coins.w / 2) << "back button overlaps the coins bar";
    EXPECT_LE(400 + coins.w / 2, 730 - menu.w / 2) << "coins bar overlaps the menu button";
    EXPECT_LE(730 + menu.w / 2, 800);
    EXPECT_EQ(frame("top-bar-drop-shadow.png").w, 800);
}

// The board's layout by screen-type group: board height, hint-button row, upper key row and
// lower answer row as fractions of it, picture column pitch, picture row pitch and scales.
struct BoardGroup {
    const char* name;
    double boardHeight, hintRow, upperKeyRow, lowerAnswerRow, columnPitch, rowPitch, borderScale, holderScale;
};
constexpr BoardGroup kBoards[] = {
    {"type 0", 1200, 0.2525, 0.155, 0.35, 288, 0.25 * 1200, 1.3, 1.29},
    {"type 1", 1150, 0.2525, 0.155, 0.35, 288, 0.25 * 1150, 1.3, 1.29},
    {"type 2", 1050, 0.255, 0.15, 0.36, 260, 0.245 * 1050, 1.157, 1.15},
    {"types 3, 4", 1020, 0.28, 0.17, 0.39, 226, 0.22 * 1020, 1.0, 1.0},
};

TEST_F(ArtLayout, HintButtonsFitBetweenKeysAndAnswerRows) {
    const double keyHalf = frame("key-white.png").h / 2.0;
    for (const char* name : {"btn_expose.png", "btn_remove.png", "btn_solve.png"}) {
        const Size b = frame(name);
        EXPECT_LE(b.w, 260) << name << " overlaps its neighbour (centres 140, 400, 660)";
        for (const BoardGroup& g : kBoards) {
            const double y = g.hintRow * g.boardHeight;
            EXPECT_GE(y - b.h / 2.0, g.upperKeyRow * g.boardHeight + keyHalf) << name << ", " << g.name;
            EXPECT_LE(y + b.h / 2.0, g.lowerAnswerRow * g.boardHeight - keyHalf) << name << ", " << g.name;
        }
    }
}

// Width of the transparent window in the middle row of the picture border.
int borderWindow(const Image& border) {
    int first = -1, last = -1;
    for (int x = 0; x < border.width; ++x) {
        if (border.alpha(x, border.height / 2) == 0) {
            if (first < 0) first = x;
            last = x;
        }
    }
    return first < 0 ? 0 : last - first + 1;
}

TEST_F(ArtLayout, PictureHolderFillsTheBorderAndPicturesMatchIt) {
    const Image border = texture("img-border.png");
    const Image holder = texture("img-mask.png");
    const Image holderHd = texture("img-mask.png", "w1600");
    const int window = borderWindow(border);
    ASSERT_GT(window, 0) << "the border has no window for the picture";
    EXPECT_EQ(holder.width, holderHd.width);
    for (const BoardGroup& g : kBoards) {
        SCOPED_TRACE(g.name);
        // Borders of neighbouring pictures do not overlap.
        EXPECT_LE(border.width * g.borderScale, g.columnPitch);
        EXPECT_LE(border.height * g.borderScale, g.rowPitch + 1);
        // The holder (pixels × holder scale, in points at both definitions) covers the window and
        // hides under the frame.
        EXPECT_GE(holder.width * g.holderScale, window * g.borderScale);
        EXPECT_LE(holder.width * g.holderScale, border.width * g.borderScale);
    }
    // A puzzle picture replaces the holder's texture and is shown enlarged by the same rule, so
    // it has the holder's pixel size; the preview at scale 2.9 stays on an 800-point screen.
    const auto picture = loadImage(assetRoot() / "images" / "1" / "1.webp");
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, holder.width);
    EXPECT_EQ(picture->height, holder.height);
    EXPECT_LE(border.width * 2.9, 800);
}

// A nine-slice picture stretches its middle third: that band must be uniform along the
// stretch, or stretching would smear details.
void expectStretchable(const Image& img, const char* name) {
    const int x0 = img.width / 3, x1 = img.width - img.width / 3;
    const int y0 = img.height / 3, y1 = img.height - img.height / 3;
    for (int y = 0; y < img.height; ++y) {
        for (int x = x0 + 1; x < x1; ++x) {
            ASSERT_EQ(0, std::memcmp(img.pixel(x, y), img.pixel(x0, y), 4))
                << name << " row " << y << " varies at " << x;
        }
    }
    for (int x = 0; x < img.width; ++x) {
        for (int y = y0 + 1; y < y1; ++y) {
            ASSERT_EQ(0, std::memcmp(img.pixel(x, y), img.pixel(x, y0), 4))
                << name << " column " << x << " varies at " << y;
        }
    }
}

TEST_F(ArtLayout, NineSlicePicturesStretchCleanly) {
    for (const auto& v : kVariants) {
        const Image dialog = texture("dialog.png", v.dir);
        const Image button = texture("white-button.png", v.dir);
        expectStretchable(dialog, "dialog.png");
        expectStretchable(button, "white-button.png");
        // Stretched to 820 × 880 at the least and 420 × 92 at the least, the corners still fit.
        EXPECT_LE(dialog.width / v.scale, 820);
        EXPECT_LE(dialog.height / v.scale, 880);
        EXPECT_LE(button.height / v.scale, 92);
    }
}

bool isButtonYellow(const std::uint8_t* p) {
    return p[3] > 200 && p[0] > 220 && p[1] > 170 && p[2] < 80;
}

TEST_F(ArtLayout, StoreBuyButtonsLieExactlyWhereTapsBuy) {
    // Tap areas in the store picture's own coordinates (origin lower left): one column from
    // x = 580 to 730 and five row bands, bottom to top.
    struct Band {
        int y0, y1;
    };
    constexpr Band rows[] = {{40, 190}, {210, 330}, {350, 470}, {490, 610}, {630, 750}};
    const Image store = texture("iap-screen.png", "w1600");
    const int h = store.height / 2;
    ASSERT_GE(store.width / 2, 730);
    ASSERT_GE(h, 750);
    const auto at = [&](double x, double y) {
        return store.pixel(static_cast<int>(x * 2), static_cast<int>((h - y) * 2));
    };
    for (const Band& r : rows) {
        const double mid = (r.y0 + r.y1) / 2.0;
        SCOPED_TRACE(r.y0);
        // The button fills the column inside the band (away from its rounded corners)...
        for (double x : {584.0, 600.0, 700.0, 726.0})
            EXPECT_TRUE(isButtonYellow(at(x, mid + 20))) << "x " << x;
        for (double y : {r.y0 + 24.0, r.y1 - 24.0}) EXPECT_TRUE(isButtonYellow(at(655, y))) << "y " << y;
        // ...and nothing yellow sits outside the tap column or between the bands.
        EXPECT_FALSE(isButtonYellow(at(570, mid)));
        EXPECT_FALSE(isButtonYellow(at(738, mid)));
    }
    for (int gap : {200, 340, 480, 620})
        EXPECT_FALSE(isButtonYellow(at(655, gap))) << "between bands at " << gap;
    // Centred at x = 367.36 in the 820-wide panel, below the title at 970.
    EXPECT_LE(513 + h / 2, 930);
    EXPECT_GE(367.36 - store.width / 4.0, -10);
}

TEST_F(ArtLayout, RollRectangleHoldsFourCellsAndTheSelector) {
    const Image rect = texture("roll_rect.png");
    const double cell = rect.width / 4.0;
    EXPECT_GE(cell, 180);
    EXPECT_LE(cell, 200);
    EXPECT_LE(rect.width, 800);
    // Cells of 200 × 200 are centred at y = 150.
    EXPECT_GE(rect.height, 250);
    EXPECT_LE(frame("roll_selected1.png").w, cell);
    EXPECT_LE(frame("roll_coin.png").w, 200);
    const Size watch = frame("watch_ad_10.png"), cont = frame("cont.png");
    EXPECT_LE(watch.h / 2 + cont.h / 2, 120) << "the roll-again and continue buttons overlap";
}

TEST_F(ArtLayout, DailyRewardLadderSitsUnderItsTicks) {
    const Image ladder = texture("daily_rewards_coins.png");
    const Size tick = frame("green-tick.png");
    // Ticks are anchored at their left edge at these x; the ladder is centred at x = 405.9.
    const double left = 405.9 - ladder.width / 2.0, right = 405.9 + ladder.width / 2.0;
    EXPECT_LE(left, 120);
    EXPECT_GE(right, 605 + tick.w);
    // Between the amounts (y = 599.4) and the day names (y = 388.8) around its centre at 491.4.
    EXPECT_LE(491.4 + ladder.height / 2.0, 599.4 - 19);
    EXPECT_GE(491.4 - ladder.height / 2.0, 388.8 + 15);
    // Each tick lands on the picture's opaque column card, not between cards.
    for (int x : {120, 240, 360, 480, 605}) {
        const int cx = static_cast<int>(x + tick.w / 2.0 - left);
        EXPECT_GT(ladder.alpha(cx, ladder.height / 2), 0) << "tick at " << x;
    }
}

TEST_F(ArtLayout, CompletionOverlayAndLevelUpButtonsDoNotOverlap) {
    const Size cont = frame("yac_continue.png"), video = frame("yac_video.png");
    EXPECT_LE(202 + cont.h / 2, 312 - video.h / 2);
    EXPECT_LE(312 + video.h / 2, 412 - 21) << "video button reaches the offer text";
    EXPECT_LE(video.w, 930);
    const Size coin = frame("yac_coin.png");
    EXPECT_LE(coin.h, 100);
}

TEST_F(ArtLayout, SplashBrainSitsAboveTheLogo) {
    const Size logo = frame("zanthor.png"), brain = frame("brain.png");
    // Brain centre 1.5 logo heights above the logo's centre.
    EXPECT_GE(1.5 * logo.h - brain.h / 2.0, logo.h / 2.0);
    EXPECT_LE(logo.w, 800);
    const Size big = frame("big-gear.png"), small = frame("small-gear.png");
    EXPECT_GT(big.w, small.w);
}

TEST_F(ArtLayout, HomeAndDialogArtFitTheirPlaces) {
    const Image logo = texture("logo.png");
    EXPECT_LE(logo.width * 1.25, 800);
    const Size play = frame("home-play-button.png"), store = frame("home-store-button.png");
    EXPECT_LE(280 + play.w / 2, 580 - store.w / 2) << "play and store buttons overlap";
    for (const char* icon : {"expose_icon.png", "remove_icon.png", "solve_icon.png"}) {
        // Between the title (y = 896.4, size 74) and the explanation (475.2).
        const Size s = frame(icon);
        EXPECT_LE(680.4 + s.h / 2.0, 896.4 - 37) << icon;
        EXPECT_LE(s.w, 820) << icon;
    }
    const Size coins = frame("hint_use_coins.png"), video = frame("hint_watch_ad.png");
    EXPECT_LE(183.6 + video.h / 2.0, 302.4 - coins.h / 2.0) << "hint dialog buttons overlap";
    for (const char* star : {"rate-star.png", "rate-star-faded.png"}) EXPECT_LE(frame(star).w, 100) << star;
    EXPECT_LE(frame("decline.png").w, 360);
    EXPECT_LE(frame("rounded_accept.png").w, 360);
}

}  // namespace
}  // namespace assets
