#pragma once
// A disk that fails on demand, for the store's tests: a SQLite file system registered as the default,
// over the real one, that can run out of space after a number of bytes, or turn read-only, mid-run.
// Works the same on any machine (no mount needed). While installed, every connection opened (the
// store's and its checkpoint worker's) goes through it.
#include <cstdint>

namespace test {

class FaultyDisk {
public:
    // Installs the file system as SQLite's default; uninstalled (the real one back) on destruction.
    FaultyDisk();
    ~FaultyDisk();
    FaultyDisk(const FaultyDisk&) = delete;
    FaultyDisk& operator=(const FaultyDisk&) = delete;

    // Writes succeed until `bytes` more have been written, then fail with "disk full"; -1: no limit.
    void setSpaceLeft(int64_t bytes);
    // Every write, truncation and sync fails, and no file can be created, as on a file system
    // remounted read-only; a database opened meanwhile opens read-only. False gives the disk back.
    void setReadOnly(bool readOnly);
    // Failed operations since installation.
    int failures() const;
};

}  // namespace test
