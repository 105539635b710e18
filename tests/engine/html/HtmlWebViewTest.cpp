#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/backend/headless/HeadlessRunner.h"
#include "engine/backend/html/BundledPages.h"
#include "engine/backend/html/HtmlWebView.h"
#include "engine/backend/sdl/OffscreenRenderer.h"
#include "engine/backend/sdl/SdlRenderer.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/Renderer.h"
#include "engine/platform/Log.h"
#include "engine/platform/RecordingUrlOpener.h"
#include "engine/resource/FileUtils.h"
#include "engine/resource/TextureCache.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"

using namespace eng;
namespace fs = std::filesystem;

namespace {

// A 400 × 400 frame and design (one pixel per point, so a page pixel is two frame pixels), a bundled
// host "pages.test" whose pages the test writes into a temporary asset root, the game's fonts.
class HtmlWebViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "picturo-html-view-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        m_root = tmpl;
        fs::create_directories(m_root / "web");
        Director* d = Director::getInstance();
        d->setFrameSize({400, 400});
        d->setDesignResolutionSize(400, 400);
        FileUtils::getInstance()->setSearchPaths({m_root.string(), PICTURO_ASSETS_DIR});
        BundledPages::clearHosts();
        BundledPages::addHost("https://pages.test");
        auto opener = std::make_unique<RecordingUrlOpener>();
        m_opener = opener.get();
        UrlOpener::setImplementation(std::move(opener));
        m_scene = RefPtr<Scene>(Scene::create());
        d->runWithScene(m_scene.get());
    }
    void TearDown() override {
        m_scene = nullptr;
        Director::destroyInstance();
        TextureCache::destroyInstance();
        FileUtils::destroyInstance();
        BundledPages::clearHosts();
        UrlOpener::setImplementation(nullptr);
        std::error_code ec;
        if (!m_root.empty()) fs::remove_all(m_root, ec);
    }
    void writePage(const std::string& name, const std::string& html) {
        std::ofstream(m_root / "web" / name) << html;
    }
    // A view over `frame` showing "https://pages.test/<name>".
    std::unique_ptr<HtmlWebView> show(const std::string& name, const Rect& frame = Rect(0, 0, 400, 400)) {
        auto view = std::make_unique<HtmlWebView>();
        view->setFrame(frame);
        view->loadUrl("https://pages.test/" + name);
        return view;
    }
    // The frame with its overlays, as a screenshot draws it; pixels with origin top-left.
    std::unique_ptr<OffscreenRenderer> render() {
        auto off = std::make_unique<OffscreenRenderer>(400, 400);
        off->renderNode(m_scene.get(), Size(400, 400), Color4B(0, 0, 0, 255), true);
        return off;
    }

    fs::path m_root;
    RecordingUrlOpener* m_opener = nullptr;
    RefPtr<Scene> m_scene;
};

bool isColor(Color4B c, int r, int g, int b) {
    return std::abs(c.r - r) < 8 && std::abs(c.g - g) < 8 && std::abs(c.b - b) < 8;
}

// Counts what the frame submits, so a test sees whether the view drew.
class CountingRenderer : public Renderer {
public:
    void drawTriangles(const Texture*, const Vertex*, int, const int*, int indexCount) override {
        triangles += indexCount / 3;
    }
    int triangles = 0;
};

