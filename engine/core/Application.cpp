/*
 * Passes the platform's launch, background and foreground reports on to the game, and keeps the
 * current application, the surface attributes, the view factory and the view in statics. Because
 * these belong to no object, attributes or a factory set before an application exists still apply.
 * An installed view passes its frame size to the Director, and background changes reach input
 * listeners before the overridable handler runs.
 */
#include "engine/core/Application.h"

#include <utility>

#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/platform/Log.h"

namespace eng {

namespace {
Application* s_instance = nullptr;
ContextAttributes s_attributes;
Application::ViewFactory s_viewFactory;
std::unique_ptr<View> s_view;
}  // namespace

Application::Application() {
    s_instance = this;
}

Application::~Application() {
    // A replacement made before this one was destroyed stays the instance.
    if (s_instance == this) s_instance = nullptr;
}

Application* Application::getInstance() {
    return s_instance;
}

void Application::applicationDidEnterBackground() {
    Director::getInstance()->stopAnimation();
}

void Application::applicationWillEnterForeground() {
    Director::getInstance()->startAnimation();
}

void Application::setContextAttributes(const ContextAttributes& attributes) {
    s_attributes = attributes;
}

const ContextAttributes& Application::getContextAttributes() {
    return s_attributes;
}

void Application::setViewFactory(ViewFactory factory) {
    s_viewFactory = std::move(factory);
}

View* Application::getView() {
    return s_view.get();
}

View* Application::createView(const std::string& name) {
    if (s_view) return s_view.get();
    std::unique_ptr<View> view;
    if (s_viewFactory) view = s_viewFactory(name);
    // Reached both without a factory and with one that returned null; only the second case is
    // logged.
    if (!view) {
        if (s_viewFactory) ENG_LOGW("app", "the platform could not make a view; running off-screen");
        view = std::make_unique<View>(name, Director::getInstance()->getFrameSize());
    }
    setView(std::move(view));
    return s_view.get();
}

void Application::setView(std::unique_ptr<View> view) {
    s_view = std::move(view);
    // Removing the view with null leaves the Director's last frame size in place.
    if (s_view) Director::getInstance()->setFrameSize(s_view->getFrameSize());
}

bool Application::launch() {
    initContextAttributes();
    // Set before the game's own setup, so hasLaunched() is already true inside it and stays true
    // after a failed launch.
    m_launched = true;
    bool ok = applicationDidFinishLaunching();
    if (!ok) ENG_LOGE("app", "the application reported a failed launch");
    return ok;
}

void Application::enterBackground() {
    if (m_inBackground) return;
    m_inBackground = true;
    // peekInstance avoids creating a Director merely to report the change. Listeners hear of it
    // before the default handler stops the frame loop.
    if (Director* d = Director::peekInstance()) {
        InputEvent e;
        e.kind = InputEvent::Kind::Background;
        d->getEventDispatcher()->notifyInput(e);
    }
    applicationDidEnterBackground();
}

void Application::enterForeground() {
    if (!m_inBackground) return;
    m_inBackground = false;
    if (Director* d = Director::peekInstance()) {
        InputEvent e;
        e.kind = InputEvent::Kind::Foreground;
        d->getEventDispatcher()->notifyInput(e);
    }
    applicationWillEnterForeground();
}

}  // namespace eng
