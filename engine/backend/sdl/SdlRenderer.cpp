#include "engine/backend/sdl/SdlRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/backend/sdl/TintedCopies.h"
#include "engine/backend/sdl/TranslucentFill.h"
#include "engine/backend/sdl/TurnedQuads.h"
#include "engine/core/Director.h"
#include "engine/platform/Log.h"
#include "engine/platform/Memory.h"
#include "engine/resource/Texture.h"

namespace eng {

namespace {

const char* const kTag = "SdlRenderer";

// What a Texture's renderer slot points at: its SDL textures, one per SdlRenderer that drew it (the
// window and an offscreen screenshot renderer can both hold one).
struct TextureBinding {
    std::vector<std::pair<SdlRenderer*, SDL_Texture*>> entries;
};

TextureBinding* bindingOf(const Texture* tex) {
    return static_cast<TextureBinding*>(tex->rendererHandle);
}

// Runs when a Texture dies: its SDL textures go with it.
void releaseBinding(Texture& tex) {
    TextureBinding* b = bindingOf(&tex);
    if (!b) return;
    for (auto& [owner, sdlTex] : b->entries) {
        if (sdlTex) SDL_DestroyTexture(sdlTex);
        owner->forget(&tex);
    }
    delete b;
    tex.rendererHandle = nullptr;
}

SDL_BlendMode sdlBlend(BlendMode mode) {
    return mode == BlendMode::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
}

// The format the renderer holds a picture of format `from` in: `from` itself when the renderer takes it,
// else its first 32-bit format with alpha (an opaque 24-bit picture gets alpha 255 and draws as a picture
// with alpha would, faded or not); UNKNOWN when it has neither, and SDL converts as it likes.
uint32_t heldFormat(SDL_Renderer* renderer, const SDL_Surface* surface) {
    SDL_RendererInfo info{};
    if (surface->format->palette || SDL_GetRendererInfo(renderer, &info) != 0) return SDL_PIXELFORMAT_UNKNOWN;
    const uint32_t from = surface->format->format;
    uint32_t to = SDL_PIXELFORMAT_UNKNOWN;
    for (uint32_t i = 0; i < info.num_texture_formats; ++i) {
        const uint32_t f = info.texture_formats[i];
        if (f == from) return from;
        if (to == SDL_PIXELFORMAT_UNKNOWN && !SDL_ISPIXELFORMAT_FOURCC(f) && SDL_BYTESPERPIXEL(f) == 4 &&
            SDL_ISPIXELFORMAT_ALPHA(f)) {
            to = f;
        }
    }
    return to;
}

// A picture whose pixels, given up, are worth handing back to the system at once.
constexpr std::size_t kLargePicture = 1u << 20;

// Rows of a picture handed to SDL at once: a band's buffer stays small (400 KB for the background).
constexpr int kBandRows = 64;

// SDL's software renderer takes a vertex's texel as (int)(u * texture size), in float: a coordinate meant
// for a texel's edge (a sheet frame's corner, x / width) can come out a hair below it and take the texel
// before, so a sprite's pixels would depend on where its frame lies in the sheet. Such a coordinate is
// moved up to the nearest float that gives the whole texel.
float onWholeTexel(float u, int size) {
    const double texel = static_cast<double>(u) * size;
    const double whole = std::round(texel);
    // SDL refuses coordinates past the texture's edge: 1 stays 1 (and gives the whole size).
    if (std::fabs(texel - whole) > 1.0 / 256 || whole >= size) return u;
    for (int i = 0; i < 8 && static_cast<double>(static_cast<int>(u * static_cast<float>(size))) < whole; ++i)
        u = std::nextafter(u, 2.0f);
    return u;
}

// Large enough that a screen of sprites sharing a sheet goes out in one call, small enough to stay in cache.
constexpr std::size_t kMaxBatchVertices = 16384;

}  // namespace

SdlRenderer::SdlRenderer(SDL_Renderer* renderer) : m_renderer(renderer) {
    SDL_RendererInfo info{};
    m_software = SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    // Texture has one process-wide hook; every SdlRenderer installs the same one.
    Texture::setDestructionHook(&releaseBinding);
    m_vertices.reserve(1024);
    m_indices.reserve(1536);
}

SdlRenderer::~SdlRenderer() {
    m_translucentFill.reset();
    m_turned.reset();
    m_tinted.reset();
    dropPartsWhere([](const ResampledPart&) { return true; });
    for (Resampled& r : m_resampled) {
        if (r.texture) SDL_DestroyTexture(r.texture);
    }
    for (Trimmed& t : m_trimmed) {
        if (t.texture) SDL_DestroyTexture(t.texture);
    }
    // The SDL renderer may outlive us, so give back every texture made on it and unhook the Textures.
    for (const Texture* tex : m_bound) {
        TextureBinding* b = bindingOf(tex);
        if (!b) continue;
        auto& e = b->entries;
        for (auto it = e.begin(); it != e.end();) {
            if (it->first == this) {
                if (it->second) SDL_DestroyTexture(it->second);
                it = e.erase(it);
            } else {
                ++it;
            }
        }
    }
}

void SdlRenderer::forget(const Texture* tex) {
    if (m_turned) m_turned->forget(tex);
    if (m_tinted) m_tinted->forget(tex);
    std::erase_if(m_uniformParts, [tex](const UniformPart& p) { return p.tex == tex; });
    dropResampled(tex);
    dropPartsWhere([tex](const ResampledPart& p) { return p.tex == tex; });
    if (m_upload.tex == tex) m_upload = Upload{};  // its SDL texture went with its binding
    dropTrimmed(tex);
    m_bound.erase(tex);
    if (m_modEngineTexture == tex) {
        // Its SDL texture is gone already: nothing to give back.
        m_modTexture = nullptr;
        m_modEngineTexture = nullptr;
        m_modColor = Color4B(255, 255, 255, 255);
        m_modBlend = SDL_BLENDMODE_BLEND;
    }
    if (m_batchTexture == tex) {
        // A texture cannot die between submission and flush while its node holds it, but a caller that
        // drops it mid-frame must not leave a dangling SDL texture in the batch.
        m_vertices.clear();
        m_indices.clear();
        m_batchTexture = nullptr;
        m_batchSdlTexture = nullptr;
    }
}

SDL_Texture* SdlRenderer::textureFor(const Texture* tex) {
    if (!tex) return nullptr;
    std::size_t all = SIZE_MAX;
    if (m_upload.tex == tex) {
        continueUpload(m_upload, all);
        return boundTexture(tex);
    }
    if (TextureBinding* b = bindingOf(tex)) {
        for (auto& [owner, sdlTex] : b->entries)
            if (owner == this) return sdlTex;
    }
    // Drawn before its turn: uploaded whole now, beside the one under way, which is left as it is.
    Upload now;
    if (!startUpload(tex, now)) return nullptr;
    continueUpload(now, all);
    return boundTexture(tex);
}

bool SdlRenderer::prepareTexture(const Texture* tex, std::size_t& budgetBytes) {
    if (!tex) return true;
    if (m_upload.tex != tex) {
        if (TextureBinding* b = bindingOf(tex)) {
            for (auto& entry : b->entries)
                if (entry.first == this) return true;
        }
        // One picture goes up at a time: one asked for out of turn finishes the one under way.
        if (m_upload.tex) {
            std::size_t all = SIZE_MAX;
            continueUpload(m_upload, all);
        }
        if (!startUpload(tex, m_upload)) return true;  // no pixels: nothing to hold
        // Making the texture costs about what filling it does (SDL clears the new pixels): it takes its
        // share of the budget, so a large picture's rows start on the next call.
        const std::size_t made = static_cast<std::size_t>(tex->getPixelsWide()) *
                                 static_cast<std::size_t>(tex->getPixelsHigh()) * 4;
        budgetBytes = budgetBytes > made ? budgetBytes - made : 0;
        if (budgetBytes == 0) return !m_upload.tex;
    }
    return continueUpload(m_upload, budgetBytes);
}

SDL_Texture* SdlRenderer::boundTexture(const Texture* tex) const {
    if (TextureBinding* b = bindingOf(tex)) {
        for (auto& [owner, sdlTex] : b->entries)
            if (owner == this) return sdlTex;
    }
    return nullptr;
}

void SdlRenderer::setBoundTexture(const Texture* tex, SDL_Texture* sdlTex) {
    TextureBinding* b = bindingOf(tex);
    if (!b) {
        b = new TextureBinding();
        const_cast<Texture*>(tex)->rendererHandle = b;
    }
    for (auto& entry : b->entries) {
        if (entry.first == this) {
            entry.second = sdlTex;
            return;
        }
    }
    b->entries.emplace_back(this, sdlTex);
    m_bound.insert(tex);
}

bool SdlRenderer::startUpload(const Texture* tex, Upload& u) {
    SDL_Surface* surface = const_cast<Texture*>(tex)->acquireSurface();
    if (!surface) return false;
    const uint32_t to = heldFormat(m_renderer, surface);
    SDL_Texture* sdlTex =
        to == SDL_PIXELFORMAT_UNKNOWN
            ? SDL_CreateTextureFromSurface(m_renderer, surface)
            : SDL_CreateTexture(m_renderer, to, SDL_TEXTUREACCESS_STATIC, surface->w, surface->h);
    // Bound at once, so a picture that dies half way up takes its SDL texture with it. A picture the
    // renderer cannot take (too large, say) stays bound to null and is not retried every frame.
    setBoundTexture(tex, sdlTex);
    if (!sdlTex) {
        ENG_LOGW(kTag, "cannot create an SDL texture for \"%s\" (%dx%d): %s", tex->getName().c_str(),
                 surface->w, surface->h, SDL_GetError());
        return true;
    }
    u = Upload{tex, sdlTex, to, to == SDL_PIXELFORMAT_UNKNOWN ? surface->h : 0};
    return true;
}

bool SdlRenderer::continueUpload(Upload& u, std::size_t& budgetBytes) {
    if (!u.tex) return true;
    // Another renderer (a screenshot's) may have had the picture give its pixels up meanwhile.
    SDL_Surface* surface = const_cast<Texture*>(u.tex)->acquireSurface();
    auto fail = [this, &u](const char* why) {
        ENG_LOGW(kTag, "cannot upload \"%s\": %s", u.tex->getName().c_str(), why);
        SDL_DestroyTexture(u.texture);
        setBoundTexture(u.tex, nullptr);
        u = Upload{};
        return true;
    };
    if (!surface) return fail("its pixels are gone");
    const bool converts = u.to != surface->format->format;
    const int pitch = surface->w * 4;
    while (u.nextRow < surface->h && budgetBytes > 0) {
        const int rows = std::min(kBandRows, surface->h - u.nextRow);
        const SDL_Rect rect{0, u.nextRow, surface->w, rows};
        const auto* from =
            static_cast<const uint8_t*>(surface->pixels) + static_cast<ptrdiff_t>(u.nextRow) * surface->pitch;
        bool ok;
        if (converts) {
            m_band.resize(static_cast<size_t>(pitch) * kBandRows);
            ok = SDL_ConvertPixels(surface->w, rows, surface->format->format, from, surface->pitch, u.to,
                                   m_band.data(), pitch) == 0 &&
                 SDL_UpdateTexture(u.texture, &rect, m_band.data(), pitch) == 0;
        } else {
            ok = SDL_UpdateTexture(u.texture, &rect, from, surface->pitch) == 0;
        }
        if (!ok) return fail(SDL_GetError());
        u.nextRow += rows;
        const std::size_t spent = static_cast<std::size_t>(pitch) * static_cast<std::size_t>(rows);
        budgetBytes = budgetBytes > spent ? budgetBytes - spent : 0;
    }
    if (u.nextRow < surface->h) return false;
    SDL_SetTextureBlendMode(u.texture, SDL_BLENDMODE_BLEND);
    // Pictures are drawn scaled (exact fit, node scales); smooth them where the renderer can.
    SDL_SetTextureScaleMode(u.texture, m_smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    // The SDL texture holds the pixels now; a picture that can be read from its file again gives its own
    // copy up.
    const std::size_t held = static_cast<std::size_t>(surface->h) * static_cast<std::size_t>(surface->pitch);
    if (m_releasePixels && const_cast<Texture*>(u.tex)->releasePixels() && m_returnFreedMemory &&
        held >= kLargePicture)
        returnFreedMemory();
    u = Upload{};
    if (!m_upload.tex) {
        m_band.clear();
        m_band.shrink_to_fit();
    }
    return true;
}

void SdlRenderer::beginFrame() {
    const Size designSize = m_designSize.width > 0 && m_designSize.height > 0
                                ? m_designSize
                                : Director::getInstance()->getDesignResolutionSize();
    const Color4B clear = m_clear;
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(m_renderer, &w, &h);
    m_output = Size(static_cast<float>(w), static_cast<float>(h));
    if (m_letterbox.width > 0 && m_letterbox.height > 0) {
        const Rect r = letterboxRect(m_letterbox, static_cast<float>(w), static_cast<float>(h));
        const SDL_Rect view{static_cast<int>(std::lround(r.origin.x)),
                            static_cast<int>(std::lround(r.origin.y)),
                            std::max(1, static_cast<int>(std::lround(r.size.width))),
                            std::max(1, static_cast<int>(std::lround(r.size.height)))};
        // The whole output black (a clear ignores the viewport), then the picture's own rectangle.
        SDL_RenderSetViewport(m_renderer, nullptr);
        SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 255);
        SDL_RenderClear(m_renderer);
        SDL_RenderSetViewport(m_renderer, &view);
        m_output = Size(static_cast<float>(view.w), static_cast<float>(view.h));
    }
    m_scaleX = designSize.width > 0 ? m_output.width / designSize.width : 1.0f;
    m_scaleY = designSize.height > 0 ? m_output.height / designSize.height : 1.0f;
    // Trimmed frames and parts of pictures not drawn in the last frame give their resampled pictures back.
    dropTrimmedWhere([](const Trimmed& t) { return !t.used; });
    for (Trimmed& t : m_trimmed) t.used = false;
    dropPartsWhere([](const ResampledPart& p) { return !p.used; });
    for (ResampledPart& p : m_parts) p.used = false;
    if (m_turned) m_turned->beginFrame();
    if (m_tinted) m_tinted->beginFrame();
    ++m_frameNumber;
    pruneResampled();
    m_drawCalls = 0;
    m_turnedDraws = 0;
    m_tintedDraws = 0;
    m_flatFills = 0;
    m_triangles = 0;
    m_copies = 0;
    m_fills = 0;
    m_blend = BlendMode::Alpha;
    SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(m_renderer, clear.r, clear.g, clear.b, clear.a);
    if (m_letterbox.width > 0 && m_letterbox.height > 0) {
        const SDL_Rect all{0, 0, static_cast<int>(m_output.width), static_cast<int>(m_output.height)};
        SDL_RenderFillRect(m_renderer, &all);
    } else {
        SDL_RenderClear(m_renderer);
    }
}

Rect SdlRenderer::letterboxRect(const Size& frame, float areaW, float areaH) {
    if (frame.width <= 0 || frame.height <= 0 || areaW <= 0 || areaH <= 0) return Rect(0, 0, areaW, areaH);
    const float scale = std::min(areaW / frame.width, areaH / frame.height);
    const float w = frame.width * scale, h = frame.height * scale;
    return Rect((areaW - w) / 2, (areaH - h) / 2, w, h);
}

void SdlRenderer::endFrame() {
    flush();
}

void SdlRenderer::setBlendMode(BlendMode mode) {
    m_blend = mode;
}

void SdlRenderer::drawTriangles(const Texture* tex, const Vertex* vertices, int vertexCount,
                                const int* indices, int indexCount) {
    if (!vertices || vertexCount <= 0 || !indices || indexCount < 3) return;
    SDL_Texture* sdlTex = nullptr;
    if (tex) {
        sdlTex = textureFor(tex);
        // A texture without pixels draws nothing rather than a white shape in its place.
        if (!sdlTex) return;
    }
    if (m_software && m_quadCopies && indexCount % 6 == 0 &&
        copyQuads(tex, sdlTex, vertices, vertexCount, indices, indexCount))
        return;
    addGeometry(tex, sdlTex, vertices, vertexCount, indices, indexCount);
}

// A call of several quads (a nine-slice panel's patches, a page's boxes and words) is copied (filled,
// without a texture) quad by quad: each run of six indices that makes a plain rectangle of four vertices
// is copied, any other drawn as geometry, in their order.
bool SdlRenderer::copyQuads(const Texture* tex, SDL_Texture* sdlTex, const Vertex* vertices, int vertexCount,
                            const int* indices, int indexCount) {
    auto plain = [&](const Vertex* v, const int* idx) {
        return tex ? copyQuad(tex, sdlTex, v, idx) : fillQuad(v, idx);
    };
    if (vertexCount == 4 && indexCount == 6) return plain(vertices, indices);
    for (int i = 0; i < indexCount; ++i) {
        if (indices[i] < 0 || indices[i] >= vertexCount) return false;  // the geometry path logs it
    }
    for (int q = 0; q < indexCount; q += 6) {
        Vertex local[4];
        int localIndex[6];
        int globalOf[4];
        int used = 0;
        bool fits = true;
        for (int k = 0; k < 6 && fits; ++k) {
            const int g = indices[q + k];
            int l = 0;
            while (l < used && globalOf[l] != g) ++l;
            if (l == used) {
                if (used == 4) {
                    fits = false;
                    break;
                }
                globalOf[used] = g;
                local[used++] = vertices[g];
            }
            localIndex[k] = l;
        }
        if (!fits || used != 4) {
            addGeometry(tex, sdlTex, vertices, vertexCount, indices + q, 6);
        } else if (!plain(local, localIndex)) {
            addGeometry(tex, sdlTex, local, 4, localIndex, 6);
        }
    }
    return true;
}

void SdlRenderer::addGeometry(const Texture* tex, SDL_Texture* sdlTex, const Vertex* vertices,
                              int vertexCount, const int* indices, int indexCount) {
    if (m_turned && sdlTex && vertexCount == 4 && indexCount == 6 && m_blend == BlendMode::Alpha &&
        drawTurned(tex, sdlTex, vertices, indices))
        return;
    if (sdlTex != m_batchSdlTexture || m_blend != m_batchBlend ||
        m_vertices.size() + static_cast<std::size_t>(vertexCount) > kMaxBatchVertices) {
        flush();
        m_batchTexture = tex;
        m_batchSdlTexture = sdlTex;
        m_batchBlend = m_blend;
    }
    const int base = static_cast<int>(m_vertices.size());
    const float outH = m_output.height;
    int texW = 0, texH = 0;
    if (m_software && sdlTex) SDL_QueryTexture(sdlTex, nullptr, nullptr, &texW, &texH);
    for (int i = 0; i < vertexCount; ++i) {
        const Vertex& v = vertices[i];
        SDL_Vertex s;
        s.position.x = v.position.x * m_scaleX;
        s.position.y = outH - v.position.y * m_scaleY;
        s.color = SDL_Color{v.color.r, v.color.g, v.color.b, v.color.a};
        s.tex_coord.x = texW > 0 ? onWholeTexel(v.texCoord.x, texW) : v.texCoord.x;
        s.tex_coord.y = texH > 0 ? onWholeTexel(v.texCoord.y, texH) : v.texCoord.y;
        m_vertices.push_back(s);
    }
    const int usable = indexCount - indexCount % 3;
    for (int i = 0; i < usable; ++i) {
        const int idx = indices[i];
        // An index outside the submitted vertices would read another node's vertex; drop the whole call.
        if (idx < 0 || idx >= vertexCount) {
            m_vertices.resize(static_cast<std::size_t>(base));
            m_indices.resize(m_indices.size() - static_cast<std::size_t>(i));
            logOnce(LogLevel::Warn, kTag, "bad-index", "triangle index %d out of range 0..%d, call dropped",
                    idx, vertexCount - 1);
            return;
        }
        m_indices.push_back(base + idx);
    }
    if (m_software) {
        const std::size_t first = m_indices.size() - static_cast<std::size_t>(usable);
        if (sdlTex) splitWideForSoftware(first, sdlTex);
        unTransposeForSoftware(first);
    }
}

bool SdlRenderer::drawTurned(const Texture* tex, SDL_Texture* sdlTex, const Vertex* vertices,
                             const int* indices) {
    int texW = 0, texH = 0;
    if (SDL_QueryTexture(sdlTex, nullptr, nullptr, &texW, &texH) != 0) return false;
    // The vertices exactly as the geometry path hands them to SDL.
    SDL_Vertex v[4];
    for (int i = 0; i < 4; ++i) {
        const Vertex& from = vertices[i];
        v[i].position.x = from.position.x * m_scaleX;
        v[i].position.y = m_output.height - from.position.y * m_scaleY;
        v[i].color = SDL_Color{from.color.r, from.color.g, from.color.b, from.color.a};
        v[i].tex_coord.x = onWholeTexel(from.texCoord.x, texW);
        v[i].tex_coord.y = onWholeTexel(from.texCoord.y, texH);
    }
    const bool drawn = m_turned->draw(tex, sdlTex, v, indices, [this] {
        flush();  // what came before is drawn first
        restoreModulatedTexture();
    });
    if (!drawn) return false;
    ++m_drawCalls;
    ++m_turnedDraws;
    m_triangles += 2;
    return true;
}

// SDL's software rasteriser interpolates a texture coordinate as a texel coordinate times the triangle's
// doubled area in half pixels, in a 32-bit int. A textured triangle of a large picture drawn large (the
// roll's 1520-texel rectangle, the background) overflows it, and the part of the picture beyond the
// quad's diagonal is drawn shifted. Such triangles are cut into quarters at their edges' midpoints until
// each is safe; the mapping is affine, so the pieces draw exactly the same picture.
void SdlRenderer::splitWideForSoftware(std::size_t firstIndex, SDL_Texture* sdlTex) {
    constexpr double kSafe = 1 << 29;  // well below 2^31
    int texW = 0, texH = 0;
    SDL_QueryTexture(sdlTex, nullptr, nullptr, &texW, &texH);
    const double tw = texW, th = texH;
    auto risky = [&](int a, int b, int c) {
        const SDL_Vertex &p = m_vertices[static_cast<std::size_t>(a)],
                         &q = m_vertices[static_cast<std::size_t>(b)],
                         &r = m_vertices[static_cast<std::size_t>(c)];
        const double cross =
            std::fabs((double(q.position.x) - p.position.x) * (double(r.position.y) - p.position.y) -
                      (double(r.position.x) - p.position.x) * (double(q.position.y) - p.position.y));
        double texel = 0;
        for (const SDL_Vertex* v : {&p, &q, &r})
            texel = std::max({texel, std::fabs(v->tex_coord.x * tw), std::fabs(v->tex_coord.y * th)});
        // Half-pixel units: the doubled area grows fourfold.
        return 4 * cross * texel >= kSafe;
    };
    bool any = false;
    for (std::size_t i = firstIndex; i + 2 < m_indices.size() && !any; i += 3)
        any = risky(m_indices[i], m_indices[i + 1], m_indices[i + 2]);
    if (!any) return;

    std::vector<int> work(m_indices.begin() + static_cast<std::ptrdiff_t>(firstIndex), m_indices.end());
    m_indices.resize(firstIndex);
    auto midpoint = [this](int a, int b) {
        const SDL_Vertex u = m_vertices[static_cast<std::size_t>(a)],
                         v = m_vertices[static_cast<std::size_t>(b)];
        SDL_Vertex m;
        m.position = {(u.position.x + v.position.x) / 2, (u.position.y + v.position.y) / 2};
        m.color = SDL_Color{static_cast<Uint8>((u.color.r + v.color.r + 1) / 2),
                            static_cast<Uint8>((u.color.g + v.color.g + 1) / 2),
                            static_cast<Uint8>((u.color.b + v.color.b + 1) / 2),
                            static_cast<Uint8>((u.color.a + v.color.a + 1) / 2)};
        m.tex_coord = {(u.tex_coord.x + v.tex_coord.x) / 2, (u.tex_coord.y + v.tex_coord.y) / 2};
        m_vertices.push_back(m);
        return static_cast<int>(m_vertices.size() - 1);
    };
    // In order, so overlapping triangles of one call still blend in the order they came.
    std::function<void(int, int, int)> emit = [&](int a, int b, int c) {
        if (!risky(a, b, c)) {
            m_indices.insert(m_indices.end(), {a, b, c});
            return;
        }
        const int ab = midpoint(a, b), bc = midpoint(b, c), ca = midpoint(c, a);
        emit(a, ab, ca);
        emit(ab, b, bc);
        emit(ca, bc, c);
        emit(ab, bc, ca);
    };
    for (std::size_t i = 0; i + 2 < work.size(); i += 3) emit(work[i], work[i + 1], work[i + 2]);
}

// SDL's software renderer turns two triangles that form an axis-aligned rectangle into a plain blit, which
// handles flips but not texture coordinates turned by 90° (a sprite rotated by 90° or 270°, a rotated frame
// of a sheet): it would draw the picture unturned. Moving one corner by a thousandth of a pixel keeps such
// quads on the triangle path, which maps them correctly.
void SdlRenderer::unTransposeForSoftware(std::size_t firstIndex) {
    for (std::size_t i = firstIndex; i + 2 < m_indices.size(); i += 3) {
        SDL_Vertex& p0 = m_vertices[static_cast<std::size_t>(m_indices[i])];
        const SDL_Vertex& p1 = m_vertices[static_cast<std::size_t>(m_indices[i + 1])];
        const SDL_Vertex& p2 = m_vertices[static_cast<std::size_t>(m_indices[i + 2])];
        const float x1 = p1.position.x - p0.position.x, y1 = p1.position.y - p0.position.y;
        const float x2 = p2.position.x - p0.position.x, y2 = p2.position.y - p0.position.y;
        const float det = x1 * y2 - x2 * y1;
        if (det == 0) continue;
        const float u1 = p1.tex_coord.x - p0.tex_coord.x, u2 = p2.tex_coord.x - p0.tex_coord.x;
        const float v1 = p1.tex_coord.y - p0.tex_coord.y, v2 = p2.tex_coord.y - p0.tex_coord.y;
        const float dudx = (u1 * y2 - u2 * y1) / det, dudy = (x1 * u2 - x2 * u1) / det;
        const float dvdx = (v1 * y2 - v2 * y1) / det, dvdy = (x1 * v2 - x2 * v1) / det;
        const bool transposed =
            std::fabs(dudx) <= 1e-6f * std::fabs(dudy) && std::fabs(dvdy) <= 1e-6f * std::fabs(dvdx);
        if (transposed) p0.position.x += 1.0f / 1024;
    }
}

namespace {
// Transforms leave rounding noise far below a pixel.
constexpr float kCornerEps = 1.0f / 64;

// SDL's software renderer truncates a copy's or a fill's destination, its corner and its size each on
// their own: two quads that share an edge at x = 10.6 (one 20.7 wide from -10.1, one from 10.6) end at
// pixel 9 and start at pixel 10, or leave pixel 10 out altogether, so a panel's patches showed a line
// between them. Every edge goes to the pixel boundary nearest to it, as the rasteriser covers the
// pixels whose centres a triangle holds: quads that share an edge share its boundary and meet exactly,
// and a copy covers the pixels its triangles would.
SDL_FRect onPixelEdges(float x0, float y0, float x1, float y1) {
    const float l = std::floor(x0 + 0.5f), t = std::floor(y0 + 0.5f);
    const float r = std::floor(x1 + 0.5f), b = std::floor(y1 + 0.5f);
    return SDL_FRect{l, t, r - l, b - t};
}

// Whether the two triangles of `indices` (into four corners at px, py, in output pixels, y down) are the
// two halves of an axis-aligned rectangle, and its extent.
bool plainRectangle(const float px[4], const float py[4], const int* indices, float& x0, float& y0, float& x1,
                    float& y1) {
    for (int i = 0; i < 6; ++i) {
        if (indices[i] < 0 || indices[i] > 3) return false;
    }
    // Together they use all four corners, and the two corners they share are opposite.
    int uses[4] = {0, 0, 0, 0};
    for (int i = 0; i < 6; ++i) ++uses[indices[i]];
    int shared[2], n = 0;
    for (int i = 0; i < 4; ++i) {
        if (uses[i] == 0 || uses[i] > 2) return false;
        if (uses[i] == 2) shared[n++] = i;
    }
    if (n != 2) return false;
    x0 = std::min({px[0], px[1], px[2], px[3]}), x1 = std::max({px[0], px[1], px[2], px[3]});
    y0 = std::min({py[0], py[1], py[2], py[3]}), y1 = std::max({py[0], py[1], py[2], py[3]});
    for (int i = 0; i < 4; ++i) {
        const bool left = std::fabs(px[i] - x0) <= kCornerEps, right = std::fabs(px[i] - x1) <= kCornerEps;
        const bool top = std::fabs(py[i] - y0) <= kCornerEps, bottom = std::fabs(py[i] - y1) <= kCornerEps;
        if (left == right || top == bottom) return false;  // skewed, rotated or degenerate
    }
    const int sa = shared[0], sb = shared[1];
    return std::fabs(px[sa] - px[sb]) > kCornerEps && std::fabs(py[sa] - py[sb]) > kCornerEps;
}
}  // namespace

bool SdlRenderer::plainQuad(const Vertex* v, const int* indices, float px[4], float py[4], float& x0,
                            float& y0, float& x1, float& y1) const {
    for (int i = 0; i < 4; ++i) {
        px[i] = v[i].position.x * m_scaleX;
        py[i] = m_output.height - v[i].position.y * m_scaleY;
        if (!(v[i].color == v[0].color)) return false;
    }
    return plainRectangle(px, py, indices, x0, y0, x1, y1);
}

bool SdlRenderer::fillQuad(const Vertex* v, const int* indices) {
    float px[4], py[4], x0, y0, x1, y1;
    if (!plainQuad(v, indices, px, py, x0, y0, x1, y1)) return false;
    flush();  // what came before is drawn first
    restoreModulatedTexture();
    const Color4B& c = v[0].color;
    // Opaque and blended normally: the fill replaces what is under it.
    SDL_SetRenderDrawBlendMode(
        m_renderer, c.a == 255 && m_blend == BlendMode::Alpha ? SDL_BLENDMODE_NONE : sdlBlend(m_blend));
    SDL_SetRenderDrawColor(m_renderer, c.r, c.g, c.b, c.a);
    const SDL_FRect rect = onPixelEdges(x0, y0, x1, y1);
    if (rect.w <= 0 || rect.h <= 0) return true;  // no pixel centre inside: nothing to draw
    // A large translucent fill goes through the fast blitter, on the whole pixels the rectangle covers.
    if (m_translucentFill && c.a < 255 && m_blend == BlendMode::Alpha &&
        rect.w * rect.h >= kTranslucentCopyMinPixels) {
        const SDL_Rect whole{static_cast<int>(rect.x), static_cast<int>(rect.y), static_cast<int>(rect.w),
                             static_cast<int>(rect.h)};
        if (m_translucentFill->draw(whole, c)) {
            ++m_drawCalls;
            ++m_fills;
            m_triangles += 2;
            return true;
        }
    }
    if (SDL_RenderFillRectF(m_renderer, &rect) != 0)
        logOnce(LogLevel::Warn, kTag, "fill", "SDL_RenderFillRect failed: %s", SDL_GetError());
    ++m_drawCalls;
    ++m_fills;
    m_triangles += 2;
    return true;
}

bool SdlRenderer::copyQuad(const Texture* tex, SDL_Texture* sdlTex, const Vertex* v, const int* indices) {
    constexpr float kEps = kCornerEps;
    float px[4], py[4], x0, y0, x1, y1;
    if (!plainQuad(v, indices, px, py, x0, y0, x1, y1)) return false;
    float uAtX0 = 0, uAtX1 = 0, vAtY0 = 0, vAtY1 = 0;
    for (int i = 0; i < 4; ++i) {
        const bool left = std::fabs(px[i] - x0) <= kEps, top = std::fabs(py[i] - y0) <= kEps;
        (left ? uAtX0 : uAtX1) = v[i].texCoord.x;
        (top ? vAtY0 : vAtY1) = v[i].texCoord.y;
    }
    // The texture coordinate must follow x alone and v follow y alone (no turned frame).
    for (int i = 0; i < 4; ++i) {
        const bool left = std::fabs(px[i] - x0) <= kEps, top = std::fabs(py[i] - y0) <= kEps;
        if (std::fabs(v[i].texCoord.x - (left ? uAtX0 : uAtX1)) > 1e-6f ||
            std::fabs(v[i].texCoord.y - (top ? vAtY0 : vAtY1)) > 1e-6f)
            return false;
    }
    // The source must be whole texels: a copy takes an integer rectangle.
    const float tw = static_cast<float>(tex->getPixelsWide()), th = static_cast<float>(tex->getPixelsHigh());
    const float su0 = std::min(uAtX0, uAtX1) * tw, su1 = std::max(uAtX0, uAtX1) * tw;
    const float sv0 = std::min(vAtY0, vAtY1) * th, sv1 = std::max(vAtY0, vAtY1) * th;
    for (float s : {su0, su1, sv0, sv1}) {
        if (std::fabs(s - std::round(s)) > 0.01f) return false;
    }
    const SDL_Rect src{static_cast<int>(std::round(su0)), static_cast<int>(std::round(sv0)),
                       static_cast<int>(std::round(su1 - su0)), static_cast<int>(std::round(sv1 - sv0))};
    if (src.w <= 0 || src.h <= 0) return false;

    const SDL_FRect dst = onPixelEdges(x0, y0, x1, y1);
    if (dst.w <= 0 || dst.h <= 0) return true;  // no pixel centre inside: nothing to draw
    // Wholly outside the output (a screen about to slide in): nothing to draw, nor to resample for it.
    if (dst.x >= m_output.width || dst.y >= m_output.height || dst.x + dst.w <= 0 || dst.y + dst.h <= 0)
        return true;
    flush();  // what came before is drawn first
    Color4B flat;
    // Only parts stretched well beyond their texels are looked at: a panel's middle, not a sprite.
    const float stretched = dst.w * dst.h / static_cast<float>(src.w * src.h);
    if (m_tinted && m_blend == BlendMode::Alpha && dst.w * dst.h >= kTranslucentCopyMinPixels &&
        stretched >= 4 && uniformPart(tex, sdlTex, src, flat)) {
        // Tinted as SDL's blitter tints; opaque, it replaces what is under it, as the copy would.
        const Color4B& c = v[0].color;
        const Color4B t(static_cast<uint8_t>(flat.r * c.r / 255), static_cast<uint8_t>(flat.g * c.g / 255),
                        static_cast<uint8_t>(flat.b * c.b / 255), static_cast<uint8_t>(flat.a * c.a / 255));
        if (t.a == 255) {
            restoreModulatedTexture();
            SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_NONE);
            SDL_SetRenderDrawColor(m_renderer, t.r, t.g, t.b, 255);
            if (SDL_RenderFillRectF(m_renderer, &dst) != 0)
                logOnce(LogLevel::Warn, kTag, "fill", "SDL_RenderFillRect failed: %s", SDL_GetError());
            ++m_drawCalls;
            ++m_fills;
            ++m_flatFills;
            m_triangles += 2;
            return true;
        }
    }
    const int flip = (uAtX0 > uAtX1 ? SDL_FLIP_HORIZONTAL : 0) | (vAtY0 > vAtY1 ? SDL_FLIP_VERTICAL : 0);
    SDL_Rect from = src;
    if (SDL_Texture* resampled = flip ? nullptr : resampledFor(tex, sdlTex, src, dst)) {
        sdlTex = resampled;
        from = SDL_Rect{0, 0, static_cast<int>(dst.w), static_cast<int>(dst.h)};
    }
    copyRect(tex, sdlTex, from, dst, flip, v[0].color);
    return true;
}

