#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct SDL_RWops;

namespace eng {

class AssetSource;

// Asset look-up over a list of roots with a resolution order, whole-file reads, and the writable
// directory. A root is a directory or another asset source (the app's package on the phone, memory in
// tests); every asset read goes through SDL_RWops. Names from outside (asset names, stored values) are
// relative paths; anything that would leave the asset roots or the writable directory is refused with a log
// line.
class FileUtils {
public:
    static FileUtils* getInstance();
    static void destroyInstance();

    // Asset roots, tried in the order given. A directory root is stored absolute, with a trailing "/".
    void addSearchPath(const std::string& root);
    void setSearchPaths(const std::vector<std::string>& roots);
    // A root that is not a directory; `label` names it in getSearchPaths (e.g. "package:").
    void addSearchSource(std::shared_ptr<const AssetSource> source, const std::string& label);
    const std::vector<std::string>& getSearchPaths() const { return m_roots; }

    // Where a name was found: the source and the name inside it.
    struct Located {
        std::shared_ptr<const AssetSource> source;
        std::string name;
    };
    // The same search as fullPathForFilename; false when nothing is found or the name is refused.
    bool locate(const std::string& name, Located& out) const;
    // A stream over the asset, or null (missing or refused); the caller closes it.
    SDL_RWops* openFile(const std::string& name) const;

    // Sub-directories tried inside each root before the root itself, e.g. {"w1600"}.
    void setSearchResolutionsOrder(const std::vector<std::string>& order);
    const std::vector<std::string>& getSearchResolutionsOrder() const { return m_resolutions; }

    // For each root in order: "<root>/<resolution>/<name>" for each resolution, then "<root>/<name>".
    // An absolute name is accepted only when it lies inside a root or the writable directory.
    // Returns "" when nothing is found or the name is refused; for a root that is not a directory, the
    // source's own description of the file (it is for logs and look-ups, not for opening).
    std::string fullPathForFilename(const std::string& name) const;
    bool isFileExist(const std::string& name) const;
    // Whole-file reads; empty when the file is missing, refused or unreadable (one log line).
    std::string getStringFromFile(const std::string& name) const;
    std::vector<uint8_t> getDataFromFile(const std::string& name) const;

    // The writable directory, always ending with "/". Defaults to "$XDG_DATA_HOME/picturo/"
    // (or "~/.local/share/picturo/"); it is created when first asked for.
    void setWritablePath(const std::string& path);
    std::string getWritablePath() const;

    // Creates a directory (and its parents) inside the writable directory. `path` is relative to it
    // or an absolute path inside it.
    bool createDirectory(const std::string& path) const;
    // A relative name is looked up in the asset roots (with the resolution order) and then in the
    // writable directory; an absolute one must lie inside one of them.
    bool isDirectoryExist(const std::string& path) const;

    // Lexical checks shared with other services. A safe relative name is non-empty, not absolute and
    // has no ".." component.
    static bool isSafeRelativeName(const std::string& name);
    // Removes "." components and repeated slashes; returns false when ".." occurs.
    static bool normalize(const std::string& path, std::string& out);

private:
    FileUtils();
    // Absolute, normalised `path` inside one of `bases` (each ending with "/").
    static bool isInside(const std::string& path, const std::vector<std::string>& bases);
    std::vector<std::string> allowedBases() const;
    bool checkName(const std::string& name, const char* what) const;

    static FileUtils* s_instance;
    std::vector<std::string> m_roots;  // labels, parallel to m_sources
    std::vector<std::shared_ptr<const AssetSource>> m_sources;
    std::vector<std::string> m_resolutions;
    mutable std::string m_writablePath;
    mutable bool m_writableCreated = false;
};

}  // namespace eng