// The frame lies in the middle of the screen: its page pixel (0, 0) is frame pixel (100, 100), and
// one page pixel is two frame pixels.
TEST_F(HtmlWebViewTest, DrawsBoxesTextAndPicturesInsideItsFrameOnly) {
    fs::copy_file(fs::path(PICTURO_FIXTURES_DIR) / "red.png", m_root / "web" / "red.png");
    fs::create_directories(m_root / "web" / "css");
    std::ofstream(m_root / "web" / "css" / "boxes.css")
        << ".green { width: 50px; height: 20px; background: #00ff00 }";
    writePage("a.html",
              "<html><head><title>Boxes</title><link rel='stylesheet' href='css/boxes.css'></head>"
              "<body style='margin:0'><div class='green'></div>"
              "<div style='margin:5px 0 0 10px;width:30px;height:10px;border:4px solid #0000ff'></div>"
              "<p style='margin:0;font-size:20px;color:#000000'>Hello</p>"
              "<img src='red.png' style='width:40px;height:40px'>"
              "<div style='height:400px;background:#ff00ff'></div></body></html>");
    auto view = show("a.html", Rect(100, 20, 200, 280));
    EXPECT_EQ(view->title(), "Boxes");
    auto off = render();
    // The green box of the page's stylesheet: page (0..50, 0..20) is frame (100..200, 100..140).
    EXPECT_TRUE(isColor(off->pixelAt(150, 120), 0, 255, 0));
    EXPECT_TRUE(isColor(off->pixelAt(210, 120), 255, 255, 255)) << "the view's white background";
    // The blue border's top edge at page y 25..29, x from 10.
    EXPECT_TRUE(isColor(off->pixelAt(140, 153), 0, 0, 255));
    EXPECT_TRUE(isColor(off->pixelAt(140, 166), 255, 255, 255)) << "inside the border";
    // The text line below it has dark pixels and nothing else in that colour around it.
    int dark = 0;
    for (int y = 176; y < 230; ++y)
        for (int x = 100; x < 300; ++x) dark += off->pixelAt(x, y).r < 80 && off->pixelAt(x, y).g < 80;
    EXPECT_GT(dark, 100);
    // The picture from the bundled file.
    bool red = false;
    for (int y = 200; y < 300 && !red; ++y) red = isColor(off->pixelAt(120, y), 255, 0, 0);
    EXPECT_TRUE(red);
    // The tall box runs past the frame's bottom edge: nothing is drawn outside the frame.
    EXPECT_TRUE(isColor(off->pixelAt(200, 378), 255, 0, 255));
    for (Vec2 p : {Vec2(200, 382), Vec2(98, 150), Vec2(302, 150), Vec2(200, 98)})
        EXPECT_TRUE(isColor(off->pixelAt(static_cast<int>(p.x), static_cast<int>(p.y)), 0, 0, 0))
            << p.x << "," << p.y;

    // The window's frames draw it too, over the scene, until it is hidden.
    CountingRenderer counter;
    Director::getInstance()->setRenderer(&counter);
    Director::getInstance()->step(1.0 / 60);
    EXPECT_GT(counter.triangles, 10);
    view->setVisible(false);
    counter.triangles = 0;
    Director::getInstance()->step(1.0 / 60);
    EXPECT_EQ(counter.triangles, 0);
    Director::getInstance()->setRenderer(nullptr);
    EXPECT_EQ(view->layoutCount(), 1) << "laid out once, drawn every frame";
}

// A software renderer pays for every pixel of the page each frame: it gets the page drawn once into a
// picture, which each frame copies, and drawn again only when the page moves; other renderers get the
// page's boxes and words every frame.
TEST_F(HtmlWebViewTest, ASoftwareRendererGetsThePageDrawnOnceUntilItScrolls) {
    writePage("tall.html",
              "<body style='margin:0'><div style='height:300px;background:#00ff00'></div>"
              "<div style='height:600px;background:#0000ff'></div></body>");
    auto view = show("tall.html");
    OffscreenRenderer off(400, 400);
    for (int frame = 0; frame < 3; ++frame) {
        off.renderNode(m_scene.get(), Size(400, 400), Color4B(0, 0, 0, 255), true);
        EXPECT_EQ(off.renderer().copyCount(), 1) << "the page's picture, copied";
    }
    EXPECT_EQ(view->rasterCount(), 1);
    // Page pixels 0..300 are green: frame rows 0..600 at two frame pixels a page pixel, so row 100 is.
    EXPECT_TRUE(isColor(off.pixelAt(200, 100), 0, 255, 0));
    view->scrollTo(Vec2(0, 250));  // page row 250 at the top: green to frame row 100, then blue
    off.renderNode(m_scene.get(), Size(400, 400), Color4B(0, 0, 0, 255), true);
    off.renderNode(m_scene.get(), Size(400, 400), Color4B(0, 0, 0, 255), true);
    EXPECT_EQ(view->rasterCount(), 2);
    EXPECT_TRUE(isColor(off.pixelAt(200, 90), 0, 255, 0));
    EXPECT_TRUE(isColor(off.pixelAt(200, 110), 0, 0, 255));

    CountingRenderer counter;
    for (int frame = 0; frame < 2; ++frame) {
        counter.triangles = 0;
        view->drawOverlay(counter);
        EXPECT_GE(counter.triangles, 4) << "its boxes, not a picture";
    }
    EXPECT_EQ(view->rasterCount(), 2);
}

