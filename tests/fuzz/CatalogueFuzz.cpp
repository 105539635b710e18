// The catalogue loader and the puzzle set-up: the input is "levels.json"; the game parses it as it does
// at launch, then sets up the puzzle screen at the first, the last and one chosen puzzle, and runs a few
// frames of each. Whatever the file holds, the screen must come up or refuse the puzzle cleanly.
#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "engine/backend/headless/HeadlessRunner.h"
#include "engine/core/Director.h"
#include "game/core/ZGame.h"
#include "game/play/GameScene.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static const std::string root = [] {
        const std::string dir = fuzz::scratchDir() + "catalogue/";
        std::filesystem::create_directories(dir);
        return dir;
    }();
    fuzz::launchGameOnce(root);
    fuzz::writeFile(root + "levels.json", data, size);

    ZGame* game = ZGame::getInstance();
    game->init(game->getOS(), game->getScreenType(), game->getScale(), game->isHD());
    const int count = game->getLevelCount();
    // A puzzle picked by the input's first byte, and some that lie outside the catalogue.
    const int chosen = size > 0 ? data[0] % (count + 2) - 1 : 0;
    for (int puzzle : {-2, count, count + 1, chosen}) {
        (void)game->getWord(puzzle);
        (void)game->getImage(puzzle);
    }
    for (int puzzle : {0, count - 1, chosen}) {
        if (puzzle < 0 || puzzle > ZGame::LAST_PUZZLE_INDEX) continue;
        game->setIndex(puzzle);
        eng::Director::getInstance()->replaceScene(GameScene::createScene());
        eng::HeadlessRunner().frames(3);
    }
    return 0;
}
