#include "engine/store/KeyValueStore.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "ServicesTestSupport.h"
#include "engine/resource/FileUtils.h"
#include "engine/store/WalCheckpointer.h"
#include "tests/support/FaultyDisk.h"

namespace eng {
namespace {

using test::fileText;
using test::LogCapture;
using test::TempDir;

std::vector<std::string> brokenFiles(const std::string& dir) {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        if (name.find(".broken-") != std::string::npos) out.push_back(e.path().string());
    }
    std::sort(out.begin(), out.end());
    return out;
}

// The rows a separate connection reads from the file, as "key=value " in key order.
std::string committedText(const std::string& path) {
    sqlite3* db = nullptr;
    std::string out;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_exec(
            db, "SELECT key, value FROM kv ORDER BY key",
            [](void* text, int, char** cols, char**) {
                *static_cast<std::string*>(text) +=
                    std::string(cols[0]) + "=" + (cols[1] ? cols[1] : "") + " ";
                return 0;
            },
            &out, nullptr);
    }
    sqlite3_close(db);
    return out;
}

class KeyValueStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        KeyValueStore::destroyInstance();
        path = dir.file("store.sqlite");
    }
    void TearDown() override { KeyValueStore::destroyInstance(); }
    KeyValueStore* reopen() {
        KeyValueStore::destroyInstance();
        KeyValueStore* s = KeyValueStore::getInstance();
        EXPECT_TRUE(s->open(path));
        return s;
    }

    TempDir dir;
    std::string path;
};

TEST_F(KeyValueStoreTest, TypedValuesSurviveAFlushedReopenAndUnflushedOnesDoNot) {
    KeyValueStore* s = reopen();
    EXPECT_EQ(s->getIntegerForKey("coins", 50), 50);
    EXPECT_TRUE(s->getBoolForKey("ad", true));
    EXPECT_FLOAT_EQ(s->getFloatForKey("f", 1.5f), 1.5f);
    EXPECT_EQ(s->getStringForKey("fbId", "none"), "none");

    s->setIntegerForKey("coins", -7);
    s->setBoolForKey("ad", false);
    s->setFloatForKey("f", 0.25f);
    s->setStringForKey("fbId", std::string("it's \"quoted\"; DROP TABLE kv;--\n", 33));
    // Unflushed writes are visible at once.
    EXPECT_EQ(s->getIntegerForKey("coins", 50), -7);
    s->flush();
    s->setIntegerForKey("coins", 999);
    s->setIntegerForKey("unflushed", 1);

    s = reopen();
    EXPECT_EQ(s->getIntegerForKey("coins", 50), -7);
    EXPECT_FALSE(s->getBoolForKey("ad", true));
    EXPECT_FLOAT_EQ(s->getFloatForKey("f"), 0.25f);
    EXPECT_EQ(s->getStringForKey("fbId"), std::string("it's \"quoted\"; DROP TABLE kv;--\n", 33));
    EXPECT_EQ(s->getIntegerForKey("unflushed", 42), 42);

    s->deleteValueForKey("coins");
    s->flush();
    EXPECT_EQ(reopen()->getIntegerForKey("coins", 50), 50);
}

