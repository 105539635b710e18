/*
 * Builds the parts of a menu row and carries out what a tapped row stands for. Rows hold no
 * handler: the side menu keeps the hit area that add returns, and its tag leads through runTagged
 * to run, which sends a game event, calls the host, pushes a scene or switches sound. No state is
 * kept here, so the sound row's icon and label are passed in.
 */
#include "game/screens/MenuRows.h"
#include "game/framework/Art.h"

#include "engine/core/Director.h"
#include "engine/scene/Sprite.h"
#include "game/core/GameEvents.h"
#include "game/core/ZGame.h"
#include "game/framework/ZLabel.h"
#include "game/host/HostCalls.h"
#include "game/screens/MoreAppsScene.h"

namespace MenuRows {

Row add(eng::Node* parent, const Geometry& g, const char* iconFrame, const std::string& text, float y,
        int tag, const char* name) {
    Row row;
    row.icon = frameSprite(iconFrame);
    row.icon->setPosition(g.iconX, y);
    parent->addChild(row.icon);

    row.label = ZLabel::create(text, kTextSize, false);
    row.label->setAnchorPoint({0, 0.5f});
    row.label->setPosition(g.textX, y);
    row.label->setColor(kTextColor);
    parent->addChild(row.label);

    row.hitArea = eng::Sprite::create();
    row.hitArea->setAnchorPoint({0, 0.5f});
    row.hitArea->setPosition(g.hitX, y);
    // Left edge at hitX, centred on y: the side menu's 40 and 360 cover x 40 to 400, and its rows,
    // 105 apart, leave gaps of 25.
    row.hitArea->setContentSize({g.hitWidth, kRowHeight});
    row.hitArea->setTag(tag);
    row.hitArea->setName(name);
    parent->addChild(row.hitArea);
    return row;
}

const char* soundIconFrame(bool soundOn) {
    return soundOn ? "menu-sound-disable.png" : "menu-sound-enable.png";
}

const char* soundText(bool soundOn) {
    return soundOn ? "Disable Sound" : "Enable Sound";
}

void showSoundSetting(bool soundOn, eng::Sprite* icon, ZLabel* label) {
    // Either part may be null and is then skipped.
    if (icon) icon->setSpriteFrame(soundIconFrame(soundOn));
    if (label) label->setString(soundText(soundOn));
}

void toggleSound(ZGame& game, eng::Sprite* icon, ZLabel* label) {
    // The new setting: with sound on this is false, and the row then reads "Enable Sound".
    const bool on = !game.isSoundEnabled();
    showSoundSetting(on, icon, label);
    game.setSoundEnabled(on);
    game.playSound(kClickSound);
}

void run(Action action, ZGame& game, eng::Sprite* soundIcon, ZLabel* soundLabel) {
    switch (action) {
        case Action::Store:
            game.sendCustomEvent(events::kShowStoreDialog);
            break;
        case Action::DailyRewards:
            game.sendCustomEvent(events::kShowDailyRewards);
            break;
        case Action::DataSettings:
            game.sendCustomEvent(events::kDataSettings);
            break;
        case Action::Rate:
            game.playSound(kClickSound);
            PCRateApp();
            break;
        case Action::MoreApps:
            game.playSound(kClickSound);
            // Pushed rather than replaced, so the current scene stays underneath for the popScene
            // in MoreAppsScene::handleBack.
            eng::Director::getInstance()->pushScene(MoreAppsScene::createScene());
            break;
        case Action::Sound:
            toggleSound(game, soundIcon, soundLabel);
            break;
    }
}

}  // namespace MenuRows
