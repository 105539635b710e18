#include "engine/store/KeyValueStore.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <utility>

#include "engine/platform/Log.h"
#include "engine/resource/FileUtils.h"
#include "engine/store/WalCheckpointer.h"

namespace eng {

namespace {
constexpr const char* kTag = "KeyValueStore";
constexpr const char* kTable =
    "CREATE TABLE IF NOT EXISTS kv (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value)";

bool exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// Keeps the unreadable file (and its journal, which must never be replayed into a fresh store)
// under a name no later run will pick up.
std::string moveAside(const std::string& path) {
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    std::string target = path + ".broken-" + stamp;
    for (int n = 1; exists(target); ++n) target = path + ".broken-" + stamp + "-" + std::to_string(n);
    if (std::rename(path.c_str(), target.c_str()) != 0) {
        ENG_LOGE(kTag, "cannot move \"%s\" aside: %s", path.c_str(), std::strerror(errno));
        return "";
    }
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
        const std::string side = path + suffix;
        if (exists(side) && std::rename(side.c_str(), (target + suffix).c_str()) != 0) {
            ENG_LOGE(kTag, "cannot move \"%s\" aside: %s", side.c_str(), std::strerror(errno));
        }
    }
    return target;
}

bool isDamaged(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || primary == SQLITE_FORMAT;
}
}  // namespace

KeyValueStore* KeyValueStore::s_instance = nullptr;

KeyValueStore* KeyValueStore::getInstance() {
    if (!s_instance) s_instance = new KeyValueStore();
    return s_instance;
}

void KeyValueStore::destroyInstance() {
    delete s_instance;
    s_instance = nullptr;
}

KeyValueStore::~KeyValueStore() {
    close();
}

const char* KeyValueStore::typeName(Type type) {
    switch (type) {
        case Type::Integer:
            return "int";
        case Type::Bool:
            return "bool";
        case Type::Float:
            return "float";
        case Type::String:
            return "string";
    }
    return "?";
}

bool KeyValueStore::parseType(const char* text, Type& out) {
    if (!text) return false;
    for (Type t : {Type::Integer, Type::Bool, Type::Float, Type::String}) {
        if (std::strcmp(text, typeName(t)) == 0) {
            out = t;
            return true;
        }
    }
    return false;
}

void KeyValueStore::close() {
    m_unflushed.clear();
    m_replayNeeded = m_commitFailing = m_failureLogged = false;
    // The worker's connection goes first; closing the last connection checkpoints and removes the log.
    m_checkpointer.reset();
    m_wal = false;
    for (sqlite3_stmt** st : {&m_get, &m_set, &m_del, &m_all}) {
        sqlite3_finalize(*st);
        *st = nullptr;
    }
    if (m_db) {
        // An open transaction is rolled back by closing: unflushed writes are dropped on purpose.
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
}

bool KeyValueStore::exec(const char* sql) {
    char* err = nullptr;
    const int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        ENG_LOGE(kTag, "\"%s\" failed: %s", sql, err ? err : sqlite3_errstr(rc));
        sqlite3_free(err);
        return false;
    }
    return true;
}

void KeyValueStore::begin() {
    if (m_db && sqlite3_get_autocommit(m_db)) exec("BEGIN");
}

