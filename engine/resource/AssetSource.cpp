#include "engine/resource/AssetSource.h"

#include <SDL_rwops.h>
#include <sys/stat.h>

namespace eng {

namespace {
bool statIs(const std::string& path, mode_t type) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && (st.st_mode & S_IFMT) == type;
}
}  // namespace

bool DirectoryAssetSource::isFile(const std::string& name) const {
    return statIs(m_root + name, S_IFREG);
}

bool DirectoryAssetSource::isDirectory(const std::string& name) const {
    return statIs(m_root + name, S_IFDIR);
}

SDL_RWops* DirectoryAssetSource::open(const std::string& name) const {
    // A directory opens as a stream on some systems and then fails every read; it is not a file.
    if (!isFile(name)) return nullptr;
    return SDL_RWFromFile((m_root + name).c_str(), "rb");
}

bool PackageAssetSource::isFile(const std::string& name) const {
    SDL_RWops* rw = open(name);
    if (!rw) return false;
    SDL_RWclose(rw);
    return true;
}

SDL_RWops* PackageAssetSource::open(const std::string& name) const {
    // On the phone SDL reads a relative name from the app's packed assets.
    return SDL_RWFromFile(name.c_str(), "rb");
}

void MemoryAssetSource::add(const std::string& name, std::string bytes) {
    m_files[name] = std::move(bytes);
}

bool MemoryAssetSource::isFile(const std::string& name) const {
    return m_files.count(name) != 0;
}

bool MemoryAssetSource::isDirectory(const std::string& name) const {
    if (name.empty()) return false;
    const std::string prefix = name.back() == '/' ? name : name + "/";
    auto it = m_files.lower_bound(prefix);
    return it != m_files.end() && it->first.compare(0, prefix.size(), prefix) == 0;
}

SDL_RWops* MemoryAssetSource::open(const std::string& name) const {
    auto it = m_files.find(name);
    if (it == m_files.end()) return nullptr;
    ++m_opens;
    return SDL_RWFromConstMem(it->second.data(), static_cast<int>(it->second.size()));
}

int MemoryAssetSource::openCount() const {
    return m_opens.load();
}

bool readAll(SDL_RWops* rw, std::string& out) {
    out.clear();
    if (!rw) return false;
    char buf[65536];
    bool ok = true;
    for (;;) {
        const size_t n = SDL_RWread(rw, buf, 1, sizeof buf);
        if (n == 0) {
            // SDL reports an error and the end of the stream the same way; a stream whose size is
            // known tells them apart.
            const Sint64 size = SDL_RWsize(rw);
            ok = size < 0 || static_cast<Sint64>(out.size()) == size;
            break;
        }
        out.append(buf, n);
    }
    SDL_RWclose(rw);
    if (!ok) out.clear();
    return ok;
}

}  // namespace eng
