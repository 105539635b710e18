#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/core/FrameOverlay.h"
#include "engine/platform/WebView.h"
#include "engine/resource/Texture.h"

namespace litehtml {
class document;
}

namespace eng {

class EventListenerTouchOneByOne;
class HtmlContainer;
class HtmlDisplayList;

// The desktop web view: real HTML and CSS laid out by litehtml and drawn over the running scene
// inside the view's frame, in the window and in screenshots. Pages come from the bundled copies
// (BundledPages); an address without one shows the "not available offline" page. Nothing is fetched
// from the network.
//
// The page is laid out once per load (and again when the frame's size changes) into a display list
// that every frame replays at the current scroll position. A page pixel is kPointsPerPixel design
// points, so a page is laid out about 400 pixels wide across the 800-point screen, as on a phone;
// with scalesPageToFit a page wider than the view is shown smaller until it fits.
//
// Input: a touch that starts inside the frame belongs to the view (it is taken before the game's
// listeners, as a platform view on top would take it). Dragging scrolls, within the page's bounds; a
// tap that does not move clicks the link under it. The mouse wheel scrolls (wheelAt).
//
// A navigation the page starts (a clicked link, or navigate()):
// - the script interface scheme's URLs go to the script callback and are not loaded;
// - addresses of the bundled hosts are loaded in the view (missing pages show the unavailable page);
// - other "http"/"https" addresses are outside pages: they are opened with the URL opener;
// - anything else ("mailto:", "javascript:", fragments) is logged and ignored.
//
// Shown: visible, with a frame that has an area, while no scene transition runs. While something covers
// the web views (the desktop's own host overlays, which stand for system dialogs and are drawn over
// them), a shown view stays drawn under it but takes no touch and no wheel. The load-finished callback
// runs at the next frame after each load.
class HtmlWebView : public WebView, public FrameOverlay {
public:
    static constexpr float kPointsPerPixel = 2;
    // Touch priority: before every listener of the game and of the desktop's own overlays.
    static constexpr int kTouchPriority = -2000;
    // A touch that moves farther than this (design points) scrolls instead of clicking.
    static constexpr float kDragSlop = 12;
    // Page pixels per wheel step.
    static constexpr float kWheelStep = 48;

    HtmlWebView();
    ~HtmlWebView() override;

    void loadUrl(const std::string& url) override;
    void setFrame(const Rect& frame) override;
    void setScalesPageToFit(bool fit) override;

    // Shows `html` as the page at `url` (relative links and images resolve against it).
    void loadHtml(const std::string& html, const std::string& url);
    // The page navigates to `url` (resolved against the page's address), as a clicked link does.
    void navigate(const std::string& url);

    const std::string& currentUrl() const { return m_url; }
    // The page's <title> ("" before a page is loaded).
    const std::string& title();
    // False while the unavailable page stands in for the address.
    bool isPageAvailable() const { return m_available; }
    bool isShown() const;

    struct Link {
        std::string text;  // the link's text, white space collapsed
        std::string href;  // as written in the page
        Rect box;          // design points at the current scroll; may lie outside the frame
        Vec2 tapPoint;     // a point on the link's first piece of text (or picture)
    };
    // Every link of the page in document order.
    std::vector<Link> links();
    // Scrolls so that the link's tap point lies inside the frame; returns the link as it lies then.
    Link reveal(const Link& link);

    // Scroll position and its limits in page pixels (0 at the top; the bottom at maxScroll()).
    Vec2 scroll();
    Vec2 maxScroll();
    void scrollTo(Vec2 pagePixels);
    // The page height in page pixels after layout, and how many layouts ran (tests and benchmarks).
    float pageHeight();
    int layoutCount() const { return m_layouts; }
    // How often the shown page was drawn into its picture for a software renderer (once per layout,
    // scroll position and frame, not once per frame).
    int rasterCount() const { return m_rasters; }

    void drawOverlay(Renderer& renderer) override;

    // While covers are in place (each add matched by a remove), no view takes input: the desktop's host
    // overlays lie over web views as the system's dialogs do on a phone, and take the touches.
    static void addCover();
    static void removeCover();
    static bool isCovered();

    // Every live view that is shown, oldest first.
    static std::vector<HtmlWebView*> shownViews();
    // The mouse wheel at a design point: the front-most shown view under it scrolls `steps` wheel
    // steps (positive: towards the top). False when no view is there.
    static bool wheelAt(Vec2 point, float steps);

private:
    // Pictures of the page larger than this on a side are not made: the page is drawn as is.
    static constexpr int kMaxPicturePixels = 8192;
    // What a window frame hands the renderer of a new page picture's pixels.
    static constexpr std::size_t kUploadBytesPerFrame = std::size_t(4) << 20;

    // The whole layout at once (a query needs it now).
    void ensureLayout();
    // The next step of the layout: the document parsed, laid out, or recorded; false when none is left.
    bool layoutStep();
    bool needsLayoutStep();
    // The page is ready to be shown in a window frame of `renderer`: laid out, recorded and, where it is
    // flattened, its picture made and held by the renderer.
    bool isPrepared(Renderer& renderer);
    // One step towards isPrepared.
    void prepareStep(Renderer& renderer);
    // What a page not yet shown leaves in its frame: the view's white.
    static void drawBlank(Renderer& renderer, const Rect& frame);
    void record();
    float pageScale() const { return kPointsPerPixel * m_fit; }
    Vec2 toPage(Vec2 design) const;
    Vec2 toDesign(Vec2 page) const;
    void clampScroll();
    void tap(Vec2 designPoint);
    void registerTouch();
    // The shown part of the page drawn into a picture of the frame's pixels, made again only when the
    // page, its scroll position or the frame changed; null when the page cannot be cached that way.
    Texture* pagePicture(const Rect& frame);
    void drawPage(Renderer& renderer, const Rect& frame);

    std::unique_ptr<HtmlContainer> m_container;
    std::shared_ptr<litehtml::document> m_document;
    std::unique_ptr<HtmlDisplayList> m_list;
    RefPtr<EventListenerTouchOneByOne> m_touch;
    std::string m_url;
    std::string m_html;
    bool m_available = true;
    bool m_needDocument = false;
    bool m_needLayout = false;
    bool m_needRecord = false;
    float m_docScale = 0;
    int m_layoutWidth = -1;
    float m_fit = 1;
    Vec2 m_scroll;
    bool m_dragging = false;
    Vec2 m_touchStart;
    int m_layouts = 0;
    int m_records = 0;
    int m_rasters = 0;
    // What the picture shows: the record, scroll position, frame and its pixel size it was drawn for.
    struct PictureKey {
        int records = -1;
        Vec2 scroll;
        Rect frame;
        int pixelsW = 0, pixelsH = 0;
        bool operator==(const PictureKey&) const = default;
    };
    PictureKey pictureKeyFor(const Rect& frame) const;
    // The same page in the same frame, wherever it is scrolled.
    static bool samePage(const PictureKey& a, const PictureKey& b);
    PictureKey m_pictureKey;
    RefPtr<Texture> m_picture;
    // The page whose picture a window frame has prepared whole (records -1: none yet).
    PictureKey m_shownKey;
};

}  // namespace eng
