/*
 * Shows a bundled or supplied HTML page inside a frame of the scene and turns touches and wheel
 * steps into scrolling and link clicks. Loading only stores the text and sets flags; layoutStep
 * later parses, lays out and records the page, one step per call and in that order. Queries run
 * all pending steps at once through ensureLayout, while window frames go through prepareStep, a
 * step each. Drawing replays the recorded list at the scroll position, directly or through a
 * cached picture for a software renderer. The live-view list and the cover count are shared by
 * every view.
 */
#include "engine/backend/html/HtmlWebView.h"

#include <litehtml/litehtml.h>

#include <algorithm>
#include <cmath>

#include <SDL.h>

#include "engine/backend/html/BundledPages.h"
#include "engine/backend/html/HtmlContainer.h"
#include "engine/backend/html/HtmlDepthLimit.h"
#include "engine/backend/html/HtmlDisplayList.h"
#include "engine/backend/sdl/SdlRenderer.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/Renderer.h"
#include "engine/core/Scheduler.h"
#include "engine/platform/Log.h"
#include "engine/platform/UrlOpener.h"
#include "engine/resource/FileUtils.h"

namespace eng {

namespace {

constexpr const char* kTag = "HtmlView";

// A count rather than a flag, so that with two covers in place, removing one still leaves the
// views covered.
int s_covers = 0;

// Holds raw pointers in order of construction: the constructor appends and the destructor erases.
// shownViews keeps that order and wheelAt walks it backwards to find the front view.
std::vector<HtmlWebView*>& liveViews() {
    static std::vector<HtmlWebView*> views;
    return views;
}

// Built at the first parse and then kept for the life of the process, so the master style sheet is
// parsed once and shared by the documents of all views.
litehtml::context& sharedContext() {
    static litehtml::context* ctx = [] {
        auto* c = new litehtml::context();
        c->load_master_stylesheet(HtmlContainer::defaultStyleSheet());
        return c;
    }();
    return *ctx;
}

// A run of white space becomes one space, written only when another character follows it. " a \n b
// " gives "a b": the leading run is dropped because out is still empty, the trailing one because
// nothing comes after it.
std::string collapseSpace(const std::string& s) {
    std::string out;
    bool space = false;
    for (char c : s) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            space = !out.empty();
        } else {
            if (space) out += ' ';
            space = false;
            out += c;
        }
    }
    return out;
}

// The boxes (page pixels) of the text pieces and pictures inside `el`, in document order.
void leafBoxes(const litehtml::element::ptr& el, std::vector<litehtml::position>& out) {
    const std::size_t n = el->get_children_count();
    if (n == 0) {
        // Blank pieces are left out because links() takes its tap point from the first box, which
        // has to lie on something visible.
        if (el->is_white_space() || !el->is_visible()) return;
        const litehtml::position p = el->get_placement();
        if (p.width > 0 && p.height > 0) out.push_back(p);
        return;
    }
    for (std::size_t i = 0; i < n; ++i) leafBoxes(el->get_child(static_cast<int>(i)), out);
}

// Visits a parent before its children, which gives document order. An anchor without href is no
// link, but its children are still searched.
void findLinks(const litehtml::element::ptr& el, std::vector<litehtml::element::ptr>& out) {
    if (!el) return;
    const char* tag = el->get_tagName();
    if (tag && litehtml::t_strcasecmp(tag, "a") == 0 && el->get_attr("href")) out.push_back(el);
    const std::size_t n = el->get_children_count();
    for (std::size_t i = 0; i < n; ++i) findLinks(el->get_child(static_cast<int>(i)), out);
}

}  // namespace

HtmlWebView::HtmlWebView()
    : m_container(std::make_unique<HtmlContainer>()), m_list(std::make_unique<HtmlDisplayList>()) {
    liveViews().push_back(this);
    registerTouch();
}

HtmlWebView::~HtmlWebView() {
    std::erase(liveViews(), this);
    // The Director may already be gone when the view is destroyed. While it exists, the pending
    // load callback and the touch listener both hold this pointer and have to be removed.
    if (Director* d = Director::peekInstance()) {
        d->getScheduler()->unscheduleAllForTarget(this);
        if (m_touch && m_touch->isRegistered()) d->getEventDispatcher()->removeEventListener(m_touch.get());
    }
    // The document hands its fonts back to the container, so it goes first.
    m_document.reset();
}

