#pragma once

#include <cstddef>
#include <cstdint>

/** The memory one stored file (a preset, a project, a layer stack) may spend on its pictures.

    Every picture folded into the file, at any nesting depth, is charged to the one budget its
    reader was given, so a small file cannot claim more picture memory than the budget however
    many pictures it holds. Not thread-safe: one reader uses it at a time.
*/
class StoredPictureBudget
{
public:
    /** The budget of one stored file: 1 GiB, one picture at the pixel cap. */
    static constexpr std::uint64_t defaultBytes = std::uint64_t (1) << 30;

    explicit StoredPictureBudget (std::uint64_t bytes = defaultBytes) noexcept : remaining (bytes) {}

    /** True when numBytes more can be spent (nothing is charged). */
    bool allows (std::uint64_t numBytes) const noexcept { return numBytes <= remaining; }

    /** Charges numBytes. @returns false, charging nothing, when fewer remain */
    bool take (std::uint64_t numBytes) noexcept
    {
        if (! allows (numBytes))
            return false;

        remaining -= numBytes;
        return true;
    }

    std::uint64_t getRemaining() const noexcept { return remaining; }

private:
    std::uint64_t remaining;
};
