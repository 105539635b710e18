// The puzzle catalogue: its shape, the answer rules, its pictures and where they come from.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "tests/assets/AssetFiles.h"
#include "tests/assets/AssetNames.h"

namespace assets {
namespace {

namespace fs = std::filesystem;

// The game ends after the 1600th puzzle, and the catalogue ships exactly that many: a
// puzzle past the end would never be played, so none is kept as a spare.
constexpr int kPlayable = 1600;
constexpr int kMaxShowings = 3;
constexpr int kMinGap = 150;
// Where the pictures run out at the end, a family may come once more, this far after its third
// showing and with none of the pictures it was shown with.
constexpr int kLateGap = 250;

// One catalogue entry: w is the answer shown to answerProblem, i names the puzzle's folder under
// "images/", and pictures holds the codes of its pictures in catalogue order.
struct Puzzle {
    std::string w, i;
    std::vector<std::string> pictures;
};

// The answer rules of the puzzle screen: letters A-Z in either case, at most one space
// splitting two rows of at most 10 slots, at most 20 letters in all. Returns why not, or "".
std::string answerProblem(const std::string& w) {
    if (w.empty()) return "empty";
    // row counts the letters since the start or the last space, letters counts them over both
    // rows. Resetting row at a space is what lets one test find an empty first row and another an
    // empty last one.
    int spaces = 0, row = 0, letters = 0;
    for (char c : w) {
        if (c == ' ') {
            if (++spaces > 1) return "more than one space";
            // Catches a leading space: " CAT" reaches it with no letters counted yet.
            if (row == 0) return "empty first row";
            row = 0;
        } else if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
            ++letters;
            // Counts before comparing, so the tenth letter passes and the eleventh is refused.
            if (++row > 10) return "a row longer than 10 slots";
        } else {
            // The string is read byte by byte, so an accented letter in UTF-8 is refused at its
            // first byte, and the message then holds that single byte.
            return std::string("character '") + c + "'";
        }
    }
    // Catches a trailing space: after "CAT " the second row has begun but holds nothing.
    if (row == 0) return "empty last row";
    if (letters > 20) return "more than 20 letters";
    return "";
}

TEST(AnswerRules, AcceptOnlyWhatThePuzzleScreenCanLayOut) {
    struct Case {
        const char* w;
        bool ok;
    };
    // The cases sit on the limits: 10 letters pass and 11 fail, and two rows of 10 pass.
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

// Reads and parses the catalogue once for the suite. The tests share the two static members and
// treat them as read-only, so they can run in any order.
class Catalogue : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const auto text = readFile(assetRoot() / kCatalogue);
        ASSERT_TRUE(text) << "no " << kCatalogue << " in " << assetRoot() << ": run scripts/build-assets";
        // Kept exactly as read, because the last test compares it byte for byte with a fresh
        // build.
        s_text = *text;
        rapidjson::Document doc;
        doc.Parse(s_text.c_str());
        ASSERT_FALSE(doc.HasParseError()) << "levels.json is not strict JSON";
        ASSERT_TRUE(doc.IsArray());
        for (const auto& e : doc.GetArray()) {
            ASSERT_TRUE(e.IsObject());
            ASSERT_TRUE(e.HasMember("w") && e["w"].IsString());
            ASSERT_TRUE(e.HasMember("i") && e["i"].IsString());
            // The strings are copied out of the document, which is destroyed when this function
            // ends.
            Puzzle p{e["w"].GetString(), e["i"].GetString(), {}};
            // An entry without "p" is still accepted here and keeps an empty list.
            // EachPuzzleShowsFourDifferentPictures then reports it with its number.
            if (e.HasMember("p") && e["p"].IsArray()) {
                for (const auto& c : e["p"].GetArray()) p.pictures.push_back(c.GetString());
            }
            s_puzzles.push_back(std::move(p));
        }
    }

    static inline std::string s_text;
    // In file order, so index k is the puzzle with the 1-based number k + 1.
    static inline std::vector<Puzzle> s_puzzles;
};

TEST_F(Catalogue, HoldsExactlyThePlayablePuzzlesWithValidAnswers) {
    ASSERT_EQ(s_puzzles.size(), static_cast<size_t>(kPlayable));
    // Comparing with "" instead of testing empty() puts the reason into the failure message.
    for (const Puzzle& p : s_puzzles) EXPECT_EQ(answerProblem(p.w), "") << "puzzle " << p.i << ": " << p.w;
}

