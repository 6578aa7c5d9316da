/*
 * Builds the watercolour panel's rows and keeps them in step with the layer. Small helpers fill
 * EffectControl descriptions, build() hands these to the first option page, and each value row
 * carries a pointer into the member shown. Data comes in when build() or refresh() copies the
 * layer's settings over shown, so those pointers stay good while the values change. Going out,
 * getControlValue() recognises the two wash sliders by the field they are bound to and joins their
 * values; the base answers for the rest.
 */
#include "panels/effects/WatercolorEditor.h"

#include "panels/effects/EffectOptionPage.h"
#include "widgets/KwSlider.h"

namespace
{
    using Kind = EffectControl::Kind;
    namespace C = WatercolorControls;

    // Stores the address in value, not the number behind it, so the float must outlive the control
    // made from this description.
    EffectControl slider (const char* name, const char* caption, float* value, const char* tooltip)
    {
        EffectControl c;
        c.kind = Kind::slider;
        c.name = name;
        c.caption = caption;
        c.value = value;
        c.tooltip = tooltip;
        return c;
    }

    EffectControl segments (const char* name, const char* caption, int* index, juce::StringArray titles)
    {
        EffectControl c;
        c.kind = Kind::segments;
        c.name = name;
        c.caption = caption;
        c.index = index;
        c.segmentTitles = std::move (titles);
        c.height = 53;
        return c;
    }

    // The name goes to the label, and name itself is left unset. Button names and tooltips pair up
    // by position, horizontal first.
    EffectControl pictureBar (const char* labelName, const char* text, const char* flipHorizontal, const char* flipVertical)
    {
        EffectControl c;
        c.kind = Kind::pictureBar;
        c.labelName = labelName;
        c.caption = text;
        c.buttonNames = { flipHorizontal, flipVertical };
        c.buttonTooltips = { "Flip the image horizontally.", "Flip the image vertically." };
        c.height = 28;
        return c;
    }

    // Describes one slider only; for a kind with two, the caller fills in the second caption,
    // value and tooltip afterwards.
    EffectControl imageListRow (Kind kind, const char* name, const char* caption, float* value,
                                const char* thumbnails, const char* pictures, const char* listTitle)
    {
        EffectControl c;
        c.kind = kind;
        c.name = name;
        c.caption = caption;
        c.value = value;
        c.thumbnailGroup = thumbnails;
        c.fullSizeGroup = pictures;
        c.listTitle = listTitle;
        return c;
    }

    // Tooltips of the slider rows 1 to 5.
    constexpr const char* strengthTip     = "Adjusts the overall strength of the effect on the image.";
    constexpr const char* colourDetailTip = "Move the slider to the left to add more colors to your image which will increase detail in your image.";
    constexpr const char* enhanceTip      = "Increase the Saturation of the image making the image more bright and colorful.";
    constexpr const char* wetStrengthTip  = "Darkens the edges where the painted areas meet, as wet paint gathers there while it dries. "
                                            "Move the slider to the right for darker edges.";
    constexpr const char* wetDetailTip    = "Move the slider to the right to make the wet edges follow the smaller shapes of your image, "
                                            "or to the left for broad, soft edges.";
}

WatercolorEditor::WatercolorEditor (Watercolor& layerToEdit)
    : LayerEditor (layerToEdit), watercolor (layerToEdit)
{
}

WatercolorEditor::~WatercolorEditor()
{
    // Derived members are destroyed before the base class part, so pages left for the base to
    // delete would briefly hold pointers into a dead shown.
    deletePages();
}

