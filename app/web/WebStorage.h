#pragma once
#include <functional>
#include <string>

// The saved game in the browser: the writable directory is a folder kept in the page's IndexedDB
// (Emscripten's IDBFS). It is read into memory once before the game starts, and written back after
// every commit of the store (at most one copy in flight; commits made meanwhile are copied by the
// next) and when the page is hidden or left. A browser that refuses storage (private modes, a
// blocked site, a full quota) leaves the folder in memory only: the game plays on, nothing is kept,
// and the player is told once.
class WebStorage {
public:
    static constexpr const char* kDirectory = "/picturo-data";

    // Mounts the folder and reads it in; `ready` runs once, with false when storage was refused.
    static void load(std::function<void(bool persistent)> ready);
    // Asks for the folder to be written back soon (after this frame). Cheap; call after each commit.
    static void requestSync();
    // Writes back now if a write was asked for and none is in flight (called at the end of each frame
    // and when the page is hidden).
    static void syncIfRequested();
    static bool isPersistent();
    // Writes back completed so far (for the browser test's figures).
    static int completedSyncs();

    // Called from the page's script.
    static void onLoaded(bool ok, const std::string& error);
    static void onSynced(bool ok, const std::string& error);
};