// The picture a code shows without its variant parts (skin tone, gender sign, hair, the
// presentation selector and joiners), the man, the woman and the person as one: two pictures
// of one puzzle never come out the same.
std::string baseCode(const std::string& code) {
    static const std::set<std::string> variant = {"fe0f", "200d", "1f3fb", "1f3fc", "1f3fd", "1f3fe", "1f3ff",
                                                  "2640", "2642", "1f9b0", "1f9b1", "1f9b2", "1f9b3"};
    static const std::map<std::string, std::string> person = {{"1f468", "P"}, {"1f469", "P"}, {"1f9d1", "P"},
                                                              {"1f466", "C"}, {"1f467", "C"}, {"1f9d2", "C"}};
    std::string out;
    size_t start = 0;
    while (start <= code.size()) {
        size_t dash = code.find('-', start);
        if (dash == std::string::npos) dash = code.size();
        std::string cp = code.substr(start, dash - start);
        if (!variant.count(cp)) {
            auto it = person.find(cp);
            out += (out.empty() ? "" : "-") + (it == person.end() ? cp : it->second);
        }
        start = dash + 1;
    }
    return out;
}

std::set<std::string> basesOf(const Puzzle& p) {
    std::set<std::string> out;
    for (const std::string& c : p.pictures) out.insert(baseCode(c));
    return out;
}

// The last two lines guard against dropping too much: a cook and a farmer differ after the joiner,
// and the two flags differ in their letter pairs, none of which is a variant.
TEST(BaseCode, DropsVariantsAndKeepsDifferentPictures) {
    EXPECT_EQ(baseCode("1f468-200d-1f373"), baseCode("1f469-200d-1f373"));
    EXPECT_EQ(baseCode("1f3c3-200d-2642-fe0f"), baseCode("1f3c3"));
    EXPECT_EQ(baseCode("1f44d-1f3fd"), baseCode("1f44d"));
    EXPECT_NE(baseCode("1f468-200d-1f373"), baseCode("1f468-200d-1f33e"));
    EXPECT_NE(baseCode("1f1eb-1f1f7"), baseCode("1f1ef-1f1f5"));
}

TEST_F(Catalogue, EachPuzzleShowsFourDifferentPictures) {
    for (const Puzzle& p : s_puzzles) {
        ASSERT_EQ(p.pictures.size(), 4u) << "puzzle " << p.i;
        std::set<std::string> bases;
        for (const std::string& c : p.pictures) bases.insert(baseCode(c));
        EXPECT_EQ(bases.size(), 4u) << "puzzle " << p.i << " (" << p.w
                                    << ") shows two variants of one picture";
    }
}

// What is wrong with the showings of one answer (or family) at puzzle indexes `at`, each with
// the base codes of its pictures, or "": at most three showings, never within the gap; a fourth
// only far after the third and with pictures none of the earlier showings had.
std::string repeatProblem(const std::vector<int>& at, const std::vector<std::set<std::string>>& pictures) {
    if (at.size() > static_cast<size_t>(kMaxShowings) + 1)
        return "comes " + std::to_string(at.size()) + " times";
    for (size_t n = 1; n < at.size(); ++n)
        if (at[n] - at[n - 1] < kMinGap)
            return "at puzzles " + std::to_string(at[n - 1] + 1) + " and " + std::to_string(at[n] + 1);
    if (at.size() == static_cast<size_t>(kMaxShowings) + 1) {
        const size_t late = at.size() - 1;
        if (at[late] - at[late - 1] < kLateGap)
            return "a fourth time at puzzle " + std::to_string(at[late] + 1) + ", within " +
                   std::to_string(kLateGap) + " of the third";
        for (size_t n = 0; n < late; ++n)
            for (const std::string& b : pictures[late])
                if (pictures[n].count(b)) return "a fourth time with picture " + b + " shown before";
    }
    return "";
}

