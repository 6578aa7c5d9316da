#include "layers/TwoTone.h"

#include "imaging/pixels/ColourRangeAdjustment.h"
#include "imaging/pixels/PixelColour.h"
#include "imaging/stored/KwPropertySet.h"
#include "layers/BuiltInStyles.h"
#include "layers/EffectRandomiser.h"
#include "layers/TwoToneMap.h"

TwoTone::TwoTone() = default;

TwoTone::~TwoTone()
{
    releaseEditors();
}

std::unique_ptr<Layer> TwoTone::createInstance() const
{
    return std::make_unique<TwoTone>();
}

TwoToneColours TwoTone::getColours() const
{
    std::lock_guard<std::mutex> lock (stateLock);
    return colours;
}

void TwoTone::setColours (const TwoToneColours& newColours)
{
    std::lock_guard<std::mutex> lock (stateLock);
    colours = newColours;
}

void TwoTone::resetToDefaults()
{
    Watercolor::resetToDefaults();
    setColours (TwoToneColours::defaults());
}

void TwoTone::randomize()
{
    Watercolor::randomize();
    {
        std::lock_guard<std::mutex> lock (stateLock);
        randomiseTwoToneColours (colours, juce::Random::getSystemRandom());
    }
    refreshPanel();
}

void TwoTone::installBuiltInPresets()
{
    installBuiltInStyles (StyleEffect::twoTone, getEffectPresetFolder (StyleEffect::twoTone));
}

void TwoTone::saveSettings (KwPropertySet& set, const LayerStorageOptions& options) const
{
    Watercolor::saveSettings (set, options);
    getColours().saveTo (set);
}

void TwoTone::loadSettings (const KwPropertySet& set, const LayerStorageOptions& options)
{
    Watercolor::loadSettings (set, options);
    {
        std::lock_guard<std::mutex> lock (stateLock);
        colours.loadFrom (set);
    }
    refreshPanel();
}

void TwoTone::controlChanged (juce::Component* control)
{
    if (control != nullptr && control->getName() == randomButtonName)
        randomiseColoursFromButton();
    else
        Watercolor::controlChanged (control);
}

void TwoTone::readPanelValuesLocked()
{
    Watercolor::readPanelValuesLocked();
    PixelColour::store (panelMain, colours.mainColour);
    PixelColour::store (panelSecondary, colours.secondaryColour);
    panelShownColours = colours;
}

void TwoTone::takePanelEditsLocked()
{
    Watercolor::takePanelEditsLocked();

    const std::uint32_t main = PixelColour::load (panelMain);
    const std::uint32_t secondary = PixelColour::load (panelSecondary);

    if (main != panelShownColours.mainColour)
        colours.mainColour = panelShownColours.mainColour = main;

    if (secondary != panelShownColours.secondaryColour)
        colours.secondaryColour = panelShownColours.secondaryColour = secondary;
}

void TwoTone::buildPanel()
{
    Watercolor::buildPanel();
    auto* page = getFirstOptionPage();

    if (page == nullptr)
        return;

    LayerPanelControl main;
    main.kind = LayerPanelControl::Kind::colour;
    main.name = "mainColorChip";
    main.caption = "Main Color";
    main.colour = panelMain;
    main.height = 35;

    LayerPanelControl secondary = main;
    secondary.caption = "Secondary Color";
    secondary.colour = panelSecondary;

    page->addControlPair (main, secondary, *this);

    LayerPanelControl random;
    random.kind = LayerPanelControl::Kind::button;
    random.name = randomButtonName;
    random.caption = "Randomize Colors";
    random.height = 31;
    page->addControl (random, *this);

    page->finishControls();
    refreshPanel();
}

void TwoTone::randomiseColoursFromButton()
{
    {
        std::lock_guard<std::mutex> lock (stateLock);
        randomiseTwoToneColours (colours, juce::Random::getSystemRandom());
    }
    refreshPanel();
    requestUndoSnapshot();
    invalidate();
}

std::function<bool (KwImageRgbaBytes&)> TwoTone::snapshotColorStep() const
{
    const TwoToneColours c = colours;
    const float saturation = settings.saturation;

    return [c, saturation] (KwImageRgbaBytes& picture)
    {
        if (! applySaturationAdjustment (picture, picture, 1.0))
            return false;

        applyTwoToneMap (picture, c.mainColour, c.secondaryColour);
        return applySaturationAdjustment (picture, picture, static_cast<double> (saturation - 0.5f));
    };
}