// The window's own frames never lay out and draw a new page in one frame: a step a frame (parsed, laid
// out, recorded, drawn into its picture, handed to the renderer), the view's white until the page is
// whole, then the page as a screenshot draws it at once.
TEST_F(HtmlWebViewTest, AWindowShowsANewPageOnceItIsLaidOutAndDrawnAStepAFrame) {
    writePage("tall.html",
              "<body style='margin:0'><div style='height:300px;background:#00ff00'></div>"
              "<div style='height:600px;background:#0000ff'></div></body>");
    auto view = show("tall.html");
    OffscreenRenderer window(400, 400);
    Director::getInstance()->setRenderer(&window.renderer());
    int shownAt = -1;
    for (int frame = 0; frame < 10 && shownAt < 0; ++frame) {
        window.renderNode(m_scene.get(), Size(400, 400), Color4B(0, 0, 0, 255), true);
        if (isColor(window.pixelAt(200, 100), 0, 255, 0)) {
            shownAt = frame;
        } else {
            EXPECT_TRUE(isColor(window.pixelAt(200, 100), 255, 255, 255))
                << "the view's white, frame " << frame;
            EXPECT_LE(view->layoutCount(), 1);
        }
    }
    Director::getInstance()->setRenderer(nullptr);
    EXPECT_GE(shownAt, 4) << "parse, layout, record and picture took a frame each";
    EXPECT_LE(shownAt, 6);
    EXPECT_EQ(view->layoutCount(), 1);
    EXPECT_EQ(view->rasterCount(), 1);
    auto shot = render();
    int differ = 0;
    for (int y = 0; y < 400; y += 3)
        for (int x = 0; x < 400; x += 3) differ += !(shot->pixelAt(x, y) == window.pixelAt(x, y));
    EXPECT_EQ(differ, 0) << "the window shows what a screenshot shows";
    // Scrolling does not hide it again: the new picture is made at the draw, as before, every frame.
    Director::getInstance()->setRenderer(&window.renderer());
    for (float y : {250.0f, 240.0f, 230.0f}) {
        view->scrollTo(Vec2(0, y));
        for (int frame = 0; frame < 2; ++frame) {
            window.renderNode(m_scene.get(), Size(400, 400), Color4B(0, 0, 0, 255), true);
            EXPECT_TRUE(isColor(window.pixelAt(200, 90 - static_cast<int>(250 - y) * 2), 0, 255, 0)) << y;
            EXPECT_TRUE(isColor(window.pixelAt(200, 110 + static_cast<int>(250 - y) * 2), 0, 0, 255)) << y;
        }
    }
    Director::getInstance()->setRenderer(nullptr);
}

TEST_F(HtmlWebViewTest, TransparentViewShowsTheSceneBehindAPageWithoutBackground) {
    m_scene->addChild(LayerColor::create(Color4B(0, 0, 255, 255), 400, 400));
    writePage("t.html", "<html><body><p>text</p></body></html>");
    auto view = show("t.html");
    view->setBackgroundTransparent(true);
    EXPECT_TRUE(isColor(render()->pixelAt(390, 390), 0, 0, 255));
    view->setBackgroundTransparent(false);
    EXPECT_TRUE(isColor(render()->pixelAt(390, 390), 255, 255, 255));
}

