#include "app/desktop/AssetCheck.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "engine/resource/JsonReader.h"
#include "engine/resource/PlistValue.h"
#include "engine/resource/Texture.h"
#include "game/core/ScreenClassification.h"
#include "game/core/ZGame.h"
#include "game/play/AnswerFit.h"

namespace fs = std::filesystem;

namespace {

bool isFile(const fs::path& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

bool readFile(const fs::path& file, std::string& bytes) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    bytes = text.str();
    return static_cast<bool>(in);
}

// The catalogue must parse and every entry must be a puzzle (an object with a non-empty answer and a
// picture folder), as the game reads each one when its turn comes, and every word played must fit the
// board; "" when it is so, else what is wrong with it.
std::string catalogueProblem(const fs::path& file) {
    if (!isFile(file)) return "is missing";
    std::string text;
    if (!readFile(file, text)) return "cannot be read";
    rapidjson::Document doc;
    std::string error;
    if (!eng::parseJson(text, doc, error)) return "is damaged (" + error + ")";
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
        if (n > static_cast<rapidjson::SizeType>(ZGame::LAST_PUZZLE_INDEX)) continue;  // never played
        const std::string word = entry["w"].GetString();
        if (const std::string misfit = AnswerFit::problem(word); !misfit.empty()) {
            return "holds puzzle " + std::to_string(n + 1) + " (\"" + word +
                   "\"), which the board cannot hold: " + misfit;
        }
    }
    return "";
}

struct SheetFiles {
    const char* plist;
    const char* texture;
};
// Every sheet the screens take their frames from, over the texture the splash loads it with, in the order
// their problems are reported.
constexpr SheetFiles kSheets[] = {
    {"splash-screen.plist", "splash-screen.webp"}, {"rgba4_pack1.plist", "rgba4_pack1.webp"},
    {"rgba4_pack2.plist", "rgba4_pack2.webp"},     {"rgba8_pack1.plist", "rgba8_pack1.png"},
    {"rgba8_pack2.plist", "rgba8_pack2.png"},      {"consent.plist", "consent.png"}};
// The order in which the threads take the sheets: the longest decodes first (a lossless WebP costs
// several times a PNG of its size), so that none is left to start last.
constexpr int kSheetWorkOrder[] = {1, 0, 2, 3, 4, 5};
static_assert(std::size(kSheetWorkOrder) == std::size(kSheets));

// A sheet's file as the engine finds it: in the frame's definition first, then at the root; "" when in
// neither.
std::string findAsset(const fs::path& root, const std::string& variant, const char* file) {
    if (isFile(root / variant / file)) return variant + "/" + file;
    if (isFile(root / file)) return file;
    return "";
}

// The texture must decode and the sheet must parse, with every frame's rectangle inside the texture: a
// sheet the engine skips leaves every sprite of its frames out of the screens (a key, a button, a
// slot). Two steps, each "" when all is well, else the file and what is wrong with it. The first finds
// both files and decodes the texture (into `decoded`); it runs beside SDL's video set-up, which switches
// the process's locale for a moment. The second reads the description, whose numbers strtod reads in
// the locale, so it runs after that.
std::string textureProblem(const fs::path& root, const std::string& variant, const SheetFiles& sheet,
                           std::string& plist, std::string& texture, SDL_Surface*& decoded) {
    plist = findAsset(root, variant, sheet.plist);
    if (plist.empty()) return variant + "/" + sheet.plist + " is missing";
    texture = findAsset(root, variant, sheet.texture);
    if (texture.empty()) return variant + "/" + sheet.texture + " is missing";
    std::string bytes, error;
    if (!readFile(root / texture, bytes)) return texture + " cannot be read";
    decoded = eng::Texture::decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), error);
    if (!decoded) return texture + " is damaged (" + error + ")";
    return "";
}

std::string framesProblem(const fs::path& root, const std::string& plist, const std::string& texture,
                          const SDL_Surface& decoded) {
    const float width = static_cast<float>(decoded.w), height = static_cast<float>(decoded.h);
    std::string bytes, error;
    if (!readFile(root / plist, bytes)) return plist + " cannot be read";
    eng::PlistValue value;
    if (!eng::PlistValue::parse(bytes, value, error)) return plist + " is damaged (" + error + ")";
    const eng::PlistValue* frames = value.find("frames");
    if (!frames || !frames->isDict() || frames->dict().empty()) return plist + " is damaged (no frames)";
    for (const auto& [name, frame] : frames->dict()) {
        eng::Rect rect;
        const eng::PlistValue* rotated = frame.find("rotated");
        if (!frame.isDict() || !eng::PlistValue::parseRect(frame.stringFor("frame"), rect)) {
            return plist + " is damaged (frame \"" + name + "\" has no rectangle)";
        }
        const bool turned = rotated && rotated->asBool(false);
        const float w = turned ? rect.size.height : rect.size.width,
                    h = turned ? rect.size.width : rect.size.height;
        const auto whole = [](float v) { return std::floor(v) == v; };
        if (!whole(rect.origin.x) || !whole(rect.origin.y) || !whole(w) || !whole(h)) {
            return plist + " is damaged (frame \"" + name + "\" is not on whole pixels)";
        }
        if (rect.origin.x < 0 || rect.origin.y < 0 || w <= 0 || h <= 0 || rect.origin.x + w > width ||
            rect.origin.y + h > height) {
            return plist + " is damaged (frame \"" + name + "\" lies outside " + texture + ")";
        }
    }
    return "";
}

