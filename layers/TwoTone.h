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

    /** Deletes the panel's pages first, while the colours their chips are bound to still exist. */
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

    /** Watercolor's panel, then a row with the "Main Color" and "Secondary Color" chips (both
        named "mainColorChip") and a row with the "Randomize Colors" button
        ("TwoToneRandomButton"); then refreshPanel. Nothing is built without a panel factory.
    */
    void buildPanel() override;

    /** The control named "TwoToneRandomButton" runs randomiseColoursFromButton; every other
        control (the colour chips too) goes to Watercolor.
    */
    void controlChanged (juce::Component* control) override;

    /** What the "TwoToneRandomButton" does: draws both colours, refreshes the panel, pushes one
        undo snapshot and asks for a render. Message thread.
    */
    void randomiseColoursFromButton();

    /** A copy of the colours. Any thread. */
    TwoToneColours getColours() const;

    /** Replaces the colours. Message thread. */
    void setColours (const TwoToneColours& newColours);

    /** Component name of the random-colours button. */
    static constexpr const char* randomButtonName = "TwoToneRandomButton";

protected:
    /** Saturation +100 %, the two-tone map, then a saturation change of saturation - 0.5. */
    std::function<bool (KwImageRgbaBytes&)> snapshotColorStep() const override;

    /** Watercolor's, then the colours into the chips' bytes. */
    void readPanelValuesLocked() override;

    /** Watercolor's, then a colour whose chip changed it. */
    void takePanelEditsLocked() override;

private:
    TwoToneColours colours = TwoToneColours::defaults();

    // The chips' bound bytes (alpha, red, green, blue) and the colours they were last given.
    std::uint8_t panelMain[4] {}, panelSecondary[4] {};
    TwoToneColours panelShownColours;
};
