/*
 * Decides which web addresses are served from files that come with the program, and turns such an
 * address into an asset name under "web/". Hosts are registered first through `addHost`.
 * `assetFor` then checks an address's scheme and host against that shared list, and its path
 * against a strict character set, before it looks for a file. An empty string means "no asset"
 * throughout, and `unavailablePage` builds a page that can be shown instead. Address parsing comes
 * from the browser's URL class under Emscripten and from litehtml elsewhere, behind the same three
 * helpers.
 */
#include "engine/backend/html/BundledPages.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#include <cstdlib>
#else
#include <litehtml/url.h>
#endif

#include <algorithm>
#include <cctype>

#include "engine/resource/FileUtils.h"

#ifdef __EMSCRIPTEN__
// The browser build has no litehtml: the browser's own URL parser reads and resolves addresses. Each
// returns a malloc'ed string ("" when the address does not parse). The blocks are JavaScript, which
// clang-format would break ("===" into "== =").
// clang-format off
EM_JS(char*, picturo_url_part, (const char* address, int part), {
    let out = "";
    try {
        // The URL constructor throws on a relative or malformed address; the catch turns that into
        // "".
        const u = new URL(UTF8ToString(address));
        out = part === 0 ? u.host : u.pathname;
    } catch (e) {
        out = "";
    }
    return allocateUTF8(out);
});
EM_JS(char*, picturo_url_resolve, (const char* base, const char* reference), {
    let out = "";
    try {
        out = new URL(UTF8ToString(reference), UTF8ToString(base)).href;
    } catch (e) {
        // A reference that cannot be resolved comes back unchanged rather than empty.
        out = UTF8ToString(reference);
    }
    return allocateUTF8(out);
});
// clang-format on
#endif

