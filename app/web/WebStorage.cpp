// This file carries JavaScript in EM_JS and EM_ASM blocks, which clang-format would break ("===" into
// "== ="): it is formatted by hand.
// clang-format off
#include "app/web/WebStorage.h"

#include <emscripten.h>

#include <cstdlib>
#include <utility>

#include "engine/platform/Log.h"

namespace {
// Keeps a saved game across page loads by pairing a synchronous localStorage copy with an
// asynchronous IndexedDB folder. Loading runs the init script, mounts the folder, lets the newer
// generation win, and comes back through an exported C function to run the ready callback. Each
// commit then raises the generation, copies the store file at once and marks the folder for
// write-back, which a later call starts. The script halves share Module.picturoStorage, so the
// init script must run before the mount, copy and sync functions. The static flags hold the C++
// side's state between those callbacks.
constexpr const char* kTag = "WebStorage";

std::function<void(bool)> s_ready;
bool s_persistent = false;
bool s_requested = false;
// At most one write-back runs at a time; a request made meanwhile waits in s_requested until
// onSynced looks at it.
bool s_inFlight = false;
// Set by the first failed write-back and cleared by the next good one, so a run of failures logs
// one warning and one recovery.
bool s_failureLogged = false;
int s_completed = 0;

// Shared by the functions below: the localStorage key and the generation file beside the store, and a
// reason a player or maintainer can read for a refusal (the browsers' own are "SecurityError" or a
// property of null).
EM_JS(void, picturo_storage_init_script, (const char* dir, const char* store), {
    const S = Module.picturoStorage = Module.picturoStorage || {};
    S.dir = UTF8ToString(dir);
    S.store = UTF8ToString(store);
    S.generationFile = S.store + ".generation";
    S.key = "picturo-store";
    S.generation = 0;
    S.copies = 0;
    S.longestMs = 0;
    // Larger files are left to IndexedDB alone: localStorage holds a few megabytes per site.
    S.limit = 1024 * 1024;
    S.reason = (e) => {
        const name = e && e.name ? e.name : "";
        if (name === "QuotaExceededError") return "the browser's storage for this site is full";
        if (name === "SecurityError") return "the browser does not allow this site to store data";
        if (name === "InvalidStateError") return "the browser's storage for this site is not available";
        const text = String(e && e.message ? e.message : e);
        return "the browser's storage for this site could not be used (" + text + ")";
    };
    S.local = () => {
        try {
            // Merely reading this property can throw where the site's storage is blocked, so it
            // belongs inside the try.
            const ls = window.localStorage;
            if (!ls) return null;
            // A probe whose value is dropped: storage that exists but refuses reads fails here and
            // counts as absent.
            ls.getItem(S.key);
            return ls;
        } catch (e) {
            S.localError = S.reason(e);
            return null;
        }
    };
    S.readGeneration = () => {
        try {
            // Text that is not a number gives NaN, which becomes 0; a missing file throws and also
            // gives 0. Any valid localStorage copy is then newer.
            return Number(FS.readFile(S.generationFile, { encoding: "utf8" })) || 0;
        } catch (e) {
            return 0;
        }
    };
    // The localStorage copy replaces the folder's store file when it is newer; "" when nothing changed.
    S.restore = () => {
        const ls = S.local();
        const fileGeneration = S.readGeneration();
        S.generation = fileGeneration;
        if (!ls) return "";
        let text = null;
        try {
            text = ls.getItem(S.key);
        } catch (e) {
            return "";
        }
        if (!text) return "";
        const colon = text.indexOf(":");
        const generation = colon > 0 ? Number(text.slice(0, colon)) : NaN;
        if (!(generation > 0)) return "the copy in localStorage is not a saved game: ignored";
        if (generation <= fileGeneration) return "";
        let bytes;
        try {
            // Only a strictly newer copy gets this far: "8:..." replaces a folder at 7, while
            // "7:..." against 7 has already returned. atob yields one character per byte, so
            // charCodeAt restores the bytes exactly.
            const raw = atob(text.slice(colon + 1));
            bytes = new Uint8Array(raw.length);
            for (let i = 0; i < raw.length; ++i) bytes[i] = raw.charCodeAt(i);
        } catch (e) {
            return "the copy in localStorage is damaged: ignored";
        }
        const header = "SQLite format 3";
        for (let i = 0; i < header.length; ++i)
            if (bytes[i] !== header.charCodeAt(i)) return "the copy in localStorage is not a saved game: ignored";
        FS.writeFile(S.store, bytes);
        FS.writeFile(S.generationFile, String(generation));
        // A journal left beside the older file would roll the newer one back.
        try {
            FS.unlink(S.store + "-journal");
        } catch (e) {
        }
        S.generation = generation;
        return "the saved game of generation " + generation + " taken from localStorage (the folder held " +
               fileGeneration + ")";
    };
});

// IndexedDB can be missing altogether, throw on open (a blocked site), or fail the first read;
// localStorage can be blocked with it or alone.
EM_JS(void, picturo_storage_mount, (), {
    const S = Module.picturoStorage;
    const done = (idb, message) => {
        let restored = "";
        try {
            // Runs on the refused path too, so a localStorage copy can fill the in-memory folder
            // when IndexedDB gave nothing.
            restored = S.restore();
        } catch (e) {
            restored = "the copy in localStorage could not be read: " + S.reason(e);
        }
        const local = !!S.local();
        S.localKept = local;
        let text = "";
        if (!idb && !local) text = message + "; " + (S.localError || "localStorage is not available");
        else if (!idb) text = "IndexedDB refused (" + message + "): kept in localStorage only";
        else if (!local)
            text = "localStorage refused (" + (S.localError || "not available") +
                   "): kept in IndexedDB only, so a reload right after a change may lose it";
        if (restored) text = (text ? text + "; " : "") + restored;
        const line = allocateUTF8(text);
        Module._picturo_storage_loaded(idb ? 1 : 0, local ? 1 : 0, line);
        _free(line);
    };
    try {
        // mkdir throws when the folder already exists, which is fine here.
        FS.mkdir(S.dir);
    } catch (e) {
    }
    let idb = null;
    try {
        idb = typeof indexedDB === "undefined" ? null : indexedDB;
    } catch (e) {
        done(false, S.reason(e));
        return;
    }
    if (!idb) {
        // This path calls back before the mount function returns, so the ready callback can run
        // inside load().
        done(false, "this browser offers no IndexedDB");
        return;
    }
    const inMemory = () => {
        try { FS.unmount(S.dir); } catch (e) {}
        try { FS.mkdir(S.dir); } catch (e) {}
    };
    try {
        FS.mount(IDBFS, {}, S.dir);
    } catch (e) {
        inMemory();
        done(false, S.reason(e));
        return;
    }
    try {
        // true reads from IndexedDB into memory; restore must wait for this callback, or it would
        // compare against a folder not yet filled.
        FS.syncfs(true, (err) => {
            if (err) {
                // Drops the IDBFS mount, leaving a plain memory folder at the same path for the
                // game to write to.
                inMemory();
                done(false, S.reason(err));
            } else {
                done(true, "");
            }
        });
    } catch (e) {
        inMemory();
        done(false, S.reason(e));
    }
});

// Synchronous: the file's bytes are in localStorage when this returns. 0 copied, 1 too large (left to
// IndexedDB), 2 refused (Module.picturoStorage.lastError says why).
EM_JS(int, picturo_storage_copy, (), {
    const S = Module.picturoStorage;
    const start = performance.now();
    S.generation += 1;
    let result = 0;
    try {
        // Written before the copy is tried, so the folder carries the new number even if
        // localStorage refuses. With 7 left in localStorage and 8 written back to IndexedDB, the
        // next load ignores the stale 7.
        FS.writeFile(S.generationFile, String(S.generation));
        const bytes = FS.readFile(S.store);
        const ls = S.localKept ? window.localStorage : null;
        if (!ls) {
            result = 2;
            S.lastError = "localStorage is not available";
        } else if (bytes.length > S.limit) {
            result = 1;
        } else {
            // Built in pieces of 32768 bytes, because passing a whole file as call arguments can
            // exceed the engine's limit; 100000 bytes take four pieces.
            let raw = "";
            for (let i = 0; i < bytes.length; i += 0x8000)
                raw += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
            // The number before the colon is what restore parses. A setItem that throws on a full
            // quota leaves the previous value in place.
            ls.setItem(S.key, S.generation + ":" + btoa(raw));
        }
    } catch (e) {
        result = 2;
        S.lastError = S.reason(e);
    }
    const ms = performance.now() - start;
    if (result === 0) S.copies += 1;
    if (ms > S.longestMs) S.longestMs = ms;
    return result;
});

// false writes memory out to IndexedDB. Both the callback and a direct throw end in done, which
// releases s_inFlight on the C++ side.
EM_JS(void, picturo_storage_sync, (), {
    const S = Module.picturoStorage;
    const done = (ok, message) => {
        const text = allocateUTF8(message || "");
        Module._picturo_storage_synced(ok ? 1 : 0, text);
        _free(text);
    };
    try {
        FS.syncfs(false, (err) => done(!err, err ? S.reason(err) : ""));
    } catch (e) {
        done(false, S.reason(e));
    }
});

// The string is allocated on the heap for the caller, who must free it.
EM_JS(char*, picturo_storage_last_error, (), {
    return allocateUTF8(Module.picturoStorage.lastError || "unknown");
});

bool s_indexedDb = false;
bool s_localStorage = false;
// True while a copy problem has been logged and not yet recovered from; it keeps each commit from
// repeating the warning.
bool s_copyNoted = false;
}  // namespace

