/*
 * Finds a style's thumbnail by a linear search on effect and number; the first match wins.
 */
#include "assets/StyleThumbnails.h"

namespace StyleThumbnailData
{
    struct Entry { int effect; int number; const unsigned char* data; std::size_t size; };
    extern const Entry entries[];
    extern const int numEntries;
}

StyleThumbnailBytes getEmbeddedStyleThumbnail (StyleEffect effect, int number)
{
    // Table entries hold the effect as an int: 1 for twoTone, 0 for any other value.
    const int wanted = effect == StyleEffect::twoTone ? 1 : 0;

    for (int i = 0; i < StyleThumbnailData::numEntries; ++i)
    {
        const auto& e = StyleThumbnailData::entries[i];
        if (e.effect == wanted && e.number == number)
            return { e.data, e.size };
    }

    return {};
}