void SdlRenderer::copyRect(const Texture* tex, SDL_Texture* sdlTex, const SDL_Rect& from,
                           const SDL_FRect& dst, int flip, const Color4B& c) {
    // An opaque picture drawn at full opacity replaces what is under it: no blending to compute.
    const bool replaces = tex->isOpaque() && c.a == 255 && m_blend == BlendMode::Alpha;
    const SDL_BlendMode blend = replaces ? SDL_BLENDMODE_NONE : sdlBlend(m_blend);
    const bool oneToOne = static_cast<int>(dst.w) == from.w && static_cast<int>(dst.h) == from.h;
    if (m_tinted && !flip && oneToOne && blend == SDL_BLENDMODE_BLEND &&
        !(c == Color4B(255, 255, 255, 255))) {
        if (sdlTex == m_modTexture) restoreModulatedTexture();
        if (SDL_Texture* tinted = m_tinted->tinted(tex, sdlTex, from, c)) {
            const SDL_Rect all{0, 0, from.w, from.h};
            if (SDL_RenderCopyF(m_renderer, tinted, &all, &dst) != 0)
                logOnce(LogLevel::Warn, kTag, "copy", "SDL_RenderCopy failed: %s", SDL_GetError());
            ++m_drawCalls;
            ++m_copies;
            ++m_tintedDraws;
            m_triangles += 2;
            return;
        }
    }
    if (sdlTex != m_modTexture) {
        restoreModulatedTexture();
        m_modTexture = sdlTex;
        m_modEngineTexture = tex;
    }
    if (!(c == m_modColor)) {
        SDL_SetTextureColorMod(sdlTex, c.r, c.g, c.b);
        SDL_SetTextureAlphaMod(sdlTex, c.a);
        m_modColor = c;
    }
    if (blend != m_modBlend) {
        SDL_SetTextureBlendMode(sdlTex, blend);
        m_modBlend = blend;
    }
    const int rc = flip ? SDL_RenderCopyExF(m_renderer, sdlTex, &from, &dst, 0, nullptr,
                                            static_cast<SDL_RendererFlip>(flip))
                        : SDL_RenderCopyF(m_renderer, sdlTex, &from, &dst);
    if (rc != 0) logOnce(LogLevel::Warn, kTag, "copy", "SDL_RenderCopy failed: %s", SDL_GetError());
    ++m_drawCalls;
    ++m_copies;
    m_triangles += 2;
}

