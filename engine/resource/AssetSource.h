#pragma once
#include <atomic>
#include <map>
#include <memory>
#include <string>

struct SDL_RWops;

namespace eng {

// One place assets are read from: a directory, the app's package on the phone, or memory. Every read
// goes through SDL_RWops, which on the phone reaches the files packed inside the app. Names given to a
// source are already checked and normalised relative paths ("w1600/sheet.plist"). Reads may come from
// the picture decoder's worker thread, so a source must allow concurrent const calls.
class AssetSource {
public:
    virtual ~AssetSource() = default;

    virtual bool isFile(const std::string& name) const = 0;
    virtual bool isDirectory(const std::string& name) const = 0;
    // A new stream over the file, or null when it is missing; the caller closes it.
    virtual SDL_RWops* open(const std::string& name) const = 0;
    // What the file is called in logs and in fullPathForFilename: a real path where there is one.
    virtual std::string describe(const std::string& name) const = 0;
};

// A directory of the file system (`root` ends with "/").
class DirectoryAssetSource : public AssetSource {
public:
    explicit DirectoryAssetSource(std::string root) : m_root(std::move(root)) {}
    bool isFile(const std::string& name) const override;
    bool isDirectory(const std::string& name) const override;
    SDL_RWops* open(const std::string& name) const override;
    std::string describe(const std::string& name) const override { return m_root + name; }
    const std::string& root() const { return m_root; }

private:
    std::string m_root;
};

// The assets packed into the app on the phone: SDL opens a relative name there. A file exists when it
// opens; the package has no directory listing SDL could ask, so no directory is reported.
class PackageAssetSource : public AssetSource {
public:
    bool isFile(const std::string& name) const override;
    bool isDirectory(const std::string&) const override { return false; }
    SDL_RWops* open(const std::string& name) const override;
    std::string describe(const std::string& name) const override { return "package:" + name; }
};

// Files held in memory (tests serve a whole asset root this way, touching no file system).
class MemoryAssetSource : public AssetSource {
public:
    void add(const std::string& name, std::string bytes);
    bool isFile(const std::string& name) const override;
    // A directory is any proper prefix of a file name ending at a "/".
    bool isDirectory(const std::string& name) const override;
    SDL_RWops* open(const std::string& name) const override;
    std::string describe(const std::string& name) const override { return "memory:" + name; }
    // How many streams were opened so far (tests check that reads went through here).
    int openCount() const;

private:
    std::map<std::string, std::string> m_files;
    mutable std::atomic<int> m_opens{0};
};

// Reads a whole stream and closes it. False (and `out` empty) on a read error.
bool readAll(SDL_RWops* rw, std::string& out);

}  // namespace eng