extern "C" {
EMSCRIPTEN_KEEPALIVE void picturo_storage_loaded(int indexedDb, int localStorage, const char* note) {
    s_indexedDb = indexedDb != 0;
    s_localStorage = localStorage != 0;
    // One working store is enough to count as persistent. The note becomes a std::string here
    // because the script frees its buffer after the call.
    WebStorage::onLoaded(s_indexedDb || s_localStorage, note ? note : "");
}
EMSCRIPTEN_KEEPALIVE void picturo_storage_synced(int ok, const char* error) {
    WebStorage::onSynced(ok != 0, error ? error : "");
}
}

void WebStorage::load(std::function<void(bool)> ready) {
    // Stored before mounting, since the mount may call back immediately.
    s_ready = std::move(ready);
    picturo_storage_init_script(kDirectory, kStoreFile);
    picturo_storage_mount();
}

void WebStorage::onLoaded(bool ok, const std::string& note) {
    // Set before ready runs, because commits made from within it already check this flag.
    s_persistent = ok;
    if (!ok)
        ENG_LOGW(kTag, "the browser refused to keep the saved game (%s): it is kept in memory only", note.c_str());
    else if (!note.empty())
        ENG_LOGI(kTag, "saved game folder %s read in: %s", kDirectory, note.c_str());
    else
        ENG_LOGI(kTag, "saved game folder %s read from the browser's storage", kDirectory);
    if (auto ready = std::move(s_ready)) ready(ok);
}

