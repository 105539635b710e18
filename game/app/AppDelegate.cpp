#include "game/app/AppDelegate.h"

#include "engine/core/Director.h"
#include "engine/platform/Log.h"
#include "engine/resource/FileUtils.h"
#include "engine/scene/Scene.h"
#include "game/core/ZGame.h"
#include "game/host/HostCalls.h"
#include "game/privacy/Privacy.h"
#include "game/rewards/Rewards.h"
#include "game/screens/InstallScreens.h"
#include "game/screens/SplashScene.h"

namespace {

constexpr double kFrameInterval = 1.0 / 60.0;

}  // namespace

AppDelegate::AppDelegate() = default;

AppDelegate::~AppDelegate() = default;

void AppDelegate::initContextAttributes() {
    eng::ContextAttributes attributes;
    attributes.redBits = 8;
    attributes.greenBits = 8;
    attributes.blueBits = 8;
    attributes.alphaBits = 8;
    attributes.depthBits = 24;
    attributes.stencilBits = 8;
    attributes.multisamplingSamples = 0;
    setContextAttributes(attributes);
}

bool AppDelegate::applicationDidFinishLaunching() {
    eng::Director* director = eng::Director::getInstance();
    eng::View* view = getView();
    if (!view) view = createView(kWindowName);

    director->setAnimationInterval(kFrameInterval);

    const eng::Size frame = view->getFrameSize();
    m_classification = classifyScreen(frame.width, frame.height);
    director->setContentScaleFactor(m_classification.contentScale);

    m_platform = PCGetPlatform();

    director->setDesignResolutionSize(m_classification.designSize.width, m_classification.designSize.height);
    ZGame::getInstance()->init(m_platform, m_classification.screenType, m_classification.globalScale,
                               m_classification.hd);

    // Only now: the catalogue above must be read from the asset root, not from the variant's directory.
    eng::FileUtils::getInstance()->setSearchResolutionsOrder({m_classification.variant});

    ENG_LOGI("app", "frame %gx%g: screen type %d, design %gx%g, %s, platform %d",
             static_cast<double>(frame.width), static_cast<double>(frame.height), m_classification.screenType,
             static_cast<double>(m_classification.designSize.width),
             static_cast<double>(m_classification.designSize.height), m_classification.variant, m_platform);

    // Each screen module installs its screens into the modules below it before anything runs.
    installScreens();
    installPrivacy();
    installRewards();

    eng::Scene* first = SplashScene::createScene();
    // A replaced application object launched again finds the previous run's scene still there.
    if (director->getRunningScene()) {
        director->replaceScene(first);
    } else {
        director->runWithScene(first);
    }
    return true;
}

void AppDelegate::applicationDidEnterBackground() {
    // A phone may end a background app without a word: everything pending is saved before this returns.
    ZGame::getInstance()->commitStore();
    eng::Director::getInstance()->stopAnimation();
}

void AppDelegate::applicationWillEnterForeground() {
    eng::Director::getInstance()->startAnimation();
}