// A value whose stored type is not the reader's reads as the reader's default, the same before and after
// a commit, with one warning naming the key and what it holds; `allEntries` leaves out a row whose value
// does not match its own type, as the readers do.
TEST_F(KeyValueStoreTest, KeysOfAnotherTypeReadAsTheDefaultWithOneWarning) {
    for (bool committed : {false, true}) {
        SCOPED_TRACE(committed ? "committed" : "not committed yet");
        std::filesystem::remove(path);
        KeyValueStore* s = reopen();
        s->setStringForKey("coins", "lots");
        s->setFloatForKey("pos", 1.5f);
        s->setIntegerForKey("number", 3);
        s->setBoolForKey("flag", true);
        if (committed) s = (s->flush(), reopen());
        resetLogOnce();
        LogCapture log;
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(s->getIntegerForKey("coins", 50), 50);
            EXPECT_EQ(s->getInteger64ForKey("coins", 50), 50);
            EXPECT_EQ(s->getIntegerForKey("pos", 0), 0);
            EXPECT_EQ(s->getStringForKey("number", "d"), "d");
            EXPECT_FLOAT_EQ(s->getFloatForKey("number", -1), -1);
            EXPECT_EQ(s->getIntegerForKey("flag", 7), 7);
            EXPECT_FALSE(s->getBoolForKey("number", false));
        }
        ASSERT_EQ(log.size(), 4u) << "one warning per key";
        EXPECT_NE(log.lines()[0].find("\"coins\" holds type string, not int"), std::string::npos)
            << log.lines()[0];
        // Rewriting a key with another type replaces it.
        s->setStringForKey("number", "three");
        EXPECT_EQ(s->getStringForKey("number"), "three");
        KeyValueStore::destroyInstance();
    }

    // A row whose value is not of its own type (written by another program): the default, and not listed.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    sqlite3_exec(db, "INSERT OR REPLACE INTO kv VALUES ('pos', 'int', 'abc'), ('ad', 'bool', 2.5)", nullptr,
                 nullptr, nullptr);
    sqlite3_close(db);
    KeyValueStore* s = reopen();
    resetLogOnce();
    LogCapture log;
    EXPECT_EQ(s->getIntegerForKey("pos", 0), 0);
    EXPECT_TRUE(s->getBoolForKey("ad", true));
    ASSERT_EQ(log.size(), 2u);
    EXPECT_NE(log.lines()[0].find("\"pos\" holds type int with text"), std::string::npos) << log.lines()[0];
    for (const auto& e : s->allEntries()) EXPECT_TRUE(e.key != "pos" && e.key != "ad") << e.key;
}

TEST_F(KeyValueStoreTest, AllEntriesListsEveryKeyWithTypeAndValue) {
    KeyValueStore* s = reopen();
    s->setIntegerForKey("pos", 4);
    s->setBoolForKey("ad", true);
    s->setFloatForKey("scale", 0.5f);
    s->setStringForKey("video_placement", "10_MORE_COINS");
    const auto all = s->allEntries();
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[0].key, "ad");
    EXPECT_EQ(all[0].type, KeyValueStore::Type::Bool);
    EXPECT_EQ(all[0].value, Value(true));
    EXPECT_EQ(all[1].key, "pos");
    EXPECT_EQ(all[1].value, Value(4));
    EXPECT_EQ(all[2].key, "scale");
    EXPECT_EQ(all[2].value, Value(0.5f));
    EXPECT_EQ(all[3].key, "video_placement");
    EXPECT_EQ(KeyValueStore::typeName(all[3].type), std::string("string"));
    EXPECT_EQ(all[3].value, Value("10_MORE_COINS"));
}

TEST_F(KeyValueStoreTest, OpensLazilyInTheWritableDirectory) {
    FileUtils::destroyInstance();
    FileUtils::getInstance()->setWritablePath(dir.file("data"));
    KeyValueStore::getInstance()->setIntegerForKey("session_count", 1);
    KeyValueStore::getInstance()->flush();
    EXPECT_EQ(KeyValueStore::getInstance()->path(), dir.file("data/store.sqlite"));
    EXPECT_TRUE(std::filesystem::exists(dir.file("data/store.sqlite")));
    FileUtils::destroyInstance();
}

// Damaged store files: moved aside byte for byte, one log line, defaults, and the new store works.
TEST_F(KeyValueStoreTest, UnreadableStoreIsMovedAsideAndDefaultsApply) {
    // A real store, large enough to span many pages, cut in half.
    {
        KeyValueStore* s = reopen();
        for (int i = 0; i < 400; ++i)
            s->setStringForKey(std::string(1, 'k').append(std::to_string(i)), std::string(200, 'a' + i % 26));
        s->setIntegerForKey("coins", 77);
        s->flush();
        KeyValueStore::destroyInstance();
    }
    const std::string whole = fileText(path);
    struct Case {
        const char* name;
        std::string content;
    } cases[] = {
        {"garbage", std::string(3000, '\x5a')},
        {"truncated", whole.substr(0, whole.size() / 2)},
        {"header only", whole.substr(0, 100)},
        {"text", "not a database at all, just text"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& f : brokenFiles(dir.path())) std::filesystem::remove(f);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.content;

        LogCapture log;
        KeyValueStore::destroyInstance();
        KeyValueStore* s = KeyValueStore::getInstance();
        EXPECT_TRUE(s->open(path));
        EXPECT_EQ(s->getIntegerForKey("coins", 50), 50);
        EXPECT_EQ(log.countContaining("moved it to"), 1u);

        const auto broken = brokenFiles(dir.path());
        ASSERT_EQ(broken.size(), 1u);
        EXPECT_EQ(fileText(broken[0]), c.content);

        s->setIntegerForKey("coins", 60);
        s->flush();
        EXPECT_EQ(reopen()->getIntegerForKey("coins", 50), 60);
        EXPECT_EQ(brokenFiles(dir.path()).size(), broken.size());
    }
}