void SdlRenderer::drawTrimmedQuad(const Texture* tex, const Vertex* whole, const Vertex* part,
                                  const Rect& regionPx) {
    static const int kQuad[6] = {0, 1, 2, 0, 2, 3};
    SDL_Texture* sdlTex = tex && m_software ? textureFor(tex) : nullptr;
    if (!sdlTex) {
        drawTriangles(tex, part, 4, kQuad, 6);
        return;
    }
    const float tw = static_cast<float>(tex->getPixelsWide()), th = static_cast<float>(tex->getPixelsHigh());
    const SDL_Rect region{static_cast<int>(regionPx.origin.x), static_cast<int>(regionPx.origin.y),
                          static_cast<int>(regionPx.size.width), static_cast<int>(regionPx.size.height)};
    float px[4], py[4], x0, y0, x1, y1;
    if (!m_quadCopies || !plainQuad(whole, kQuad, px, py, x0, y0, x1, y1)) {
        // Turned or skewed: SDL's triangle rasteriser picks each pixel's texel from the triangle's
        // corners, so the whole picture's corners must be the ones it interpolates between.
        drawTrimmedGeometry(tex, sdlTex, whole, part, region);
        return;
    }
    // The whole picture's rectangle in the texture: its texture coordinates must follow x and y alone
    // (not a turned frame) and be whole texels around the whole-texel region. A flip is the copy's.
    float uAtX0 = 0, uAtX1 = 0, vAtY0 = 0, vAtY1 = 0;
    for (int i = 0; i < 4; ++i) {
        const bool left = std::fabs(px[i] - x0) <= kCornerEps, top = std::fabs(py[i] - y0) <= kCornerEps;
        (left ? uAtX0 : uAtX1) = whole[i].texCoord.x * tw;
        (top ? vAtY0 : vAtY1) = whole[i].texCoord.y * th;
    }
    bool ok = true;
    for (int i = 0; i < 4; ++i) {
        const bool left = std::fabs(px[i] - x0) <= kCornerEps, top = std::fabs(py[i] - y0) <= kCornerEps;
        ok = ok && std::fabs(whole[i].texCoord.x * tw - (left ? uAtX0 : uAtX1)) <= 0.01f &&
             std::fabs(whole[i].texCoord.y * th - (top ? vAtY0 : vAtY1)) <= 0.01f;
    }
    const float su0 = std::min(uAtX0, uAtX1), su1 = std::max(uAtX0, uAtX1);
    const float sv0 = std::min(vAtY0, vAtY1), sv1 = std::max(vAtY0, vAtY1);
    const int flip = (uAtX0 > uAtX1 ? SDL_FLIP_HORIZONTAL : 0) | (vAtY0 > vAtY1 ? SDL_FLIP_VERTICAL : 0);
    ok = ok && su0 < su1 && sv0 < sv1;
    for (float s : {su0, su1, sv0, sv1}) ok = ok && std::fabs(s - std::round(s)) <= 0.01f;
    const SDL_Rect all{static_cast<int>(std::round(su0)), static_cast<int>(std::round(sv0)),
                       static_cast<int>(std::round(su1 - su0)), static_cast<int>(std::round(sv1 - sv0))};
    ok = ok && region.x >= all.x && region.y >= all.y && region.x + region.w <= all.x + all.w &&
         region.y + region.h <= all.y + all.h;
    if (!ok) {
        // A turned frame or sprite (90° steps): SDL draws it as triangles.
        drawTrimmedGeometry(tex, sdlTex, whole, part, region);
        return;
    }
    // The whole picture goes where an untrimmed copy would, on the pixel edges nearest to its own.
    // Unflipped, it is kept resampled to that size and copied 1:1; a flipped copy is SDL's own scaled flip
    // of the whole picture.
    const SDL_FRect dst = onPixelEdges(x0, y0, x1, y1);
    const int w = static_cast<int>(dst.w), h = static_cast<int>(dst.h);
    if (w <= 0 || h <= 0) return;  // no pixel centre inside: nothing to draw
    SDL_Texture* picture = trimmedFor(tex, sdlTex, region, all, flip ? 0 : w, flip ? 0 : h);
    if (!picture) {
        drawTriangles(tex, part, 4, kQuad, 6);
        return;
    }
    flush();  // what came before is drawn first
    const SDL_Rect from = flip ? SDL_Rect{0, 0, all.w, all.h} : SDL_Rect{0, 0, w, h};
    copyRect(tex, picture, from, dst, flip, whole[0].color);
}

