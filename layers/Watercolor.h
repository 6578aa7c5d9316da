#pragma once

#include "imaging/pixels/RenderRandom.h"
#include "layers/Layer.h"
#include "layers/WatercolorRender.h"
#include "layers/WatercolorSettings.h"

#include <cstdint>
#include <functional>
#include <mutex>

/** The component names of the watercolour effect's controls: what its editor names them and what
    Watercolor::controlChanged knows them by.
*/
namespace WatercolorControls
{
    constexpr const char* overallStrength     = "overallStrengthSlider";
    constexpr const char* paintAreaSize       = "paintAreaSizeSlider";
    constexpr const char* saturation          = "saturationSlider";
    constexpr const char* wetEdgeStrength     = "wetEdgeStrengthSlider";
    constexpr const char* wetEdgeDetail       = "wetEdgeDetailSlider";
    constexpr const char* paperStyle          = "paperTextureSegmentController";
    constexpr const char* washRow             = "washStrengthSlider";    ///< its two sliders and the wash list
    constexpr const char* bloomRow            = "bloomStrengthSlider";   ///< its slider and the bloom list
    constexpr const char* bloomStyle          = "bloomStyleSegmentController";
    constexpr const char* flipWashHorizontal  = "flipWashHorizontalButton";
    constexpr const char* flipWashVerticle    = "flipWashVerticleButton";
    constexpr const char* flipBloomHorizontal = "flipBloomHorizontalButton";
    constexpr const char* flipBloomVerticle   = "flipBloomVerticleButton";
}

/** The watercolour effect layer (type display name "Morvane"): paints the picture below it.

    Settings live in a WatercolorSettings value; the paper, wash and bloom pictures are cached at
    the size of the last render input and dropped whenever what they show changes.

    Threads: settings, caches and control changes change on the message thread; render runs on
    a render worker. A render copies the settings and retains the cached pictures when it starts
    (under a small lock), so the message thread may change settings or drop a cache meanwhile;
    pictures a render builds are kept only when no drop happened during the render.

    Controls are known by their component names (WatercolorControls); the panel that shows them
    is the WatercolorEditor of the interface libraries, which reports each change here with its
    value.
*/
class Watercolor : public Layer
{
public:
    /** A layer with the settings of a new layer and no caches. Draws from no shared generator,
        so any thread may make one.
    */
    Watercolor();
    ~Watercolor() override;

    /** Component names of the two image-list rows. */
    static constexpr const char* washRowName  = WatercolorControls::washRow;
    static constexpr const char* bloomRowName = WatercolorControls::bloomRow;

    juce::String getClassName() const override { return "Watercolor"; }
    std::unique_ptr<Layer> createInstance() const override;
    juce::String getTypeDisplayName() const override { return "Morvane"; }
    bool hasScrollingOptionPages() const override { return true; }
    int getOptionPageCount() const override { return 0; }

    /** Every setting to the value of a new layer except the four flips; drops the caches. */
    void resetToDefaults() override;

    /** Random settings (see randomiseWatercolorSettings) from generator, using the pack's wash
        and bloom lists; drops the caches; refreshes the panel. No undo, no render.
    */
    void randomizeFrom (juce::Random& generator) override;

    /** Writes the built-in styles of this effect into its preset folder. */
    void installBuiltInPresets() override;

    /** The base keys, then the effect's keys (WatercolorSettings::saveTo). Any thread. */
    void saveSettings (KwPropertySet& set, const LayerStorageOptions& options) const override;

    /** Drops the caches, reads the effect's keys (names cleaned against the pack's first entry,
        values clamped), refreshes the panel, then reads the base keys.
    */
    void loadSettings (const KwPropertySet& set, const LayerStorageOptions& options) override;

    /** The base's caches, then the wash, bloom and paper. */
    void discardCaches() override;

    void imageSizeChanged (KwImageRgbaBytes*, KwImageRgbaBytes*) override {}
    void imageSizeRestored (KwImageRgbaBytes*, KwImageRgbaBytes*) override {}

    /** Paints the context's input into the output (renderWatercolor on a snapshot of the
        settings, the cached pictures and a seed taken under the state lock).
        @returns false when the render fails (see renderWatercolor)
    */
    bool render (LayerRenderContext& context) override;

    /** Paints over the input when the context allows it and the input is opaque (the render
        reads only the input's alpha after painting, and painting leaves every alpha at 255, as
        it was); otherwise the base's output.
    */
    void prepareOutput (const LayerRenderContext& context) override;

    /** A control reported a change, by its component name (WatercolorControls):
        - a slider's number becomes its setting, clamped into 0 to 1; the wash row's value is
          the array [wash strength, colour shift];
        - the paper style's index becomes "textureStyle" (0 to 6) and drops the paper; the bloom
          style's index "bloomStyle" (0 or 1);
        - a flip button drops its picture and toggles its flip.
        A value of another kind, and any other name, changes nothing. Then, always: the panel is
        refreshed, one undo snapshot pushed and one render asked for (finishEdit). Message thread.
    */
    void controlChanged (const juce::String& controlName, const juce::var& value) override;

    /** A pick in the wash or bloom list (the row named washRowName or bloomRowName): drops that
        picture and takes entry index of the pack group; then one undo snapshot and one render.
        An index outside the group changes nothing at all; another row only reports the edit.
    */
    void imageListItemSelected (const juce::String& rowName, int index) override;

    /** Sets "washFile" (wash true) or "bloomFile" to entry index of its pack group, as a pick in
        the image list does. @returns false (nothing changed) for an index outside the group
    */
    bool pickAssetEntry (bool wash, int index);

    //==============================================================================
    /** A copy of the current settings. Any thread. */
    WatercolorSettings getSettings() const;

    /** Replaces the settings; drops each cached picture whose source setting changed (paper
        style, wash name or flips, bloom name or flips). Message thread.
    */
    void setSettings (const WatercolorSettings& newSettings);

    /** Drop one cached picture. Message thread. */
    void dropPaper();
    void dropWash();
    void dropBloom();

    /** Fixes the seed of the wet-edge scatter for every later render (tests, tools, a worker
        with its own generator); without one, each render takes the next seed of the layer's own
        sequence, whose start differs from layer to layer. A render never touches the shared
        system generator.
    */
    void setRenderSeed (std::uint64_t seed) noexcept;

    /** Retained references to the cached pictures (may be null). Any thread. */
    WatercolorPictures getCachedPictures() const;

    /** The colour step on picture with the current settings; false when it fails. */
    virtual bool applyColorStep (KwImageRgbaBytes& picture);

protected:
    /** The colour step bound to a copy of the settings it needs; called under the lock at the
        start of a render, so it may read settings directly.
    */
    virtual std::function<bool (KwImageRgbaBytes&)> snapshotColorStep() const;

    /** Guards the settings, the cached pictures and their drop counter. */
    mutable std::mutex stateLock;

    /** Settings (read and written under stateLock). */
    WatercolorSettings settings;

    /** Drops the cached pictures whose source setting differs between settings and next, then
        makes next the settings. Called with stateLock held.
    */
    void replaceSettingsLocked (const WatercolorSettings& next);

private:
    WatercolorPictures pictures;
    std::uint64_t dropCount = 0;
    bool hasFixedSeed = false;
    std::uint64_t fixedSeed = 0;
    RenderRandom seedSequence;

    void dropAllPictures();

    /** The settings after the control named controlName showed value (see controlChanged);
        paperReport is set when it is the paper style.
    */
    static WatercolorSettings withControlValue (WatercolorSettings next, const juce::String& controlName,
                                                const juce::var& value, bool& paperReport);
};
