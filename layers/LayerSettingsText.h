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

    /** Parses plist XML text into set (added to what it holds).
        @returns false, leaving set as it was, when the text does not parse as XML
    */
    bool fromPlistText (const juce::String& text, KwPropertySet& set);
}
