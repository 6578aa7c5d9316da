/*
 * Builds a layer's row with its sub-rows, keeps its pictures in step with the layer and passes on
 * clicks and control changes. buildRow creates the children and makeSubRow hands the owner panel
 * down to the sub-rows, so ownerPanel has to be set before buildRow runs. The layer's sub-layer
 * list and subRows share one order, and row heights follow the layer's count, so edits must keep
 * both in step. A visibility click changes the layer first and then calls update to redraw. The
 * child pointers in the members are freed by the destructor through deleteOwnedChildren.
 */
#include "dormant/panels/layers/LayerItem.h"

#include "dormant/panels/layers/LayerController.h"
#include "imaging/embedded/ImageResourceRegistry.h"
#include "layers/LayerManager.h"
#include "widgets/KwBoundsExpression.h"

namespace
{
    constexpr int subRowHeight = 26;
    constexpr int fadeTimer = 150;

    /** The row's layout expression with its height part replaced (top too, when given). */
    juce::String withHeight (const juce::String& expression, const juce::String& top, int height)
    {
        // With height 67, "0, 84, left + width, top + 41" becomes "0, 84, left + width, top + 67".
        // Anything that does not split into four parts at its commas gives an empty string, which
        // refitRowHeight takes as "leave the layout alone".
        juce::StringArray parts;
        parts.addTokens (expression, ",", {});

        if (parts.size() != 4)
            return {};

        return parts[0] + ", " + (top.isNotEmpty() ? top : parts[1].trim()) + ", " + parts[2].trim()
             + ", top + " + juce::String (height);
    }

    void animateTo (EaseComponentAnimator& animator, juce::Component& c, int y, float alpha)
    {
        // Moves to x 0 at the given y in 150 ms and keeps the component's size.
        animator.animateComponent (&c, { 0, y, c.getWidth(), c.getHeight() }, alpha, 150, false, 0.5, 0.5, 0);
    }
}

//==============================================================================
LayerItem::LayerItem (Layer& l)
    : layer (l), pinned (l.isPinned())
{
    setWantsKeyboardFocus (true);
}

LayerItem::~LayerItem()
{
    // The timer stops first, so no callback can reach sub-rows that are being deleted. The
    // children go while this object still exists, because the buttons and the slider hold it as
    // their listener.
    stopTimer (fadeTimer);
    deleteOwnedChildren();
}

std::unique_ptr<LayerItem> LayerItem::create (Layer& layer)
{
    if (layer.getParent() != nullptr)
        return std::make_unique<SubLayerItem> (layer);

    return std::make_unique<LayerItem> (layer);
}

juce::Image LayerItem::visibleDot()  { return getInterfaceImage ("layer_show"); }
juce::Image LayerItem::hiddenDot()   { return getInterfaceImage ("layer_hide"); }

juce::Image LayerItem::dimmedDot()
{
    static juce::Image dimmed;

    if (dimmed.isNull())
    {
        auto shown = visibleDot();

        if (shown.isValid())
        {
            // Image objects share their pixels, so without the copy the greying would also change
            // the picture of the normal visible dot. If that picture is not available, dimmed
            // stays null and the next call tries again.
            dimmed = shown.createCopy();
            dimmed.desaturate();
            dimmed.multiplyAllAlphas (0.6f);
        }
    }

    return dimmed;
}

int LayerItem::getRowHeight() const
{
    // Three shown sub-layers give 41 + 3 * 26 = 119; if the layer does not show them the row stays
    // at 41, although the sub-rows exist.
    return layer.showSubLayerRows() ? getBaseHeight() + subRowHeight * getSubLayerCount() : getBaseHeight();
}

int LayerItem::getSubLayerCount() const
{
    return (int) layer.getSubLayers().size();
}

bool LayerItem::hasSelectedSubLayer() const
{
    for (auto* sub : subRows)
        if (sub->getLayer().isSelected())
            return true;

    return false;
}

juce::Image LayerItem::getBackgroundImage (bool selected) const
{
    return getInterfaceImage (selected ? "layer_layer_selected" : "layer_layer_inactive");
}

