#pragma once

#include "panels/ColorHistoryStore.h"

/** Saving the colour history as a named palette from a panel: asks "Overwrite Color Palette?"
    before replacing an existing palette, then writes the pair (ColorPaletteFiles::writePalette).
    Message thread only.
*/
namespace PaletteSaving
{
    /** The palette folder of the running application (its name from the panel host). */
    juce::File paletteFolder();

    /** @returns true when the palette was written; false when the user kept the old one or the
                 write failed (an existing pair is then left as it was)
    */
    bool savePalette (const juce::File& folder, const juce::String& name, const std::vector<ColorWord>& colours);
}
