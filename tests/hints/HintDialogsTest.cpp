// The three hint dialogs on the real puzzle screen: what they show, what their buttons send, and what
// closes them.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListenerCustom.h"
#include "engine/scene/NineSliceSprite.h"
#include "engine/scene/Sprite.h"
#include "engine/store/KeyValueStore.h"
#include "game/bridge/HostCallbacks.h"
#include "game/framework/FrameworkLinks.h"
#include "game/framework/ZLabel.h"
#include "game/host/RecordingHost.h"
#include "game/play/ExposeDialog.h"
#include "game/play/GameScene.h"
#include "game/play/RemoveDialog.h"
#include "game/play/SolveDialog.h"
#include "tests/hints/HintsFixture.h"

namespace {

// What one hint dialog is expected to show and send. A null placement goes with a null video event
// and a reward tag of 0: such a dialog is never expected to offer a video.
struct DialogCase {
    const char* name;
    int buttonTag;  // the puzzle screen's hint button
    const char* title;
    const char* icon;
    const char* price;
    // Measured from the bottom of a panel 1080 high: 302.4 is 0.28 of the height and 226.8 is
    // 0.21. The coins button sits lower in the dialog that has no video button beneath it.
    float coinsY;
    const char* placement;  // null: coins only
    // The number the dialog leaves in the store under "reward-video-tag" when its video is
    // requested.
    int rewardTag;
    const char* coinsEvent;
    const char* videoEvent;
};

// The order matters: some tests pick their dialog by index, with 0 for expose, 1 for remove and 2
// for solve.
const DialogCase kDialogs[] = {
    {"ExposeDialog", GameScene::kExposeTag, "Expose a Letter", "expose_icon.png", "15", 302.4f,
     "EXPOSE_A_LETTER", 3, "EVENT_EXPOSE_COINS", "EVENT_EXPOSE_VIDEO"},
    {"RemoveDialog", GameScene::kRemoveTag, "Remove Letters", "remove_icon.png", "15", 302.4f,
     "REMOVE_LETTERS", 4, "EVENT_REMOVE_COINS", "EVENT_REMOVE_VIDEO"},
    {"SolveDialog", GameScene::kSolveTag, "Quick Solve", "solve_icon.png", "30", 226.8f, nullptr, 0,
     "EVENT_SOLVE_COINS", nullptr},
};

class HintDialogsTest : public HintsFixture {
protected:
    // Taps the hint button and lets the dialog pop in.
    HintDialog* open(const DialogCase& c) {
        eng::Node* button = screen()->getBoard()->getChildByTag(c.buttonTag);
        EXPECT_TRUE(tapNode(button));
        advance(0.3);
        auto* dialog = dynamic_cast<HintDialog*>(topDialog());
        // A non-fatal check, since gtest's ASSERT macros cannot be used in a function that returns
        // a value. The result may therefore be null, and callers assert on it before use.
        EXPECT_TRUE(dialog);
        if (dialog) {
            EXPECT_EQ(dialog->getDescription(), c.name);
        }
        return dialog;
    }
    // Searches the panel's direct children only and gives null when the tag is absent, which is
    // how the tests see that no video button exists.
    static eng::Node* button(HintDialog* d, int tag) { return d->getPanel()->getChildByTag(tag); }
    // Collects the texts of direct children in child order. The price is a label inside the coins
    // button, so it does not show up in the panel's own list.
    static std::vector<std::string> labels(eng::Node* parent) {
        std::vector<std::string> texts;
        for (eng::Node* child : parent->getChildren()) {
            if (auto* l = dynamic_cast<ZLabel*>(child)) texts.push_back(l->getString());
        }
        return texts;
    }
};

TEST_F(HintDialogsTest, CompositionWithTheVideoOfferedOrCapped) {
    for (const DialogCase& c : kDialogs) {
        // For the solve dialog both passes expect the same result, because it has no placement to
        // be capped.
        for (bool capped : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (capped ? " capped" : " not capped"));
            openPuzzle(kGame, 50);
            // The answer has to be in place before open(), because the dialog asks for the cap
            // while it is being built up.
            if (c.placement) host().setAnswer("isAdCapped", {"2", c.placement}, capped ? 1 : 0);
            HintDialog* d = open(c);
            ASSERT_TRUE(d);
            const bool video = c.placement && !capped;

            if (c.placement) {
                EXPECT_EQ(callArgs("isAdCapped"),
                          (std::vector<std::vector<std::string>>{{"2", c.placement}}));
            } else {
                EXPECT_TRUE(callArgs("isAdCapped").empty());  // never asked: no video for quick solve
            }
            eng::NineSliceSprite* panel = d->getPanel();
            EXPECT_EQ(panel->getContentSize(), eng::Size(820, 1080));
            const std::string text = video ? "You can watch a video\nad or use coins." : "You can use coins.";
            // Compares the whole list, so an extra label, a missing one or a changed order fails
            // as well as a wrong text.
            EXPECT_EQ(labels(panel), (std::vector<std::string>{c.title, text}));

            eng::Node* close = button(d, HintDialog::kCloseTag);
            ASSERT_TRUE(close);
            EXPECT_EQ(close->getPosition(), eng::Vec2(700, 975));
            auto* coinsButton = dynamic_cast<eng::Sprite*>(button(d, HintDialog::kCoinsTag));
            ASSERT_TRUE(coinsButton);
            EXPECT_FLOAT_EQ(coinsButton->getPositionY(), c.coinsY);
            // Half of the panel's width of 820, so the button is centred.
            EXPECT_EQ(coinsButton->getPositionX(), 410);
            EXPECT_EQ(labels(coinsButton), std::vector<std::string>{c.price});
            eng::Node* videoButton = button(d, HintDialog::kVideoTag);
            EXPECT_EQ(videoButton != nullptr, video);
            EXPECT_EQ(d->offersVideo(), video);
            if (videoButton) {
                EXPECT_FLOAT_EQ(videoButton->getPositionY(), 183.6f);
            }
            bool iconFound = false;
            // The icon is found by its image name among the panel's sprites. The flag makes the
            // test fail when no child matches, since the position check inside the loop would then
            // never run.
            for (eng::Node* child : panel->getChildren()) {
                auto* s = dynamic_cast<eng::Sprite*>(child);
                if (s && s->getImageName() == c.icon) {
                    iconFound = true;
                    EXPECT_FLOAT_EQ(s->getPositionY(), 680.4f);
                }
            }
            EXPECT_TRUE(iconFound) << c.icon;
        }
    }
}

