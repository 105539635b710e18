#include "engine/base/Ref.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <vector>

namespace eng {

namespace {
// Counted atomically only because worker threads may create and drop textures.
std::atomic<std::size_t> s_live{0};
std::vector<Ref*>& pooled() {
    static std::vector<Ref*> objects;
    return objects;
}
}  // namespace

Ref::Ref() {
    ++s_live;
}
Ref::~Ref() {
    --s_live;
}

void Ref::retain() {
    assert(m_refCount > 0);
    ++m_refCount;
}

void Ref::release() {
    assert(m_refCount > 0);
    if (--m_refCount == 0) delete this;
}

Ref* Ref::autorelease() {
    AutoreleasePool::current().add(this);
    return this;
}

std::size_t Ref::liveCount() {
    return s_live.load();
}

AutoreleasePool& AutoreleasePool::current() {
    static AutoreleasePool pool;
    return pool;
}

void AutoreleasePool::add(Ref* obj) {
    pooled().push_back(obj);
}

void AutoreleasePool::drain() {
    // Releasing may destroy objects whose destructors autorelease others; keep going until empty.
    while (!pooled().empty()) {
        std::vector<Ref*> batch;
        batch.swap(pooled());
        for (Ref* obj : batch) obj->release();
    }
}

bool AutoreleasePool::contains(const Ref* obj) const {
    const auto& v = pooled();
    return std::find(v.begin(), v.end(), obj) != v.end();
}

std::size_t AutoreleasePool::size() const {
    return pooled().size();
}

}  // namespace eng
