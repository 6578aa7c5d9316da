#include "document/WorkingPicture.h"

#include "imaging/filters/Resample.h"

#include <algorithm>

namespace WorkingPicture
{
juce::Point<int> sizeFor (int width, int height) noexcept
{
    if (width <= 0 || height <= 0)
        return {};

    if (width == 1 && height == 1)
        return { 1, 1 };

    if (width == 1 || height == 1)
    {
        const long long longer = std::max (width, height);
        const long long side = boxExtent + 1;
        const int w = (int) std::max (1LL, side * width / longer);
        const int h = (int) std::max (1LL, side * height / longer);
        return { w, h };
    }

    KwFloatRect rect (0.0f, 0.0f, (float) (width - 1), (float) (height - 1));
    rect.fitAspectInto (KwFloatRect (0.0f, 0.0f, (float) boxExtent, (float) boxExtent));
    return { (int) (rect.right - rect.left + 1.0f), (int) (rect.bottom - rect.top + 1.0f) };
}

KwRef<KwImageRgbaBytes> make (const KwImageRgbaBytes& fullSize)
{
    if (! fullSize.isValid())
        return {};

    const auto size = sizeFor (fullSize.getWidth(), fullSize.getHeight());
    auto working = KwRef<KwImageRgbaBytes>::adopt (new KwImageRgbaBytes (size.x, size.y));

    if (! working->isValid())
        return {};

    resampleRect (*working, fullSize, fullSize.getFullRect(), working->getFullRect(), ResampleType::bilinear);
    return working;
}
}
