#include "engine/backend/sdl/OffscreenRenderer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cmath>
#include <cstring>

#include "engine/backend/sdl/SdlRenderer.h"
#include "engine/core/Director.h"
#include "engine/core/FrameOverlay.h"
#include "engine/platform/Log.h"
#include "engine/scene/Scene.h"

namespace eng {

namespace {
const char* const kTag = "Offscreen";
}  // namespace

OffscreenRenderer::OffscreenRenderer(int widthPx, int heightPx) {
    if (widthPx <= 0 || heightPx <= 0) {
        ENG_LOGE(kTag, "cannot render into a %dx%d surface", widthPx, heightPx);
        return;
    }
    m_surface = SDL_CreateRGBSurfaceWithFormat(0, widthPx, heightPx, 32, SDL_PIXELFORMAT_RGBA32);
    if (!m_surface) {
        ENG_LOGE(kTag, "cannot make a %dx%d surface: %s", widthPx, heightPx, SDL_GetError());
        return;
    }
    m_sdlRenderer = SDL_CreateSoftwareRenderer(m_surface);
    if (!m_sdlRenderer) {
        ENG_LOGE(kTag, "cannot make a software renderer: %s", SDL_GetError());
        SDL_FreeSurface(m_surface);
        m_surface = nullptr;
        return;
    }
    m_renderer = std::make_unique<SdlRenderer>(m_sdlRenderer);
}

OffscreenRenderer::~OffscreenRenderer() {
    // Our SDL textures belong to the software renderer: free them before it goes.
    m_renderer.reset();
    if (m_sdlRenderer) SDL_DestroyRenderer(m_sdlRenderer);
    if (m_surface) SDL_FreeSurface(m_surface);
}

int OffscreenRenderer::width() const { return m_surface ? m_surface->w : 0; }
int OffscreenRenderer::height() const { return m_surface ? m_surface->h : 0; }

void OffscreenRenderer::renderNode(Node* root, const Size& designSize, const Color4B& clear,
                                   bool withOverlays) {
    if (!valid()) return;
    m_renderer->setDesignSize(designSize);
    m_renderer->setClearColor(clear);
    m_renderer->beginFrame();
    if (root) root->visit(*m_renderer, AffineTransform::identity());
    if (withOverlays) FrameOverlay::drawAll(*m_renderer);
    m_renderer->endFrame();
    SDL_RenderFlush(m_sdlRenderer);
}

Color4B OffscreenRenderer::pixelAt(int x, int y) const {
    if (!m_surface || x < 0 || y < 0 || x >= m_surface->w || y >= m_surface->h) return Color4B(0, 0, 0, 0);
    const auto* row = static_cast<const uint8_t*>(m_surface->pixels) + y * m_surface->pitch;
    uint32_t px = 0;
    std::memcpy(&px, row + x * 4, 4);
    Color4B c;
    SDL_GetRGBA(px, m_surface->format, &c.r, &c.g, &c.b, &c.a);
    return c;
}

Color4B OffscreenRenderer::pixelAtDesign(const Vec2& p, const Size& designSize) const {
    if (!m_surface || designSize.width <= 0 || designSize.height <= 0) return Color4B(0, 0, 0, 0);
    const float sx = static_cast<float>(m_surface->w) / designSize.width;
    const float sy = static_cast<float>(m_surface->h) / designSize.height;
    return pixelAt(static_cast<int>(std::floor(p.x * sx)), static_cast<int>(std::floor(m_surface->h - p.y * sy)));
}

bool OffscreenRenderer::savePng(const std::string& path) const {
    if (!m_surface) return false;
    if (IMG_SavePNG(m_surface, path.c_str()) != 0) {
        ENG_LOGE(kTag, "cannot write %s: %s", path.c_str(), IMG_GetError());
        return false;
    }
    return true;
}

bool OffscreenRenderer::saveScreenshot(const std::string& path) {
    Director* d = Director::getInstance();
    Scene* scene = d->getRunningScene();
    if (!scene) {
        ENG_LOGW(kTag, "no running scene to take a screenshot of");
        return false;
    }
    const Size frame = d->getFrameSize();
    OffscreenRenderer off(static_cast<int>(std::lround(frame.width)), static_cast<int>(std::lround(frame.height)));
    if (!off.valid()) return false;
    off.renderNode(scene, d->getDesignResolutionSize(), Color4B(0, 0, 0, 255), true);
    return off.savePng(path);
}

}  // namespace eng
