// The puzzle catalogue: its shape, the answer rules, its pictures and where they come from.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <cstdio>
#include <map>
#include <memory>
#include <set>

#include "tests/assets/AssetFiles.h"
#include "tests/assets/AssetNames.h"

namespace assets {
namespace {

namespace fs = std::filesystem;

constexpr int kPlayable = 1600;

struct Puzzle {
    std::string w, i;
    std::vector<std::string> pictures;
};

// The answer rules of the puzzle screen: letters A-Z in either case, at most one space
// splitting two rows of at most 10 slots, at most 20 letters in all. Returns why not, or "".
std::string answerProblem(const std::string& w) {
    if (w.empty()) return "empty";
    int spaces = 0, row = 0, letters = 0;
    for (char c : w) {
        if (c == ' ') {
            if (++spaces > 1) return "more than one space";
            if (row == 0) return "empty first row";
            row = 0;
        } else if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
            ++letters;
            if (++row > 10) return "a row longer than 10 slots";
        } else {
            return std::string("character '") + c + "'";
        }
    }
    if (row == 0) return "empty last row";
    if (letters > 20) return "more than 20 letters";
    return "";
}

TEST(AnswerRules, AcceptOnlyWhatThePuzzleScreenCanLayOut) {
    struct Case {
        const char* w;
        bool ok;
    };
    const Case cases[] = {{"CAT", true},
                          {"ice cream", true},
                          {"ABCDEFGHIJ", true},
                          {"ABCDEFGHIJK", false},
                          {"ABCDEFGHIJ KLMNOPQRST", true},
                          {"A B C", false},
                          {"", false},
                          {" CAT", false},
                          {"CAT ", false},
                          {"CAT-DOG", false},
                          {"CAFÉ", false}};
    for (const Case& c : cases) EXPECT_EQ(answerProblem(c.w).empty(), c.ok) << '"' << c.w << '"';
}

class Catalogue : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const auto text = readFile(assetRoot() / kCatalogue);
        ASSERT_TRUE(text) << "no " << kCatalogue << " in " << assetRoot() << ": run scripts/build-assets";
        s_text = *text;
        rapidjson::Document doc;
        doc.Parse(s_text.c_str());
        ASSERT_FALSE(doc.HasParseError()) << "levels.json is not strict JSON";
        ASSERT_TRUE(doc.IsArray());
        for (const auto& e : doc.GetArray()) {
            ASSERT_TRUE(e.IsObject());
            ASSERT_TRUE(e.HasMember("w") && e["w"].IsString());
            ASSERT_TRUE(e.HasMember("i") && e["i"].IsString());
            Puzzle p{e["w"].GetString(), e["i"].GetString(), {}};
            if (e.HasMember("p") && e["p"].IsArray()) {
                for (const auto& c : e["p"].GetArray()) p.pictures.push_back(c.GetString());
            }
            s_puzzles.push_back(std::move(p));
        }
    }

    static inline std::string s_text;
    static inline std::vector<Puzzle> s_puzzles;
};

TEST_F(Catalogue, HoldsEveryPlayablePuzzleWithValidAnswers) {
    ASSERT_GE(s_puzzles.size(), static_cast<size_t>(kPlayable));
    for (const Puzzle& p : s_puzzles) EXPECT_EQ(answerProblem(p.w), "") << "puzzle " << p.i << ": " << p.w;
}

TEST_F(Catalogue, AnswersVaryAndRepeatsShowOtherPictures) {
    std::map<std::string, std::set<std::vector<std::string>>> sets;
    for (int k = 0; k < kPlayable; ++k) {
        std::vector<std::string> pics = s_puzzles[k].pictures;
        ASSERT_EQ(pics.size(), 4u) << "puzzle " << s_puzzles[k].i;
        std::sort(pics.begin(), pics.end());
        EXPECT_EQ(std::set<std::string>(pics.begin(), pics.end()).size(), 4u)
            << "puzzle " << s_puzzles[k].i << " repeats a picture";
        EXPECT_TRUE(sets[s_puzzles[k].w].insert(pics).second)
            << s_puzzles[k].w << " repeats with the same pictures";
    }
    EXPECT_GE(sets.size(), 600u) << "distinct answers";
}

TEST_F(Catalogue, RunsFromEasyToHard) {
    const auto meanLetters = [&](int from, int to) {
        double sum = 0;
        for (int k = from; k < to; ++k) sum += static_cast<double>(s_puzzles[k].w.size());
        return sum / (to - from);
    };
    EXPECT_LT(meanLetters(0, 200), meanLetters(kPlayable - 200, kPlayable));
    for (int k = 0; k < 50; ++k) EXPECT_LE(s_puzzles[k].w.size(), 5u) << "early puzzle " << s_puzzles[k].w;
}

