/*
 * Runs the real puzzle screen on a three-word catalogue and gives tests short ways to set it up
 * and read it back. The catalogue's directory goes in as an asset root through the options, and
 * SetUp adds a log recorder and a counting store factory around the base fixture's launch. A test
 * calls openPuzzle first, since the key, slot and dialog helpers all read the current screen.
 */
#include "tests/hints/HintsFixture.h"

#include <filesystem>
#include <fstream>

#include "engine/core/Director.h"
#include "engine/platform/Log.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "game/core/ZGame.h"
#include "game/framework/FrameworkLinks.h"
#include "game/framework/ZDialog.h"
#include "game/framework/ZLayer.h"
#include "game/host/RecordingHost.h"
#include "game/play/GameScene.h"
#include "game/play/Key.h"
#include "game/play/PaidHints.h"
#include "tests/support/ProcessTempDir.h"

namespace fs = std::filesystem;

std::string HintsFixture::fixtureRoot() {
    static const std::string root = [] {
        // Static, so the directory object outlives this lambda and one catalogue serves every test
        // in the process.
        static const ProcessTempDir made("picturo-hints-fixture");
        const fs::path dir = made.path();
        std::ofstream(dir / "levels.json") << R"([{"w":"GAME","i":"none"},{"w":"HELLO","i":"none"},)"
                                           << R"({"w":"ICE CREAM","i":"none"}])";
        return dir.string();
    }();
    return root;
}

GameFixture::Options HintsFixture::options() const {
    Options o;
    o.assetRootsBefore = {fixtureRoot()};
    return o;
}

void HintsFixture::SetUp() {
    // Installed before the base SetUp so that lines logged during launch are kept too. The sink
    // captures this fixture, so TearDown has to remove it.
    eng::setLogSink([this](eng::LogLevel, const std::string& tag, const std::string& line) {
        m_log.push_back(tag + ": " + line);
    });
    GameFixture::SetUp();
    // A stand-in coin store: its own dialog is built elsewhere; what matters here is when it is asked for.
    FrameworkLinks::get().storeDialog = [this](eng::LayerColor*) -> ZDialog* {
        ++storeOpened;
        return nullptr;
    };
}

void HintsFixture::TearDown() {
    FrameworkLinks::get().storeDialog = nullptr;
    GameFixture::TearDown();
    eng::setLogSink(nullptr);
}

GameScene* HintsFixture::openPuzzle(int index, int balance) {
    // The screen before goes first: what it credits or advances on leaving must not land on this one.
    runScene(eng::Scene::create());
    ZGame::getInstance()->setIndex(index);
    // A puzzle opened afresh: hints paid for in an earlier case are not this one's.
    PaidHints::clear();
    // Index and balance are both set before createScene, so the new screen is built with them in
    // place.
    ZGame::getInstance()->setCoins(balance, false);
    runScene(GameScene::createScene());
    // Drops the host calls and sounds recorded while opening, so a test sees only what it causes
    // itself.
    clearCalls();
    takeSounds();
    return screen();
}

void HintsFixture::letterKeys(const std::string& letters) {
    // Stops at the shorter of the two: "G.M" sets keys 0 and 2 and leaves the rest alone.
    for (std::size_t i = 0; i < letters.size() && i < screen()->getKeys().size(); ++i) {
        if (letters[i] != '.') key(static_cast<int>(i))->setLetter(std::string(1, letters[i]));
    }
}

Key* HintsFixture::key(int i) const {
    // An index out of range, negative included, makes at() throw.
    return screen()->getKeys().at(static_cast<std::size_t>(i)).get();
}

std::string HintsFixture::slotText() const {
    std::string text;
    for (const auto& slot : screen()->getSlots()) text += slot->getName().empty() ? "_" : slot->getName();
    return text;
}

int HintsFixture::hiddenKeys() const {
    int n = 0;
    for (const auto& k : screen()->getKeys()) n += k->isVisible() ? 0 : 1;
    return n;
}

int HintsFixture::coins() const {
    return ZGame::getInstance()->getCoins();
}

void HintsFixture::send(const std::string& event) {
    ZGame::getInstance()->sendCustomEvent(event);
}

ZDialog* HintsFixture::topDialog() const {
    const auto& children = screen()->getDialogHost()->getChildren();
    // Also null when the last child is not a ZDialog.
    return children.empty() ? nullptr : dynamic_cast<ZDialog*>(children.back());
}

void HintsFixture::clearCalls() {
    host().clearCalls();
}

bool HintsFixture::logged(const std::string& text) const {
    // Searches the whole test's log, which openPuzzle and clearCalls leave intact, so an earlier
    // puzzle's line matches too.
    for (const auto& line : m_log) {
        if (line.find(text) != std::string::npos) return true;
    }
    return false;
}