void HtmlWebView::registerTouch() {
    m_touch = RefPtr<EventListenerTouchOneByOne>(EventListenerTouchOneByOne::create());
    m_touch->setSwallowTouches(true);
    m_touch->onTouchBegan = [this](Touch* t, Event*) {
        // Returning false leaves the touch to the listeners after this one; returning true claims
        // it, along with its later moves and its end.
        if (!isShown() || isCovered() || !getFrame().containsPoint(t->getLocation())) return false;
        m_dragging = false;
        m_touchStart = t->getLocation();
        return true;
    };
    m_touch->onTouchMoved = [this](Touch* t, Event*) {
        const Vec2 p = t->getLocation();
        // Measured from where the touch began, not from the last move: 9 points across and 9 up is
        // about 12.7, past the 12-point slop. Once set, the flag stays until the touch ends, so
        // returning to the start does not turn a drag back into a tap.
        if (!m_dragging && std::hypot(p.x - m_touchStart.x, p.y - m_touchStart.y) > kDragSlop)
            m_dragging = true;
        if (!m_dragging) return;
        // The page follows the finger; y grows upward in design points and downward on the page.
        const Vec2 d = t->getDelta();
        const float s = pageScale();
        // Deltas are design points and scroll is page pixels, hence the division. At a scale of 2,
        // a finger moving up 10 points adds 5 to the vertical scroll.
        scrollTo(Vec2(m_scroll.x - d.x / s, m_scroll.y + d.y / s));
    };
    m_touch->onTouchEnded = [this](Touch* t, Event*) {
        if (m_dragging) {
            m_dragging = false;
            return;
        }
        tap(t->getLocation());
    };
    // A cancelled touch ends any drag but clicks nothing.
    m_touch->onTouchCancelled = [this](Touch*, Event*) { m_dragging = false; };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(m_touch.get(),
                                                                                     kTouchPriority);
}

void HtmlWebView::loadUrl(const std::string& url) {
    std::string asset = BundledPages::assetFor(url);
    std::string html;
    if (!asset.empty()) html = FileUtils::getInstance()->getStringFromFile(asset);
    // Reached both when the address has no bundled copy and when its file yields no text.
    if (html.empty()) {
        ENG_LOGW(kTag, "no bundled copy of %s; showing the unavailable page", url.c_str());
        loadHtml(BundledPages::unavailablePage(url), url);
        // Has to follow loadHtml, which sets the flag to true for whatever it is given.
        m_available = false;
    } else {
        ENG_LOGI(kTag, "load %s from %s", url.c_str(), asset.c_str());
        loadHtml(html, url);
    }
}

void HtmlWebView::loadHtml(const std::string& html, const std::string& url) {
    m_url = url;
    bool flattened = false;
    m_html = HtmlDepthLimit::bound(html, flattened);
    if (flattened) {
        ENG_LOGW(kTag, "%s nests deeper than %zu elements or %zu tables: shown flattened past that depth",
                 url.c_str(), HtmlDepthLimit::kMaxDepth, HtmlDepthLimit::kMaxTableDepth);
    }
    m_available = true;
    // Only marks the work. The parse step sets m_needLayout and the layout step sets m_needRecord,
    // so this one flag brings on all three steps.
    m_needDocument = true;
    m_scroll = Vec2::ZERO;
    m_dragging = false;
    // As a browser reports it: after the load, not inside the call that asked for it.
    Director::getInstance()->getScheduler()->schedule(
        [this](float) {
            // A copy, because the callback may load another page and so change m_url while the
            // address is still in use.
            const std::string loaded = m_url;
            notifyFinished(loaded);
        },
        this, "html-load-finished", 0, 0, 0, false);
}