int KeyValueStore::tryOpen(const std::string& file, std::string& error) {
    int rc = sqlite3_open_v2(file.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    auto fail = [&](int code) {
        error = m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(code);
        close();
        return code == SQLITE_OK ? SQLITE_CORRUPT : code;
    };
    if (rc != SQLITE_OK) return fail(rc);
    sqlite3_busy_timeout(m_db, 2000);
    sqlite3_extended_result_codes(m_db, 1);

    // A truncated or garbage file often opens fine and only fails when read; check it whole now.
    sqlite3_stmt* check = nullptr;
    rc = sqlite3_prepare_v2(m_db, "PRAGMA quick_check", -1, &check, nullptr);
    if (rc != SQLITE_OK) return fail(rc);
    rc = sqlite3_step(check);
    if (rc != SQLITE_ROW) {
        sqlite3_finalize(check);
        return fail(rc);
    }
    const auto* verdict = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
    const bool ok = verdict && std::strcmp(verdict, "ok") == 0;
    if (!ok) error = verdict ? verdict : "quick_check gave no answer";
    sqlite3_finalize(check);
    if (!ok) {
        close();
        return SQLITE_CORRUPT;
    }

    if (file != ":memory:" && !m_walWanted) {
        // A file left in log mode by an earlier run is turned back; the answer is the mode in force.
        sqlite3_stmt* mode = nullptr;
        if (sqlite3_prepare_v2(m_db, "PRAGMA journal_mode=DELETE", -1, &mode, nullptr) == SQLITE_OK)
            sqlite3_step(mode);
        sqlite3_finalize(mode);
    } else if (file != ":memory:") {
        // The answer is the mode now in force: "wal", or the old mode where WAL is not possible.
        sqlite3_stmt* mode = nullptr;
        if (sqlite3_prepare_v2(m_db, "PRAGMA journal_mode=WAL", -1, &mode, nullptr) == SQLITE_OK &&
            sqlite3_step(mode) == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(mode, 0));
            m_wal = text && std::strcmp(text, "wal") == 0;
        }
        sqlite3_finalize(mode);
        if (m_wal) {
            if ((rc = sqlite3_exec(m_db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr)) != SQLITE_OK)
                return fail(rc);
            // Our hook replaces SQLite's automatic checkpoint, which would run inside the commit.
            m_checkpointer = std::make_unique<WalCheckpointer>(file);
            sqlite3_wal_hook(m_db, &KeyValueStore::onWalCommit, this);
        } else {
            ENG_LOGI(kTag, "store \"%s\" stays in rollback-journal mode", file.c_str());
        }
    }

    if ((rc = sqlite3_exec(m_db, kTable, nullptr, nullptr, nullptr)) != SQLITE_OK) return fail(rc);
    // A table of that name with other columns is not our store.
    const struct {
        sqlite3_stmt** st;
        const char* sql;
    } statements[] = {
        {&m_get, "SELECT type, value FROM kv WHERE key = ?1"},
        {&m_set, "INSERT OR REPLACE INTO kv (key, type, value) VALUES (?1, ?2, ?3)"},
        {&m_del, "DELETE FROM kv WHERE key = ?1"},
        {&m_all, "SELECT key, type, value FROM kv ORDER BY key"},
    };
    for (const auto& s : statements) {
        if ((rc = sqlite3_prepare_v2(m_db, s.sql, -1, s.st, nullptr)) != SQLITE_OK) return fail(rc);
    }
    if ((rc = sqlite3_exec(m_db, "BEGIN", nullptr, nullptr, nullptr)) != SQLITE_OK) return fail(rc);
    return SQLITE_OK;
}

bool KeyValueStore::open(const std::string& path) {
    if (m_db) {
        flush();
        close();
    }
    m_path = path;
    std::string error;
    int rc = tryOpen(path, error);
    if (rc == SQLITE_OK) return true;

    if (isDamaged(rc) && exists(path)) {
        const std::string kept = moveAside(path);
        ENG_LOGE(kTag, "store \"%s\" is unreadable (%s); moved it to \"%s\" and starting from defaults",
                 path.c_str(), error.c_str(), kept.c_str());
        if (!kept.empty() && (rc = tryOpen(path, error)) == SQLITE_OK) return true;
    }
    ENG_LOGE(kTag, "cannot open store \"%s\" (%s); settings of this run will not be kept", path.c_str(),
             error.c_str());
    rc = tryOpen(":memory:", error);
    if (rc != SQLITE_OK) ENG_LOGE(kTag, "cannot open an in-memory store either: %s", error.c_str());
    return false;
}

void KeyValueStore::ensureOpen() {
    if (!m_db) open(FileUtils::getInstance()->getWritablePath() + "store.sqlite");
}

