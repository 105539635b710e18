#pragma once
#include <functional>
#include <string>

// The saved game in the browser, kept in two places:
// - a copy of the store file in the page's localStorage, written synchronously by every commit (one
//   setItem of the file's few kilobytes, tagged with a generation number): it is complete before the
//   commit returns, so a reload or a closed tab one moment later keeps it;
// - the writable directory as a folder in the page's IndexedDB (Emscripten's IDBFS), written back
//   asynchronously after commits (at most one copy in flight) with the generation it holds. It keeps
//   every file of the folder and a store too large for localStorage.
// At load the folder is read in, and the localStorage copy replaces the store file when its
// generation is newer. A browser that refuses both (private modes, a blocked site) leaves the folder
// in memory only: the game plays on, nothing is kept, and the player is told once.
class WebStorage {
public:
    static constexpr const char* kDirectory = "/picturo-data";
    static constexpr const char* kStoreFile = "/picturo-data/store.sqlite";

    // Mounts the folder and reads it in; `ready` runs once, with false when storage was refused.
    static void load(std::function<void(bool persistent)> ready);
    // After a commit of the store: copies the file to localStorage now and asks for the folder to be
    // written back to IndexedDB after this frame.
    static void onCommit();
    // Asks for the folder to be written back soon (after this frame). Cheap.
    static void requestSync();
    // Writes back now if a write was asked for and none is in flight (called at the end of each frame
    // and when the page is hidden).
    static void syncIfRequested();
    static bool isPersistent();
    // Write-backs to IndexedDB and localStorage copies completed so far, the generation of the last
    // copy and the longest copy in milliseconds (for the browser test's figures).
    static int completedSyncs();
    static int completedCopies();
    static double generation();
    static double longestCopyMs();

    // Called from the page's script.
    static void onLoaded(bool ok, const std::string& error);
    static void onSynced(bool ok, const std::string& error);
};
