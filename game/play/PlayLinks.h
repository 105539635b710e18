#pragma once
#include "game/core/Link.h"

namespace eng {
class Layer;
class LayerColor;
class Node;
class Scene;
}  // namespace eng
class ZDialog;

// The screens and dialogs that the puzzle screen and the closing screen open but that are built
// elsewhere (several live in floors above this one, installed by their owners at start-up; the hint
// dialogs and the closing screen are this floor's own, installed here so that tests can replace them).
struct PlayLinks {
    using SceneFactory = Link<eng::Scene*()>;
    using DialogFactory = Link<ZDialog*(eng::LayerColor* host)>;

    SceneFactory homeScene{"home screen"};
    SceneFactory gameCompletedScene;
    SceneFactory moreAppsScene{"more-apps screen"};
    // Creates the side menu beside the root layer and shows it / hides the one shown (tag 888).
    Link<void(eng::Layer* rootLayer)> openSideMenu{"side menu"};
    Link<void(eng::Node* sideMenu)> hideSideMenu{"side menu"};
    DialogFactory exposeDialog;
    DialogFactory removeDialog;
    DialogFactory solveDialog;
    DialogFactory rateAppDialog{"rate-app dialog"};

    // Installs what this floor builds (the hint dialogs, the game-completed screen); the rest start empty.
    PlayLinks();

    static PlayLinks& get();
};