void HtmlWebView::navigate(const std::string& url) {
    // Relative to the shown page: its <base> once it is parsed, else its address.
    const std::string& base =
        m_needDocument || m_container->baseUrl().empty() ? m_url : m_container->baseUrl();
    // While a new document is pending, the container still has the base of the page before it, so
    // m_url is used instead. The result is a string of its own because loadUrl goes on to replace
    // m_url.
    const std::string target = BundledPages::resolve(base, url);
    // Nothing of this view is touched after the callback: it may close the screen that owns the view.
    if (interceptNavigation(target)) return;
    const std::string scheme = BundledPages::schemeOf(target);
    // Tested before the scheme, so that an http or https address of a bundled host stays in the
    // view instead of going to the URL opener.
    if (BundledPages::isBundledHost(target)) {
        loadUrl(target);
    } else if (scheme == "http" || scheme == "https") {
        ENG_LOGI(kTag, "%s is an outside page: opened outside the game", target.c_str());
        UrlOpener::openUrl(target);
    } else {
        ENG_LOGW(kTag, "link \"%s\" ignored: not a page the view can show", url.c_str());
    }
}

void HtmlWebView::setFrame(const Rect& frame) {
    WebView::setFrame(frame);
    m_needLayout = true;
}

void HtmlWebView::setScalesPageToFit(bool fit) {
    WebView::setScalesPageToFit(fit);
    // The fit factor is computed in the layout step, so the new setting takes effect only when
    // that step runs again.
    m_needLayout = true;
}

bool HtmlWebView::isShown() const {
    const Rect& f = getFrame();
    const Director* d = Director::peekInstance();
    return isVisible() && f.size.width > 0 && f.size.height > 0 && !m_url.empty() && d &&
           !d->isInTransition();
}

const std::string& HtmlWebView::title() {
    ensureLayout();
    return m_container->caption();
}

// A fresh load takes three working steps (parse, lay out, record) before layoutStep returns false.
// With nothing pending this costs only the checks, so the queries call it freely.
void HtmlWebView::ensureLayout() {
    while (layoutStep()) {
    }
}

// Does the first pending step and returns true, or returns false when nothing is left or the view
// has no address or area. Each step sets the flag of the next, so a reparse always leads to a new
// layout and a new recording.
bool HtmlWebView::layoutStep() {
    const Rect& f = getFrame();
    if (m_url.empty() || f.size.width <= 0 || f.size.height <= 0) return false;
    Director* d = Director::getInstance();
    // Text is rasterised for the frame's pixels: device pixels per page pixel.
    const float deviceScale = std::max(0.01f, d->getScaleY() * kPointsPerPixel);
    // Rounded down so the page is not laid out wider than the frame: 801 points give 400 page
    // pixels. The minimum of 1 covers frames narrower than one page pixel.
    const int width = std::max(1, static_cast<int>(std::floor(f.size.width / kPointsPerPixel)));
    const int height = std::max(1, static_cast<int>(std::floor(f.size.height / kPointsPerPixel)));
    // The fonts belong to the scale at which the page was parsed, so a changed scale needs a new
    // parse and not just a new layout.
    if (deviceScale != m_docScale) m_needDocument = true;
    if (width != m_layoutWidth) m_needLayout = true;
    if (m_needDocument) {
        // Fonts are made while the page is parsed, at the scale they will be drawn.
        m_container->setViewport(width, height, deviceScale);
        m_list->clear();
        // The old document goes before the container is reset because it hands its fonts back to
        // the container.
        m_document.reset();
        m_container->reset();
        m_container->setBaseUrl(m_url);
        m_document = litehtml::document::createFromUTF8(m_html.c_str(), m_container.get(), &sharedContext());
        m_docScale = deviceScale;
        m_needDocument = false;
        m_needLayout = true;
        return true;
    }
    if (m_needLayout) {
        m_container->setViewport(width, height, deviceScale);
        // Cleared before the document is checked, so that a failed parse ends the loop in
        // ensureLayout instead of asking for a layout forever.
        m_needLayout = false;
        m_layoutWidth = width;
        if (!m_document) return false;
        m_document->render(width);
        m_fit = 1;
        // A document 500 wide in a 400-pixel view gets a fit of 0.8. The page scale is then 1.6
        // points per pixel, and 500 * 1.6 fills the 800-point frame exactly. Narrower pages are
        // not enlarged.
        if (scalesPageToFit() && m_document->width() > width)
            m_fit = static_cast<float>(width) / m_document->width();
        ++m_layouts;
        m_needRecord = true;
        return true;
    }
    if (m_needRecord) {
        // Has to be cleared before the work: clampScroll calls maxScroll, which calls ensureLayout
        // and comes back into this method. With the flag still set it would record again without
        // end.
        m_needRecord = false;
        record();
        clampScroll();
        return true;
    }
    return false;
}

