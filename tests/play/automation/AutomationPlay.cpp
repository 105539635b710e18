/*
 * Drives the game from outside by text commands to a running process and reads its JSON replies.
 * Queries turn each reply into box centres, which are the coordinates a tap sends back. Typing an
 * answer combines both: it records the key positions once, then queries and taps letter by letter,
 * so it must start before a key has moved.
 */
#include "tests/play/automation/AutomationPlay.h"

#include <cctype>
#include <cmath>
#include <fstream>
#include <sstream>

namespace play_automation {

std::vector<std::string> catalogueAnswers() {
    std::ifstream in(std::string(PICTURO_ASSETS_DIR) + "/levels.json");
    std::stringstream text;
    text << in.rdbuf();
    rapidjson::Document doc;
    doc.Parse(text.str().c_str());
    std::vector<std::string> out;
    // A missing or malformed file leaves a null document, so the result is empty.
    if (!doc.IsArray()) return out;
    for (const auto& e : doc.GetArray()) {
        std::string w = e.IsObject() && e.HasMember("w") && e["w"].IsString() ? e["w"].GetString() : "";
        std::string a;
        for (char c : w) {
            // toupper is undefined for negative char values, hence the unsigned cast.
            if (c != ' ' && c != '^') a += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
        // An entry without a string "w" still adds an empty answer, keeping out[k] aligned with
        // catalogue entry k.
        out.push_back(a);
    }
    return out;
}

std::vector<Box> centres(const rapidjson::Document& answer) {
    std::vector<Box> out;
    if (!answer.IsObject() || !answer.HasMember("nodes")) return out;
    for (const auto& n : answer["nodes"].GetArray()) {
        // From corner to centre: x 100 with w 60 gives 130.
        Box b{n["x"].GetFloat() + n["w"].GetFloat() / 2, n["y"].GetFloat() + n["h"].GetFloat() / 2, ""};
        if (n.HasMember("text") && n["text"].IsString()) b.text = n["text"].GetString();
        out.push_back(b);
    }
    return out;
}

std::vector<Box> find(PicturoProcess& p, const std::string& filter) {
    return centres(p.command("find " + filter));
}

int storeInt(PicturoProcess& p, const char* key) {
    rapidjson::Document d = p.command("store");
    if (!d.IsObject() || !d.HasMember("store") || !d["store"].HasMember(key)) return -1;
    const auto& v = d["store"][key];
    return v.IsInt() ? v.GetInt() : (v.IsObject() && v.HasMember("value") ? v["value"].GetInt() : -1);
}

bool tap(PicturoProcess& p, const Box& b) {
    std::ostringstream cmd;
    cmd << "tap " << b.x << " " << b.y;
    rapidjson::Document t = p.command(cmd.str());
    return t.IsObject() && t.HasMember("ok") && t["ok"].GetBool();
}

namespace {
bool near(const Box& a, const Box& b) {
    return std::fabs(a.x - b.x) < 1 && std::fabs(a.y - b.y) < 1;
}
}  // namespace

bool typeAnswer(PicturoProcess& p, const std::string& answer) {
    // At every set-up all keys are at home: their boxes are the home places.
    const std::vector<Box> homes = find(p, "type=Key,visible=true");
    std::vector<bool> used(homes.size(), false);
    for (char c : answer) {
        bool tapped = false;
        for (const Box& l : find(p, std::string("text=") + c + ",visible=true")) {
            for (std::size_t h = 0; h < homes.size() && !tapped; ++h) {
                // A repeated letter, like the second Z of PIZZA, skips the home already used; a
                // matching text standing away from the homes is no free key.
                if (used[h] || !near(l, homes[h])) continue;
                used[h] = true;
                if (!tap(p, l)) return false;
                tapped = true;
            }
            if (tapped) break;
        }
        // Letters tapped before this failure stay typed.
        if (!tapped) return false;
    }
    p.command("advance 0.35");  // the last flight lands, the answer is checked
    return true;
}

}  // namespace play_automation
