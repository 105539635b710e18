#pragma once
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/Geometry.h"

struct SDL_Surface;

// What the desktop game needs of its asset directory before it opens a window: a catalogue
// "levels.json" that parses and holds at least one puzzle, every word played one the board can hold,
// both fonts, and every sprite sheet of the definition the frame selects, whole, over a texture that
// decodes. An asset directory without them shows a black or a broken screen, or a puzzle that cannot be
// finished. The library itself (the Android host starts it) keeps running on such assets and logs; it
// takes no hint on a puzzle the board cannot hold.
//
// Decoding every sheet's texture is most of a start's work before its window: the check runs on threads
// of its own from construction, while the caller sets the window's video up, and problem() waits for it
// (the calling thread takes a share of what is left). The textures it has decoded are kept for the
// texture cache, so that the splash neither decodes its own sheet before its first frame nor the others
// a second time in its preload.
class AssetCheck {
public:
    // Starts the check of `assetsDir` for a frame of `frame` pixels on up to `threads` threads (0: none,
    // problem() then does all of it).
    AssetCheck(std::string assetsDir, eng::Size frame, unsigned threads);
    ~AssetCheck();
    AssetCheck(const AssetCheck&) = delete;
    AssetCheck& operator=(const AssetCheck&) = delete;

    // Waits for the check: "" when the directory is usable, else one line naming what is missing or
    // damaged (the first problem in a fixed order: the catalogue, the fonts, then the sheets, whatever
    // thread found which first).
    const std::string& problem();
    struct Decoded {
        std::string name;  // the texture's asset name, as the sheet names it
        SDL_Surface* surface;
    };
    // Every sheet's texture as decoded by the check, once (the caller owns them); none before problem()
    // has answered "", or when taken.
    std::vector<Decoded> takeTextures();

    // The whole check on the calling thread: problem() of a check without threads.
    static std::string run(const std::string& assetsDir, eng::Size frame);

private:
    struct Item;
    void work();

    std::string m_root;
    std::string m_variant;
    std::vector<Item> m_items;
    std::atomic<std::size_t> m_next{0};
    std::vector<std::thread> m_threads;
    bool m_done = false;
    std::string m_problem;
    std::vector<Decoded> m_textures;
};
