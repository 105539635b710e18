/*
 * Sets up the view, picture scale and design space, then starts the demo scene, whose layer reads
 * the visible size while being built.
 */
#include "app/desktop/DemoApplication.h"

#include "app/desktop/DemoLayer.h"
#include "engine/core/Director.h"
#include "engine/resource/FileUtils.h"

bool DemoApplication::applicationDidFinishLaunching() {
    auto* director = eng::Director::getInstance();
    eng::View* view = createView("Picturo engine demo");
    director->setAnimationInterval(1.0 / 60);
    const eng::Size frame = view->getFrameSize();
    const bool hd = frame.width > 800;
    director->setContentScaleFactor(hd ? 2.0f : 1.0f);
    eng::FileUtils::getInstance()->setSearchResolutionsOrder({hd ? "w1600" : "w800"});
    // A 1080x1920 frame gives a height of 800 * 1920 / 1080, about 1422 points.
    director->setDesignResolutionSize(800, 800 * frame.height / frame.width);
    director->runWithScene(DemoLayer::createScene());
    return true;
}
