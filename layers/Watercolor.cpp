/*
 * Keeps a layer's settings, cached pictures and drop counter under one mutex, and renders from
 * copies of them so that painting runs without the lock. Control reports, list picks, loading and
 * randomising change the settings, drop the pictures these make stale and raise the counter. A
 * render notes the counter when it takes its copies and stores the pictures it built only if the
 * count still matches at the end. The mutex is not recursive, so functions that lock it themselves
 * are called before it is taken or after it is released.
 */
#include "layers/Watercolor.h"

#include "imaging/assetpack/AssetPack.h"
#include "imaging/stored/KwPropertySet.h"
#include "layers/BuiltInStyles.h"
#include "layers/EffectRandomiser.h"
#include "layers/LayerCallback.h"

#include <atomic>

namespace
{
    // Gives an empty string when the group has no entries, so callers need no check of their own
    // before passing the name on as a fallback.
    juce::String firstEntry (const char* group)
    {
        const juce::StringArray names = listAssetPackEntries (group, false);
        return names.isEmpty() ? juce::String() : names[0];
    }

    /** Where each layer's sequence of render seeds starts: a step of one process-wide counter
        (atomic, so layers may be made on any thread), begun from the clock.
    */
    std::uint64_t nextSequenceStart() noexcept
    {
        static std::atomic<std::uint64_t> counter { static_cast<std::uint64_t> (juce::Time::getHighResolutionTicks()) };
        // fetch_add returns the value before the step, so two layers made at once still get
        // different counter values. The step is odd, so no value recurs until the 64-bit counter
        // has run through its whole range. Relaxed order is enough because no other data is
        // published through the counter.
        return RenderRandom::mix (counter.fetch_add (0x9e3779b97f4a7c15ull, std::memory_order_relaxed));
    }

    /** A control's number, when value is one. */
    bool numberOf (const juce::var& value, double& number)
    {
        // Strings, arrays and void values are refused and leave number untouched. A bool passes
        // and becomes 0 or 1.
        if (! (value.isDouble() || value.isInt() || value.isInt64() || value.isBool()))
            return false;

        number = static_cast<double> (value);
        return true;
    }

    float unitFloat (double number) noexcept
    {
        return juce::jlimit (0.0f, 1.0f, static_cast<float> (number));
    }
}

Watercolor::Watercolor()
    : seedSequence (nextSequenceStart())
{
}

Watercolor::~Watercolor() = default;

std::unique_ptr<Layer> Watercolor::createInstance() const
{
    return std::make_unique<Watercolor>();
}

WatercolorSettings Watercolor::getSettings() const
{
    std::lock_guard<std::mutex> lock (stateLock);
    return settings;
}

void Watercolor::setSettings (const WatercolorSettings& s)
{
    std::lock_guard<std::mutex> lock (stateLock);
    replaceSettingsLocked (s);
}

// Compares before it assigns, since after the assignment the old sources would be gone. A change
// to a slider value alone drops no picture, so the next render can reuse all three.
void Watercolor::replaceSettingsLocked (const WatercolorSettings& s)
{
    if (s.textureStyle != settings.textureStyle)
        pictures.paper.reset();

    if (s.washFile != settings.washFile || s.washFlippedHorizontal != settings.washFlippedHorizontal
         || s.washFlippedVerticle != settings.washFlippedVerticle)
        pictures.wash.reset();

    if (s.bloomFile != settings.bloomFile || s.bloomFlippedHorizontal != settings.bloomFlippedHorizontal
         || s.bloomFlippedVerticle != settings.bloomFlippedVerticle)
        pictures.bloom.reset();

    // Raised even when no picture was dropped, so a render already under way will not store
    // pictures built from the previous settings.
    ++dropCount;
    settings = s;
}

WatercolorPictures Watercolor::getCachedPictures() const
{
    std::lock_guard<std::mutex> lock (stateLock);
    return pictures;
}

void Watercolor::dropPaper() { std::lock_guard<std::mutex> lock (stateLock); pictures.paper.reset(); ++dropCount; }
void Watercolor::dropWash()  { std::lock_guard<std::mutex> lock (stateLock); pictures.wash.reset();  ++dropCount; }
void Watercolor::dropBloom() { std::lock_guard<std::mutex> lock (stateLock); pictures.bloom.reset(); ++dropCount; }

void Watercolor::dropAllPictures()
{
    std::lock_guard<std::mutex> lock (stateLock);
    pictures = {};
    ++dropCount;
}

