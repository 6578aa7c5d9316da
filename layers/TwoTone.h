#pragma once

#include "layers/Watercolor.h"

/** The two-tone effect layer (type display name "Two Tone"): a watercolour whose colours are
    first mapped onto a main and a secondary tint.

    Threads as for Watercolor; the colours are guarded by the same lock as the settings.
*/
class TwoTone : public Watercolor
{
public:
    /** A layer with the watercolour defaults and the default colours. */
    TwoTone();
    ~TwoTone() override;

    /** Component name of the random-colours button. */
    static constexpr const char* randomButtonName = "TwoToneRandomButton";

    /** Component name of both colour chips (the main and the secondary colour). */
    static constexpr const char* colourChipsName = "mainColorChip";

    juce::String getClassName() const override { return "TwoTone"; }
    std::unique_ptr<Layer> createInstance() const override;
    juce::String getTypeDisplayName() const override { return "Two Tone"; }

    /** Watercolor's reset, then both colours to their defaults. */
    void resetToDefaults() override;

    /** Watercolor's randomiser, then a random main and secondary colour from generator;
        refreshes the panel.
    */
    void randomizeFrom (juce::Random& generator) override;

    /** Writes this effect's built-in styles into its preset folder. */
    void installBuiltInPresets() override;

    /** Watercolor's keys, then the eight colour channels as floats. Touches no control, so it
        may run on a worker.
    */
    void saveSettings (KwPropertySet& set, const LayerStorageOptions& options) const override;

    /** Watercolor's reader, then the eight colour channels (missing ones give 0), then a
        refresh of the panel.
    */
    void loadSettings (const KwPropertySet& set, const LayerStorageOptions& options) override;

    /** The control named "TwoToneRandomButton" runs randomiseColoursFromButton. The colour chips
        ("mainColorChip", both of them) show the array [main colour, secondary colour] as packed
        colours (PixelColour), which become the colours before Watercolor's handler finishes the
        edit; every other control goes to Watercolor.
    */
    void controlChanged (const juce::String& controlName, const juce::var& value) override;

    /** What the "TwoToneRandomButton" does: draws both colours, refreshes the panel, pushes one
        undo snapshot and asks for a render. Message thread.
    */
    void randomiseColoursFromButton();

    /** A copy of the colours. Any thread. */
    TwoToneColours getColours() const;

    /** Replaces the colours. Message thread. */
    void setColours (const TwoToneColours& newColours);

protected:
    /** Saturation +100 %, the two-tone map, then a saturation change of saturation - 0.5. */
    std::function<bool (KwImageRgbaBytes&)> snapshotColorStep() const override;

private:
    TwoToneColours colours = TwoToneColours::defaults();
};
