#include "engine/resource/TextureCache.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <SDL_image.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

#include "ServicesTestSupport.h"
#include "engine/resource/FileUtils.h"

namespace eng {
namespace {

using test::LogCapture;

class TextureCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        FileUtils::destroyInstance();
        TextureCache::destroyInstance();
        FileUtils::getInstance()->setSearchPaths({PICTURO_FIXTURES_DIR});
        cache = TextureCache::getInstance();
    }
    void TearDown() override {
        TextureCache::destroyInstance();
        Texture::setDestructionHook({});
        AutoreleasePool::current().drain();
        FileUtils::destroyInstance();
    }
    // What a frame loop does: hand over whatever has finished, until nothing is pending.
    void runFramesUntilDelivered() {
        while (cache->pendingAsyncCount() > 0) {
            cache->waitForAsyncDecodes();
            cache->processAsyncCompletions();
        }
    }
    TextureCache* cache = nullptr;
};

uint32_t pixelAt(Texture* t, int x, int y) {
    SDL_Surface* s = t->getSurface();
    const int bpp = s->format->BytesPerPixel;
    const auto* p = static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * bpp;
    uint32_t v = 0;
    std::memcpy(&v, p, static_cast<size_t>(bpp));
    return v;
}

// A preload decodes on the pool's threads, or a picture or more a frame on the main thread when there
// are none, and leaves the cache as loading one picture after another does: the same textures, cached in
// the order asked, with the same single log line for a missing or broken file, and its end announced once
// the last is cached, never from inside the call.
TEST_F(TextureCacheTest, AListLoadedAsynchronouslyCachesWhatOneByOneWouldInItsOrder) {
    const std::vector<std::string> names = {
        "images/pic/1.webp", "red.png",           "red.webp", "missing.png",
        "not-a-picture.png", "images/pic/4.webp", "red.png"};
    for (unsigned threads : {0u, 1u, 4u}) {
        SCOPED_TRACE(threads);
        TextureCache::destroyInstance();
        cache = TextureCache::getInstance();
        cache->setDecodeThreads(threads);
        resetLogOnce();
        RefPtr<Texture> early(cache->addImage("red.webp"));  // already cached: kept as it is
        std::vector<std::string> cached;
        cache->setInsertObserver([&](const std::string& n) { cached.push_back(n); });
        LogCapture log;
        int done = 0;
        cache->addImagesAsync(names, [&] {
            ++done;
            EXPECT_EQ(cached.size(), 3u);  // everything is cached by then
        });
        EXPECT_EQ(done, 0);
        EXPECT_TRUE(cached.empty());
        int frames = 0;
        while (cache->pendingAsyncCount() > 0 && frames < 100) {
            // Without threads each hand-over decodes on this thread; with them, a frame loop runs on
            // while the workers decode.
            if (threads > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            cache->processAsyncCompletions();
            ++frames;
        }
        EXPECT_EQ(done, 1);
        EXPECT_EQ(cached, (std::vector<std::string>{"images/pic/1.webp", "red.png", "images/pic/4.webp"}));
        EXPECT_EQ(cache->getTextureForKey("red.webp"), early.get());
        Texture* png = cache->getTextureForKey("red.png");
        ASSERT_NE(png, nullptr);
        EXPECT_EQ(png->getPixelsWide(), 4);
        EXPECT_EQ(png->getName(), "red.png");
        EXPECT_EQ(cache->getTextureForKey("missing.png"), nullptr);
        EXPECT_EQ(cache->getTextureForKey("not-a-picture.png"), nullptr);
        EXPECT_EQ(log.countContaining("missing.png"), 1u);
        EXPECT_EQ(log.countContaining("not-a-picture.png"), 1u);
        EXPECT_EQ(cache->getCachedKeys().size(), 4u);
        cache->setInsertObserver({});
    }
    // An empty list still ends, on the next hand-over.
    int done = 0;
    cache->addImagesAsync({}, [&] { ++done; });
    EXPECT_EQ(done, 0);
    cache->processAsyncCompletions();
    EXPECT_EQ(done, 1);
}

// Without threads nothing decodes until a hand-over, and each hand-over decodes at least the next
// picture on this thread: the loads are in after as many frames as pictures at most, with no wait.
TEST_F(TextureCacheTest, WithoutThreadsEachHandOverDecodesOnTheMainThread) {
    cache->setDecodeThreads(0);
    std::vector<int> widths;
    for (int i = 1; i <= 4; ++i) {
        cache->addImageAsync("images/pic/" + std::to_string(i) + ".webp",
                             [&](Texture* t) { widths.push_back(t ? t->getPixelsWide() : -1); });
    }
    EXPECT_TRUE(widths.empty());
    for (int frame = 0; frame < 4; ++frame) cache->processAsyncCompletions();
    EXPECT_EQ(widths, (std::vector<int>{3, 6, 9, 12}));
}

// The decode order comes from the files' headers, without decoding them: the pixel size, and what the
// decode holds (the 24-bit surface of a picture without alpha, and beside it, for a lossless WebP, the
// decoder's own 32-bit copy; for a PNG, its rows' filter bytes, inflated into the surface's buffer).
TEST(TextureDecode, ThePixelSizeIsReadFromTheHeader) {
    const struct {
        const char* name;
        uint64_t held, beside;  // bytes a pixel
        uint64_t besideRow;     // and a row
    } cases[] = {{"red.png", 3, 0, 1}, {"red.webp", 3, 4, 0}, {"images/pic/4.webp", 3, 4, 0}};
    for (const auto& [name, held, beside, besideRow] : cases) {
        SCOPED_TRACE(name);
        std::ifstream in(std::string(PICTURO_FIXTURES_DIR) + "/" + name, std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        int w = 0, h = 0;
        ASSERT_TRUE(
            Texture::readPixelSize(bytes.data(), std::min(bytes.size(), Texture::kHeaderBytes), w, h));
        std::string error;
        SDL_Surface* s = Texture::decode(bytes.data(), bytes.size(), error);
        ASSERT_NE(s, nullptr) << error;
        EXPECT_EQ(w, s->w);
        EXPECT_EQ(h, s->h);
        const Texture::DecodeBytes cost =
            Texture::readDecodeBytes(bytes.data(), std::min(bytes.size(), Texture::kHeaderBytes));
        EXPECT_EQ(cost.held, static_cast<uint64_t>(w * h) * held);
        EXPECT_EQ(cost.beside, static_cast<uint64_t>(w * h) * beside + static_cast<uint64_t>(h) * besideRow);
        SDL_FreeSurface(s);
    }
    const uint8_t junk[Texture::kHeaderBytes] = {'R', 'I', 'F', 'F'};
    int w = 0, h = 0;
    EXPECT_FALSE(Texture::readPixelSize(junk, sizeof junk, w, h));
    EXPECT_EQ(Texture::readDecodeBytes(junk, sizeof junk).held, 0u);
}

TEST_F(TextureCacheTest, DecodesPngAndWebpWithTheirPixelSize) {
    for (const char* name : {"red.png", "red.webp"}) {
        SCOPED_TRACE(name);
        Texture* t = cache->addImage(name);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->getPixelsWide(), 4);
        EXPECT_EQ(t->getPixelsHigh(), 2);
        EXPECT_EQ(t->getName(), name);
        // No alpha channel in the file: kept as 24-bit pixels, a quarter fewer bytes.
        ASSERT_EQ(t->getSurface()->format->format, static_cast<uint32_t>(SDL_PIXELFORMAT_RGB24));
        EXPECT_TRUE(t->isOpaque());
        uint8_t r, g, b, a;
        SDL_GetRGBA(pixelAt(t, 3, 1), t->getSurface()->format, &r, &g, &b, &a);
        EXPECT_EQ(r, 255);
        EXPECT_EQ(g, 0);
        EXPECT_EQ(a, 255);
        EXPECT_EQ(cache->addImage(name), t);
        EXPECT_EQ(cache->getTextureForKey(name), t);
    }
    EXPECT_EQ(cache->cachedTextureCount(), 2u);

    // The resolution order picks the 2x variant, and its size in points is the same picture's.
    cache->removeAllTextures();
    FileUtils::getInstance()->setSearchResolutionsOrder({"w1600"});
    Texture::setContentScaleFactor(2.0f);
    Texture* hd = cache->addImage("red.png");
    ASSERT_NE(hd, nullptr);
    EXPECT_EQ(hd->getPixelsWide(), 8);
    EXPECT_EQ(hd->getContentSize(), Size(4, 2));
    Texture::setContentScaleFactor(1.0f);
}

// A picture with an alpha channel keeps it: RGBA32, its translucent pixels as they were, not opaque.
TEST_F(TextureCacheTest, APictureWithAlphaDecodesToRgba) {
    SDL_Surface* src = SDL_CreateRGBSurfaceWithFormat(0, 2, 1, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(src, nullptr);
    static_cast<uint32_t*>(src->pixels)[0] = SDL_MapRGBA(src->format, 10, 20, 30, 40);
    static_cast<uint32_t*>(src->pixels)[1] = SDL_MapRGBA(src->format, 200, 100, 50, 255);
    std::vector<uint8_t> png(4096);
    SDL_RWops* out = SDL_RWFromMem(png.data(), static_cast<int>(png.size()));
    ASSERT_EQ(IMG_SavePNG_RW(src, out, 0), 0);
    png.resize(static_cast<size_t>(SDL_RWtell(out)));
    SDL_RWclose(out);
    SDL_FreeSurface(src);
    std::string error;
    RefPtr<Texture> t(Texture::createWithData(png, "alpha.png", error));
    ASSERT_TRUE(t) << error;
    ASSERT_EQ(t->getSurface()->format->format, static_cast<uint32_t>(SDL_PIXELFORMAT_RGBA32));
    EXPECT_FALSE(t->isOpaque());
    uint8_t r, g, b, a;
    SDL_GetRGBA(pixelAt(t.get(), 0, 0), t->getSurface()->format, &r, &g, &b, &a);
    EXPECT_EQ((std::vector<int>{r, g, b, a}), (std::vector<int>{10, 20, 30, 40}));
}

TEST_F(TextureCacheTest, MissingOrUndecodablePicturesGiveNullAndOneLogLineEach) {
    LogCapture log;
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_EQ(cache->addImage("nope.png"), nullptr);
        EXPECT_EQ(cache->addImage("not-a-picture.png"), nullptr);
        EXPECT_EQ(cache->addImage("sounds/beep.wav"), nullptr);
    }
    EXPECT_EQ(log.countContaining("nope.png"), 1u);
    EXPECT_EQ(log.countContaining("not-a-picture.png"), 1u);
    EXPECT_EQ(log.countContaining("beep.wav"), 1u);
    EXPECT_EQ(cache->cachedTextureCount(), 0u);
}

// Only PNG and WebP reach a decoder: a file in another format SDL_image knows (its SVG reader leaks on
// a malformed file), or a damaged one, is refused by its first bytes.
TEST(TextureDecode, OnlyPngAndWebpFilesReachADecoder) {
    const std::string bmp = std::string("BM") + std::string(60, '\0');
    const std::string cases[] = {
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"4\"><rect width=\"4\" "
        "height=\"4\"/></svg>",
        "<?xml version=\"1.0\"?><svg",
        bmp,
        "GIF89a\x01\x00\x01\x00",
        "\x89PNG\r\n\x1a\n",         // a PNG signature and nothing after it
        "RIFF\x04\x00\x00\x00WEBP",  // a WebP header and nothing after it
    };
    for (const std::string& bytes : cases) {
        std::string error;
        SDL_Surface* s = Texture::decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), error);
        EXPECT_EQ(s, nullptr) << bytes;
        SDL_FreeSurface(s);
        EXPECT_FALSE(error.empty()) << bytes;
    }
}

