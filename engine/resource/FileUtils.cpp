/*
 * Turns asset names into streams or bytes and keeps the directory the game writes to. A name is
 * first checked (no "..", no embedded NUL, an absolute one inside a directory source or the
 * writable directory), then looked up through the search sources in the order they were added,
 * with the resolution directories tried inside each. Reading, opening and existence tests for
 * files share that one lookup, so they agree on which file a name means. Sources and their labels
 * sit in two lists with matching indexes. The writable directory is chosen and created when first
 * needed.
 */
#include "engine/resource/FileUtils.h"

#include <SDL_filesystem.h>
#include <SDL_rwops.h>
#include <SDL_stdinc.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "engine/platform/Log.h"
#include "engine/resource/AssetSource.h"

namespace eng {

namespace {
constexpr const char* kTag = "FileUtils";

// An empty string becomes "/", the file system's root, so callers must turn empty input away
// first.
std::string withSlash(std::string p) {
    if (p.empty() || p.back() != '/') p += '/';
    return p;
}

// Roots come from the program itself (command line, build settings), so they are made absolute
// and normalised once here; only names are treated as outside input.
std::string absoluteDir(const std::string& dir) {
    std::error_code ec;
    std::string abs = std::filesystem::absolute(dir, ec).string();
    if (ec) abs = dir;
    std::string norm;
    // A path with ".." makes normalize fail and leave norm empty; a root such as "../data" then
    // keeps its absolute but unnormalised form.
    if (!FileUtils::normalize(abs, norm)) norm = abs;
    return withSlash(norm);
}

bool isDirectory(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Creates each missing level from the left: "/a/b" gives "" (skipped), "/a", then "/a/b". An
// existing directory counts as success.
bool mkdirs(const std::string& path) {
    std::string partial;
    size_t pos = 0;
    while (pos <= path.size()) {
        size_t next = path.find('/', pos);
        if (next == std::string::npos) next = path.size();
        partial = path.substr(0, next);
        if (!partial.empty() && !isDirectory(partial)) {
            // EEXIST is tolerated because another process may create the directory between the
            // test and mkdir. A plain file of that name gives the same error; then the next
            // level's mkdir or the final test fails.
            if (::mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST) return false;
        }
        pos = next + 1;
    }
    return isDirectory(path);
}

// SDL's place for the app's data, or null. On the desktop SDL builds it from HOME, which must then be
// absolute (a relative one would put the saves wherever the game was started).
char* platformPrefPath(const char* home) {
#ifndef __ANDROID__
    if (!home || home[0] != '/') return nullptr;
#else
    (void)home;
#endif
    // SDL allocates the returned string, so the caller must release it with SDL_free.
    return SDL_GetPrefPath("", "picturo");
}

// Absolute names (already checked to lie inside a root or the writable directory) open as they are.
const std::shared_ptr<const AssetSource>& absoluteFiles() {
    // The empty root makes the source's root + name equal to the absolute name itself.
    static const std::shared_ptr<const AssetSource> source = std::make_shared<DirectoryAssetSource>("");
    return source;
}
}  // namespace

FileUtils* FileUtils::s_instance = nullptr;

FileUtils* FileUtils::getInstance() {
    if (!s_instance) s_instance = new FileUtils();
    return s_instance;
}

// Pointers taken from getInstance dangle after this. The next getInstance builds a new object,
// without the search paths set on the old one.
void FileUtils::destroyInstance() {
    delete s_instance;
    s_instance = nullptr;
}

FileUtils::FileUtils() = default;

void FileUtils::addSearchPath(const std::string& root) {
    if (root.empty()) return;
    std::string dir = absoluteDir(root);
    // The source gets a copy of dir before the next line moves it into m_roots; swapping the two
    // lines would hand the source a moved-from string.
    m_sources.push_back(std::make_shared<DirectoryAssetSource>(dir));
    m_roots.push_back(std::move(dir));
}

void FileUtils::setSearchPaths(const std::vector<std::string>& roots) {
    m_roots.clear();
    m_sources.clear();
    for (const auto& r : roots) addSearchPath(r);
}

void FileUtils::addSearchSource(std::shared_ptr<const AssetSource> source, const std::string& label) {
    if (!source) return;
    m_sources.push_back(std::move(source));
    // Pushed even though it is just a label, to keep m_roots in step with m_sources: allowedBases
    // pairs them by index. For a directory source, the label is what absolute names are compared
    // with.
    m_roots.push_back(label);
}

void FileUtils::setSearchResolutionsOrder(const std::vector<std::string>& order) {
    m_resolutions.clear();
    for (const auto& r : order) {
        if (r.empty()) continue;
        if (!isSafeRelativeName(r)) {
            ENG_LOGW(kTag, "refused resolution directory \"%s\"", r.c_str());
            continue;
        }
        // Cannot fail or come out empty after the check above, so the stored entry is a relative
        // directory with one trailing slash, ready to be put before a file name.
        std::string norm;
        normalize(r, norm);
        m_resolutions.push_back(withSlash(norm));
    }
}

// Works on the text alone, without touching the disk: "/a//./b/" becomes "/a/b". Any ".." part is
// refused, even a harmless "a/../b", and out is then left unchanged.
bool FileUtils::normalize(const std::string& path, std::string& out) {
    std::vector<std::string> parts;
    size_t pos = 0;
    while (pos <= path.size()) {
        size_t next = path.find('/', pos);
        if (next == std::string::npos) next = path.size();
        std::string part = path.substr(pos, next - pos);
        if (part == "..") return false;
        if (!part.empty() && part != ".") parts.push_back(std::move(part));
        pos = next + 1;
    }
    out.clear();
    if (!path.empty() && path[0] == '/') out += '/';
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i) out += '/';
        out += parts[i];
    }
    return true;
}

