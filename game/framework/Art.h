#pragma once

namespace eng {
class Sprite;
}

// Sprites of the game's art that never fail: a missing frame or picture gives an empty sprite (the
// caches log it once), so a screen builds whole whatever the assets hold.
// A frame of the loaded sprite sheets, by its name ("dialog-close.png").
eng::Sprite* frameSprite(const char* frame);
// A whole picture from the texture cache, loaded now if nobody preloaded it ("background.webp").
eng::Sprite* textureSprite(const char* file);
