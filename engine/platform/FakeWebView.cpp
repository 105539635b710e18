/*
 * Stands in for a browser by recording loads; navigate() and finishLoading() drive the callbacks
 * kept in WebView.
 */
#include "engine/platform/FakeWebView.h"

#include "engine/platform/Log.h"

namespace eng {

void FakeWebView::loadUrl(const std::string& url) {
    ENG_LOGD("WebView", "load %s", url.c_str());
    m_current = url;
    m_loading = true;
    m_loaded.push_back(url);
}

bool FakeWebView::navigate(const std::string& url) {
    if (interceptNavigation(url)) return true;
    loadUrl(url);
    return false;
}

void FakeWebView::finishLoading() {
    if (!m_loading) return;
    // Cleared before the callback, so a loadUrl() made from it stays marked as loading.
    m_loading = false;
    const std::string url = m_current;
    notifyFinished(url);
}

}  // namespace eng
