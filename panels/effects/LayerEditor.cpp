/*
 * Carries traffic between a layer and its option pages. build replaces the pages, and a subclass
 * can then fill them with rows. A control's report passes through controlChanged, which sends the
 * layer a name and a value; refresh goes the other way and makes pages and listed elements read
 * their bound values again.
 */
#include "panels/effects/LayerEditor.h"

#include "layers/Layer.h"
#include "panels/GenericImageList.h"
#include "panels/effects/EffectOptionPage.h"
#include "widgets/KwComponent.h"
#include "widgets/KwLabelSlider.h"

#include <algorithm>

LayerEditor::LayerEditor (Layer& layerToEdit)
    : layer (layerToEdit)
{
}

LayerEditor::~LayerEditor()
{
    // Harmless after a subclass destructor has already called it: the vectors are then empty.
    deletePages();
    container.reset();
}

LayerEditor* LayerEditor::of (const Layer& layer)
{
    return dynamic_cast<LayerEditor*> (layer.getPanel());
}

//==============================================================================
void LayerEditor::build()
{
    deletePages();
    createOptionPages();
}

void LayerEditor::refresh()
{
    for (auto& page : pages)
        page->update();

    for (auto* element : panelElements)
        element->update();
}

void LayerEditor::createOptionPages()
{
    // A layer that reports 0 pages still gets page "0", so getFirstPage is not null after this.
    const int count = std::max (1, layer.getOptionPageCount());

    for (int i = 0; i < count; ++i)
    {
        auto page = std::make_unique<EffectOptionPage> (layer.hasScrollingOptionPages());
        page->setName (juce::String (i));
        page->setBounds (0, 0, 256, 1000);
        page->setVisible (i == 0);
        pages.push_back (std::move (page));
    }
}

void LayerEditor::deletePages()
{
    // The elements are controls of the pages: they go with them.
    panelElements.clear();

    // Rows are deleted while their page is still whole, before the pages themselves go.
    for (auto& page : pages)
        page->deleteAllPageChildren();

    pages.clear();
}

std::vector<EffectOptionPage*> LayerEditor::getPages() const
{
    std::vector<EffectOptionPage*> list;

    for (auto& page : pages)
        list.push_back (page.get());

    return list;
}

EffectOptionPage* LayerEditor::getFirstPage() const
{
    return pages.empty() ? nullptr : pages.front().get();
}

KwComponent* LayerEditor::getContainer()
{
    if (container == nullptr)
        container = std::make_unique<KwComponent> (juce::String());

    return container.get();
}

std::unique_ptr<KwComponent> LayerEditor::takeContainer()
{
    getContainer();
    // The move leaves container null, so a later getContainer makes a new component instead of
    // returning the one handed over.
    return std::move (container);
}

//==============================================================================
juce::var LayerEditor::getControlValue (juce::Component& control)
{
    if (auto* slider = dynamic_cast<juce::Slider*> (&control))
        return slider->getValue();

    if (auto* segments = dynamic_cast<KwLabelSegmentController*> (&control))
        return segments->getLastIndex();

    return {};
}

void LayerEditor::controlChanged (juce::Component* control)
{
    if (control == nullptr)
    {
        layer.controlChanged ({}, {});
        return;
    }

    // Copies: the layer's refresh may rebuild what reported.
    const auto name = control->getName();
    const auto value = getControlValue (*control);
    layer.controlChanged (name, value);
}

void LayerEditor::imageListItemSelected (GenericImageList* list, int index)
{
    juce::String row;

    // Each miss sets row to empty text and the first hit stops the search, so a null list or one
    // found on no page reaches the layer with an empty row name.
    if (list != nullptr)
        for (auto& page : pages)
            if ((row = page->getImageListRowName (list)).isNotEmpty())
                break;

    layer.imageListItemSelected (row, index);
}
