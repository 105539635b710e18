// The game in a web browser. The browser owns the loop: each animation frame runs one step (input,
// one Director frame of the frame interval when it is due, present), never blocking. Services are the
// desktop window's: SDL's canvas window with the same letterbox, the simulated host drawn in the
// canvas, SDL_mixer audio; the web views are iframes over the canvas and links open new tabs.
#include <emscripten.h>
#include <emscripten/html5.h>
#include <SDL.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>

#include "app/desktop/DesktopHost.h"
#include "app/desktop/DesktopMessageBox.h"
#include "app/desktop/JsonLine.h"
#include "app/desktop/NodeQuery.h"
#include "app/web/IframeWebView.h"
#include "app/web/PictureFetcher.h"
#include "app/web/WebStorage.h"
#include "app/web/WebUrlOpener.h"
#include "engine/audio/SdlMixerAudio.h"
#include "engine/backend/html/BundledPages.h"
#include "engine/backend/sdl/SdlInput.h"
#include "engine/backend/sdl/SdlRenderer.h"
#include "engine/backend/sdl/SdlWindow.h"
#include "engine/core/Application.h"
#include "engine/core/Director.h"
#include "engine/platform/Log.h"
#include "engine/platform/MessageBox.h"
#include "engine/platform/WebView.h"
#include "engine/resource/FileUtils.h"
#include "engine/scene/Scene.h"
#include "engine/store/KeyValueStore.h"
#include "game/app/AppDelegate.h"
#include "game/bridge/HostCallbacks.h"
#include "game/core/ZGame.h"

namespace {

constexpr const char* kTag = "picturo";
// The frame the game lays itself out for, as on the desktop: a portrait phone screen.
const eng::Size kFrame(1080, 1920);
constexpr const char* kAssets = "/assets/";

struct WebGame {
    std::unique_ptr<AppDelegate> app;
    std::unique_ptr<DesktopHost> host;
    std::unique_ptr<eng::SdlInput> input;
    eng::SdlWindow* window = nullptr;
    PictureFetcher pictures;
    double lastStep = -1;  // seconds, of the last Director step
    bool storageNoticeDue = false;
    const eng::Scene* splash = nullptr;  // the first screen, before the storage notice is shown
    bool ended = false;
    long long frames = 0;
};
WebGame* s_game = nullptr;

double nowSeconds() {
    return emscripten_get_now() / 1000.0;
}

// Engine lines go to the console at their own level, so the browser's error list shows only errors.
void logToConsole(eng::LogLevel level, const std::string& tag, const std::string& line) {
    const std::string text = tag + ": " + line;
    const int kind = level == eng::LogLevel::Error ? 2 : level == eng::LogLevel::Warn ? 1 : 0;
    EM_ASM(
        {
            const text = UTF8ToString($1);
            if ($0 === 2)
                console.error(text);
            else if ($0 === 1)
                console.warn(text);
            else
                console.log(text);
        },
        kind, text.c_str());
}

// The canvas fills the page (its CSS says so); the window follows the canvas's size, and the picture
// is drawn at the frame's aspect between black bars, as a resized desktop window shows it.
void fitWindowToCanvas() {
    if (!s_game || !s_game->window) return;
    double w = 0, h = 0;
    emscripten_get_element_css_size("#canvas", &w, &h);
    const int iw = std::max(1, static_cast<int>(w)), ih = std::max(1, static_cast<int>(h));
    int cw = 0, ch = 0;
    SDL_GetWindowSize(s_game->window->sdlWindow(), &cw, &ch);
    if (cw != iw || ch != ih) SDL_SetWindowSize(s_game->window->sdlWindow(), iw, ih);
    IframeWebView::layoutAll();
}

EM_BOOL onResize(int, const EmscriptenUiEvent*, void*) {
    fitWindowToCanvas();
    return EM_FALSE;
}

void flushAndSync() {
    eng::KeyValueStore::getInstance()->flush();
    WebStorage::requestSync();
    WebStorage::syncIfRequested();
}

// A hidden tab gets no animation frames: the game goes to the background at once (pausing its clock
// and sounds and saving), and comes back when the tab is shown again.
EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
    if (!s_game || !s_game->app || s_game->ended) return EM_FALSE;
    if (e->hidden) {
        if (!s_game->app->isInBackground()) s_game->app->enterBackground();
        flushAndSync();
    } else if (s_game->app->isInBackground()) {
        s_game->app->enterForeground();
        s_game->lastStep = -1;
    }
    return EM_FALSE;
}

