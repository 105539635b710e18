#pragma once
#include <string>
#include <vector>

namespace eng {

// Where the desktop web view gets its pages. The desktop never fetches anything: the addresses of the
// configured web hosts are served from copies bundled in the assets under "web/", and every other
// address has no page. Process-wide, main thread only.
//
// On a bundled host, path "/a/b.html" is the asset "web/a/b.html"; a path without an extension also
// finds "web/<path>.html" ("/license" is "web/license.html"). Query and fragment are ignored.
class BundledPages {
public:
    // A host whose pages are bundled: a bare name ("apps.example.com") or an address whose host is
    // taken ("https://apps.example.com"). Compared without regard to case. Empty names are ignored.
    static void addHost(const std::string& hostOrAddress);
    static void clearHosts();
    static const std::vector<std::string>& hosts();

    // True for an "http" or "https" address of a bundled host, whether or not the page exists.
    static bool isBundledHost(const std::string& url);
    // The asset name of the page at `url`, or "" when it has no bundled copy (another host, a path
    // that would leave "web/", a missing file).
    static std::string assetFor(const std::string& url);
    // The page shown in place of an address that has no bundled copy; names the address.
    static std::string unavailablePage(const std::string& url);

    // `reference` resolved against the page address `base` ("b.html" on "https://h/a/x.html" is
    // "https://h/a/b.html"); a reference with a scheme of its own is returned unchanged.
    static std::string resolve(const std::string& base, const std::string& reference);
    // The lower-case scheme of `url` ("" when it has none).
    static std::string schemeOf(const std::string& url);
};

}  // namespace eng