void LayerItem::setVisibilityPictures (const juce::Image& shown, const juce::Image& other)
{
    // The pressed picture is the state a click would lead to. The transparent overlay colours
    // leave the pictures untinted.
    if (visibilityButton != nullptr)
        visibilityButton->setImages (false, true, true,
                                     shown, 1.0f, juce::Colours::transparentBlack,
                                     shown, 1.0f, juce::Colours::transparentBlack,
                                     other, 1.0f, juce::Colours::transparentBlack);
}

void LayerItem::refitRowHeight (const juce::String& top)
{
    // Only the height part, and the top if given, changes; left and width stay as the panel laid
    // them out. A row without a parent is left alone, since its expression may refer to one.
    const auto expression = withHeight (getBoundsExpression (*this), top, getRowHeight());

    if (expression.isNotEmpty() && getParentComponent() != nullptr)
        setBoundsExpression (*this, expression);
}

void LayerItem::layOutSubRowContainer()
{
    // Starts at y 40, one pixel above the end of the base part; the first sub-row sits at y 1
    // inside it and so begins at 41.
    if (subRowContainer != nullptr)
        setBoundsExpression (*subRowContainer, "0, " + juce::String (getBaseHeight() - 1) + ", left + parent.width, top + "
                                                   + juce::String (subRowHeight * getSubLayerCount()));
}

void LayerItem::buildRow()
{
    background = addOwnedChild (std::make_unique<KwImageComponent> (juce::String()));
    setBoundsExpression (*background, "0, 0, left + parent.width, top + " + juce::String (getBaseHeight()));
    background->setImage (getBackgroundImage (layer.isSelected()), juce::RectanglePlacement::stretchToFit);
    // Clicks pass through the background to the row itself, whose mouseUp selects.
    background->setInterceptsMouseClicks (false, false);

    namePart = addOwnedChild (std::make_unique<LayerCenterItem> (layer.getName(), this));
    namePart->buildContent();
    namePart->setSize (100, 20);
    namePart->setCentrePosition (130, 22);
    namePart->row = this;

    if (layer.hasOpacityControl())
    {
        opacitySlider = addOwnedChild (std::make_unique<KwSliderBase> ("layerOpacitySlider"));
        opacitySlider->setBounds (192, 15, 33, 14);
        // The range comes before the value, because a slider constrains its value to the range it
        // has.
        opacitySlider->setRange (0.0, 1.0, 0.01);
        opacitySlider->setValue (layer.getOpacity(), juce::dontSendNotification);
        // A drag of the slider reports once, on release, so the layer is not changed at every
        // step.
        opacitySlider->setChangeNotificationOnlyOnRelease (true);
        opacitySlider->setPopupDisplayEnabled (false, false, nullptr);
        opacitySlider->setScrollWheelEnabled (false);
        opacitySlider->setSliderStyle (juce::Slider::LinearBar);
        opacitySlider->setTextValueSuffix ("%");
        // Added after the value is set, so building the row does not write the opacity back to the
        // layer.
        opacitySlider->addListener (this);
        opacitySlider->setColour (juce::Slider::thumbColourId, juce::Colour (65, 65, 65));
        opacitySlider->setColour (juce::Slider::backgroundColourId, juce::Colour (109, 109, 109));
        opacitySlider->setColour (juce::Slider::textBoxTextColourId, juce::Colours::white);
        opacitySlider->setColour (juce::Slider::textBoxBackgroundColourId, juce::Colour (109, 109, 109));
        opacitySlider->setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::black);
        opacitySlider->setColour (juce::Slider::textBoxHighlightColourId, juce::Colour (142, 210, 219));
        opacitySlider->setTooltip ("Change the layers opacity click then drag left or right or click in the box then type the number.");
        opacitySlider->updateFromModel();
    }

    if (pinned)
    {
        auto* padlock = addOwnedChild (std::make_unique<KwImageComponent> (juce::String()));
        padlock->setImage (getInterfaceImage ("layer_lock"), juce::RectanglePlacement::stretchToFit);
        padlock->setBounds (190, 10, 20, 20);
        padlock->setInterceptsMouseClicks (false, false);
    }

    visibilityButton = addOwnedChild (std::make_unique<KwImageButton> ("layerVisibleCheckbox"));
    setBoundsExpression (*visibilityButton, "6, 11, left + 20, top + 20");
    if (layer.isVisible())
        setVisibilityPictures (visibleDot(), hiddenDot());
    else
        setVisibilityPictures (hiddenDot(), visibleDot());
    visibilityButton->addListener (this);

    if (layer.isAlwaysRendered())
        hideVisibilityButton();

    // The panel may have laid the row out for another height; this fits it to the sub-layers while
    // keeping its top.
    refitRowHeight();

    // Made even when there are no sub-layers, with height 0, because addSubLayerRow refuses to
    // work without it.
    subRowContainer = addOwnedChild (std::make_unique<KwComponent> ("ItemLayerContainer"));
    layOutSubRowContainer();

    const auto& subLayers = layer.getSubLayers();

    // Built in list order, so subRows[j] shows sub-layer j.
    for (int j = 0; j < (int) subLayers.size(); ++j)
        subRows.push_back (makeSubRow (*subLayers[(size_t) j], j));

    animateSubRows();
}

