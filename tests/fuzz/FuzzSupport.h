#pragma once
// Shared pieces of the fuzz targets: a quiet log, a scratch directory, and the game launched headless
// once per process for the targets that need a running game.
#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

// Drops the engine's log lines (the readers log every malformed input; printing them would slow the
// run to a crawl). Set PICTURO_FUZZ_LOG=1 to keep them when looking at one input.
void quietLogs();

// A directory made for this process, removed at exit.
const std::string& scratchDir();

// Writes `bytes` to `path`, replacing it.
void writeFile(const std::string& path, const uint8_t* data, std::size_t size);

// The real game, headless, launched once with the built assets (plus `extraRoot` first, when given)
// and a data directory under the scratch directory.
void launchGameOnce(const std::string& extraRoot = "");

}  // namespace fuzz
