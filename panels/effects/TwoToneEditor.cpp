/*
 * Adds a pair of colour chips and a button row to the Watercolor page, and converts between the
 * layer's colours and the bytes the chips edit. refresh stores the layer's colours in given and in
 * both byte arrays; getControlValue later compares the bytes with given to see which chip was
 * edited.
 */
#include "panels/effects/TwoToneEditor.h"

#include "imaging/pixels/PixelColour.h"
#include "panels/effects/EffectOptionPage.h"

TwoToneEditor::TwoToneEditor (TwoTone& layerToEdit)
    : WatercolorEditor (layerToEdit), twoTone (layerToEdit)
{
}

TwoToneEditor::~TwoToneEditor()
{
    // The chips point at the byte arrays, so they must go first.
    deletePages();
}

void TwoToneEditor::build()
{
    WatercolorEditor::build();
    auto* page = getFirstPage();

    if (page == nullptr)
        return;

    EffectControl main;
    main.kind = EffectControl::Kind::colour;
    main.name = TwoTone::colourChipsName;
    main.caption = "Main Color";
    main.colour = mainBytes;
    main.height = 35;

    // The copy keeps the name, so either chip reports as colourChipsName and yields the same
    // two-colour value.
    EffectControl secondary = main;
    secondary.caption = "Secondary Color";
    secondary.colour = secondaryBytes;

    page->addControlPair (main, secondary, *this);

    EffectControl random;
    random.kind = EffectControl::Kind::button;
    random.name = TwoTone::randomButtonName;
    random.caption = "Randomize Colors";
    random.height = 31;
    page->addControl (random, *this);

    page->finishControls();
    // Comes after the rows exist, so that the new chips show the layer's colours.
    layer.refreshPanel();
}

void TwoToneEditor::refresh()
{
    // The bytes are filled before the base refresh, in which the controls read them again.
    given = twoTone.getColours();
    PixelColour::store (mainBytes, given.mainColour);
    PixelColour::store (secondaryBytes, given.secondaryColour);
    WatercolorEditor::refresh();
}

juce::var TwoToneEditor::getControlValue (juce::Component& control)
{
    if (control.getName() != TwoTone::colourChipsName)
        return WatercolorEditor::getControlValue (control);

    const auto current = twoTone.getColours();
    const std::uint32_t main = PixelColour::load (mainBytes);
    const std::uint32_t secondary = PixelColour::load (secondaryBytes);

    // An unedited chip yields the layer's current colour, not the remembered one: if just main
    // differs from given, the result is the new main and current.secondaryColour. The int64 keeps
    // values such as 0xFFFFFFFF positive.
    return juce::Array<juce::var> { (juce::int64) (main != given.mainColour ? main : current.mainColour),
                                    (juce::int64) (secondary != given.secondaryColour ? secondary : current.secondaryColour) };
}