// Repeats the conditions of layoutStep without doing any work. The two have to agree: a need
// reported here that layoutStep does not act on would keep a window frame blank.
bool HtmlWebView::needsLayoutStep() {
    const Rect& f = getFrame();
    if (m_url.empty() || f.size.width <= 0 || f.size.height <= 0) return false;
    const float deviceScale = std::max(0.01f, Director::getInstance()->getScaleY() * kPointsPerPixel);
    const int width = std::max(1, static_cast<int>(std::floor(f.size.width / kPointsPerPixel)));
    return m_needDocument || m_needLayout || m_needRecord || deviceScale != m_docScale ||
           width != m_layoutWidth;
}

void HtmlWebView::record() {
    // The count is part of PictureKey, so each new recording makes the earlier page picture stale.
    ++m_records;
    m_list->clear();
    if (!m_document) return;
    m_container->setTarget(m_list.get());
    // Drawn at the page origin without a clip, so the list holds the whole page and scrolling
    // needs no new recording.
    m_document->draw(0, 0, 0, nullptr);
    m_container->setTarget(nullptr);
    m_list->finish();
}

// With a frame from (0, 0) to (800, 1000), a scale of 2 and a scroll of (0, 100), the design point
// (200, 900) is 50 page pixels below the frame's top and maps to (100, 150).
Vec2 HtmlWebView::toPage(Vec2 p) const {
    const Rect& f = getFrame();
    const float s = pageScale();
    return Vec2((p.x - f.getMinX()) / s + m_scroll.x, (f.getMaxY() - p.y) / s + m_scroll.y);
}

// The inverse of toPage: with the same numbers, (100, 150) goes back to (200, 900).
Vec2 HtmlWebView::toDesign(Vec2 p) const {
    const Rect& f = getFrame();
    const float s = pageScale();
    return Vec2(f.getMinX() + (p.x - m_scroll.x) * s, f.getMaxY() - (p.y - m_scroll.y) * s);
}

Vec2 HtmlWebView::maxScroll() {
    ensureLayout();
    if (!m_document) return Vec2::ZERO;
    const Rect& f = getFrame();
    const float s = pageScale();
    // A page 1500 pixels high in a 1000-point frame at scale 2 shows 500 pixels at a time and
    // scrolls to at most 1000. A page smaller than the view gives 0, which keeps the range valid
    // for std::clamp.
    return Vec2(std::max(0.0f, m_document->width() - f.size.width / s),
                std::max(0.0f, m_document->height() - f.size.height / s));
}

Vec2 HtmlWebView::scroll() {
    ensureLayout();
    return m_scroll;
}

void HtmlWebView::clampScroll() {
    const Vec2 limit = maxScroll();
    m_scroll.x = std::clamp(m_scroll.x, 0.0f, limit.x);
    m_scroll.y = std::clamp(m_scroll.y, 0.0f, limit.y);
}

void HtmlWebView::scrollTo(Vec2 p) {
    ensureLayout();
    // std::clamp would let NaN through, since every comparison with it is false. Infinite values
    // also become 0 and do not go to the far limit.
    m_scroll = Vec2(std::isfinite(p.x) ? p.x : 0, std::isfinite(p.y) ? p.y : 0);
    clampScroll();
}

float HtmlWebView::pageHeight() {
    ensureLayout();
    return m_document ? static_cast<float>(m_document->height()) : 0;
}

void HtmlWebView::tap(Vec2 designPoint) {
    ensureLayout();
    if (!m_document) return;
    const Vec2 p = toPage(designPoint);
    // litehtml takes whole pixels. The second pair of coordinates is relative to the visible part
    // of the page, the first to the page itself.
    const int x = static_cast<int>(std::floor(p.x)), y = static_cast<int>(std::floor(p.y));
    const int cx = x - static_cast<int>(m_scroll.x), cy = y - static_cast<int>(m_scroll.y);
    litehtml::position::vector redraw;
    m_document->on_mouse_over(x, y, cx, cy, redraw);
    m_document->on_lbutton_down(x, y, cx, cy, redraw);
    m_document->on_lbutton_up(x, y, cx, cy, redraw);
    // A finger leaves no hover behind. Hover and active states are cleared again by now, so the page
    // looks as recorded and needs no new recording.
    m_document->on_mouse_leave(redraw);
    // The link is followed only after the litehtml calls have returned, because navigating may run
    // a callback that destroys this view and its document. For the same reason nothing follows
    // navigate here.
    const std::string link = m_container->takeClickedLink();
    if (!link.empty()) navigate(link);
}

