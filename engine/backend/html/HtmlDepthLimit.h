#pragma once
#include <cstddef>
#include <string>

namespace eng {

// Bounds how deeply a page's elements nest before litehtml parses it. litehtml builds, styles, lays out
// and draws its element tree by recursion (a style looked up through every ancestor, one call per
// level), so a page nested some thousands of elements deep runs the stack out. No page the game shows
// nests beyond a few dozen levels; past the limit the page is flattened: the start and end tags of the
// deeper elements are left out, their text, comments and empty elements (line breaks, pictures) kept
// in the deepest element that is kept, and the content of their scripts, styles and titles left out.
// Tables are bounded far tighter: litehtml lays out a table's cells more than once to size its
// columns, so the time grows some 2.5 times with each table nested in a cell (20 take a minute). A
// table nested deeper than kMaxTableDepth is flattened in the same way.
//
// The scan follows the tokenizer of an HTML parser closely enough that the nesting it counts is never
// below what the parser builds from the kept tags, up to the few elements the parser adds of its own
// (html, head, body, a table's body, the formatting elements it reopens): it treats every start tag
// that is not an empty element as opening one, and an end tag as closing the nearest open element of
// its name (with those above it). Text inside a script, a style, a title, a textarea, a comment or a
// CDATA section is no markup, outside SVG and MathML (where the parser reads tags there).
class HtmlDepthLimit {
public:
    static constexpr std::size_t kMaxDepth = 256;
    static constexpr std::size_t kMaxTableDepth = 8;

    // The page with nothing nested deeper than `maxDepth`; `flattened` tells whether anything was left
    // out (the page is returned unchanged when not).
    static std::string bound(const std::string& html, bool& flattened, std::size_t maxDepth = kMaxDepth);
};

}  // namespace eng
