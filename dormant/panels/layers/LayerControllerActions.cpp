// The layer panel's title-bar actions: add a layer of a type, add a sub-layer, remove,
// duplicate, reset, save a layer preset, store the stack as the start-up layers.

#include "dormant/panels/layers/LayerController.h"

#include "dormant/panels/dialogs/KwConfirmQuestion.h"
#include "imaging/embedded/ImageResourceRegistry.h"
#include "layers/LayerManager.h"
#include "layers/LayerPrototypeList.h"
#include "widgets/KwImageButton.h"
#include "widgets/KwImageComponent.h"
#include "widgets/KwLabel.h"
#include "widgets/KwWorkspaceController.h"

namespace
{
    // Each call-out entry is named with this prefix plus its registry index, and addChosenSubLayer
    // reads the index back out of that name. The text in front of the number therefore has to be
    // the same on both sides.
    const juce::String subLayerEntryPrefix ("gSubLayerEffectRegistry");

    /** The layer-type menu filled straight into a pop-over list. */
    struct PopoverItems : LayerControllerDelegate::ItemList
    {
        // Keeps a reference to the list, so an instance must not outlive the pop-over it fills.
        explicit PopoverItems (KwPopoverComboBox& b) : box (b) {}
        void addItem (const juce::String& text) override { box.addItem (text); }
        KwPopoverComboBox& box;
    };
}

// Dispatches by component name, so renaming a button also means changing its branch here. The
// call-out's dismissal is handled before the picture check, so it is cleaned up even when no
// picture is open.
void LayerController::controlChanged (juce::Component* sender)
{
    if (sender == nullptr)
        return;

    // The sub-layer call-out reports its dismissal: it goes once the click that closed it is over.
    if (subLayerCallOut != nullptr && sender == subLayerCallOut.get())
    {
        // The panel may be deleted before the queued message runs; the SafePointer then reads as
        // null and the message does nothing.
        juce::Component::SafePointer<LayerController> self (this);
        juce::MessageManager::callAsync ([self]
        {
            // By the time this runs the member may hold a newer call-out. That one has not been
            // asked to close, so the check leaves it standing.
            if (self != nullptr && self->subLayerCallOut != nullptr && self->subLayerCallOut->isCloseRequested())
                self->closeSubLayerCallOut();
        });
        return;
    }

    if (! hasPicture())
        return;

    const auto name = sender->getName();

    // Tested with contains because the name goes on after the prefix, for example with "2" for the
    // third entry.
    if (name.contains (subLayerEntryPrefix))
        addChosenSubLayer (name);
    else if (name == "addLayerButton")
        showLayerTypePopover();
    else if (name == "addSubLayerButton")
        showSubLayerCallOut();
    else if (name == "removeLayerButton")
        removeSelectedLayers();
    else if (name == "duplicateLayerButton")
        showDuplicatePopover();
}

//==============================================================================
void LayerController::showLayerTypePopover()
{
    // Assigning the member deletes the list shown before.
    popover = std::make_unique<KwPopoverComboBox> ("addLayerButtonComboBox", 125, 500, true);
    popover->callback = this;
    PopoverItems items (*popover);

    // The order in which the delegate adds its entries matters: itemChosen hands the chosen index
    // back unchanged as the type index.
    if (delegate != nullptr)
        delegate->fillLayerTypeMenu (items);

    popover->showPopover (addLayerButton);
}

void LayerController::showDuplicatePopover()
{
    // Looks only at the layers' own rows. With just a sub-layer selected, both "Duplicate Layer"
    // and "Save Layer Preset" are disabled.
    bool unpinnedSelected = false;
    for (auto* row : rows)
        if (row->getLayer().isSelected() && ! row->getLayer().isPinned())
            unpinnedSelected = true;

    popover = std::make_unique<KwPopoverComboBox> ("duplicateLayerPopoverBox", 150, 150, false);
    popover->callback = this;
    popover->addItem ("Duplicate Layer");
    popover->addItem ("Reset Layers");
    popover->addItem ("Save Layer Preset");

    // The optional entry is added last, so the entries before it keep indices 0 to 2 whether or
    // not it is offered.
    if (delegate != nullptr && delegate->offersSaveLayersAsDefaults())
        popover->addItem ("Save Layers as Defaults");

    popover->setItemEnabled ("Duplicate Layer", unpinnedSelected && ! atLayerLimit());
    popover->setItemEnabled ("Save Layer Preset", unpinnedSelected);
    popover->showPopover (duplicateButton);
}

