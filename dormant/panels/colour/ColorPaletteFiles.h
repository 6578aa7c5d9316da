#pragma once

#include "panels/ColorHistoryStore.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

/** Named colour palettes on disk, with no component: each palette is a pair of files in the
    palette folder, "<name>.mvl" (a plist: "totalColors", then "ColorRed<i>", "ColorGreen<i>",
    "ColorBlue<i>", "ColorAlpha<i>" for every colour, all decimal text, in that order) and
    "<name>.jpg" (a 200 x 200 thumbnail of the colours as a swatch grid on black, quality 0.8).

    Files come from outside: a file that is not a plist reads as no colours, missing keys read
    as 255 per channel (and 27 colours when "totalColors" is missing), and the count is capped at
    maxColors, so a hostile count can neither hang the reader nor exhaust memory.
*/
namespace ColorPaletteFiles
{
    /** The most colours a palette file may bring in. */
    constexpr int maxColors = 1024;

    /** The count read when "totalColors" is missing (the colour history's capacity). */
    constexpr int defaultColorCount = 27;

    /** Edge of the thumbnail in pixels. */
    constexpr int thumbnailSize = 200;

    /** "ColorPalettes" in the application's per-user folder (the user's application-data folder,
        then applicationName); an empty File when applicationName is not a bare name.
    */
    juce::File getPaletteFolder (const juce::String& applicationName);

    /** The palette files directly inside folder ("*.mvl", no sub-folders), in listing order. */
    juce::Array<juce::File> listPaletteFiles (const juce::File& folder);

    /** The thumbnail beside a palette file: the same folder and name with its extension ".mvl"
        changed to ".jpg" (nothing else in the path changes); an empty File for a file whose
        extension is not ".mvl".
    */
    juce::File thumbnailFor (const juce::File& paletteFile);

    /** The colours of one palette file (see the namespace comment); empty when it cannot be
        parsed.
    */
    std::vector<ColorWord> readPaletteFile (const juce::File& paletteFile);

    /** The palette plist's text for colours: "totalColors" then the four keys of each colour. */
    juce::String createPaletteText (const std::vector<ColorWord>& colours);

    /** The thumbnail picture of colours (fillWithColourGrid on opaque black), as the framework
        picture that is encoded.
    */
    juce::Image createThumbnail (const std::vector<ColorWord>& colours);

    /** Writes (or replaces) the pair "<name>.mvl" and "<name>.jpg" in folder, creating the folder
        when missing. Both files are written to temporaries first and replace the old ones only
        once both are complete, so a failed write leaves an existing pair as it was.
        @returns ok, or why nothing was written
    */
    juce::Result writePalette (const juce::File& folder, const juce::String& name,
                               const std::vector<ColorWord>& colours);

    /** Deletes a palette file and, when that worked, its thumbnail (a missing file counts as
        deleted; a folder is never removed). @returns true when both are gone
    */
    bool deletePalette (const juce::File& paletteFile);

    /** True for a name a palette may carry: not empty, and letters, digits, '_', '-' and space
        only (so never a path).
    */
    bool isValidPaletteName (const juce::String& name);
}