TEST_F(HintDialogsTest, VideoButtonRequestsTheVideoEachTimeAndStaysOpen) {
    for (const DialogCase& c : kDialogs) {
        if (!c.placement) continue;
        SCOPED_TRACE(c.name);
        openPuzzle(kGame, 50);
        HintDialog* d = open(c);
        ASSERT_TRUE(d);
        ASSERT_TRUE(tapNode(button(d, HintDialog::kVideoTag)));
        // The second tap comes with no event in between, so the first request must neither disable
        // the button nor close the dialog; two identical requests are expected.
        ASSERT_TRUE(tapNode(button(d, HintDialog::kVideoTag)));
        EXPECT_EQ(callArgs("showRewardVideo"),
                  (std::vector<std::vector<std::string>>{{c.placement}, {c.placement}}));
        // The fallback of 0 differs from both tags in use, 3 and 4, so a tag that was never stored
        // fails.
        EXPECT_EQ(store().getIntegerForKey("reward-video-tag", 0), c.rewardTag);
        EXPECT_EQ(store().getStringForKey("video_placement", ""), c.placement);
        advance(0.5);
        EXPECT_EQ(topDialog(), d);
        EXPECT_TRUE(d->isShown());
    }
}

// A watched video closes only the dialog that asked for it, and its hint arrives free 0.5 s later.
TEST_F(HintDialogsTest, OnlyItsOwnVideoEventClosesADialog) {
    struct Case {
        int dialog;         // index in kDialogs
        const char* event;  // sent on the channel
        bool closes;
    };
    // Each dialog is sent the other one's event, and the first also a coin reward that belongs to
    // no dialog. The solve dialog has no video event of its own, so both of its cases leave it
    // open.
    const Case cases[] = {
        {0, "EVENT_REMOVE_VIDEO", false}, {0, "EVENT_10_COINS", false},    {0, "EVENT_EXPOSE_VIDEO", true},
        {1, "EVENT_EXPOSE_VIDEO", false}, {1, "EVENT_REMOVE_VIDEO", true}, {2, "EVENT_EXPOSE_VIDEO", false},
        {2, "EVENT_REMOVE_VIDEO", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(kDialogs[c.dialog].name) + " on " + c.event);
        openPuzzle(kGame, 50);
        HintDialog* d = open(kDialogs[c.dialog]);
        ASSERT_TRUE(d);
        send(c.event);
        // The shown flag drops as soon as the event is handled, while the dialog itself may stay
        // on top until its closing animation ends. That is why topDialog() is compared only after
        // the 0.3 s below.
        EXPECT_EQ(d->isShown(), !c.closes);
        advance(0.3);
        EXPECT_EQ(topDialog() == d, !c.closes);
    }
}

