/*
 * Picks an unused name by probing the disk, first the target, then numbered names in turn; nothing
 * is reserved, so a name can be taken afterwards.
 */
#include "app/SaveNames.h"

#include "document/PictureSaver.h"
#include "platform/NativePath.h"

namespace SaveNames
{
bool isFree (const juce::File& file)
{
    return file != juce::File() && ! NativePath::exists (file) && ! NativePath::isLink (file);
}

juce::File firstFree (const juce::File& target)
{
    if (target == juce::File() || isFree (target))
        return target;

    // "Big24 (1).jpg" goes on as the series of "Big24.jpg" from 2.
    auto series = target;
    int first = 1;
    const auto stem = NativePath::getFileNameWithoutExtension (target);
    const auto open = stem.lastIndexOf (" (");

    // Above 0, not merely found: a stem such as " (2)" has nothing before the number to name a
    // series.
    if (open > 0 && stem.endsWithChar (')'))
    {
        const auto digits = stem.substring (open + 2, stem.length() - 1);

        // Nine digits keep the sums below within int: 999999999 + 1 + 100000 is under 2147483647.
        // "(0)" and "(01)" stay part of the stem.
        if (digits.isNotEmpty() && digits.length() <= 9 && digits.containsOnly ("0123456789") && ! digits.startsWithChar ('0'))
        {
            const auto base = NativePath::child (target.getParentDirectory(), stem.substring (0, open) + NativePath::getFileExtension (target));

            if (base != juce::File())
            {
                series = base;
                first = digits.getIntValue() + 1;
            }
        }
    }

    constexpr int maxTries = 100000;

    for (int n = first; n < first + maxTries; ++n)
    {
        const auto candidate = PictureSaver::numberedName (series, n);

        if (isFree (candidate))
            return candidate;
    }

    // Returned without a check; counting from 1, this is number 100001.
    return PictureSaver::numberedName (series, first + maxTries);
}
}
