#pragma once
#include <cstddef>
#include <utility>

namespace eng {

// Intrusive reference count. A new object starts with one reference owned by its creator; factories
// hand that reference to the autorelease pool, which drops it at the end of the frame unless someone
// (a parent node, a RefPtr) has retained the object in the meantime.
class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref();

    void retain();
    void release();
    // Puts the creator's reference into the current autorelease pool; returns this.
    Ref* autorelease();
    unsigned getReferenceCount() const { return m_refCount; }

    // Number of Ref objects alive in the process; lets tests prove that nothing leaks.
    static std::size_t liveCount();

protected:
    Ref();

private:
    unsigned m_refCount = 1;
};

// Owning smart pointer over a Ref: retains what it holds, releases on reset or destruction.
template <class T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(std::nullptr_t) {}
    RefPtr(T* p) : m_p(p) {
        if (m_p) m_p->retain();
    }
    RefPtr(const RefPtr& o) : RefPtr(o.m_p) {}
    RefPtr(RefPtr&& o) noexcept : m_p(std::exchange(o.m_p, nullptr)) {}
    template <class U>
    RefPtr(const RefPtr<U>& o) : RefPtr(o.get()) {}
    ~RefPtr() {
        if (m_p) m_p->release();
    }
    RefPtr& operator=(RefPtr o) noexcept {
        std::swap(m_p, o.m_p);
        return *this;
    }
    void reset() { *this = RefPtr(); }

    T* get() const { return m_p; }
    T* operator->() const { return m_p; }
    T& operator*() const { return *m_p; }
    explicit operator bool() const { return m_p != nullptr; }
    operator T*() const { return m_p; }

private:
    T* m_p = nullptr;
};

// Objects released at the end of the current frame (the Director drains it after every step).
class AutoreleasePool {
public:
    static AutoreleasePool& current();
    void add(Ref* obj);
    // Releases every pooled reference, including those added while draining.
    void drain();
    bool contains(const Ref* obj) const;
    std::size_t size() const;

private:
    AutoreleasePool() = default;
};

// Hands `obj` to the current pool and returns it with its own type, for create functions.
template <class T>
T* autoreleased(T* obj) {
    obj->autorelease();
    return obj;
}

// Creates a T with `init(args...)`, returning it autoreleased, or null (destroyed) if init fails.
template <class T, class... Args>
T* createWithInit(Args&&... args) {
    T* obj = new T();
    if (!obj->init(std::forward<Args>(args)...)) {
        delete obj;
        return nullptr;
    }
    obj->autorelease();
    return obj;
}

}  // namespace eng
