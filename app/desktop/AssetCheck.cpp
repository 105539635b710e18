#include "app/desktop/AssetCheck.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/resource/JsonReader.h"
#include "game/core/ScreenClassification.h"

namespace fs = std::filesystem;

namespace {

bool isFile(const fs::path& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

// The catalogue must parse and every entry must be a puzzle (an object with a non-empty answer and a
// picture folder), as the game reads each one when its turn comes; "" when it is so, else what is wrong
// with it.
std::string catalogueProblem(const fs::path& file) {
    if (!isFile(file)) return "is missing";
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in) return "cannot be read";
    rapidjson::Document doc;
    std::string error;
    if (!eng::parseJson(text.str(), doc, error)) return "is damaged (" + error + ")";
    if (!doc.IsArray() || doc.Empty()) return "holds no puzzle";
    for (rapidjson::SizeType n = 0; n < doc.Size(); ++n) {
        const rapidjson::Value& entry = doc[n];
        const auto member = [&entry](const char* name) {
            const auto it = entry.FindMember(name);
            return it != entry.MemberEnd() && it->value.IsString() ? it->value.GetStringLength() : 0u;
        };
        if (!entry.IsObject() || member("w") == 0 || member("i") == 0) {
            return "holds an entry that is not a puzzle (number " + std::to_string(n + 1) + " of " +
                   std::to_string(doc.Size()) + ")";
        }
    }
    return "";
}

}  // namespace

std::string checkGameAssets(const std::string& assetsDir, eng::Size frame) {
    const fs::path root(assetsDir);
    const std::string where = " in the asset directory '" + assetsDir + "'";
    if (std::string problem = catalogueProblem(root / "levels.json"); !problem.empty()) {
        return std::string("levels.json ") + problem + where;
    }
    // The fonts come with the assets: the game writes every text in them.
    for (const char* font : {"ttf/Roboto-Light.ttf", "ttf/Roboto-Bold.ttf"}) {
        if (!isFile(root / font)) return std::string(font) + " is missing" + where;
    }
    // Found as the engine finds it: in the frame's definition first, then at the root.
    const std::string variant = classifyScreen(frame.width, frame.height).variant;
    for (const char* file : {"splash-screen.plist", "splash-screen.webp"}) {
        if (!isFile(root / variant / file) && !isFile(root / file)) {
            return variant + "/" + file + " is missing" + where;
        }
    }
    return "";
}