void frame() {
    WebGame& g = *s_game;
    eng::Director* d = eng::Director::getInstance();
    SDL_Event event;
    while (SDL_PollEvent(&event)) g.input->handle(event);
    if (d->isEnded() && !g.ended) {
        // The game ended itself (its exit from the home screen): saved, and the page says so.
        g.ended = true;
        ENG_LOGI(kTag, "the game has ended");
        flushAndSync();
        emscripten_cancel_main_loop();
        EM_ASM({
            if (Module.picturoEnded) Module.picturoEnded();
        });
        return;
    }
    if (d->isAnimationRunning()) {
        // Fixed steps keep the game's timing exact at any display rate: a step is made when its time
        // has come; far behind (a busy tab), the game slows down instead of racing.
        const double interval = d->getAnimationInterval();
        const double now = nowSeconds();
        if (g.lastStep < 0 || now - g.lastStep > 4 * interval) g.lastStep = now - interval;
        if (now - g.lastStep >= interval * 0.9) {
            g.lastStep += interval;
            d->step(interval);
            g.window->present();
            if (++g.frames == 1)
                EM_ASM({
                    Module.picturoFirstFrameMs = performance.now();
                    if (Module.picturoFirstFrame) Module.picturoFirstFrame();
                });
        }
    }
    // Told on the first screen after the splash, which stays long enough to be read and answered.
    if (g.storageNoticeDue && !g.splash) g.splash = d->getRunningScene();
    if (g.storageNoticeDue && g.splash && d->getRunningScene() && d->getRunningScene() != g.splash &&
        !d->isInTransition()) {
        g.storageNoticeDue = false;
        eng::MessageBox::message(
            "This browser does not let the game keep its progress: you can play, but nothing will be "
            "saved when the page is closed.",
            "Progress not saved");
    }
    g.pictures.update();
    IframeWebView::layoutAll();
    WebStorage::syncIfRequested();
}

// The page's status line says the game did not start (the reason is in the console).
void showStopped() {
    EM_ASM({
        const line = document.getElementById("picturo-status");
        if (line) line.textContent = "The game could not start (see the console).";
    });
}

void start(bool persistent) {
    auto* fu = eng::FileUtils::getInstance();
    fu->setWritablePath(WebStorage::kDirectory);
    ENG_LOGI(kTag, "assets %s, data %s (%s)", kAssets, fu->getWritablePath().c_str(),
             persistent ? "kept in the browser" : "in memory only");

    auto* store = eng::KeyValueStore::getInstance();
    store->setWriteAheadLog(false);
    store->setCommitObserver([] { WebStorage::requestSync(); });

    std::istringstream hosts(PICTURO_BUNDLED_WEB_HOSTS);
    for (std::string host; hosts >> host;) eng::BundledPages::addHost(host);
    eng::WebView::setFactory([] { return std::make_unique<IframeWebView>(); });
    eng::MessageBox::setImplementation(
        std::make_unique<DesktopMessageBox>(DesktopMessageBox::Presentation::InGameNotice, false));
    eng::AudioEngine::setBackend(std::make_unique<eng::SdlMixerAudio>());
    eng::UrlOpener::setImplementation(std::make_unique<WebUrlOpener>());

    s_game = new WebGame();
    WebGame& g = *s_game;
    g.storageNoticeDue = !persistent;
    g.host = std::make_unique<DesktopHost>();
    setHost(g.host.get());

    eng::Application::setViewFactory([](const std::string& name) -> std::unique_ptr<eng::View> {
        std::string error;
        auto window = eng::SdlWindow::create(name, kFrame, error);
        if (!window) ENG_LOGE(kTag, "%s", error.c_str());
        return window;
    });
    eng::Director::getInstance()->setFrameSize(kFrame);
    g.app = std::make_unique<AppDelegate>();
    if (!g.app->launch()) {
        ENG_LOGE(kTag, "the game could not start");
        showStopped();
        return;
    }
    g.host->promptConsentIfNeeded();
    g.window = dynamic_cast<eng::SdlWindow*>(eng::Application::getView());
    if (!g.window) {
        ENG_LOGE(kTag, "no canvas window could be made");
        showStopped();
        return;
    }
    g.input = std::make_unique<eng::SdlInput>(*g.window);
    eng::Director::getInstance()->setRenderer(&g.window->renderer());
    fitWindowToCanvas();
    emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, onResize);
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, onVisibility);
    // Leaving the page (a reload, a closed tab, a link followed): the last changes are committed and
    // written back; after every commit they were written back already.
    EM_ASM({
        window.addEventListener("pagehide", () => Module._picturo_page_hidden());
    });
    emscripten_set_main_loop(frame, 0, 0);
}

