#include "engine/platform/UrlOpener.h"

#include <cctype>

#include "engine/platform/Log.h"

namespace eng {

namespace {
std::unique_ptr<UrlOpener> s_impl;

// Until a platform installs its own (the desktop's starts the system's opener, the browser's opens a
// tab), links are refused with a log line: the portable tree starts no programs of its own.
class NoUrlOpener : public UrlOpener {
protected:
    bool doOpen(const std::string& url) override {
        ENG_LOGW("UrlOpener", "no link opener is installed; not opening \"%s\"", url.c_str());
        return false;
    }
};

bool startsWithNoCase(const std::string& s, const char* prefix) {
    size_t i = 0;
    for (; prefix[i]; ++i) {
        if (i >= s.size() || std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    }
    return true;
}
}  // namespace

bool UrlOpener::isAllowed(const std::string& url) {
    const char* schemes[] = {"http://", "https://", "market://"};
    bool known = false;
    for (const char* s : schemes) {
        if (startsWithNoCase(url, s) && url.size() > std::char_traits<char>::length(s)) known = true;
    }
    if (!known) return false;
    // A well-formed link has no spaces or control characters; the opener must never see any.
    for (unsigned char c : url) {
        if (c <= 0x20 || c == 0x7f) return false;
    }
    return true;
}

bool UrlOpener::open(const std::string& url) {
    if (!isAllowed(url)) {
        ENG_LOGW("UrlOpener", "refused to open \"%s\": only http, https and store links are opened",
                 url.c_str());
        return false;
    }
    return doOpen(url);
}

void UrlOpener::setImplementation(std::unique_ptr<UrlOpener> impl) {
    s_impl = std::move(impl);
}

UrlOpener* UrlOpener::get() {
    if (!s_impl) s_impl = std::make_unique<NoUrlOpener>();
    return s_impl.get();
}

}  // namespace eng