void WatercolorEditor::build()
{
    LayerEditor::build();
    auto* page = getFirstPage();

    // Without a page nothing is bound and the layer's refresh is skipped as well.
    if (page == nullptr)
        return;

    // The reference matters: the addresses taken through v below lie in the member, whereas a
    // local copy would leave every control with a dangling pointer once build() returns.
    shown = watercolor.getSettings();
    auto& v = shown;
    page->startControls ("Adjust");

    page->addControl (slider (C::overallStrength, "Global Strength", &v.overallStrength, strengthTip), *this);
    page->addControlPair (slider (C::paintAreaSize, "Color Detail", &v.paintAreaSize, colourDetailTip),
                          slider (C::saturation, "Enhance Colors", &v.saturation, enhanceTip), *this);
    page->addControl (slider (C::wetEdgeStrength, "Wet Edge Strength", &v.wetEdgeStrength, wetStrengthTip), *this);
    page->addControl (slider (C::wetEdgeDetail, "Wet Edge Detail", &v.wetEdgeDetail, wetDetailTip), *this);

    juce::StringArray numbered;
    // The bound is inclusive, so there is one untitled segment for each style from 0 to
    // flatPaperStyle; a value of 5 would give six.
    for (int i = 0; i <= WatercolorSettings::flatPaperStyle; ++i)
        numbered.add ({});
    page->addControl (segments (C::paperStyle, "Paper Style", &v.textureStyle, numbered), *this);

    page->addControl (pictureBar ("washBarLabel", "Wash", C::flipWashHorizontal, C::flipWashVerticle), *this);

    auto wash = imageListRow (Kind::imageListTwoSliders, C::washRow, "Wash Strength", &v.washStrength,
                              washThumbnailsGroup, WatercolorSettings::washesGroup, "Washes");
    wash.tooltip = "Increase the visibility of the colors in the chosen Wash.";
    wash.secondCaption = "Color Shift";
    wash.secondValue = &v.washHueShift;
    wash.secondTooltip = "Move the slider to change the colors of the chosen Wash. ";
    wash.pictureTooltip = "Choose a wash to add color to your image.";
    wash.popupInPage = true;
    page->addControl (wash, *this);

    page->addControl (pictureBar ("bloomBarLabel", "Bloom", C::flipBloomHorizontal, C::flipBloomVerticle), *this);

    auto bloom = imageListRow (Kind::imageListSlider, C::bloomRow, "Bloom Strength", &v.bloomStrength,
                               bloomThumbnailsGroup, WatercolorSettings::bloomsGroup, "Bloom");
    bloom.boundsExpression = "0, 0, left + parent.width, top + parent.height";
    page->addControl (bloom, *this);

    page->addControl (segments (C::bloomStyle, "Bloom Style", &v.bloomStyle, { "Normal", "Inverse" }), *this);

    page->finishControls();
    layer.refreshPanel();
}

void WatercolorEditor::refresh()
{
    // Must precede the base refresh, which has the controls read these values; the other way round
    // they would show the previous settings.
    shown = watercolor.getSettings();
    LayerEditor::refresh();

    // The chosen pictures are file names with no bound value, so the lists have to be set by hand
    // here.
    for (auto* page : getPages())
    {
        page->selectImageNamed (Watercolor::washRowName, shown.washFile);
        page->selectImageNamed (Watercolor::bloomRowName, shown.bloomFile);
    }
}

juce::var WatercolorEditor::getControlValue (juce::Component& control)
{
    auto* slider = dynamic_cast<KwSliderBase*> (&control);

    // Compares addresses, not values, so two settings that happen to be equal are never confused.
    // The bloom strength slider fails both tests and goes to the base.
    if (slider == nullptr || (slider->boundFloat != &shown.washStrength && slider->boundFloat != &shown.washHueShift))
        return LayerEditor::getControlValue (control);

    // The slider that reported has written its binding; the other half comes from the layer, in
    // case its value changed since the controls were last given the settings.
    const auto current = watercolor.getSettings();
    // For example, if the layer holds strength 0.5 and shift 0.2 and the strength slider moves to
    // 0.8, the result is [0.8, 0.2].
    const double strength = slider->boundFloat == &shown.washStrength ? slider->getValue() : (double) current.washStrength;
    const double shift = slider->boundFloat == &shown.washHueShift ? slider->getValue() : (double) current.washHueShift;
    return juce::Array<juce::var> { strength, shift };
}