TEST(RepeatRules, AllowAFourthShowingOnlyLateAndWithNewPictures) {
    const std::set<std::string> a = {"a1", "a2", "a3", "a4"}, b = {"b1", "b2", "b3", "b4"},
                                c = {"c1", "c2", "c3", "c4"}, d = {"d1", "d2", "d3", "d4"},
                                dWithA = {"d1", "d2", "d3", "a4"};
    struct Case {
        std::vector<int> at;
        std::vector<std::set<std::string>> pictures;
        bool ok;
    };
    const Case cases[] = {
        {{0, 150, 300}, {a, b, c}, true},
        {{0, 149}, {a, b}, false},
        {{0, 150, 300, 550}, {a, b, c, d}, true},
        {{0, 150, 300, 549}, {a, b, c, d}, false},
        {{0, 150, 300, 550}, {a, b, c, dWithA}, false},
        {{0, 150, 300, 550, 800}, {a, b, c, d, d}, false},
    };
    for (const Case& k : cases)
        EXPECT_EQ(repeatProblem(k.at, k.pictures).empty(), k.ok) << repeatProblem(k.at, k.pictures);
}

// Each answer at most three times (a fourth only late, as above), never twice within 150
// puzzles, and with other pictures each time; plenty of different answers.
TEST_F(Catalogue, AnswersRepeatRarelyFarApartAndWithOtherPictures) {
    std::map<std::string, std::vector<int>> where;
    std::map<std::string, std::vector<std::set<std::string>>> shown;
    std::map<std::string, std::set<std::vector<std::string>>> sets;
    for (int k = 0; k < static_cast<int>(s_puzzles.size()); ++k) {
        const Puzzle& p = s_puzzles[k];
        std::vector<std::string> pics = p.pictures;
        std::sort(pics.begin(), pics.end());
        EXPECT_TRUE(sets[p.w].insert(pics).second) << p.w << " repeats with the same pictures";
        where[p.w].push_back(k);
        shown[p.w].push_back(basesOf(p));
    }
    for (const auto& [w, at] : where) EXPECT_EQ(repeatProblem(at, shown[w]), "") << w;
    EXPECT_GE(where.size(), 600u) << "distinct answers";
}

// The root of an answer's family among the catalogue's answers: the shortest other answer it
// is a plural, -ing, -er, -ed or -y form of (with the final e dropped, a consonant doubled as in
// SUNNY, a y turned to ie), followed down. "SUNNY" -> "SUN", "BOXING" -> "BOX", "CAT" -> "CAT".
// Words that only look like forms of another answer ("TOWER" of "TOW") are listed.
std::string familyRoot(const std::string& answer, const std::set<std::string>& answers) {
    static const std::set<std::string> notForms = {
        "TOWER",   "FLOWER",  "POWER",   "CORNER",  "BUTTER",  "LETTER",  "NUMBER",  "WATER",   "PAPER",
        "PARTY",   "BODY",    "BABY",    "CANDY",   "HONEY",   "MONEY",   "MONKEY",  "TURKEY",  "KEY",
        "CITY",    "LADY",    "BED",     "RED",     "SHED",    "SEED",    "NEED",    "SPEED",   "FEED",
        "WEED",    "HAMMER",  "SUMMER",  "WINTER",  "FINGER",  "DANGER",  "BURGER",  "DINNER",  "BANNER",
        "RIVER",   "SILVER",  "LIVER",   "FEVER",   "OVER",    "UNDER",   "THUNDER", "POKER",   "BUNNY",
        "PENNY",   "PUPPY",   "DADDY",   "BELLY",   "JELLY",   "BERRY",   "CHERRY",  "FERRY",   "CARRY",
        "WORRY",   "HURRY",   "CURRY",   "PONY",    "TINY",    "FAIRY",   "DIARY",   "GALLERY", "BATTERY",
        "POTTERY", "LOTTERY", "BAKERY",  "NURSERY", "MOTHER",  "BROTHER", "SHOWER",  "SWEATER", "ROOSTER",
        "POSTER",  "MASTER",  "LADDER",  "RUBBER",  "LITTER",  "BITTER",  "MATTER",  "BATTER",  "SNEAKER",
        "ARMY",    "NAVY",    "DAISY",   "HAPPY",   "STORY",   "READY",   "STUDY",   "TEDDY",   "RUBY",
        "HOBBY",   "COVER",   "LEATHER", "WEATHER", "FEATHER", "VALLEY",  "CHIMNEY", "DONKEY",  "JERSEY",
        "COPPER",  "PEPPER",  "SLIPPER", "ZIPPER",  "METER",   "SPIDER",  "TIGER",   "DIAPER",  "NEWS",
        "FRIES",   "CORNY",   "MISTER",  "SISTER",  "DOLLY",   "HOLLY",   "PANSY",   "LOLLY",   "GRAVY",
        "BRANDY",  "BUDDY",   "KITTY",   "BEAKER",  "SUPPER",  "CIDER",   "CAPER",   "WAFER",   "SOBER",
        "LAYER",   "PRAYER",  "LEVER"};
    if (notForms.count(answer)) return answer;
    std::vector<std::string> stems;
    const auto cut = [&](const std::string& suffix) {
        if (answer.size() <= suffix.size() + 2 ||
            answer.compare(answer.size() - suffix.size(), suffix.size(), suffix))
            return;
        const std::string stem = answer.substr(0, answer.size() - suffix.size());
        stems.push_back(stem);
        stems.push_back(stem + "E");
        if (stem.size() >= 3 && stem.back() == stem[stem.size() - 2])
            stems.push_back(stem.substr(0, stem.size() - 1));
        if (suffix != "Y" && stem.back() == 'I') stems.push_back(stem.substr(0, stem.size() - 1) + "Y");
    };
    for (const char* suffix : {"S", "ES", "ING", "ER", "ED", "Y"}) cut(suffix);
    std::string best;
    for (const std::string& stem : stems)
        if (stem != answer && stem.size() >= 3 && answers.count(stem) &&
            (best.empty() || stem.size() < best.size()))
            best = stem;
    return best.empty() ? answer : familyRoot(best, answers);
}

