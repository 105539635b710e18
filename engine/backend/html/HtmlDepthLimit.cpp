#include "engine/backend/html/HtmlDepthLimit.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

namespace eng {

namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool isOneOf(std::string_view name, std::initializer_list<std::string_view> names) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Elements that never hold content: the parser closes them at once.
bool isEmptyElement(std::string_view n) {
    return isOneOf(n, {"area", "base", "basefont", "bgsound", "br", "col", "embed", "frame", "hr", "image",
                       "img", "input", "keygen", "link", "meta", "param", "source", "track", "wbr"});
}

// Elements whose content is text up to their own end tag.
bool isRawText(std::string_view n) {
    return isOneOf(n, {"script", "style", "xmp", "iframe", "noembed", "noframes", "textarea", "title"});
}

// The document's own elements: the parser makes them once whatever the page says, and never closes
// the body before the end, so they are not counted (the limit leaves room for them).
bool isDocumentElement(std::string_view n) {
    return n == "html" || n == "head" || n == "body";
}

bool isHeading(std::string_view n) {
    return n.size() == 2 && n[0] == 'h' && n[1] >= '1' && n[1] <= '6';
}

// Start tags before which the parser closes an open paragraph.
bool closesParagraph(std::string_view n) {
    return isHeading(n) ||
           isOneOf(n, {"address", "article", "aside",   "blockquote", "center",     "details", "dialog",
                       "dir",     "div",     "dl",      "fieldset",   "figcaption", "figure",  "footer",
                       "form",    "header",  "hgroup",  "hr",         "li",         "dd",      "dt",
                       "listing", "main",    "menu",    "nav",        "ol",         "p",       "pre",
                       "search",  "section", "summary", "ul",         "xmp"});
}

// Elements the parser closes by itself, when their block ends, without an end tag of their own.
bool endsImplicitly(std::string_view n) {
    return isOneOf(n, {"p", "li", "dt", "dd", "option", "optgroup", "rb", "rp", "rt", "rtc"});
}

// End tags that close their element together with the implicitly ending ones inside it.
bool closesThroughImplicitEnds(std::string_view n) {
    return isHeading(n) || isOneOf(n, {"address",    "article", "aside",  "blockquote", "button",  "center",
                                       "details",    "dialog",  "dir",    "div",        "dl",      "fieldset",
                                       "figcaption", "figure",  "footer", "header",     "hgroup",  "listing",
                                       "main",       "menu",    "nav",    "ol",         "pre",     "search",
                                       "section",    "summary", "ul",     "p",          "li",      "dd",
                                       "dt",         "td",      "th",     "applet",     "marquee", "object"});
}

// The end of a tag whose name ends at `pos`: the index after its ">", or npos when the text ends
// first (the parser then drops the tag). Attribute values are skipped as the tokenizer reads them, so
// a ">" inside quotes ends nothing. `selfClosing` tells whether the tag ended with "/>".
std::size_t tagEnd(const std::string& s, std::size_t pos, bool& selfClosing) {
    enum class State { BeforeName, Name, AfterName, BeforeValue, Quoted, Unquoted, AfterQuoted, Solidus };
    State state = State::BeforeName;
    char quote = 0;
    selfClosing = false;
    for (std::size_t i = pos; i < s.size(); ++i) {
        const char c = s[i];
        switch (state) {
            case State::BeforeName:
                if (isSpace(c)) break;
                if (c == '/')
                    state = State::Solidus;
                else if (c == '>')
                    return i + 1;
                else
                    state = State::Name;
                break;
            case State::Name:
                if (isSpace(c))
                    state = State::AfterName;
                else if (c == '/')
                    state = State::Solidus;
                else if (c == '=')
                    state = State::BeforeValue;
                else if (c == '>')
                    return i + 1;
                break;
            case State::AfterName:
                if (isSpace(c)) break;
                if (c == '/')
                    state = State::Solidus;
                else if (c == '=')
                    state = State::BeforeValue;
                else if (c == '>')
                    return i + 1;
                else
                    state = State::Name;
                break;
            case State::BeforeValue:
                if (isSpace(c)) break;
                if (c == '"' || c == '\'') {
                    quote = c;
                    state = State::Quoted;
                } else if (c == '>') {
                    return i + 1;
                } else {
                    state = State::Unquoted;
                }
                break;
            case State::Quoted:
                if (c == quote) state = State::AfterQuoted;
                break;
            case State::Unquoted:
                if (isSpace(c))
                    state = State::BeforeName;
                else if (c == '>')
                    return i + 1;
                break;
            case State::AfterQuoted:
                if (c == '/')
                    state = State::Solidus;
                else if (c == '>')
                    return i + 1;
                else if (isSpace(c))
                    state = State::BeforeName;
                else
                    state = State::Name;
                break;
            case State::Solidus:
                if (c == '>') {
                    selfClosing = true;
                    return i + 1;
                }
                state = State::BeforeName;
                --i;  // read again as the start of an attribute
                break;
        }
    }
    return std::string::npos;
}

// Where a comment starting at `pos` ("<!--") ends: after "-->" or "--!>"; "<!-->" and "<!--->" end
// at once.
std::size_t commentEnd(const std::string& s, std::size_t pos) {
    const std::size_t body = pos + 4;
    if (s.compare(body, 1, ">") == 0) return body + 1;
    if (s.compare(body, 2, "->") == 0) return body + 2;
    const std::size_t a = s.find("-->", body), b = s.find("--!>", body);
    if (a == std::string::npos && b == std::string::npos) return s.size();
    return a < b ? a + 3 : b + 4;
}

std::size_t upTo(const std::string& s, std::size_t pos, const char* closer) {
    const std::size_t at = s.find(closer, pos);
    return at == std::string::npos ? s.size() : at + std::strlen(closer);
}

// The end of a raw-text element's content and end tag, its start tag ending at `pos`.
std::size_t rawTextEnd(const std::string& s, std::size_t pos, std::string_view name) {
    for (std::size_t i = s.find("</", pos); i != std::string::npos; i = s.find("</", i + 2)) {
        std::size_t k = 0;
        while (k < name.size() && i + 2 + k < s.size() && lower(s[i + 2 + k]) == name[k]) ++k;
        const std::size_t after = i + 2 + k;
        if (k < name.size() || after >= s.size()) continue;
        if (isSpace(s[after]) || s[after] == '/' || s[after] == '>') {
            bool selfClosing = false;
            const std::size_t end = tagEnd(s, after, selfClosing);
            return end == std::string::npos ? s.size() : end;
        }
    }
    return s.size();
}

// How far down the open elements an end tag looks for its own.
constexpr std::size_t kMaxLook = 64;

struct Open {
    std::string name;
    bool kept;
    bool endsImplicitly;
};

class Bounder {
public:
    Bounder(const std::string& html, std::size_t maxDepth) : m_s(html), m_max(maxDepth) {}