TEST_F(TextureCacheTest, AsyncLoadsCompleteInRequestOrderOnTheMainThread) {
    const auto mainThread = std::this_thread::get_id();
    std::vector<std::string> delivered;
    std::vector<int> widths;
    auto record = [&](const std::string& name) {
        return [&, name](Texture* t) {
            EXPECT_EQ(std::this_thread::get_id(), mainThread);
            delivered.push_back(name);
            widths.push_back(t ? t->getPixelsWide() : -1);
        };
    };
    ASSERT_NE(cache->addImage("red.png"), nullptr);
    // Cached and missing names are ready at once, but must still wait for the decodes asked first.
    const std::vector<std::string> order = {"images/pic/4.webp", "images/pic/3.webp", "red.png",
                                            "images/pic/2.webp", "missing.webp",      "images/pic/1.webp"};
    LogCapture log;
    for (const auto& name : order) cache->addImageAsync(name, record(name));
    EXPECT_TRUE(delivered.empty());  // never from inside addImageAsync
    runFramesUntilDelivered();
    EXPECT_EQ(delivered, order);
    EXPECT_EQ(widths, (std::vector<int>{12, 9, 4, 6, -1, 3}));
    EXPECT_EQ(log.countContaining("missing.webp"), 1u);
    EXPECT_NE(cache->getTextureForKey("images/pic/1.webp"), nullptr);

    // The same name twice is decoded once and both requests get the same texture.
    cache->removeTextureForKey("images/pic/1.webp");
    Texture* first = nullptr;
    Texture* second = nullptr;
    cache->addImageAsync("images/pic/1.webp", [&](Texture* t) { first = t; });
    cache->addImageAsync("images/pic/1.webp", [&](Texture* t) { second = t; });
    runFramesUntilDelivered();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
}

