/*
 * Registers two callbacks and builds nothing itself: each screen is created when its callback
 * runs, and false selects the terms page.
 */
#include "game/privacy/Privacy.h"

#include "engine/core/Director.h"
#include "game/bridge/HostCallbacks.h"
#include "game/framework/ZLayer.h"
#include "game/privacy/DataSettingsDialog.h"
#include "game/privacy/PrivacyScene.h"

void installPrivacy() {
    ZLayer::setDialogFactory(ZLayer::HostedDialog::DataSettings, &DataSettingsDialog::createDialog);
    setTermsScreenOpener([] { eng::Director::getInstance()->pushScene(PrivacyScene::createScene(false)); });
}
