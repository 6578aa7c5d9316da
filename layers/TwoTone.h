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

    juce::String getClassName() const override { return "TwoTone"; }
    std::unique_ptr<Layer> createInstance() const override;
    juce::String getTypeDisplayName() const override { return "Two Tone"; }

    /** Watercolor's reset, then both colours to their defaults. */
    void resetToDefaults() override;

    /** Watercolor's randomiser, then a random main and secondary colour; refreshes the panel. */
    void randomize() override;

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

    /** The random-colours button (see setRandomColoursButton) runs randomiseColoursFromButton;
        every other control goes to Watercolor.
    */
    void controlChanged (juce::Component* control) override;

    /** What the "TwoToneRandomButton" does: draws both colours, refreshes the panel, pushes one
        undo snapshot and asks for a render. Message thread.
    */
    void randomiseColoursFromButton();

    /** Registers the panel's random-colours button (not owned; null once the panel is released). */
    void setRandomColoursButton (const void* button) noexcept { randomColoursButton = button; }

    /** A copy of the colours. Any thread. */
    TwoToneColours getColours() const;

    /** Replaces the colours. Message thread. */
    void setColours (const TwoToneColours& newColours);

protected:
    /** Saturation +100 %, the two-tone map, then a saturation change of saturation - 0.5. */
    std::function<bool (KwImageRgbaBytes&)> snapshotColorStep() const override;

private:
    TwoToneColours colours = TwoToneColours::defaults();
    const void* randomColoursButton = nullptr;
};