SubLayerItem* LayerItem::makeSubRow (Layer& subLayer, int index)
{
    auto* subRow = subRowContainer->addOwnedChild (std::make_unique<SubLayerItem> (subLayer));
    // Both links are set before buildRow: it calls update, which reads the parent layer's
    // visibility to choose the dot, and clicks on the sub-row need the panel.
    subRow->parentRow = this;
    subRow->ownerPanel = ownerPanel;
    subRow->setName ("SubLayer" + juce::String (index));
    // Every sub-row starts at y 0; animateSubRows then spreads them out.
    setBoundsExpression (*subRow, "0, 0, left + parent.width, top + " + juce::String (subRowHeight));
    subRow->buildRow();
    return subRow;
}

void LayerItem::hideVisibilityButton()
{
    if (visibilityButton != nullptr)
        visibilityButton->setVisible (false);
}

void LayerItem::animateSubRows()
{
    // Three sub-rows land at y 1 for index 2, 27 for index 1 and 53 for index 0.
    int y = 1;

    for (auto it = subRows.rbegin(); it != subRows.rend(); ++it)
    {
        animateTo (animator, **it, y, (*it)->getAlpha());
        y += subRowHeight;
    }

    // The fade begins 25 ms after the 150 ms moves end. Another call before that restarts the
    // wait.
    if (! subRows.empty())
        startTimer (fadeTimer, 175);
}

void LayerItem::timerCallback (int timerID)
{
    // Makes the timer fire once for each start.
    stopTimer (timerID);

    if (timerID == fadeTimer)
        for (auto* sub : subRows)
            animator.fadeIn (sub, 150);
}

SubLayerItem* LayerItem::addSubLayerRow (std::unique_ptr<Layer> subLayer, int position)
{
    if (subLayer == nullptr || subRowContainer == nullptr)
        return nullptr;

    // Kept because the owning pointer is moved into the layer below, while the sub-layer is still
    // needed for its row.
    auto* sub = subLayer.get();
    sub->setCallback (layer.getCallback());

    if (position == -1)
        layer.addSubLayer (std::move (subLayer));
    else
        layer.insertSubLayer (std::move (subLayer), position);

    sub->setParent (&layer);
    // The layer has to hold the sub-layer by now, since the new height comes from its count.
    // Passing the present y keeps the row where it stands, even if its stored expression names
    // another top.
    refitRowHeight (juce::String (getY()));

    // The name number is the new count minus one, not the place: inserting at position 0 into a
    // list of two puts the row at index 1 but names it "SubLayer2".
    auto* subRow = makeSubRow (*sub, getSubLayerCount() - 1);

    // The rows run in the order of the layer's list.
    const auto& list = layer.getSubLayers();
    const auto at = std::find_if (list.begin(), list.end(), [sub] (const auto& l) { return l.get() == sub; });
    subRows.insert (subRows.begin() + (at - list.begin()), subRow);

    layOutSubRowContainer();
    animateSubRows();

    // This row has grown, so the panel's rows need new places.
    if (ownerPanel != nullptr)
        ownerPanel->animateRowsToPlace();

    return subRow;
}