TEST_F(HintDialogsTest, WatchedVideoThroughTheHostClosesTheDialogAndAppliesTheHintFree) {
    openPuzzle(kGame, 0);
    // Twenty keys: the four letters of the answer and sixteen X. Removing the letters that are not
    // needed must hide exactly those sixteen.
    letterKeys("GAMEXXXXXXXXXXXXXXXX");
    HintDialog* d = open(kDialogs[1]);
    ASSERT_TRUE(d);
    ASSERT_TRUE(tapNode(button(d, HintDialog::kVideoTag)));
    handleVideoCompleted();
    EXPECT_FALSE(d->isShown());
    // The hint is due 0.5 s after the video. At 0.45 s nothing may be hidden yet, and the next 0.1
    // s passes the moment.
    advance(0.45);
    EXPECT_EQ(hiddenKeys(), 0);
    advance(0.1);
    EXPECT_EQ(hiddenKeys(), 16);
    // The balance was 0 from the start, so a hint that had to be paid for would have opened the
    // coin store instead.
    EXPECT_EQ(coins(), 0);
    EXPECT_EQ(storeOpened, 0);
}

TEST_F(HintDialogsTest, CoinsButtonSendsItsEventAndCloses) {
    for (const DialogCase& c : kDialogs) {
        SCOPED_TRACE(c.name);
        openPuzzle(kGame, 50);
        HintDialog* d = open(c);
        ASSERT_TRUE(d);
        // Opening the dialog may send events too. They are dropped and watching starts here, so
        // the first entry is the one caused by the tap.
        events.clear();
        watchEvents();
        ASSERT_TRUE(tapNode(button(d, HintDialog::kCoinsTag)));
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events.front(), c.coinsEvent);
        EXPECT_FALSE(d->isShown());
        advance(0.3);
        EXPECT_EQ(topDialog(), nullptr);
        EXPECT_TRUE(callArgs("showRewardVideo").empty());
    }
}

// With too few coins the dialog still closes, and the coin store opens when the hint comes due.
TEST_F(HintDialogsTest, CoinsButtonWithAShortBalanceOpensTheStoreHalfASecondLater) {
    for (const DialogCase& c : kDialogs) {
        SCOPED_TRACE(c.name);
        storeOpened = 0;
        // One coin short of the cheaper price of 15, so no dialog in the table can be paid for.
        openPuzzle(kGame, 14);
        HintDialog* d = open(c);
        ASSERT_TRUE(d);
        ASSERT_TRUE(tapNode(button(d, HintDialog::kCoinsTag)));
        EXPECT_FALSE(d->isShown());
        advance(0.45);
        EXPECT_EQ(storeOpened, 0);
        advance(0.1);
        EXPECT_EQ(storeOpened, 1);
        EXPECT_EQ(coins(), 14);
        // Nothing was charged and no hint was applied: the four slots stay empty and all keys stay
        // visible.
        EXPECT_EQ(slotText(), "____");
        EXPECT_EQ(hiddenKeys(), 0);
    }
}

TEST_F(HintDialogsTest, WithoutTheStoreDialogAShortBalanceOnlyLogs) {
    FrameworkLinks::get().storeDialog = nullptr;
    // One coin short of the 30 a quick solve costs. The event is sent directly, without opening a
    // dialog, because only the handling after the delay matters here.
    openPuzzle(kGame, 29);
    send("EVENT_SOLVE_COINS");
    advance(0.6);
    EXPECT_TRUE(logged("EVENT_SHOW_STORE_DIALOG: no coin store dialog is installed"));
    EXPECT_EQ(coins(), 29);
    EXPECT_EQ(topDialog(), nullptr);
}

TEST_F(HintDialogsTest, CloseButtonAndBackKeyCloseWithoutAnEvent) {
    for (bool back : {false, true}) {
        SCOPED_TRACE(back ? "back key" : "close button");
        openPuzzle(kGame, 50);
        HintDialog* d = open(kDialogs[0]);
        ASSERT_TRUE(d);
        events.clear();
        watchEvents();
        if (back) {
            pressBack();
        } else {
            ASSERT_TRUE(tapNode(button(d, HintDialog::kCloseTag)));
        }
        EXPECT_FALSE(d->isShown());
        EXPECT_TRUE(events.empty());
        // Long enough for both the closing animation and the half second after which a hint would
        // arrive. With 50 coins an expose hint could be paid for, so the empty slots below show
        // that none was requested.
        advance(0.6);
        EXPECT_EQ(topDialog(), nullptr);
        EXPECT_EQ(slotText(), "____");
    }
}

}  // namespace