TEST(FamilyRoot, FoldsFormsOntoAnotherAnswerOnly) {
    const std::set<std::string> answers = {"SUN",   "SUNNY",   "BOX",   "BOXING",  "CLOUD", "CLOUDY",
                                           "CAT",   "CATS",    "DANCE", "DANCING", "TOW",   "TOWER",
                                           "BERRY", "BERRIES", "SCARE", "SCARED",  "SCARY"};
    for (const auto& [form, root] : std::vector<std::pair<std::string, std::string>>{{"SUNNY", "SUN"},
                                                                                     {"BOXING", "BOX"},
                                                                                     {"CLOUDY", "CLOUD"},
                                                                                     {"CATS", "CAT"},
                                                                                     {"DANCING", "DANCE"},
                                                                                     {"BERRIES", "BERRY"},
                                                                                     {"SCARED", "SCARE"},
                                                                                     {"SCARY", "SCARE"},
                                                                                     {"TOWER", "TOWER"},
                                                                                     {"SUN", "SUN"}})
        EXPECT_EQ(familyRoot(form, answers), root) << form;
}

// An answer family (SUN and SUNNY, BOX and BOXING) is one answer to the player: together its
// words come at most three times and never within the gap.
TEST_F(Catalogue, AnswerFamiliesRepeatRarelyAndFarApart) {
    std::set<std::string> answers;
    for (const Puzzle& p : s_puzzles) answers.insert(p.w);
    std::map<std::string, std::vector<int>> where;
    std::map<std::string, std::vector<std::set<std::string>>> shown;
    for (int k = 0; k < static_cast<int>(s_puzzles.size()); ++k) {
        const std::string root = familyRoot(s_puzzles[k].w, answers);
        where[root].push_back(k);
        shown[root].push_back(basesOf(s_puzzles[k]));
    }
    for (const auto& [root, at] : where)
        EXPECT_EQ(repeatProblem(at, shown[root]), "") << "the family of " << root;
}

// No two puzzles show three of the same pictures (variants counted as one), whatever their
// answers: a player would meet the same set again.
TEST_F(Catalogue, NoTwoPuzzlesShareThreePictures) {
    std::map<std::string, std::vector<size_t>> shownIn;
    for (size_t k = 0; k < s_puzzles.size(); ++k) {
        std::map<size_t, int> shared;
        std::set<std::string> bases;
        for (const std::string& c : s_puzzles[k].pictures) bases.insert(baseCode(c));
        for (const std::string& b : bases) {
            for (size_t j : shownIn[b]) {
                EXPECT_LT(++shared[j], 3) << "puzzles " << j + 1 << " (" << s_puzzles[j].w << ") and "
                                          << k + 1 << " (" << s_puzzles[k].w << ") share three pictures";
            }
            shownIn[b].push_back(k);
        }
    }
}

