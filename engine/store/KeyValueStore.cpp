#include "engine/store/KeyValueStore.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <random>
#include <set>
#include <utility>
#include <vector>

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

constexpr const char* kSideFiles[] = {"-journal", "-wal", "-shm"};

// A name beside `path` that no file has and no later run will pick up.
std::string asideName(const std::string& path) {
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    std::string target = path + ".broken-" + stamp;
    for (int n = 1; exists(target) || exists(target + "-wal") || exists(target + "-journal"); ++n)
        target = path + ".broken-" + stamp + "-" + std::to_string(n);
    return target;
}

// Keeps the side files of `path` (its journal, log and shared-memory index) under `target`'s name.
void moveSideFilesAside(const std::string& path, const std::string& target) {
    for (const char* suffix : kSideFiles) {
        const std::string side = path + suffix;
        if (exists(side) && std::rename(side.c_str(), (target + suffix).c_str()) != 0) {
            ENG_LOGE(kTag, "cannot move \"%s\" aside: %s", side.c_str(), std::strerror(errno));
        }
    }
}

// Keeps the unreadable file (and its journal, which must never be replayed into a fresh store)
// under a name no later run will pick up. A symbolic link is moved itself, never what it points to.
std::string moveAside(const std::string& path) {
    const std::string target = asideName(path);
    if (std::rename(path.c_str(), target.c_str()) != 0) {
        ENG_LOGE(kTag, "cannot move \"%s\" aside: %s", path.c_str(), std::strerror(errno));
        return "";
    }
    moveSideFilesAside(path, target);
    return target;
}

