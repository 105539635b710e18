/*
 * Both helpers replace a null from the engine with a blank sprite; textureSprite guards twice, for
 * the texture and for the sprite made from it.
 */
#include "game/framework/Art.h"

#include "engine/resource/TextureCache.h"
#include "engine/scene/Sprite.h"

eng::Sprite* frameSprite(const char* frame) {
    eng::Sprite* s = eng::Sprite::createWithSpriteFrameName(frame);
    return s ? s : eng::Sprite::create();
}

eng::Sprite* textureSprite(const char* file) {
    eng::Texture* t = eng::TextureCache::getInstance()->addImage(file);
    eng::Sprite* s = t ? eng::Sprite::createWithTexture(t) : nullptr;
    return s ? s : eng::Sprite::create();
}
