/*
 * Reads and writes the window's position and size as six integers in one text file of the writable
 * directory. The last two name the frame the placement was made for, so loading can tell whether
 * it still applies.
 */
#include "app/desktop/WindowPlacementFile.h"

#include <cstdio>
#include <string>

#include "engine/platform/Log.h"
#include "engine/resource/FileUtils.h"

namespace {
constexpr const char* kTag = "picturo";
constexpr const char* kPlacementFile = "window-placement";
}  // namespace

namespace WindowPlacementFile {

eng::WindowPlacement load(eng::Size frame) {
    const std::string path = eng::FileUtils::getInstance()->getWritablePath() + kPlacementFile;
    eng::WindowPlacement p;
    FILE* f = std::fopen(path.c_str(), "r");
    if (!f) return p;
    long v[6] = {};
    const bool read =
        std::fscanf(f, "%ld %ld %ld %ld %ld %ld", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]) == 6;
    std::fclose(f);
    const auto inRange = [](long n, long lo, long hi) { return n >= lo && n <= hi; };
    // Checked while still long, so the later casts to int cannot overflow. Positions may be
    // negative, sizes must be at least 1.
    if (!read || !inRange(v[0], -100000, 100000) || !inRange(v[1], -100000, 100000) ||
        !inRange(v[2], 1, 100000) || !inRange(v[3], 1, 100000)) {
        ENG_LOGW(kTag, "ignoring the unreadable window placement in %s", path.c_str());
        return p;
    }
    // The placement belongs to the frame it was chosen for; another frame opens where it fits.
    if (v[4] != static_cast<long>(frame.width) || v[5] != static_cast<long>(frame.height)) return p;
    // Filled only here, so the earlier returns hand back the default placement, not a half-read
    // one.
    p.x = static_cast<int>(v[0]), p.y = static_cast<int>(v[1]), p.w = static_cast<int>(v[2]),
    p.h = static_cast<int>(v[3]);
    return p;
}

void save(const eng::WindowPlacement& p, eng::Size frame) {
    if (!p.valid()) return;
    const std::string path = eng::FileUtils::getInstance()->getWritablePath() + kPlacementFile;
    FILE* f = std::fopen(path.c_str(), "w");
    // The frame is cut to whole numbers just as load cuts it: a width of 1080.5 is stored and
    // compared as 1080.
    if (!f || std::fprintf(f, "%d %d %d %d %d %d\n", p.x, p.y, p.w, p.h, static_cast<int>(frame.width),
                           static_cast<int>(frame.height)) < 0) {
        ENG_LOGW(kTag, "cannot keep the window placement in %s", path.c_str());
    }
    if (f) std::fclose(f);
}

}  // namespace WindowPlacementFile