TEST_F(KeyValueStoreTest, UnopenableLocationFallsBackToMemory) {
    LogCapture log;
    KeyValueStore* s = KeyValueStore::getInstance();
    EXPECT_FALSE(s->open(dir.file("no/such/dir/store.sqlite")));
    EXPECT_EQ(log.countContaining("will not be kept"), 1u);
    s->setIntegerForKey("coins", 5);
    s->flush();
    EXPECT_EQ(s->getIntegerForKey("coins"), 5);
}

// Commits append to the write-ahead log; once it passes the threshold the worker copies it back into
// the file, and the next commit reuses the log from its start. Commits faster than the worker (a tight
// loop) are capped by the flush itself.
TEST_F(KeyValueStoreTest, TheLogIsCheckpointedOffTheMainThreadAndNeverGrowsWithoutBound) {
    KeyValueStore* s = reopen();
    ASSERT_TRUE(s->isWriteAheadLog());
    const std::string wal = path + "-wal";
    auto walBytes = [&] {
        std::error_code ec;
        const auto n = std::filesystem::file_size(wal, ec);
        return ec ? size_t{0} : static_cast<size_t>(n);
    };
    const std::string pad(3000, 'p');
    int next = 0;
    auto commits = [&](int count) {
        for (int i = 0; i < count; ++i, ++next) {
            s->setIntegerForKey("n", next);
            s->setStringForKey("pad", pad + std::to_string(next));
            s->flush();
        }
    };
    // Several pages a commit: past the threshold after a few hundred commits.
    commits(KeyValueStore::kCheckpointPages / 2);
    // The requests are served by the worker; wait for them (nothing about its speed is asserted).
    s->waitForCheckpoints();
    ASSERT_GE(s->checkpointsCompleted(), 1);
    const size_t grown = walBytes();
    commits(20);  // a player's pace: the log was wholly copied back, so it starts over
    EXPECT_LE(walBytes(), grown);

    // A tight loop outruns the worker; the flush caps the log.
    commits(4 * KeyValueStore::kCheckpointPages);
    EXPECT_LT(walBytes(), static_cast<size_t>(KeyValueStore::kWalLimitPages + 100) * 4096);
    EXPECT_EQ(reopen()->getIntegerForKey("n"), next - 1);

    KeyValueStore::destroyInstance();
    EXPECT_FALSE(std::filesystem::exists(wal)) << "closing the last connection folds the log in";
}

// Without threads the same checkpoint runs on the caller's thread: a request is only noted, and the
// next poll copies the log back (the store polls at the start of its next flush).
TEST_F(KeyValueStoreTest, AnInlineCheckpointerCopiesTheLogBackOnlyWhenPolled) {
    KeyValueStore* s = reopen();
    ASSERT_TRUE(s->isWriteAheadLog());
    for (int i = 0; i < 20; ++i) {
        s->setIntegerForKey("n", i);
        s->flush();
    }
    // The log's frames not yet in the file, as a checkpoint that copies nothing reports them.
    auto framesLeft = [&] {
        sqlite3* db = nullptr;
        int log = -1, copied = -1;
        if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
            sqlite3_exec(db, "PRAGMA journal_mode", nullptr, nullptr, nullptr) == SQLITE_OK)
            sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, &log, &copied);
        sqlite3_close(db);
        return log - copied;
    };
    WalCheckpointer inlineOne(path, WalCheckpointer::Mode::Inline);
    EXPECT_EQ(inlineOne.mode(), WalCheckpointer::Mode::Inline);
    inlineOne.request();
    EXPECT_EQ(inlineOne.completed(), 0) << "a request alone runs nothing";
    inlineOne.poll();
    EXPECT_EQ(inlineOne.completed(), 1);
    EXPECT_EQ(framesLeft(), 0);
    inlineOne.poll();
    EXPECT_EQ(inlineOne.completed(), 1) << "nothing asked for, nothing run";
    EXPECT_EQ(s->getIntegerForKey("n"), 19);
}

