// Intrusive reference counting: objects carry their own count; Ref<T> holds one reference.
#pragma once

#include <cassert>
#include <cstddef>
#include <utility>

namespace engine {

// Counts an object's owners inside the object: each non-null Ref adds one and gives it back on
// destruction, and the release that reaches zero deletes the object. A new object starts at zero,
// so it is owned only once a Ref wraps it, as make does. A plain pointer can be wrapped again
// later and joins the same count. The count is not atomic, so sharing an object across threads
// needs outside locking.
class RefCounted {
public:
    RefCounted() = default;
    RefCounted(const RefCounted&) = delete;
    RefCounted& operator=(const RefCounted&) = delete;
    virtual ~RefCounted() = default;

    void retain() const { ++refs_; }
    void release() const {
        assert(refs_ > 0);
        if (--refs_ == 0) delete this;
    }
    int referenceCount() const { return refs_; }

private:
    mutable int refs_ = 0;
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : p_(p) { if (p_) p_->retain(); }
    Ref(const Ref& o) : p_(o.p_) { if (p_) p_->retain(); }
    Ref(Ref&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
    template <class U>
    Ref(const Ref<U>& o) : p_(o.get()) { if (p_) p_->retain(); }
    template <class U>
    Ref(Ref<U>&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
    ~Ref() { if (p_) p_->release(); }

    // The by-value parameter takes its reference first and releases the old one on return, which
    // makes self-assignment harmless.
    Ref& operator=(Ref o) noexcept { std::swap(p_, o.p_); return *this; }

    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    bool operator==(const Ref& o) const { return p_ == o.p_; }
    bool operator==(const T* o) const { return p_ == o; }
    void reset() { Ref().swap(*this); }
    void swap(Ref& o) noexcept { std::swap(p_, o.p_); }

private:
    template <class U>
    friend class Ref;
    T* p_ = nullptr;
};

// Creates a reference-counted object and hands back the first reference.
template <class T, class... Args>
Ref<T> make(Args&&... args) {
    return Ref<T>(new T(std::forward<Args>(args)...));
}

}  // namespace engine
