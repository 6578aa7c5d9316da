#pragma once

#include "imaging/pixels/RenderRandom.h"
#include "layers/Layer.h"
#include "layers/WatercolorRender.h"
#include "layers/WatercolorSettings.h"

#include <cstdint>
#include <functional>
#include <mutex>

/** What a reported control change does beyond writing its own value. */
enum class WatercolorControl
{
    other,                 ///< a slider, the bloom-style control, a colour picker: nothing more
    paperStyle,            ///< drops the paper
    flipWashHorizontal,    ///< drops the wash and toggles its flip
    flipWashVerticle,
    flipBloomHorizontal,   ///< drops the bloom and toggles its flip
    flipBloomVerticle
};

/** The control kind of a component name of the panel ("flipWashHorizontalButton" ...); every
    name that is not one of those five is WatercolorControl::other.
*/
WatercolorControl watercolorControlForName (const juce::String& componentName);

/** The watercolour effect layer (type display name "Morvane"): paints the picture below it.

    Settings live in a WatercolorSettings value; the paper, wash and bloom pictures are cached at
    the size of the last render input and dropped whenever what they show changes.

    Threads: settings, caches and control changes change on the message thread; render runs on
    a render worker. A render copies the settings and retains the cached pictures when it starts
    (under a small lock), so the message thread may change settings or drop a cache meanwhile;
    pictures a render builds are kept only when no drop happened during the render.

    Side panel: one option page titled "Adjust" (built only when the interface has installed a
    LayerPanelFactory). Its controls are bound to a panel copy of the settings that only the
    message thread touches; a reported change takes the edited values into the settings under
    the lock, so a render never reads a value a control is writing. Controls are recognised by
    their component names, and the wash and bloom lists through the page that holds them, so the
    layer keeps no pointer to any control and nothing is left dangling by releaseEditors.
*/
class Watercolor : public Layer
{
public:
    /** A layer with the settings of a new layer and no caches. */
    Watercolor();

    /** Deletes the panel's pages first, while the values their controls are bound to still exist. */
    ~Watercolor() override;

    /** Component names of the two image-list rows (their lists carry the same names). */
    static constexpr const char* washRowName  = "washStrengthSlider";
    static constexpr const char* bloomRowName = "bloomStrengthSlider";

    /** Asset-pack groups the two lists show (same entries, same order as the picture groups). */
    static constexpr const char* washThumbnailsGroup  = "Morvane_Thumbnail_Washes";
    static constexpr const char* bloomThumbnailsGroup = "Morvane_Thumbnail_Blooms";

    juce::String getClassName() const override { return "Watercolor"; }
    std::unique_ptr<Layer> createInstance() const override;
    juce::String getTypeDisplayName() const override { return "Morvane"; }
    bool hasScrollingOptionPages() const override { return true; }
    int getOptionPageCount() const override { return 0; }

    /** Every setting to the value of a new layer except the four flips; drops the caches. */
    void resetToDefaults() override;

    /** Random settings (see randomiseWatercolorSettings) from JUCE's system generator, using the
        pack's wash and bloom lists; drops the caches; refreshes the panel. No undo, no render.
    */
    void randomize() override;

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

    /** Builds the side panel: the base's page, then the eleven rows of the "Adjust" page (global
        strength; colour detail and enhance colours side by side; wet-edge strength and detail;
        paper style; the wash bar and row; the bloom bar, row and style), then refreshPanel.
        Nothing is built without a panel factory.
    */
    void buildPanel() override;

    /** Copies the settings into the panel's values, re-reads them into every control (the
        base's refresh), then selects the entries named "washFile" and "bloomFile" in the wash
        and bloom lists. Message thread.
    */
    void refreshPanel() override;

    /** A control of the panel reported a change it has written: recognised by its component
        name (watercolorControlForName), then applyControlChange.
    */
    void controlChanged (juce::Component* control) override;

    /** The change of one kind of control: the values edited in the panel are taken into the
        settings; the paper-style control drops the paper; a flip button drops its picture and
        toggles its flip; then the panel is refreshed, one undo snapshot pushed and one render
        asked for (also for other controls). Message thread.
    */
    void applyControlChange (WatercolorControl kind);

    /** A pick in the wash or bloom list (the list of the row named washRowName or bloomRowName
        on one of the layer's pages): drops that picture, takes entry index of the pack group,
        then pushes an undo snapshot and asks for a render. An index outside the group changes
        nothing at all.
    */
    void imageListItemSelected (GenericImageList* list, int index) override;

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

    /** Fixes the seed of the wet-edge scatter for every later render (tests, tools); without
        one, each render takes the next seed of the layer's own sequence, which starts from a
        draw of JUCE's system generator on the thread that constructs the layer. A render never
        touches the shared system generator.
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

    /** What the panel's controls are bound to, and what they were last given. Message thread. */
    WatercolorSettings panelValues, panelShown;

    /** Copies the settings into the panel values. Called with stateLock held. */
    virtual void readPanelValuesLocked();

    /** Takes every panel value that a control changed since the last read into the settings,
        dropping the paper when the paper style changes. Called with stateLock held.
    */
    virtual void takePanelEditsLocked();

    /** Drops the cached pictures whose source setting differs between settings and next, then
        makes next the settings. Called with stateLock held.
    */
    void replaceSettingsLocked (const WatercolorSettings& next);

    /** The first option page, or null when the panel is not built. */
    LayerOptionPage* getFirstOptionPage() const;

private:
    WatercolorPictures pictures;
    std::uint64_t dropCount = 0;
    bool hasFixedSeed = false;
    std::uint64_t fixedSeed = 0;
    RenderRandom seedSequence;

    void dropAllPictures();
    void reportChange();
};
