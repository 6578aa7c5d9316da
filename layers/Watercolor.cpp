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

    LayerPanelControl slider (const char* name, const char* caption, float* value, const char* tooltip)
    {
        LayerPanelControl c;
        c.kind = LayerPanelControl::Kind::slider;
        c.name = name;
        c.caption = caption;
        c.value = value;
        c.tooltip = tooltip;
        return c;
    }

    LayerPanelControl segments (const char* name, const char* caption, int* index, juce::StringArray titles)
    {
        LayerPanelControl c;
        c.kind = LayerPanelControl::Kind::segments;
        c.name = name;
        c.caption = caption;
        c.index = index;
        c.segmentTitles = std::move (titles);
        c.height = 53;
        return c;
    }

    LayerPanelControl pictureBar (const char* labelName, const char* text, const char* flipHorizontal, const char* flipVertical)
    {
        LayerPanelControl c;
        c.kind = LayerPanelControl::Kind::pictureBar;
        c.labelName = labelName;
        c.caption = text;
        c.buttonNames = { flipHorizontal, flipVertical };
        c.buttonTooltips = { "Flip the image horizontally.", "Flip the image vertically." };
        c.height = 28;
        return c;
    }

    LayerPanelControl imageListRow (LayerPanelControl::Kind kind, const char* name, const char* caption, float* value,
                                    const char* thumbnails, const char* pictures, const char* listTitle)
    {
        LayerPanelControl c;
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

Watercolor::Watercolor()
    : seedSequence (static_cast<std::uint64_t> (juce::Random::getSystemRandom().nextInt64()))
{
}

Watercolor::~Watercolor()
{
    releaseEditors();
}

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
    applyControlChange (control != nullptr ? watercolorControlForName (control->getName()) : WatercolorControl::other);
}

void Watercolor::applyControlChange (WatercolorControl kind)
{
    {
        std::lock_guard<std::mutex> lock (stateLock);
        takePanelEditsLocked();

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
    juce::String row;

    if (list != nullptr)
        for (auto* page : getOptionPages())
            if ((row = page->getImageListRowName (list)).isNotEmpty())
                break;

    const bool isWash = row == washRowName;
    const bool isBloom = row == bloomRowName;

    if ((isWash || isBloom) && ! pickAssetEntry (isWash, index))
        return;

    requestUndoSnapshot();
    invalidate();
}

//==============================================================================
LayerOptionPage* Watercolor::getFirstOptionPage() const
{
    const auto pages = getOptionPages();
    return pages.empty() ? nullptr : pages.front();
}

void Watercolor::readPanelValuesLocked()
{
    panelValues = settings;
    panelShown = settings;
}

void Watercolor::takePanelEditsLocked()
{
    // Only what a control changed since the panel was last given the settings is taken, so a
    // change made elsewhere meanwhile (a reset without a refresh) is not undone by stale values.
    static constexpr float WatercolorSettings::* floats[] = {
        &WatercolorSettings::overallStrength, &WatercolorSettings::paintAreaSize, &WatercolorSettings::saturation,
        &WatercolorSettings::wetEdgeStrength, &WatercolorSettings::wetEdgeDetail, &WatercolorSettings::washHueShift,
        &WatercolorSettings::washStrength, &WatercolorSettings::bloomStrength
    };
    static constexpr int WatercolorSettings::* ints[] = { &WatercolorSettings::textureStyle, &WatercolorSettings::bloomStyle };

    WatercolorSettings next = settings;

    for (auto member : floats)
        if (panelValues.*member != panelShown.*member)
            next.*member = panelShown.*member = juce::jlimit (0.0f, 1.0f, panelValues.*member);

    for (auto member : ints)
        if (panelValues.*member != panelShown.*member)
            next.*member = panelShown.*member = panelValues.*member;

    next.textureStyle = juce::jlimit (0, WatercolorSettings::flatPaperStyle, next.textureStyle);
    next.bloomStyle = juce::jlimit (0, 1, next.bloomStyle);
    replaceSettingsLocked (next);
}

void Watercolor::buildPanel()
{
    Layer::buildPanel();
    auto* page = getFirstOptionPage();

    if (page == nullptr)
        return;

    {
        std::lock_guard<std::mutex> lock (stateLock);
        readPanelValuesLocked();
    }

    auto& v = panelValues;
    page->startControls ("Adjust");

    page->addControl (slider ("overallStrengthSlider", "Global Strength", &v.overallStrength, strengthTip), *this);
    page->addControlPair (slider ("paintAreaSizeSlider", "Color Detail", &v.paintAreaSize, colourDetailTip),
                          slider ("saturationSlider", "Enhance Colors", &v.saturation, enhanceTip), *this);
    page->addControl (slider ("wetEdgeStrengthSlider", "Wet Edge Strength", &v.wetEdgeStrength, wetStrengthTip), *this);
    page->addControl (slider ("wetEdgeDetailSlider", "Wet Edge Detail", &v.wetEdgeDetail, wetDetailTip), *this);

    juce::StringArray numbered;
    for (int i = 0; i <= WatercolorSettings::flatPaperStyle; ++i)
        numbered.add ({});
    page->addControl (segments ("paperTextureSegmentController", "Paper Style", &v.textureStyle, numbered), *this);

    page->addControl (pictureBar ("washBarLabel", "Wash", "flipWashHorizontalButton", "flipWashVerticleButton"), *this);

    auto wash = imageListRow (LayerPanelControl::Kind::imageListTwoSliders, washRowName, "Wash Strength", &v.washStrength,
                              washThumbnailsGroup, WatercolorSettings::washesGroup, "Washes");
    wash.tooltip = "Increase the visibility of the colors in the chosen Wash.";
    wash.secondCaption = "Color Shift";
    wash.secondValue = &v.washHueShift;
    wash.secondTooltip = "Move the slider to change the colors of the chosen Wash. ";
    wash.pictureTooltip = "Choose a wash to add color to your image.";
    wash.popupInPage = true;
    page->addControl (wash, *this);

    page->addControl (pictureBar ("bloomBarLabel", "Bloom", "flipBloomHorizontalButton", "flipBloomVerticleButton"), *this);

    auto bloom = imageListRow (LayerPanelControl::Kind::imageListSlider, bloomRowName, "Bloom Strength", &v.bloomStrength,
                               bloomThumbnailsGroup, WatercolorSettings::bloomsGroup, "Bloom");
    bloom.boundsExpression = "0, 0, left + parent.width, top + parent.height";
    page->addControl (bloom, *this);

    page->addControl (segments ("bloomStyleSegmentController", "Bloom Style", &v.bloomStyle, { "Normal", "Inverse" }), *this);

    page->finishControls();
    refreshPanel();
}

void Watercolor::refreshPanel()
{
    {
        std::lock_guard<std::mutex> lock (stateLock);
        readPanelValuesLocked();
    }

    Layer::refreshPanel();

    for (auto* page : getOptionPages())
    {
        page->selectImageNamed (washRowName, panelValues.washFile);
        page->selectImageNamed (bloomRowName, panelValues.bloomFile);
    }
}
