// The baseline of the start's cost as a whole process: read and decode the pictures the splash preloads,
// one after another on one thread, and exit. scripts/bench runs it beside the game's own start, so both
// pay a process's start, its libraries' loading and fresh pages alike.
// Usage: bench_decode [--stock | --spng] ASSET_DIR
//   --stock  decode with SDL_image's loaders (libpng, libwebp as SDL_image drives them) instead of the
//            engine's decode
//   --spng   decode the PNG files with libspng (the WebP files as the engine does)
//        bench_decode --compare [--rounds N] [--threads K] ASSET_DIR
//   the PNG files among those pictures decoded N times (15 by default) by the engine's own decoder,
//   by libspng and by SDL_image, each decode timed: the median of each picture for each decoder, then
//   the whole set's median time with K threads (1 by default) sharing its pictures, largest first, as
//   the texture cache's decoding threads share the start's pictures.
#include <SDL.h>
#include <SDL_image.h>
#include <spng.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "bench/StartPictures.h"
#include "engine/resource/PngDecoder.h"
#include "engine/resource/Texture.h"

namespace {

using Clock = std::chrono::steady_clock;

// A PNG decoded by libspng into a surface of the kind the engine makes of it (RGBA32 for a picture
// with alpha, RGB24 for one without), row by row, as the surface's pitch need not be the row's size.
SDL_Surface* decodeWithSpng(const std::string& bytes, std::string& error) {
    spng_ctx* ctx = spng_ctx_new(0);
    if (!ctx) {
        error = "spng_ctx_new failed";
        return nullptr;
    }
    SDL_Surface* s = nullptr;
    spng_ihdr ihdr{};
    int r = spng_set_png_buffer(ctx, bytes.data(), bytes.size());
    if (!r) r = spng_get_ihdr(ctx, &ihdr);
    if (!r) {
        const bool alpha = ihdr.color_type == SPNG_COLOR_TYPE_TRUECOLOR_ALPHA ||
                           ihdr.color_type == SPNG_COLOR_TYPE_GRAYSCALE_ALPHA;
        const spng_format fmt = alpha ? SPNG_FMT_RGBA8 : SPNG_FMT_RGB8;
        s = SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(ihdr.width), static_cast<int>(ihdr.height),
                                           alpha ? 32 : 24,
                                           alpha ? SDL_PIXELFORMAT_RGBA32 : SDL_PIXELFORMAT_RGB24);
        if (!s) {
            spng_ctx_free(ctx);
            error = SDL_GetError();
            return nullptr;
        }
        const size_t rowBytes = static_cast<size_t>(ihdr.width) * (alpha ? 4 : 3);
        r = spng_decode_image(ctx, nullptr, 0, fmt, SPNG_DECODE_PROGRESSIVE);
        for (uint32_t y = 0; !r && y < ihdr.height; ++y)
            r = spng_decode_row(ctx, static_cast<uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch,
                                rowBytes);
        if (r == SPNG_EOI) r = 0;
    }
    spng_ctx_free(ctx);
    if (r) {
        error = spng_strerror(r);
        SDL_FreeSurface(s);
        return nullptr;
    }
    return s;
}

SDL_Surface* decodeWithOurs(const std::string& bytes, std::string& error) {
    bool handled = false;
    SDL_Surface* s =
        eng::PngDecoder::decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), error, handled);
    if (!handled && error.empty()) error = "not a PNG the engine's decoder takes";
    return s;
}

SDL_Surface* decodeWithSdlImage(const std::string& bytes, std::string& error) {
    SDL_Surface* s = IMG_Load_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1);
    if (!s) error = IMG_GetError();
    return s;
}

struct Decoder {
    const char* name;
    SDL_Surface* (*decode)(const std::string&, std::string&);
};
constexpr Decoder kDecoders[] = {
    {"engine", decodeWithOurs}, {"libspng", decodeWithSpng}, {"SDL_image", decodeWithSdlImage}};

struct Picture {
    std::string name;
    std::string bytes;
    int width = 0, height = 0;
};

