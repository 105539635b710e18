/*
 * Fills the engine's texture cache and sprite frame cache from two fixed tables, loose pictures
 * and sheets. The sheet textures join the picture list, so a single batch covers 10 + 5 = 15
 * images before any frames are registered.
 */
#include "game/play/SharedAssets.h"

#include "engine/resource/SpriteFrameCache.h"
#include "engine/resource/TextureCache.h"

#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr const char* kPictures[] = {
    "menu-shadow.png", "daily_rewards_coins.png", "logo.png",         "dialog.png", "iap-screen.png",
    "background.webp", "img-border.png",          "white-button.png", "img-bg.png", "img-mask.png"};

struct Sheet {
    const char* plist;
    const char* texture;
};
// A new sheet needs only a row here, since preload takes both the texture for the batch and the
// frame list from this table.
constexpr Sheet kSheets[] = {{"rgba4_pack1.plist", "rgba4_pack1.webp"},
                             {"rgba4_pack2.plist", "rgba4_pack2.webp"},
                             {"rgba8_pack1.plist", "rgba8_pack1.png"},
                             {"rgba8_pack2.plist", "rgba8_pack2.png"},
                             {"consent.plist", "consent.png"}};

}  // namespace

void SharedAssets::preload() {
    // Every picture and every sheet's texture is decoded on the cores at once and cached in this order;
    // the sheets then find their textures cached.
    std::vector<std::string> pictures(std::begin(kPictures), std::end(kPictures));
    for (const Sheet& sheet : kSheets) pictures.push_back(sheet.texture);
    eng::TextureCache* textures = eng::TextureCache::getInstance();
    textures->addImages(pictures);
    eng::SpriteFrameCache* frames = eng::SpriteFrameCache::getInstance();
    // Passes the same texture name as the batch did, so the frames attach to the image already
    // cached.
    for (const Sheet& sheet : kSheets) frames->addSpriteFramesWithFile(sheet.plist, sheet.texture);
}