namespace eng {

namespace {

#ifdef __EMSCRIPTEN__
// Takes ownership of a string malloc'ed by the JavaScript blocks: copies it, then frees it. Call
// it once per returned pointer.
std::string taken(char* text) {
    std::string s = text ? text : "";
    std::free(text);
    return s;
}
std::string urlAuthority(const std::string& url) {
    // The browser drops a user part from `host`; such an address is never ours.
    const std::size_t scheme = url.find("://");
    const std::string rest = url.substr(scheme == std::string::npos ? 0 : scheme + 3);
    // The search stops at the first "/", "?" or "#", so an "@" in a path or query does not count.
    // The bare "@" returned here makes `httpHostOf` refuse the address.
    if (rest.substr(0, rest.find_first_of("/?#")).find('@') != std::string::npos) return "@";
    return taken(picturo_url_part(url.c_str(), 0));
}
std::string urlPath(const std::string& url) {
    return taken(picturo_url_part(url.c_str(), 1));
}
std::string urlResolve(const std::string& base, const std::string& reference) {
    return taken(picturo_url_resolve(base.c_str(), reference.c_str()));
}
#else
std::string urlAuthority(const std::string& url) {
    return litehtml::url(url).authority();
}
std::string urlPath(const std::string& url) {
    return litehtml::url(url).path();
}
std::string urlResolve(const std::string& base, const std::string& reference) {
    return litehtml::resolve(litehtml::url(base), litehtml::url(reference)).string();
}
#endif

// A function-local static is built on first use, so hosts can be added even during static
// initialisation.
std::vector<std::string>& hostList() {
    static std::vector<std::string> list;
    return list;
}

std::string lower(std::string s) {
    // The cast matters: `std::tolower` is undefined for negative values, which a plain char may
    // hold for non-ASCII bytes.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The host of an "http(s)://host[:port]/..." address, lower case; "" for anything else.
std::string httpHostOf(const std::string& url) {
    const std::string scheme = BundledPages::schemeOf(url);
    if (scheme != "http" && scheme != "https") return "";
    std::string authority = urlAuthority(url);
    // No user part is ever bundled, so an address that carries one is not ours.
    if (authority.find('@') != std::string::npos) return "";
    return lower(authority);
}

// A path made only of the characters page names use, with no empty, "." or ".." part.
bool isPlainPath(const std::string& path) {
    if (path.empty() || path.front() == '/' || path.back() == '/') return false;
    for (unsigned char c : path) {
        // "%" and "\" are refused too, so an escaped ".." such as "%2e%2e" fails here without
        // being decoded.
        if (!std::isalnum(c) && c != '/' && c != '.' && c != '-' && c != '_') return false;
    }
    std::size_t start = 0;
    // Each round checks one part: "a/b" yields "a" (start 0), then "b" (start 2), and ends with
    // start 4 past the size of 3.
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        const std::string part = path.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        start = end + 1;
    }
    return true;
}

std::string escapeHtml(const std::string& s) {
    std::string out;
    // Each source character is replaced once, so the "&" of an inserted entity is not escaped
    // again.
    for (char c : s) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

}  // namespace

// Takes a bare host or a full http(s) address, of which only the host and port are kept. Other
// schemes give an empty host and are ignored.
void BundledPages::addHost(const std::string& hostOrAddress) {
    std::string host =
        hostOrAddress.find("://") != std::string::npos ? httpHostOf(hostOrAddress) : lower(hostOrAddress);
    while (!host.empty() && host.back() == '/') host.pop_back();
    if (host.empty()) return;
    auto& list = hostList();
    if (std::find(list.begin(), list.end(), host) == list.end()) list.push_back(host);
}

void BundledPages::clearHosts() {
    hostList().clear();
}

const std::vector<std::string>& BundledPages::hosts() {
    return hostList();
}

bool BundledPages::isBundledHost(const std::string& url) {
    const std::string host = httpHostOf(url);
    if (host.empty()) return false;
    const auto& list = hostList();
    return std::find(list.begin(), list.end(), host) != list.end();
}

std::string BundledPages::assetFor(const std::string& url) {
    if (!isBundledHost(url)) return "";
    // The path excludes query and fragment, so "page.html?x=1" finds the same file as "page.html".
    std::string path = urlPath(url);
    while (!path.empty() && path.front() == '/') path.erase(path.begin());
    if (!isPlainPath(path)) return "";
    auto* fu = FileUtils::getInstance();
    const std::string direct = "web/" + path;
    if (fu->isFileExist(direct)) return direct;
    // Only the last part decides whether ".html" may be added: "v1.2/faq" tries "web/v1.2/faq",
    // then "web/v1.2/faq.html", despite the dot in the directory.
    const std::string base = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
    if (base.find('.') == std::string::npos && fu->isFileExist(direct + ".html")) return direct + ".html";
    return "";
}

std::string BundledPages::unavailablePage(const std::string& url) {
    return "<!DOCTYPE html><html><head><title>Not available offline</title><style>"
           "body{margin:0;padding:48px 24px;background:#f4f4f4;color:#4d4d4d;text-align:center;"
           "font-family:Roboto;font-size:16px}"
           "h1{font-size:22px;font-weight:bold;color:#4d4d4d;margin:24px 0 12px}"
           ".sign{display:inline-block;width:56px;height:56px;border-radius:28px;background:#f9cb03;"
           "color:#ffffff;font-size:36px;font-weight:bold;line-height:56px}"
           ".address{margin-top:20px;font-size:13px;color:#8a8a8a}"
           "</style></head><body><div class=\"sign\">!</div>"
           "<h1>This page is not available offline</h1>"
           "<p>The game shows only the pages that come with it.</p>"
           "<p class=\"address\">" +
           escapeHtml(url) + "</p></body></html>";
}

std::string BundledPages::resolve(const std::string& base, const std::string& reference) {
    // A reference with its own scheme, such as "mailto:", is already absolute. Without a base
    // there is nothing to resolve against.
    if (!schemeOf(reference).empty() || base.empty()) return reference;
    return urlResolve(base, reference);
}

std::string BundledPages::schemeOf(const std::string& url) {
    // RFC 3986: a letter, then letters, digits, "+", "-" or ".", then ":".
    if (url.empty() || !std::isalpha(static_cast<unsigned char>(url[0]))) return "";
    for (std::size_t i = 1; i < url.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(url[i]);
        if (c == ':') return lower(url.substr(0, i));
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return "";
    }
    return "";
}

}  // namespace eng