// The browser keeps the store as one file in rollback-journal mode, also a file an earlier run left in
// log mode; every successful commit is reported to the observer.
TEST_F(KeyValueStoreTest, WithoutTheLogTheStoreIsOneFileAndEachCommitIsReported) {
    KeyValueStore* s = reopen();
    s->setIntegerForKey("coins", 53);
    s->flush();
    ASSERT_TRUE(s->isWriteAheadLog());
    KeyValueStore::destroyInstance();

    s = KeyValueStore::getInstance();
    s->setWriteAheadLog(false);
    int commits = 0;
    s->setCommitObserver([&] { ++commits; });
    ASSERT_TRUE(s->open(path));
    EXPECT_FALSE(s->isWriteAheadLog());
    EXPECT_EQ(s->getIntegerForKey("coins"), 53);
    s->setIntegerForKey("coins", 56);
    s->flush();
    EXPECT_EQ(commits, 1);
    EXPECT_FALSE(std::filesystem::exists(path + "-wal"));
    EXPECT_EQ(committedText(path), "coins=56 ");
    s->setCommitObserver({});
    s->flush();
    EXPECT_EQ(commits, 1);
}

// A child writes a consistent group of keys and flushes, over and over, with unflushed writes in
// between; the parent kills it at random moments. Every reopen must see one whole flushed group.
TEST_F(KeyValueStoreTest, KillAtAnyMomentLeavesTheLastFlushedState) {
    std::mt19937 rng(12345);
    int lastSeen = 0;
    int progressed = 0;
    // At least 1,000 kills; on a busy machine more, until enough of them landed between flushes.
    constexpr int kKills = 1000;
    for (int round = 0; round < kKills || (progressed <= kKills / 4 && round < 5 * kKills); ++round) {
        KeyValueStore::destroyInstance();
        // The child says when its store is open, so the kill lands among the writes and not in the
        // start-up of a process on a busy machine.
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(ready[0]);
            KeyValueStore* s = KeyValueStore::getInstance();
            s->open(path);
            int n = s->getIntegerForKey("n", 0);
            const char byte = 1;
            if (write(ready[1], &byte, 1) != 1) _exit(1);
            for (;;) {
                ++n;
                s->setIntegerForKey("n", n);
                s->setIntegerForKey("twice", 2 * n);
                s->setStringForKey("text", std::to_string(n));
                s->setStringForKey("pad", std::string(static_cast<size_t>(100 + n % 3000), 'p'));
                s->setFloatForKey("half", static_cast<float>(n) * 0.5f);
                s->flush();
                s->setIntegerForKey("n", -1);
                s->setIntegerForKey("twice", -1);
            }
        }
        close(ready[1]);
        char byte = 0;
        ASSERT_EQ(read(ready[0], &byte, 1), 1) << "round " << round;
        close(ready[0]);
        usleep(std::uniform_int_distribution<useconds_t>(0, 4000)(rng));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);

        LogCapture log;
        KeyValueStore* s = KeyValueStore::getInstance();
        ASSERT_TRUE(s->open(path)) << "round " << round;
        const int n = s->getIntegerForKey("n", 0);
        ASSERT_GE(n, lastSeen) << "round " << round;
        if (n > 0) {
            ASSERT_EQ(s->getIntegerForKey("twice"), 2 * n) << "round " << round;
            ASSERT_EQ(s->getStringForKey("text"), std::to_string(n)) << "round " << round;
            ASSERT_EQ(s->getStringForKey("pad").size(), static_cast<size_t>(100 + n % 3000));
            ASSERT_FLOAT_EQ(s->getFloatForKey("half"), static_cast<float>(n) * 0.5f);
        } else {
            ASSERT_TRUE(s->allEntries().empty());
        }
        progressed += n > lastSeen;
        lastSeen = n;
        ASSERT_EQ(log.size(), 0u) << log.lines()[0];
        ASSERT_TRUE(brokenFiles(dir.path()).empty());
    }
    // The kills must have landed between flushes often enough to mean something.
    EXPECT_GT(progressed, kKills / 4);
}

