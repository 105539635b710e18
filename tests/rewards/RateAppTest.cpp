// The rate prompt: the stars it fills, when it opens the rating page and when it closes.
#include <string>
#include <vector>

#include "engine/scene/NineSliceSprite.h"
#include "game/host/RecordingHost.h"
#include "game/play/GameScene.h"
#include "game/play/PlayLinks.h"
#include "game/rewards/RateAppDialog.h"
#include "tests/rewards/RewardsFixture.h"

namespace {

constexpr int kClose = 0, kRate = -1;  // taps that are not stars

struct RateCase {
    const char* name;
    std::vector<int> taps;  // star numbers, or kClose / kRate
    int filled;
    bool closedAtOnce;  // hidden right after the last tap
    int rateApp;        // rateApp calls in the end
};

const RateCase kCases[] = {
    {"third star", {3}, 3, true, 0},
    {"fourth star", {4}, 4, false, 1},
    {"fifth star", {5}, 5, false, 1},
    {"first star after the fifth: no star empties", {5, 1}, 5, true, 0},
    {"rate button", {kRate}, 0, true, 1},
    {"rate button after the fourth star", {4, kRate}, 4, true, 1},
    {"close button", {kClose}, 0, true, 0},
    {"close after the fourth star, before the page opens", {4, kClose}, 4, true, 0},
};

class RateAppTest : public RewardsFixture {
protected:
    RateAppDialog* open() {
        ZDialog* d = PlayLinks::get().rateAppDialog(screen()->getDialogHost());
        if (!d) return nullptr;
        d->show();
        advance(0.3);
        return dynamic_cast<RateAppDialog*>(d);
    }
    eng::Node* star(RateAppDialog* d, int n) const {
        return d->getPanel()->getChildByName(std::to_string(n));
    }
};

}  // namespace

TEST_F(RateAppTest, StarsAndButtons) {
    for (const RateCase& c : kCases) {
        SCOPED_TRACE(c.name);
        RateAppDialog* d = open();
        ASSERT_TRUE(d);
        eng::RefPtr<RateAppDialog> keep(d);
        EXPECT_EQ(d->filledStars(), 0);
        takeSounds();
        host().takeCalls();
        for (int t : c.taps) {
            eng::Node* node = t == kClose  ? d->getPanel()->getChildByTag(RateAppDialog::kCloseTag)
                              : t == kRate ? d->getPanel()->getChildByTag(RateAppDialog::kRateTag)
                                           : star(d, t);
            ASSERT_TRUE(tapNode(node));
        }
        EXPECT_EQ(d->filledStars(), c.filled);
        EXPECT_EQ(d->isShown(), !c.closedAtOnce);
        if (!c.closedAtOnce) {
            advance(0.25);  // the filled stars stay a moment
            EXPECT_TRUE(d->isShown());
            EXPECT_TRUE(callArgs("rateApp").empty());
            advance(0.05);
            EXPECT_FALSE(d->isShown());  // the page opens and the prompt closes together
        }
        advance(0.5);
        EXPECT_EQ(callArgs("rateApp").size(), static_cast<std::size_t>(c.rateApp));
        EXPECT_EQ(topDialog(), nullptr);
        if (c.taps[0] > 0) {
            EXPECT_EQ(takeSounds().front(), "sounds/Click.mp3");
        }
    }
}