// Single loads are all the pool's first thread's, a list's pictures any thread's: with four threads
// started by a list, single loads queued before, between and after lists are still all decoded and
// delivered in order (a single load must not wait on a thread that leaves it to the first).
TEST_F(TextureCacheTest, SingleLoadsAndListsAllArriveOnAPoolOfFourThreads) {
    cache->setDecodeThreads(4);
    const std::vector<std::string> pictures = {"images/pic/1.webp", "images/pic/2.webp", "images/pic/3.webp",
                                               "images/pic/4.webp"};
    std::vector<std::string> delivered;
    bool listDone = false;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        cache->removeAllTextures();
        delivered.clear();
        listDone = false;
        cache->addImageAsync(pictures[0],
                             [&](Texture* t) { delivered.push_back(t ? t->getName() : "null"); });
        cache->addImagesAsync({pictures[1], pictures[2]}, [&] { listDone = true; });
        for (const std::string& name : {pictures[3], pictures[0]})
            cache->addImageAsync(name, [&](Texture* t) { delivered.push_back(t ? t->getName() : "null"); });
        runFramesUntilDelivered();
        EXPECT_TRUE(listDone);
        EXPECT_EQ(delivered, (std::vector<std::string>{pictures[0], pictures[3], pictures[0]}));
        for (const std::string& name : pictures) EXPECT_NE(cache->getTextureForKey(name), nullptr) << name;
    }
}