bool FileUtils::isSafeRelativeName(const std::string& name) {
    if (name.empty() || name[0] == '/') return false;
    if (name.find('\0') != std::string::npos) return false;
    std::string norm;
    return normalize(name, norm) && !norm.empty();
}

// Bases must end in "/": that slash keeps "/data/" from matching "/database/x".
bool FileUtils::isInside(const std::string& path, const std::vector<std::string>& bases) {
    for (const auto& b : bases) {
        if (path.size() >= b.size() && path.compare(0, b.size(), b) == 0) return true;
        // The base directory itself (without its trailing slash).
        if (path.size() + 1 == b.size() && b.compare(0, path.size(), path) == 0) return true;
    }
    return false;
}

std::vector<std::string> FileUtils::allowedBases() const {
    std::vector<std::string> bases;
    for (size_t i = 0; i < m_sources.size(); ++i) {
        if (dynamic_cast<const DirectoryAssetSource*>(m_sources[i].get())) bases.push_back(m_roots[i]);
    }
    // getWritablePath may create the directory, so merely checking an absolute name can touch the
    // disk.
    bases.push_back(getWritablePath());
    return bases;
}

bool FileUtils::checkName(const std::string& name, const char* what) const {
    if (name.empty()) return false;
    if (name.find('\0') != std::string::npos) {
        // One fixed key, so this is logged once per process; the refusals below are logged once
        // per name.
        logOnce(LogLevel::Warn, kTag, "refused-nul", "refused %s with an embedded NUL", what);
        return false;
    }
    std::string norm;
    if (!normalize(name, norm)) {
        logOnce(LogLevel::Warn, kTag, "refused:" + name, "refused %s \"%s\": \"..\" is not allowed", what,
                name.c_str());
        return false;
    }
    if (name[0] == '/' && !isInside(norm, allowedBases())) {
        logOnce(LogLevel::Warn, kTag, "refused:" + name,
                "refused %s \"%s\": outside the asset and data directories", what, name.c_str());
        return false;
    }
    return true;
}

bool FileUtils::locate(const std::string& name, Located& out) const {
    if (!checkName(name, "file name")) return false;
    std::string norm;
    normalize(name, norm);
    // Names such as "." pass checkName but normalise to nothing.
    if (norm.empty()) return false;
    if (norm[0] == '/') {
        if (!absoluteFiles()->isFile(norm)) return false;
        out = {absoluteFiles(), norm};
        return true;
    }
    // Source order outranks resolution order. With resolutions "hd/" and "sd/", "a.png" is tried
    // as hd/a.png, sd/a.png and a.png in the first source before the second is asked.
    for (const auto& source : m_sources) {
        for (const auto& res : m_resolutions) {
            if (source->isFile(res + norm)) {
                out = {source, res + norm};
                return true;
            }
        }
        if (source->isFile(norm)) {
            out = {source, norm};
            return true;
        }
    }
    return false;
}

std::string FileUtils::fullPathForFilename(const std::string& name) const {
    Located found;
    return locate(name, found) ? found.source->describe(found.name) : std::string();
}

// The caller closes the returned stream. Opening can still fail after a successful lookup, for
// example when the file is unreadable.
SDL_RWops* FileUtils::openFile(const std::string& name) const {
    Located found;
    if (!locate(name, found)) return nullptr;
    SDL_RWops* rw = found.source->open(found.name);
    if (!rw)
        ENG_LOGW(kTag, "cannot open \"%s\": %s", found.source->describe(found.name).c_str(), SDL_GetError());
    return rw;
}

