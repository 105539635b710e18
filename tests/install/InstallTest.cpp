// `cmake --install` of this build tree into a temporary prefix: the files a desktop expects, and the
// installed game, moved elsewhere and started from another directory with no --assets, finding its
// assets and playing a puzzle through the automation protocol.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include <rapidjson/document.h>

#include "app/desktop/CommandLine.h"
#include "tests/e2e/PicturoProcess.h"
#include "tests/play/automation/AutomationPlay.h"
#include "tests/support/TempDir.h"

extern char** environ;

namespace fs = std::filesystem;
using namespace play_automation;

namespace {

std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Runs a command to its end with its output in `log`; returns the exit code (-1 when it did not exit).
int runCommand(const std::vector<std::string>& args, const fs::path& logFile, std::string& log) {
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, STDOUT_FILENO, logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&fa, STDOUT_FILENO, STDERR_FILENO);
    std::vector<std::string> storage = args;
    std::vector<char*> argv;
    for (auto& s : storage) argv.push_back(s.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    int status = 0;
    int code = -1;
    if (posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ) == 0 &&
        waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        code = WEXITSTATUS(status);
    posix_spawn_file_actions_destroy(&fa);
    log = slurp(logFile);
    return code;
}

// Every file under `root` with its size and modification time, to see that a run wrote nothing there.
std::map<std::string, std::pair<std::uintmax_t, fs::file_time_type>> snapshot(const fs::path& root) {
    std::map<std::string, std::pair<std::uintmax_t, fs::file_time_type>> out;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        const std::string rel = fs::relative(e.path(), root).string();
        out[rel] = {e.is_regular_file() ? e.file_size() : 0, e.last_write_time()};
    }
    return out;
}

// Width and height from a PNG's header; {0, 0} when it is no PNG.
std::pair<uint32_t, uint32_t> pngSize(const fs::path& file) {
    const std::string d = slurp(file);
    if (d.size() < 24 || d.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 || d.compare(12, 4, "IHDR") != 0)
        return {0, 0};
    auto be32 = [&](std::size_t at) {
        uint32_t v = 0;
        for (std::size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(d[at + i]);
        return v;
    };
    return {be32(16), be32(20)};
}

class InstalledGame : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_root = fs::temp_directory_path() / ("picturo-install-" + std::to_string(getpid()));
        fs::remove_all(s_root);
        fs::create_directories(s_root);
        s_installCode = runCommand(
            {PICTURO_CMAKE_COMMAND, "--install", PICTURO_BUILD_DIR, "--prefix", (s_root / "prefix").string()},
            s_root / "install.log", s_installLog);
    }
    static void TearDownTestSuite() {
        std::error_code ec;
        fs::remove_all(s_root, ec);
    }
    void SetUp() override { ASSERT_EQ(s_installCode, 0) << s_installLog; }

    static fs::path s_root;
    static int s_installCode;
    static std::string s_installLog;
};

fs::path InstalledGame::s_root;
int InstalledGame::s_installCode = -1;
std::string InstalledGame::s_installLog;

}  // namespace

TEST_F(InstalledGame, LaysOutTheFilesADesktopLooksFor) {
    const fs::path prefix = s_root / "prefix";
    for (const char* file :
         {"bin/picturo", "share/picturo/levels.json", "share/picturo/w1600/demo/panel.png",
          "share/picturo/ttf/Roboto-Bold.ttf", "share/applications/picturo.desktop",
          "share/icons/hicolor/scalable/apps/picturo.svg", "share/man/man6/picturo.6.gz",
          "share/doc/picturo/copyright", "share/doc/picturo/CREDITS.md", "share/doc/picturo/changelog.gz",
          "share/doc/picturo/automation.md", "share/doc/picturo/LICENSES/Roboto.txt",
          "share/doc/picturo/LICENSES/Twemoji-graphics-CC-BY-4.0.txt"}) {
        EXPECT_TRUE(fs::is_regular_file(prefix / file)) << file;
    }
    EXPECT_NE(fs::status(prefix / "bin/picturo").permissions() & fs::perms::others_exec, fs::perms::none);
    // Licences and icons live in their own places, not among the assets the game loads.
    EXPECT_FALSE(fs::exists(prefix / "share/picturo/icons"));
    EXPECT_FALSE(fs::exists(prefix / "share/picturo/LICENSES"));

    // Each bitmap icon has the pixel size its theme directory names.
    for (uint32_t size : {16u, 22u, 24u, 32u, 48u, 64u, 128u, 256u, 512u}) {
        const std::string dir = std::to_string(size) + "x" + std::to_string(size);
        EXPECT_EQ(pngSize(prefix / "share/icons/hicolor" / dir / "apps/picturo.png"),
                  std::make_pair(size, size))
            << dir;
    }

    // The menu entry starts the installed binary by name and shows the installed icon.
    std::map<std::string, std::string> entry;
    std::istringstream desktop(slurp(prefix / "share/applications/picturo.desktop"));
    std::string line;
    std::getline(desktop, line);
    EXPECT_EQ(line, "[Desktop Entry]");
    while (std::getline(desktop, line)) {
        auto eq = line.find('=');
        if (eq != std::string::npos) entry[line.substr(0, eq)] = line.substr(eq + 1);
    }
    EXPECT_EQ(entry["Type"], "Application");
    EXPECT_EQ(entry["Exec"], "picturo");
    EXPECT_EQ(entry["Icon"], "picturo");
    EXPECT_EQ(entry["Categories"], "Game;LogicGame;");
    EXPECT_FALSE(entry["Name"].empty());
    EXPECT_FALSE(entry["Comment"].empty());
}

