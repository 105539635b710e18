/*
 * Records each achievement in the store, reports it to the tracker and the host, and counts those
 * not yet viewed until the list is shown.
 */
#include <string>

#include "engine/base/Value.h"
#include "engine/store/KeyValueStore.h"
#include "game/host/HostCallBuilder.h"
#include "game/host/HostCalls.h"
#include "game/core/ZGame.h"

using hostcall::invoke;

void PCCompleteAchievement(int achievement) {
    auto* store = eng::KeyValueStore::getInstance();
    const std::string key = "ach_" + std::to_string(achievement);
    // Only exactly 1 means completed: any other stored value is completed (again) now.
    if (store->getIntegerForKey(key, 0) == 1) return;
    // Stored before anything is reported, so a repeated call returns above and is not counted
    // twice.
    store->setIntegerForKey(key, 1);

    ZGame* game = ZGame::getInstance();
    game->setAchivementsViewPending(game->getAchivementsViewPending() + 1);
    game->scheduleStoreFlush();

    // Tracked one higher than stored: "ach_6" is sent as Index 7.
    eng::ValueMap params{{"Index", eng::Value(achievement + 1)}};
    const std::string json = game->valueMapToJSONString(params);
    PCTrackEvent("Achievement", json.c_str());
    invoke<void>("completeAchievement", achievement);
}

void PCShowAchievements() {
    ZGame::getInstance()->setAchivementsViewPending(0);
    invoke<void>("showAchievements");
}
