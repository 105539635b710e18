#include "engine/resource/TextureCache.h"

#include <SDL.h>
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "engine/platform/Log.h"
#include "engine/platform/Memory.h"
#include "engine/resource/AssetSource.h"
#include "engine/resource/FileUtils.h"

namespace eng {

namespace {
constexpr const char* kTag = "TextureCache";

// Safe on the worker thread: sources allow concurrent reads.
bool readFile(const FileUtils::Located& file, std::string& out) {
    return readAll(file.source->open(file.name), out);
}

// The cores this process may run on (a pinned process is not given the machine's count).
unsigned usableCores() {
#ifdef __linux__
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        return static_cast<unsigned>(std::max(1, CPU_COUNT(&set)));
#endif
    return std::max(1u, std::thread::hardware_concurrency());
}

// What decoding the picture holds, from the first bytes of its file; zeros when they do not say.
Texture::DecodeBytes decodeBytes(const FileUtils::Located& file) {
    SDL_RWops* rw = file.source->open(file.name);
    if (!rw) return {};
    uint8_t head[Texture::kHeaderBytes];
    const size_t n = SDL_RWread(rw, head, 1, sizeof head);
    SDL_RWclose(rw);
    return Texture::readDecodeBytes(head, n);
}

void logMissing(const std::string& name) {
    logOnce(LogLevel::Warn, kTag, "texture:" + name, "picture not found: \"%s\"", name.c_str());
}

void logUndecodable(const std::string& name, const std::string& error) {
    logOnce(LogLevel::Warn, kTag, "texture:" + name, "cannot decode picture \"%s\": %s", name.c_str(),
            error.c_str());
}
}  // namespace

TextureCache* TextureCache::s_instance = nullptr;

TextureCache* TextureCache::getInstance() {
    if (!s_instance) s_instance = new TextureCache();
    return s_instance;
}

void TextureCache::destroyInstance() {
    delete s_instance;
    s_instance = nullptr;
}

TextureCache::TextureCache() {
    unsigned threads = std::min(usableCores(), kMaxDecodeThreads);
    if (const char* env = std::getenv("PICTURO_DECODE_THREADS"); env && *env) {
        char* end = nullptr;
        const unsigned long n = std::strtoul(env, &end, 10);
        if (*end == '\0' && n <= 64) {
            threads = static_cast<unsigned>(n);
        } else {
            ENG_LOGW(kTag, "PICTURO_DECODE_THREADS=\"%s\" is not a thread count from 0 to 64; ignored", env);
        }
    }
    setDecodeThreads(threads);
}

TextureCache::~TextureCache() {
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
        m_jobs.clear();
    }
    m_wake.notify_all();
    for (std::thread& t : m_workers) t.join();
    for (auto& [handle, result] : m_results) SDL_FreeSurface(result.surface);
}

void TextureCache::setDecodeThreads(unsigned threads) {
#ifdef ENG_NO_THREADS
    threads = 0;
#endif
    m_decodeThreads = threads;
}

Texture* TextureCache::insert(const std::string& name, Texture* texture) {
    // Decoded from the file of its name: its pixels can be read again if a renderer gave them up.
    texture->setReloadable(true);
    m_textures[name] = texture;
    if (m_insertObserver) m_insertObserver(name);
    return texture;
}

Texture* TextureCache::addImage(const std::string& name) {
    if (Texture* t = getTextureForKey(name)) return t;
    FileUtils::Located file;
    if (!FileUtils::getInstance()->locate(name, file)) {
        logMissing(name);
        return nullptr;
    }
    Result r = decodeJob({0, std::move(file), {}});
    Texture* t = Texture::createWithSurface(r.surface, name);
    if (!t) {
        logUndecodable(name, r.error);
        return nullptr;
    }
    return insert(name, t);
}

Texture* TextureCache::addDecodedImage(const std::string& name, SDL_Surface* surface) {
    if (!surface) return nullptr;
    if (getTextureForKey(name)) {
        SDL_FreeSurface(surface);
        return nullptr;
    }
    Texture* t = Texture::createWithSurface(surface, name);
    return t ? insert(name, t) : nullptr;
}

void TextureCache::addImages(const std::vector<std::string>& names) {
    for (const std::string& name : names) addImage(name);
}

TextureCache::Result TextureCache::decodeJob(const Job& job) {
    Result result;
    std::string bytes;
    if (readFile(job.file, bytes)) {
        result.surface =
            Texture::decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), result.error);
    } else {
        result.error = "cannot read the file";
    }
    return result;
}

void TextureCache::startWorkers() {
    // Called with m_mutex held. No more threads than there is work for.
    const size_t wanted = std::min<size_t>(m_decodeThreads, m_workers.size() + m_jobs.size());
    while (m_workers.size() < wanted) {
        const std::size_t index = m_workers.size();
        m_workers.emplace_back([this, index] { workerLoop(index); });
    }
}

std::deque<TextureCache::Job>::iterator TextureCache::nextJobFor(std::size_t worker) {
    if (worker == 0) return m_jobs.begin();
    return std::find_if(m_jobs.begin(), m_jobs.end(), [](const Job& job) { return job.anyThread; });
}

void TextureCache::workerLoop(std::size_t worker) {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this, worker] { return m_stop || nextJobFor(worker) != m_jobs.end(); });
        if (m_stop) break;
        const auto next = nextJobFor(worker);
        Job job = std::move(*next);
        m_jobs.erase(next);
        ++m_busy;
        lock.unlock();
        Result result = decodeJob(job);
        lock.lock();
        m_results[job.handle] = std::move(result);
        --m_busy;
        if (m_jobs.empty() && m_busy == 0) m_idle.notify_all();
    }
    lock.unlock();
    // A thread SDL did not start keeps SDL's thread-local state (its error text) until told to free it.
    SDL_TLSCleanup();
}

