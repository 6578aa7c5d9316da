/*
 * Adds a main and a secondary colour to the watercolour effect. Edits reach the colours from the
 * panel, the random button, a preset or the generator, and each is made under stateLock, which is
 * let go before the panel refresh, finishEdit or Watercolor's handler runs. A render takes its
 * colours by value through snapshotColorStep, so later edits do not reach a step already made.
 */
#include "layers/TwoTone.h"

#include "imaging/pixels/ColourRangeAdjustment.h"
#include "imaging/stored/KwPropertySet.h"
#include "layers/BuiltInStyles.h"
#include "layers/EffectRandomiser.h"
#include "layers/TwoToneMap.h"
#include "platform/ThreadChecks.h"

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

void TwoTone::randomizeFrom (juce::Random& generator)
{
    // Watercolor draws from the generator first; swapping the two would give other settings and
    // colours for the same seed.
    Watercolor::randomizeFrom (generator);
    {
        std::lock_guard<std::mutex> lock (stateLock);
        randomiseTwoToneColours (colours, generator);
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
    // getColours returns a copy, so the lock is not held while the set is written.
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

void TwoTone::controlChanged (const juce::String& controlName, const juce::var& value)
{
    if (controlName == randomButtonName)
    {
        randomiseColoursFromButton();
        return;
    }

    // A value of another shape leaves the colours alone but still goes on to Watercolor's handler.
    if (controlName == colourChipsName && value.isArray() && value.size() == 2
         && (value[0].isInt() || value[0].isInt64()) && (value[1].isInt() || value[1].isInt64()))
    {
        std::lock_guard<std::mutex> lock (stateLock);
        // Going through int64 keeps the 32 bits whichever integer type arrives: an int of -1 and
        // an int64 of 4294967295 both become 0xffffffff.
        colours.mainColour = static_cast<std::uint32_t> (static_cast<juce::int64> (value[0]));
        colours.secondaryColour = static_cast<std::uint32_t> (static_cast<juce::int64> (value[1]));
    }

    Watercolor::controlChanged (controlName, value);
}

void TwoTone::randomiseColoursFromButton()
{
    MORVANE_ASSERT_MESSAGE_THREAD;   // the shared generator has no lock
    {
        std::lock_guard<std::mutex> lock (stateLock);
        randomiseTwoToneColours (colours, juce::Random::getSystemRandom());
    }
    finishEdit (true);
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
        // A stored saturation of 0.5 means no change here, and 0.75 means +0.25.
        return applySaturationAdjustment (picture, picture, static_cast<double> (saturation - 0.5f));
    };
}
