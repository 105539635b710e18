/*
 * Scans C++ source text for string literals, keeps those shaped like asset file names, and maps
 * each name to the place it first appears. The directory walk gathers and sorts the source files,
 * then passes each file's text through the literal scanner and each literal through the name
 * check. The scanner is a single forward pass whose position and line counter move together, so a
 * branch that consumes a newline must also count it.
 */
#include "tests/assets/CodeNames.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <map>

#include "tests/assets/AssetFiles.h"

namespace assets {

std::vector<Literal> stringLiterals(std::string_view s) {
    std::vector<Literal> out;
    int line = 1;
    size_t i = 0;
    const size_t n = s.size();
    // Skips a quoted run starting at s[i] == quote; returns its text (escapes kept as written).
    const auto quoted = [&](char quote) {
        std::string text;
        ++i;
        while (i < n && s[i] != quote && s[i] != '\n') {
            if (s[i] == '\\' && i + 1 < n) {
                // The backslash is copied here and the character after it below, untested, so an
                // escaped quote does not end the run: "a\"b" yields a\"b. A backslash before a
                // newline joins lines, and that newline must be counted here because the main loop
                // won't see it.
                text += s[i++];
                if (s[i] == '\n') ++line;
            }
            text += s[i++];
        }
        // An unterminated run stops at the newline and leaves it for the main loop to count.
        if (i < n && s[i] == quote) ++i;
        return text;
    };
    while (i < n) {
        const char c = s[i];
        if (c == '\n') {
            ++line;
            ++i;
        } else if (c == '/' && i + 1 < n && s[i + 1] == '/') {
            while (i < n && s[i] != '\n') ++i;
        } else if (c == '/' && i + 1 < n && s[i + 1] == '*') {
            i += 2;
            while (i + 1 < n && !(s[i] == '*' && s[i + 1] == '/')) line += s[i++] == '\n';
            i = std::min(n, i + 2);
        } else if (c == 'R' && i + 1 < n && s[i + 1] == '"' &&
                   (i == 0 || !(std::isalnum(static_cast<unsigned char>(s[i - 1])) || s[i - 1] == '_'))) {
            // Raw string R"delim( ... )delim": skipped whole.
            const size_t open = s.find('(', i + 2);
            if (open == std::string_view::npos) break;
            // For R"x(a)x" the delimiter is x and close becomes )x", so a plain )" inside the text
            // does not end it.
            const std::string close =
                std::string(1, ')').append(s.substr(i + 2, open - i - 2)).append(1, '"');
            const size_t end = s.find(close, open);
            const size_t stop = end == std::string_view::npos ? n : end + close.size();
            line += static_cast<int>(std::count(s.begin() + static_cast<std::ptrdiff_t>(i),
                                                s.begin() + static_cast<std::ptrdiff_t>(stop), '\n'));
            i = stop;
        } else if (c == '\'') {
            // A digit separator (1'000) is not a character literal.
            if (i > 0 && std::isxdigit(static_cast<unsigned char>(s[i - 1]))) {
                ++i;
            } else {
                // The text is dropped; the call matters because it moves past '"', which would
                // otherwise open a string.
                quoted('\'');
            }
        } else if (c == '"') {
            // Taken before the call, since a continued literal advances line while it is read.
            const int at = line;
            out.push_back({quoted('"'), at});
        } else {
            ++i;
        }
    }
    return out;
}

bool looksLikeAssetName(std::string_view t) {
    static constexpr std::array<std::string_view, 6> kExtensions = {".png", ".webp", ".plist",
                                                                    ".mp3", ".ttf",  ".json"};
    if (t.empty() || t.front() == '/' || t.front() == '.' || t.back() == '/') return false;
    const bool plain = std::all_of(t.begin(), t.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == ' ' || c == '_' || c == '-' || c == '/' ||
               c == '.';
    });
    if (!plain || t.find("..") != std::string_view::npos) return false;
    return std::any_of(kExtensions.begin(), kExtensions.end(), [&](std::string_view ext) {
        // The size test must come first: for "a.c" against ".plist", 3 - 6 would wrap and substr
        // would throw.
        return t.size() > ext.size() && t.substr(t.size() - ext.size()) == ext;
    });
}

std::vector<CodeName> assetNamesInSources(const std::filesystem::path& sourceDir,
                                          const std::filesystem::path& relativeTo) {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(sourceDir, ec)) {
        const auto ext = entry.path().extension();
        if (entry.is_regular_file() && (ext == ".cpp" || ext == ".h")) files.push_back(entry.path());
    }
    // Directory order is unspecified; sorting makes the first use of a name the same on each run.
    std::sort(files.begin(), files.end());
    std::map<std::string, std::string> firstUse;
    for (const auto& file : files) {
        const auto text = readFile(file);
        if (!text) continue;
        const std::string where = std::filesystem::relative(file, relativeTo).generic_string();
        for (const Literal& l : stringLiterals(*text)) {
            // emplace leaves an existing key alone, so the earliest file and line win.
            if (looksLikeAssetName(l.text)) firstUse.emplace(l.text, where + ":" + std::to_string(l.line));
        }
    }
    std::vector<CodeName> names;
    for (auto& [name, where] : firstUse) names.push_back({name, where});
    return names;
}

}  // namespace assets
