#pragma once

#include "canvas/RenderPresetImagePreviewsThread.h"
#include "panels/PresetCategoryControl.h"
#include "panels/PresetManagerCallback.h"
#include "panels/PresetThumbnailStrip.h"
#include "widgets/EaseComponentAnimator.h"
#include "widgets/KwScroller.h"

class KwColorComponent;
class KwComponent;
class Layer;

/** The style browser: the panel along the bottom of the main window from which the user applies
    ready-made styles (preset files).

    Its top band is a row of tiles, one per effect type of the current category; under it lies the
    thumbnail strip of the chosen type's presets (PresetImageList). Small buttons hide the browser,
    save the current settings as a new preset and put the strip into its delete state. The browser
    slides down out of the window and back up; while it is away an arrow button in the main
    component's bottom-left corner brings it back, and whether it was open is kept in the settings
    ("PresetManagerOpened").

    The controller creates one browser, adds it to its component, sets callback, the component ID
    "presetControlComponent" and bounds below its bottom edge, and calls buildPanel. The browser
    never touches the layer stack: it asks callback. Children are owned through the component tree
    (the destructor deletes them); the show arrow is a child of the main component and deleted
    with the browser. Message thread only.
*/
class PresetManager : public juce::Component,
                      public PresetImageListCallback,
                      public PresetSegmentControllerCallback,
                      public juce::Button::Listener,
                      public juce::MultiTimer,
                      public KwScrollerCallback,
                      public PresetThumbnailReceiver
{
public:
    /** The panel height, without and with the category row; the tile row's height; the strip's. */
    static constexpr int panelHeight = 140;
    static constexpr int panelHeightWithCategories = 170;
    static constexpr int tileRowHeight = 28;
    static constexpr int stripHeight = 113;
    static constexpr int slideMs = 150;
    static constexpr int tileReportDelayMs = 400;

    PresetManager();
    ~PresetManager() override;

    /** The first call builds the panel; later calls list the selected effect type's folder anew. */
    virtual void buildPanel();
    /** Replaces the effect tiles (one per name of getEffectTypeNames; the first is selected) and
        refreshes the strip.
    */
    virtual void rebuildEffectTiles();
    /** Selects effect tile index without telling the controller and shows its presets. */
    virtual void selectEffect (int index);
    /** selectEffect for every tile whose caption equals name, ignoring case. */
    virtual void selectEffectByName (const juce::String& name);
    /** Selects category tile index without telling the controller (category row only). */
    virtual void selectApplication (int index);
    /** The type display names of the current category's prototypes. */
    virtual juce::StringArray getEffectTypeNames();
    /** The folder of every effect type's presets: per-user folder / application / "EffectPresets". */
    virtual juce::File getEffectPresetsRoot();
    /** Where new presets are saved: the effect presets root (layered mode), else its child named
        after the first effect layer's display name; an empty File without an effect layer.
    */
    virtual juce::File getPresetFolder();
    /** The layer presets folder (layered mode): per-user folder / application / "Layer_Presets". */
    virtual juce::File getLayerPresetsFolder();
    /** Hands a rendered preview of the preset at path to the strip. */
    virtual void setRenderedPreview (const juce::String& path, const KwImageRgbaBytes& picture);

    /** Sets the panel title (only a framed-panel background has one; none here). */
    void setEffectTitle (const juce::String& title);
    /** True when the category row is shown: at least two categories and no host mode. */
    bool hasApplicationRow();
    void toggleBadges();
    void clearThumbnails();

    /** Enables the tiles and action buttons; tile choices are ignored while disabled. */
    void setEnabled (bool shouldBeEnabled);
    void resized() override;
    void inputAttemptWhenModal() override;

    /** Acts by the button's component name, so the controller may press it with a stand-in:
        "presetArrowDownButton" closes, "upArrowButton" opens, "addPresetButton",
        "removePresetButton", "randomizeEffectButton", "leftArrowButton", "rightArrowButton",
        "changeAppButton"; any other name does nothing.
    */
    void buttonClicked (juce::Button* button) override;
    void timerCallback (int timerID) override;
    void presetChosen (const juce::String& presetPath) override;
    void presetDeleted (const juce::String& presetPath) override;
    void tileChosen (int index, PresetSegmentController* source, juce::Button* tile) override;
    void scrollerVisibleAreaChanged (KwScroller* scroller, const juce::Rectangle<int>& area) override;

    // PresetThumbnailReceiver: the preset-thumbnail worker's results go to the strip.
    void addRenderedThumbnail (const juce::String& fileName, const KwImageRgbaBytes& thumbnail) override;
    void repaintThumbnails() override { repaint(); }

    /** True while the browser is slid below its parent's bottom edge. */
    bool isClosed() const;
    bool isSliding() const { return animator.isAnimating (this); }

    PresetImageList* getImageList() const noexcept { return imageList; }
    PresetSegmentController* getEffectTiles() const noexcept { return effectTiles; }
    PresetSegmentController* getApplicationTiles() const noexcept { return applicationTiles; }
    KwScroller* getTileScroller() const noexcept { return tileScroller; }
    juce::Button* getUpArrowButton() const noexcept;
    juce::Button* findButton (const juce::String& name) const;

    PresetManagerCallback* callback = nullptr;   ///< the controller; not owned

protected:
    // What a browser variant builds on: it creates its own children into these fields, and the
    // sliding, the action buttons, the strip's previews and the destructor work on them as here.
    void buildEffectTiles();
    void buildApplicationRow();
    /** The show arrow "upArrowButton" in the main component (nothing without one). */
    void buildShowArrow();
    /** The add, remove and (hidden) randomise buttons; picturesSwapped swaps normal and pressed. */
    void buildActionButtons (bool picturesSwapped);
    void placeTileScroller (KwScroller& scroller, juce::Component& viewed, juce::Component& holder);
    juce::ImageButton* makeButton (juce::Component& parent, const juce::String& name, const juce::Image& normal,
                                   const juce::Image& down, const juce::String& bounds, const juce::String& tooltip);
    void placeUpArrow();
    void slide (bool open);
    void refreshStripFor (int effectIndex);
    void centreTile (KwScroller* scroller, juce::Button* tile, int index, int timerID, int& pendingIndex);
    void showCategoryMenu();
    std::vector<Layer*> prototypes();

    KwColorComponent* background = nullptr;
    KwComponent* mainInside = nullptr;
    KwComponent* scrollerParent = nullptr;
    KwScroller* tileScroller = nullptr;
    juce::Component* tileContainer = nullptr;
    juce::ImageButton* leftArrowButton = nullptr;
    juce::ImageButton* rightArrowButton = nullptr;
    PresetImageList* imageList = nullptr;
    PresetSegmentController* effectTiles = nullptr;
    PresetSegmentController* applicationTiles = nullptr;
    KwColorComponent* applicationScrollerParent = nullptr;
    KwScroller* applicationScroller = nullptr;
    juce::Component* changeApplicationButton = nullptr;
    juce::Component::SafePointer<juce::ImageButton> upArrowButton;
    juce::ImageButton* addPresetButton = nullptr;
    juce::ImageButton* removePresetButton = nullptr;
    juce::ImageButton* randomizeEffectButton = nullptr;
    EaseComponentAnimator animator;
    bool enabled = true;
    int pendingEffectIndex = 0;
    int pendingApplicationIndex = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetManager)
};
