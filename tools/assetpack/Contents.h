#pragma once

#include <juce_core/juce_core.h>

/** What the generated pack holds: group names, entry names, picture sizes. */
namespace AssetContents
{
    inline const juce::String texturesGroup      { "Morvane_Textures" };
    inline const juce::String washesGroup        { "Morvane_Washes" };
    inline const juce::String bloomsGroup        { "Morvane_Blooms" };
    inline const juce::String washThumbsGroup    { "Morvane_Thumbnail_Washes" };
    inline const juce::String bloomThumbsGroup   { "Morvane_Thumbnail_Blooms" };
    // The coloured papers a new project's background may be (the family's shared group names).
    inline const juce::String scrapbookGroup       { "ScrapbookPapers" };
    inline const juce::String scrapbookThumbsGroup { "Thumbnail_ScrapbookPapers" };

    // Papers are enlarged onto full-size photos, so they keep a visible grain at 24 MP.
    constexpr int paperWidth = 3000, paperHeight = 2000;
    // Washes and blooms are soft; they are resized to the picture with bilinear or area sampling.
    constexpr int washWidth = 1500, washHeight = 1000;
    constexpr int thumbnailSize = 100;
    // Background papers are stretched over a new project's canvas: soft enough at this size.
    constexpr int scrapbookWidth = 1500, scrapbookHeight = 1000;
    constexpr int numScrapbookPapers = 8;
    constexpr int numPapers = 6;
    constexpr float jpegQuality = 0.9f;

    /** Every wash the built-in styles name, "A10" first (new layers default to it). */
    inline juce::StringArray washNames()
    {
        return juce::StringArray::fromTokens ("A10 A11 A13 A14 A15 A16 A19 A20 A22 A26 A27 A29 A33 A34 "
                                              "G07 G08 G09 G10 G11 G13 G15 G16 G17 G20 G22 G24 G25 G26 "
                                              "G27 G28 G29 G31 G32 G33 G35 G36 G38 G40 G41", " ", "");
    }

    /** The bloom numbers, 1 first (new layers default to "bloom-01"). */
    inline std::vector<int> bloomNumbers()
    {
        return { 1, 4, 5, 8, 10, 12, 15, 17, 18, 20, 21, 23, 24, 26, 29, 31, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43 };
    }

    inline juce::String paperName (int index) { return "paper-" + juce::String (index + 1).paddedLeft ('0', 2); }
    /** "sketch00" (a plain white paper, the new-project wizard's first choice) to "sketch07". */
    inline juce::String scrapbookName (int index) { return "sketch" + juce::String (index).paddedLeft ('0', 2); }
    inline juce::String bloomName (int number) { return "bloom-" + juce::String (number).paddedLeft ('0', 2); }
}
