/*
 * Decodes a stored picture's text on the first get() and hands out the same handle afterwards. The
 * mutex is held through the decode, so a second thread waits for the picture instead of decoding
 * it again.
 */
#include "imaging/stored/FoldedPicture.h"

#include "imaging/stored/ImagePropertyPayload.h"

#include <new>

namespace
{
    // The unnamed pointer is always null and only selects the overload for the image type.
    KwRef<KwImageRgbaBytes> decode (const juce::String& text, StoredPictureBudget& budget, KwImageRgbaBytes*)
    {
        return ImagePropertyPayload::decodeRgba (text, budget);
    }

    KwRef<KwImageAlphaByte> decode (const juce::String& text, StoredPictureBudget& budget, KwImageAlphaByte*)
    {
        return ImagePropertyPayload::decodeAlpha (text, budget);
    }
}

template <class Image>
FoldedPicture<Image>::FoldedPicture (const juce::String& storedText, std::shared_ptr<StoredPictureBudget> budgetToUse)
    : text (storedText), budget (std::move (budgetToUse))
{
    jassert (text.isNotEmpty() && budget != nullptr);
}

template <class Image>
KwRef<Image> FoldedPicture<Image>::get()
{
    const std::lock_guard<std::mutex> guard (lock);

    if (! decoded)
    {
        // Set before the outcome is known, so a failed decode is not tried again.
        decoded = true;
        picture = budget != nullptr ? decode (text, *budget, static_cast<Image*> (nullptr)) : KwRef<Image>();

        // A listed picture is never null: what cannot be read is an empty one.
        if (picture == nullptr)
            picture = KwRef<Image>::adopt (new (std::nothrow) Image());

        // The budget is needed for one decode only, so this share of it is released here.
        budget.reset();
    }

    return picture;
}

template class FoldedPicture<KwImageRgbaBytes>;
template class FoldedPicture<KwImageAlphaByte>;
