#pragma once
#include <functional>
#include <memory>
#include <string>

#include "engine/base/Geometry.h"

namespace eng {

// An embedded web page over the game. Pages signal the game by navigating to a URL of the script
// interface scheme ("<scheme>:..."): such a navigation is not loaded but handed to the callback.
// Settings are kept here; back ends apply them.
class WebView {
public:
    using UrlCallback = std::function<void(const std::string& url)>;

    virtual ~WebView() = default;

    virtual void loadUrl(const std::string& url) = 0;
    virtual void setScalesPageToFit(bool fit) { m_scalesPageToFit = fit; }
    virtual void setBackgroundTransparent(bool transparent) { m_transparent = transparent; }
    // Position (lower-left corner) and size in design points.
    virtual void setFrame(const Rect& frame) { m_frame = frame; }
    virtual void setVisible(bool visible) { m_visible = visible; }
    // Without the trailing ":", e.g. "picturo". Empty: no navigation is intercepted.
    virtual void setJavascriptInterfaceScheme(const std::string& scheme) { m_scheme = scheme; }
    void setOnJSCallback(UrlCallback cb) { m_onJs = std::move(cb); }
    void setOnDidFinishLoading(UrlCallback cb) { m_onFinished = std::move(cb); }

    bool scalesPageToFit() const { return m_scalesPageToFit; }
    bool isBackgroundTransparent() const { return m_transparent; }
    const Rect& getFrame() const { return m_frame; }
    bool isVisible() const { return m_visible; }
    const std::string& getJavascriptInterfaceScheme() const { return m_scheme; }
    // True when `url` belongs to the script interface scheme (compared without regard to case).
    bool isInterfaceUrl(const std::string& url) const;

    // Creates the platform's web view (FakeWebView unless a factory is installed).
    static std::unique_ptr<WebView> create();
    static void setFactory(std::function<std::unique_ptr<WebView>()> factory);

protected:
    // For back ends: a navigation the page started. Interface URLs go to the callback (true);
    // others should be loaded (false).
    bool interceptNavigation(const std::string& url);
    void notifyFinished(const std::string& url);

private:
    bool m_scalesPageToFit = false;
    bool m_transparent = false;
    bool m_visible = true;
    Rect m_frame;
    std::string m_scheme;
    UrlCallback m_onJs;
    UrlCallback m_onFinished;
};

}  // namespace eng