std::vector<HtmlWebView::Link> HtmlWebView::links() {
    ensureLayout();
    std::vector<Link> out;
    if (!m_document) return out;
    std::vector<litehtml::element::ptr> anchors;
    findLinks(m_document->root(), anchors);
    const float s = pageScale();
    for (const auto& a : anchors) {
        Link link;
        litehtml::tstring text;
        a->get_text(text);
        link.text = collapseSpace(text);
        link.href = a->get_attr("href", "");
        std::vector<litehtml::position> boxes;
        leafBoxes(a, boxes);
        litehtml::position area = a->get_placement();
        if (!boxes.empty()) {
            int x0 = boxes[0].left(), y0 = boxes[0].top(), x1 = boxes[0].right(), y1 = boxes[0].bottom();
            for (const auto& b : boxes) {
                x0 = std::min(x0, b.left()), y0 = std::min(y0, b.top());
                x1 = std::max(x1, b.right()), y1 = std::max(y1, b.bottom());
            }
            // An anchor's own placement may have no area even though its contents do; the
            // rectangle around all its pieces is used then.
            if (area.width <= 0 || area.height <= 0) area = litehtml::position(x0, y0, x1 - x0, y1 - y0);
        }
        const Vec2 topLeft = toDesign(Vec2(static_cast<float>(area.left()), static_cast<float>(area.top())));
        // A Rect starts at its lower edge in design points, so the height is taken off the top. An
        // area at (10, 20) of 50 by 10, at scale 2, unscrolled and with the frame's top at 1000,
        // gives a top of 960 and a box from 940 to 960.
        link.box = Rect(topLeft.x, topLeft.y - area.height * s, area.width * s, area.height * s);
        // The centre of the first piece, not of the whole box: a link broken over two lines may
        // have a box whose centre lies on neither piece.
        const litehtml::position& first = boxes.empty() ? area : boxes.front();
        link.tapPoint = toDesign(Vec2(first.left() + first.width / 2.0f, first.top() + first.height / 2.0f));
        out.push_back(std::move(link));
    }
    return out;
}

HtmlWebView::Link HtmlWebView::reveal(const Link& link) {
    const Rect& f = getFrame();
    // The tap point is in design points, so the link has to come from links() or reveal() at the
    // present scroll position.
    const Vec2 p = toPage(link.tapPoint);
    const float s = pageScale();
    Vec2 target = m_scroll;
    const float viewW = f.size.width / s, viewH = f.size.height / s;
    // A point already in view leaves that axis alone; otherwise it is centred as far as the page's
    // limits allow.
    if (p.y < m_scroll.y || p.y > m_scroll.y + viewH) target.y = p.y - viewH / 2;
    if (p.x < m_scroll.x || p.x > m_scroll.x + viewW) target.x = p.x - viewW / 2;
    const Vec2 before = m_scroll;
    scrollTo(target);
    // Taken from the scroll actually reached, since scrollTo may have clamped the target.
    // Scrolling 100 page pixels down at scale 2 moves the link up by 200 points.
    const float dx = (m_scroll.x - before.x) * s, dy = (m_scroll.y - before.y) * s;
    Link moved = link;
    moved.box.origin.x -= dx;
    moved.box.origin.y += dy;
    moved.tapPoint = Vec2(link.tapPoint.x - dx, link.tapPoint.y + dy);
    return moved;
}

