#include "engine/resource/TextureCache.h"

#include <SDL.h>
#include <sched.h>

#include <algorithm>
#include <atomic>

#include "engine/platform/Log.h"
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
    if (sched_getaffinity(0, sizeof set, &set) == 0) return static_cast<unsigned>(std::max(1, CPU_COUNT(&set)));
#endif
    return std::max(1u, std::thread::hardware_concurrency());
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

TextureCache::~TextureCache() {
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
        m_jobs.clear();
    }
    m_wake.notify_all();
    if (m_worker.joinable()) m_worker.join();
    for (auto& [handle, result] : m_results) SDL_FreeSurface(result.surface);
}

Texture* TextureCache::insert(const std::string& name, Texture* texture) {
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
    std::string bytes;
    if (!readFile(file, bytes)) {
        logUndecodable(name, "cannot read the file");
        return nullptr;
    }
    std::string error;
    Texture* t = Texture::createWithSurface(
        Texture::decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), error), name);
    if (!t) {
        logUndecodable(name, error);
        return nullptr;
    }
    return insert(name, t);
}

void TextureCache::addImages(const std::vector<std::string>& names, unsigned threads) {
    // Four are enough: the longest single decode is then about as long as a quarter of them all, and
    // each more thread holds another picture's buffers at the start-up peak.
    if (threads == 0) threads = std::min(usableCores(), 4u);
    if (threads == 1) {
        // Nothing to share the work with: one after another, as addImage does, holds the least memory.
        for (const std::string& name : names) addImage(name);
        return;
    }
    struct Item {
        const std::string* name = nullptr;
        bool found = false;
        FileUtils::Located file;
        Sint64 size = 0;
        SDL_Surface* surface = nullptr;
        std::string error;
    };
    std::vector<Item> items;
    items.reserve(names.size());
    for (const std::string& name : names) {
        // A name twice in the list, or already cached, is decoded once at most.
        bool seen = getTextureForKey(name) != nullptr;
        for (const Item& it : items) seen |= *it.name == name;
        if (seen) continue;
        Item item;
        item.name = &name;
        item.found = FileUtils::getInstance()->locate(name, item.file);
        if (item.found) {
            if (SDL_RWops* rw = item.file.source->open(item.file.name)) {
                item.size = SDL_RWsize(rw);
                SDL_RWclose(rw);
            }
        }
        items.push_back(std::move(item));
    }
    // Largest first, so that the longest decode does not start last. Each file is read only when its
    // decode starts, so the compressed bytes of the whole list are never held at once.
    std::vector<size_t> order(items.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return items[a].size > items[b].size; });
    threads = std::max(1u, std::min<unsigned>(threads, static_cast<unsigned>(items.size())));
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t k; (k = next++) < order.size();) {
            Item& it = items[order[k]];
            if (!it.found) continue;
            std::string bytes;
            if (!readFile(it.file, bytes)) {
                it.error = "cannot read the file";
                continue;
            }
            it.surface = Texture::decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), it.error);
        }
    };
    std::vector<std::thread> pool;
    // The calling thread decodes too: with one thread nothing is started.
    // A thread SDL did not start keeps SDL's thread-local state (its error text) until told to free it.
    for (unsigned t = 1; t < threads; ++t)
        pool.emplace_back([&work] {
            work();
            SDL_TLSCleanup();
        });
    work();
    for (std::thread& t : pool) t.join();
    for (Item& it : items) {
        if (!it.found) {
            logMissing(*it.name);
        } else if (Texture* t = it.surface ? Texture::createWithSurface(it.surface, *it.name) : nullptr) {
            insert(*it.name, t);
        } else {
            logUndecodable(*it.name, it.error);
        }
    }
}

void TextureCache::startWorker() {
    if (!m_worker.joinable()) m_worker = std::thread([this] { workerLoop(); });
}

void TextureCache::workerLoop() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stop || !m_jobs.empty(); });
        if (m_stop) {
            SDL_TLSCleanup();
            return;
        }
        Job job = std::move(m_jobs.front());
        m_jobs.pop_front();
        m_busy = true;
        lock.unlock();

        Result result;
        std::string bytes;
        if (readFile(job.file, bytes)) {
            result.surface =
                Texture::decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), result.error);
        } else {
            result.error = "cannot read the file";
        }

        lock.lock();
        m_results[job.handle] = std::move(result);
        m_busy = false;
        if (m_jobs.empty()) m_idle.notify_all();
    }
}

TextureCache::AsyncHandle TextureCache::addImageAsync(const std::string& name, AsyncCallback callback) {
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
            std::lock_guard lock(m_mutex);
            m_jobs.push_back({req.handle, std::move(file)});
            startWorker();
        }
    }
    m_requests.push_back(std::move(req));
    m_wake.notify_one();
    return m_requests.back().handle;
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
    {
        std::lock_guard lock(m_mutex);
        for (auto& r : m_requests) {
            if (r.ready || r.decoded) continue;
            auto it = m_results.find(r.handle);
            if (it == m_results.end()) continue;
            r.decoded = true;
            Texture* t = nullptr;
            if (!getTextureForKey(r.name)) {
                t = Texture::createWithSurface(it->second.surface, r.name);
                if (t) {
                    insert(r.name, t);
                } else {
                    logUndecodable(r.name, it->second.error);
                }
            } else {
                // Someone loaded it synchronously in the meantime; that texture stays.
                SDL_FreeSurface(it->second.surface);
            }
            m_results.erase(it);
        }
    }
    // Callbacks may queue new requests or cancel others, so the queue is re-read after each one.
    while (!m_requests.empty() && (m_requests.front().ready || m_requests.front().decoded)) {
        Request req = std::move(m_requests.front());
        m_requests.pop_front();
        if (req.callback) req.callback(getTextureForKey(req.name));
    }
}

void TextureCache::waitForAsyncDecodes() {
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return m_jobs.empty() && !m_busy; });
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