std::string fontsProblem(const fs::path& root) {
    // The fonts come with the assets: the game writes every text in them.
    for (const char* font : {"ttf/Roboto-Light.ttf", "ttf/Roboto-Bold.ttf"}) {
        if (!isFile(root / font)) return std::string(font) + " is missing";
    }
    return "";
}

}  // namespace

struct AssetCheck::Item {
    enum class Kind { Catalogue, Fonts, Sheet };
    explicit Item(Kind k, int s = -1) : kind(k), sheet(s) {}
    Kind kind;
    int sheet;  // in kSheets
    std::string problem;
    // A sheet's files as found, and its decoded texture.
    std::string plist, texture;
    SDL_Surface* kept = nullptr;
};

AssetCheck::AssetCheck(std::string assetsDir, eng::Size frame, unsigned threads)
    : m_root(std::move(assetsDir)), m_variant(classifyScreen(frame.width, frame.height).variant) {
    for (int sheet : kSheetWorkOrder) m_items.emplace_back(Item::Kind::Sheet, sheet);
    m_items.emplace_back(Item::Kind::Catalogue);
    m_items.emplace_back(Item::Kind::Fonts);
    threads = std::min<unsigned>(threads, static_cast<unsigned>(m_items.size()));
    for (unsigned i = 0; i < threads; ++i) m_threads.emplace_back([this] { work(); });
}

AssetCheck::~AssetCheck() {
    problem();
    for (const Decoded& d : m_textures) SDL_FreeSurface(d.surface);
}

void AssetCheck::work() {
    const fs::path root(m_root);
    for (std::size_t i = m_next++; i < m_items.size(); i = m_next++) {
        Item& item = m_items[i];
        switch (item.kind) {
            case Item::Kind::Catalogue:
                if (std::string p = catalogueProblem(root / "levels.json"); !p.empty())
                    item.problem = "levels.json " + p;
                break;
            case Item::Kind::Fonts:
                item.problem = fontsProblem(root);
                break;
            case Item::Kind::Sheet:
                item.problem =
                    textureProblem(root, m_variant, kSheets[item.sheet], item.plist, item.texture, item.kept);
                break;
        }
    }
}

const std::string& AssetCheck::problem() {
    if (m_done) return m_problem;
    work();
    for (std::thread& t : m_threads) t.join();
    m_threads.clear();
    m_done = true;
    const auto found = [this](Item::Kind kind, int sheet) -> Item& {
        return *std::find_if(m_items.begin(), m_items.end(),
                             [&](const Item& i) { return i.kind == kind && i.sheet == sheet; });
    };
    for (Item& item : m_items) {
        if (item.kind == Item::Kind::Sheet && item.problem.empty())
            item.problem = framesProblem(fs::path(m_root), item.plist, item.texture, *item.kept);
    }
    std::string first = found(Item::Kind::Catalogue, -1).problem;
    if (first.empty()) first = found(Item::Kind::Fonts, -1).problem;
    for (int sheet = 0; first.empty() && sheet < static_cast<int>(std::size(kSheets)); ++sheet)
        first = found(Item::Kind::Sheet, sheet).problem;
    // In the splash's order of its sheets.
    for (int sheet = 0; sheet < static_cast<int>(std::size(kSheets)); ++sheet) {
        Item& item = found(Item::Kind::Sheet, sheet);
        if (!item.kept) continue;
        if (first.empty())
            m_textures.push_back({kSheets[sheet].texture, item.kept});
        else
            SDL_FreeSurface(item.kept);
        item.kept = nullptr;
    }
    if (!first.empty()) m_problem = first + " in the asset directory '" + m_root + "'";
    return m_problem;
}

std::vector<AssetCheck::Decoded> AssetCheck::takeTextures() {
    std::vector<Decoded> taken;
    taken.swap(m_textures);
    return taken;
}

std::string AssetCheck::run(const std::string& assetsDir, eng::Size frame) {
    AssetCheck check(assetsDir, frame, 0);
    return check.problem();
}
