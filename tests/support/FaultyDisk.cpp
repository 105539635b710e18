/*
 * Sits between SQLite and the machine's own file system, passing calls on to the real one except
 * those that a full or read-only disk would refuse. The constructor looks up the real system and
 * registers this one as the default. From then on xOpen gives each opened file a method table
 * whose functions find the real file behind ours. The space left, the read-only switch and the
 * count of refusals are file-wide, since SQLite calls plain functions, so a change reaches files
 * that are already open.
 */
#include "tests/support/FaultyDisk.h"

#include <sqlite3.h>

#include <atomic>
#include <cstring>

namespace test {
namespace {

// Any negative value means no limit. Atomic, because connections on different threads may write at
// the same time.
std::atomic<int64_t> g_spaceLeft{-1};
std::atomic<bool> g_readOnly{false};
std::atomic<int> g_failures{0};
sqlite3_vfs* g_real = nullptr;
sqlite3_vfs g_vfs;

// Our file: SQLite allocates szOsFile bytes; the real file follows our header.
struct File {
    // Must stay the first member: SQLite hands back a pointer to it, and real() casts that pointer
    // to the whole File.
    sqlite3_file base;
    sqlite3_file* real;
};

sqlite3_file* real(sqlite3_file* f) {
    return reinterpret_cast<File*>(f)->real;
}

int fail(int code) {
    ++g_failures;
    return code;
}

// Takes `amount` bytes of space, or says the disk is full (nothing taken).
bool takeSpace(int64_t amount) {
    // With 100 bytes left, a write of 60 leaves 40; a second write of 60 is refused and the 40
    // stay, so a write of 40 still succeeds.
    int64_t left = g_spaceLeft.load();
    while (left >= 0) {
        if (left < amount) return false;
        // When another thread changed the count, the exchange fails and reloads left, so the loop
        // compares the amount with the new value before trying again.
        if (g_spaceLeft.compare_exchange_weak(left, left - amount)) return true;
    }
    return true;
}

int xClose(sqlite3_file* f) {
    sqlite3_file* r = real(f);
    const int rc = r->pMethods ? r->pMethods->xClose(r) : SQLITE_OK;
    return rc;
}
int xRead(sqlite3_file* f, void* buf, int amt, sqlite3_int64 off) {
    return real(f)->pMethods->xRead(real(f), buf, amt, off);
}
int xWrite(sqlite3_file* f, const void* buf, int amt, sqlite3_int64 off) {
    // Checked before the space is taken, so a write refused as read-only uses up none of it.
    if (g_readOnly) return fail(SQLITE_IOERR_WRITE);
    if (!takeSpace(amt)) return fail(SQLITE_FULL);
    return real(f)->pMethods->xWrite(real(f), buf, amt, off);
}
// A full disk does not stop truncation, and truncation gives no space back: the limit counts bytes
// written, overwrites included, not the size of the files.
int xTruncate(sqlite3_file* f, sqlite3_int64 size) {
    if (g_readOnly) return fail(SQLITE_IOERR_TRUNCATE);
    return real(f)->pMethods->xTruncate(real(f), size);
}
int xSync(sqlite3_file* f, int flags) {
    if (g_readOnly) return fail(SQLITE_IOERR_FSYNC);
    return real(f)->pMethods->xSync(real(f), flags);
}
int xFileSize(sqlite3_file* f, sqlite3_int64* size) {
    return real(f)->pMethods->xFileSize(real(f), size);
}
int xLock(sqlite3_file* f, int level) {
    return real(f)->pMethods->xLock(real(f), level);
}
int xUnlock(sqlite3_file* f, int level) {
    return real(f)->pMethods->xUnlock(real(f), level);
}
int xCheckReservedLock(sqlite3_file* f, int* out) {
    return real(f)->pMethods->xCheckReservedLock(real(f), out);
}
int xFileControl(sqlite3_file* f, int op, void* arg) {
    return real(f)->pMethods->xFileControl(real(f), op, arg);
}
int xSectorSize(sqlite3_file* f) {
    return real(f)->pMethods->xSectorSize(real(f));
}
int xDeviceCharacteristics(sqlite3_file* f) {
    return real(f)->pMethods->xDeviceCharacteristics(real(f));
}
// Shared memory goes straight to the real file, so neither the space limit nor the read-only
// switch touches it.
int xShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
    return real(f)->pMethods->xShmMap(real(f), region, size, extend, out);
}
int xShmLock(sqlite3_file* f, int offset, int n, int flags) {
    return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
}
void xShmBarrier(sqlite3_file* f) {
    real(f)->pMethods->xShmBarrier(real(f));
}
int xShmUnmap(sqlite3_file* f, int deleteFlag) {
    return real(f)->pMethods->xShmUnmap(real(f), deleteFlag);
}
int xFetch(sqlite3_file* f, sqlite3_int64 off, int amt, void** out) {
    return real(f)->pMethods->xFetch(real(f), off, amt, out);
}
int xUnfetch(sqlite3_file* f, sqlite3_int64 off, void* p) {
    return real(f)->pMethods->xUnfetch(real(f), off, p);
}

// Version 3 with every method, so the real file's shared memory and memory maps keep working; a real
// file without some of them gets the version it has.
sqlite3_io_methods g_methods[4];

int xOpen(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* outFlags) {
    auto* file = reinterpret_cast<File*>(f);
    // Points just past our header, into the part of SQLite's allocation that szOsFile reserved for
    // the real file.
    file->real = reinterpret_cast<sqlite3_file*>(file + 1);
    file->real->pMethods = nullptr;
    if (g_readOnly && (flags & SQLITE_OPEN_CREATE)) {
        int exists = 0;
        // Read-only refuses creation, not opening: a file that already exists goes on to the real
        // open. A null name, which SQLite uses for temporary files, counts as a file that does not
        // exist.
        if (!name || g_real->xAccess(g_real, name, SQLITE_ACCESS_EXISTS, &exists) != SQLITE_OK || !exists) {
            // SQLite calls xClose even after a failed open if the methods are set, so they must be
            // null on each failing path.
            f->pMethods = nullptr;
            return fail(SQLITE_CANTOPEN);
        }
    }
    // As on a read-only file system, the database itself opens for reading only (SQLite's own file
    // system does the same when the file cannot be opened for writing), and the connection says so.
    if (g_readOnly && (flags & SQLITE_OPEN_MAIN_DB) && (flags & SQLITE_OPEN_READWRITE)) {
        // CREATE goes together with READWRITE, as SQLite allows it only in that combination.
        // Journal and WAL files keep their flags; their writes are refused in xWrite instead.
        flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
    }
    const int rc = g_real->xOpen(g_real, name, file->real, flags, outFlags);
    if (rc != SQLITE_OK || !file->real->pMethods) {
        f->pMethods = nullptr;
        return rc;
    }
    const int version = file->real->pMethods->iVersion;
    // The index is the version itself, held between 1 and 3: a real version 2 gets table 2, a 4
    // gets table 3. Slot 0 is not used.
    f->pMethods = &g_methods[version < 1 ? 1 : version > 3 ? 3 : version];
    return SQLITE_OK;
}
int xDelete(sqlite3_vfs*, const char* name, int syncDir) {
    if (g_readOnly) return fail(SQLITE_IOERR_DELETE);
    return g_real->xDelete(g_real, name, syncDir);
}
int xAccess(sqlite3_vfs*, const char* name, int flags, int* out) {
    return g_real->xAccess(g_real, name, flags, out);
}
int xFullPathname(sqlite3_vfs*, const char* name, int n, char* out) {
    return g_real->xFullPathname(g_real, name, n, out);
}
void* xDlOpen(sqlite3_vfs*, const char* name) {
    return g_real->xDlOpen(g_real, name);
}
void xDlError(sqlite3_vfs*, int n, char* msg) {
    g_real->xDlError(g_real, n, msg);
}
void (*xDlSym(sqlite3_vfs*, void* h, const char* sym))(void) {
    return g_real->xDlSym(g_real, h, sym);
}
void xDlClose(sqlite3_vfs*, void* h) {
    g_real->xDlClose(g_real, h);
}
int xRandomness(sqlite3_vfs*, int n, char* out) {
    return g_real->xRandomness(g_real, n, out);
}
int xSleep(sqlite3_vfs*, int us) {
    return g_real->xSleep(g_real, us);
}
int xCurrentTime(sqlite3_vfs*, double* out) {
    return g_real->xCurrentTime(g_real, out);
}
// A file system may leave this method out, so it is checked before the call.
int xGetLastError(sqlite3_vfs*, int n, char* out) {
    return g_real->xGetLastError ? g_real->xGetLastError(g_real, n, out) : 0;
}
int xCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) {
    return g_real->xCurrentTimeInt64(g_real, out);
}

}  // namespace