void HtmlWebView::drawOverlay(Renderer& renderer) {
    // The window's own frames never lay a page out and draw it in one go: each frame does one step of
    // it, a running transition's frames too, and the page appears once it is whole, as a browser's
    // page appears once loaded. A screenshot, or a renderer of a test, gets the page at once.
    Director* d = Director::peekInstance();
    const bool windowFrame = d && &renderer == d->getRenderer();
    if (!isShown()) {
        if (windowFrame && isVisible() && d->isInTransition()) prepareStep(renderer);
        return;
    }
    const Rect& f = getFrame();
    const bool flattened = renderer.rasterisesInSoftware() && !isBackgroundTransparent();
    // The frame that does the last step still shows the blank; the page appears from the next one.
    if (windowFrame && !isPrepared(renderer)) {
        prepareStep(renderer);
        if (!isBackgroundTransparent()) drawBlank(renderer, f);
        return;
    }
    ensureLayout();
    // A software renderer pays for every pixel of every box and word each frame: the page is drawn once
    // into a picture of the frame's pixels, which the frames then copy. A page drawn over what lies
    // beneath (a transparent background) cannot be flattened without changing its edges: drawn as is.
    if (flattened) {
        // Without a picture, because of its size or a failure, control falls through to drawPage.
        if (Texture* picture = pagePicture(f)) {
            const Color4B white(255, 255, 255, 255);
            const Vertex v[4] = {{Vec2(f.getMinX(), f.getMinY()), white, Vec2(0, 1)},
                                 {Vec2(f.getMaxX(), f.getMinY()), white, Vec2(1, 1)},
                                 {Vec2(f.getMaxX(), f.getMaxY()), white, Vec2(1, 0)},
                                 {Vec2(f.getMinX(), f.getMaxY()), white, Vec2(0, 0)}};
            const int idx[6] = {0, 1, 2, 0, 2, 3};
            renderer.drawTriangles(picture, v, 4, idx, 6);
            return;
        }
    }
    drawPage(renderer, f);
}

HtmlWebView::PictureKey HtmlWebView::pictureKeyFor(const Rect& f) const {
    const Director* d = Director::peekInstance();
    const float sx = d ? d->getScaleX() : 1, sy = d ? d->getScaleY() : 1;
    return PictureKey{m_records, m_scroll, f, static_cast<int>(std::lround(f.size.width * sx)),
                      static_cast<int>(std::lround(f.size.height * sy))};
}

// Window frames stay blank until this is true, so whatever it waits for has to be something
// prepareStep can bring about.
bool HtmlWebView::isPrepared(Renderer& renderer) {
    if (needsLayoutStep()) return false;
    if (!renderer.rasterisesInSoftware() || isBackgroundTransparent() || !m_document) return true;
    const PictureKey key = pictureKeyFor(getFrame());
    if (key.pixelsW <= 0 || key.pixelsH <= 0 || key.pixelsW > kMaxPicturePixels ||
        key.pixelsH > kMaxPicturePixels)
        return true;  // drawn as is
    // Once a page has been shown, its picture scrolled elsewhere is made again at the draw, as scrolling
    // does: only a new page (or a new frame) waits for its picture.
    return samePage(m_shownKey, key);
}

// The scroll position is left out on purpose: comparing it would blank the view at every scroll.
bool HtmlWebView::samePage(const PictureKey& a, const PictureKey& b) {
    return a.records == b.records && a.frame == b.frame && a.pixelsW == b.pixelsW && a.pixelsH == b.pixelsH;
}

void HtmlWebView::prepareStep(Renderer& renderer) {
    // A call that did layout work stops here, and one that draws the picture stops after that, so
    // layout, drawing and upload fall in separate frames.
    if (layoutStep()) return;
    if (!renderer.rasterisesInSoftware() || isBackgroundTransparent() || !m_document) return;
    const Rect& f = getFrame();
    const PictureKey key = pictureKeyFor(f);
    if (!m_picture || !(key == m_pictureKey)) {
        if (!pagePicture(f)) m_shownKey = key;  // no picture can be made: the page is drawn as is
        return;
    }
    // The renderer's own copy of the picture, a share at a time, so the first frame that shows the page
    // only copies it.
    std::size_t budget = kUploadBytesPerFrame;
    // A picture of 1600 by 1200 pixels at 4 bytes each has 7,680,000 bytes, more than the
    // 4,194,304 allowed in one frame.
    if (renderer.prepareTexture(m_picture.get(), budget)) m_shownKey = key;
}

