#include "layers/Watercolor.h"

#include "imaging/assetpack/AssetPack.h"
#include "imaging/stored/KwPropertySet.h"
#include "layers/BuiltInStyles.h"
#include "layers/EffectRandomiser.h"
#include "layers/LayerCallback.h"

namespace
{
    juce::String firstEntry (const char* group)
    {
        const juce::StringArray names = listAssetPackEntries (group, false);
        return names.isEmpty() ? juce::String() : names[0];
    }
}

Watercolor::Watercolor()
    : seedSequence (static_cast<std::uint64_t> (juce::Random::getSystemRandom().nextInt64()))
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

    if (s.textureStyle != settings.textureStyle)
        pictures.paper.reset();

    if (s.washFile != settings.washFile || s.washFlippedHorizontal != settings.washFlippedHorizontal
         || s.washFlippedVerticle != settings.washFlippedVerticle)
        pictures.wash.reset();

    if (s.bloomFile != settings.bloomFile || s.bloomFlippedHorizontal != settings.bloomFlippedHorizontal
         || s.bloomFlippedVerticle != settings.bloomFlippedVerticle)
        pictures.bloom.reset();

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

void Watercolor::setPanelControls (const WatercolorControls& controls) noexcept
{
    panelControls = controls;
}

WatercolorControl watercolorControlForName (const juce::String& name)
{
    if (name == "paperTextureSegmentController") return WatercolorControl::paperStyle;
    if (name == "flipWashHorizontalButton")      return WatercolorControl::flipWashHorizontal;
    if (name == "flipWashVerticleButton")        return WatercolorControl::flipWashVerticle;
    if (name == "flipBloomHorizontalButton")     return WatercolorControl::flipBloomHorizontal;
    if (name == "flipBloomVerticleButton")       return WatercolorControl::flipBloomVerticle;
    return WatercolorControl::other;
}

void Watercolor::setRenderSeed (std::uint64_t seed) noexcept
{
    std::lock_guard<std::mutex> lock (stateLock);
    hasFixedSeed = true;
    fixedSeed = seed;
}

void Watercolor::resetToDefaults()
{
    dropAllPictures();
    std::lock_guard<std::mutex> lock (stateLock);
    settings.resetToDefaults();
}

void Watercolor::randomize()
{
    dropAllPictures();
    const juce::StringArray washes = listAssetPackEntries (WatercolorSettings::washesGroup, false);
    const juce::StringArray blooms = listAssetPackEntries (WatercolorSettings::bloomsGroup, false);
    {
        std::lock_guard<std::mutex> lock (stateLock);
        randomiseWatercolorSettings (settings, washes, blooms, juce::Random::getSystemRandom());
    }
    refreshPanel();
}

void Watercolor::installBuiltInPresets()
{
    installBuiltInStyles (StyleEffect::watercolor, getEffectPresetFolder (StyleEffect::watercolor));
}

void Watercolor::saveSettings (KwPropertySet& set, const LayerStorageOptions& options) const
{
    Layer::saveSettings (set, options);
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
    return [saturation] (KwImageRgbaBytes& picture) { return applyWatercolorColourStep (picture, saturation); };
}

bool Watercolor::render (LayerRenderContext& context)
{
    if (! Layer::render (context))
        return false;

    KwImageRgbaBytes* input = context.input;
    KwImageRgbaBytes* painted = getOutputCache();

    if (input == nullptr || painted == nullptr || ! input->isValid())
        return false;

    WatercolorRenderJob job;
    std::uint64_t dropsAtStart = 0;
    {
        std::lock_guard<std::mutex> lock (stateLock);
        job.settings = settings;
        job.pictures = pictures;
        job.colourStep = snapshotColorStep();
        job.seed = hasFixedSeed ? fixedSeed : seedSequence.nextBits();
        dropsAtStart = dropCount;
    }

    job.scale = context.scale;
    job.fitToWorkBox = ! context.presetThumbnail;

    if (! renderWatercolor (*input, *painted, job))
        return false;

    // Keep what the render built unless the message thread dropped a picture meanwhile (then
    // the next render rebuilds it from the new settings).
    std::lock_guard<std::mutex> lock (stateLock);
    if (dropCount == dropsAtStart)
        pictures = std::move (job.pictures);

    return true;
}

void Watercolor::reportChange()
{
    refreshPanel();
    requestUndoSnapshot();
    invalidate();
}

void Watercolor::controlChanged (juce::Component* control)
{
    const void* c = control;
    WatercolorControl kind = WatercolorControl::other;

    if (c == nullptr)                                         kind = WatercolorControl::other;
    else if (c == panelControls.paperStyle)                   kind = WatercolorControl::paperStyle;
    else if (c == panelControls.flipWashHorizontal)           kind = WatercolorControl::flipWashHorizontal;
    else if (c == panelControls.flipWashVerticle)             kind = WatercolorControl::flipWashVerticle;
    else if (c == panelControls.flipBloomHorizontal)          kind = WatercolorControl::flipBloomHorizontal;
    else if (c == panelControls.flipBloomVerticle)            kind = WatercolorControl::flipBloomVerticle;

    applyControlChange (kind);
}

void Watercolor::applyControlChange (WatercolorControl kind)
{
    {
        std::lock_guard<std::mutex> lock (stateLock);

        switch (kind)
        {
            case WatercolorControl::paperStyle:          pictures.paper.reset(); break;
            case WatercolorControl::flipWashHorizontal:  pictures.wash.reset();  settings.washFlippedHorizontal  = ! settings.washFlippedHorizontal; break;
            case WatercolorControl::flipWashVerticle:    pictures.wash.reset();  settings.washFlippedVerticle    = ! settings.washFlippedVerticle; break;
            case WatercolorControl::flipBloomHorizontal: pictures.bloom.reset(); settings.bloomFlippedHorizontal = ! settings.bloomFlippedHorizontal; break;
            case WatercolorControl::flipBloomVerticle:   pictures.bloom.reset(); settings.bloomFlippedVerticle   = ! settings.bloomFlippedVerticle; break;
            case WatercolorControl::other:               break;
        }

        ++dropCount;
    }

    reportChange();
}

bool Watercolor::pickAssetEntry (bool wash, int index)
{
    const juce::StringArray names = listAssetPackEntries (wash ? WatercolorSettings::washesGroup
                                                               : WatercolorSettings::bloomsGroup, false);
    if (index < 0 || index >= names.size())
        return false;

    std::lock_guard<std::mutex> lock (stateLock);

    if (wash) { pictures.wash.reset();  settings.washFile = names[index]; }
    else      { pictures.bloom.reset(); settings.bloomFile = names[index]; }

    ++dropCount;
    return true;
}

void Watercolor::imageListItemSelected (GenericImageList* list, int index)
{
    const bool isWash = list != nullptr && list == panelControls.washList;
    const bool isBloom = list != nullptr && list == panelControls.bloomList;

    if ((isWash || isBloom) && ! pickAssetEntry (isWash, index))
        return;

    requestUndoSnapshot();
    invalidate();
}
