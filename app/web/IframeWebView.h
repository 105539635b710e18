#pragma once
#include <string>

#include "engine/platform/WebView.h"

// The browser's web view: a real <iframe> laid over the canvas at the view's rectangle (design points
// through the letterbox to page pixels, followed on every frame as the page is resized). Addresses of
// the bundled hosts show the bundled copies served beside the game ("assets/web/..."); any other
// address shows a page naming it, as on the desktop.
//
// The page reaches the game only through the interface scheme: a click on a link of that scheme
// (caught before the frame would navigate), or a message posted by the page whose text starts with
// "<scheme>:". Messages are taken only from the frame this view created and only with the game's own
// origin; a link elsewhere loads the bundled copy of its page, or the unavailable page.
class IframeWebView : public eng::WebView {
public:
    IframeWebView();
    ~IframeWebView() override;

    void loadUrl(const std::string& url) override;
    void setFrame(const eng::Rect& frame) override;
    void setVisible(bool visible) override;

    // Places every view again (the canvas was resized) and hides them while the game covers them.
    static void layoutAll();
    // A panel of the simulated host is over the game: web views give way, as to a system dialog.
    static void addCover();
    static void removeCover();

    // From the page's script.
    static void onPageLink(int id, const std::string& url);
    static void onPageLoaded(int id);

private:
    void place();
    // The asset address shown for a game address ("" when the page has no bundled copy).
    static std::string pageFor(const std::string& url);

    int m_id;
    std::string m_url;  // the game's address of the page shown
};
