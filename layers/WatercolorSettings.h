#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

class KwPropertySet;

/** The settings of the watercolour effect as plain data: what the panel, the randomiser, the
    stored form (presets, projects, undo snapshots) and the render share.

    Member names are the stored keys. A render works on a copy, so the message thread may change
    the layer's settings while a render runs.
*/
struct WatercolorSettings
{
    /** Asset-pack groups of the effect's pictures. */
    static constexpr const char* texturesGroup = "Morvane_Textures";
    static constexpr const char* washesGroup   = "Morvane_Washes";
    static constexpr const char* bloomsGroup   = "Morvane_Blooms";

    /** Paper styles 0 to 5 are pack papers; 6 is the flat grey paper made in memory. */
    static constexpr int flatPaperStyle = 6;

    float overallStrength = 1.0f;     ///< 0 to 1; below 1 the painting is tinted toward white
    float paintAreaSize   = 0.5f;     ///< 0 to 1; larger paints bigger areas
    float saturation      = 0.25f;    ///< 0 to 1
    float wetEdgeStrength = 0.5f;     ///< 0 to 1
    float wetEdgeDetail   = 0.75f;    ///< 0 to 1
    int   textureStyle    = 0;        ///< 0 to 6

    juce::String washFile { "A10" };  ///< short entry name in the washes group
    float washHueShift    = 0.0f;     ///< 0 to 1
    float washStrength    = 0.25f;    ///< 0 to 1
    bool  washFlippedHorizontal = false;
    bool  washFlippedVerticle   = false;

    juce::String bloomFile { "bloom-01" };  ///< short entry name in the blooms group
    float bloomStrength   = 0.5f;     ///< 0 to 1
    int   bloomStyle      = 0;        ///< 0 Normal, 1 Inverse
    bool  bloomFlippedHorizontal = false;
    bool  bloomFlippedVerticle   = false;

    /** Every setting back to the value of a new layer, except the four flips, which stay. */
    void resetToDefaults();

    /** Writes the effect's keys into set, in their fixed order: the floats with setFloatValue,
        "textureStyle" and "bloomStyle" as integers, the flips as the floats 0 or 1, and the two
        file names only when they are not empty.
    */
    void saveTo (KwPropertySet& set) const;

    /** Reads the effect's keys from set. Missing keys give "overallStrength" 1 and 0 or false
        for everything else. A file name loses a ".jpg" or ".png" ending (any letter case);
        "a-none" or an empty name becomes firstWash / firstBloom (the first entry of the pack
        group, possibly empty). "textureStyle" is clamped into 0 to 6, so a stored value the
        panel never writes still selects a paper, and every float into 0 to 1 (NaN gives 0).
    */
    void loadFrom (const KwPropertySet& set, const juce::String& firstWash, const juce::String& firstBloom);
};

/** Reduces a stored wash or bloom name to the pack's short name: cuts a ".jpg" or ".png" ending
    (ignoring case); "a-none" or an empty result gives firstEntry.
*/
juce::String cleanEffectAssetName (const juce::String& stored, const juce::String& firstEntry);

/** The two tints of the two-tone effect, packed colours (PixelColour). */
struct TwoToneColours
{
    std::uint32_t mainColour      = 0;
    std::uint32_t secondaryColour = 0;

    /** The colours of a new layer: main (255, 200, 125, 25), secondary (255, 255, 245, 82). */
    static TwoToneColours defaults() noexcept;

    /** Writes "color1.red", "color1.green", "color1.blue", "color1.alpha", then the same for
        "color2", as floats 0 to 255.
    */
    void saveTo (KwPropertySet& set) const;

    /** Reads the eight channel keys (default 0, truncated, kept in a byte), so a set without
        them gives both colours all zero bytes.
    */
    void loadFrom (const KwPropertySet& set);
};