bool KeyValueStore::findRow(const std::string& key, Type& type) {
    ensureOpen();
    if (!m_get) return false;
    sqlite3_reset(m_get);
    sqlite3_bind_text(m_get, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    const int rc = sqlite3_step(m_get);
    if (rc != SQLITE_ROW) {
        if (rc != SQLITE_DONE) ENG_LOGE(kTag, "reading \"%s\" failed: %s", key.c_str(), sqlite3_errmsg(m_db));
        return false;
    }
    if (!parseType(reinterpret_cast<const char*>(sqlite3_column_text(m_get, 0)), type)) {
        logOnce(LogLevel::Warn, kTag, "type:" + key, "key \"%s\" has an unknown type; using the default",
                key.c_str());
        return false;
    }
    return true;
}

int KeyValueStore::getIntegerForKey(const std::string& key, int defaultValue) {
    Type t;
    if (!findRow(key, t) || t == Type::String) return defaultValue;
    const int ct = sqlite3_column_type(m_get, 1);
    if (ct != SQLITE_INTEGER && ct != SQLITE_FLOAT) return defaultValue;
    return sqlite3_column_int(m_get, 1);
}

int64_t KeyValueStore::getInteger64ForKey(const std::string& key, int64_t defaultValue) {
    Type t;
    if (!findRow(key, t) || t == Type::String) return defaultValue;
    const int ct = sqlite3_column_type(m_get, 1);
    if (ct != SQLITE_INTEGER && ct != SQLITE_FLOAT) return defaultValue;
    return sqlite3_column_int64(m_get, 1);
}

bool KeyValueStore::getBoolForKey(const std::string& key, bool defaultValue) {
    Type t;
    if (!findRow(key, t) || t == Type::String) return defaultValue;
    const int ct = sqlite3_column_type(m_get, 1);
    if (ct != SQLITE_INTEGER && ct != SQLITE_FLOAT) return defaultValue;
    return sqlite3_column_double(m_get, 1) != 0.0;
}

float KeyValueStore::getFloatForKey(const std::string& key, float defaultValue) {
    Type t;
    if (!findRow(key, t) || t == Type::String) return defaultValue;
    const int ct = sqlite3_column_type(m_get, 1);
    if (ct != SQLITE_INTEGER && ct != SQLITE_FLOAT) return defaultValue;
    return static_cast<float>(sqlite3_column_double(m_get, 1));
}

std::string KeyValueStore::getStringForKey(const std::string& key, const std::string& defaultValue) {
    Type t;
    if (!findRow(key, t) || t != Type::String) return defaultValue;
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_get, 1));
    if (!text) return defaultValue;
    return std::string(text, static_cast<size_t>(sqlite3_column_bytes(m_get, 1)));
}

void KeyValueStore::noteFailure(const char* what, const std::string& detail) {
    if (m_failureLogged) return;
    m_failureLogged = true;
    ENG_LOGE(kTag, "%s in \"%s\" failed (%s): the game goes on with its changes in memory, the file keeps "
             "its last committed state, and every flush tries again", what, m_path.c_str(), detail.c_str());
}

