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

// The catalogue must parse and hold at least one puzzle (an object with a non-empty answer and a
// picture folder); "" when it does, else what is wrong with it.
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
    const rapidjson::Value& first = doc[0];
    const auto member = [&first](const char* name) {
        const auto it = first.FindMember(name);
        return it != first.MemberEnd() && it->value.IsString() ? it->value.GetStringLength() : 0u;
    };
    if (!first.IsObject() || member("w") == 0 || member("i") == 0) return "holds no puzzle";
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
