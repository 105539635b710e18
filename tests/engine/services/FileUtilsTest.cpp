/*
 * Checks how FileUtils turns a name into a file: the search roots are tried in order, in each the
 * resolution directory before the root itself, and names that climb out are refused with a log
 * line. The fixture builds two asset roots and a writable directory on disk, then points a new
 * shared instance at them. The later tests cover reading, creating directories, the default
 * writable directory and a root held in memory.
 */
#include "engine/resource/FileUtils.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "ServicesTestSupport.h"
#include "engine/resource/AssetSource.h"

#include <SDL_rwops.h>

namespace eng {
namespace {

using test::LogCapture;
using test::TempDir;

// Each image's content names its root and variant, such as "A-hd" or "B-hd", so what is read tells
// which candidate won.
class FileUtilsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The instance is shared, so one left by another test is dropped before the settings here
        // are made.
        FileUtils::destroyInstance();
        fu = FileUtils::getInstance();
        a.write("w1600/both.png", "A-hd");
        a.write("both.png", "A-sd");
        a.write("sounds/only-root.mp3", "A-root");
        b.write("w1600/only-b.png", "B-hd");
        b.write("levels.json", "[]");
        fu->setSearchPaths({a.path(), b.path()});
        fu->setWritablePath(data.path());
    }
    void TearDown() override { FileUtils::destroyInstance(); }

    TempDir a, b, data;
    // Not owned. It dangles once a test calls destroyInstance(), which is why the test of the
    // default directory asks getInstance() again.
    FileUtils* fu = nullptr;
};

TEST_F(FileUtilsTest, ResolvesVariantBeforeRootInEachRootInOrder) {
    fu->setSearchResolutionsOrder({"w1600"});
    EXPECT_EQ(fu->fullPathForFilename("both.png"), a.file("w1600/both.png"));
    EXPECT_EQ(fu->fullPathForFilename("sounds/only-root.mp3"), a.file("sounds/only-root.mp3"));
    EXPECT_EQ(fu->fullPathForFilename("only-b.png"), b.file("w1600/only-b.png"));
    // Found in the last of four places: a/w1600, a, b/w1600, then b.
    EXPECT_EQ(fu->fullPathForFilename("levels.json"), b.file("levels.json"));
    EXPECT_EQ(fu->fullPathForFilename("missing.png"), "");
    EXPECT_FALSE(fu->isFileExist("missing.png"));
    // A directory is not a file.
    EXPECT_FALSE(fu->isFileExist("sounds"));

    fu->setSearchResolutionsOrder({});
    EXPECT_EQ(fu->fullPathForFilename("both.png"), a.file("both.png"));
    // The file exists only under w1600, and with no resolution directory set nothing looks there.
    EXPECT_EQ(fu->fullPathForFilename("only-b.png"), "");
    EXPECT_EQ(fu->getStringFromFile("./both.png"), "A-sd");
}

