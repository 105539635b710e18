#pragma once
#include <string>
#include <vector>

#include "engine/platform/WebView.h"

namespace eng {

// A web view without a browser, for tests, headless runs and desktops without one. It records what
// it is asked to load; a test plays the page's part with navigate() and finishLoading().
class FakeWebView : public WebView {
public:
    void loadUrl(const std::string& url) override;

    // The page navigates to `url`: an interface URL goes to the script callback, anything else
    // starts loading. Returns true when it was intercepted.
    bool navigate(const std::string& url);
    // The page being loaded has finished: the load-finished callback runs with its URL.
    void finishLoading();

    const std::string& currentUrl() const { return m_current; }
    bool isLoading() const { return m_loading; }
    const std::vector<std::string>& loadedUrls() const { return m_loaded; }

private:
    std::string m_current;
    bool m_loading = false;
    std::vector<std::string> m_loaded;
};

}  // namespace eng
