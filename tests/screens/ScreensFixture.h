#pragma once
// The real game headless on the navigation screens: the splash it launches on, the home screen, the side
// menu over the puzzle screen and the more-apps screen. The hosted dialogs (daily rewards, store, data
// settings) are replaced by recorders, so a test sees which one a row asked for.
#include <string>
#include <vector>

#include "engine/scene/Scene.h"
#include "tests/support/PuzzleFixture.h"

namespace eng {
class LayerColor;
}
class HomeScene;
class MoreAppsScene;
class SideMenu;
class ZDialog;

class ScreensFixture : public PuzzleFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // The running scene's screen layer of that class, or null.
    template <class T>
    T* running() const;
    HomeScene* home() const;
    MoreAppsScene* moreApps() const;
    // The side menu on the running puzzle screen, or null.
    SideMenu* sideMenu() const;

    // Runs a new home screen and lets it prepare the puzzle screen.
    HomeScene* openHome();
    // From the home screen to the puzzle screen by its play button; the slide finished.
    bool playFromHome();
    // Opens the side menu with the puzzle screen's menu button and lets it slide open.
    SideMenu* openSideMenu();

    // The hosted dialogs asked for, by name ("daily rewards", "store", "data settings"), oldest first.
    std::vector<std::string> opened;
    // When set, the store's recorder opens this dialog instead of only recording.
    ZDialog* (*storeDialog)(eng::LayerColor* host) = nullptr;
};

template <class T>
T* ScreensFixture::running() const {
    eng::Scene* scene = runningScene();
    if (!scene) return nullptr;
    for (eng::Node* child : scene->getChildren()) {
        if (auto* t = dynamic_cast<T*>(child)) return t;
    }
    return nullptr;
}
