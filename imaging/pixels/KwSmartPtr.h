#pragma once

#include <atomic>
#include <cstddef>
#include <type_traits>
#include <utility>

/** Intrusive reference-count base of the picture types.

    A new object starts with a count of 1, held by whoever constructed it. retain() adds a
    reference, release() drops one and deletes the object when the count reaches 0. The count
    is atomic, so two threads may retain and release the same object; the object's contents
    still belong to one thread at a time.
*/
class KwSmartPtr
{
public:
    KwSmartPtr() noexcept = default;
    KwSmartPtr (const KwSmartPtr&) noexcept {}
    KwSmartPtr& operator= (const KwSmartPtr&) noexcept { return *this; }
    virtual ~KwSmartPtr() = default;

    /** Adds one reference. */
    virtual void retain() noexcept { refCount.fetch_add (1, std::memory_order_relaxed); }

    /** Drops one reference; the last release deletes the object. */
    virtual void release() noexcept
    {
        if (refCount.fetch_sub (1, std::memory_order_acq_rel) == 1)
            delete this;
    }

    /** The current count (for tests and assertions only). */
    int getReferenceCount() const noexcept { return refCount.load (std::memory_order_relaxed); }

private:
    std::atomic<int> refCount { 1 };
};

/** Owning handle of a KwSmartPtr object: holds one reference and releases it when it lets go.

    KwRef<T>::adopt takes over the creator's first reference; KwRef<T>::share adds one.
*/
template <class T>
class KwRef
{
public:
    KwRef() noexcept = default;
    KwRef (std::nullptr_t) noexcept {}

    /** Takes over a reference the caller already holds (for example a new object's first one). */
    static KwRef adopt (T* object) noexcept { KwRef r; r.object = object; return r; }

    /** Adds a reference to an object somebody else holds. */
    static KwRef share (T* object) noexcept
    {
        if (object != nullptr)
            object->retain();
        return adopt (object);
    }

    KwRef (const KwRef& other) noexcept : object (other.object) { if (object != nullptr) object->retain(); }
    KwRef (KwRef&& other) noexcept : object (std::exchange (other.object, nullptr)) {}

    template <class U, class = std::enable_if_t<std::is_convertible<U*, T*>::value>>
    KwRef (KwRef<U>&& other) noexcept : object (other.handOver()) {}

    KwRef& operator= (KwRef other) noexcept { std::swap (object, other.object); return *this; }
    ~KwRef() { reset(); }

    /** Drops the held reference, if any. */
    void reset() noexcept
    {
        if (auto* o = std::exchange (object, nullptr))
            o->release();
    }

    /** Gives up the held reference without releasing it; the caller now owns it. */
    T* handOver() noexcept { return std::exchange (object, nullptr); }

    T* get() const noexcept { return object; }
    T* operator->() const noexcept { return object; }
    T& operator*() const noexcept { return *object; }
    explicit operator bool() const noexcept { return object != nullptr; }
    bool operator== (const KwRef& other) const noexcept { return object == other.object; }
    bool operator!= (const KwRef& other) const noexcept { return object != other.object; }
    bool operator== (std::nullptr_t) const noexcept { return object == nullptr; }
    bool operator!= (std::nullptr_t) const noexcept { return object != nullptr; }

private:
    T* object = nullptr;
};