// "1f468-200d-2642-fe0f" for the emoji, as the picture files are named.
std::string codeOf(const std::string& utf8, bool keepSelector) {
    std::string out;
    for (size_t i = 0; i < utf8.size();) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        const int n = b < 0x80 ? 1 : b < 0xe0 ? 2 : b < 0xf0 ? 3 : 4;
        unsigned cp = n == 1 ? b : b & (0xff >> (n + 1));
        for (int k = 1; k < n && i + k < utf8.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3f);
        i += n;
        if (cp == 0xfe0f && !keepSelector) continue;
        char hex[12];
        std::snprintf(hex, sizeof hex, "%x", cp);
        if (!out.empty()) out += '-';
        out += hex;
    }
    return out;
}

std::string normalised(std::string k) {
    for (char& c : k) c = c == '_' ? ' ' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return k;
}

TEST_F(Catalogue, EveryPictureCarriesItsAnswerAsAKeyword) {
    const fs::path lib = fs::path(PICTURO_SOURCE_DIR) / "tools/node_modules/emojilib/dist/emoji-en-US.json";
    const auto text = readFile(lib);
    ASSERT_TRUE(text) << lib << " is missing: the asset build installs it";
    rapidjson::Document doc;
    doc.Parse(text->c_str());
    ASSERT_TRUE(doc.IsObject());
    // Picture code -> its keywords, and the words of its name.
    std::map<std::string, std::set<std::string>> keywords;
    for (const auto& m : doc.GetObject()) {
        std::set<std::string> ks;
        bool first = true;
        for (const auto& k : m.value.GetArray()) {
            const std::string n = normalised(k.GetString());
            ks.insert(n);
            if (first) {
                size_t start = 0;
                for (size_t sp; (sp = n.find(' ', start)) != std::string::npos; start = sp + 1)
                    ks.insert(n.substr(start, sp - start));
                ks.insert(n.substr(start));
                first = false;
            }
        }
        const std::string emoji = m.name.GetString();
        keywords[codeOf(emoji, true)].insert(ks.begin(), ks.end());
        keywords[codeOf(emoji, false)].insert(ks.begin(), ks.end());
    }
    for (int k = 0; k < kPlayable; ++k) {
        const Puzzle& p = s_puzzles[k];
        for (const std::string& code : p.pictures) {
            auto it = keywords.find(code);
            ASSERT_NE(it, keywords.end()) << "puzzle " << p.i << ": unknown emoji " << code;
            EXPECT_TRUE(it->second.count(normalised(p.w)))
                << "puzzle " << p.i << ": " << code << " does not carry " << p.w;
        }
    }
}

TEST_F(Catalogue, PicturesExistUnderTheirFolderAndDecode) {
    std::set<std::string> folders;
    for (size_t k = 0; k < s_puzzles.size(); ++k) {
        const Puzzle& p = s_puzzles[k];
        // The folder is the puzzle's 1-based number, so a file name says which puzzle it is.
        EXPECT_EQ(p.i, std::to_string(k + 1));
        EXPECT_TRUE(folders.insert(p.i).second) << "folder " << p.i << " used twice";
        std::set<std::string> contents;
        for (int n = 1; n <= 4; ++n) {
            const fs::path file = assetRoot() / "images" / p.i / (std::to_string(n) + ".webp");
            const auto data = readFile(file);
            ASSERT_TRUE(data) << file << " is missing";
            ASSERT_GT(data->size(), 12u);
            EXPECT_EQ(data->substr(0, 4), "RIFF") << file;
            EXPECT_EQ(data->substr(8, 4), "WEBP") << file;
            contents.insert(*data);
            const auto img = loadImage(file);
            ASSERT_TRUE(img) << file << " does not decode";
            EXPECT_EQ(img->width, img->height) << file;
        }
        EXPECT_EQ(contents.size(), 4u) << "puzzle " << p.i << " shows the same picture twice";
    }
}

TEST_F(Catalogue, IsReproducedExactlyFromItsSources) {
    const std::string cmd = "node \"" + std::string(PICTURO_SOURCE_DIR) + "/tools/lib/catalogue.js\"";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(cmd.c_str(), "r"), pclose);
    ASSERT_TRUE(pipe);
    std::string out;
    char buf[65536];
    for (size_t n; (n = fread(buf, 1, sizeof buf, pipe.get())) > 0;) out.append(buf, n);
    ASSERT_FALSE(out.empty()) << "node could not rebuild the catalogue";
    EXPECT_TRUE(out == s_text) << "levels.json differs from what its sources give: rebuild the assets";
}

}  // namespace
}  // namespace assets