bool TextureCache::decodeOneHere() {
    Job job;
    {
        std::lock_guard lock(m_mutex);
        if (m_jobs.empty()) return false;
        job = std::move(m_jobs.front());
        m_jobs.pop_front();
        ++m_busy;
    }
    Result result = decodeJob(job);
    std::lock_guard lock(m_mutex);
    m_results[job.handle] = std::move(result);
    --m_busy;
    if (m_jobs.empty() && m_busy == 0) m_idle.notify_all();
    return true;
}

TextureCache::AsyncHandle TextureCache::queue(const std::string& name, AsyncCallback callback,
                                              std::vector<Job>* batch) {
    Request req;
    req.handle = m_nextHandle++;
    req.name = name;
    req.callback = std::move(callback);
    bool decodeQueued = false;
    for (const auto& r : m_requests) decodeQueued |= r.name == name && !r.ready;
    if (getTextureForKey(name) || decodeQueued) {
        // Delivery is in order, so an earlier request for the same name has cached it by then.
        req.ready = true;
    } else {
        FileUtils::Located file;
        if (!FileUtils::getInstance()->locate(name, file)) {
            logMissing(name);
            req.ready = true;
        } else {
            Job job{req.handle, std::move(file), {}, batch != nullptr};
            if (batch) {
                job.bytes = decodeBytes(job.file);
                batch->push_back(std::move(job));
            } else {
                std::lock_guard lock(m_mutex);
                m_jobs.push_back(std::move(job));
                startWorkers();
            }
        }
    }
    m_requests.push_back(std::move(req));
    return m_requests.back().handle;
}

TextureCache::AsyncHandle TextureCache::addImageAsync(const std::string& name, AsyncCallback callback) {
    const AsyncHandle handle = queue(name, std::move(callback), nullptr);
    m_wake.notify_all();  // the first thread's: the others leave it
    return handle;
}

void TextureCache::addImagesAsync(const std::vector<std::string>& names, std::function<void()> done) {
    std::vector<Job> batch;
    for (const std::string& name : names) queue(name, nullptr, &batch);
    // A request of its own after the list: delivered in order, so only once the whole list is cached.
    Request last;
    last.handle = m_nextHandle++;
    last.ready = true;
    if (done) last.callback = [done = std::move(done)](Texture*) { done(); };
    m_requests.push_back(std::move(last));
    // Largest decode first, by all it holds (a lossless WebP sheet holds twice its picture until it is
    // done): the longest decodes do not start last, and the largest buffers are held while the fewest
    // pictures are, not beside all of them at the end.
    std::stable_sort(batch.begin(), batch.end(), [](const Job& a, const Job& b) {
        return a.bytes.held + a.bytes.beside > b.bytes.held + b.bytes.beside;
    });
    {
        std::lock_guard lock(m_mutex);
        for (Job& job : batch) m_jobs.push_back(std::move(job));
        startWorkers();
    }
    m_wake.notify_all();
}

void TextureCache::cancelAsync(AsyncHandle handle) {
    for (auto& r : m_requests) {
        if (r.handle == handle) r.callback = nullptr;
    }
}

void TextureCache::unbindImageAsync(const std::string& name) {
    for (auto& r : m_requests) {
        if (r.name == name) r.callback = nullptr;
    }
}

void TextureCache::unbindAllImageAsync() {
    for (auto& r : m_requests) r.callback = nullptr;
}

void TextureCache::processAsyncCompletions() {
    if (m_workers.empty() && !m_requests.empty()) {
        // No thread to decode on: this frame's share, at least one picture.
        const auto start = std::chrono::steady_clock::now();
        while (decodeOneHere()) {
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            if (ms >= kMainThreadBudgetMs) break;
        }
    }
    // Callbacks may queue new requests or cancel others, so the queue is re-read after each one.
    while (!m_requests.empty()) {
        Request& front = m_requests.front();
        if (!front.ready) {
            Result result;
            {
                std::lock_guard lock(m_mutex);
                auto it = m_results.find(front.handle);
                if (it == m_results.end()) break;  // still decoding: everything after it waits
                result = std::move(it->second);
                m_results.erase(it);
            }
            if (getTextureForKey(front.name)) {
                // Someone loaded it synchronously in the meantime; that texture stays.
                SDL_FreeSurface(result.surface);
            } else if (Texture* t = Texture::createWithSurface(result.surface, front.name)) {
                insert(front.name, t);
            } else {
                logUndecodable(front.name, result.error);
            }
        }
        Request req = std::move(m_requests.front());
        m_requests.pop_front();
        if (req.callback) req.callback(req.name.empty() ? nullptr : getTextureForKey(req.name));
    }
}

void TextureCache::waitForAsyncDecodes() {
    if (m_workers.empty()) {
        while (decodeOneHere()) {
        }
        return;
    }
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return m_jobs.empty() && m_busy == 0; });
}

Texture* TextureCache::getTextureForKey(const std::string& name) const {
    auto it = m_textures.find(name);
    return it == m_textures.end() ? nullptr : it->second.get();
}

void TextureCache::removeTextureForKey(const std::string& name) {
    m_textures.erase(name);
}

void TextureCache::removeTexture(Texture* texture) {
    if (!texture) return;
    for (auto it = m_textures.begin(); it != m_textures.end();) {
        it = it->second.get() == texture ? m_textures.erase(it) : std::next(it);
    }
}

void TextureCache::removeAllTextures() {
    m_textures.clear();
}

std::vector<std::string> TextureCache::getCachedKeys() const {
    std::vector<std::string> keys;
    keys.reserve(m_textures.size());
    for (const auto& [k, v] : m_textures) keys.push_back(k);
    return keys;
}

}  // namespace eng