// Every kind of navigation a tap on a link can start, by the link's text.
TEST_F(HtmlWebViewTest, TappedLinksGoWhereTheirAddressSays) {
    writePage("links.html",
              "<html><body style='margin:0;font-size:14px'><style>p{margin:4px}</style>"
              "<p><a href='quarvine:back'>Back</a></p>"
              "<p><a href='QUARVINE:https://example.com/app'>Store</a></p>"
              "<p><a href='next.html?x=1'>Next page</a></p>"
              "<p><a href='https://outside.example/page'>Outside</a></p>"
              "<p><a href='mailto:someone@example.com'>Mail</a></p>"
              "<p>Plain text, no link</p></body></html>");
    writePage("next.html", "<html><head><title>Next</title></head><body>next</body></html>");
    struct Case {
        const char* text;
        const char* message;  // what the script callback gets, "" for nothing
        const char* url;      // the page shown afterwards
        const char* opened;   // what the URL opener got, "" for nothing
    };
    const Case cases[] = {
        {"Back", "quarvine:back", "https://pages.test/links.html", ""},
        {"Store", "QUARVINE:https://example.com/app", "https://pages.test/links.html", ""},
        {"Next page", "", "https://pages.test/next.html?x=1", ""},
        {"Outside", "", "https://pages.test/links.html", "https://outside.example/page"},
        {"Mail", "", "https://pages.test/links.html", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto view = show("links.html");
        view->setJavascriptInterfaceScheme("quarvine");
        std::vector<std::string> messages;
        view->setOnJSCallback([&](const std::string& url) { messages.push_back(url); });
        const auto links = view->links();
        auto it = std::find_if(links.begin(), links.end(), [&](const auto& l) { return l.text == c.text; });
        ASSERT_NE(it, links.end());
        EXPECT_TRUE(view->getFrame().containsPoint(it->tapPoint));
        HeadlessRunner().tap(it->tapPoint);
        EXPECT_EQ(messages, std::string(c.message).empty() ? std::vector<std::string>{}
                                                           : std::vector<std::string>{c.message});
        EXPECT_EQ(view->currentUrl(), c.url);
        EXPECT_EQ(m_opener->opened(), std::string(c.opened).empty() ? std::vector<std::string>{}
                                                                    : std::vector<std::string>{c.opened});
        UrlOpener::setImplementation(std::make_unique<RecordingUrlOpener>());
        m_opener = static_cast<RecordingUrlOpener*>(UrlOpener::get());
    }
}

TEST_F(HtmlWebViewTest, TapsOffTheLinksOrOutsideTheFrameOpenNothing) {
    writePage("links.html",
              "<html><body style='margin:0'><p><a href='quarvine:back'>Back</a></p>"
              "<p>Plain text</p></body></html>");
    auto view = show("links.html", Rect(0, 0, 400, 300));
    view->setJavascriptInterfaceScheme("quarvine");
    int messages = 0;
    view->setOnJSCallback([&](const std::string&) { ++messages; });
    // A listener of the game's with the highest priority it uses (open dialogs).
    int gameTouches = 0;
    auto* game = EventListenerTouchOneByOne::create();
    game->onTouchBegan = [&](Touch*, Event*) {
        ++gameTouches;
        return true;
    };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(game, -14);
    HeadlessRunner runner;
    runner.tap(Vec2(200, 50));
    EXPECT_EQ(gameTouches, 0) << "inside the frame the view takes the touch first";
    runner.tap(Vec2(200, 350));
    EXPECT_EQ(gameTouches, 1) << "above the frame it is the game's";
    Director::getInstance()->getEventDispatcher()->removeEventListener(game);
    HtmlWebView::addCover();
    EXPECT_FALSE(runner.touchDown(Vec2(200, 50))) << "a covered view stays drawn but takes nothing";
    runner.touchUp(Vec2(200, 50));
    EXPECT_EQ(HtmlWebView::shownViews().size(), 1u);
    EXPECT_FALSE(HtmlWebView::wheelAt(Vec2(200, 50), 1));
    HtmlWebView::removeCover();
    // A drag that starts on the link scrolls (or not) but never clicks it.
    const Vec2 link = view->links().at(0).tapPoint;
    runner.touchDown(link);
    runner.touchMove(Vec2(link.x, link.y + 40));
    runner.touchUp(Vec2(link.x, link.y + 40));
    EXPECT_EQ(messages, 0);
    EXPECT_EQ(view->currentUrl(), "https://pages.test/links.html");
}

// The page's script callback may close the screen that owns the view, destroying it mid-click.
TEST_F(HtmlWebViewTest, CallbackMayDestroyTheViewItWasCalledFrom) {
    writePage("links.html", "<html><body><a href='quarvine:back'>Back</a></body></html>");
    auto view = show("links.html");
    view->setJavascriptInterfaceScheme("quarvine");
    view->setOnJSCallback([&](const std::string&) { view.reset(); });
    HeadlessRunner runner;
    runner.tap(view->links().at(0).tapPoint);
    EXPECT_EQ(view, nullptr);
    runner.frames(2);
    EXPECT_TRUE(HtmlWebView::shownViews().empty());
}

TEST_F(HtmlWebViewTest, ScrollFollowsTheFingerAndTheWheelWithinThePage) {
    // 1000 page pixels tall in a view 200 page pixels (400 points) tall.
    writePage("long.html",
              "<html><body style='margin:0'><div style='height:990px;background:#ffffff'></div>"
              "<div style='height:10px;background:#ff0000'></div></body></html>");
    auto view = show("long.html");
    EXPECT_EQ(view->pageHeight(), 1000);
    EXPECT_EQ(view->maxScroll().y, 800);
    EXPECT_EQ(view->maxScroll().x, 0);
    HeadlessRunner runner;
    auto drag = [&](float fromY, float toY) {
        runner.touchDown(Vec2(200, fromY));
        runner.touchMove(Vec2(200, (fromY + toY) / 2));
        runner.touchMove(Vec2(200, toY));
        runner.touchUp(Vec2(200, toY));
    };
    drag(100, 300);  // the finger moves up 200 points: the page follows by 100 pixels
    EXPECT_FLOAT_EQ(view->scroll().y, 100);
    drag(300, 100);
    EXPECT_FLOAT_EQ(view->scroll().y, 0);
    drag(300, 100);  // past the top
    EXPECT_FLOAT_EQ(view->scroll().y, 0);
    EXPECT_TRUE(HtmlWebView::wheelAt(Vec2(200, 200), -2));
    EXPECT_FLOAT_EQ(view->scroll().y, 2 * HtmlWebView::kWheelStep);
    EXPECT_FALSE(HtmlWebView::wheelAt(Vec2(500, 200), -2)) << "outside every view";
    for (int i = 0; i < 30; ++i) HtmlWebView::wheelAt(Vec2(200, 200), -1);
    EXPECT_FLOAT_EQ(view->scroll().y, 800) << "no further than the bottom";
    // The bottom of the page is what is drawn now.
    EXPECT_TRUE(isColor(render()->pixelAt(200, 395), 255, 0, 0));
    // A new page starts at its top; a page shorter than the view does not scroll.
    writePage("short.html", "<html><body>short</body></html>");
    view->loadUrl("https://pages.test/short.html");
    EXPECT_EQ(view->scroll().y, 0);
    EXPECT_EQ(view->maxScroll().y, 0);
    drag(300, 100);
    EXPECT_EQ(view->scroll().y, 0);
}

// A page wider than the view scrolls sideways, unless the view scales pages to fit.
TEST_F(HtmlWebViewTest, ScalesPageToFitShowsAWidePageWhole) {
    writePage("wide.html",
              "<html><body style='margin:0'><div style='width:800px;height:50px;background:#ffffff'>"
              "<div style='margin-left:790px;width:10px;height:50px;background:#ff0000'></div>"
              "</div></body></html>");
    auto view = show("wide.html");  // 200 page pixels across
    EXPECT_EQ(view->maxScroll().x, 600);
    EXPECT_FALSE(isColor(render()->pixelAt(398, 10), 255, 0, 0));
    view->setScalesPageToFit(true);
    EXPECT_EQ(view->maxScroll().x, 0);
    // The right edge of the page is the right edge of the view, a quarter of the size.
    EXPECT_TRUE(isColor(render()->pixelAt(398, 10), 255, 0, 0));
    EXPECT_FALSE(isColor(render()->pixelAt(380, 10), 255, 0, 0));
}

// A link below the fold is brought into the frame before it is tapped (what `web click` does).
TEST_F(HtmlWebViewTest, RevealScrollsALinkIntoTheFrame) {
    writePage("long.html",
              "<html><body style='margin:0'><div style='height:900px'></div>"
              "<a href='quarvine:bottom'>Bottom</a><div style='height:300px'></div></body></html>");
    auto view = show("long.html");
    view->setJavascriptInterfaceScheme("quarvine");
    std::string message;
    view->setOnJSCallback([&](const std::string& url) { message = url; });
    const HtmlWebView::Link link = view->links().at(0);
    EXPECT_FALSE(view->getFrame().containsPoint(link.tapPoint));
    const HtmlWebView::Link shown = view->reveal(link);
    EXPECT_TRUE(view->getFrame().containsPoint(shown.tapPoint));
    EXPECT_GT(view->scroll().y, 0);
    EXPECT_EQ(view->links().at(0).tapPoint.y, shown.tapPoint.y) << "the link is where reveal says";
    HeadlessRunner().tap(shown.tapPoint);
    EXPECT_EQ(message, "quarvine:bottom");
}

TEST_F(HtmlWebViewTest, BundledAddressesMapToTheirCopies) {
    writePage("license.html", "<html><head><title>Terms</title></head></html>");
    writePage("index1.html", "<html><head><title>More</title></head></html>");
    struct Case {
        const char* url;
        const char* asset;
    };
    const Case cases[] = {
        {"https://pages.test/license", "web/license.html"},
        {"HTTPS://Pages.Test/index1.html?app=com.example.game#top", "web/index1.html"},
        {"http://pages.test/license.html", "web/license.html"},
        {"https://other.test/license", ""},
        {"https://pages.test/missing", ""},
        {"https://pages.test/../web/license.html", ""},
        {"https://pages.test/%2e%2e/license.html", ""},
        {"https://user@pages.test/license", ""},
        {"https://pages.test/", ""},
        {"quarvine:back", ""},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(BundledPages::assetFor(c.url), c.asset) << c.url;
}

TEST_F(HtmlWebViewTest, AddressWithoutBundledCopyShowsTheUnavailablePage) {
    auto view = show("missing.html");
    EXPECT_FALSE(view->isPageAvailable());
    EXPECT_EQ(view->title(), "Not available offline");
    EXPECT_EQ(view->currentUrl(), "https://pages.test/missing.html");
    // The address is shown as text, never as markup.
    view->loadUrl("https://other.test/<a href='quarvine:x'>x</a>");
    EXPECT_FALSE(view->isPageAvailable());
    EXPECT_TRUE(view->links().empty());
    const std::string page = BundledPages::unavailablePage("https://o.test/<b>&");
    EXPECT_NE(page.find("https://o.test/&lt;b&gt;&amp;"), std::string::npos);
    EXPECT_NE(page.find("This page is not available offline"), std::string::npos);
}

TEST_F(HtmlWebViewTest, LoadFinishedIsReportedAtTheNextFrame) {
    writePage("a.html", "<html><body>a</body></html>");
    auto view = std::make_unique<HtmlWebView>();
    std::vector<std::string> finished;
    view->setOnDidFinishLoading([&](const std::string& url) { finished.push_back(url); });
    view->loadUrl("https://pages.test/a.html");
    EXPECT_TRUE(finished.empty());
    HeadlessRunner().frames(1);
    EXPECT_EQ(finished, std::vector<std::string>{"https://pages.test/a.html"});
    HeadlessRunner().frames(3);
    EXPECT_EQ(finished.size(), 1u);
    // The next page shows nothing of the last one: a page without a title has none.
    writePage("b.html", "<html><body>b</body></html>");
    view->setFrame(Rect(0, 0, 400, 400));
    writePage("c.html", "<html><head><title>C</title></head><body>c</body></html>");
    view->loadUrl("https://pages.test/c.html");
    EXPECT_EQ(view->title(), "C");
    view->loadUrl("https://pages.test/b.html");
    EXPECT_EQ(view->title(), "");
}

// A page nested far deeper than any real page (20,000 elements) is shown flattened past the depth
// limit, its text kept, with one log line naming it, instead of running the stack out in litehtml
// (its style look-up recurses through every ancestor). What follows the deep part is whole again.
TEST_F(HtmlWebViewTest, APageNestedTooDeepIsShownFlattenedWithItsText) {
    std::string deep = "<html><head><title>Deep</title></head><body><a href='quarvine:top'>top</a>";
    for (int i = 0; i < 20000; ++i) deep += "<div class='d'>";
    deep += "<a href='quarvine:bottom'>bottom</a>";
    for (int i = 0; i < 20000; ++i) deep += "</div>";
    deep += "<p><a href='quarvine:after'>after</a></p></body></html>";
    writePage("deep.html", deep);
    std::vector<std::string> warnings;
    setLogSink([&](LogLevel level, const std::string&, const std::string& line) {
        if (level >= LogLevel::Warn) warnings.push_back(line);
    });
    auto view = show("deep.html");
    EXPECT_EQ(view->title(), "Deep");
    std::vector<std::string> hrefs;
    for (const auto& link : view->links()) hrefs.push_back(link.href);
    EXPECT_EQ(hrefs, (std::vector<std::string>{"quarvine:top", "quarvine:after"}));
    EXPECT_GT(view->pageHeight(), 0);
    render();
    setLogSink({});
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("https://pages.test/deep.html"), std::string::npos) << warnings[0];
    // A page within the limit is shown as written, and says nothing.
    warnings.clear();
    std::string nested = "<html><body>";
    for (int i = 0; i < 200; ++i) nested += "<div>";
    nested += "<a href='quarvine:bottom'>bottom</a>";
    writePage("nested.html", nested);
    setLogSink([&](LogLevel level, const std::string&, const std::string& line) {
        if (level >= LogLevel::Warn) warnings.push_back(line);
    });
    view->loadUrl("https://pages.test/nested.html");
    ASSERT_EQ(view->links().size(), 1u);
    setLogSink({});
    EXPECT_TRUE(warnings.empty());
}

}  // namespace
