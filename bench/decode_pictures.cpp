// The baseline of the start's cost as a whole process: read and decode the pictures the splash preloads,
// one after another on one thread, and exit. scripts/bench runs it beside the game's own start, so both
// pay a process's start, its libraries' loading and fresh pages alike.
// Usage: bench_decode [--stock] ASSET_DIR
//   --stock  decode with SDL_image's loaders (libpng, libwebp as SDL_image drives them) instead of the
//            engine's decode
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "bench/StartPictures.h"
#include "engine/resource/Texture.h"

int main(int argc, char* argv[]) {
    const bool stock = argc > 1 && std::strcmp(argv[1], "--stock") == 0;
    if (argc != (stock ? 3 : 2)) {
        std::fprintf(stderr, "usage: bench_decode [--stock] ASSET_DIR\n");
        return 2;
    }
    const std::string root = std::string(argv[argc - 1]) + "/";
    if (stock) IMG_Init(IMG_INIT_PNG | IMG_INIT_WEBP);
    int decoded = 0;
    for (const char* name : kStartPictures) {
        std::ifstream in(root + name, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        SDL_Surface* s = nullptr;
        std::string error;
        if (stock) {
            s = IMG_Load_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1);
            if (!s) error = IMG_GetError();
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
