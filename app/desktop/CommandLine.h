#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"

// The options of the `picturo` executable.
struct CommandLine {
    eng::Size frame{1080, 1920};  // pixels the game lays itself out for
    std::string dataDir;          // "" = the engine's default ($XDG_DATA_HOME/picturo)
    std::string assetsDir;        // "" = defaultAssetsDir()
    bool headless = false;
    bool automation = false;
    bool help = false;
    bool demo = false;  // the engine demo instead of the game
    std::optional<uint32_t> seed;
    bool frameGiven = false;
    std::string recordFile;  // --record: the session's inputs are written here
    std::string replayFile;  // --replay: a recording to replay headless (implies --headless)

    // Parses argv[1..]. On a bad option or value returns false with a one-line message naming it.
    bool parse(const std::vector<std::string>& args, std::string& error);

    static const char* usage();
    // The installed assets beside this binary (installedAssetsDir) when they are there, else the
    // built assets of the source tree this binary was built from when they exist, else the current
    // directory.
    static std::string defaultAssetsDir();
    // "<dir of the running binary>/../share/picturo" when it holds a catalogue, else "". Found from
    // the binary's own location, so an installed prefix still works after it has been moved.
    static std::string installedAssetsDir();
    // installedAssetsDir() for the binary at `binary` (a path); "" when none is there.
    static std::string installedAssetsDirFor(const std::string& binary);
    // Largest frame side accepted, in pixels.
    static constexpr int kMaxFrameSide = 16384;
};
