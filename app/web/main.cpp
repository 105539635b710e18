// This file carries JavaScript in EM_JS and EM_ASM blocks, which clang-format would break ("===" into
// "== ="): it is formatted by hand.
// clang-format off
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
#include "app/desktop/HostCallbackRelay.h"
#include "app/desktop/JsonLine.h"
#include "app/desktop/NodeQuery.h"
#include "app/web/CanvasSizing.h"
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
#include "engine/core/EventDispatcher.h"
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
constexpr const char* kAssets = "/assets/";
// A size that would lay the game out differently is acted on once it has held this long (a window
// dragged wider passes through many sizes).
constexpr double kRelayoutDelay = 0.6;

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
    eng::Size frame;          // the frame the game was laid out for at its start
    eng::Size startFrame;     // the frame the canvas asked for then (before any variant adjustment)
    CanvasMetrics canvas;     // the canvas as it is now
    double relayoutAt = -1;   // when the page starts again for a new layout (seconds), or -1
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

// The canvas fills the page (its CSS says so); its drawing buffer, SDL's window, is the canvas's size
// in device pixels, and the picture is drawn at the frame's aspect between black bars, as a resized
// desktop window shows it. SDL's own resize handler runs first and sets the buffer to the CSS size;
// this one, registered after it, sets it back. A size that would give the game another screen type
// or asset variant (a window made narrower, a page zoomed, a screen of another density) starts the
// page again after a moment, saved first: the layout is fixed for a run, as on a phone.
void fitWindowToCanvas() {
    if (!s_game || !s_game->window) return;
    WebGame& g = *s_game;
    g.canvas = CanvasSizing::measurePage();
    int cw = 0, ch = 0;
    SDL_GetWindowSize(g.window->sdlWindow(), &cw, &ch);
    if (cw != g.canvas.pixelWidth || ch != g.canvas.pixelHeight)
        SDL_SetWindowSize(g.window->sdlWindow(), g.canvas.pixelWidth, g.canvas.pixelHeight);
    IframeWebView::layoutAll();
    // Lying down, the game keeps its upright layout between bars.
    const bool upright = g.canvas.pixelWidth <= g.canvas.pixelHeight;
    // Compared with what the canvas asked for at the start, not with a frame adjusted to the page's
    // variant, so that such an adjustment never starts the page again and again.
    if (upright && CanvasSizing::laysOutDifferently(g.canvas.frame, g.startFrame)) {
        if (g.relayoutAt < 0)
            ENG_LOGI(kTag, "canvas now %dx%d at ratio %g: the game is laid out again for it shortly",
                     g.canvas.pixelWidth, g.canvas.pixelHeight, g.canvas.ratio);
        g.relayoutAt = nowSeconds() + kRelayoutDelay;
    } else {
        g.relayoutAt = -1;
    }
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

// The page may be gone in a moment (hidden, left, frozen): the game goes to the background, which
// stops its clock, actions and sounds and commits the store, and every commit is in localStorage
// before it returns. The flush after it commits anything the background left.
void goToBackground() {
    if (!s_game || !s_game->app || s_game->ended) return;
    if (!s_game->app->isInBackground()) s_game->app->enterBackground();
    flushAndSync();
}

void comeToForeground() {
    if (!s_game || !s_game->app || s_game->ended) return;
    if (s_game->app->isInBackground()) {
        s_game->app->enterForeground();
        s_game->lastStep = -1;
    }
}

// A hidden tab gets no animation frames: the game goes to the background at once, and comes back when
// the tab is shown again.
EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
    if (e->hidden)
        goToBackground();
    else
        comeToForeground();
    return EM_FALSE;
}