TEST_F(Catalogue, RunsFromEasyToHard) {
    const auto meanLetters = [&](int from, int to) {
        double sum = 0;
        for (int k = from; k < to; ++k) sum += static_cast<double>(s_puzzles[k].w.size());
        return sum / (to - from);
    };
    EXPECT_LT(meanLetters(0, 200), meanLetters(kPlayable - 200, kPlayable));
    // The opening: one short word each.
    for (int k = 0; k < 100; ++k) {
        const std::string& w = s_puzzles[k].w;
        EXPECT_TRUE(w.size() >= 3 && w.size() <= 5 && w.find(' ') == std::string::npos)
            << "early puzzle " << w;
    }
}

// "1f468-200d-2642-fe0f" for the emoji, as the picture files are named.
std::string codeOf(const std::string& utf8, bool keepSelector) {
    std::string out;
    for (size_t i = 0; i < utf8.size();) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        // The lead byte tells how many bytes the character takes: below 0x80 one, below 0xe0 two,
        // below 0xf0 three, otherwise four.
        const int n = b < 0x80 ? 1 : b < 0xe0 ? 2 : b < 0xf0 ? 3 : 4;
        // Strips the length marker from the lead byte: for n = 4 the mask is 0xff >> 5 = 7, for n
        // = 2 it is 0x1f.
        unsigned cp = n == 1 ? b : b & (0xff >> (n + 1));
        // Each further byte adds six bits. F0 9F 91 A8 goes 0, 1f, 7d1, 1f468. The bound on i + k
        // stops a character cut off at the end from being read past the string.
        for (int k = 1; k < n && i + k < utf8.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3f);
        i += n;
        // Only the presentation selector is optional. Joiners and signs stay, since they make a
        // different picture file.
        if (cp == 0xfe0f && !keepSelector) continue;
        char hex[12];
        // Lower case without padding, to match the catalogue's codes; eight digits and the
        // terminator fit in the buffer.
        std::snprintf(hex, sizeof hex, "%x", cp);
        if (!out.empty()) out += '-';
        out += hex;
    }
    return out;
}

// Gives keywords and answers one spelling, so "ice_cream" and "Ice Cream" both become "ice cream".
// The cast matters because std::tolower is undefined for negative values, which bytes of UTF-8
// text can be.
std::string normalised(std::string k) {
    for (char& c : k) c = c == '_' ? ' ' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return k;
}

// A name's words: "man cook" gives "man" and "cook", "person: beard" gives "person" and "beard",
// "t-shirt" gives "t" and "shirt".
void addWords(const std::string& name, std::set<std::string>& out) {
    std::string word;
    // The added space flushes the last word. Separators in a row, as in "person: beard", make
    // empty words, which are skipped.
    for (char c : name + " ") {
        if (c == ' ' || c == ':' || c == ',' || c == '-') {
            if (!word.empty()) out.insert(word);
            word.clear();
        } else {
            word += c;
        }
    }
}

// Whether `keyword` is `answer` or one of its plurals or -ing forms ("flowers", "cherries",
// "men", "cooking", "dancing", "running"): a picture of flowers carries "flower".
bool formOf(const std::string& keyword, const std::string& a) {
    static const std::map<std::string, std::string> irregular = {
        {"man", "men"},     {"woman", "women"},  {"person", "people"}, {"child", "children"},
        {"mouse", "mice"},  {"foot", "feet"},    {"tooth", "teeth"},   {"leaf", "leaves"},
        {"goose", "geese"}, {"knife", "knives"}, {"wolf", "wolves"},   {"die", "dice"}};
    if (keyword == a) return true;
    if (a.empty()) return false;
    // Two words: the same first word, and a form of the last ("team sports" of TEAM SPORT).
    if (const size_t space = a.rfind(' '); space != std::string::npos)
        return keyword.compare(0, space + 1, a, 0, space + 1) == 0 &&
               formOf(keyword.substr(space + 1), a.substr(space + 1));
    const auto it = irregular.find(a);
    if (it != irregular.end() && it->second == keyword) return true;
    const std::string cut = a.substr(0, a.size() - 1);
    for (const std::string& form : {a + "s", a + "es", a + "ing", a + a.back() + "ing"})
        if (keyword == form) return true;
    return (a.back() == 'y' && keyword == cut + "ies") || (a.back() == 'e' && keyword == cut + "ing");
}

