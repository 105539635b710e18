// The one JSON reader: strict, iterative, and bounded in nesting.
#include <gtest/gtest.h>

#include <string>

#include "engine/resource/JsonReader.h"

namespace {

// Writes `open` depth times, then `inner`, then `close` depth times: `nested("[", "]", 2)` gives
// `[[]]`. An empty `close` leaves every level open.
std::string nested(const char* open, const char* close, int depth, const char* inner = "") {
    std::string text;
    for (int i = 0; i < depth; ++i) text += open;
    text += inner;
    for (int i = 0; i < depth; ++i) text += close;
    return text;
}

TEST(JsonReader, ParsesStrictJsonAndRefusesTooDeepNesting) {
    struct Case {
        const char* what;
        std::string text;
        bool ok;
        const char* error;  // part of the error text when refused
    };
    // The limit of 64 counts the innermost value too: 63 objects around an inner `{}` make 64
    // levels and pass, while 65 arrays fail. The 200,000-level inputs would risk exhausting the
    // call stack in a reader that recursed once per level.
    const Case cases[] = {
        {"a catalogue", R"([{"w":"GAME","i":"g","x":[1,2.5,true,null]}])", true, ""},
        {"arrays at the limit", nested("[", "]", 64), true, ""},
        {"objects at the limit", nested("{\"k\":", "}", 63, "{}"), true, ""},
        {"arrays one level too deep", nested("[", "]", 65), false, "nested deeper than 64 levels"},
        {"200,000 arrays deep", nested("[", "]", 200000), false, "nested deeper than 64 levels"},
        {"200,000 objects deep, never closed", nested("{\"a\":", "", 200000), false, "nested deeper"},
        {"truncated", R"([{"w":"GAME","i":"g"},)", false, "offset"},
        {"trailing comma", R"([1,])", false, "offset"},
        {"empty", "", false, "empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rapidjson::Document doc;
        // Starting from an object makes the null check below meaningful: a new document is already
        // null, so a reader that left it untouched on failure would otherwise pass.
        doc.SetObject();
        std::string error;
        EXPECT_EQ(eng::parseJson(c.text, doc, error), c.ok) << error;
        if (c.ok) {
            EXPECT_FALSE(doc.IsNull());
        } else {
            EXPECT_TRUE(doc.IsNull());
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
        }
    }
    // Acceptance alone says nothing about content, so the values are read back here.
    rapidjson::Document doc;
    std::string error;
    ASSERT_TRUE(eng::parseJson(R"([{"w":"ICE CREAM","i":"ice"}])", doc, error));
    EXPECT_STREQ(doc[0]["w"].GetString(), "ICE CREAM");
    EXPECT_STREQ(doc[0]["i"].GetString(), "ice");
}

}  // namespace