// While a fixed seed is set, renders do not advance seedSequence.
void Watercolor::setRenderSeed (std::uint64_t seed) noexcept
{
    std::lock_guard<std::mutex> lock (stateLock);
    hasFixedSeed = true;
    fixedSeed = seed;
}

void Watercolor::resetToDefaults()
{
    // Takes and releases stateLock itself, so it has to return before the lock below is taken.
    dropAllPictures();
    std::lock_guard<std::mutex> lock (stateLock);
    settings.resetToDefaults();
}

void Watercolor::randomizeFrom (juce::Random& generator)
{
    dropAllPictures();
    // The pack is listed before locking, so a render that is starting does not wait for it.
    const juce::StringArray washes = listAssetPackEntries (WatercolorSettings::washesGroup, false);
    const juce::StringArray blooms = listAssetPackEntries (WatercolorSettings::bloomsGroup, false);
    {
        std::lock_guard<std::mutex> lock (stateLock);
        randomiseWatercolorSettings (settings, washes, blooms, generator);
    }
    // Called once the lock is released, because a panel that reads back through getSettings would
    // lock the same mutex again on this thread.
    refreshPanel();
}

void Watercolor::installBuiltInPresets()
{
    installBuiltInStyles (StyleEffect::watercolor, getEffectPresetFolder (StyleEffect::watercolor));
}

void Watercolor::saveSettings (KwPropertySet& set, const LayerStorageOptions& options) const
{
    Layer::saveSettings (set, options);
    // Works from a copy, so the lock is not held while the keys are written.
    getSettings().saveTo (set);
}

void Watercolor::loadSettings (const KwPropertySet& set, const LayerStorageOptions& options)
{
    dropAllPictures();
    const juce::String firstWash = firstEntry (WatercolorSettings::washesGroup);
    const juce::String firstBloom = firstEntry (WatercolorSettings::bloomsGroup);
    {
        std::lock_guard<std::mutex> lock (stateLock);
        settings.loadFrom (set, firstWash, firstBloom);
    }
    refreshPanel();
    Layer::loadSettings (set, options);
}

void Watercolor::discardCaches()
{
    Layer::discardCaches();
    dropAllPictures();
}

bool Watercolor::applyColorStep (KwImageRgbaBytes& picture)
{
    // Only the making of the step needs the lock; it runs on the picture after the lock is gone.
    // Going through the virtual snapshotColorStep gives this call and render the same step in a
    // derived class.
    auto step = [this]
    {
        std::lock_guard<std::mutex> lock (stateLock);
        return snapshotColorStep();
    }();
    return step (picture);
}

std::function<bool (KwImageRgbaBytes&)> Watercolor::snapshotColorStep() const
{
    const float saturation = settings.saturation;
    // Captures the number and not this, so a step made at saturation 0.4 still uses 0.4 if the
    // slider moves to 0.9 during the render.
    return [saturation] (KwImageRgbaBytes& picture) { return applyWatercolorColourStep (picture, saturation); };
}

void Watercolor::prepareOutput (const LayerRenderContext& context)
{
    // The order matters: the pointer is tested before it is dereferenced, and the opacity test on
    // the picture comes last, when the other conditions already hold.
    if (context.inputMayBePaintedOver && context.input != nullptr && context.input->isValid()
         && isOpaquePicture (*context.input))
        paintOverInput (context);
    else
        Layer::prepareOutput (context);
}

bool Watercolor::render (LayerRenderContext& context)
{
    if (! Layer::render (context))
        return false;

    KwImageRgbaBytes* input = context.input;
    KwImageRgbaBytes* painted = getOutputCache();

    // Leaves before a seed is drawn, so a render without pictures does not advance the layer's
    // sequence.
    if (input == nullptr || painted == nullptr || ! input->isValid())
        return false;

    WatercolorRenderJob job;
    std::uint64_t dropsAtStart = 0;
    {
        // Everything is read under one lock, so the settings, pictures, colour step and drop count
        // describe the same moment. snapshotColorStep does not lock, which is why it can be called
        // here.
        std::lock_guard<std::mutex> lock (stateLock);
        job.settings = settings;
        job.pictures = pictures;
        job.colourStep = snapshotColorStep();
        job.seed = hasFixedSeed ? fixedSeed : seedSequence.nextBits();
        dropsAtStart = dropCount;
    }

    job.scale = context.scale;
    job.fitToWorkBox = ! context.presetThumbnail;
    job.rowsFinished = context.rowsFinished;

    if (! renderWatercolor (*input, *painted, job))
        return false;

    // Keep what the render built unless the message thread dropped a picture meanwhile (then
    // the next render rebuilds it from the new settings).
    std::lock_guard<std::mutex> lock (stateLock);
    // If the count was 7 at the start and dropPaper made it 8, the job's pictures are discarded
    // and the layer keeps its own wash and bloom, with no paper.
    if (dropCount == dropsAtStart)
        pictures = std::move (job.pictures);

    return true;
}