// What the browser test reads off the page: the game's place and the design boxes of nodes, in page
// pixels. Read-only.
std::string pageBox(const eng::Rect& design) {
    eng::Director* d = eng::Director::getInstance();
    const eng::Size ds = d->getDesignResolutionSize();
    int w = 0, h = 0;
    if (s_game && s_game->window) SDL_GetWindowSize(s_game->window->sdlWindow(), &w, &h);
    const eng::Rect box =
        eng::SdlRenderer::letterboxRect(d->getFrameSize(), static_cast<float>(w), static_cast<float>(h));
    const float sx = box.size.width / ds.width, sy = box.size.height / ds.height;
    JsonLine j;
    j.beginObject()
        .field("x", box.origin.x + design.origin.x * sx)
        .field("y", box.origin.y + (ds.height - design.origin.y - design.size.height) * sy)
        .field("w", design.size.width * sx)
        .field("h", design.size.height * sy)
        .endObject();
    return j.str();
}

}  // namespace

extern "C" {
EMSCRIPTEN_KEEPALIVE void picturo_page_hidden() {
    if (s_game && s_game->app) flushAndSync();
}

// {"frames":N,"scene":"GameScene","puzzle":I,"coins":C,"syncs":S,"persistent":B,"pictures":F}
EMSCRIPTEN_KEEPALIVE const char* picturo_state() {
    static std::string out;
    eng::Director* d = eng::Director::getInstance();
    std::string scene;
    if (eng::Scene* s = d->getRunningScene()) {
        // A plain scene is named by its first layer, as the automation names screens.
        scene = NodeQuery::className(s);
        if (scene == "Scene" && !s->getChildren().empty()) scene = NodeQuery::className(s->getChildren().front());
    }
    std::string renderer;
    int outW = 0, outH = 0;
    if (s_game && s_game->window && s_game->window->renderer().sdlRenderer()) {
        SDL_Renderer* r = s_game->window->renderer().sdlRenderer();
        SDL_RendererInfo info{};
        if (SDL_GetRendererInfo(r, &info) == 0 && info.name) renderer = info.name;
        SDL_GetRendererOutputSize(r, &outW, &outH);
    }
    JsonLine j;
    j.beginObject()
        .field("frames", static_cast<double>(s_game ? s_game->frames : 0))
        .field("renderer", renderer)
        .field("output", std::to_string(outW) + "x" + std::to_string(outH))
        .field("scene", scene)
        .field("transition", d->isInTransition())
        .field("puzzle", s_game ? ZGame::getInstance()->getIndex() : -1)
        .field("coins", s_game ? ZGame::getInstance()->getCoins() : -1)
        .field("syncs", WebStorage::completedSyncs())
        .field("persistent", WebStorage::isPersistent())
        .field("pictures", PictureFetcher::fetchedFolders())
        .endObject();
    out = j.str();
    return out.c_str();
}

// The page boxes of the shown nodes matching FILTER (the automation's node filter), as a JSON array.
EMSCRIPTEN_KEEPALIVE const char* picturo_find(const char* filter) {
    static std::string out;
    NodeQuery query;
    std::string error;
    if (!filter || !query.parse(filter, error)) {
        out = JsonLine::error(error.empty() ? "no filter" : error);
        return out.c_str();
    }
    out = "[";
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    bool first = true;
    if (scene)
        for (eng::Node* n : query.findAll(scene)) {
            if (!NodeQuery::isShown(n)) continue;
            out += (first ? "" : ",") + pageBox(NodeQuery::worldBox(n));
            first = false;
        }
    out += "]";
    return out.c_str();
}
}

int main() {
    eng::setLogSink(logToConsole);
    eng::FileUtils::getInstance()->setSearchPaths({kAssets});
    WebStorage::load(start);
    return 0;
}
