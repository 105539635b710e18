#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

struct SDL_Surface;

namespace eng {

// A decoded picture: an SDL surface, RGBA32, or 24-bit RGB when the picture has no alpha, and its
// pixel size. Renderers keep their own GPU copy in
// `rendererHandle` and free it from the destruction hook.
class Texture : public Ref {
public:
    // Takes ownership of `surface` (RGB24 kept as it is, any other format converted to RGBA32); null when
    // `surface` is null or cannot be converted. RGB24, or a surface whose blend mode is NONE, is opaque.
    static Texture* createWithSurface(SDL_Surface* surface, const std::string& name = "");
    // Decodes PNG or WebP bytes; null with `error` set when they are not a picture.
    static Texture* createWithData(const std::vector<uint8_t>& bytes, const std::string& name,
                                   std::string& error);
    // Decoding alone, safe on a worker thread: a surface the caller owns, RGB24 for a picture without an
    // alpha channel (createWithSurface reads it as isOpaque()) and RGBA32 otherwise, or null with `error`.
    static SDL_Surface* decode(const uint8_t* data, size_t size, std::string& error);
    // The pixel size a PNG or WebP file declares in its first kHeaderBytes bytes, without decoding;
    // false when they are not the start of one.
    static constexpr size_t kHeaderBytes = 30;
    static bool readPixelSize(const uint8_t* head, size_t size, int& width, int& height);
    // From the same bytes, what decoding the file holds: the surface decode() returns (`held`), and what
    // its decoder keeps beside it until it is done (`beside`: a lossless WebP picture is decoded whole
    // into a 32-bit buffer of the decoder's own, then copied out; a PNG's surface has a little more than
    // its pixels, its rows having been inflated into it with their filter bytes); zeros when they do not
    // say.
    struct DecodeBytes {
        uint64_t held = 0;
        uint64_t beside = 0;
    };
    static DecodeBytes readDecodeBytes(const uint8_t* head, size_t size);

    ~Texture() override;

    int getPixelsWide() const { return m_width; }
    int getPixelsHigh() const { return m_height; }
    Size getContentSizeInPixels() const {
        return Size(static_cast<float>(m_width), static_cast<float>(m_height));
    }
    // Pixel size divided by the content scale factor.
    Size getContentSize() const;
    // The pixels, or null once released (see releasePixels).
    SDL_Surface* getSurface() const { return m_surface; }
    // The pixels, decoded again from the asset file after releasePixels(); null when they are gone and
    // cannot be had again.
    SDL_Surface* acquireSurface();
    // A picture decoded from an asset file can give its pixels up once a renderer holds its own copy of
    // them (a window's renderer): one copy of every picture instead of two. False, and kept, for a
    // texture made in code (a label's text, a page's picture), which has no file to come back from.
    bool releasePixels();
    // Set by the texture cache on pictures it decoded from the file of their name.
    void setReloadable(bool reloadable) { m_reloadable = reloadable; }
    bool hasPixels() const { return m_surface != nullptr; }
    // Every pixel is fully opaque (the picture had no alpha channel, its surface is RGB24): a renderer
    // may copy instead of blend.
    bool isOpaque() const { return m_opaque; }
    // The asset name the texture was loaded under ("" for textures made in code).
    const std::string& getName() const { return m_name; }

    // Free for the renderer back end (for instance its SDL_Texture*).
    void* rendererHandle = nullptr;
    // Called from every Texture's destructor while the surface is still valid, so a renderer can drop
    // what it keeps in `rendererHandle`. One hook per process; an empty function removes it.
    static void setDestructionHook(std::function<void(Texture&)> hook);

    // Points per pixel: 1 for the "w800" assets, 2 for "w1600". Set once at launch by the view.
    static void setContentScaleFactor(float scale);
    static float getContentScaleFactor();

private:
    Texture() = default;
    SDL_Surface* m_surface = nullptr;
    int m_width = 0;
    int m_height = 0;
    bool m_opaque = false;
    bool m_reloadable = false;
    std::string m_name;
};

}  // namespace eng