void LayerItem::moveSubRow (int index, SubLayerItem* subRow)
{
    const auto from = std::find (subRows.begin(), subRows.end(), subRow);

    if (from == subRows.end() || index < 0 || index >= (int) subRows.size() || from - subRows.begin() == index)
        return;

    auto* sub = &subRow->getLayer();
    // Detached before subRows is touched, so a failure leaves the rows as they were.
    auto taken = layer.detachSubLayer (sub);

    if (taken == nullptr)
        return;

    subRows.erase (from);
    subRows.insert (subRows.begin() + index, subRow);

    // insertSubLayer puts the sub-layer one place after the given position, so index 2 passes 1.
    // The last index is appended instead.
    if (index < (int) subRows.size() - 1)
        layer.insertSubLayer (std::move (taken), index - 1);
    else
        layer.addSubLayer (std::move (taken));

    // Set again whichever way the sub-layer went back, because create reads the parent to choose
    // between a sub-row and a plain row.
    sub->setParent (&layer);

    int y = 1;
    for (auto it = subRows.rbegin(); it != subRows.rend(); ++it)
    {
        // The moved sub-row stays where the drag has it; the others leave its slot free.
        if (*it != subRow)
            animateTo (animator, **it, y, 1.0f);
        y += subRowHeight;
    }
}

// Compares the sub-row's centre with the slot centres, not with where the other rows are in
// mid-animation. With three sub-rows the centres are 14, 40 and 66 for indices 2, 1 and 0; a
// sub-row at y 30 has centre 43 and gets index 1. Null gives -1, which moveSubRow rejects.
int LayerItem::findSubRowDropIndex (SubLayerItem* subRow) const
{
    if (subRow == nullptr)
        return -1;

    const auto own = std::find (subRows.begin(), subRows.end(), subRow);
    int best = 10000, result = (int) (own - subRows.begin());
    const int centre = subRow->getY() + subRow->getHeight() / 2;
    int above = 0;

    for (int i = (int) subRows.size() - 1; i >= 0; --i)
    {
        const int slotCentre = subRows[(size_t) i]->getRowHeight() / 2 + above + 1;
        const int distance = std::abs (centre - slotCentre);

        // Strictly less, so on a tie the slot checked first wins, which is the upper one: centre
        // 27 is 13 from both 14 and 40 and gives the top slot.
        if (distance < best)
        {
            best = distance;
            result = i;
        }

        above += subRowHeight;
    }

    return result;
}

void LayerItem::mouseUp (const juce::MouseEvent& e)
{
    // A press that became a drag or scroll must not change the selection when it ends.
    if (dragging || ownerPanel == nullptr)
        return;

    ownerPanel->selectRow (this, e.mods.isCtrlDown(), true);   // deletes this row
}

void LayerItem::update()
{
    if (layer.isVisible())
        setVisibilityPictures (visibleDot(), hiddenDot());
    else
        setVisibilityPictures (hiddenDot(), visibleDot());

    if (background != nullptr)
        background->setImage (getBackgroundImage (layer.isSelected()), juce::RectanglePlacement::stretchToFit);

    // The sub-rows are redrawn too, as their dot depends on whether this layer is visible.
    for (auto* sub : subRows)
        sub->update();

    if (namePart != nullptr)
        if (auto* label = namePart->getNameLabel())
        {
            // One click edits the name, but only on a selected row, so the click that selects does
            // not open the editor. Losing the focus keeps the typed text.
            label->setEditable (layer.isSelected(), false, false);
            label->setWantsKeyboardFocus (layer.isSelected());
        }
}

