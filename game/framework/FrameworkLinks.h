#pragma once
#include "game/core/Link.h"

namespace eng {
class LayerColor;
}
class ZDialog;

// The dialogs the base screen layer opens on their events (events::kShowDailyRewards and the like) but
// that are built in the floors above: each is installed by its owner's install function.
struct FrameworkLinks {
    using DialogFactory = Link<ZDialog*(eng::LayerColor* host)>;

    DialogFactory dailyRewardsDialog{"daily rewards dialog"};
    DialogFactory storeDialog{"coin store dialog"};
    DialogFactory dataSettingsDialog{"data settings dialog"};

    static FrameworkLinks& get();
};
