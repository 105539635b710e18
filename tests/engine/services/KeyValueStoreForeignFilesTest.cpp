// Files beside or under the store's name that are not the store's own: a log or journal of another
// database, a database of another shape, symbolic links. None of them is applied, followed or kept in
// use; the store's own saved state is kept wherever it can be.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "ServicesTestSupport.h"
#include "engine/store/KeyValueStore.h"

namespace eng {
namespace {

namespace fs = std::filesystem;
using test::fileText;
using test::LogCapture;
using test::TempDir;

std::vector<std::string> asideFiles(const std::string& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        if (name.find(".broken-") != std::string::npos) out.push_back(name);
    }
    std::sort(out.begin(), out.end());
    return out;
}

void exec(sqlite3* db, const char* sql) {
    char* err = nullptr;
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &err), SQLITE_OK) << sql << ": " << (err ? err : "");
}

std::string integrity(const std::string& path) {
    sqlite3* db = nullptr;
    std::string verdict = "cannot open";
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_exec(
            db, "PRAGMA integrity_check",
            [](void* out, int, char** cols, char**) {
                *static_cast<std::string*>(out) = cols[0] ? cols[0] : "";
                return 0;
            },
            &verdict, nullptr);
    }
    sqlite3_close(db);
    return verdict;
}

class KeyValueStoreForeignFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        KeyValueStore::destroyInstance();
        path = dir.file("store.sqlite");
    }
    void TearDown() override { KeyValueStore::destroyInstance(); }

    KeyValueStore* reopen(bool wal = true) {
        KeyValueStore::destroyInstance();
        KeyValueStore* s = KeyValueStore::getInstance();
        s->setWriteAheadLog(wal);
        EXPECT_TRUE(s->open(path));
        return s;
    }
    // The store saved with `coins` and closed as a normal exit leaves it: one file, nothing beside it.
    void saveStore(int coins, bool wal = true) {
        KeyValueStore* s = reopen(wal);
        s->setIntegerForKey("coins", coins);
        s->setIntegerForKey("pos", coins / 10);
        s->flush();
        KeyValueStore::destroyInstance();
    }
    // After a load like this the store must be its own and keep saving, with no failed commit.
    void expectSavesNormally(KeyValueStore* s) {
        s->setIntegerForKey("coins", 4321);
        s->flush();
        EXPECT_FALSE(s->isCommitFailing());
        const auto aside = asideFiles(dir.path());
        EXPECT_EQ(reopen()->getIntegerForKey("coins", 50), 4321);
        EXPECT_EQ(asideFiles(dir.path()), aside) << "a store that was set aside once is set aside again";
        KeyValueStore::destroyInstance();
        EXPECT_EQ(integrity(path), "ok");
    }

    TempDir dir;
    TempDir other;
    std::string path;
};

// A log left by a kill is the store's own: it is applied, and nothing is set aside.
TEST_F(KeyValueStoreForeignFilesTest, TheStoresOwnLogLeftByAKillIsApplied) {
    saveStore(10);
    KeyValueStore* s = reopen();
    s->setIntegerForKey("coins", 33);
    s->flush();
    // What a kill leaves on disk: the file and its log as they are now.
    const std::string copy = other.file("store.sqlite");
    fs::copy_file(path, copy);
    fs::copy_file(path + "-wal", copy + "-wal");
    KeyValueStore::destroyInstance();
    fs::remove(path);
    fs::copy_file(copy, path);
    fs::copy_file(copy + "-wal", path + "-wal", fs::copy_options::overwrite_existing);

    LogCapture log;
    EXPECT_EQ(reopen()->getIntegerForKey("coins", 50), 33);
    EXPECT_TRUE(asideFiles(dir.path()).empty());
    EXPECT_EQ(log.countContaining("moved it"), 0u);
}

// Another database's log, or another store's, beside the store: set aside, never applied; the store
// reads as it was last copied back, and keeps saving.
TEST_F(KeyValueStoreForeignFilesTest, ALogOfAnotherDatabaseIsSetAsideAndNeverApplied) {
    struct Case {
        const char* name;
        bool ourStore;  // the log of another store of this game, or of an unrelated database
    } cases[] = {{"another store", true}, {"another database", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KeyValueStore::destroyInstance();
        for (const auto& e : fs::directory_iterator(dir.path())) fs::remove(e.path());
        for (const auto& e : fs::directory_iterator(other.path())) fs::remove(e.path());
        saveStore(10);

        // A log with committed frames, taken while its database is open (as a kill would leave it).
        const std::string theirs = other.file("theirs.sqlite");
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(theirs.c_str(), &db), SQLITE_OK);
        exec(db, "PRAGMA journal_mode=WAL");
        exec(db, "PRAGMA wal_autocheckpoint=0");
        if (c.ourStore) {
            exec(db, "CREATE TABLE kv (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value)");
            exec(db, "CREATE TABLE store_info (name TEXT PRIMARY KEY NOT NULL, value)");
            exec(db, "INSERT INTO store_info VALUES ('id', 'someone-else')");
            exec(db, "INSERT INTO kv VALUES ('coins', 'int', 999999), ('pos', 'int', 700)");
        } else {
            exec(db, "CREATE TABLE notes (id INTEGER PRIMARY KEY, text TEXT)");
            for (int i = 0; i < 50; ++i) exec(db, "INSERT INTO notes (text) VALUES (hex(randomblob(300)))");
        }
        fs::copy_file(theirs + "-wal", path + "-wal");
        const std::string planted = fileText(path + "-wal");
        sqlite3_close(db);

        LogCapture log;
        KeyValueStore* s = reopen();
        EXPECT_EQ(s->getIntegerForKey("coins", 50), 10);
        EXPECT_EQ(s->getIntegerForKey("pos", 0), 1);
        EXPECT_EQ(log.countContaining("write-ahead log beside it"), 1u);
        const auto aside = asideFiles(dir.path());
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(fileText(dir.file(aside[0])), planted) << "the log is kept as it was found";
        expectSavesNormally(s);
    }
}

