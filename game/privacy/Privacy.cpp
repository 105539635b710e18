/*
 * Fills two link slots with functions; no screen is built until a slot is called.
 */
#include "game/privacy/Privacy.h"

#include "engine/core/Director.h"
#include "game/bridge/BridgeLinks.h"
#include "game/bridge/HostCallbacks.h"
#include "game/framework/FrameworkLinks.h"
#include "game/framework/ZLayer.h"
#include "game/privacy/DataSettingsDialog.h"
#include "game/privacy/PrivacyScene.h"

void installPrivacy() {
    FrameworkLinks::get().dataSettingsDialog = &DataSettingsDialog::createDialog;
    // Pushed, so the running screen stays underneath until a consent answer replaces the stack.
    BridgeLinks::get().termsScreen = [] {
        eng::Director::getInstance()->pushScene(PrivacyScene::createScene(false));
    };
}