TEST(FormOf, AcceptsPluralsAndIngFormsOnly) {
    EXPECT_TRUE(formOf("flowers", "flower") && formOf("cherries", "cherry") && formOf("men", "man"));
    EXPECT_TRUE(formOf("cooking", "cook") && formOf("dancing", "dance") && formOf("running", "run"));
    EXPECT_TRUE(formOf("team sports", "team sport") && formOf("ice creams", "ice cream"));
    EXPECT_FALSE(formOf("billed", "bill") || formOf("cat", "cats") || formOf("scat", "cat"));
    EXPECT_FALSE(formOf("beam sports", "team sport") || formOf("team", "team sport"));
}

// "a, b c" -> {"a", "b c"}, lower-cased.
std::set<std::string> tagList(const std::string& tags) {
    std::set<std::string> out;
    std::string tag;
    // The added comma closes the last tag. Spaces inside a tag are kept, those around it are
    // dropped, and empty tags are skipped.
    for (char c : tags + ",") {
        if (c == ',') {
            while (!tag.empty() && tag.back() == ' ') tag.pop_back();
            if (!tag.empty()) out.insert(normalised(tag));
            tag.clear();
        } else if (c != ' ' || !tag.empty()) {
            tag += c;
        }
    }
    return out;
}

// These prefixes keep the keys of three picture sets apart from each other and from plain emoji
// codes. They have to match the codes in the catalogue, which are looked up as they stand.
constexpr const char* kOpenMoji = "openmoji-";
constexpr const char* kGameIcons = "game-icons-";
constexpr const char* kIconPark = "icon-park-";

// Code -> every keyword of the picture in its keyword sources, and the words of its names: the
// emoji's in emojilib, CLDR and OpenMoji's tags; an OpenMoji picture's name and tags
// ("openmoji-e000"); an icon's name ("game-icons-hand-saw", "icon-park-bread-one").
std::map<std::string, std::set<std::string>> pictureKeywords() {
    std::map<std::string, std::set<std::string>> keywords;
    const auto add = [&](const std::string& emoji, const std::set<std::string>& ks) {
        keywords[codeOf(emoji, true)].insert(ks.begin(), ks.end());
        keywords[codeOf(emoji, false)].insert(ks.begin(), ks.end());
    };
    const fs::path modules = fs::path(PICTURO_SOURCE_DIR) / "tools/node_modules";
    const auto lib = readFile(modules / "emojilib/dist/emoji-en-US.json");
    const auto cldr = readFile(modules / "cldr-annotations-full/annotations/en/annotations.json");
    if (!lib || !cldr) return keywords;
    rapidjson::Document doc;
    doc.Parse(lib->c_str());
    if (!doc.IsObject()) return keywords;
    for (const auto& m : doc.GetObject()) {
        std::set<std::string> ks;
        bool first = true;
        for (const auto& k : m.value.GetArray()) {
            ks.insert(normalised(k.GetString()));
            if (first) addWords(normalised(k.GetString()), ks);
            first = false;
        }
        add(m.name.GetString(), ks);
    }
    rapidjson::Document annotations;
    annotations.Parse(cldr->c_str());
    if (!annotations.IsObject() || !annotations.HasMember("annotations")) return keywords;
    const auto& all = annotations["annotations"]["annotations"];
    for (const auto& m : all.GetObject()) {
        std::set<std::string> ks;
        if (m.value.HasMember("default"))
            for (const auto& k : m.value["default"].GetArray()) ks.insert(normalised(k.GetString()));
        if (m.value.HasMember("tts") && !m.value["tts"].Empty()) {
            const std::string name = normalised(m.value["tts"][0].GetString());
            ks.insert(name);
            addWords(name, ks);
        }
        add(m.name.GetString(), ks);
    }
    const auto openmoji = readFile(modules / "openmoji/data/openmoji.json");
    rapidjson::Document om;
    if (!openmoji || om.Parse(openmoji->c_str()).HasParseError() || !om.IsArray()) return {};
    for (const auto& e : om.GetArray()) {
        const std::string emoji = e["emoji"].GetString(), hex = e["hexcode"].GetString();
        std::set<std::string> ks = tagList(e["openmoji_tags"].GetString());
        if (std::string(e["group"].GetString()) == "extras-openmoji") {
            const std::string name = normalised(e["annotation"].GetString());
            ks.insert(name);
            addWords(name, ks);
            std::string code = kOpenMoji + hex;
            for (char& c : code) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            keywords[code].insert(ks.begin(), ks.end());
        } else if (!emoji.empty()) {
            add(emoji, ks);
        }
    }
    // One-colour icon sets: an icon carries the words of its name and the name itself, without
    // the numbers that tell variants of one thing apart ("bread-one").
    static const std::set<std::string> numbers = {"one", "two",   "three", "four", "five",
                                                  "six", "seven", "eight", "nine", "ten"};
    for (const auto& [prefix, file] : {std::pair<std::string, std::string>{kGameIcons, "game-icons"},
                                       std::pair<std::string, std::string>{kIconPark, "icon-park-solid"}}) {
        const auto icons = readFile(modules / "@iconify-json" / file / "icons.json");
        rapidjson::Document doc;
        if (!icons || doc.Parse(icons->c_str()).HasParseError() || !doc.HasMember("icons")) return {};
        for (const auto& m : doc["icons"].GetObject()) {
            const std::string id = m.name.GetString();
            std::set<std::string>& ks = keywords[prefix + id];
            std::set<std::string> words;
            addWords(id, words);
            std::string name;
            size_t start = 0;
            while (start <= id.size()) {
                size_t dash = id.find('-', start);
                if (dash == std::string::npos) dash = id.size();
                const std::string w = id.substr(start, dash - start);
                if (!numbers.count(w)) name += (name.empty() ? "" : " ") + w;
                start = dash + 1;
            }
            ks.insert(words.begin(), words.end());
            ks.insert(name);
        }
    }
    return keywords;
}

