#pragma once

#include "imaging/pixels/PixelLimits.h"

#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>

/** A fixed-size array of zero-initialised trivial values in pixel memory (PixelLimits): large
    arrays come from the system already zeroed, in huge pages, so making one costs no fill.
*/
template <typename T>
class ZeroedArray
{
    static_assert (std::is_trivially_copyable<T>::value, "ZeroedArray holds plain values");

public:
    ZeroedArray() noexcept = default;

    /** count zeros. @throws std::bad_alloc when memory runs out */
    explicit ZeroedArray (std::size_t count)
        : values (count == 0 ? nullptr : reinterpret_cast<T*> (PixelLimits::allocateZeroedBytes (count * sizeof (T))),
                  Deleter { count * sizeof (T) }),
          size (count)
    {
        if (count != 0 && values == nullptr)
            throw std::bad_alloc();
    }

    T* data() noexcept                                  { return values.get(); }
    const T* data() const noexcept                      { return values.get(); }
    T& operator[] (std::size_t i) noexcept              { return values.get()[i]; }
    const T& operator[] (std::size_t i) const noexcept  { return values.get()[i]; }
    std::size_t getSize() const noexcept                { return size; }
    std::size_t getByteCount() const noexcept           { return size * sizeof (T); }

private:
    struct Deleter
    {
        std::size_t bytes = 0;
        void operator() (T* p) const noexcept { PixelLimits::freeBuffer (reinterpret_cast<std::uint8_t*> (p), bytes); }
    };

    std::unique_ptr<T, Deleter> values;
    std::size_t size = 0;
};