TEST_F(TextureCacheTest, CancelledCallbacksDoNotRunButThePictureIsCached) {
    std::vector<std::string> delivered;
    const auto h1 = cache->addImageAsync("images/pic/1.webp", [&](Texture*) { delivered.push_back("1"); });
    cache->addImageAsync("images/pic/2.webp", [&](Texture*) { delivered.push_back("2"); });
    cache->addImageAsync("images/pic/3.webp", [&](Texture*) {
        delivered.push_back("3");
        // Queued from a callback: delivered in a later hand-over.
        cache->addImageAsync("red.png", [&](Texture*) { delivered.push_back("red"); });
    });
    cache->cancelAsync(h1);
    cache->unbindImageAsync("images/pic/2.webp");
    runFramesUntilDelivered();
    EXPECT_EQ(delivered, (std::vector<std::string>{"3", "red"}));
    EXPECT_NE(cache->getTextureForKey("images/pic/1.webp"), nullptr);
    EXPECT_NE(cache->getTextureForKey("images/pic/2.webp"), nullptr);
}

TEST_F(TextureCacheTest, RemovalReleasesTexturesThroughTheDestructionHook) {
    std::vector<void*> destroyed;
    Texture::setDestructionHook([&](Texture& t) {
        EXPECT_NE(t.getSurface(), nullptr);
        destroyed.push_back(t.rendererHandle);
    });
    Texture* a = cache->addImage("red.png");
    Texture* b = cache->addImage("red.webp");
    Texture* c = cache->addImage("images/pic/1.webp");
    ASSERT_TRUE(a && b && c);
    int tagA = 1, tagB = 2, tagC = 3;
    a->rendererHandle = &tagA;
    b->rendererHandle = &tagB;
    c->rendererHandle = &tagC;
    AutoreleasePool::current().drain();
    EXPECT_TRUE(destroyed.empty());  // the cache holds them

    RefPtr<Texture> keep(b);
    cache->removeTextureForKey("red.png");
    cache->removeTexture(b);
    EXPECT_EQ(cache->getCachedKeys(), std::vector<std::string>{"images/pic/1.webp"});
    EXPECT_EQ(destroyed, std::vector<void*>{&tagA});
    keep.reset();
    cache->removeAllTextures();
    EXPECT_EQ(destroyed, (std::vector<void*>{&tagA, &tagB, &tagC}));
    EXPECT_EQ(cache->cachedTextureCount(), 0u);
}

TEST_F(TextureCacheTest, DestroyingTheCacheWithLoadsInFlightIsSafe) {
    int calls = 0;
    for (int i = 1; i <= 4; ++i) {
        cache->addImageAsync("images/pic/" + std::to_string(i) + ".webp", [&](Texture*) { ++calls; });
    }
    TextureCache::destroyInstance();
    cache = TextureCache::getInstance();
    cache->processAsyncCompletions();
    EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace eng
