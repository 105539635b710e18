/*
 * Launches the application delegate with frames of different sizes and checks what the launch
 * leaves in the director, the file utilities, the game singleton and the recording host. A test
 * that needs a catalogue writes it before launching, because the launch reads it. Most of the
 * state checked lives in process-wide singletons, so teardown has to clear it before the next
 * test.
 */
#include <gtest/gtest.h>

#include <memory>

#include "GameTestEnv.h"
#include "engine/core/Application.h"
#include "engine/core/Director.h"
#include "engine/core/View.h"
#include "engine/resource/FileUtils.h"
#include "engine/store/KeyValueStore.h"
#include "game/app/AppDelegate.h"
#include "game/core/ZGame.h"

namespace {

class AppDelegateTest : public GameTestEnv {
protected:
    // The view and its factory are static state of Application that the base teardown does not
    // touch. A view left behind would be found by the test that expects the launch to create its
    // own.
    void TearDown() override {
        eng::Application::setView(nullptr);
        eng::Application::setViewFactory(nullptr);
        GameTestEnv::TearDown();
    }
    // Has to return void, since ASSERT_TRUE expands to a bare return.
    void launchWithFrame(float w, float h) {
        eng::Application::setView(std::make_unique<eng::View>("test", eng::Size(w, h)));
        ASSERT_TRUE(m_app.launch());
    }
    AppDelegate m_app;
};

TEST_F(AppDelegateTest, LaunchClassifiesTheFrameAndInitialisesTheGame) {
    writeCatalogue(2);
    m_host.setAnswer("getPlatform", {}, 3);
    launchWithFrame(1080, 1920);

    auto* director = eng::Director::getInstance();
    // The height is not the plain frame ratio: 1920 / 1080 * 800 would be about 1422, but this
    // frame gets 1416.
    EXPECT_EQ(director->getDesignResolutionSize(), eng::Size(800, 1416));
    EXPECT_EQ(director->getVisibleSize(), eng::Size(800, 1416));
    EXPECT_EQ(director->getContentScaleFactor(), 2.0f);
    EXPECT_DOUBLE_EQ(director->getAnimationInterval(), 1.0 / 60.0);
    // The variant goes with the content scale above: 1600 / 800 = 2. The standard definition test
    // pairs w800 with 1.
    EXPECT_EQ(eng::FileUtils::getInstance()->getSearchResolutionsOrder(), std::vector<std::string>{"w1600/"});
    EXPECT_NE(director->getRunningScene(), nullptr);

    ZGame* game = ZGame::getInstance();
    EXPECT_EQ(game->getScreenType(), 1);
    EXPECT_EQ(game->getScale(), 1.0f);
    EXPECT_TRUE(game->isHD());
    EXPECT_EQ(game->getOS(), 3);
    EXPECT_EQ(m_app.getPlatform(), 3);
    EXPECT_EQ(game->getCurrentSessionCount(), 1);
    EXPECT_EQ(game->getWord(1), "WORD1");
    // Both platform getters return 3 from this one host call.
    EXPECT_EQ(m_host.callsOf("getPlatform").size(), 1u);

    const auto& attrs = eng::Application::getContextAttributes();
    // Only the sum of the colour bits is fixed here, not how they are split between the channels.
    EXPECT_EQ(attrs.redBits + attrs.greenBits + attrs.blueBits + attrs.alphaBits, 32);
    EXPECT_EQ(attrs.depthBits, 24);
    EXPECT_EQ(attrs.stencilBits, 8);
    EXPECT_EQ(attrs.multisamplingSamples, 0);
}

TEST_F(AppDelegateTest, StandardDefinitionTypeFourAndTheCatalogueFromTheAssetRoot) {
    writeCatalogue(1);
    // A catalogue inside the variant directory must not be the one read at launch.
    writeAsset("w800/levels.json", R"([{"w":"WRONG","i":"wrong"}])");
    launchWithFrame(800, 1000);
    EXPECT_EQ(eng::Director::getInstance()->getDesignResolutionSize(), eng::Size(800, 1064));
    EXPECT_EQ(eng::Director::getInstance()->getContentScaleFactor(), 1.0f);
    EXPECT_EQ(eng::FileUtils::getInstance()->getSearchResolutionsOrder(), std::vector<std::string>{"w800/"});
    EXPECT_EQ(ZGame::getInstance()->getScreenType(), 4);
    EXPECT_EQ(ZGame::getInstance()->getScale(), 0.751f);
    EXPECT_FALSE(ZGame::getInstance()->isHD());
    EXPECT_EQ(ZGame::getInstance()->getWord(0), "WORD0");
    EXPECT_EQ(m_app.getClassification().screenType, 4);
}

TEST_F(AppDelegateTest, WithoutAViewTheLaunchCreatesOneNamedPicturo) {
    writeCatalogue(1);
    // With no view to ask, the launch takes the frame size from the director.
    eng::Director::getInstance()->setFrameSize(eng::Size(720, 1600));
    ASSERT_TRUE(m_app.launch());
    ASSERT_NE(eng::Application::getView(), nullptr);
    EXPECT_EQ(eng::Application::getView()->getName(), "Picturo");
    EXPECT_EQ(ZGame::getInstance()->getScreenType(), 0);
    // This frame keeps its own ratio, so the height is 1600 / 720 * 800, about 1777.8.
    EXPECT_EQ(eng::Director::getInstance()->getDesignResolutionSize(),
              eng::Size(800, 1600.0f / 720.0f * 800.0f));
}

TEST_F(AppDelegateTest, BackgroundStopsTheFrameLoopAndForegroundRestartsItWithoutRelaunching) {
    writeCatalogue(1);
    launchWithFrame(1080, 1920);
    auto* director = eng::Director::getInstance();
    const auto framesBefore = director->getFrameCount();
    m_app.enterBackground();
    EXPECT_FALSE(director->isAnimationRunning());
    // These steps reach the director directly, so the unchanged count shows that a stopped
    // director ignores them.
    frames(10);
    EXPECT_EQ(director->getFrameCount(), framesBefore);

    m_app.enterForeground();
    EXPECT_TRUE(director->isAnimationRunning());
    frames(10);
    EXPECT_EQ(director->getFrameCount(), framesBefore + 10);
    EXPECT_EQ(ZGame::getInstance()->getScreenType(), 1);
    // A second launch would count another session and ask for the platform again.
    EXPECT_EQ(ZGame::getInstance()->getCurrentSessionCount(), 1);
    EXPECT_EQ(m_host.callsOf("getPlatform").size(), 1u);
}

TEST_F(AppDelegateTest, MissingCatalogueDoesNotStopTheLaunch) {
    // No levels.json was written, so the launch must still succeed, with zero levels.
    launchWithFrame(1080, 1920);
    EXPECT_NE(eng::Director::getInstance()->getRunningScene(), nullptr);
    EXPECT_EQ(ZGame::getInstance()->getLevelCount(), 0);
}

}  // namespace
