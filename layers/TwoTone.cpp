#include "layers/TwoTone.h"

#include "imaging/pixels/ColourRangeAdjustment.h"
#include "imaging/stored/KwPropertySet.h"
#include "layers/BuiltInStyles.h"
#include "layers/EffectRandomiser.h"
#include "layers/TwoToneMap.h"

TwoTone::TwoTone() = default;
TwoTone::~TwoTone() = default;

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
    if (control != nullptr && static_cast<const void*> (control) == randomColoursButton)
        randomiseColoursFromButton();
    else
        Watercolor::controlChanged (control);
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