TEST_F(InstalledGame, MovedPrefixPlaysAPuzzleFromAnotherDirectoryAndSavesUnderXdg) {
    // The prefix copied elsewhere after the install: only the binary's own location leads to the assets.
    const fs::path moved = s_root / "moved";
    fs::remove_all(moved);
    fs::copy(s_root / "prefix", moved, fs::copy_options::recursive);
    const fs::path elsewhere = s_root / "elsewhere", xdg = s_root / "xdg", home = s_root / "home";
    fs::create_directories(elsewhere);
    fs::create_directories(home);
    // The installed catalogue is the built one.
    const std::vector<std::string> answers = catalogueAnswers();
    ASSERT_FALSE(answers.empty());
    const auto before = snapshot(moved);
    {
        PicturoProcess p({"--headless", "--seed", "7"},
                         {(moved / "bin/picturo").string(),
                          elsewhere.string(),
                          {"XDG_DATA_HOME=" + xdg.string(), "HOME=" + home.string()}});
        ASSERT_TRUE(p.started());
        rapidjson::Document info = p.command("info");
        ASSERT_TRUE(info.IsObject() && info["ok"].GetBool()) << p.log();
        EXPECT_NE(p.log().find("assets " + (moved / "share/picturo").string()), std::string::npos) << p.log();
        ASSERT_TRUE(p.playFromLaunch()) << p.log();
        p.command("advance 0.5");

        ASSERT_EQ(find(p, "type=Key,visible=true").size(), 20u) << p.log();
        ASSERT_TRUE(typeAnswer(p, answers[0])) << p.log();
        const std::vector<Box> cont = find(p, "image=yac_continue.png,visible=true");
        ASSERT_EQ(cont.size(), 1u) << "no completion overlay: the puzzle was not solved";
        tap(p, cont[0]);
        p.command("advance 1");
        EXPECT_EQ(storeInt(p, "pos"), 1);
        p.command("quit");
        EXPECT_EQ(p.wait(), 0) << p.log();
    }
    // The save went to the XDG data directory; nothing was written beside the installed files or where
    // the game was started.
    EXPECT_TRUE(fs::is_regular_file(xdg / "picturo/store.sqlite"));
    EXPECT_EQ(snapshot(moved), before);
    EXPECT_TRUE(fs::is_empty(elsewhere));
}

TEST_F(InstalledGame, AssetsOptionStillOverridesTheInstalledAssets) {
    const fs::path prefix = s_root / "prefix", data = s_root / "override-data";
    PicturoProcess p({"--headless", "--assets", PICTURO_ASSETS_DIR, "--data", data.string()},
                     {(prefix / "bin/picturo").string(), "", {}});
    ASSERT_TRUE(p.started());
    rapidjson::Document info = p.command("info");
    ASSERT_TRUE(info.IsObject() && info["ok"].GetBool()) << p.log();
    p.command("quit");
    EXPECT_EQ(p.wait(), 0);
    EXPECT_NE(p.log().find(std::string("assets ") + PICTURO_ASSETS_DIR + ","), std::string::npos) << p.log();
}

TEST(InstalledAssets, AreTakenOnlyFromAPrefixWithACatalogue) {
    const TempDir dir("picturo-installed-assets");
    ASSERT_FALSE(dir.path().empty());
    const fs::path root = dir.path();
    auto touch = [](const fs::path& file) {
        fs::create_directories(file.parent_path());
        std::ofstream(file) << "[]";
    };
    touch(root / "real/share/picturo/levels.json");
    fs::create_directories(root /
                           "stray/share/picturo");  // a share/picturo beside a build tree, no catalogue
    touch(root / "file/share/picturo");             // not even a directory
    struct Case {
        const char* binary;
        std::string expected;
    } cases[] = {
        {"real/bin/picturo", (root / "real/share/picturo").string()},
        {"real/games/picturo", (root / "real/share/picturo").string()},
        {"stray/bin/picturo", ""},
        {"file/bin/picturo", ""},
        {"real/bin/nested/picturo", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CommandLine::installedAssetsDirFor((root / c.binary).string()), c.expected) << c.binary;
    }
}