void LayerController::popoverItemChosen (KwPopoverComboBox* comboBox, int index)
{
    itemChosen (comboBox, index);

    // Compares pointers because the choice may have replaced or cleared the member meanwhile; a
    // newer list must not be deleted here.
    if (popover.get() == comboBox)
        popover.reset();
}

void LayerController::popoverDismissed (KwPopoverComboBox* comboBox)
{
    if (popover.get() == comboBox)
        popover.reset();
}

void LayerController::itemChosen (KwPopoverComboBox* comboBox, int index)
{
    if (comboBox == nullptr || delegate == nullptr)
        return;

    const auto name = comboBox->getName();

    if (name == "addLayerButtonComboBox")
    {
        delegate->addLayerOfType (0, index);
        return;
    }

    if (name != "duplicateLayerPopoverBox")
        return;

    // The cases follow the order of the addItem calls in showDuplicatePopover. An entry inserted
    // there shifts the numbers here.
    switch (index)
    {
        case 0:
            duplicateSelectedLayers();
            break;

        case 1:
            if (KwConfirmQuestion::ask ("Reset Layers?", "This will clear your layers and set them to the defaults"))
                delegate->resetLayers();
            break;

        case 2:
            delegate->showSaveLayersPresetDialog();
            break;

        case 3:
            // Asks the delegate again at the moment of choice instead of relying on what it
            // answered when the list was built.
            if (delegate->offersSaveLayersAsDefaults())
                delegate->defineCurrentSettingsAsDefaults();
            break;

        default:
            break;
    }
}

//==============================================================================
void LayerController::removeSelectedLayers()
{
    if (layerStack == nullptr)
        return;

    // A selected sub-layer goes first, and alone.
    for (auto* row : rows)
        for (auto* sub : row->getSubRows())
            if (sub->getLayer().isSelected())
            {
                // Removal rebuilds the rows, which invalidates both loops, so the method has to
                // return straight afterwards.
                removeRow (sub);
                return;
            }

    std::vector<LayerItem*> victims;
    for (auto* row : rows)
        if (row->getLayer().isSelected() && ! row->getLayer().isPinned())
            victims.push_back (row);

    // Several layers are removed by hand because removeRow rebuilds the rows and would leave the
    // remaining pointers in victims dangling. Nothing in this loop rebuilds, so they stay valid
    // until selectRow.
    if (victims.size() >= 2)
    {
        for (auto* row : victims)
        {
            // The layer is fetched while its row still exists, since the row is deleted before the
            // layer leaves the stack.
            auto* layer = &row->getLayer();
            layer->releaseEditors();
            rows.erase (std::find (rows.begin(), rows.end(), row));
            delete row;
            layerStack->removeLayer (layer);
        }

        // Selects the topmost remaining row, or clears the selection when none is left.
        selectRow (rows.empty() ? nullptr : rows.back(), false, false);
        layerStack->requestRender();
        update();
        tellListeners (nullptr);
    }
    else if (victims.size() == 1)
    {
        removeRow (victims.front());
    }

    resized();

    // This only ever switches the button on. With a limit of 10, nine remaining rows enable it,
    // while ten leave it as it was; so does a negative limit.
    if (addLayerButton != nullptr && maxLayerCount >= 0 && (int) rows.size() < maxLayerCount)
        addLayerButton->setEnabled (true);

    if (delegate != nullptr)
        delegate->pushUndoSnapshot();
}

// Returns null when the source cannot make an instance. The suffix is added to the name the copy
// holds once the settings are copied, so "Grain" becomes "Grain copy".
std::unique_ptr<Layer> LayerController::makeCopy (const Layer& source) const
{
    auto copy = source.createInstance();

    if (copy != nullptr)
    {
        copy->copySettingsFrom (source);
        copy->setName (copy->getName() + " copy");
        copy->setManager (layerStack);
    }

    return copy;
}