bool KeyValueStore::apply(const std::string& key, const std::optional<std::pair<Type, Value>>& entry) {
    sqlite3_stmt* st = entry ? m_set : m_del;
    sqlite3_reset(st);
    sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    if (entry) {
        const auto& [type, value] = *entry;
        sqlite3_bind_text(st, 2, typeName(type), -1, SQLITE_STATIC);
        switch (type) {
            case Type::Integer:
                sqlite3_bind_int(st, 3, value.asInt());
                break;
            case Type::Bool:
                sqlite3_bind_int(st, 3, value.asBool() ? 1 : 0);
                break;
            case Type::Float:
                sqlite3_bind_double(st, 3, value.asFloat());
                break;
            case Type::String: {
                const std::string s = value.asString();
                sqlite3_bind_text(st, 3, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
                break;
            }
        }
    }
    const bool ok = sqlite3_step(st) == SQLITE_DONE;
    if (!ok) noteFailure(entry ? "writing" : "deleting", "\"" + key + "\": " + sqlite3_errmsg(m_db));
    sqlite3_reset(st);
    return ok;
}

bool KeyValueStore::replayUnflushed() {
    begin();
    bool ok = true;
    for (const auto& [key, entry] : m_unflushed) ok = apply(key, entry) && ok;
    return ok;
}

void KeyValueStore::write(const std::string& key, Type type, const Value& value) {
    ensureOpen();
    if (!m_set) return;
    begin();
    auto entry = std::make_optional(std::make_pair(type, value));
    // A failed statement is undone alone; the next flush writes it again before committing.
    if (!apply(key, entry)) m_replayNeeded = true;
    m_unflushed[key] = std::move(entry);
}

void KeyValueStore::setIntegerForKey(const std::string& key, int value) {
    write(key, Type::Integer, value);
}
void KeyValueStore::setBoolForKey(const std::string& key, bool value) {
    write(key, Type::Bool, value);
}
void KeyValueStore::setFloatForKey(const std::string& key, float value) {
    write(key, Type::Float, value);
}
void KeyValueStore::setStringForKey(const std::string& key, const std::string& value) {
    write(key, Type::String, value);
}

void KeyValueStore::deleteValueForKey(const std::string& key) {
    ensureOpen();
    if (!m_del) return;
    begin();
    if (!apply(key, std::nullopt)) m_replayNeeded = true;
    m_unflushed[key] = std::nullopt;
}

void KeyValueStore::flush() {
    ensureOpen();
    if (!m_db) return;
    // Without a worker, the checkpoint the last commit asked for runs now, before this one.
    if (m_checkpointer) m_checkpointer->poll();
    sqlite3_reset(m_get);
    sqlite3_reset(m_all);
    if (m_replayNeeded && m_set && m_del) m_replayNeeded = !replayUnflushed();
    if (m_replayNeeded) {
        // A change could not be written into the transaction: committing now would keep a part of
        // a group of changes; the transaction stays open for the next flush.
        m_commitFailing = true;
    } else if (!sqlite3_get_autocommit(m_db)) {
        const int rc = sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK) {
            m_unflushed.clear();
            if (m_commitFailing) ENG_LOGI(kTag, "store \"%s\" commits again", m_path.c_str());
            m_commitFailing = false;
            m_failureLogged = false;
            if (m_commitObserver) m_commitObserver();
        } else {
            // A busy file keeps the transaction open; a full or read-only one may roll it back. Either
            // way the changes are written again into the next transaction, so reads keep seeing them
            // and the next flush commits them all.
            noteFailure("committing", sqlite3_errmsg(m_db));
            m_commitFailing = true;
            if (m_set && m_del) m_replayNeeded = !replayUnflushed();
        }
    }
    // The log is reused from its start only when a commit finds it wholly copied back; commits that
    // follow each other faster than the worker copies (a long headless run) let it grow. Past a
    // limit it is copied back and truncated here, once, in a short stall instead of without bound.
    if (m_walPages >= kCheckpointPages && m_checkpointer) m_checkpointer->request();
    if (m_walPages >= kWalLimitPages && sqlite3_get_autocommit(m_db)) {
        ENG_LOGI(kTag, "write-ahead log of %d pages copied back on the main thread", m_walPages);
        sqlite3_wal_checkpoint_v2(m_db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
        m_walPages = 0;
    }
    begin();
}

int KeyValueStore::onWalCommit(void* self, sqlite3*, const char*, int pages) {
    // Only noted here: the committing transaction still holds its snapshot, and a checkpoint started
    // now could not copy this commit's pages.
    static_cast<KeyValueStore*>(self)->m_walPages = pages;
    return SQLITE_OK;
}

void KeyValueStore::waitForCheckpoints() {
    if (m_checkpointer) m_checkpointer->waitUntilIdle();
}

int KeyValueStore::checkpointsCompleted() const {
    return m_checkpointer ? m_checkpointer->completed() : 0;
}

std::vector<KeyValueStore::Entry> KeyValueStore::allEntries() {
    ensureOpen();
    std::vector<Entry> out;
    if (!m_all) return out;
    sqlite3_reset(m_all);
    while (sqlite3_step(m_all) == SQLITE_ROW) {
        Entry e;
        const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(m_all, 0));
        if (!key || !parseType(reinterpret_cast<const char*>(sqlite3_column_text(m_all, 1)), e.type))
            continue;
        e.key = key;
        switch (e.type) {
            case Type::Integer:
                e.value = sqlite3_column_int(m_all, 2);
                break;
            case Type::Bool:
                e.value = sqlite3_column_int(m_all, 2) != 0;
                break;
            case Type::Float:
                e.value = static_cast<float>(sqlite3_column_double(m_all, 2));
                break;
            case Type::String: {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_all, 2));
                e.value = std::string(text ? text : "");
                break;
            }
        }
        out.push_back(std::move(e));
    }
    sqlite3_reset(m_all);
    return out;
}

}  // namespace eng
