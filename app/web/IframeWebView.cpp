// This file carries JavaScript in EM_JS and EM_ASM blocks, which clang-format would break ("===" into
// "== ="): it is formatted by hand.
// clang-format off
#include "app/web/IframeWebView.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <cctype>
#include <map>

#include "engine/backend/html/BundledPages.h"
#include "engine/backend/sdl/SdlRenderer.h"
#include "engine/backend/sdl/SdlWindow.h"
#include "engine/core/Application.h"
#include "engine/core/Director.h"
#include "engine/platform/Log.h"

namespace {
constexpr const char* kTag = "IframeWebView";

// Pointers are not owned: the constructor enters a view and the destructor takes it out, so a
// number found here belongs to a living view.
std::map<int, IframeWebView*>& views() {
    static std::map<int, IframeWebView*> all;
    return all;
}
// Counts up without giving a number out twice, so a late callback from a removed frame cannot
// reach a newer view.
int s_nextId = 1;
// A count rather than a flag: with two panels open, closing one leaves 1 and the views stay
// hidden.
int s_covers = 0;

// The frame and its document live in the page; the view holds only its number. The capture-phase
// click handler runs before the frame follows a link, so an interface link is never loaded.
//
// The frame is sandboxed to the least a bundled page needs: "allow-same-origin" alone. Its own
// scripts never run (the pages have none), so nothing in it can call into the game, open windows,
// submit forms or navigate the game's page; being of the game's origin, its document is read by the
// game's handlers here (its links and keys) and its address is served by the game's service worker
// when offline.
//
// A click in the frame takes the keyboard focus into it; once the click is over the focus goes back
// to the canvas, so that Escape (back) and the letters reach the game whatever was clicked last. An
// Escape pressed while the frame still has the focus is handed to the game as its back key.
EM_JS(void, picturo_iframe_create, (int id), {
    const frame = document.createElement("iframe");
    frame.id = "picturo-webview-" + id;
    frame.className = "picturo-webview";
    frame.setAttribute("title", "page");
    frame.setAttribute("sandbox", "allow-same-origin");
    frame.style.cssText = "position:absolute;border:0;display:none;background:transparent;";
    frame.setAttribute("allowtransparency", "true");
    (document.getElementById("picturo-webviews") || document.body).appendChild(frame);
    const focusGame = () => {
        const canvas = document.getElementById("canvas");
        if (canvas && document.activeElement === frame) canvas.focus({ preventScroll: true });
    };
    frame.addEventListener("load", () => {
        let doc = null;
        try {
            doc = frame.contentDocument;
        } catch (e) {
            doc = null;
        }
        if (doc) {
            doc.addEventListener("click", (event) => {
                const link = event.target && event.target.closest ? event.target.closest("a[href]") : null;
                setTimeout(focusGame, 0);
                if (!link) return;
                event.preventDefault();
                const text = allocateUTF8(link.getAttribute("href"));
                Module._picturo_iframe_link(id, text);
                _free(text);
            }, true);
            for (const type of ["pointerup", "touchend"])
                doc.addEventListener(type, () => setTimeout(focusGame, 0), { capture: true, passive: true });
            doc.addEventListener("keydown", (event) => {
                if (event.key !== "Escape" || event.repeat) return;
                event.preventDefault();
                focusGame();
                Module._picturo_back_key();
            }, true);
        }
        Module._picturo_iframe_loaded(id);
    });
    const listener = (event) => {
        // Only this frame's page, only from the game's own origin, only text.
        if (event.source !== frame.contentWindow || event.origin !== window.location.origin) return;
        if (typeof event.data !== "string") return;
        const text = allocateUTF8(event.data);
        Module._picturo_iframe_message(id, text);
        _free(text);
    };
    window.addEventListener("message", listener);
    frame.picturoListener = listener;
});

// The message listener hangs on the window, not on the frame, so removing the frame alone would
// leave it running.
EM_JS(void, picturo_iframe_destroy, (int id), {
    const frame = document.getElementById("picturo-webview-" + id);
    if (!frame) return;
    window.removeEventListener("message", frame.picturoListener);
    frame.remove();
});

// A srcdoc attribute takes precedence over src, so one left by an earlier HTML page would keep the
// new page from showing.
EM_JS(void, picturo_iframe_show_page, (int id, const char* page), {
    const frame = document.getElementById("picturo-webview-" + id);
    if (!frame) return;
    frame.removeAttribute("srcdoc");
    frame.src = UTF8ToString(page);
});

EM_JS(void, picturo_iframe_show_html, (int id, const char* html), {
    const frame = document.getElementById("picturo-webview-" + id);
    if (!frame) return;
    frame.srcdoc = UTF8ToString(html);
});

// x and y count from the canvas's corner. The bounding box is relative to the viewport, so the
// scroll offsets are added to get page coordinates.
EM_JS(void, picturo_iframe_place, (int id, int shown, double x, double y, double w, double h, int transparent), {
    const frame = document.getElementById("picturo-webview-" + id);
    if (!frame) return;
    const canvas = document.getElementById("canvas");
    const box = canvas.getBoundingClientRect();
    frame.style.left = (box.left + window.scrollX + x) + "px";
    frame.style.top = (box.top + window.scrollY + y) + "px";
    frame.style.width = w + "px";
    frame.style.height = h + "px";
    frame.style.background = transparent ? "transparent" : "#fff";
    frame.style.display = shown ? "block" : "none";
});

// An empty scheme matches nothing, so a view without an interface scheme accepts no posted
// message. The cast matters because tolower is undefined for negative char values.
bool sameScheme(const std::string& url, const std::string& scheme) {
    std::string wanted = scheme;
    for (char& c : wanted) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return !wanted.empty() && eng::BundledPages::schemeOf(url) == wanted;
}

}  // namespace

