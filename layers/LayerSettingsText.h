#pragma once

#include "imaging/stored/KwPropertySet.h"

/** Layer settings carried as plist XML text inside another property set (stored stacks, layer
    presets and sub-layers keep their nested settings this way, since stored property sets hold
    no child sets).
*/
namespace LayerSettingsText
{
    /** The set's plist XML document as text. */
    juce::String toPlistText (const KwPropertySet& set);

    /** Parses plist XML text into set (its pairs replaced, its pictures added to).

        The pictures folded into the text are charged to budget: pass the budget of the set the
        text was stored in (KwPropertySet::getPictureBudget), so one stored file has one budget
        however deeply its settings nest. A null budget gives the text a fresh one.

        @returns false, leaving set as it was, when the text is not an acceptable XML document
    */
    bool fromPlistText (const juce::String& text, KwPropertySet& set,
                        std::shared_ptr<StoredPictureBudget> budget = nullptr);
}
