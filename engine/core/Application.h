#pragma once
#include <functional>
#include <memory>
#include <string>

#include "engine/core/View.h"

namespace eng {

// Bits and samples the application asks of the graphics surface. A back end requests them when it
// creates the surface and takes what the platform gives.
struct ContextAttributes {
    int redBits = 8;
    int greenBits = 8;
    int blueBits = 8;
    int alphaBits = 8;
    int depthBits = 24;
    int stencilBits = 8;
    int multisamplingSamples = 0;
};

// The game's entry into the engine. The platform glue (the desktop main, the Android glue, a test
// fixture) creates the one application object and reports four things to it, in this order:
//   1. initContextAttributes()          before the graphics surface exists;
//   2. applicationDidFinishLaunching()  once, when the engine is ready; the game sets itself up and runs
//                                       its first scene;
//   3. applicationDidEnterBackground()  the app left the screen (window minimised, activity paused);
//   4. applicationWillEnterForeground() the app is back.
// 3 and 4 alternate; a repeated report of the state the app is already in is not passed on.
//
// The view is the engine's, not the application object's: it outlives a replaced application object and
// is created by the application (launch step "create the view if there is none yet") through a factory
// the platform installs.
class Application {
public:
    Application();
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The most recently created application object that is still alive, or null.
    static Application* getInstance();

    // --- notifications (override them) ---
    // Hand the wanted attributes over with setContextAttributes. The default keeps the defaults.
    virtual void initContextAttributes() {}
    // Returns whether launching succeeded; the platform ends the run when it did not.
    virtual bool applicationDidFinishLaunching() = 0;
    // The defaults stop and restart the Director's frame loop.
    virtual void applicationDidEnterBackground();
    virtual void applicationWillEnterForeground();

    static void setContextAttributes(const ContextAttributes& attributes);
    static const ContextAttributes& getContextAttributes();

    // --- the view ---
    using ViewFactory = std::function<std::unique_ptr<View>(const std::string& name)>;
    // How createView makes a view on this platform (the desktop: a window titled with the name).
    static void setViewFactory(ViewFactory factory);
    // The installed view, or null.
    static View* getView();
    // Makes a view with the factory (without one: an off-screen view of the Director's current frame
    // size), installs it and gives its frame size to the Director. An installed view is kept and returned.
    static View* createView(const std::string& name);
    // Installs a view (null removes and destroys the current one) and gives its frame size to the Director.
    static void setView(std::unique_ptr<View> view);

    // --- called by the platform glue ---
    // initContextAttributes, then applicationDidFinishLaunching; returns the latter's result.
    bool launch();
    void enterBackground();
    void enterForeground();
    bool isInBackground() const { return m_inBackground; }
    bool hasLaunched() const { return m_launched; }

private:
    bool m_inBackground = false;
    bool m_launched = false;
};

}  // namespace eng