double medianOf(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double msSince(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// Decodes every picture once, `threads` threads taking the next one from a shared index; false when one
// failed. The set is the same for every decoder, so each is checked to decode every picture.
bool decodeSet(const Decoder& d, const std::vector<Picture>& pictures, unsigned threads) {
    std::atomic<size_t> next{0};
    std::atomic<bool> ok{true};
    auto work = [&] {
        for (size_t i; (i = next.fetch_add(1)) < pictures.size();) {
            std::string error;
            SDL_Surface* s = d.decode(pictures[i].bytes, error);
            if (!s) {
                std::fprintf(stderr, "bench_decode: %s: %s: %s\n", d.name, pictures[i].name.c_str(),
                             error.c_str());
                ok = false;
            }
            SDL_FreeSurface(s);
        }
    };
    std::vector<std::thread> pool;
    for (unsigned t = 1; t < threads; ++t) pool.emplace_back(work);
    work();
    for (auto& t : pool) t.join();
    return ok;
}

int compare(const std::string& root, int rounds, unsigned threads) {
    std::vector<Picture> pictures;
    for (const char* name : kStartPictures) {
        if (std::strstr(name, ".png") == nullptr) continue;
        std::ifstream in(root + name, std::ios::binary);
        Picture p{name, std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>())};
        if (!eng::Texture::readPixelSize(reinterpret_cast<const uint8_t*>(p.bytes.data()), p.bytes.size(),
                                         p.width, p.height)) {
            std::fprintf(stderr, "bench_decode: %s: not a picture\n", name);
            return 1;
        }
        pictures.push_back(std::move(p));
    }
    // Largest first, as the texture cache hands its threads the start's pictures.
    std::stable_sort(pictures.begin(), pictures.end(), [](const Picture& a, const Picture& b) {
        return a.width * a.height > b.width * b.height;
    });

    std::printf("%-30s %11s", "picture (ms, median of rounds)", "pixels");
    for (const Decoder& d : kDecoders) std::printf(" %10s", d.name);
    std::printf(" %14s\n", "libspng/engine");
    double sums[std::size(kDecoders)] = {};
    for (const Picture& p : pictures) {
        std::printf("%-30s %11d", p.name.c_str(), p.width * p.height);
        double ms[std::size(kDecoders)] = {};
        for (size_t k = 0; k < std::size(kDecoders); ++k) {
            std::vector<double> times;
            for (int r = 0; r < rounds; ++r) {
                std::string error;
                const auto t0 = Clock::now();
                SDL_Surface* s = kDecoders[k].decode(p.bytes, error);
                times.push_back(msSince(t0));
                if (!s) {
                    std::fprintf(stderr, "\nbench_decode: %s: %s: %s\n", kDecoders[k].name, p.name.c_str(),
                                 error.c_str());
                    return 1;
                }
                SDL_FreeSurface(s);
            }
            ms[k] = medianOf(times);
            sums[k] += ms[k];
            std::printf(" %10.3f", ms[k]);
        }
        std::printf(" %14.2f\n", ms[1] / ms[0]);
    }
    std::printf("%-30s %11s", "sum of the medians", "");
    for (double s : sums) std::printf(" %10.3f", s);
    std::printf(" %14.2f\n", sums[1] / sums[0]);

    double set[std::size(kDecoders)] = {};
    std::printf("%-30s %11s", ("whole set, " + std::to_string(threads) + " thread(s)").c_str(), "");
    for (size_t k = 0; k < std::size(kDecoders); ++k) {
        std::vector<double> times;
        for (int r = 0; r < rounds; ++r) {
            const auto t0 = Clock::now();
            if (!decodeSet(kDecoders[k], pictures, threads)) return 1;
            times.push_back(msSince(t0));
        }
        set[k] = medianOf(times);
        std::printf(" %10.3f", set[k]);
    }
    std::printf(" %14.2f\n", set[1] / set[0]);
    return 0;
}

// The pictures in the splash's order, decoded once each: the start's baseline.
int decodeOnce(const std::string& root, bool stock, bool spng) {
    if (stock) IMG_Init(IMG_INIT_PNG | IMG_INIT_WEBP);
    int decoded = 0;
    for (const char* name : kStartPictures) {
        std::ifstream in(root + name, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        SDL_Surface* s = nullptr;
        std::string error;
        if (stock) {
            s = decodeWithSdlImage(bytes, error);
        } else if (spng && std::strstr(name, ".png") != nullptr) {
            s = decodeWithSpng(bytes, error);
        } else {
            s = eng::Texture::decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), error);
        }
        if (!s) {
            std::fprintf(stderr, "bench_decode: %s: %s\n", name, error.c_str());
            return 1;
        }
        SDL_FreeSurface(s);
        ++decoded;
    }
    std::printf("%d pictures decoded\n", decoded);
    return 0;
}

int usage() {
    std::fprintf(stderr,
                 "usage: bench_decode [--stock | --spng] ASSET_DIR\n"
                 "       bench_decode --compare [--rounds N] [--threads K] ASSET_DIR\n");
    return 2;
}

}  // namespace

int main(int argc, char* argv[]) {
    bool stock = false, spng = false, comparing = false;
    int rounds = 15;
    unsigned threads = 1;
    int i = 1;
    for (; i < argc - 1; ++i) {
        const std::string a = argv[i];
        if (a == "--stock") {
            stock = true;
        } else if (a == "--spng") {
            spng = true;
        } else if (a == "--compare") {
            comparing = true;
        } else if (a == "--rounds" && i + 2 < argc) {
            rounds = std::atoi(argv[++i]);
        } else if (a == "--threads" && i + 2 < argc) {
            threads = static_cast<unsigned>(std::atoi(argv[++i]));
        } else {
            return usage();
        }
    }
    if (i != argc - 1 || (stock && spng) || rounds < 1 || threads < 1 || threads > 64) return usage();
    const std::string root = std::string(argv[argc - 1]) + "/";
    if (comparing) {
        IMG_Init(IMG_INIT_PNG);
        return compare(root, rounds, threads);
    }
    return decodeOnce(root, stock, spng);
}