void HtmlWebView::drawBlank(Renderer& renderer, const Rect& f) {
    const Color4B white(255, 255, 255, 255);
    const Vertex v[4] = {{Vec2(f.getMinX(), f.getMinY()), white, Vec2::ZERO},
                         {Vec2(f.getMaxX(), f.getMinY()), white, Vec2::ZERO},
                         {Vec2(f.getMaxX(), f.getMaxY()), white, Vec2::ZERO},
                         {Vec2(f.getMinX(), f.getMaxY()), white, Vec2::ZERO}};
    const int idx[6] = {0, 1, 2, 0, 2, 3};
    renderer.drawTriangles(nullptr, v, 4, idx, 6);
}

Texture* HtmlWebView::pagePicture(const Rect& f) {
    const PictureKey key = pictureKeyFor(f);
    if (key.pixelsW <= 0 || key.pixelsH <= 0 || key.pixelsW > kMaxPicturePixels ||
        key.pixelsH > kMaxPicturePixels)
        return nullptr;
    if (m_picture && key == m_pictureKey) return m_picture.get();
    // Dropped before the new one is made. If that fails, m_pictureKey is stale, but the test above
    // asks for a picture first and so cannot match it.
    m_picture = nullptr;
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, key.pixelsW, key.pixelsH, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* sdl = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    if (!sdl) {
        ENG_LOGW(kTag, "cannot draw the page into a picture: %s", SDL_GetError());
        // The surface may be null here, which SDL_FreeSurface accepts.
        SDL_FreeSurface(surface);
        return nullptr;
    }
    {
        SdlRenderer r(sdl);
        r.setDesignSize(f.size);
        r.beginFrame();
        // Drawn with the frame moved to the origin, because the picture holds only the frame's
        // contents; drawOverlay puts it in place.
        drawPage(r, Rect(Vec2::ZERO, f.size));
        r.endFrame();
        // SDL queues draw commands, so they have to be carried out on the surface before the
        // renderer is destroyed.
        SDL_RenderFlush(sdl);
    }
    SDL_DestroyRenderer(sdl);
    // Every pixel is painted over the view's white: the picture replaces what is under it.
    SDL_SetSurfaceBlendMode(surface, SDL_BLENDMODE_NONE);
    m_picture = Texture::createWithSurface(surface);
    m_pictureKey = key;
    ++m_rasters;
    return m_picture.get();
}

void HtmlWebView::drawPage(Renderer& renderer, const Rect& f) {
    if (!isBackgroundTransparent()) drawBlank(renderer, f);
    const float s = pageScale();
    const Rect view(m_scroll.x, m_scroll.y, f.size.width / s, f.size.height / s);
    // The origin is where page point (0, 0) falls in design points, which may lie outside the
    // frame. This puts each page point where toDesign does, so drawing and hit testing agree.
    m_list->replay(renderer, view, f.getMinX() - m_scroll.x * s, f.getMaxY() + m_scroll.y * s, s);
}

void HtmlWebView::addCover() {
    ++s_covers;
}

void HtmlWebView::removeCover() {
    // A remove without a matching add is ignored, so the count cannot go negative and hide a later
    // cover.
    if (s_covers > 0) --s_covers;
}

bool HtmlWebView::isCovered() {
    return s_covers > 0;
}

std::vector<HtmlWebView*> HtmlWebView::shownViews() {
    std::vector<HtmlWebView*> out;
    for (HtmlWebView* v : liveViews())
        if (v->isShown()) out.push_back(v);
    return out;
}

bool HtmlWebView::wheelAt(Vec2 point, float steps) {
    if (isCovered()) return false;
    const auto views = shownViews();
    // Walks from the newest view to the oldest, so where frames overlap the view made last gets
    // the wheel.
    for (auto it = views.rbegin(); it != views.rend(); ++it) {
        HtmlWebView* v = *it;
        if (!v->getFrame().containsPoint(point)) continue;
        const Vec2 s = v->scroll();
        // Two steps move the page 96 pixels towards its top. The wheel counts as handled even when
        // the page is already at its limit and does not move.
        v->scrollTo(Vec2(s.x, s.y - steps * kWheelStep));
        return true;
    }
    return false;
}

}  // namespace eng
