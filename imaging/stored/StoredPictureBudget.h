#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

/** The memory one stored file (a preset, a project, a layer stack) may spend on its pictures.

    Every picture folded into the file, at any nesting depth, is charged to the one budget its
    reader was given, so a small file cannot claim more picture memory than the budget however
    many pictures it holds. A picture is charged when it is decoded (see FoldedPicture), which
    may happen on any thread: charges are atomic.
*/
class StoredPictureBudget
{
public:
    /** The budget of one stored file: 1 GiB, one picture at the pixel cap. */
    static constexpr std::uint64_t defaultBytes = std::uint64_t (1) << 30;

    /** The budget of one preset: 64 MiB. A preset holds an effect layer's settings (a stack's in
        the layered mode), whose pictures are drawn over the working picture (at most 1501
        pixels a side, 9 MB in RGBA): a few of those, never a full-size picture.
    */
    static constexpr std::uint64_t presetBytes = std::uint64_t (64) << 20;

    explicit StoredPictureBudget (std::uint64_t bytes = defaultBytes) noexcept : remaining (bytes) {}

    /** True when numBytes more can be spent (nothing is charged). */
    bool allows (std::uint64_t numBytes) const noexcept { return numBytes <= remaining.load(); }

    /** Charges numBytes. @returns false, charging nothing, when fewer remain */
    bool take (std::uint64_t numBytes) noexcept
    {
        for (auto left = remaining.load(); numBytes <= left;)
            if (remaining.compare_exchange_weak (left, left - numBytes))
                return true;

        return false;
    }

    /** Gives back numBytes that take() charged for a picture that then could not be made. */
    void give (std::uint64_t numBytes) noexcept { remaining.fetch_add (numBytes); }

    std::uint64_t getRemaining() const noexcept { return remaining.load(); }

private:
    std::atomic<std::uint64_t> remaining;
};