extern "C" {
EMSCRIPTEN_KEEPALIVE void picturo_iframe_link(int id, const char* href) {
    IframeWebView::onPageLink(id, href ? href : "");
}
EMSCRIPTEN_KEEPALIVE void picturo_iframe_message(int id, const char* text) {
    const std::string message = text ? text : "";
    auto it = views().find(id);
    if (it == views().end()) return;
    // A posted message counts only when it is an address of the interface scheme.
    if (!sameScheme(message, it->second->getJavascriptInterfaceScheme())) {
        ENG_LOGW(kTag, "page message ignored: it is not of the scheme \"%s\"",
                 it->second->getJavascriptInterfaceScheme().c_str());
        return;
    }
    IframeWebView::onPageLink(id, message);
}
EMSCRIPTEN_KEEPALIVE void picturo_iframe_loaded(int id) {
    IframeWebView::onPageLoaded(id);
}
}

IframeWebView::IframeWebView() : m_id(s_nextId++) {
    // Registered before the frame exists, so that its first callback already finds the view.
    views()[m_id] = this;
    picturo_iframe_create(m_id);
}

IframeWebView::~IframeWebView() {
    views().erase(m_id);
    picturo_iframe_destroy(m_id);
}

std::string IframeWebView::pageFor(const std::string& url) {
    const std::string asset = eng::BundledPages::assetFor(url);
    return asset.empty() ? std::string() : "assets/" + asset;
}

void IframeWebView::loadUrl(const std::string& url) {
    // Once intercepted, the address changes nothing here: the frame and m_url keep the page
    // already shown.
    if (interceptNavigation(url)) return;
    // Stays the game's address even when the unavailable page is shown, because relative links are
    // resolved against it and onPageLoaded reports it.
    m_url = url;
    const std::string page = pageFor(url);
    if (page.empty()) {
        ENG_LOGW(kTag, "no bundled copy of \"%s\"", url.c_str());
        // The temporary string lives until the call returns, and the script has copied it by then.
        picturo_iframe_show_html(m_id, eng::BundledPages::unavailablePage(url).c_str());
    } else {
        picturo_iframe_show_page(m_id, page.c_str());
    }
    place();
}

void IframeWebView::onPageLink(int id, const std::string& href) {
    auto it = views().find(id);
    if (it == views().end()) return;
    IframeWebView* view = it->second;
    // Relative links are the page's own, resolved against the game's address of the page.
    const std::string url = eng::BundledPages::resolve(view->m_url, href);
    view->loadUrl(url);
}

void IframeWebView::onPageLoaded(int id) {
    auto it = views().find(id);
    // Reports the game's address, not the asset path the frame really loaded.
    if (it != views().end()) it->second->notifyFinished(it->second->m_url);
}

void IframeWebView::setFrame(const eng::Rect& frame) {
    // The base class must store the rectangle first, since place() reads it back through
    // getFrame().
    WebView::setFrame(frame);
    place();
}

void IframeWebView::setVisible(bool visible) {
    WebView::setVisible(visible);
    place();
}

void IframeWebView::place() {
    auto* window = dynamic_cast<eng::SdlWindow*>(eng::Application::getView());
    eng::Director* d = eng::Director::getInstance();
    const eng::Size design = d->getDesignResolutionSize();
    const eng::Size frame = d->getFrameSize();
    if (!window || !window->sdlWindow() || design.width <= 0 || design.height <= 0) {
        picturo_iframe_place(m_id, 0, 0, 0, 0, 0, 1);
        return;
    }
    int w = 0, h = 0;
    SDL_GetWindowSize(window->sdlWindow(), &w, &h);
    const eng::Rect box = eng::SdlRenderer::letterboxRect(frame, static_cast<float>(w), static_cast<float>(h));
    // The window is the canvas's drawing buffer, in device pixels; the frame is placed in CSS pixels.
    double cssW = 0, cssH = 0;
    emscripten_get_element_css_size("#canvas", &cssW, &cssH);
    const double toCss = w > 0 && cssW > 0 ? cssW / w : 1;
    // Design points (origin bottom-left) to page pixels (origin top-left) through the letterbox.
    const float sx = box.size.width / design.width, sy = box.size.height / design.height;
    const eng::Rect& r = getFrame();
    const double x = (box.origin.x + r.origin.x * sx) * toCss;
    const double y = (box.origin.y + (design.height - r.origin.y - r.size.height) * sy) * toCss;
    const bool shown = isVisible() && s_covers == 0 && r.size.width > 0 && r.size.height > 0;
    picturo_iframe_place(m_id, shown ? 1 : 0, x, y, r.size.width * sx * toCss, r.size.height * sy * toCss,
                         isBackgroundTransparent() ? 1 : 0);
}

void IframeWebView::layoutAll() {
    for (auto& [id, view] : views()) view->place();
}

void IframeWebView::addCover() {
    ++s_covers;
    layoutAll();
}

void IframeWebView::removeCover() {
    // Stops at zero: a negative count would differ from 0 as well and keep the views hidden.
    if (s_covers > 0) --s_covers;
    layoutAll();
}
// clang-format on