void LayerItem::controlChanged (juce::Component* sender)
{
    if (sender == nullptr)
        return;

    // Controls are told apart by component name, so the names given in buildRow must match the
    // ones tested here.
    const auto name = sender->getName();

    if (name == "layerVisibleCheckbox")
    {
        layer.setVisible (! layer.isVisible());
        auto* stack = layer.getManager();
        auto* delegate = ownerPanel != nullptr ? ownerPanel->getDelegate() : nullptr;

        // The layer is already switched here, so the test sees its new state. propagateDirty runs
        // whenever there is a stack, with or without a delegate. If it returns false, the render
        // is marked pending for a layer that is now hidden, or one that is visible but not dirty.
        if (stack != nullptr && ! stack->propagateDirty (&layer, false)
             && (! layer.isVisible() || ! layer.isDirty()) && delegate != nullptr)
            delegate->setRenderPending();

        if (stack != nullptr)
            stack->requestRender();

        update();

        // Taken after the change, so the snapshot holds the new visibility.
        if (delegate != nullptr)
            delegate->pushUndoSnapshot();

        return;
    }

    juce::var value;

    // A sender that is not a slider, such as a combo box, reaches the layer with an empty value
    // and just its name. The opacity slider both sets the opacity and is reported under its name.
    if (auto* slider = dynamic_cast<juce::Slider*> (sender))
    {
        value = slider->getValue();

        if (name == "layerOpacitySlider")
            layer.setOpacity ((float) slider->getValue());
    }

    layer.controlChanged (name, value);
}

void LayerItem::nameChanged (const juce::String& text)
{
    layer.setName (text);
}

//==============================================================================
SubLayerItem::SubLayerItem (Layer& subLayer)
    : LayerItem (subLayer)
{
}

juce::Image SubLayerItem::getBackgroundImage (bool selected) const
{
    return getInterfaceImage (selected ? "sublayer_fx_selected" : "sublayer_fx_inactive");
}

void SubLayerItem::buildRow()
{
    // Unlike in a layer row, the background keeps its mouse clicks, so it can be the event
    // component that LayerController::mouseUp looks for when it passes a release on.
    background = addOwnedChild (std::make_unique<KwImageComponent> (juce::String()));
    setBoundsExpression (*background, "0, 0, left + parent.width, top + 26");
    background->setImage (getBackgroundImage (layer.isSelected()), juce::RectanglePlacement::stretchToFit);

    namePart = addOwnedChild (std::make_unique<SubLayerCenterItem> (layer.getName(), this));
    namePart->buildContent();
    namePart->setSize (100, 20);
    namePart->setCentrePosition (130, 14);
    namePart->row = this;

    visibilityButton = addOwnedChild (std::make_unique<KwImageButton> ("layerVisibleCheckbox"));
    setBoundsExpression (*visibilityButton, "43, 3, left + 20, top + 20");
    visibilityButton->setTooltip ("Click to hide or show the chosen layer");
    visibilityButton->addListener (this);
    // Comes last because the pictures can be set only once the button exists.
    update();
}

// Does not call the base version, so the name field's editing state is left alone. A visible
// sub-layer under a hidden layer gets the dimmed dot, a hidden one the hidden dot in either case;
// without a parent row the parent counts as visible.
void SubLayerItem::update()
{
    const bool parentVisible = parentRow == nullptr || parentRow->getLayer().isVisible();
    const auto shown = parentVisible ? visibleDot() : dimmedDot();

    if (layer.isVisible())
        setVisibilityPictures (shown, hiddenDot());
    else
        setVisibilityPictures (hiddenDot(), shown);

    if (background != nullptr)
        background->setImage (getBackgroundImage (layer.isSelected()), juce::RectanglePlacement::stretchToFit);
}

void SubLayerItem::controlChanged (juce::Component* sender)
{
    if (sender != nullptr && sender->getName() == "layerVisibleCheckbox")
    {
        layer.setVisible (! layer.isVisible());

        // The sub-layer itself is told of the switch, in place of the stack and delegate calls a
        // layer row makes.
        if (auto* sub = dynamic_cast<SubLayer*> (&layer))
            sub->visibilityChanged();

        update();
        return;
    }

    LayerItem::controlChanged (sender);
}

void SubLayerItem::mouseDown (const juce::MouseEvent&)
{
    // The Ctrl state is not passed on, unlike in a layer row. Selecting can delete this row, so
    // the call stays last.
    if (! dragging && ownerPanel != nullptr)
        ownerPanel->selectRow (this, false, false);
}

void SubLayerItem::mouseUp (const juce::MouseEvent&)
{
    if (! dragging && ownerPanel != nullptr)
        ownerPanel->selectRow (this, false, false);
}
