#pragma once

#include "imaging/pixels/KwImageAlphaByte.h"
#include "imaging/pixels/KwImageRgbaBytes.h"
#include "imaging/stored/StoredPictureBudget.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <mutex>

/** A picture folded into a stored property set (its compressed "_data" text), decoded the first
    time a reader asks for it.

    Reading a stored set lists its pictures without decoding them: a picture no reader asks for
    (and the program's effects ask for none) costs nothing but its text, which the set keeps
    anyway. Copies of the set made before the first read share one FoldedPicture, so the picture
    is decoded once, charged once to the budget of the file it came from, and the same picture
    object reaches every copy.

    Thread: get() may be called from any thread; the first call decodes under a lock.

    @tparam Image  KwImageRgbaBytes or KwImageAlphaByte
*/
template <class Image>
class FoldedPicture
{
public:
    /** @param storedText  the picture's "_data" text, not empty
        @param budget      the budget of the file the text came from (not null)
    */
    FoldedPicture (const juce::String& storedText, std::shared_ptr<StoredPictureBudget> budget);

    /** The picture, decoded on the first call (ImagePropertyPayload): the stored picture, or a
        0 x 0 one when the text cannot be decoded or the budget cannot pay for it. The same
        picture at every call; null only when memory ran out for even an empty picture.
    */
    KwRef<Image> get();

    /** The stored text, which writing the picture back stores unchanged. */
    const juce::String& getStoredText() const noexcept { return text; }

private:
    std::mutex lock;
    const juce::String text;
    std::shared_ptr<StoredPictureBudget> budget;
    KwRef<Image> picture;
    bool decoded = false;

    JUCE_DECLARE_NON_COPYABLE (FoldedPicture)
};

extern template class FoldedPicture<KwImageRgbaBytes>;
extern template class FoldedPicture<KwImageAlphaByte>;
