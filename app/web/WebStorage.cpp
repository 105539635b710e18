/*
 * Keeps the saved game folder in the browser's IndexedDB through Emscripten's IDBFS. load() mounts
 * the folder and reads the stored files into memory, then tells the caller whether storage works.
 * Later writes reach the browser when requestSync() has marked a change and syncIfRequested()
 * starts a copy. Copies run asynchronously and one at a time; onSynced() ends one and starts the
 * next if a request came in meanwhile.
 */
#include "app/web/WebStorage.h"

#include <emscripten.h>

#include <utility>

#include "engine/platform/Log.h"

namespace {
constexpr const char* kTag = "WebStorage";

std::function<void(bool)> s_ready;
bool s_persistent = false;
// One flag for any number of requests: three commits during a running copy lead to one further
// copy.
bool s_requested = false;
bool s_inFlight = false;
bool s_failureLogged = false;
int s_completed = 0;

// IndexedDB can be missing altogether, throw on open (a blocked site), or fail the first read.
EM_JS(void, picturo_storage_mount, (const char* dir), {
    const path = UTF8ToString(dir);
    const done = (ok, message) => {
        const text = allocateUTF8(message || "");
        Module._picturo_storage_loaded(ok ? 1 : 0, text);
        _free(text);
    };
    try {
        // Throws when the folder already exists, which is fine here.
        FS.mkdir(path);
    } catch (e) {
    }
    let idb = null;
    try {
        // typeof covers a missing name without an error, but reading the property can itself
        // throw.
        idb = typeof indexedDB === "undefined" ? null : indexedDB;
    } catch (e) {
        idb = null;
    }
    if (!idb) {
        done(false, "this browser offers no IndexedDB");
        return;
    }
    try {
        FS.mount(IDBFS, {}, path);
    } catch (e) {
        done(false, "mount failed: " + e);
        return;
    }
    try {
        // true copies from IndexedDB into memory. The answer comes later, so the stored files are
        // not there when this call returns.
        FS.syncfs(true, (err) => {
            if (err) {
                // The folder stays, in memory only.
                try { FS.unmount(path); } catch (e) {}
                try { FS.mkdir(path); } catch (e) {}
                done(false, String(err && err.message ? err.message : err));
            } else {
                done(true, "");
            }
        });
    } catch (e) {
        try { FS.unmount(path); } catch (e2) {}
        try { FS.mkdir(path); } catch (e2) {}
        done(false, String(e));
    }
});

EM_JS(void, picturo_storage_sync, (), {
    const done = (ok, message) => {
        const text = allocateUTF8(message || "");
        Module._picturo_storage_synced(ok ? 1 : 0, text);
        _free(text);
    };
    try {
        // false copies the other way, from memory to IndexedDB.
        FS.syncfs(false, (err) => done(!err, err ? String(err && err.message ? err.message : err) : ""));
    } catch (e) {
        done(false, String(e));
    }
});
}  // namespace

extern "C" {
EMSCRIPTEN_KEEPALIVE void picturo_storage_loaded(int ok, const char* error) {
    WebStorage::onLoaded(ok != 0, error ? error : "");
}
EMSCRIPTEN_KEEPALIVE void picturo_storage_synced(int ok, const char* error) {
    WebStorage::onSynced(ok != 0, error ? error : "");
}
}

void WebStorage::load(std::function<void(bool)> ready) {
    // Stored before mounting, because without IndexedDB the answer arrives, and ready runs, before
    // load() returns.
    s_ready = std::move(ready);
    picturo_storage_mount(kDirectory);
}

void WebStorage::onLoaded(bool ok, const std::string& error) {
    // Set before ready runs, so that a requestSync() made from it already counts.
    s_persistent = ok;
    if (ok)
        ENG_LOGI(kTag, "saved game folder %s read from the browser's storage", kDirectory);
    else
        ENG_LOGW(kTag, "the browser refused its storage (%s): this game is kept in memory only", error.c_str());
    if (auto ready = std::move(s_ready)) ready(ok);
}

bool WebStorage::isPersistent() {
    return s_persistent;
}

int WebStorage::completedSyncs() {
    return s_completed;
}

void WebStorage::requestSync() {
    // With storage in memory only there is nothing to copy to, so the request is dropped.
    if (s_persistent) s_requested = true;
}

void WebStorage::syncIfRequested() {
    if (!s_requested || s_inFlight) return;
    // Both flags change before the copy starts: a request made during it must count for the next
    // one, and a copy that fails at once calls onSynced() before this call returns.
    s_requested = false;
    s_inFlight = true;
    picturo_storage_sync();
}

void WebStorage::onSynced(bool ok, const std::string& error) {
    s_inFlight = false;
    if (ok) {
        ++s_completed;
        if (s_failureLogged) ENG_LOGI(kTag, "the saved game is written to the browser's storage again");
        s_failureLogged = false;
    } else {
        // Kept in memory meanwhile; the next commit tries again.
        if (!s_failureLogged) ENG_LOGE(kTag, "writing the saved game to the browser's storage failed: %s", error.c_str());
        s_failureLogged = true;
    }
    // A commit made while this copy ran is copied now.
    syncIfRequested();
}