TEST_F(FileUtilsTest, NamesThatLeaveTheRootsAreRefusedWithALogLine) {
    // A sibling whose name merely starts with the root's name is outside it.
    const std::string prefixTwin = a.path() + "-twin";
    std::filesystem::create_directories(prefixTwin);
    // The file really exists, so an empty answer for it means a refusal and not a plain miss.
    std::ofstream(prefixTwin + "/f.txt") << "no";

    // "sounds/../../x" goes down one level and up two, ending above the root. The last name begins
    // with a root's path but climbs out of it towards the other root's levels.json; starting
    // inside a root does not excuse that.
    const std::string refused[] = {
        "/etc/passwd",
        "../both.png",
        "sounds/../../x",
        "..",
        prefixTwin + "/f.txt",
        a.path() + "/../" + std::filesystem::path(b.path()).filename().string() + "/levels.json",
    };
    fu->setSearchResolutionsOrder({"w1600"});
    for (const auto& name : refused) {
        // A new capture for each name, so that the count of one belongs to this look-up alone.
        LogCapture log;
        EXPECT_EQ(fu->fullPathForFilename(name), "") << name;
        EXPECT_EQ(log.size(), 1u) << name;
        EXPECT_FALSE(fu->isFileExist(name)) << name;
        EXPECT_EQ(fu->getStringFromFile(name), "") << name;
        EXPECT_TRUE(fu->getDataFromFile(name).empty()) << name;
    }
    // The twin lies beside the temporary directory, not in it, so it is removed by hand.
    std::filesystem::remove_all(prefixTwin);
    // Absolute paths inside a root or the writable directory are fine (callers pass full paths on).
    EXPECT_EQ(fu->fullPathForFilename(a.file("both.png")), a.file("both.png"));
    // The writable directory is not a search root, yet a full path into it can be read.
    data.write("avatars/me.png", "me");
    EXPECT_EQ(fu->getStringFromFile(data.file("avatars/me.png")), "me");
    // A resolution directory that escapes is ignored.
    LogCapture log;
    fu->setSearchResolutionsOrder({"../" + std::filesystem::path(b.path()).filename().string()});
    EXPECT_EQ(log.size(), 1u);
    EXPECT_TRUE(fu->getSearchResolutionsOrder().empty());
}

TEST_F(FileUtilsTest, ReadsWholeFilesAsTextAndBytes) {
    // The length is given because the text holds a zero byte at index 4, where a plain C string
    // would end. Reading as text must keep the bytes after it too.
    const std::string binary("\x89PNG\0\r\n\xff", 8);
    a.write("bin.dat", binary);
    EXPECT_EQ(fu->getStringFromFile("bin.dat"), binary);
    const auto bytes = fu->getDataFromFile("bin.dat");
    ASSERT_EQ(bytes.size(), 8u);
    EXPECT_EQ(bytes[4], 0);
    // Holds only if the bytes are unsigned; a signed one would compare as -1.
    EXPECT_EQ(bytes[7], 0xff);
    LogCapture log;
    EXPECT_EQ(fu->getStringFromFile("nope.txt"), "");
    EXPECT_EQ(log.countContaining("nope.txt"), 1u);
}

TEST_F(FileUtilsTest, WritableDirectoryAndDirectoriesInsideIt) {
    const std::string w = fu->getWritablePath();
    // The trailing slash lets callers append a name directly, as below.
    EXPECT_EQ(w, data.path() + "/");
    EXPECT_FALSE(fu->isDirectoryExist(w + "avatars/"));
    EXPECT_TRUE(fu->createDirectory(w + "avatars/"));
    EXPECT_TRUE(fu->isDirectoryExist(w + "avatars/"));
    EXPECT_TRUE(fu->createDirectory(w + "avatars/"));  // already there: still fine
    // A relative name is created under the writable directory, missing parents included.
    EXPECT_TRUE(fu->createDirectory("cache/a/b"));
    EXPECT_TRUE(std::filesystem::is_directory(data.file("cache/a/b")));
    EXPECT_TRUE(fu->isDirectoryExist("cache/a"));
    EXPECT_TRUE(fu->isDirectoryExist("sounds"));  // asset roots are searched too

    TempDir other;
    // Three ways out: a climb at the start, a full path into an unrelated directory, and
    // "a/../../b", which enters one level and leaves two.
    for (const std::string& bad : {std::string("../escape"), other.path() + "/x", std::string("a/../../b")}) {
        LogCapture log;
        EXPECT_FALSE(fu->createDirectory(bad)) << bad;
        EXPECT_EQ(log.size(), 1u) << bad;
    }
    // This is where "../escape" would have landed, so the refusal is checked on disk and not just
    // by the returned value.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(data.path()).parent_path() / "escape"));
    EXPECT_FALSE(std::filesystem::exists(other.file("x")));
}

