#pragma once
#include <functional>

namespace eng {
class Layer;
class LayerColor;
class Node;
class Scene;
}  // namespace eng
class ZDialog;

// The screens and dialogs that the puzzle screen opens but that are built elsewhere (several live in
// modules above this one). Each module installs its factories at start-up; the application installs
// them all, so an empty one is a wiring fault (or a test that took it away): the screen logs it and
// does nothing on that branch.
struct PlayLinks {
    using SceneFactory = std::function<eng::Scene*()>;
    using DialogFactory = std::function<ZDialog*(eng::LayerColor* host)>;

    SceneFactory homeScene;           // HomeScene::createScene
    SceneFactory gameCompletedScene;  // GameCompletedScene::createScene
    SceneFactory moreAppsScene;       // MoreAppsScene::createScene (pushed over the screen)
    // Creates the side menu beside the root layer and shows it / hides the one shown (tag 888).
    std::function<void(eng::Layer* rootLayer)> openSideMenu;
    std::function<void(eng::Node* sideMenu)> hideSideMenu;
    DialogFactory exposeDialog;
    DialogFactory removeDialog;
    DialogFactory solveDialog;
    DialogFactory rateAppDialog;

    // The side menu beside `rootLayer`, opened or (the one shown, tag 888) hidden; an empty link is logged.
    void showSideMenu(eng::Layer* rootLayer) const;
    void dismissSideMenu(eng::Node* sideMenu) const;

    // Installs the factories of what this module builds (the hint dialogs, the game-completed screen); the
    // rest start empty.
    PlayLinks();

    static PlayLinks& get();
};
