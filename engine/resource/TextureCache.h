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

// Pictures by asset name. Synchronous loads decode at once; asynchronous ones decode on one worker
// thread and are handed over on the main thread by processAsyncCompletions(), in the order in which
// they were requested.
class TextureCache {
public:
    using AsyncCallback = std::function<void(Texture*)>;
    using AsyncHandle = uint64_t;

    static TextureCache* getInstance();
    // The cache if it exists, without creating it.
    static TextureCache* peekInstance() { return s_instance; }
    // Stops the worker (waiting for the picture it is decoding) and drops every texture.
    static void destroyInstance();

    // The cached texture, or a newly decoded one cached under `name`; null and one log line per name
    // when the file is missing or is not a picture.
    Texture* addImage(const std::string& name);
    // addImage for each name, in order, with the same result: when it returns, each picture is cached
    // (or logged as missing or undecodable) and cached in the order given. The decoding runs on up to
    // `threads` worker threads (0: one per core, at most 4), which is what makes a start-up's preload
    // of large pictures fast on a phone's several cores.
    void addImages(const std::vector<std::string>& names, unsigned threads = 0);
    // Queues a load; `callback` runs on the main thread from processAsyncCompletions() with the
    // texture, or with null when it could not be loaded. A name already cached still completes in
    // its turn, never from inside this call.
    AsyncHandle addImageAsync(const std::string& name, AsyncCallback callback);
    // Drops the callback of one request, or of every pending request for `name`. The picture is still
    // decoded and cached.
    void cancelAsync(AsyncHandle handle);
    void unbindImageAsync(const std::string& name);
    void unbindAllImageAsync();
    // Delivers every finished request that no unfinished earlier request holds back. Main thread.
    void processAsyncCompletions();
    // Requests not yet delivered.
    size_t pendingAsyncCount() const { return m_requests.size(); }
    // Blocks until the worker has decoded everything queued so far (headless runs and tests use it
    // to make asynchronous loads land on a chosen frame).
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
        bool decoded = false;
    };
    struct Job {
        AsyncHandle handle;
        FileUtils::Located file;
    };
    struct Result {
        SDL_Surface* surface = nullptr;
        std::string error;
    };

    TextureCache() = default;
    void workerLoop();
    void startWorker();
    Texture* insert(const std::string& name, Texture* texture);

    static TextureCache* s_instance;
    std::unordered_map<std::string, RefPtr<Texture>> m_textures;
    std::function<void(const std::string&)> m_insertObserver;
    std::deque<Request> m_requests;
    AsyncHandle m_nextHandle = 1;

    // Shared with the worker.
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<Job> m_jobs;
    std::map<AsyncHandle, Result> m_results;
    bool m_busy = false;
    bool m_stop = false;
    std::thread m_worker;
};

}  // namespace eng