bool WebStorage::isPersistent() {
    return s_persistent;
}

int WebStorage::completedSyncs() {
    return s_completed;
}

int WebStorage::completedCopies() {
    return EM_ASM_INT({ return Module.picturoStorage ? Module.picturoStorage.copies : 0; });
}

double WebStorage::generation() {
    return EM_ASM_DOUBLE({ return Module.picturoStorage ? Module.picturoStorage.generation : 0; });
}

// Attempts that were too large or refused are timed as well, not just completed copies.
double WebStorage::longestCopyMs() {
    return EM_ASM_DOUBLE({ return Module.picturoStorage ? Module.picturoStorage.longestMs : 0; });
}

void WebStorage::onCommit() {
    if (!s_persistent) return;
    const int result = picturo_storage_copy();
    if (result == 1 && !s_copyNoted) {
        ENG_LOGW(kTag, "the saved game is larger than localStorage keeps: it is written to IndexedDB only");
        s_copyNoted = true;
    } else if (result == 2 && !s_copyNoted && s_localStorage) {
        // Reached only if localStorage worked at load; otherwise every commit gives 2 and the load
        // message has already said so.
        char* why = picturo_storage_last_error();
        ENG_LOGW(kTag, "the saved game could not be copied to localStorage (%s): it is written to IndexedDB only",
                 why ? why : "");
        std::free(why);
        s_copyNoted = true;
    } else if (result == 0 && s_copyNoted) {
        ENG_LOGI(kTag, "the saved game is copied to localStorage again");
        s_copyNoted = false;
    }
    // Requested whatever the copy's result, as IndexedDB is the remaining place when localStorage
    // fails.
    requestSync();
}

void WebStorage::requestSync() {
    // Without IndexedDB the folder is plain memory, so no write-back is ever requested.
    if (s_indexedDb) s_requested = true;
}

void WebStorage::syncIfRequested() {
    if (!s_requested || s_inFlight) return;
    // Cleared before the copy starts, so a commit during it sets the flag again and is not lost.
    s_requested = false;
    s_inFlight = true;
    picturo_storage_sync();
}

void WebStorage::onSynced(bool ok, const std::string& error) {
    // Must be cleared before the syncIfRequested call below, which would otherwise return at once.
    s_inFlight = false;
    if (ok) {
        ++s_completed;
        if (s_failureLogged) ENG_LOGI(kTag, "the saved game is written to IndexedDB again");
        s_failureLogged = false;
    } else {
        // The localStorage copy holds it meanwhile; the next commit tries again.
        if (!s_failureLogged) ENG_LOGW(kTag, "writing the saved game to IndexedDB failed: %s", error.c_str());
        s_failureLogged = true;
    }
    // A commit made while this copy ran is copied now.
    syncIfRequested();
}
// clang-format on