    std::string run(bool& flattened) {
        std::size_t i = 0;
        while (i < m_s.size()) {
            const std::size_t lt = m_s.find('<', i);
            if (lt == std::string::npos) {
                m_out.append(m_s, i, std::string::npos);
                break;
            }
            m_out.append(m_s, i, lt - i);
            i = markup(lt);
        }
        flattened = m_flattened;
        return m_flattened ? std::move(m_out) : m_s;
    }

private:
    // Copies or leaves out the markup at `lt`; the index after it.
    std::size_t markup(std::size_t lt) {
        const std::string& s = m_s;
        const char next = lt + 1 < s.size() ? s[lt + 1] : '\0';
        std::size_t end;
        if (s.compare(lt, 4, "<!--") == 0) {
            end = commentEnd(s, lt);
        } else if (m_foreign > 0 && s.compare(lt, 9, "<![CDATA[") == 0) {
            end = upTo(s, lt + 9, "]]>");
        } else if (next == '!' || next == '?') {
            end = upTo(s, lt + 2, ">");
        } else if (next == '/' && lt + 2 < s.size() && isLetter(s[lt + 2])) {
            return endTag(lt);
        } else if (next == '/') {
            end = upTo(s, lt + 2, ">");
        } else if (isLetter(next)) {
            return startTag(lt);
        } else {
            end = lt + 1;  // a "<" of the text
        }
        m_out.append(s, lt, end - lt);
        return end;
    }

    std::size_t nameEnd(std::size_t from, std::string& name) const {
        std::size_t i = from;
        while (i < m_s.size() && !isSpace(m_s[i]) && m_s[i] != '/' && m_s[i] != '>')
            name.push_back(lower(m_s[i++]));
        return i;
    }

