#pragma once
// Every asset name the game's screens load, the ones still to be written included, so the art for
// them exists before their code does. The names the code already uses are also read from the
// sources themselves (CodeNames.h), so a name changed in code or in art alone fails the tests.

#include <array>
#include <string_view>

namespace assets {

// UI pictures loaded as textures, one file per definition in "w800/" and "w1600/".
inline constexpr std::array<std::string_view, 11> kTextures = {
    "menu-shadow.png", "daily_rewards_coins.png", "logo.png",         "dialog.png", "iap-screen.png",
    "background.webp", "img-border.png",          "white-button.png", "img-bg.png", "img-mask.png",
    "roll_rect.png",
};

// The picture holder's texture keeps its pixel size at both definitions: the puzzle screen scales
// it by the content scale factor itself.
inline constexpr std::string_view kSamePixels = "img-mask.png";

struct SheetName {
    std::string_view plist;
    std::string_view texture;
};

// Sprite sheets, in the order the splash screen loads them.
inline constexpr std::array<SheetName, 6> kSheets = {{
    {"splash-screen.plist", "splash-screen.webp"},
    {"rgba4_pack1.plist", "rgba4_pack1.webp"},
    {"rgba4_pack2.plist", "rgba4_pack2.webp"},
    {"rgba8_pack1.plist", "rgba8_pack1.png"},
    {"rgba8_pack2.plist", "rgba8_pack2.png"},
    {"consent.plist", "consent.png"},
}};

// Frames the splash takes from its own sheet, before the other sheets are loaded.
inline constexpr std::array<std::string_view, 4> kSplashFrames = {"zanthor.png", "brain.png", "big-gear.png",
                                                                  "small-gear.png"};

// Every sprite frame any screen, dialog or key asks the frame cache for.
inline constexpr std::array<std::string_view, 50> kFrames = {
    // splash
    "zanthor.png",
    "brain.png",
    "big-gear.png",
    "small-gear.png",
    // top bar, puzzle board, keys
    "back.png",
    "coins-bar.png",
    "menu.png",
    "top-bar-drop-shadow.png",
    "btn_expose.png",
    "btn_remove.png",
    "btn_solve.png",
    "key-white.png",
    "key-grayed.png",
    // home screen and side menu
    "home-play-button.png",
    "home-store-button.png",
    "badge.png",
    "menu-buycoins.png",
    "menu-daily-rewards.png",
    "menu-rate-app.png",
    "menu-moreapp.png",
    "menu-sound-enable.png",
    "menu-sound-disable.png",
    "data-settings.png",
    "side-menu-close.png",
    // dialogs
    "dialog-close.png",
    "expose_icon.png",
    "remove_icon.png",
    "solve_icon.png",
    "hint_use_coins.png",
    "hint_watch_ad.png",
    "coin-reward.png",
    "green-tick.png",
    "rate-star.png",
    "rate-star-faded.png",
    "my_data.png",
    "change_consent.png",
    // completion overlay
    "yac_continue.png",
    "yac_video.png",
    "yac_coin.png",
    // level-up screen and bonus roll
    "lvl_up_bar.png",
    "get_rewards_btn.png",
    "roll_title.png",
    "roll_glow.png",
    "roll_coin.png",
    "roll_selected1.png",
    "roll_selected2.png",
    "watch_ad_10.png",
    "cont.png",
    // terms and consent
    "decline.png",
    "rounded_accept.png",
};

// Files that exist once, at the asset root.
inline constexpr std::array<std::string_view, 22> kSounds = {
    "sounds/Correct.mp3",
    "sounds/Power_SolveQuestion.mp3",
    "sounds/LettersAppear.mp3",
    "sounds/BuyItem.mp3",
    "sounds/Guess_Window_Appear.mp3",
    "sounds/Power_RemoveLetters.mp3",
    "sounds/Power_ExposeLetter.mp3",
    "sounds/Incorrect.mp3",
    "sounds/CoinFly.mp3",
    "sounds/Window_Disappear.mp3",
    "sounds/Letter_Add.mp3",
    "sounds/Letter_Remove.mp3",
    "sounds/Click.mp3",
    "sounds/TabSwitch.mp3",
    "sounds/HintMenu_Close.mp3",
    "sounds/HintMenu_Open.mp3",
    "sounds/SolveWithHint.mp3",
    "sounds/SideBar_Close.mp3",
    "sounds/SideBar_Open.mp3",
    "sounds/slot-spinning-wheel.mp3",
    "sounds/award_sound.mp3",
    "sounds/Coin_Plus.mp3",
};

inline constexpr std::array<std::string_view, 2> kFonts = {"ttf/Roboto-Light.ttf", "ttf/Roboto-Bold.ttf"};

inline constexpr std::array<std::string_view, 3> kParticles = {"particles/Level Up Confetti.plist",
                                                               "particles/Slot Select Confetti.plist",
                                                               "particles/Watch Ad Sparkle.plist"};

inline constexpr std::array<std::string_view, 3> kWebPages = {"web/index1.html", "web/license.html",
                                                              "web/ad_consent.html"};

inline constexpr std::string_view kCatalogue = "levels.json";

}  // namespace assets
