/*
 * Keeps a completed mark per achievement and one shared count of completions not yet viewed, which
 * completing raises and opening the view sets back to zero. The mark is written before the host is
 * told.
 */
#include "game/bridge/Achievements.h"

#include <string>

#include "engine/base/Value.h"
#include "engine/store/KeyValueStore.h"
#include "game/core/ZGame.h"
#include "game/host/HostCalls.h"
#include "game/host/HostMethods.h"
#include "game/host/PersistedKeys.h"

void PCCompleteAchievement(int achievement) {
    auto* store = eng::KeyValueStore::getInstance();
    const std::string key = keys::achievementKey(achievement);
    // Only exactly 1 means completed: any other stored value is completed (again) now.
    if (store->getIntegerForKey(key, 0) == 1) return;
    store->setIntegerForKey(key, 1);

    ZGame* game = ZGame::getInstance();
    game->setAchivementsViewPending(game->getAchivementsViewPending() + 1);
    game->scheduleStoreFlush();

    // The tracked index counts from one, while the host gets the number as given: achievement 6 is
    // tracked as {"Index": 7}.
    eng::ValueMap params{{"Index", eng::Value(achievement + 1)}};
    const std::string json = game->valueMapToJSONString(params);
    PCTrackEvent("Achievement", json.c_str());
    host_methods::kCompleteAchievement(achievement);
}

void PCShowAchievements() {
    ZGame::getInstance()->setAchivementsViewPending(0);
    host_methods::kShowAchievements();
}
