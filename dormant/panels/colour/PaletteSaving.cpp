/*
 * Finds the application's palette folder and saves colour lists as named palettes. savePalette
 * checks the name before building a path from it, and asks before it replaces something already
 * there.
 */
#include "dormant/panels/colour/PaletteSaving.h"

#include "dormant/panels/colour/ColorPaletteFiles.h"
#include "dormant/panels/dialogs/KwConfirmQuestion.h"
#include "dormant/panels/wizards/KwDormantPanelHost.h"
#include "platform/NativePath.h"

namespace PaletteSaving
{
juce::File paletteFolder()
{
    auto* host = KwDormantPanelHost::host();
    return ColorPaletteFiles::getPaletteFolder (host != nullptr ? host->getPanelApplicationName() : juce::String ("Morvane"));
}

bool savePalette (const juce::File& folder, const juce::String& name, const std::vector<ColorWord>& colours)
{
    if (! ColorPaletteFiles::isValidPaletteName (name))
        return false;
    const auto paletteFile = NativePath::child (folder, name + ".mvl");
    // A link is tested for separately, so one whose target is gone still leads to the question.
    if ((NativePath::exists (paletteFile) || NativePath::isLink (paletteFile))
        && ! KwConfirmQuestion::askToReplace ("Overwrite Color Palette?", "This palette already exists. Do you want to replace it?"))
        return false;
    return ColorPaletteFiles::writePalette (folder, name, colours).wasOk();
}
}
