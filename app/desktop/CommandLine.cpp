/*
 * Turns the program's arguments into settings and looks up the default asset directory. The parser
 * walks the arguments once, stores accepted values straight into the fields and stops at the first
 * bad one with a message; rules between options are checked after the walk. Directory options are
 * tested against the disk on the way, so parsing can itself create a directory. The asset lookup
 * is static and does not read the parsed fields: it tries the place beside the binary, then a path
 * fixed at build time, then the current directory.
 */
#include "app/desktop/CommandLine.h"

#include <SDL.h>
#include <sys/stat.h>

#include <charconv>
#include <filesystem>
#include <utility>

namespace {

// Takes plain decimal digits only. from_chars skips no spaces and stops at the first non-digit, so
// comparing end with the end of the text is what refuses "12a". A number too big for 64 bits comes
// back as an error in ec. On false, out may already hold a value, so callers must not use it.
bool parseUnsigned(const std::string& text, uint64_t max, uint64_t& out) {
    if (text.empty() || text[0] == '+' || text[0] == '-') return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size() && out <= max;
}

// Splits at the first 'x': "1080x1920" gives 1080 and 1920. "1080x" fails on the empty second half
// and "1x2x3" on the rest "2x3". out is written only on success, so a bad value leaves the
// caller's frame as it was.
bool parseFrame(const std::string& text, eng::Size& out) {
    auto x = text.find('x');
    if (x == std::string::npos) return false;
    uint64_t w = 0, h = 0;
    if (!parseUnsigned(text.substr(0, x), CommandLine::kMaxFrameSide, w) ||
        !parseUnsigned(text.substr(x + 1), CommandLine::kMaxFrameSide, h) || w == 0 || h == 0)
        return false;
    out = eng::Size(static_cast<float>(w), static_cast<float>(h));
    return true;
}

// stat follows symbolic links, so a link to a directory counts as one; a path that cannot be
// examined counts as none.
bool isDirectory(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

// Fields are set as the walk goes, so after a false return the options before the bad one have
// already taken effect. When an option is repeated, the last value wins.
bool CommandLine::parse(const std::vector<std::string>& args, std::string& error) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& opt = args[i];
        // Options with a value take it as the next argument or after "=".
        std::string name = opt, value;
        bool inlineValue = false;
        // Only the first "=" splits, so "--data=a=b" names the directory "a=b". Short options are
        // not split: "-h=1" stays whole and ends as an unknown option.
        if (opt.rfind("--", 0) == 0) {
            auto eq = opt.find('=');
            if (eq != std::string::npos) {
                name = opt.substr(0, eq);
                value = opt.substr(eq + 1);
                inlineValue = true;
            }
        }
        // Moving i on consumes the value, so the loop does not read it again as an option. The
        // next argument is taken whatever it looks like: "--record --demo" records to a file
        // called "--demo".
        auto takeValue = [&]() -> bool {
            if (inlineValue) return true;
            if (i + 1 >= args.size()) {
                error = "option " + name + " needs a value";
                return false;
            }
            value = args[++i];
            return true;
        };
        // An "=" is refused even with nothing after it, since inlineValue, not the text of value,
        // tells that one was given.
        auto flag = [&](bool& target) -> bool {
            if (inlineValue) {
                error = "option " + name + " takes no value";
                return false;
            }
            target = true;
            return true;
        };

        if (name == "--frame") {
            if (!takeValue()) return false;
            if (!parseFrame(value, frame)) {
                error = "bad value for --frame: '" + value + "' (expected WxH in pixels, each 1 to " +
                        std::to_string(kMaxFrameSide) + ", e.g. 1080x1920)";
                return false;
            }
        } else if (name == "--data") {
            if (!takeValue()) return false;
            if (value.empty()) {
                error = "bad value for --data: the directory name is empty";
                return false;
            }
            // The saved state must have somewhere to go: make the directory now, or refuse it.
            std::error_code ec;
            // The outcome of this call is not read, because it also returns false for a directory
            // that already exists; the isDirectory test below decides. Passing ec keeps a failure
            // from throwing.
            std::filesystem::create_directories(value, ec);
            if (!isDirectory(value)) {
                error = "bad value for --data: '" + value + "' is not a directory and cannot be made one";
                return false;
            }
            dataDir = value;
        } else if (name == "--assets") {
            if (!takeValue()) return false;
            if (!isDirectory(value)) {
                error = "bad value for --assets: '" + value + "' is not a directory";
                return false;
            }
            assetsDir = value;
        } else if (name == "--seed") {
            if (!takeValue()) return false;
            uint64_t n = 0;
            // The limit makes the narrowing to 32 bits below lossless.
            if (!parseUnsigned(value, UINT32_MAX, n)) {
                error = "bad value for --seed: '" + value + "' (expected an integer from 0 to 4294967295)";
                return false;
            }
            // seed is optional so that "--seed 0" differs from no seed at all, which the --replay
            // check relies on.
            seed = static_cast<uint32_t>(n);
        } else if (name == "--record" || name == "--replay") {
            if (!takeValue()) return false;
            if (value.empty()) {
                error = "bad value for " + name + ": the file name is empty";
                return false;
            }
            (name == "--record" ? recordFile : replayFile) = value;
        } else if (name == "--headless") {
            if (!flag(headless)) return false;
        } else if (name == "--automation") {
            if (!flag(automation)) return false;
        } else if (name == "--demo") {
            if (!flag(demo)) return false;
        } else if (name == "--help" || name == "-h") {
            // Asking for help does not end the walk: a bad option after it still makes parse fail.
            if (!flag(help)) return false;
        } else {
            error = "unknown option: '" + opt + "' (see --help)";
            return false;
        }
        // frame has a default, so its value cannot show whether the option was given; this flag
        // can.
        if (name == "--frame") frameGiven = true;
    }
    // Checked after the loop so that the order of the options does not matter: "--demo --replay f"
    // is refused just like "--replay f --demo". The first clash in the list is the one reported.
    if (!replayFile.empty()) {
        // The recording brings its own frame, seed and inputs.
        for (const auto& [given, what] :
             {std::pair{!recordFile.empty(), "--record"}, std::pair{automation, "--automation"},
              std::pair{demo, "--demo"}, std::pair{seed.has_value(), "--seed"},
              std::pair{frameGiven, "--frame"}}) {
            if (given) {
                error = std::string("--replay takes no ") + what + " (the recording holds what it needs)";
                return false;
            }
        }
        headless = true;
    }
    if (!recordFile.empty() && demo) {
        error = "--record records the game, not the demo";
        return false;
    }
    return true;
}

