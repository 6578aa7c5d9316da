#pragma once

#include "dormant/panels/layers/LayerCenterItem.h"
#include "layers/Layer.h"
#include "widgets/EaseComponentAnimator.h"
#include "widgets/KwComponent.h"
#include "widgets/KwControlChangedCallback.h"
#include "widgets/KwImageButton.h"
#include "widgets/KwImageComponent.h"
#include "widgets/KwSlider.h"

#include <memory>
#include <vector>

class LayerController;
class SubLayerItem;

/** One row of the layer panel: a layer's selection background, visibility button, editable name
    field, padlock (pinned layers), opacity slider (layers with an opacity control) and, under
    them, the rows of its sub-layers.

    The row is 41 pixels high plus 26 per sub-layer row. It reports clicks to its panel, which
    selects (and rebuilds every row, deleting this one), and changes of its controls to its layer.
    Rows are made by LayerItem::create, then added to the panel's row container, then buildRow
    makes their children. The layer is borrowed. Message thread only.
*/
class LayerItem : public KwComponent,
                  public juce::Button::Listener,
                  public KwControlChangedCallback,
                  public juce::MultiTimer,
                  public LayerCenterItemCallback,
                  public juce::Slider::Listener,
                  public juce::ComboBox::Listener
{
public:
    explicit LayerItem (Layer& layer);
    ~LayerItem() override;

    /** The row for layer: a SubLayerItem for a layer with a parent, else a LayerItem. */
    static std::unique_ptr<LayerItem> create (Layer& layer);

    /** 41: the row without its sub-rows. */
    virtual int getBaseHeight() const { return 41; }

    /** getBaseHeight plus 26 per sub-layer when the layer shows its sub-layer rows. */
    virtual int getRowHeight() const;

    /** Whether any sub-row's sub-layer is selected. */
    virtual bool hasSelectedSubLayer() const;

    /** Makes the children (the row must be in its parent already). */
    virtual void buildRow();

    /** The selected or the plain row background. */
    virtual juce::Image getBackgroundImage (bool selected) const;

    /** The number of the layer's sub-layers. */
    virtual int getSubLayerCount() const;

    /** Gives the layer the sub-layer (appended for position -1, else inserted at position + 1)
        and adds its row.
        @returns the new sub-row (owned by the sub-row container)
    */
    virtual SubLayerItem* addSubLayerRow (std::unique_ptr<Layer> subLayer, int position);

    /** Moves sub-row (and its sub-layer) to index; nothing when it is there already. */
    virtual void moveSubRow (int index, SubLayerItem* subRow);

    /** Moves every sub-row to its slot (the last one on top), then fades them in. */
    virtual void animateSubRows();

    /** The sub-row slot nearest to subRow's centre (its own index on a tie or when far). */
    virtual int findSubRowDropIndex (SubLayerItem* subRow) const;

    /** Hides the visibility button (a layer that is always rendered). */
    virtual void hideVisibilityButton();

    void mouseDown (const juce::MouseEvent&) override {}
    void mouseDrag (const juce::MouseEvent&) override {}
    void mouseUp (const juce::MouseEvent& e) override;
    void update() override;
    void controlChanged (juce::Component* sender) override;
    void timerCallback (int timerID) override;
    void nameChanged (const juce::String& text) override;

    void buttonClicked (juce::Button* button) override { controlChanged (button); }
    void sliderValueChanged (juce::Slider* slider) override { controlChanged (slider); }
    void comboBoxChanged (juce::ComboBox* box) override { controlChanged (box); }

    Layer& getLayer() const noexcept { return layer; }
    const std::vector<SubLayerItem*>& getSubRows() const noexcept { return subRows; }
    LayerCenterItem* getNamePart() const noexcept { return namePart; }
    KwSliderBase* getOpacitySlider() const noexcept { return opacitySlider; }
    KwImageButton* getVisibilityButton() const noexcept { return visibilityButton; }
    KwImageComponent* getBackground() const noexcept { return background; }
    juce::Component* getSubRowContainer() const noexcept { return subRowContainer; }
    bool isPinned() const noexcept { return pinned; }

    /** The panel the row belongs to; set by whoever adds the row. Not owned. */
    LayerController* ownerPanel = nullptr;

    /** Set by the panel while the current press drags or scrolls: the release does not select. */
    bool dragging = false;

    /** The three visibility dots: visible (turquoise), hidden (dark), visible under a hidden
        layer (light grey).
    */
    static juce::Image visibleDot();
    static juce::Image hiddenDot();
    static juce::Image dimmedDot();

protected:
    /** Sets the visibility button's pictures: normal and hover show shown, pressed other. */
    void setVisibilityPictures (const juce::Image& shown, const juce::Image& other);

    /** Lays the sub-row container out for the current sub-layer count. */
    void layOutSubRowContainer();

    /** Replaces the height part of the row's own layout expression by getRowHeight, with top as
        its second part when top is not empty.
    */
    void refitRowHeight (const juce::String& top = {});

    Layer& layer;
    EaseComponentAnimator animator;
    bool pinned = false;
    LayerCenterItem* namePart = nullptr;
    KwSliderBase* opacitySlider = nullptr;
    std::vector<SubLayerItem*> subRows;   // index i shows sub-layer i; the last one on top
    KwImageComponent* background = nullptr;
    KwImageButton* visibilityButton = nullptr;
    KwComponent* subRowContainer = nullptr;

private:
    friend class LayerController;   // takes a removed sub-row out of subRows

    SubLayerItem* makeSubRow (Layer& subLayer, int index);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LayerItem)
};

/** The row of a sub-layer under its layer's row: background, visibility button and name, 26
    pixels high; no opacity slider, padlock or sub-rows. A click selects it.
*/
class SubLayerItem : public LayerItem
{
public:
    explicit SubLayerItem (Layer& subLayer);

    int getBaseHeight() const override { return 26; }
    int getRowHeight() const override { return 26; }
    int getSubLayerCount() const override { return 0; }
    juce::Image getBackgroundImage (bool selected) const override;

    void buildRow() override;
    void update() override;
    void controlChanged (juce::Component* sender) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    /** The row whose sub-rows hold this one; not owned. */
    LayerItem* parentRow = nullptr;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SubLayerItem)
};
