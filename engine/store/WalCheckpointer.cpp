/*
 * Two flags under one mutex drive the worker: request() raises m_pending and wakes run(), which
 * lowers it, raises m_running and drops the lock for the SQLite call, then takes it again to count
 * the result. waitUntilIdle() sleeps until both flags are down. Inline mode takes no lock, and
 * poll() consumes the same m_pending on the caller's thread. Both routes end in checkpoint(),
 * which opens the connection on first use and keeps it for later passes.
 */
#include "engine/store/WalCheckpointer.h"

#include <sqlite3.h>

#include "engine/platform/Log.h"

namespace eng {

namespace {
constexpr const char* kTag = "KeyValueStore";

// A new connection knows the file is in log mode only once it has read it; until then a checkpoint
// through it does nothing and still reports success.
sqlite3* openConnection(const std::string& path) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
        sqlite3_exec(db, "PRAGMA journal_mode", nullptr, nullptr, nullptr) == SQLITE_OK)
        return db;
    ENG_LOGW(kTag, "checkpoint connection to \"%s\" failed: %s", path.c_str(),
             db ? sqlite3_errmsg(db) : "out of memory");
    // SQLite can hand back a handle even when opening fails, so it is closed here too, after its
    // error text has been logged; closing null does nothing.
    sqlite3_close_v2(db);
    return nullptr;
}
}  // namespace

WalCheckpointer::WalCheckpointer(std::string path, Mode mode) : m_path(std::move(path)), m_mode(mode) {
#ifdef ENG_NO_THREADS
    m_mode = Mode::Inline;
#else
    if (m_mode == Mode::Worker) m_thread = std::thread([this] { run(); });
#endif
}

WalCheckpointer::~WalCheckpointer() {
    if (m_mode == Mode::Inline) {
        sqlite3_close_v2(m_db);
        return;
    }
    {
        std::lock_guard lock(m_mutex);
        // Set under the lock, or the worker could test its condition, miss the change and then
        // sleep through the notification.
        m_stop = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

void WalCheckpointer::request() {
    if (m_mode == Mode::Inline) {
        m_pending = true;
        return;
    }
    {
        std::lock_guard lock(m_mutex);
        m_pending = true;
    }
    m_wake.notify_one();
}

int WalCheckpointer::completed() const {
    if (m_mode == Mode::Inline) return m_completed;
    std::lock_guard lock(m_mutex);
    return m_completed;
}

void WalCheckpointer::waitUntilIdle() {
    if (m_mode == Mode::Inline) {
        poll();
        return;
    }
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return !m_pending && !m_running; });
}

void WalCheckpointer::poll() {
    if (m_mode != Mode::Inline || !m_pending) return;
    m_pending = false;
    if (checkpoint()) ++m_completed;
}

bool WalCheckpointer::checkpoint() {
    // A failed open leaves m_db null, so the next checkpoint tries to open it again.
    if (!m_db) m_db = openConnection(m_path);
    int rc = SQLITE_ERROR, logPages = -1, copied = -1;
    if (m_db) rc = sqlite3_wal_checkpoint_v2(m_db, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logPages, &copied);
    // Busy: another checkpoint ran; the next request copies what is left.
    if (m_db && rc != SQLITE_OK && rc != SQLITE_BUSY)
        ENG_LOGW(kTag, "checkpoint of \"%s\" failed: %s", m_path.c_str(), sqlite3_errmsg(m_db));
    // A connection that has not seen the log reports -1 and copies nothing.
    return rc == SQLITE_OK && logPages >= 0;
}

void WalCheckpointer::run() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stop || m_pending; });
        // Tested before m_pending is looked at, so a request not yet begun is dropped at
        // destruction.
        if (m_stop) break;
        // Lowered before the copy starts: three requests arriving during the copy raise it again
        // and lead to one more pass.
        m_pending = false;
        m_running = true;
        lock.unlock();
        const bool copied = checkpoint();
        lock.lock();
        if (copied) ++m_completed;
        m_running = false;
        if (!m_pending) m_idle.notify_all();
    }
    m_running = false;
    m_idle.notify_all();
    lock.unlock();
    sqlite3_close_v2(m_db);
    m_db = nullptr;
}

}  // namespace eng
