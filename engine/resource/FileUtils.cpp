#include "engine/resource/FileUtils.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "engine/platform/Log.h"

namespace eng {

namespace {
constexpr const char* kTag = "FileUtils";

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
    if (!FileUtils::normalize(abs, norm)) norm = abs;
    return withSlash(norm);
}

bool isRegularFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool isDirectory(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool mkdirs(const std::string& path) {
    std::string partial;
    size_t pos = 0;
    while (pos <= path.size()) {
        size_t next = path.find('/', pos);
        if (next == std::string::npos) next = path.size();
        partial = path.substr(0, next);
        if (!partial.empty() && !isDirectory(partial)) {
            if (::mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST) return false;
        }
        pos = next + 1;
    }
    return isDirectory(path);
}

bool readWhole(const std::string& path, std::string& out) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    out.clear();
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    const bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}
}  // namespace

FileUtils* FileUtils::s_instance = nullptr;

FileUtils* FileUtils::getInstance() {
    if (!s_instance) s_instance = new FileUtils();
    return s_instance;
}

void FileUtils::destroyInstance() {
    delete s_instance;
    s_instance = nullptr;
}

FileUtils::FileUtils() = default;

void FileUtils::addSearchPath(const std::string& root) {
    if (root.empty()) return;
    m_roots.push_back(absoluteDir(root));
}

void FileUtils::setSearchPaths(const std::vector<std::string>& roots) {
    m_roots.clear();
    for (const auto& r : roots) addSearchPath(r);
}

void FileUtils::setSearchResolutionsOrder(const std::vector<std::string>& order) {
    m_resolutions.clear();
    for (const auto& r : order) {
        if (r.empty()) continue;
        if (!isSafeRelativeName(r)) {
            ENG_LOGW(kTag, "refused resolution directory \"%s\"", r.c_str());
            continue;
        }
        std::string norm;
        normalize(r, norm);
        m_resolutions.push_back(withSlash(norm));
    }
}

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

bool FileUtils::isInside(const std::string& path, const std::vector<std::string>& bases) {
    for (const auto& b : bases) {
        if (path.size() >= b.size() && path.compare(0, b.size(), b) == 0) return true;
        // The base directory itself (without its trailing slash).
        if (path.size() + 1 == b.size() && b.compare(0, path.size(), path) == 0) return true;
    }
    return false;
}

std::vector<std::string> FileUtils::allowedBases() const {
    std::vector<std::string> bases = m_roots;
    bases.push_back(getWritablePath());
    return bases;
}

bool FileUtils::checkName(const std::string& name, const char* what) const {
    if (name.empty()) return false;
    if (name.find('\0') != std::string::npos) {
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

std::string FileUtils::fullPathForFilename(const std::string& name) const {
    if (!checkName(name, "file name")) return "";
    std::string norm;
    normalize(name, norm);
    if (norm.empty()) return "";
    if (norm[0] == '/') return isRegularFile(norm) ? norm : "";
    for (const auto& root : m_roots) {
        for (const auto& res : m_resolutions) {
            std::string candidate = root + res + norm;
            if (isRegularFile(candidate)) return candidate;
        }
        std::string candidate = root + norm;
        if (isRegularFile(candidate)) return candidate;
    }
    return "";
}

bool FileUtils::isFileExist(const std::string& name) const {
    return !fullPathForFilename(name).empty();
}

std::string FileUtils::getStringFromFile(const std::string& name) const {
    const std::string path = fullPathForFilename(name);
    std::string out;
    if (path.empty()) {
        if (!name.empty()) ENG_LOGW(kTag, "file not found: \"%s\"", name.c_str());
        return out;
    }
    if (!readWhole(path, out)) {
        ENG_LOGW(kTag, "cannot read \"%s\": %s", path.c_str(), std::strerror(errno));
        out.clear();
    }
    return out;
}

std::vector<uint8_t> FileUtils::getDataFromFile(const std::string& name) const {
    const std::string s = getStringFromFile(name);
    return std::vector<uint8_t>(s.begin(), s.end());
}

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
        } else if (home && home[0] == '/') {
            base = std::string(home) + "/.local/share";
        } else if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/') {
            base = std::string(pw->pw_dir) + "/.local/share";
        } else {
            // Never a shared directory such as /tmp, where another user could plant a store.
            base = std::string(1, '.');
        }
        m_writablePath = absoluteDir(base + "/picturo");
    }
    if (!m_writableCreated) {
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
    for (const auto& root : m_roots) {
        for (const auto& res : m_resolutions) {
            if (isDirectory(root + res + norm)) return true;
        }
        if (isDirectory(root + norm)) return true;
    }
    return isDirectory(getWritablePath() + norm);
}

}  // namespace eng
