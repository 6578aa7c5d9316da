#pragma once

#include "layers/KwUpdateComponent.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <memory>

class GenericImageList;
class Layer;

/** A layer's side-panel container as the layer stack sees it.

    The real panel is a component of the interface libraries, made by the LayerPanelFactory that
    they install. The layer owns its panel until the interface tree takes it (Layer::takePanel),
    so a layer that is never shown does not leak one.
*/
class LayerPanel
{
public:
    virtual ~LayerPanel() = default;
};

/** One control of an effect's side panel, as the effect describes it. The interface library
    turns it into the widget of its kind, names it, binds it and makes the layer its listener.

    Every bound pointer belongs to the layer and must stay valid while the page exists (the
    layer deletes its pages in Layer::releaseEditors). Texts are used exactly as given.
*/
struct LayerPanelControl
{
    enum class Kind
    {
        slider,               ///< a captioned slider: caption, value, tooltip
        segments,             ///< a captioned row of segments: caption, index, segmentTitles (an empty title shows the number)
        pictureBar,           ///< a dark bar with a label (labelName, caption) and two flip buttons (buttonNames, buttonTooltips)
        imageListTwoSliders,  ///< two captioned sliders beside a thumbnail list: caption/value/tooltip, secondCaption/secondValue/secondTooltip
        imageListSlider,      ///< one captioned slider beside a thumbnail list
        colour,               ///< a captioned colour chip bound to four bytes (alpha, red, green, blue)
        button                ///< a caption button in a holder row
    };

    Kind kind = Kind::slider;
    juce::String name;                  ///< component name: the control's identity
    juce::String caption;
    juce::String tooltip;

    float* value = nullptr;             ///< slider rows
    int* index = nullptr;               ///< segments
    std::uint8_t* colour = nullptr;     ///< colour: four bytes alpha, red, green, blue

    juce::String secondCaption;         ///< imageListTwoSliders: the second slider
    juce::String secondTooltip;
    float* secondValue = nullptr;

    juce::StringArray segmentTitles;    ///< segments, in index order
    int height = 0;                     ///< segments, pictureBar and button rows: the row height in pixels

    juce::String thumbnailGroup;        ///< image-list rows: asset-pack group of the thumbnails
    juce::String fullSizeGroup;         ///< image-list rows: the group a pick stands for
    juce::String listTitle;             ///< image-list rows: the sliding panel's title
    juce::String pictureTooltip;        ///< image-list rows: the thumbnail button's tooltip
    juce::String boundsExpression;      ///< imageListSlider: the placement handed to its list
    bool popupInPage = false;           ///< the slider's value pop-up shows in the page, not the workspace

    juce::String labelName;             ///< pictureBar: the label's component name
    juce::StringArray buttonNames;      ///< pictureBar: the horizontal and the vertical flip button
    juce::StringArray buttonTooltips;   ///< pictureBar: their tooltips
};

/** One option page of a layer's side panel as the layer stack sees it. */
class LayerOptionPage
{
public:
    virtual ~LayerOptionPage() = default;

    /** Re-reads the bound values into every control of the page, without reporting. */
    virtual void update() = 0;

    /** Names the page (the layer uses the decimal text of the page index). */
    virtual void setPageName (const juce::String& name) = 0;

    /** Places the page inside the panel, in pixels. */
    virtual void setPageBounds (int x, int y, int width, int height) = 0;

    /** Shows or hides the page. */
    virtual void setPageVisible (bool shouldBeVisible) = 0;

    /** Removes and deletes every child control of the page. */
    virtual void deleteAllPageChildren() = 0;

    //==============================================================================
    /** Starts a fresh column of controls titled title (also the title of the page's tab). */
    virtual void startControls (const juce::String& title) { (void) title; }

    /** Appends one control as a row; receiver hears of its changes (controlChanged, button
        clicks, slider changes, image-list picks).
    */
    virtual void addControl (const LayerPanelControl& control, Layer& receiver) { (void) control; (void) receiver; }

    /** Appends two controls side by side as one row. */
    virtual void addControlPair (const LayerPanelControl& left, const LayerPanelControl& right, Layer& receiver)
    {
        (void) left; (void) right; (void) receiver;
    }

    /** Lays the column out again after controls were added. */
    virtual void finishControls() {}

    /** Selects, without reporting, the entry named imageName in the image list of the row
        named rowName; nothing when the page has no such row.
    */
    virtual void selectImageNamed (const juce::String& rowName, const juce::String& imageName)
    {
        (void) rowName; (void) imageName;
    }

    /** The name of the row whose image list is list; empty when list is not on this page. */
    virtual juce::String getImageListRowName (const GenericImageList* list) const { (void) list; return {}; }
};

/** Makes the panel objects of layers. The interface library installs one at start-up with
    setInstance; until then (and in programs without an interface) layers get no panel and no
    option pages, so no component is ever made. Message thread only.
*/
class LayerPanelFactory
{
public:
    virtual ~LayerPanelFactory() = default;

    /** A new empty panel container, owned by the caller; null when none can be made. */
    virtual std::unique_ptr<LayerPanel> createPanel() { return nullptr; }

    /** A new option page, owned by the caller; null when none can be made.
        @param scrolling  give the page a scroll bar
    */
    virtual std::unique_ptr<LayerOptionPage> createOptionPage (bool scrolling) { (void) scrolling; return nullptr; }

    /** Installs the factory (not owned; it must outlive every layer); null removes it. */
    static void setInstance (LayerPanelFactory* factory) noexcept;

    /** The installed factory, or null. */
    static LayerPanelFactory* getInstance() noexcept;
};