// Works on its own copy and takes no lock, so the caller can hold stateLock and compare the result
// with the old settings. A name that matches nothing returns the copy unchanged.
WatercolorSettings Watercolor::withControlValue (WatercolorSettings next, const juce::String& name,
                                              const juce::var& value, bool& paperReport)
{
    namespace C = WatercolorControls;
    using S = WatercolorSettings;

    // Pairs each single-number slider with the member it sets. The wash row is handled separately
    // below because its value is an array.
    static constexpr std::pair<const char*, float S::*> sliders[] = {
        { C::overallStrength, &S::overallStrength }, { C::paintAreaSize, &S::paintAreaSize },
        { C::saturation, &S::saturation },           { C::wetEdgeStrength, &S::wetEdgeStrength },
        { C::wetEdgeDetail, &S::wetEdgeDetail },     { C::bloomRow, &S::bloomStrength },
    };
    static constexpr std::pair<const char*, bool S::*> flips[] = {
        { C::flipWashHorizontal, &S::washFlippedHorizontal },   { C::flipWashVerticle, &S::washFlippedVerticle },
        { C::flipBloomHorizontal, &S::bloomFlippedHorizontal }, { C::flipBloomVerticle, &S::bloomFlippedVerticle },
    };

    double number = 0.0;
    paperReport = name == C::paperStyle;

    for (const auto& [sliderName, member] : sliders)
        if (name == sliderName && numberOf (value, number))
            next.*member = unitFloat (number);

    // The reported value is ignored: each report inverts the flip, so two reports restore it.
    for (const auto& [buttonName, member] : flips)
        if (name == buttonName)
            next.*member = ! (next.*member);

    // The cast drops the fraction before the clamp, so 2.9 selects 2 and -1 selects 0.
    if (paperReport && numberOf (value, number))
        next.textureStyle = juce::jlimit (0, S::flatPaperStyle, static_cast<int> (number));

    if (name == C::bloomStyle && numberOf (value, number))
        next.bloomStyle = juce::jlimit (0, 1, static_cast<int> (number));

    double strength = 0.0, shift = 0.0;

    // Both entries must be numbers before either is stored: [0.3, "x"] changes nothing, while
    // [0.3, 1.4] gives 0.3 and 1.
    if (name == C::washRow && value.isArray() && value.size() == 2
         && numberOf (value[0], strength) && numberOf (value[1], shift))
    {
        next.washStrength = unitFloat (strength);
        next.washHueShift = unitFloat (shift);
    }

    return next;
}

void Watercolor::controlChanged (const juce::String& controlName, const juce::var& value)
{
    {
        std::lock_guard<std::mutex> lock (stateLock);
        bool paperReport = false;
        // Read and replaced under the same lock, so a change from another thread cannot fall
        // between the two and be lost.
        const auto next = withControlValue (settings, controlName, value, paperReport);

        // The flips drop their pictures through the settings' change; the paper style drops the
        // paper whether or not its index changed.
        if (paperReport)
            pictures.paper.reset();

        replaceSettingsLocked (next);
    }

    finishEdit (true);
}

bool Watercolor::pickAssetEntry (bool wash, int index)
{
    // The index is checked against a fresh listing; with an empty group every index is refused.
    const juce::StringArray names = listAssetPackEntries (wash ? WatercolorSettings::washesGroup
                                                               : WatercolorSettings::bloomsGroup, false);
    if (index < 0 || index >= names.size())
        return false;

    std::lock_guard<std::mutex> lock (stateLock);

    if (wash) { pictures.wash.reset();  settings.washFile = names[index]; }
    else      { pictures.bloom.reset(); settings.bloomFile = names[index]; }

    // This path bypasses replaceSettingsLocked, so it has to raise the counter itself. Picking the
    // current entry again also drops its picture.
    ++dropCount;
    return true;
}

void Watercolor::imageListItemSelected (const juce::String& rowName, int index)
{
    const bool isWash = rowName == washRowName;
    const bool isBloom = rowName == bloomRowName;

    // For a row that is neither list, the first test fails and pickAssetEntry is not called, so
    // control goes on to finishEdit.
    if ((isWash || isBloom) && ! pickAssetEntry (isWash, index))
        return;

    // The list shows the pick already: no refresh.
    finishEdit (false);
}

