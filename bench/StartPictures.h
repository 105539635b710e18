#pragma once

// The pictures the splash preloaded at w1600 (its own sheet aside) when the start's targets were set, in
// its order: what the bare decode that the start is measured against decodes. A fixed amount of work:
// the store's picture stays in it although the store now decodes that picture itself when it opens.
inline constexpr const char* kStartPictures[] = {
    "w1600/menu-shadow.png", "w1600/daily_rewards_coins.png", "w1600/logo.png",
    "w1600/dialog.png",      "w1600/iap-screen.png",          "w1600/background.webp",
    "w1600/img-border.png",  "w1600/white-button.png",        "w1600/img-bg.png",
    "w1600/img-mask.png",    "w1600/rgba4_pack1.webp",        "w1600/rgba4_pack2.webp",
    "w1600/rgba8_pack1.png", "w1600/rgba8_pack2.png",         "w1600/consent.png"};