    std::size_t startTag(std::size_t lt) {
        std::string name;
        bool selfClosing = false;
        std::size_t end = tagEnd(m_s, nameEnd(lt + 1, name), selfClosing);
        if (end == std::string::npos) end = m_s.size();  // cut short: the parser makes nothing of it
        const std::size_t length = end - lt;
        const bool foreignRoot = name == "svg" || name == "math";
        if (isEmptyElement(name) || isDocumentElement(name) ||
            (selfClosing && (m_foreign > 0 || foreignRoot))) {
            m_out.append(m_s, lt, length);
            return end;
        }
        if (m_foreign == 0 && name == "plaintext") {
            // Everything after it is its text.
            if (m_kept < m_max)
                m_out.append(m_s, lt, std::string::npos);
            else
                m_flattened = true;
            return m_s.size();
        }
        if (m_foreign == 0 && isRawText(name)) {
            const std::size_t whole = rawTextEnd(m_s, end, name);
            if (m_kept < m_max)
                m_out.append(m_s, lt, whole - lt);
            else
                m_flattened = true;
            return whole;
        }
        closeImplied(name);
        const bool table = name == "table";
        // Inside a left-out element everything is left out, so the kept elements stay one line of
        // ancestors.
        const bool kept =
            m_kept < m_max && m_dropped == 0 && !(table && m_tables >= HtmlDepthLimit::kMaxTableDepth);
        if (kept) {
            m_out.append(m_s, lt, length);
            ++m_kept;
            if (table) ++m_tables;
        } else {
            m_flattened = true;
            ++m_dropped;
        }
        if (foreignRoot) ++m_foreign;
        const bool implicit = endsImplicitly(name);
        m_open.push_back({std::move(name), kept, implicit});
        return end;
    }

    std::size_t endTag(std::size_t lt) {
        std::string name;
        bool selfClosing = false;
        std::size_t end = tagEnd(m_s, nameEnd(lt + 2, name), selfClosing);
        if (end == std::string::npos) end = m_s.size();
        // Closed only when the parser surely closes it too: it is the innermost open element, or only
        // elements that end by themselves lie inside it. Otherwise it stays counted as open.
        // The look is bounded, so a page of end tags over a long run of open items stays linear.
        std::size_t at = m_open.size();
        const std::size_t lowest = at > kMaxLook ? at - kMaxLook : 0;
        const bool throughImplicitEnds = closesThroughImplicitEnds(name);
        while (at > 0 && m_open[at - 1].name != name) {
            if (at <= lowest || !throughImplicitEnds || !m_open[at - 1].endsImplicitly) {
                at = 0;
                break;
            }
            --at;
        }
        bool kept = true;
        if (at > 0) {
            kept = m_open[at - 1].kept;
            while (m_open.size() >= at) pop();
        }
        if (kept) m_out.append(m_s, lt, end - lt);
        return end;
    }

    // What the parser closes before a start tag of `name`, when it is the innermost open element.
    void closeImplied(std::string_view name) {
        const auto topIs = [this](std::initializer_list<std::string_view> names) {
            return !m_open.empty() && isOneOf(m_open.back().name, names);
        };
        if (m_foreign > 0) return;
        if (closesParagraph(name) && topIs({"p"})) pop();
        if (name == "li" && topIs({"li"})) pop();
        if ((name == "dd" || name == "dt") && topIs({"dd", "dt"})) pop();
        if (isHeading(name) && topIs({"h1", "h2", "h3", "h4", "h5", "h6"})) pop();
        if ((name == "option" || name == "optgroup") && topIs({"option"})) pop();
        if (name == "optgroup" && topIs({"optgroup"})) pop();
        if ((name == "td" || name == "th" || name == "tr") && topIs({"td", "th"})) pop();
        if (name == "tr" && topIs({"tr"})) pop();
    }

    void pop() {
        const Open& top = m_open.back();
        if (top.kept) {
            --m_kept;
            if (top.name == "table") --m_tables;
        } else {
            --m_dropped;
        }
        if (top.name == "svg" || top.name == "math") --m_foreign;
        m_open.pop_back();
    }

    const std::string& m_s;
    const std::size_t m_max;
    std::string m_out;
    std::vector<Open> m_open;
    std::size_t m_kept = 0;     // kept elements open
    std::size_t m_dropped = 0;  // left-out elements open (all inside the kept ones)
    std::size_t m_tables = 0;   // kept tables open
    int m_foreign = 0;
    bool m_flattened = false;
};

}  // namespace

std::string HtmlDepthLimit::bound(const std::string& html, bool& flattened, std::size_t maxDepth) {
    return Bounder(html, maxDepth).run(flattened);
}

}  // namespace eng
