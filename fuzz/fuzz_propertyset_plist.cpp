// Feeds arbitrary bytes to the plist reader of property sets, then writes the set back.
#include "FuzzTarget.h"

#include "imaging/stored/KwPropertySet.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto plist = XmlText::readPlist (data, size);

    if (! plist.has_value())
        return 0;

    KwPropertySet set;
    set.loadFromPlist (*plist);

    std::int64_t pixels = 0;

    for (int i = 0; i < set.getNumImages(); ++i)
        pixels += (std::int64_t) set.getImage (i)->getWidth() * set.getImage (i)->getHeight();

    for (int i = 0; i < set.getNumAlphaImages(); ++i)
        pixels += (std::int64_t) set.getAlphaImage (i)->getWidth() * set.getAlphaImage (i)->getHeight();

    // Re-compressing a picture the size cap allows takes seconds; keep each run short.
    if (pixels < 1000000)
        set.createPlistXml();

    return 0;
}