void LayerController::duplicateSelectedLayers()
{
    if (layerStack == nullptr)
        return;

    // Fewer than two selected rows take the single path, which places the copy directly above its
    // source. If only a sub-layer is selected, the loop finds no selected layer and copies
    // nothing.
    if (countRowsFor (true) < 2)
    {
        auto* selected = getSelectedRow();

        if (selected == nullptr || selected->isPinned() || atLayerLimit())
            return;

        for (int i = 0; i < (int) rows.size(); ++i)
        {
            auto& source = rows[(size_t) i]->getLayer();

            if (! source.isSelected())
                continue;

            auto copy = makeCopy (source);
            // The raw pointer is taken before the move empties copy; it is needed after the
            // insertion and again after the rows are rebuilt.
            auto* copied = copy.get();

            if (copy == nullptr || ! layerStack->insertLayerAt (std::move (copy), i + 1))
                break;

            // The new row starts at its source's position, so the animation slides it out from
            // there.
            auto* row = insertRowFor (*copied, i + 1, rows[(size_t) i]->getY());

            // Going from the last row to the first leaves row 0 frontmost.
            for (auto it = rows.rbegin(); it != rows.rend(); ++it)
                (*it)->toFront (false);

            animateRowsToPlace();
            selectRow (row, false, false);   // rebuilds the rows
            resized();
            copied->invalidate();
            // The loop must end here, because selectRow has replaced the rows it walks over.
            break;
        }
    }
    else
    {
        // Layers, not rows: every addLayerRow below rebuilds the rows.
        std::vector<Layer*> sources;
        for (auto* row : rows)
            if (row->getLayer().isSelected() && ! row->getLayer().isPinned())
                sources.push_back (&row->getLayer());

        for (auto* layer : sources)
            layerStack->deselectLayer (layer, false);

        // The limit is checked before every copy, so a block that does not fit is copied in part,
        // starting with its lowest layer.
        for (auto* layer : sources)
        {
            if (atLayerLimit())
                break;

            addLayerRow (makeCopy (*layer), -1);
        }

        // Sources were collected from row 0 upwards, so the front one is the lowest of them.
        if (! sources.empty())
            layerStack->propagateDirty (sources.front(), true);

        animateRowsToPlace();
        resized();
    }

    if (atLayerLimit() && addLayerButton != nullptr)
        addLayerButton->setEnabled (false);

    if (delegate != nullptr)
    {
        delegate->pushUndoSnapshot();
        delegate->grabCanvasFocus();
    }
}

//==============================================================================
void LayerController::showSubLayerCallOut()
{
    // An earlier call-out refers to the old subLayerList, so it must go before that list is
    // replaced.
    closeSubLayerCallOut();

    const int count = gSubLayerEffectRegistry.size();
    subLayerList = std::make_unique<KwComponent>();
    subLayerList->setSize (150, juce::jmax (50, 35 * count));

    const auto highlight = getInterfaceImage ("sublayer_fx_selected");
    int y = 0;

    for (int t = 0; t < count; ++t)
    {
        auto* entry = subLayerList->addOwnedChild (std::make_unique<KwImageButton> (subLayerEntryPrefix + juce::String (t)));
        entry->setBounds (0, y, 150, 32);
        // One image serves all three states: invisible at rest, 0.9 opaque under the mouse and
        // fully opaque when pressed. The button keeps its size and the image is stretched to it.
        entry->setImages (false, true, false,
                          highlight, 0.0f, juce::Colours::transparentBlack,
                          highlight, 0.9f, juce::Colours::transparentBlack,
                          highlight, 1.0f, juce::Colours::transparentBlack);
        entry->addListener (this);

        auto* prototype = gSubLayerEffectRegistry.getPrototype (t);
        // A missing prototype still gets an entry, with empty text, which keeps the entry numbers
        // equal to the registry indices.
        auto* label = subLayerList->addOwnedChild (std::make_unique<KwLabel> (subLayerEntryPrefix + "Label" + juce::String (t),
                                                                              prototype != nullptr ? prototype->getTypeDisplayName() : juce::String()));
        label->setBounds (entry->getBounds());
        label->setFont (juce::Font (14.0f));
        label->setColour (juce::Label::textColourId, juce::Colour (250, 250, 250));
        label->setJustificationType (juce::Justification::centred);
        // The label covers its button completely, so it must let clicks through.
        label->setInterceptsMouseClicks (false, false);

        auto* separator = subLayerList->addOwnedChild (std::make_unique<KwImageComponent> (juce::String()));
        separator->setImage (getInterfaceImage ("ui_divider-line"), juce::RectanglePlacement::stretchToFit);
        separator->setBounds (3, y + 37, 150, 1);
        y += 37;
    }

    auto* controller = KwWorkspaceController::getInstance();
    juce::Component* parent = controller != nullptr ? &controller->getWorkspaceComponent() : getTopLevelComponent();
    // The area the call-out points at, in this panel's coordinates; the next line converts it to
    // the parent's.
    const juce::Rectangle<int> buttonArea (getWidth() - 150, -6, 35, 44);
    const auto target = parent != nullptr ? parent->getLocalArea (this, buttonArea) : buttonArea;

    subLayerCallOut = std::make_unique<KwCallOutBox> (*subLayerList, target, parent, false);
    subLayerCallOut->receiver = this;

    if (controller != nullptr)
        controller->beginModal (subLayerCallOut.get(), false);

    resized();
}

