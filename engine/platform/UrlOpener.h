#pragma once
#include <memory>
#include <string>

namespace eng {

// Opens a link outside the game (browser, app store). Only http, https and store ("market:") links
// without spaces or control characters are opened; anything else is refused with a log line.
// The check lives here, so no implementation can skip it.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;

    // True when the link was handed to the system; false when refused or the hand-over failed.
    bool open(const std::string& url);
    static bool isAllowed(const std::string& url);

    // The process-wide opener (default: one that refuses every link with a log line; each platform
    // installs its own).
    static void setImplementation(std::unique_ptr<UrlOpener> impl);
    static UrlOpener* get();
    static bool openUrl(const std::string& url) { return get()->open(url); }

protected:
    // Called only with allowed links.
    virtual bool doOpen(const std::string& url) = 0;
};

}  // namespace eng