bool isLink(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool nonEmpty(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0;
}

bool copyFile(const std::string& from, const std::string& to) {
    std::FILE* in = std::fopen(from.c_str(), "rb");
    if (!in) return false;
    std::FILE* out = std::fopen(to.c_str(), "wb");
    bool ok = out != nullptr;
    char buffer[64 * 1024];
    for (std::size_t n; ok && (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;)
        ok = std::fwrite(buffer, 1, n, out) == n;
    ok = ok && !std::ferror(in);
    std::fclose(in);
    if (out && std::fclose(out) != 0) ok = false;
    return ok;
}

// A file name as an SQLite URI path: the characters URIs reserve are escaped.
std::string uriOf(const std::string& file) {
    std::string uri = "file:";
    for (char c : file) {
        if (c == '%' || c == '?' || c == '#') {
            static const char hex[] = "0123456789ABCDEF";
            uri += '%';
            uri += hex[(static_cast<unsigned char>(c) >> 4) & 0xF];
            uri += hex[static_cast<unsigned char>(c) & 0xF];
        } else {
            uri += c;
        }
    }
    return uri;
}

// The store's identity, read by a connection of its own; empty when the file has none (a store made
// before stores had one) or cannot be read. `withSideFiles`: as the file reads with its log or journal
// applied, and `sound` only if it then passes a whole integrity check; otherwise the file alone, never
// changed (`sound` when it opens).
std::string readStoreId(const std::string& file, bool withSideFiles, bool& sound) {
    sound = false;
    sqlite3* db = nullptr;
    std::string id;
    const std::string uri = withSideFiles ? uriOf(file) : uriOf(file) + "?immutable=1";
    const int flags = withSideFiles ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI | SQLITE_OPEN_NOFOLLOW
                                    : SQLITE_OPEN_READONLY | SQLITE_OPEN_URI;
    if (sqlite3_open_v2(uri.c_str(), &db, flags, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        sound = true;
        if (withSideFiles) {
            sound = sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK &&
                    sqlite3_step(st) == SQLITE_ROW && sqlite3_column_text(st, 0) &&
                    std::strcmp(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "ok") == 0;
            sqlite3_finalize(st);
            st = nullptr;
        }
        if (sqlite3_prepare_v2(db, "SELECT value FROM store_info WHERE name = 'id'", -1, &st, nullptr) ==
                SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW && sqlite3_column_type(st, 0) == SQLITE_TEXT) {
            id = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        }
        sqlite3_finalize(st);
    }
    sqlite3_close_v2(db);
    return id;
}

std::string newStoreId() {
    std::random_device device;
    std::mt19937_64 bits((static_cast<uint64_t>(device()) << 32) ^ device() ^
                         static_cast<uint64_t>(std::time(nullptr)));
    char text[40];
    std::snprintf(text, sizeof text, "%016llx%016llx", static_cast<unsigned long long>(bits()),
                  static_cast<unsigned long long>(bits()));
    return text;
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

int KeyValueStore::tryOpen(const std::string& file, std::string& error, Access access) {
    int rc = SQLITE_OK;
    if (access == Access::ReadWrite) {
        // A symbolic link planted where the store belongs is refused, never followed.
        rc = sqlite3_open_v2(file.c_str(), &m_db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW, nullptr);
    } else {
        // For reading only, as a store on a read-only disk must be: a file whose write-ahead log cannot
        // be opened (its shared memory cannot be made) is read whole as it is, which is exact once no
        // log is left beside it.
        std::string uri = uriOf(file);
        if (access == Access::Immutable) uri += "?immutable=1";
        rc = sqlite3_open_v2(uri.c_str(), &m_db,
                             SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOFOLLOW, nullptr);
    }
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
    // A sound database that is not a store (a view or a table of other columns under our name, a
    // trigger that changes what a write does) would refuse or bend every write for good.
    if (!schemaIsOurs(error)) {
        close();
        return SQLITE_FORMAT;
    }

    // SQLite opens a file it may not write read-only by itself; such a connection writes nothing, so
    // it neither changes the journal mode nor creates the table.
    const bool readOnly = sqlite3_db_readonly(m_db, "main") == 1;
    if (file != ":memory:" && !readOnly && !m_walWanted) {
        // A file left in log mode by an earlier run is turned back; the answer is the mode in force.
        sqlite3_stmt* mode = nullptr;
        if (sqlite3_prepare_v2(m_db, "PRAGMA journal_mode=DELETE", -1, &mode, nullptr) == SQLITE_OK)
            sqlite3_step(mode);
        sqlite3_finalize(mode);
    } else if (file != ":memory:" && !readOnly) {
        // The answer is the mode now in force: "wal", or the old mode where WAL is not possible.
        sqlite3_stmt* mode = nullptr;
        if (sqlite3_prepare_v2(m_db, "PRAGMA journal_mode=WAL", -1, &mode, nullptr) == SQLITE_OK &&
            sqlite3_step(mode) == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(mode, 0));
            m_wal = text && std::strcmp(text, "wal") == 0;
        }
        sqlite3_finalize(mode);
        if (m_wal) {
            if ((rc = sqlite3_exec(m_db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr)) !=
                SQLITE_OK)
                return fail(rc);
            // Our hook replaces SQLite's automatic checkpoint, which would run inside the commit.
            m_checkpointer = std::make_unique<WalCheckpointer>(file);
            sqlite3_wal_hook(m_db, &KeyValueStore::onWalCommit, this);
        } else {
            ENG_LOGI(kTag, "store \"%s\" stays in rollback-journal mode", file.c_str());
        }
    }

    if (!readOnly && (rc = sqlite3_exec(m_db, kTable, nullptr, nullptr, nullptr)) != SQLITE_OK)
        return fail(rc);
    if (!readOnly && file != ":memory:" && (rc = ensureStoreId()) != SQLITE_OK) return fail(rc);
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

bool KeyValueStore::schemaIsOurs(std::string& why) {
    const auto text = [](sqlite3_stmt* st, int col) {
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
        return std::string(t ? t : "");
    };
    sqlite3_stmt* st = nullptr;
    std::vector<std::string> problems;
    if (sqlite3_prepare_v2(m_db,
                           "SELECT type, name, tbl_name FROM sqlite_schema WHERE name IN ('kv', "
                           "'store_info') OR (type = 'trigger' AND tbl_name IN ('kv', 'store_info'))",
                           -1, &st, nullptr) != SQLITE_OK) {
        why = sqlite3_errmsg(m_db);
        return false;
    }
    while (sqlite3_step(st) == SQLITE_ROW) {
        const std::string type = text(st, 0), name = text(st, 1);
        if (type == "trigger")
            problems.push_back("a trigger \"" + name + "\" on " + text(st, 2));
        else if (type != "table")
            problems.push_back(name + " is a " + type);
    }
    sqlite3_finalize(st);

    // The columns each table must have, and the one that must be its primary key.
    const struct {
        const char* table;
        std::set<std::string> columns;
        const char* key;
    } shapes[] = {{"kv", {"key", "type", "value"}, "key"}, {"store_info", {"name", "value"}, "name"}};
    for (const auto& shape : shapes) {
        const std::string sql = std::string("PRAGMA table_info(") + shape.table + ")";
        if (sqlite3_prepare_v2(m_db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
            why = sqlite3_errmsg(m_db);
            return false;
        }
        std::set<std::string> columns, keys;
        while (sqlite3_step(st) == SQLITE_ROW) {
            columns.insert(text(st, 1));
            if (sqlite3_column_int(st, 5) != 0) keys.insert(text(st, 1));
        }
        sqlite3_finalize(st);
        if (columns.empty()) continue;  // not made yet
        if (columns != shape.columns)
            problems.push_back(std::string(shape.table) + " has other columns");
        else if (keys != std::set<std::string>{shape.key})
            problems.push_back(std::string(shape.table) + " has no primary key on " + shape.key);
    }
    if (problems.empty()) return true;
    why = "not a store of this game:";
    for (std::size_t i = 0; i < problems.size(); ++i) why += (i ? ", " : " ") + problems[i];
    return false;
}

int KeyValueStore::ensureStoreId() {
    const char* make = "CREATE TABLE IF NOT EXISTS store_info (name TEXT PRIMARY KEY NOT NULL, value)";
    int rc = sqlite3_exec(m_db, make, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return rc;
    sqlite3_stmt* st = nullptr;
    rc = sqlite3_prepare_v2(m_db, "SELECT value FROM store_info WHERE name = 'id'", -1, &st, nullptr);
    const bool hasId = rc == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW;
    sqlite3_finalize(st);
    if (rc != SQLITE_OK || hasId) return rc;
    // Made once per file. It goes straight into the file (not only the log), so that a log left beside
    // it can always be told to belong or not.
    const std::string insert = "INSERT INTO store_info (name, value) VALUES ('id', '" + newStoreId() + "')";
    if ((rc = sqlite3_exec(m_db, insert.c_str(), nullptr, nullptr, nullptr)) != SQLITE_OK) return rc;
    if (m_wal) sqlite3_wal_checkpoint_v2(m_db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    return SQLITE_OK;
}

bool KeyValueStore::sideFilesBelong(const std::string& path, std::string& why) {
    std::string side;
    for (const char* suffix : {"-wal", "-journal"}) {
        if (nonEmpty(path + suffix)) side = suffix;
    }
    if (side.empty()) return true;
    // The file's own identity, the side file ignored.
    bool sound = false;
    const std::string own = readStoreId(path, false, sound);
    // A file without an identity (made by an older build) cannot tell; one that cannot be read is
    // handled by the open that follows.
    if (!sound || own.empty()) return true;
    // The side file applied to a copy, so that one which does not belong never touches the store.
    const std::string probe = path + ".probe";
    const auto removeProbe = [&] {
        for (const std::string& f : {probe, probe + "-wal", probe + "-journal", probe + "-shm"})
            std::remove(f.c_str());
    };
    removeProbe();
    if (!copyFile(path, probe) || !copyFile(path + side, probe + side)) {
        removeProbe();
        return true;  // no room for a copy: trusted, as before there was a check
    }
    const std::string seen = readStoreId(probe, true, sound);
    removeProbe();
    if (sound && seen == own) return true;
    why = std::string("the ") + (side == "-wal" ? "write-ahead log" : "rollback journal") + " beside it " +
          (!sound         ? "leaves it damaged"
           : seen.empty() ? "belongs to another database"
                          : "belongs to another store");
    return false;
}

int KeyValueStore::openFile(const std::string& path, std::string& error) {
    int rc = tryOpen(path, error, Access::ReadWrite);
    if (rc == SQLITE_OK || isDamaged(rc) || !exists(path)) return rc;
    // A disk that refuses writes (a read-only file system, a file or directory without write
    // permission): the store is read as it is, the game's changes wait in memory, and a later flush
    // opens it again for writing.
    std::string readError;
    if (tryOpen(path, readError, Access::ReadOnly) == SQLITE_OK ||
        (!exists(path + "-wal") && tryOpen(path, readError, Access::Immutable) == SQLITE_OK)) {
        logOnce(
            LogLevel::Warn, kTag, "read-only:" + path,
            "store \"%s\" can only be read for now (%s): changes are kept in memory until it can be written",
            path.c_str(), error.c_str());
        return SQLITE_OK;
    }
    return rc;
}

bool KeyValueStore::open(const std::string& path) {
    if (m_db) {
        flush();
        close();
    }
    m_path = path;
    std::string error;
    // Links planted in the data directory are moved aside, not followed: the store is written only
    // where it belongs.
    for (const std::string& f : {path, path + "-wal", path + "-journal", path + "-shm"}) {
        if (!isLink(f)) continue;
        const std::string kept = asideName(f);
        if (std::rename(f.c_str(), kept.c_str()) == 0)
            ENG_LOGE(kTag, "\"%s\" is a symbolic link; moved it to \"%s\" without following it", f.c_str(),
                     kept.c_str());
        else
            ENG_LOGE(kTag, "\"%s\" is a symbolic link and cannot be moved aside: %s", f.c_str(),
                     std::strerror(errno));
    }
    if (!sideFilesBelong(path, error)) {
        const std::string kept = asideName(path);
        moveSideFilesAside(path, kept);
        ENG_LOGE(kTag,
                 "store \"%s\": %s; moved it to \"%s\" and reading the store as it was last "
                 "copied back",
                 path.c_str(), error.c_str(), kept.c_str());
    }
    int rc = openFile(path, error);
    if (rc == SQLITE_OK) return true;

    if (isDamaged(rc) && exists(path)) {
        const std::string kept = moveAside(path);
        ENG_LOGE(kTag, "store \"%s\" is unreadable (%s); moved it to \"%s\" and starting from defaults",
                 path.c_str(), error.c_str(), kept.c_str());
        if (!kept.empty() && (rc = openFile(path, error)) == SQLITE_OK) return true;
    }
    ENG_LOGE(kTag, "cannot open store \"%s\" (%s); settings of this run will not be kept", path.c_str(),
             error.c_str());
    rc = tryOpen(":memory:", error, Access::ReadWrite);
    if (rc != SQLITE_OK) ENG_LOGE(kTag, "cannot open an in-memory store either: %s", error.c_str());
    return false;
}

void KeyValueStore::ensureOpen() {
    if (!m_db) open(FileUtils::getInstance()->getWritablePath() + kFileName);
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

const char* KeyValueStore::storedTypeName(int sqliteType) {
    switch (sqliteType) {
        case SQLITE_INTEGER:
            return "an integer";
        case SQLITE_FLOAT:
            return "a real number";
        case SQLITE_TEXT:
            return "text";
        case SQLITE_BLOB:
            return "a blob";
        default:
            return "null";
    }
}

void KeyValueStore::noteMismatch(const std::string& key, Type want, const std::string& stored) {
    logOnce(LogLevel::Warn, kTag, "mismatch:" + key, "key \"%s\" holds %s, not %s: read as the default",
            key.c_str(), stored.c_str(), typeName(want));
}

bool KeyValueStore::read(const std::string& key, Type want, Value& out, int64_t* wide) {
    // A change not committed yet wins: the disk may have refused it, and the game must still see it.
    if (auto it = m_unflushed.find(key); it != m_unflushed.end()) {
        if (!it->second) return false;
        if (it->second->first != want) {
            noteMismatch(key, want, std::string("type ") + typeName(it->second->first));
            return false;
        }
        out = it->second->second;
        if (wide) *wide = out.asInt();
        return true;
    }
    Type t;
    if (!findRow(key, t)) return false;
    if (t != want) {
        noteMismatch(key, want, std::string("type ") + typeName(t));
        return false;
    }
    const int ct = sqlite3_column_type(m_get, 1);
    const bool fits = want == Type::String  ? ct == SQLITE_TEXT
                      : want == Type::Float ? ct == SQLITE_FLOAT || ct == SQLITE_INTEGER
                                            : ct == SQLITE_INTEGER;
    if (!fits) {
        noteMismatch(key, want, std::string("type ") + typeName(t) + " with " + storedTypeName(ct));
        return false;
    }
    switch (want) {
        case Type::Integer: {
            const int64_t v = sqlite3_column_int64(m_get, 1);
            if (wide) *wide = v;
            out = static_cast<int>(static_cast<uint32_t>(v));  // the low 32 bits, as SQLite's own conversion
            break;
        }
        case Type::Bool:
            out = sqlite3_column_int64(m_get, 1) != 0;
            break;
        case Type::Float:
            out = static_cast<float>(sqlite3_column_double(m_get, 1));
            break;
        case Type::String: {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_get, 1));
            out =
                std::string(text ? text : "", text ? static_cast<size_t>(sqlite3_column_bytes(m_get, 1)) : 0);
            break;
        }
    }
    return true;
}

int KeyValueStore::getIntegerForKey(const std::string& key, int defaultValue) {
    Value v;
    return read(key, Type::Integer, v, nullptr) ? v.asInt() : defaultValue;
}

int64_t KeyValueStore::getInteger64ForKey(const std::string& key, int64_t defaultValue) {
    Value v;
    int64_t wide = defaultValue;
    return read(key, Type::Integer, v, &wide) ? wide : defaultValue;
}

bool KeyValueStore::getBoolForKey(const std::string& key, bool defaultValue) {
    Value v;
    return read(key, Type::Bool, v, nullptr) ? v.asBool() : defaultValue;
}

float KeyValueStore::getFloatForKey(const std::string& key, float defaultValue) {
    Value v;
    return read(key, Type::Float, v, nullptr) ? v.asFloat() : defaultValue;
}

std::string KeyValueStore::getStringForKey(const std::string& key, const std::string& defaultValue) {
    Value v;
    return read(key, Type::String, v, nullptr) ? v.asString() : defaultValue;
}

void KeyValueStore::noteFailure(const char* what, const std::string& detail) {
    if (m_failureLogged) return;
    m_failureLogged = true;
    ENG_LOGE(kTag,
             "%s in \"%s\" failed (%s): the game goes on with its changes in memory, the file keeps "
             "its last committed state, and every flush tries again",
             what, m_path.c_str(), detail.c_str());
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

bool KeyValueStore::reopenIfReadOnly() {
    if (!m_db || m_path.empty() || m_path == ":memory:" || sqlite3_db_readonly(m_db, "main") != 1)
        return false;
    // SQLite opened the file read-only (it, or its file system, refused writes at the start) and such a
    // connection never writes again: open it anew, the changes kept in memory, so that the first flush
    // the disk accepts commits them.
    auto unflushed = std::move(m_unflushed);
    const bool failing = m_commitFailing, logged = m_failureLogged;
    close();
    std::string error;
    if (openFile(m_path, error) != SQLITE_OK) {
        ENG_LOGE(kTag, "cannot open store \"%s\" again (%s); this run's changes stay in memory",
                 m_path.c_str(), error.c_str());
        if (tryOpen(":memory:", error, Access::ReadWrite) != SQLITE_OK)
            ENG_LOGE(kTag, "no in-memory store either: %s", error.c_str());
    }
    m_unflushed = std::move(unflushed);
    m_commitFailing = failing;
    m_failureLogged = logged;
    m_replayNeeded = !m_unflushed.empty();
    return true;
}

void KeyValueStore::flush() {
    ensureOpen();
    if (!m_db) return;
    // Without a worker, the checkpoint the last commit asked for runs now, before this one.
    if (m_checkpointer) m_checkpointer->poll();
    sqlite3_reset(m_get);
    sqlite3_reset(m_all);
    if (!m_unflushed.empty()) reopenIfReadOnly();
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
    std::map<std::string, std::pair<Type, Value>> rows;
    if (m_all) {
        sqlite3_reset(m_all);
        while (sqlite3_step(m_all) == SQLITE_ROW) {
            const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(m_all, 0));
            Type type;
            if (!key || !parseType(reinterpret_cast<const char*>(sqlite3_column_text(m_all, 1)), type))
                continue;
            // Listed as the readers see it: a value that does not match its type is left out, as they
            // read it as their default.
            const int ct = sqlite3_column_type(m_all, 2);
            Value value;
            switch (type) {
                case Type::Integer:
                    if (ct != SQLITE_INTEGER) continue;
                    value = sqlite3_column_int(m_all, 2);
                    break;
                case Type::Bool:
                    if (ct != SQLITE_INTEGER) continue;
                    value = sqlite3_column_int64(m_all, 2) != 0;
                    break;
                case Type::Float:
                    if (ct != SQLITE_FLOAT && ct != SQLITE_INTEGER) continue;
                    value = static_cast<float>(sqlite3_column_double(m_all, 2));
                    break;
                case Type::String: {
                    if (ct != SQLITE_TEXT) continue;
                    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_all, 2));
                    value = std::string(text ? text : "");
                    break;
                }
            }
            rows[key] = {type, std::move(value)};
        }
        sqlite3_reset(m_all);
    }
    // Changes the disk has not taken yet are part of the store all the same.
    for (const auto& [key, entry] : m_unflushed) {
        if (entry)
            rows[key] = *entry;
        else
            rows.erase(key);
    }
    std::vector<Entry> out;
    out.reserve(rows.size());
    for (auto& [key, entry] : rows) out.push_back({key, entry.first, std::move(entry.second)});
    return out;
}

}  // namespace eng