TEST_F(Catalogue, EveryPictureCarriesItsAnswerAsAKeyword) {
    const auto keywords = pictureKeywords();
    ASSERT_FALSE(keywords.empty())
        << "the keyword data in tools/node_modules is missing: the asset build installs it";
    for (const Puzzle& p : s_puzzles) {
        const std::string answer = normalised(p.w);
        for (const std::string& code : p.pictures) {
            auto it = keywords.find(code);
            ASSERT_NE(it, keywords.end()) << "puzzle " << p.i << ": unknown picture " << code;
            bool carried = false;
            for (const std::string& k : it->second) carried = carried || formOf(k, answer);
            EXPECT_TRUE(carried) << "puzzle " << p.i << ": " << code << " does not carry " << p.w;
        }
    }
}

TEST_F(Catalogue, PicturesExistUnderTheirFolderAndDecode) {
    std::set<std::string> folders;
    for (size_t k = 0; k < s_puzzles.size(); ++k) {
        // The catalogue's order and the folder numbers have to agree: moving a puzzle in the list
        // means renumbering its folder.
        const Puzzle& p = s_puzzles[k];
        // The folder is the puzzle's 1-based number, so a file name says which puzzle it is.
        EXPECT_EQ(p.i, std::to_string(k + 1));
        EXPECT_TRUE(folders.insert(p.i).second) << "folder " << p.i << " used twice";
        // Whole file contents, so two byte-identical pictures in one puzzle are found even under
        // different codes.
        std::set<std::string> contents;
        for (int n = 1; n <= 4; ++n) {
            const fs::path file = assetRoot() / "images" / p.i / (std::to_string(n) + ".webp");
            const auto data = readFile(file);
            ASSERT_TRUE(data) << file << " is missing";
            // Makes sure both substr calls below have their bytes. A WebP file has "RIFF" at 0, a
            // length at 4 and "WEBP" at 8; the length is not compared.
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

// Runs the generator again and compares its output with the shipped file byte for byte, so even a
// change in spacing or key order fails. It needs node on the path.
TEST_F(Catalogue, IsReproducedExactlyFromItsSources) {
    const std::string cmd = "node \"" + std::string(PICTURO_SOURCE_DIR) + "/tools/lib/catalogue.js\"";
    // pclose runs on each way out, including a failed ASSERT, and is not called for a null pipe.
    // The exit status is not looked at: a failed run shows as empty or different output.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(cmd.c_str(), "r"), pclose);
    ASSERT_TRUE(pipe);
    std::string out;
    char buf[65536];
    // A read may return less than the buffer holds, so the loop goes on until it gets nothing and
    // appends just the bytes received.
    for (size_t n; (n = fread(buf, 1, sizeof buf, pipe.get())) > 0;) out.append(buf, n);
    ASSERT_FALSE(out.empty()) << "node could not rebuild the catalogue";
    // A plain truth check keeps a mismatch from printing both catalogues in full.
    EXPECT_TRUE(out == s_text) << "levels.json differs from what its sources give: rebuild the assets";
}

}  // namespace
}  // namespace assets
