// The data settings dialog: its composition, the data request, closing, and changing the consent from
// the screens the side menu opens it on.
#include "engine/core/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/NineSliceSprite.h"
#include "engine/scene/Sprite.h"
#include "engine/store/KeyValueStore.h"
#include "game/host/RecordingHost.h"
#include "game/play/GameScene.h"
#include "game/privacy/DataSettingsDialog.h"
#include "game/privacy/PrivacyScene.h"
#include "game/screens/HomeScene.h"
#include "tests/privacy/PrivacyFixture.h"

using D = DataSettingsDialog;

// Opens the data settings dialog over a running screen and checks how it is laid out, what its
// buttons ask of the host and which screen is left afterwards. The fixture's helpers open the
// dialog, tap its buttons by tag and hand back the recorded sounds and host calls. Where a test
// compares exact lists or counts, it first takes what was recorded before, so that only the
// dialog's own effects are counted.
class DataSettingsDialogTest : public PrivacyFixture {};

TEST_F(DataSettingsDialogTest, TheEventOpensItWithItsTitleAndThreeButtons) {
    runScene(GameScene::createScene());
    takeSounds();
    DataSettingsDialog* dialog = openDataSettings();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isShown());
    EXPECT_EQ(takeSounds(), std::vector<std::string>{"sounds/Guess_Window_Appear.mp3"});
    eng::NineSliceSprite* panel = dialog->getPanel();
    EXPECT_EQ(panel->getPreferredSize(), eng::Size(820, 880));

    struct Button {
        int tag;
        const char* frame;
        eng::Vec2 at;
    };
    // Positions are relative to the panel, as the buttons are its children: x 410 is half of its
    // width of 820.
    const Button buttons[] = {{D::kCloseTag, "dialog-close.png", {700, 770}},
                              {D::kMyDataTag, "my_data.png", {410, 440}},
                              {D::kChangeConsentTag, "change_consent.png", {410, 255.2f}}};
    for (const Button& b : buttons) {
        // The cast gives null both for a missing tag and for a child that is no sprite, so the one
        // assert covers both before the pointer is used.
        auto* sprite = dynamic_cast<eng::Sprite*>(panel->getChildByTag(b.tag));
        ASSERT_TRUE(sprite) << b.frame;
        EXPECT_EQ(sprite->getImageName(), b.frame);
        EXPECT_TRUE(sprite->hasPicture()) << b.frame;
        EXPECT_EQ(sprite->getPosition(), b.at) << b.frame;
    }
    eng::Label* title = labelWithText("Data Settings");
    ASSERT_TRUE(title);
    EXPECT_EQ(title->getParent(), panel);
    EXPECT_EQ(title->getFontFile(), "ttf/Roboto-Bold.ttf");
    EXPECT_EQ(title->getFontSize(), 76);
    EXPECT_EQ(title->getColor(), eng::Color3B(0, 0, 0));
    EXPECT_EQ(title->getPosition(), eng::Vec2(410, 704));
}

TEST_F(DataSettingsDialogTest, EachTapOnMyDataIsOneRequestAndTheDialogStays) {
    runScene(GameScene::createScene());
    ASSERT_TRUE(openDataSettings());
    host().takeCalls();
    takeSounds();
    tapDialogButton(D::kMyDataTag);
    tapDialogButton(D::kMyDataTag);
    // Longer than the 0.3 s in which the close test expects the dialog to be gone, so a dialog
    // that began to close on the tap would show up below.
    advance(0.5);
    EXPECT_EQ(host().callsOf("requestUserData").size(), 2u);
    EXPECT_EQ(takeSounds(), std::vector<std::string>(2, "sounds/Click.mp3"));
    ASSERT_TRUE(dataSettings());
    EXPECT_TRUE(dataSettings()->isShown());
    EXPECT_EQ(screenClass(), "GameScene");
}

TEST_F(DataSettingsDialogTest, CloseAndTheBackKeyHideIt) {
    for (bool byBackKey : {false, true}) {
        SCOPED_TRACE(byBackKey ? "back key" : "close button");
        runScene(GameScene::createScene());
        ASSERT_TRUE(openDataSettings());
        if (byBackKey)
            pressBack();
        else
            tapDialogButton(D::kCloseTag);
        advance(0.3);
        // The dialog must no longer be found at all; being hidden but still there would not pass.
        EXPECT_FALSE(dataSettings());
        EXPECT_EQ(screenClass(), "GameScene") << "the back key only closed the dialog";
        EXPECT_TRUE(host().callsOf("requestUserData").empty());
    }
}

TEST_F(DataSettingsDialogTest, ChangeConsentOpensTheConsentPageWhoseAnswerLeadsHome) {
    struct From {
        const char* name;
        // A factory rather than a scene, so that each pass builds its screen after its own
        // `launch`.
        std::function<eng::Scene*()> screen;
    };
    const From froms[] = {{"puzzle screen", [] { return GameScene::createScene(); }},
                          {"home", [] { return HomeScene::createScene(); }}};
    for (const From& from : froms) {
        for (const char* answer : {"accept", "decline"}) {
            SCOPED_TRACE(std::string(from.name) + ", " + answer);
            // Each of the four passes starts anew: the check for exactly one `notifyConsent` fails
            // if an earlier pass's call is still on record.
            launch(options());
            runScene(from.screen());
            ASSERT_TRUE(openDataSettings());
            takeSounds();
            tapDialogButton(D::kChangeConsentTag);
            EXPECT_EQ(takeSounds(), std::vector<std::string>{"sounds/Click.mp3"});
            ASSERT_TRUE(privacy());
            EXPECT_TRUE(privacy()->isConsentPage());
            EXPECT_TRUE(labelWithText(PrivacyScene::kTextA));
            // A pushed consent page would leave the old screen under it and make the size 2.
            EXPECT_EQ(eng::Director::getInstance()->getSceneStackSize(), 1u) << "replaced, not pushed";

            tapNamed(answer);
            EXPECT_TRUE(onHome()) << screenClass();
            // One call with one argument: "1" for accept, "0" for decline. The `std::string` makes
            // this a comparison of text; two `const char*` would compare addresses.
            EXPECT_EQ(callArgs("notifyConsent"),
                      std::vector<std::vector<std::string>>{{answer == std::string("accept") ? "1" : "0"}});
            // The default is true, so a key that was never written fails here: either answer has
            // to store false.
            EXPECT_FALSE(store().getBoolForKey("show_terms", true));
        }
    }
}
