#include <gtest/gtest.h>

#include <string>

#include "engine/backend/html/HtmlDepthLimit.h"

using eng::HtmlDepthLimit;

namespace {

std::string times(int n, const std::string& s) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// What counts as nesting: what a parser nests, never less (a page that would nest deeper than the
// limit once parsed is flattened), and as little more as is cheap (a page written loosely but nesting
// little is shown as written).
TEST(HtmlDepthLimit, FlattensWhatTheParserWouldNestTooDeepAndNothingElse) {
    const std::size_t max = HtmlDepthLimit::kMaxDepth;
    const struct {
        const char* what;
        std::string page;
        bool flattened;
    } cases[] = {
        {"divs to the limit",
         "<html><body>" + times(max, "<div>") + "x" + times(max, "</div>") + "</body></html>", false},
        {"one div past the limit", times(max + 1, "<div>") + "x", true},
        {"closed divs one after another", times(5000, "<div>x</div>"), false},
        {"items and paragraphs without end tags",
         "<ul>" + times(2000, "<li><p>item") + "</ul>" + times(2000, "<p>p"), false},
        {"table rows and cells without end tags", "<table>" + times(2000, "<tr><td>a<td>b") + "</table>",
         false},
        {"definitions and options without end tags",
         "<dl>" + times(2000, "<dt>t<dd>d") + "</dl><select>" + times(2000, "<option>o") + "</select>",
         false},
        {"empty elements", times(5000, "<br><img src=a.png><hr>"), false},
        {"markup inside comments, scripts, styles, titles and quotes",
         "<!--" + times(2000, "<div>") + "--><script>" + times(2000, "<div>") + "</script><style>" +
             times(2000, "<div>") + "</style><title>" + times(2000, "<div>") + "</title><p title=\"" +
             times(2000, "<div>") + "\">x</p>",
         false},
        {"self-closing SVG elements", "<svg>" + times(2000, "<path d='M0 0'/>") + "</svg>", false},
        // The parser ignores "/>" on an HTML element, and an inline element's end tag does not close the
        // block opened inside it.
        {"self-closing divs", times(max + 1, "<div/>"), true},
        {"misnested inline and block", times(max, "<span><div></span>"), true},
        {"a title inside SVG holds markup", "<svg><title>" + times(max + 1, "<div>"), true},
        {"tables to their limit", times(HtmlDepthLimit::kMaxTableDepth, "<table><tr><td>") + "x", false},
        {"one table past their limit", times(HtmlDepthLimit::kMaxTableDepth + 1, "<table><tr><td>") + "x",
         true},
    };
    for (const auto& c : cases) {
        bool flattened = !c.flattened;
        const std::string out = HtmlDepthLimit::bound(c.page, flattened);
        EXPECT_EQ(flattened, c.flattened) << c.what;
        if (!c.flattened) {
            EXPECT_EQ(out, c.page) << c.what;
        }
    }
}

// Past the limit the tags go and the text stays, in the deepest element kept; what comes after the deep
// part is whole. The content of a script or style past the limit goes with its tags.
TEST(HtmlDepthLimit, KeepsTheTextOfWhatItFlattens) {
    const struct {
        std::string page, shown;
    } cases[] = {
        {"<div><div><div>x</div></div></div><p>y</p>", "<div><div>x</div></div><p>y</p>"},
        {"<div><div><b class='a>b'>x</b> <i>y</i></div></div>", "<div><div>x y</div></div>"},
        {"<div><div><p><br><img src=a.png>x<!-- c --></p></div></div>",
         "<div><div><br><img src=a.png>x<!-- c --></div></div>"},
        {"<div><div><script>var a = '<b>';</script><style>p{}</style>t</div></div>",
         "<div><div>t</div></div>"},
        {"<div><div><span><a href='x'>text</a></span></div></div>after", "<div><div>text</div></div>after"},
        {"<div><div><div>cut <a href=\"x", "<div><div>cut "},
    };
    for (const auto& c : cases) {
        bool flattened = false;
        EXPECT_EQ(HtmlDepthLimit::bound(c.page, flattened, 2), c.shown) << c.page;
        EXPECT_TRUE(flattened) << c.page;
    }
}

}  // namespace