// May be called with nothing open. The call-out is destroyed before subLayerList because it was
// built on a reference to that component.
void LayerController::closeSubLayerCallOut()
{
    if (subLayerCallOut != nullptr)
    {
        if (! subLayerCallOut->isCloseRequested())
            if (auto* controller = KwWorkspaceController::getInstance())
                controller->endModal (subLayerCallOut.get());

        subLayerCallOut.reset();
    }

    subLayerList.reset();
}

void LayerController::addChosenSubLayer (const juce::String& controlName)
{
    // The entry's button is inside the call-out: the call-out goes after this click.
    if (subLayerCallOut != nullptr)
    {
        // Clearing the receiver first keeps this close from being reported back to controlChanged,
        // which would queue a second clean-up.
        subLayerCallOut->receiver = nullptr;
        subLayerCallOut->requestClose();
        juce::Component::SafePointer<LayerController> self (this);
        juce::MessageManager::callAsync ([self] { if (self != nullptr) self->closeSubLayerCallOut(); });
    }

    if (rows.empty())
        return;

    const auto indexText = controlName.fromFirstOccurrenceOf (subLayerEntryPrefix, false, false);

    // Only a plain number passes: a name ending in "12" gives index 12, while one ending in
    // "Label3" is rejected. Six digits at most keep the value within an int.
    if (indexText.isEmpty() || ! indexText.containsOnly ("0123456789") || indexText.length() > 6)
        return;

    auto* prototype = gSubLayerEffectRegistry.getPrototype (indexText.getIntValue());

    if (prototype == nullptr)
        return;

    std::unique_ptr<Layer> instance = prototype->createInstance();

    if (dynamic_cast<SubLayer*> (instance.get()) == nullptr)
        return;   // not a sub-layer kind: dropped here

    // A row whose own layer is selected wins, the lowest first. Otherwise the topmost row with a
    // selected sub-layer is used, since that second loop runs on without a break.
    LayerItem* target = nullptr;

    for (auto* row : rows)
        if (row->getLayer().isSelected())
        {
            target = row;
            break;
        }

    if (target == nullptr)
        for (auto* row : rows)
            if (row->hasSelectedSubLayer())
                target = row;

    if (target == nullptr)
        return;

    auto* subRow = target->addSubLayerRow (std::move (instance), -1);

    if (subRow == nullptr)
        return;

    // Read before selectRow, which deletes subRow. The static_cast relies on the dynamic_cast
    // check above.
    auto* subLayer = static_cast<SubLayer*> (&subRow->getLayer());
    selectRow (subRow, false, false);   // rebuilds the rows; the sub-layer stays with its layer
    subLayer->visibilityChanged();
    resized();

    if (delegate != nullptr)
        delegate->pushUndoSnapshot();
}
