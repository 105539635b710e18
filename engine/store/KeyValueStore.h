#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/Value.h"

struct sqlite3;
struct sqlite3_stmt;

namespace eng {

class WalCheckpointer;

// The persistent key-value store: one SQLite table "kv" of (key TEXT PRIMARY KEY, type TEXT, value),
// type being "int", "bool", "float" or "string". The host side of the app reads and writes the same
// table. Writes go into an open transaction; `flush` commits it, so a process killed at any moment
// leaves the last flushed state on disk. The file is kept in write-ahead-log mode with normal
// synchronisation: a commit appends to the log without waiting for the disk (a killed process still
// never loses a flushed write; a power cut may lose the last commits), and the log is copied back into
// the file on a worker thread, never in a frame. A file that cannot be read as a store, or is not one
// (other tables under its names), is renamed aside (never deleted), logged, and the store starts
// empty; a log or journal beside it that is not its own is renamed aside and never applied. Each file
// carries a random identity (table "store_info") for that check. Symbolic links are never followed.
//
// A commit that fails (a full disk, a file system turned read-only, a busy file) loses nothing: the
// writes since the last commit are kept in memory, reads still see them, the file keeps its last
// committed state, the failure is logged once, and every later flush tries again until one commits
// them all (logged once more).
class KeyValueStore {
public:
    enum class Type { Integer, Bool, Float, String };
    struct Entry {
        std::string key;
        Type type;
        Value value;
    };

    // The file's name in the writable directory.
    static constexpr const char* kFileName = "store.sqlite";
    // The shared store; opens "<writable dir>/store.sqlite" on first use unless open() came first.
    static KeyValueStore* getInstance();
    // Closes the store WITHOUT committing unflushed writes (what a kill would do).
    static void destroyInstance();

    // Opens (or creates) the store file at `path`, committing and closing a store already open.
    // Returns false when only an in-memory store could be opened (nothing will be kept). It touches no
    // other part of the engine: a caller may run it on a thread of its own, as long as nothing else
    // uses the store until it has returned.
    bool open(const std::string& path);
    bool isOpen() const { return m_db != nullptr; }
    const std::string& path() const { return m_path; }

    // Reads see every write of this run, committed or not (a disk that refuses writes hides nothing).
    // Missing keys read as the default; so does a key whose stored type is not the reader's (an
    // integer read of a "float" or "string" row, an "int" row holding text), logged once per key with
    // the type it holds.
    // An integer outside the int range keeps only its low 32 bits here (SQLite's own conversion); a
    // reader that must tell such a value from a small one reads it whole with getInteger64ForKey.
    int getIntegerForKey(const std::string& key, int defaultValue = 0);
    int64_t getInteger64ForKey(const std::string& key, int64_t defaultValue = 0);
    bool getBoolForKey(const std::string& key, bool defaultValue = false);
    float getFloatForKey(const std::string& key, float defaultValue = 0.0f);
    std::string getStringForKey(const std::string& key, const std::string& defaultValue = "");

    void setIntegerForKey(const std::string& key, int value);
    void setBoolForKey(const std::string& key, bool value);
    void setFloatForKey(const std::string& key, float value);
    void setStringForKey(const std::string& key, const std::string& value);
    void deleteValueForKey(const std::string& key);

    // Commits every write since the last flush and opens the next transaction.
    void flush();
    // Called after every successful commit (the browser copies the file to its lasting storage then).
    // One observer; an empty function removes it.
    void setCommitObserver(std::function<void()> observer) { m_commitObserver = std::move(observer); }

    // True from a failed commit until a commit succeeds again.
    bool isCommitFailing() const { return m_commitFailing; }
    // Writes made since the last successful commit.
    std::size_t unflushedCount() const { return m_unflushed.size(); }

    // Whether files opened from now on are put in write-ahead-log mode (the default). The browser turns
    // it off: its storage keeps whole files, and the log's shared-memory index needs a real shared
    // mapping; a rollback journal keeps the store one file that is complete after every commit.
    void setWriteAheadLog(bool enabled) { m_walWanted = enabled; }
    // True when the file runs in write-ahead-log mode (false for in-memory stores, or a file system
    // without shared memory, which stay in rollback-journal mode).
    bool isWriteAheadLog() const { return m_wal; }
    // Checkpoints the worker has completed, and a wait until it has none to do (tests).
    int checkpointsCompleted() const;
    void waitForCheckpoints();
    // The log is copied back once it holds this many pages (SQLite's own default threshold).
    static constexpr int kCheckpointPages = 1000;
    // A log this long is copied back and truncated by the flush itself.
    static constexpr int kWalLimitPages = 8 * kCheckpointPages;

    // Every key with its type and value, sorted by key (unflushed writes included).
    std::vector<Entry> allEntries();
    static const char* typeName(Type type);

    ~KeyValueStore();

private:
    KeyValueStore() = default;
    void ensureOpen();
    // 0 on success; otherwise the SQLite result code that made it fail.
    enum class Access { ReadWrite, ReadOnly, Immutable };
    int tryOpen(const std::string& file, std::string& error, Access access);
    // The file for writing, or else for reading only when the disk refuses writes.
    int openFile(const std::string& path, std::string& error);
    void close();
    // Whether the open file's tables are the store's own (false, with the reason, otherwise).
    bool schemaIsOurs(std::string& why);
    // Gives a new file its identity, which tells later whether a log or journal beside it is its own.
    int ensureStoreId();
    // False (with the reason) when a write-ahead log or rollback journal beside `path` is not the
    // file's own: another database's, or one that leaves it damaged.
    static bool sideFilesBelong(const std::string& path, std::string& why);
    void begin();
    bool exec(const char* sql);
    // Prepares the row of `key` in m_get; returns true when there is one, with its type.
    bool findRow(const std::string& key, Type& type);
    // The value of `key` for a reader of `want` (and the whole integer in `wide`); false for a missing
    // key or one of another type.
    bool read(const std::string& key, Type want, Value& out, int64_t* wide);
    void noteMismatch(const std::string& key, Type want, const std::string& stored);
    static const char* storedTypeName(int sqliteType);
    // Opens the file again when SQLite had opened it read-only; true when it did.
    bool reopenIfReadOnly();
    void write(const std::string& key, Type type, const Value& value);
    // Runs the statement of one write or deletion; false (logged once per failure) when it failed.
    bool apply(const std::string& key, const std::optional<std::pair<Type, Value>>& entry);
    // Writes every uncommitted change again into the open transaction (after a rollback or a failed
    // statement); false when one of them failed.
    bool replayUnflushed();
    void noteFailure(const char* what, const std::string& detail);
    static bool parseType(const char* text, Type& out);
    static int onWalCommit(void* self, sqlite3* db, const char* dbName, int pages);

    static KeyValueStore* s_instance;
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_get = nullptr;
    sqlite3_stmt* m_set = nullptr;
    sqlite3_stmt* m_del = nullptr;
    sqlite3_stmt* m_all = nullptr;
    std::string m_path;
    bool m_wal = false;
    bool m_walWanted = true;
    int m_walPages = 0;  // pages in the log after the last commit
    // Every change since the last successful commit (nullopt: deleted), to write again when a failed
    // commit or statement dropped some of them.
    std::map<std::string, std::optional<std::pair<Type, Value>>> m_unflushed;
    bool m_replayNeeded = false;
    bool m_commitFailing = false;
    bool m_failureLogged = false;
    std::unique_ptr<WalCheckpointer> m_checkpointer;
    std::function<void()> m_commitObserver;
};

}  // namespace eng