FaultyDisk::FaultyDisk() {
    g_spaceLeft = -1;
    g_readOnly = false;
    g_failures = 0;
    // Has to come before the registration below; afterwards the default would be our own system,
    // and each forwarded call would come back to itself.
    g_real = sqlite3_vfs_find(nullptr);
    // SQLite reads iVersion to decide which methods it may call, so each table holds just those
    // its version promises: shared memory from 2, memory maps from 3.
    for (int v = 1; v <= 3; ++v) {
        sqlite3_io_methods& m = g_methods[v];
        m = {};
        m.iVersion = v;
        m.xClose = xClose;
        m.xRead = xRead;
        m.xWrite = xWrite;
        m.xTruncate = xTruncate;
        m.xSync = xSync;
        m.xFileSize = xFileSize;
        m.xLock = xLock;
        m.xUnlock = xUnlock;
        m.xCheckReservedLock = xCheckReservedLock;
        m.xFileControl = xFileControl;
        m.xSectorSize = xSectorSize;
        m.xDeviceCharacteristics = xDeviceCharacteristics;
        if (v >= 2) {
            m.xShmMap = xShmMap;
            m.xShmLock = xShmLock;
            m.xShmBarrier = xShmBarrier;
            m.xShmUnmap = xShmUnmap;
        }
        if (v >= 3) {
            m.xFetch = xFetch;
            m.xUnfetch = xUnfetch;
        }
    }
    g_vfs = {};
    g_vfs.iVersion = 2;
    // Room for both parts of a file: with a header of 16 bytes and a real file of 120, SQLite
    // allocates 136 for each open file.
    g_vfs.szOsFile = static_cast<int>(sizeof(File)) + g_real->szOsFile;
    g_vfs.mxPathname = g_real->mxPathname;
    g_vfs.zName = "picturo-faulty-disk";
    g_vfs.xOpen = xOpen;
    g_vfs.xDelete = xDelete;
    g_vfs.xAccess = xAccess;
    g_vfs.xFullPathname = xFullPathname;
    g_vfs.xDlOpen = xDlOpen;
    g_vfs.xDlError = xDlError;
    g_vfs.xDlSym = xDlSym;
    g_vfs.xDlClose = xDlClose;
    g_vfs.xRandomness = xRandomness;
    g_vfs.xSleep = xSleep;
    g_vfs.xCurrentTime = xCurrentTime;
    g_vfs.xGetLastError = xGetLastError;
    g_vfs.xCurrentTimeInt64 = xCurrentTimeInt64;
    // The 1 makes it the default, which affects connections opened from now on; those already open
    // stay on the file system they have.
    sqlite3_vfs_register(&g_vfs, 1);
}

FaultyDisk::~FaultyDisk() {
    sqlite3_vfs_unregister(&g_vfs);
    // The real system was still registered, but not as the default; registering it again with 1
    // puts it back in that place.
    sqlite3_vfs_register(g_real, 1);
}

void FaultyDisk::setSpaceLeft(int64_t bytes) {
    // Replaces what was left rather than adding to it. 0 makes the next write of a byte or more
    // fail.
    g_spaceLeft = bytes;
}
void FaultyDisk::setReadOnly(bool readOnly) {
    g_readOnly = readOnly;
}
int FaultyDisk::failures() const {
    // Counts the refusals made here, not errors that the real file system returns itself.
    return g_failures;
}

}  // namespace test
