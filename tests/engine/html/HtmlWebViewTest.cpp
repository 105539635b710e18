#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/backend/headless/HeadlessRunner.h"
#include "engine/backend/html/BundledPages.h"
#include "engine/backend/html/HtmlWebView.h"
#include "engine/backend/sdl/OffscreenRenderer.h"
#include "engine/core/Director.h"
#include "engine/platform/Log.h"
#include "engine/platform/RecordingUrlOpener.h"
#include "engine/resource/FileUtils.h"
#include "engine/resource/TextureCache.h"
#include "engine/scene/Scene.h"

using namespace eng;
namespace fs = std::filesystem;

namespace {

// A 400 × 400 frame and design (one pixel per point, so a page pixel is two frame pixels), a bundled
// host "pages.test" whose pages the test writes into a temporary asset root, the game's fonts.
class HtmlWebViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/html-view-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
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
        fs::remove_all(m_root);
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

TEST_F(HtmlWebViewTest, Smoke) {
    writePage("a.html", "<html><head><title>Hello</title></head><body style='margin:0'>"
                        "<div style='width:50px;height:20px;background:#ff0000'></div>"
                        "<p>Some <b>bold</b> text and a <a href='quarvine:back'>back link</a>.</p>"
                        "<div style='margin:10px;padding:5px;border:2px solid #0000ff;border-radius:6px'>boxed</div>"
                        "<ul><li>one</li><li>two</li></ul></body></html>");
    auto view = show("a.html");
    EXPECT_EQ(view->title(), "Hello");
    auto off = render();
    off->savePng("/tmp/html-smoke.png");
    for (auto& l : view->links()) printf("link '%s' %s box %g %g %g %g tap %g %g\n", l.text.c_str(), l.href.c_str(), l.box.origin.x, l.box.origin.y, l.box.size.width, l.box.size.height, l.tapPoint.x, l.tapPoint.y);
}

}  // namespace