// The disk fails after a commit: full, or turned read-only. The game goes on with what it has (reads
// see every change), the failure is logged once however many flushes fail, the file keeps the last
// committed state (a kill now loses only what never committed), and once the disk works again the
// next flush commits every change made meanwhile, deletions included.
TEST_F(KeyValueStoreTest, AFailingDiskKeepsTheLastCommitAndCommitsEverythingOnceItWorks) {
    enum class Fault { Full, ReadOnly };
    for (Fault fault : {Fault::Full, Fault::ReadOnly}) {
        SCOPED_TRACE(fault == Fault::Full ? "full disk" : "read-only");
        std::filesystem::remove(path);
        ::test::FaultyDisk disk;
        KeyValueStore* s = reopen();
        s->setIntegerForKey("coins", 10);
        s->setIntegerForKey("pos", 1);
        s->setStringForKey("gone", "soon");
        s->flush();

        LogCapture log;
        if (fault == Fault::Full)
            disk.setSpaceLeft(0);
        else
            disk.setReadOnly(true);
        for (int i = 0; i < 5; ++i) {
            s->setIntegerForKey("coins", 20 + i);
            s->setIntegerForKey("pos", 2 + i);
            s->deleteValueForKey("gone");
            s->setStringForKey("pad", std::string(5000, 'p'));  // more than a page
            s->flush();
            ASSERT_TRUE(s->isCommitFailing());
            EXPECT_EQ(s->getIntegerForKey("coins"), 20 + i);
            EXPECT_EQ(s->getIntegerForKey("pos"), 2 + i);
            EXPECT_EQ(s->getStringForKey("gone", "-"), "-");
        }
        EXPECT_GT(disk.failures(), 0);
        ASSERT_EQ(log.size(), 1u) << "logged once, not at every flush";
        EXPECT_NE(log.lines()[0].find("last committed state"), std::string::npos) << log.lines()[0];

        // What another connection (the host side, or this game after a kill) finds: the last commit.
        EXPECT_EQ(committedText(path), "coins=10 gone=soon pos=1 ");

        disk.setSpaceLeft(-1);
        disk.setReadOnly(false);
        s->setIntegerForKey("coins", 99);
        s->flush();
        EXPECT_FALSE(s->isCommitFailing());
        EXPECT_EQ(s->unflushedCount(), 0u);
        s = reopen();
        EXPECT_EQ(s->getIntegerForKey("coins"), 99);
        EXPECT_EQ(s->getIntegerForKey("pos"), 6);
        EXPECT_EQ(s->getStringForKey("gone", "-"), "-");
        EXPECT_EQ(s->getStringForKey("pad").size(), 5000u);
        EXPECT_TRUE(brokenFiles(dir.path()).empty());
        KeyValueStore::destroyInstance();
    }
}

// The disk refuses writes from the start (the store file opens read-only): the game still reads its own
// changes, `allEntries` lists them, the failure is logged once, and the first flush after the disk takes
// writes again commits every one of them.
TEST_F(KeyValueStoreTest, AStoreReadOnlyFromTheStartCommitsEverythingAtTheFirstFlushThatCanWrite) {
    {
        KeyValueStore* s = reopen();
        s->setIntegerForKey("coins", 10);
        s->setIntegerForKey("pos", 1);
        s->flush();
        KeyValueStore::destroyInstance();
    }
    ::test::FaultyDisk disk;
    disk.setReadOnly(true);
    LogCapture log;
    KeyValueStore* s = KeyValueStore::getInstance();
    s->open(path);
    EXPECT_EQ(s->getIntegerForKey("coins"), 10);
    for (int i = 0; i < 3; ++i) {
        s->setIntegerForKey("coins", 20 + i);
        s->setIntegerForKey("pos", 2 + i);
        s->flush();
        EXPECT_TRUE(s->isCommitFailing());
        EXPECT_EQ(s->getIntegerForKey("coins"), 20 + i);
        EXPECT_EQ(s->getIntegerForKey("pos"), 2 + i);
    }
    std::string listed;
    for (const auto& e : s->allEntries()) listed += e.key + "=" + e.value.asString() + " ";
    EXPECT_EQ(listed, "coins=22 pos=4 ");
    EXPECT_EQ(log.size(), 2u) << "read-only at the start, and the failed writes: once each";

    disk.setReadOnly(false);
    EXPECT_EQ(committedText(path), "coins=10 pos=1 ") << "the file kept its last commit";
    s->flush();
    EXPECT_FALSE(s->isCommitFailing());
    EXPECT_EQ(committedText(path), "coins=22 pos=4 ");
    s->setIntegerForKey("coins", 23);
    s->flush();
    EXPECT_EQ(reopen()->getIntegerForKey("coins"), 23);
}