// The same for a rollback journal (the store's mode in the browser): a hot journal of another database
// would write its pages into the store.
TEST_F(KeyValueStoreForeignFilesTest, AJournalOfAnotherDatabaseIsSetAsideAndNeverRolledBack) {
    saveStore(10, false);
    const std::string theirs = other.file("theirs.sqlite");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(theirs.c_str(), &db), SQLITE_OK);
    exec(db, "PRAGMA journal_mode=DELETE");
    exec(db, "CREATE TABLE notes (id INTEGER PRIMARY KEY, text TEXT)");
    for (int i = 0; i < 40; ++i) exec(db, "INSERT INTO notes (text) VALUES (hex(randomblob(300)))");
    // A transaction under way holds a hot journal of the pages it changes.
    exec(db, "PRAGMA cache_size=1");
    exec(db, "BEGIN");
    exec(db, "UPDATE notes SET text = 'x'");
    ASSERT_TRUE(fs::exists(theirs + "-journal"));
    fs::copy_file(theirs + "-journal", path + "-journal");
    exec(db, "ROLLBACK");
    sqlite3_close(db);

    LogCapture log;
    KeyValueStore* s = reopen(false);
    EXPECT_EQ(s->getIntegerForKey("coins", 50), 10);
    EXPECT_EQ(log.countContaining("rollback journal beside it"), 1u);
    EXPECT_EQ(asideFiles(dir.path()).size(), 1u);
    EXPECT_EQ(integrity(path), "ok");
    KeyValueStore::destroyInstance();
    expectSavesNormally(reopen(false));
}

// A sound database under the store's name whose tables are not the store's would refuse or bend every
// write for good: it is set aside like an unreadable one, and the game starts from defaults.
TEST_F(KeyValueStoreForeignFilesTest, ADatabaseOfAnotherShapeIsSetAsideAndDefaultsApply) {
    struct Case {
        const char* name;
        const char* sql;
    } cases[] = {
        {"kv without a type column",
         "CREATE TABLE kv (key TEXT PRIMARY KEY, value);"
         "INSERT INTO kv VALUES ('coins', 700)"},
        {"kv as a view", "CREATE VIEW kv AS SELECT 'coins' AS key, 'int' AS type, 700 AS value"},
        {"a trigger that refuses writes",
         "CREATE TABLE kv (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value);"
         "INSERT INTO kv VALUES ('coins', 'int', 700);"
         "CREATE TRIGGER no BEFORE INSERT ON kv BEGIN SELECT RAISE(ABORT, 'no'); END"},
        {"two rows for one key",
         "CREATE TABLE kv (key TEXT, type TEXT, value);"
         "INSERT INTO kv VALUES ('coins', 'int', 700), ('coins', 'int', 5)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KeyValueStore::destroyInstance();
        for (const auto& e : fs::directory_iterator(dir.path())) fs::remove(e.path());
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        exec(db, c.sql);
        sqlite3_close(db);
        const std::string original = fileText(path);

        LogCapture log;
        KeyValueStore* s = reopen();
        EXPECT_EQ(s->getIntegerForKey("coins", 50), 50);
        EXPECT_EQ(log.countContaining("not a store of this game"), 1u);
        EXPECT_EQ(log.countContaining("will not be kept"), 0u);
        const auto aside = asideFiles(dir.path());
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(fileText(dir.file(aside[0])), original);
        expectSavesNormally(s);
    }
}

// A link planted where the store or its log belongs is moved aside; what it points to is never read
// or written.
TEST_F(KeyValueStoreForeignFilesTest, SymbolicLinksAreNeverFollowed) {
    const std::string target = other.file("victim");
    const std::string victim = "precious bytes, not a database";
    std::ofstream(target, std::ios::binary) << victim;

    for (const char* suffix : {"", "-wal", "-journal"}) {
        SCOPED_TRACE(*suffix ? suffix : "the store itself");
        KeyValueStore::destroyInstance();
        for (const auto& e : fs::directory_iterator(dir.path())) fs::remove(e.path());
        if (*suffix) saveStore(10);
        fs::create_symlink(target, path + suffix);

        LogCapture log;
        KeyValueStore* s = reopen();
        EXPECT_EQ(s->getIntegerForKey("coins", 50), *suffix ? 10 : 50);
        EXPECT_EQ(log.countContaining("is a symbolic link"), 1u);
        for (int i = 0; i < 20; ++i)
            s->setStringForKey(std::to_string(i).insert(0, 1, 'k'), std::string(500, 'z'));
        s->flush();
        EXPECT_FALSE(fs::is_symlink(path));
        EXPECT_EQ(fileText(target), victim);
        expectSavesNormally(s);
        EXPECT_EQ(fileText(target), victim);
    }
}

}  // namespace
}  // namespace eng