// The default frame size is written out here by hand and must follow the initialiser of frame in
// the header.
const char* CommandLine::usage() {
    return "Usage: picturo [options]\n"
           "  --frame WxH    frame size in pixels the game lays itself out for (default 1080x1920);\n"
           "                 a window larger than the screen is shown scaled down\n"
           "  --data DIR     writable directory for the saved state (default $XDG_DATA_HOME/picturo,\n"
           "                 or ~/.local/share/picturo)\n"
           "  --assets DIR   asset directory (default: ../share/picturo beside the installed binary,\n"
           "                 else the build/assets of the source tree the binary was built from,\n"
           "                 else the current directory)\n"
           "  --headless     no window; time advances only through automation commands\n"
           "                 (implies --automation)\n"
           "  --automation   read automation commands from standard input, answer JSON lines on\n"
           "                 standard output (see docs/automation.md)\n"
           "  --seed N       seed of the shared random generator\n"
           "  --record FILE  write every input, host callback and clock move of the session to FILE\n"
           "                 (JSON lines), with the end state, for --replay\n"
           "  --replay FILE  replay a recording headless (in a fresh data directory unless --data names an\n"
           "                 empty one) and check its end state; exit 1 naming the first difference\n"
           "  --demo         run the engine demo (sprites, nine-slice, labels) instead of the game\n"
           "  --help         this text\n";
}

// Works on the path alone: for "/opt/p/bin/picturo" the two parent steps give "/opt/p", hence
// "/opt/p/share/picturo".
std::string CommandLine::installedAssetsDirFor(const std::string& binary) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // A prefix holds bin/picturo and share/picturo/; the catalogue marks a real asset directory, so a
    // stray share/picturo beside a build tree's binary is not taken for one.
    const fs::path dir = fs::path(binary).parent_path().parent_path() / "share" / "picturo";
    // With ec, a missing or unreadable path gives false instead of an exception.
    if (!fs::is_regular_file(dir / "levels.json", ec)) return "";
    return dir.lexically_normal().string();
}

std::string CommandLine::installedAssetsDir() {
    // SDL reads /proc/self/exe on Linux: the real file, whatever symlink or PATH entry started it.
    char* base = SDL_GetBasePath();
    // SDL may fail to find the path; the empty result sends defaultAssetsDir on to its next
    // choice.
    if (!base) return "";
    // The base path ends with a separator, so the name is simply appended. It only fills the file
    // part that installedAssetsDirFor strips again. The copy is made before the SDL buffer, which
    // the caller owns, is freed.
    std::string binary = std::string(base) + "picturo";
    SDL_free(base);
    return installedAssetsDirFor(binary);
}

std::string CommandLine::defaultAssetsDir() {
    const std::string installed = installedAssetsDir();
    if (!installed.empty()) return installed;
#ifdef PICTURO_DEFAULT_ASSETS_DIR
    // The path is fixed when the program is built, so its directory may be gone by the time it
    // runs.
    if (isDirectory(PICTURO_DEFAULT_ASSETS_DIR)) return PICTURO_DEFAULT_ASSETS_DIR;
#endif
    return ".";
}