void SdlRenderer::drawTrimmedGeometry(const Texture* tex, SDL_Texture* sdlTex, const Vertex* whole,
                                      const Vertex* part, const SDL_Rect& region) {
    static const int kQuad[6] = {0, 1, 2, 0, 2, 3};
    // The whole picture's rectangle in the texture, from two opposite corners (any turn of the frame).
    const double tw = tex->getPixelsWide(), th = tex->getPixelsHigh();
    double ux[4], vy[4];
    // Texel corners, as the whole texels they stand for.
    auto snap = [](double t) { return std::fabs(t - std::round(t)) <= 1.0 / 256 ? std::round(t) : t; };
    for (int i = 0; i < 4; ++i)
        ux[i] = snap(whole[i].texCoord.x * tw), vy[i] = snap(whole[i].texCoord.y * th);
    const double left = std::round(std::min({ux[0], ux[1], ux[2], ux[3]}));
    const double top = std::round(std::min({vy[0], vy[1], vy[2], vy[3]}));
    const double right = std::round(std::max({ux[0], ux[1], ux[2], ux[3]}));
    const double bottom = std::round(std::max({vy[0], vy[1], vy[2], vy[3]}));
    const SDL_Rect all{static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
                       static_cast<int>(bottom - top)};
    const bool inside = all.w > 0 && all.h > 0 && region.x >= all.x && region.y >= all.y &&
                        region.x + region.w <= all.x + all.w && region.y + region.h <= all.y + all.h;
    SDL_Texture* picture = inside ? trimmedFor(tex, sdlTex, region, all, 0, 0) : nullptr;
    if (!picture) {
        addGeometry(tex, sdlTex, part, 4, kQuad, 6);
        return;
    }
    Vertex v[4];
    for (int i = 0; i < 4; ++i) {
        v[i] = whole[i];
        v[i].texCoord =
            Vec2(static_cast<float>((ux[i] - left) / all.w), static_cast<float>((vy[i] - top) / all.h));
    }
    addGeometry(tex, picture, v, 4, kQuad, 6);
}