bool FileUtils::isFileExist(const std::string& name) const {
    Located found;
    return locate(name, found);
}

// Missing, unreadable and empty files all give an empty string; isFileExist tells a missing one
// apart.
std::string FileUtils::getStringFromFile(const std::string& name) const {
    Located found;
    std::string out;
    if (!locate(name, found)) {
        if (!name.empty()) ENG_LOGW(kTag, "file not found: \"%s\"", name.c_str());
        return out;
    }
    // readAll accepts a null stream and closes a real one, so nothing is left to release here.
    if (!readAll(found.source->open(found.name), out)) {
        ENG_LOGW(kTag, "cannot read \"%s\": %s", found.source->describe(found.name).c_str(), SDL_GetError());
        out.clear();
    }
    return out;
}

std::vector<uint8_t> FileUtils::getDataFromFile(const std::string& name) const {
    const std::string s = getStringFromFile(name);
    return std::vector<uint8_t>(s.begin(), s.end());
}

// An empty path brings back the default location at the next getWritablePath.
void FileUtils::setWritablePath(const std::string& path) {
    m_writablePath = path.empty() ? std::string() : absoluteDir(path);
    m_writableCreated = false;
}

std::string FileUtils::getWritablePath() const {
    if (m_writablePath.empty()) {
        const char* xdg = std::getenv("XDG_DATA_HOME");
        const char* home = std::getenv("HOME");
        std::string base;
        // An XDG value that is not absolute must be ignored, as the XDG rules say.
        if (xdg && xdg[0] == '/') {
            base = xdg;
        } else if (char* pref = (xdg && *xdg) ? nullptr : platformPrefPath(home)) {
            // Without XDG, the platform's own place for the app's data: the XDG default on Linux, the
            // app's internal storage on the phone. SDL's answer already ends in "picturo/".
            std::string path = pref;
            SDL_free(pref);
            m_writablePath = absoluteDir(path);
        } else if (home && home[0] == '/') {
            base = std::string(home) + "/.local/share";
        } else if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/') {
            base = std::string(pw->pw_dir) + "/.local/share";
        } else {
            // Never a shared directory such as /tmp, where another user could plant a store.
            base = std::string(1, '.');
        }
        // Still empty unless SDL supplied the path above; that one needs no subdirectory added.
        if (m_writablePath.empty()) m_writablePath = absoluteDir(base + "/picturo");
    }
    if (!m_writableCreated) {
        // Drops the trailing slash. After a failure the flag stays false, so each later call tries
        // again and logs again, and the path is returned regardless.
        m_writableCreated = mkdirs(m_writablePath.substr(0, m_writablePath.size() - 1));
        if (!m_writableCreated) {
            ENG_LOGE(kTag, "cannot create the writable directory \"%s\": %s", m_writablePath.c_str(),
                     std::strerror(errno));
        }
    }
    return m_writablePath;
}

bool FileUtils::createDirectory(const std::string& path) const {
    if (path.empty()) return false;
    std::string norm;
    if (path.find('\0') != std::string::npos || !normalize(path, norm)) {
        ENG_LOGW(kTag, "refused directory \"%s\": \"..\" is not allowed", path.c_str());
        return false;
    }
    if (norm.empty()) return false;
    const std::string writable = getWritablePath();
    // Relative names are taken from the writable directory, not from the search sources.
    std::string target = norm[0] == '/' ? norm : writable + norm;
    if (!isInside(target, {writable})) {
        ENG_LOGW(kTag, "refused directory \"%s\": outside the writable directory", path.c_str());
        return false;
    }
    if (!target.empty() && target.back() == '/') target.pop_back();
    if (!mkdirs(target)) {
        ENG_LOGW(kTag, "cannot create directory \"%s\": %s", target.c_str(), std::strerror(errno));
        return false;
    }
    return true;
}

bool FileUtils::isDirectoryExist(const std::string& path) const {
    if (!checkName(path, "directory")) return false;
    std::string norm;
    normalize(path, norm);
    if (norm.empty()) return false;
    if (norm[0] == '/') return isDirectory(norm);
    for (const auto& source : m_sources) {
        for (const auto& res : m_resolutions) {
            if (source->isDirectory(res + norm)) return true;
        }
        if (source->isDirectory(norm)) return true;
    }
    // Relative directories are also sought in the writable directory, last of all; locate has no
    // such fallback for files.
    return isDirectory(getWritablePath() + norm);
}

}  // namespace eng