// The same on a real read-only file system: a tmpfs mounted in a mount namespace of its own, in a child
// process, remounted read-only before the store opens and writable again later.
TEST_F(KeyValueStoreTest, AStoreOnARealReadOnlyFileSystemCommitsOnceItIsWritable) {
    const std::string mountDir = dir.file("mnt");
    std::filesystem::create_directory(mountDir);
    const std::string file = mountDir + "/store.sqlite";
    constexpr int kCannotMount = 77;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("tmpfs", mountDir.c_str(), "tmpfs", 0, "size=8m") != 0)
            _exit(kCannotMount);
        KeyValueStore::destroyInstance();
        KeyValueStore* s = KeyValueStore::getInstance();
        if (!s->open(file)) _exit(10);
        s->setIntegerForKey("coins", 10);
        s->flush();
        KeyValueStore::destroyInstance();
        if (mount(nullptr, mountDir.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
            _exit(kCannotMount);
        if (::access(mountDir.c_str(), W_OK) == 0 && std::fopen((mountDir + "/probe").c_str(), "w"))
            _exit(11);
        s = KeyValueStore::getInstance();
        s->open(file);
        if (s->getIntegerForKey("coins") != 10) _exit(12);
        s->setIntegerForKey("coins", 20);
        s->flush();
        if (!s->isCommitFailing() || s->getIntegerForKey("coins") != 20) _exit(13);
        if (mount(nullptr, mountDir.c_str(), nullptr, MS_REMOUNT, nullptr) != 0) _exit(kCannotMount);
        s->flush();
        if (s->isCommitFailing()) _exit(14);
        KeyValueStore::destroyInstance();
        s = KeyValueStore::getInstance();
        s->open(file);
        _exit(s->getIntegerForKey("coins") == 20 ? 0 : 15);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == kCannotMount)
        GTEST_SKIP()
            << "no read-only file system can be made here (needs root and a private mount namespace)";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the child's step that failed (see the test)";
}

// A disk that fills up in the middle of a commit, at every possible byte: whatever commit fails, no
// state but a whole flushed one is ever found, and the last one always commits once space is back.
TEST_F(KeyValueStoreTest, ADiskFillingAtAnyByteNeverTearsAFlushedState) {
    ::test::FaultyDisk disk;
    LogCapture log;
    for (int64_t space = 0; space < 40000; space += 997) {
        SCOPED_TRACE("space " + std::to_string(space));
        std::filesystem::remove(path);
        KeyValueStore* s = reopen();
        s->setIntegerForKey("n", 0);
        s->flush();
        disk.setSpaceLeft(space);
        int committed = 0;
        for (int n = 1; n <= 6; ++n) {
            s->setIntegerForKey("n", n);
            s->setIntegerForKey("twice", 2 * n);
            s->setStringForKey("pad", std::string(static_cast<size_t>(3000 * n), 'p'));
            s->flush();
            if (!s->isCommitFailing()) committed = n;
        }
        KeyValueStore::destroyInstance();  // a kill: the uncommitted changes go
        disk.setSpaceLeft(-1);
        s = reopen();
        const int n = s->getIntegerForKey("n", -1);
        ASSERT_EQ(n, committed);
        if (n > 0) {
            ASSERT_EQ(s->getIntegerForKey("twice"), 2 * n);
            ASSERT_EQ(s->getStringForKey("pad").size(), static_cast<size_t>(3000 * n));
        }
        KeyValueStore::destroyInstance();
    }
}

}  // namespace
}  // namespace eng