// The page's own listeners: leaving and freezing (which come without a visibility change when a tab is
// discarded or a page put in the back-forward cache), a device pixel ratio changing without a resize
// (a window moved to another screen), and the sound: browsers start an AudioContext only inside a
// user activation (a pointer or touch released, a click, a key), which a touchstart is not. The
// listeners are the window's, in the capture phase, so nothing the canvas does to the event (SDL
// cancels touches so that no mouse events follow them) keeps them from it; they stay for the whole
// run, as a context can be suspended again (a phone call).
EM_JS(void, picturo_page_listen, (), {
    window.addEventListener("pagehide", () => Module._picturo_page_hidden());
    document.addEventListener("freeze", () => Module._picturo_page_hidden());
    window.addEventListener("pageshow", (e) => { if (e.persisted && !document.hidden) Module._picturo_page_shown(); });
    document.addEventListener("resume", () => { if (!document.hidden) Module._picturo_page_shown(); });
    const watchRatio = () => {
        if (!window.matchMedia) return;
        const query = window.matchMedia("(resolution: " + window.devicePixelRatio + "dppx)");
        const changed = () => {
            query.removeEventListener("change", changed);
            Module._picturo_canvas_changed();
            watchRatio();
        };
        query.addEventListener("change", changed);
    };
    watchRatio();
    const resume = () => {
        const sdl = Module["SDL2"];
        const context = sdl && sdl.audioContext;
        if (context && context.state !== "running" && context.state !== "closed") {
            context.resume().then(() => { Module.picturoAudioResumed = (Module.picturoAudioResumed || 0) + 1; },
                                  () => {});
        }
    };
    for (const type of ["pointerup", "touchend", "click", "keydown", "mousedown"])
        window.addEventListener(type, resume, { capture: true, passive: true });
    Module.picturoAudioState = () => {
        const sdl = Module["SDL2"];
        return sdl && sdl.audioContext ? sdl.audioContext.state : "none";
    };
});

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
    if (g.relayoutAt >= 0 && nowSeconds() >= g.relayoutAt) {
        g.relayoutAt = -1;
        ENG_LOGI(kTag, "starting again for a canvas of %dx%d", g.canvas.pixelWidth, g.canvas.pixelHeight);
        goToBackground();
        g.ended = true;
        emscripten_cancel_main_loop();
        EM_ASM({ window.location.reload(); });
    }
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
    // Synchronous: the commit is in localStorage when the observer returns (a reload can follow).
    store->setCommitObserver([] { WebStorage::onCommit(); });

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

    g.canvas = CanvasSizing::measurePage();
    g.startFrame = g.canvas.frame;
    g.frame = CanvasSizing::frameForLoadedVariant(g.canvas.frame, kAssets);
    ENG_LOGI(kTag, "canvas %gx%g CSS pixels at ratio %g: drawn at %dx%d, laid out for %gx%g", g.canvas.cssWidth,
             g.canvas.cssHeight, g.canvas.ratio, g.canvas.pixelWidth, g.canvas.pixelHeight,
             static_cast<double>(g.frame.width), static_cast<double>(g.frame.height));
    eng::Application::setViewFactory([](const std::string& name) -> std::unique_ptr<eng::View> {
        std::string error;
        auto window = eng::SdlWindow::create(name, s_game->frame, error);
        if (!window) ENG_LOGE(kTag, "%s", error.c_str());
        return window;
    });
    eng::Director::getInstance()->setFrameSize(g.frame);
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
    picturo_page_listen();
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
    // Device pixels of the canvas to CSS pixels of the page.
    double cssW = 0, cssH = 0;
    emscripten_get_element_css_size("#canvas", &cssW, &cssH);
    const double toCss = w > 0 ? cssW / w : 1;
    const float sx = box.size.width / ds.width, sy = box.size.height / ds.height;
    JsonLine j;
    j.beginObject()
        .field("x", (box.origin.x + design.origin.x * sx) * toCss)
        .field("y", (box.origin.y + (ds.height - design.origin.y - design.size.height) * sy) * toCss)
        .field("w", design.size.width * sx * toCss)
        .field("h", design.size.height * sy * toCss)
        .endObject();
    return j.str();
}

}  // namespace

extern "C" {
EMSCRIPTEN_KEEPALIVE void picturo_page_hidden() {
    goToBackground();
}
EMSCRIPTEN_KEEPALIVE void picturo_page_shown() {
    comeToForeground();
}
EMSCRIPTEN_KEEPALIVE void picturo_canvas_changed() {
    fitWindowToCanvas();
}
// Escape pressed while a framed page had the keyboard: the game's back key.
EMSCRIPTEN_KEEPALIVE void picturo_back_key() {
    if (!s_game || !s_game->app || s_game->ended) return;
    eng::EventDispatcher* dispatcher = eng::Director::getInstance()->getEventDispatcher();
    dispatcher->dispatchKeyPressed(eng::KeyCode::Back);
    dispatcher->dispatchKeyReleased(eng::KeyCode::Back);
}

// The browser test's equivalent of the automation's "host iap N": the simulated store reports a
// purchase of pack N, as its panel's Buy button does (nothing is charged: the host is simulated).
EMSCRIPTEN_KEEPALIVE void picturo_host_iap(int product) {
    if (!s_game || !s_game->app || s_game->ended) return;
    fireHostCallback(HostCallbackEvent("iap", product), HostCallbackSource::Desktop);
}

// {"frames":N,"scene":"GameScene","puzzle":I,"coins":C,"owed":O,"syncs":S,...}: coins shown, and
// coins earned and stored but still flying into the balance.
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
        .field("owed", s_game ? ZGame::getInstance()->getCoinsOwed() : 0)
        .field("syncs", WebStorage::completedSyncs())
        .field("copies", WebStorage::completedCopies())
        .field("generation", WebStorage::generation())
        .field("copyMs", WebStorage::longestCopyMs())
        .field("frame", std::to_string(static_cast<int>(s_game ? s_game->frame.width : 0)) + "x" +
                            std::to_string(static_cast<int>(s_game ? s_game->frame.height : 0)))
        .field("canvas", std::to_string(s_game ? s_game->canvas.pixelWidth : 0) + "x" +
                             std::to_string(s_game ? s_game->canvas.pixelHeight : 0))
        .field("ratio", s_game ? s_game->canvas.ratio : 1.0)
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
// clang-format on
