/*
 * Decides which page navigations are signals to the game, runs the page callbacks and creates
 * views through a replaceable factory. A back end passes a navigation to interceptNavigation() and
 * loads the URL only on false.
 */
#include "engine/platform/WebView.h"

#include <cctype>

#include "engine/platform/FakeWebView.h"

namespace eng {

namespace {
std::function<std::unique_ptr<WebView>()> s_factory;
}

bool WebView::isInterfaceUrl(const std::string& url) const {
    // The colon must directly follow the scheme: with "app", "app:x" passes and "apple:x" does
    // not. The size test also keeps the loop below inside the URL.
    if (m_scheme.empty() || url.size() <= m_scheme.size() || url[m_scheme.size()] != ':') return false;
    for (size_t i = 0; i < m_scheme.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(url[i])) !=
            std::tolower(static_cast<unsigned char>(m_scheme[i])))
            return false;
    }
    return true;
}

bool WebView::interceptNavigation(const std::string& url) {
    if (!isInterfaceUrl(url)) return false;
    // Copied first: the callback may replace itself or destroy this view.
    UrlCallback cb = m_onJs;
    if (cb) cb(url);
    // True even without a callback, so the interface URL is not loaded as a page.
    return true;
}

void WebView::notifyFinished(const std::string& url) {
    UrlCallback cb = m_onFinished;
    if (cb) cb(url);
}

std::unique_ptr<WebView> WebView::create() {
    if (s_factory) return s_factory();
    return std::make_unique<FakeWebView>();
}

void WebView::setFactory(std::function<std::unique_ptr<WebView>()> factory) {
    s_factory = std::move(factory);
}

}  // namespace eng
