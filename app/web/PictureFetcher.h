#pragma once
#include <set>
#include <string>

// The puzzle pictures are thousands of files, too many to download before the game starts: they are
// served beside the game ("assets/images/<folder>/<n>.webp") and fetched into the asset folder a few
// puzzles ahead of the player, starting with the current one during the splash. The picture loader
// reads them from there as on every other platform. A fetch that fails is logged and tried again
// when the player reaches that puzzle's neighbourhood once more.
class PictureFetcher {
public:
    // Puzzles fetched ahead of the current one (the current one included).
    static constexpr int kAhead = 3;
    static constexpr int kPicturesPerPuzzle = 4;

    // Call once per frame after the launch: starts the fetches the current puzzle needs.
    void update();
    // Folders fetched completely, and fetches still on their way.
    static int fetchedFolders();
    static int pendingFetches();

    static void onFetched(const std::string& folder, bool ok);

private:
    int m_index = -1;
};
