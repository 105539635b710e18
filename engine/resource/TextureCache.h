#pragma once
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/resource/FileUtils.h"
#include "engine/resource/Texture.h"

struct SDL_Surface;

namespace eng {

// Pictures by asset name. Synchronous loads decode at once; asynchronous ones decode on a pool of
// worker threads, or on the main thread when the pool has no threads, and are handed over on the main
// thread by processAsyncCompletions(), cached and called back in the order in which they were requested.
//
// A list (addImagesAsync: the splash's preload) is spread over every thread of the pool; single loads
// (addImageAsync: a puzzle's pictures, the store's) are all decoded by its first thread. A thread's
// decodes leave their freed buffers in that thread's own malloc heap: a game's worth of single loads
// spread over four threads kept growing four heaps (5–8 MB more at its peak than on one thread, more
// with every puzzle), on one thread they reuse one.
//
// Without threads (setDecodeThreads(0), the default of a build with ENG_NO_THREADS, or the environment
// variable PICTURO_DECODE_THREADS=0) the same decoding is spread over frames: each
// processAsyncCompletions() decodes the next queued picture, and more while it has spent less than
// kMainThreadBudgetMs, then hands over what is done. Nothing ever waits for a worker on the main thread
// except waitForAsyncDecodes(), which a caller asks for (headless runs and tests).
class TextureCache {
public:
    using AsyncCallback = std::function<void(Texture*)>;
    using AsyncHandle = uint64_t;

    // What one hand-over may spend decoding on the main thread when there are no decoding threads.
    static constexpr double kMainThreadBudgetMs = 4.0;
    // The pool's size when not told: one thread per usable core, at most this many (each more thread
    // holds another picture's decode buffers at the start-up peak).
    static constexpr unsigned kMaxDecodeThreads = 4;

    static TextureCache* getInstance();
    // The cache if it exists, without creating it.
    static TextureCache* peekInstance() { return s_instance; }
    // Stops the workers (waiting for the pictures they are decoding) and drops every texture.
    static void destroyInstance();

    // Threads that decode asynchronous loads, 0 for none (decoding then runs on the main thread inside
    // processAsyncCompletions). Threads are started when work arrives; lowering the count does not
    // stop those already started. A build with ENG_NO_THREADS always has 0.
    void setDecodeThreads(unsigned threads);
    unsigned decodeThreads() const { return m_decodeThreads; }

    // The cached texture, or a newly decoded one cached under `name`; null and one log line per name
    // when the file is missing or is not a picture.
    Texture* addImage(const std::string& name);
    // Caches a picture that the caller has decoded from the file `name` finds (and hands over), as
    // addImage would have; null (the surface freed) when `name` is cached already or there is no surface.
    Texture* addDecodedImage(const std::string& name, SDL_Surface* surface);
    // addImage for each name, in order, on the calling thread.
    void addImages(const std::vector<std::string>& names);
    // Queues a load of every name, without blocking: they are decoded largest first (by all a decode
    // holds, its picture and its decoder's buffer: Texture::readDecodeBytes, from each file's header), and
    // cached in the order given, as addImage one after another would cache them (the same textures, the same
    // single log line for a missing or broken file). `done` runs on the main thread from
    // processAsyncCompletions() once the last of them is cached, never from inside this call (also for an
    // empty list).
    void addImagesAsync(const std::vector<std::string>& names, std::function<void()> done);
    // Queues a load; `callback` runs on the main thread from processAsyncCompletions() with the
    // texture, or with null when it could not be loaded. A name already cached still completes in
    // its turn, never from inside this call.
    AsyncHandle addImageAsync(const std::string& name, AsyncCallback callback);
    // Drops the callback of one request, or of every pending request for `name`. The picture is still
    // decoded and cached.
    void cancelAsync(AsyncHandle handle);
    void unbindImageAsync(const std::string& name);
    void unbindAllImageAsync();
    // Caches and delivers every finished request that no unfinished earlier request holds back; without
    // decoding threads, first decodes what fits in this frame. Main thread.
    void processAsyncCompletions();
    // Requests not yet delivered.
    size_t pendingAsyncCount() const { return m_requests.size(); }
    // Until everything queued so far is decoded: waits for the workers, or decodes it all on the calling
    // thread when there are none (headless runs and tests make asynchronous loads land on a chosen frame).
    void waitForAsyncDecodes();

    Texture* getTextureForKey(const std::string& name) const;
    void removeTextureForKey(const std::string& name);
    void removeTexture(Texture* texture);
    void removeAllTextures();
    size_t cachedTextureCount() const { return m_textures.size(); }
    std::vector<std::string> getCachedKeys() const;
    // Called on the main thread with the name of every texture newly cached, in the order they are
    // cached (synchronous loads, sheet textures and delivered asynchronous loads alike). One observer;
    // an empty function removes it.
    void setInsertObserver(std::function<void(const std::string& name)> observer) {
        m_insertObserver = std::move(observer);
    }

    ~TextureCache();

private:
    struct Request {
        AsyncHandle handle;
        std::string name;
        AsyncCallback callback;
        // Decoding is not needed (cached, missing, or an earlier request decodes the same name).
        bool ready = false;
    };
    struct Job {
        AsyncHandle handle;
        FileUtils::Located file;
        Texture::DecodeBytes bytes;  // from the file's header; zeros when it cannot be read there
        // A list's picture, which any thread decodes; a single load is the first thread's.
        bool anyThread = false;
    };
    struct Result {
        SDL_Surface* surface = nullptr;
        std::string error;
    };

    TextureCache();
    AsyncHandle queue(const std::string& name, AsyncCallback callback, std::vector<Job>* batch);
    static Result decodeJob(const Job& job);
    // Decodes the next queued job on the calling thread; false when none is left.
    bool decodeOneHere();
    // Thread `worker` of the pool (0 is the first one started) until the cache stops.
    void workerLoop(std::size_t worker);
    // The queued job that thread `worker` takes next, or m_jobs.end(). Called with m_mutex held.
    std::deque<Job>::iterator nextJobFor(std::size_t worker);
    void startWorkers();
    Texture* insert(const std::string& name, Texture* texture);

    static TextureCache* s_instance;
    std::unordered_map<std::string, RefPtr<Texture>> m_textures;
    std::function<void(const std::string&)> m_insertObserver;
    std::deque<Request> m_requests;
    AsyncHandle m_nextHandle = 1;

    unsigned m_decodeThreads = 0;

    // Shared with the workers.
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<Job> m_jobs;
    std::map<AsyncHandle, Result> m_results;
    int m_busy = 0;  // jobs taken from m_jobs whose result is not in m_results yet
    bool m_stop = false;
    std::vector<std::thread> m_workers;
};

}  // namespace eng