SDL_Texture* SdlRenderer::trimmedFor(const Texture* tex, SDL_Texture* sdlTex, const SDL_Rect& region,
                                     const SDL_Rect& whole, int w, int h) {
    auto same = [](const SDL_Rect& a, const SDL_Rect& b) {
        return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
    };
    for (Trimmed& t : m_trimmed) {
        if (t.tex == tex && t.w == w && t.h == h && same(t.region, region) && same(t.whole, whole)) {
            t.used = true;
            return t.texture;
        }
    }
    if (m_modTexture == sdlTex) restoreModulatedTexture();
    // In the frame's own pixel format, so the copy to the screen blends exactly as the untrimmed
    // frame's scaled copy did (SDL resamples into that format before blending).
    Uint32 format = SDL_PIXELFORMAT_ARGB8888;
    if (SDL_QueryTexture(sdlTex, &format, nullptr, nullptr, nullptr) != 0) return nullptr;
    // The whole picture: transparent, with the region's texels copied 1:1 where they belong. Then that,
    // filtered onto the destination's size as a copy of the untrimmed frame would be. No blending, no
    // tint: those come with the copy to the screen.
    SDL_Texture* picture = SDL_CreateTexture(m_renderer, format, SDL_TEXTUREACCESS_TARGET, whole.w, whole.h);
    // w × h zero: the whole picture itself is what is kept (for geometry).
    const bool resample = w > 0 && h > 0;
    SDL_Texture* out =
        resample ? SDL_CreateTexture(m_renderer, format, SDL_TEXTUREACCESS_TARGET, w, h) : nullptr;
    SDL_Texture* target = SDL_GetRenderTarget(m_renderer);
    SDL_Rect viewport, clip;
    SDL_RenderGetViewport(m_renderer, &viewport);
    SDL_RenderGetClipRect(m_renderer, &clip);
    const bool clipped = SDL_RenderIsClipEnabled(m_renderer);
    bool drawn = picture && (out || !resample);
    if (drawn) {
        const SDL_Rect at{region.x - whole.x, region.y - whole.y, region.w, region.h};
        drawn = SDL_SetRenderTarget(m_renderer, picture) == 0 &&
                SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_NONE) == 0 &&
                SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 0) == 0 && SDL_RenderClear(m_renderer) == 0;
        SDL_SetTextureBlendMode(sdlTex, SDL_BLENDMODE_NONE);
        drawn = drawn && SDL_RenderCopy(m_renderer, sdlTex, &region, &at) == 0;
        SDL_SetTextureBlendMode(sdlTex, SDL_BLENDMODE_BLEND);
        if (out) {
            SDL_SetTextureBlendMode(picture, SDL_BLENDMODE_NONE);
            SDL_SetTextureScaleMode(picture, m_smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
            drawn = drawn && SDL_SetRenderTarget(m_renderer, out) == 0 &&
                    SDL_RenderCopy(m_renderer, picture, nullptr, nullptr) == 0;
        }
    }
    SDL_SetRenderTarget(m_renderer, target);
    SDL_RenderSetViewport(m_renderer, &viewport);
    SDL_RenderSetClipRect(m_renderer, clipped ? &clip : nullptr);
    if (!resample && drawn) {
        SDL_SetTextureBlendMode(picture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(picture, m_smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
        m_trimmed.push_back(Trimmed{tex, region, whole, 0, 0, picture, true});
        return picture;
    }
    if (picture) SDL_DestroyTexture(picture);
    if (!drawn) {
        if (out) SDL_DestroyTexture(out);
        logOnce(LogLevel::Warn, kTag, "trimmed", "cannot resample a trimmed frame: %s", SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureBlendMode(out, SDL_BLENDMODE_BLEND);
    m_trimmed.push_back(Trimmed{tex, region, whole, w, h, out, true});
    return out;
}

void SdlRenderer::dropTrimmed(const Texture* tex) {
    dropTrimmedWhere([tex](const Trimmed& t) { return t.tex == tex; });
}

void SdlRenderer::dropTrimmedWhere(const std::function<bool(const Trimmed&)>& drop) {
    std::erase_if(m_trimmed, [&](const Trimmed& t) {
        if (!drop(t)) return false;
        if (t.texture) {
            forgetPixelsOf(t.texture);
            if (m_modTexture == t.texture) restoreModulatedTexture();
            SDL_DestroyTexture(t.texture);
        }
        return true;
    });
}

// Geometry takes its colour from the vertices: a texture a copy tinted must not tint it.
void SdlRenderer::setOutputFormat(Uint32 format) {
    m_translucentFill.reset();
    m_turned.reset();
    m_tinted.reset();
    if (!m_software || format == SDL_PIXELFORMAT_UNKNOWN) return;
    m_turned = std::make_unique<TurnedQuads>(m_renderer);
    m_tinted = std::make_unique<TintedCopies>(m_renderer);
    SDL_PixelFormat* f = SDL_AllocFormat(format);
    const bool ownAlpha = !f || f->Amask != 0;
    SDL_FreeFormat(f);
    if (!ownAlpha) m_translucentFill = std::make_unique<TranslucentFill>(m_renderer, format);
}

void SdlRenderer::forgetPixelsOf(SDL_Texture* sdlTex) {
    if (m_turned) m_turned->forget(sdlTex);
    if (m_tinted) m_tinted->forget(sdlTex);
    std::erase_if(m_uniformParts, [sdlTex](const UniformPart& p) { return p.sdlTex == sdlTex; });
}

void SdlRenderer::restoreModulatedTexture() {
    if (!m_modTexture) return;
    if (!(m_modColor == Color4B(255, 255, 255, 255))) {
        SDL_SetTextureColorMod(m_modTexture, 255, 255, 255);
        SDL_SetTextureAlphaMod(m_modTexture, 255);
    }
    if (m_modBlend != SDL_BLENDMODE_BLEND) SDL_SetTextureBlendMode(m_modTexture, SDL_BLENDMODE_BLEND);
    m_modTexture = nullptr;
    m_modEngineTexture = nullptr;
    m_modColor = Color4B(255, 255, 255, 255);
    m_modBlend = SDL_BLENDMODE_BLEND;
}

void SdlRenderer::flush() {
    if (m_indices.empty()) {
        m_vertices.clear();
        return;
    }
    if (m_batchSdlTexture && m_batchSdlTexture == m_modTexture) restoreModulatedTexture();
    if (m_batchSdlTexture) {
        SDL_SetTextureBlendMode(m_batchSdlTexture, sdlBlend(m_batchBlend));
    } else {
        SDL_SetRenderDrawBlendMode(m_renderer, sdlBlend(m_batchBlend));
    }
    if (SDL_RenderGeometry(m_renderer, m_batchSdlTexture, m_vertices.data(),
                           static_cast<int>(m_vertices.size()), m_indices.data(),
                           static_cast<int>(m_indices.size())) != 0) {
        logOnce(LogLevel::Warn, kTag, "geometry", "SDL_RenderGeometry failed: %s", SDL_GetError());
    }
    ++m_drawCalls;
    m_triangles += static_cast<int>(m_indices.size() / 3);
    m_vertices.clear();
    m_indices.clear();
}

bool SdlRenderer::prepareScaled(const Texture* tex, const Rect& designRect) {
    if (!m_software || !tex || !m_smooth || m_output.width <= 0) return true;
    if (m_upload.tex == tex) return false;
    bool made = false;
    if (TextureBinding* b = bindingOf(tex)) {
        for (auto& entry : b->entries) made = made || entry.first == this;
    }
    if (!made) return false;  // its copy comes first
    SDL_Texture* sdlTex = boundTexture(tex);
    if (!sdlTex) return true;  // the renderer cannot take it: nothing to hold
    // The pixels a copy over the rectangle covers, as copyQuad puts it on them.
    const float x0 = designRect.origin.x * m_scaleX,
                x1 = (designRect.origin.x + designRect.size.width) * m_scaleX;
    const float y0 = m_output.height - (designRect.origin.y + designRect.size.height) * m_scaleY;
    const float y1 = m_output.height - designRect.origin.y * m_scaleY;
    const SDL_FRect dst = onPixelEdges(x0, y0, x1, y1);
    const int w = static_cast<int>(dst.w), h = static_cast<int>(dst.h);
    if (w <= 0 || h <= 0 || (w == tex->getPixelsWide() && h == tex->getPixelsHigh())) return true;
    // Held for the frames before it shows (a screen sliding in is wholly outside the output on its
    // first frame): a size prepared and not drawn yet is not pruned as one that stopped showing.
    constexpr uint64_t kPreparedFrames = 30;
    for (Resampled& r : m_resampled) {
        if (r.tex == tex && r.w == w && r.h == h) {
            r.lastFrame = std::max(r.lastFrame, m_frameNumber + kPreparedFrames);
            return true;
        }
    }
    if (holdResampled(tex, sdlTex, w, h)) m_resampled.back().lastFrame = m_frameNumber + kPreparedFrames;
    return true;
}

}  // namespace eng