TEST_F(FileUtilsTest, DefaultWritableDirectoryFollowsXdgAndIsCreated) {
    TempDir home;
    const char* oldXdg = std::getenv("XDG_DATA_HOME");
    const char* oldHome = std::getenv("HOME");
    // Copied, since setenv may invalidate what getenv returned. The old pointers serve afterwards
    // only to tell a variable that was unset from one that was empty.
    const std::string savedXdg = oldXdg ? oldXdg : "", savedHome = oldHome ? oldHome : "";

    setenv("XDG_DATA_HOME", home.file("xdg").c_str(), 1);
    // The default is worked out by a new instance; the fixture's had its writable path set by
    // hand.
    FileUtils::destroyInstance();
    EXPECT_EQ(FileUtils::getInstance()->getWritablePath(), home.file("xdg/picturo/"));
    EXPECT_TRUE(std::filesystem::is_directory(home.file("xdg/picturo")));

    // A relative XDG value is ignored; the home directory's default applies.
    setenv("XDG_DATA_HOME", "relative/dir", 1);
    // Points the home directory at a temporary one too, so the fallback does not create anything
    // in the real home.
    setenv("HOME", home.path().c_str(), 1);
    FileUtils::destroyInstance();
    EXPECT_EQ(FileUtils::getInstance()->getWritablePath(), home.file(".local/share/picturo/"));

    oldXdg ? setenv("XDG_DATA_HOME", savedXdg.c_str(), 1) : unsetenv("XDG_DATA_HOME");
    oldHome ? setenv("HOME", savedHome.c_str(), 1) : unsetenv("HOME");
}

// A root that is not a directory (the phone's package, or memory) sits in the same search order as the
// directories, with the same checks on names, and every read goes through its streams.
TEST_F(FileUtilsTest, ASourceRootJoinsTheSearchOrderAndServesEveryRead) {
    auto memory = std::make_shared<MemoryAssetSource>();
    memory->add("w1600/only-mem.png", "M-hd");
    memory->add("both.png", "M-sd");
    memory->add("particles/Level Up.plist", "<plist/>");
    // Clears the fixture's roots, so the order is the memory source first and then the first
    // directory; the second directory takes no part.
    fu->setSearchPaths({});
    fu->addSearchSource(memory, "memory:");
    fu->addSearchPath(a.path());
    fu->setSearchResolutionsOrder({"w1600"});

    struct Case {
        const char* name;
        const char* content;  // "" when not found
    } cases[] = {
        {"only-mem.png", "M-hd"},  // the variant inside the source
        {"both.png", "M-sd"},      // the source's root before the directory's variant
        {"particles/Level Up.plist", "<plist/>"},
        {"sounds/only-root.mp3", "A-root"},  // on to the directory after the source
        {"../both.png", ""},                 // refused before any source is asked
        {"missing.png", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fu->getStringFromFile(c.name), c.content) << c.name;
        // Whether the file should exist is derived from the expected content, so a case for a file
        // that exists but is empty would not fit this table.
        EXPECT_EQ(fu->isFileExist(c.name), *c.content != '\0') << c.name;
    }
    // The name given with the source stands in for a directory path, in full paths and in the list
    // of search paths.
    EXPECT_EQ(fu->fullPathForFilename("only-mem.png"), "memory:w1600/only-mem.png");
    // The directory was not added itself; it exists through the name of the file in it.
    EXPECT_TRUE(fu->isDirectoryExist("particles"));
    EXPECT_FALSE(fu->isDirectoryExist("particles/Level Up.plist"));
    EXPECT_EQ(fu->getSearchPaths().front(), "memory:");

    // Opening follows the same order as reading: memory has no w1600/both.png, but its plain
    // both.png still comes before the directory's "A-hd".
    SDL_RWops* rw = fu->openFile("both.png");
    ASSERT_NE(rw, nullptr);
    std::string bytes;
    EXPECT_TRUE(readAll(rw, bytes));
    EXPECT_EQ(bytes, "M-sd");
    EXPECT_EQ(fu->openFile("missing.png"), nullptr);
}

}  // namespace
}  // namespace eng
