#include "app/desktop/DemoApplication.h"

#include "app/desktop/DemoLayer.h"
#include "engine/core/Director.h"
#include "engine/resource/FileUtils.h"

bool DemoApplication::applicationDidFinishLaunching() {
    auto* director = eng::Director::getInstance();
    eng::View* view = createView("Picturo");
    director->setAnimationInterval(1.0 / 60);
    const eng::Size frame = view->getFrameSize();
    director->setContentScaleFactor(1);
    director->setDesignResolutionSize(800, 800 * frame.height / frame.width);
    eng::FileUtils::getInstance()->addSearchPath(DemoLayer::picturesDir());
    director->runWithScene(DemoLayer::createScene());
    return true;
}
