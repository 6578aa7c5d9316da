/*
 * Records brush strokes painted by hand and renders them into a byte mask, and runs the two
 * brushes and the eye dropper that go with them. Points from the tools gather in currentStroke,
 * strokeFinished appends it to strokes, and a render copies what it needs with takeRenderSnapshot
 * before renderSnapshot stamps the copy in row bands. Size, opacity, hue variance and the selected
 * tool are file-level variables seen by every instance, while colour and strokes belong to one
 * instance. Changes travel by control name: listeners tell the owner layer, and controlChanged
 * applies a name to the add-on. The tools are made by createTools, wait in keptTools until attach
 * hands them to the owner, and end in releaseTools.
 */
#include "dormant/tools/addons/HandTintBrushPointListAddon.h"

#include "dormant/items/GeometryHelpers.h"
#include "dormant/tools/KwBrushLineTool.h"
#include "dormant/tools/KwEyeDropperTool.h"
#include "imaging/brushes/DabStamp.h"
#include "imaging/brushes/ReplayStroke.h"
#include "imaging/embedded/ImageResourceRegistry.h"
#include "imaging/pixels/ParallelRows.h"
#include "imaging/pixels/PixelColour.h"
#include "imaging/stored/KwPropertySet.h"
#include "layers/Layer.h"
#include "layers/LayerCallback.h"
#include "widgets/KwCanvasEyeDropper.h"
#include "widgets/KwImageButton.h"
#include "widgets/KwLabel.h"
#include "widgets/KwLayoutComponent.h"
#include "widgets/KwSlider.h"
#include "widgets/KwWorkspaceController.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace
{
    // Option-panel sliders write to these variables directly through boundFloat, without a setter.
    // resetSharedValues repeats the four starting values, so change both places together.
    float sharedSize = 120.0f;
    float sharedOpacity = 1.0f;
    float sharedHueVariance = 0.5f;
    // An index rather than a pointer, so it outlives the tools: releaseTools notes the active tool
    // here and activateSelectedTool turns the number back into a tool.
    int sharedSelectedTool = 0;
    // values is a borrowed pointer, so the property set must live until setSettingsFile replaces
    // it.
    HandTintSettingsFile settingsFile;

    // These two shape every dab that renderSnapshot builds; the softness and opacity stored in a
    // stroke are not read there.
    constexpr float renderSoftness = 0.2f;
    constexpr float renderOpacity = 0.75f;

    /** A stored colour channel: a number limited to a byte (not a wrapped one); the default for
        a value that is not a number.
    */
    int storedChannel (const KwPropertySet& set, const char* key, int fallback)
    {
        const double value = set.getDoubleValue (key, fallback);

        // This comes before the limit because NaN fails both comparisons in jlimit and would reach
        // the int cast, which is undefined for it. Infinity takes the default too, not 255.
        if (! std::isfinite (value))
            return fallback;

        // The cast drops the fraction: 300 gives 255, -4 gives 0 and 127.9 gives 127.
        return (int) juce::jlimit (0.0, 255.0, value);
    }

    /** The colour-picking reference of the workspace goes back to none. */
    void releaseCanvasPicking()
    {
        if (auto* controller = KwWorkspaceController::getInstance())
            if (auto* dropper = controller->getCanvasEyeDropper())
                dropper->setMouseUpReceiver (nullptr);
    }
}

/** The owner layer's button and slider listener: a change reaches the layer's control-changed
    handler by the control's name.
*/
struct HandTintBrushPointListAddon::LayerRelay : public juce::Button::Listener,
                                                 public juce::Slider::Listener
{
    explicit LayerRelay (HandTintBrushPointListAddon& a) : addon (a) {}

    void buttonClicked (juce::Button* button) override { tell (button); }
    void sliderValueChanged (juce::Slider* slider) override { tell (slider); }

    void tell (juce::Component* control)
    {
        // The owner is looked up at each event, so the relay can exist before the add-on has an
        // owner; until then events are dropped.
        if (addon.owner != nullptr && control != nullptr)
            addon.owner->controlChanged (control->getName(), {});
    }

    // Not owned: the add-on holds the relay in layerRelay, so the reference stays valid for the
    // relay's whole life.
    HandTintBrushPointListAddon& addon;
};

// The colour starts as an opaque mid grey, the same 120 per channel that loadState falls back to.
HandTintBrushPointListAddon::HandTintBrushPointListAddon()
    : brushColor (PixelColour::pack (255, 120, 120, 120)),
      layerRelay (std::make_unique<LayerRelay> (*this))
{
}

HandTintBrushPointListAddon::~HandTintBrushPointListAddon()
{
    // The option controls report to layerRelay, so they are destroyed while it still exists.
    optionControls.clear();
    releaseCanvasPicking();
}

//==============================================================================
float HandTintBrushPointListAddon::getSharedBrushSize() noexcept          { return sharedSize; }
void HandTintBrushPointListAddon::setSharedBrushSize (float size) noexcept { sharedSize = size; }
float HandTintBrushPointListAddon::getSharedBrushOpacity() noexcept       { return sharedOpacity; }
void HandTintBrushPointListAddon::setSharedBrushOpacity (float opacity) noexcept { sharedOpacity = opacity; }
float HandTintBrushPointListAddon::getSharedHueVariance() noexcept        { return sharedHueVariance; }
void HandTintBrushPointListAddon::setSharedHueVariance (float variance) noexcept { sharedHueVariance = variance; }
int HandTintBrushPointListAddon::getSelectedTool() noexcept               { return sharedSelectedTool; }
void HandTintBrushPointListAddon::setSelectedTool (int tool) noexcept     { sharedSelectedTool = tool; }

// A write through one of these references does not reach the brushes by itself; they take the size
// and opacity at the next applySharedValuesToBrushes.
float& HandTintBrushPointListAddon::sharedBrushSizeValue() noexcept     { return sharedSize; }
float& HandTintBrushPointListAddon::sharedBrushOpacityValue() noexcept  { return sharedOpacity; }
float& HandTintBrushPointListAddon::sharedHueVarianceValue() noexcept   { return sharedHueVariance; }

void HandTintBrushPointListAddon::resetSharedValues() noexcept
{
    sharedSize = 120.0f;
    sharedOpacity = 1.0f;
    sharedHueVariance = 0.5f;
    sharedSelectedTool = 0;
}

void HandTintBrushPointListAddon::setSettingsFile (HandTintSettingsFile file)
{
    settingsFile = std::move (file);
}

// The tool must exist as well as match the index, so an add-on whose tools were released answers
// false although the shared selection is kept.
bool HandTintBrushPointListAddon::isBrushOnSelected() const noexcept  { return brushOnTool != nullptr && sharedSelectedTool == 0; }
bool HandTintBrushPointListAddon::isBrushOffSelected() const noexcept { return brushOffTool != nullptr && sharedSelectedTool == 1; }

juce::String HandTintBrushPointListAddon::brushOnTooltip() const
{
    return "Paint using a custom color : keyboard ( B )";
}

juce::String HandTintBrushPointListAddon::brushOnPicture() const
{
    return "tool_brush-on";
}

std::unique_ptr<KwImageButton> HandTintBrushPointListAddon::makeResetButton()
{
    // The component name doubles as the message that controlChanged compares against, so the two
    // strings must stay equal.
    auto reset = std::make_unique<KwImageButton> ("resetToolButton");
    const auto normal = getInterfaceImage ("icon_Mtab_reset");
    const auto down = getInterfaceImage ("icon_Mtab_reset_active");
    reset->setImages (false, true, true,
                      normal, 1.0f, juce::Colours::transparentBlack,
                      normal, 1.0f, juce::Colours::transparentBlack,
                      down, 1.0f, juce::Colours::transparentBlack);
    reset->setTooltip ("Resets all paint strokes");
    return reset;
}

int HandTintBrushPointListAddon::styleForTool (const KwBrushLineTool* tool, int current) const
{
    // The null test matters because brushOffTool is itself null before createTools, and a null
    // tool would otherwise count as the eraser.
    if (tool != nullptr && tool == brushOffTool)
        return 1;

    if (tool != nullptr && tool == brushOnTool)
        return paintStyle();

    return current;
}

//==============================================================================
void HandTintBrushPointListAddon::strokePoint (KwBrushLineTool* tool, const KwStrokePoint& point, const KwStrokePoint& previous,
                                               KwBrush& brush, bool erase)
{
    drawing = true;
    currentStroke.diameter = sharedSize;
    currentStroke.strokeStyle = styleForTool (tool, currentStroke.strokeStyle);

    // currentStroke.points keeps the whole stroke, with one entry in brushDiameters per point.
    // recentPoints is a second list of what has not been fetched yet; takeRecentPoints and
    // snapshot modes 1 and 2 empty it while the stroke goes on.
    currentStroke.points.push_back (point);
    recentPoints.push_back (point);
    currentStroke.brushDiameters.push_back (sharedSize);

    // Forwarding comes before the early return below, so the listener hears of points even when
    // nothing can be rendered.
    if (forwardTo != nullptr)
        forwardTo->strokePoint (tool, point, previous, brush, erase);

    // Before the owner's first render there is no output to bound the area: nothing to render yet.
    auto* output = owner != nullptr ? owner->getOutputCache() : nullptr;

    // With no owner, output is null and the test stops there, so owner is not dereferenced.
    if (output == nullptr || owner->getCallback() == nullptr)
        return;

    // The right and bottom edges are the last pixel's coordinates: a width of 800 gives 799.
    const KwFloatRect whole (0.0f, 0.0f, (float) output->getWidth() - 1.0f, (float) output->getHeight() - 1.0f);
    const float half = sharedSize * 0.5f;
    // The reach is the truncated half size plus one pixel. Size 120 gives 61, so a point at (300,
    // 200) asks for 239 to 361 across and 139 to 261 down. A size that is not finite counts as 0
    // and leaves a reach of 1.
    const float r = (std::isfinite (half) ? std::trunc (half) : 0.0f) + 1.0f;
    KwFloatRect area (point.x - r, point.y - r, point.x + r, point.y + r);

    // This test runs before clipping, so a dab that lies wholly outside the picture is clipped and
    // not widened to the whole picture.
    if (area.isEmpty() || (area.left == 0.0f && area.top == 0.0f && area.right == 0.0f && area.bottom == 0.0f))
        area = whole;
    else
        area.clipTo (whole);

    // The point is already recorded at this stage, so a snapshot taken during this call includes
    // it.
    owner->getCallback()->renderRegionNow (area, false);
}

// The stored stroke is built from what strokePoint collected; the points argument is just passed
// on to the listener.
void HandTintBrushPointListAddon::strokeFinished (KwBrushLineTool* tool, const std::vector<KwStrokePoint>& points)
{
    drawing = false;
    recentPoints.clear();

    // These settings are read when the stroke ends, so a colour or opacity changed halfway applies
    // to the whole stroke. diameter is likewise the final size, while brushDiameters keeps the
    // size at each point.
    currentStroke.color = brushColor;
    currentStroke.opacity = sharedOpacity;
    currentStroke.diameter = sharedSize;
    currentStroke.softness = 1.0f;
    currentStroke.hueVariance = sharedHueVariance;
    currentStroke.strokeStyle = styleForTool (tool, currentStroke.strokeStyle);

    strokes.push_back (currentStroke);
    // The other fields stay for the next stroke. In particular the style remains, and styleForTool
    // returns it for a tool that is neither brush.
    currentStroke.points.clear();
    currentStroke.brushDiameters.clear();

    // The stroke is already in strokes here, so a listener that calls getStrokes finds it.
    if (forwardTo != nullptr)
        forwardTo->strokeFinished (tool, points);
}

void HandTintBrushPointListAddon::takeRecentPoints (std::vector<KwStrokePoint>& out)
{
    // The contents of out are replaced, not extended. A second call with no new point in between
    // gives an empty list.
    out = recentPoints;
    recentPoints.clear();
}

void HandTintBrushPointListAddon::invertStrokes()
{
    // Base and strokes turn together, as an empty base with painted strokes is the inverse of a
    // filled one with erased strokes. A style other than 1 is not remembered: after two inversions
    // it comes back as paintStyle(). The stroke being drawn is left alone.
    maskFilled = ! maskFilled;

    for (auto& stroke : strokes)
        stroke.strokeStyle = stroke.strokeStyle == 1 ? paintStyle() : 1;
}

//==============================================================================
HandTintBrushPointListAddon::RenderSnapshot HandTintBrushPointListAddon::takeRenderSnapshot (int mode)
{
    RenderSnapshot list;

    if (mode == 0 || mode == 3)
        list = strokes;

    // The unfinished stroke goes last because order counts: an erasing stroke can remove just what
    // was stamped before it.
    if ((mode == 3 || mode == 2) && drawing)
        list.push_back (currentStroke);

    if (mode == 1 && drawing)
    {
        // The copy has the current stroke's settings but just the unfetched points. Its
        // brushDiameters still covers the whole stroke, so do not index the two lists together in
        // this entry.
        KwHandTintStroke recent = currentStroke;
        recent.points = recentPoints;
        list.push_back (std::move (recent));
    }

    // The list is emptied even if no stroke was being drawn. Mode 3 leaves it alone, so a full
    // render does not take points away from a later mode 1 call.
    if (mode == 1 || mode == 2)
        recentPoints.clear();

    return list;
}

void HandTintBrushPointListAddon::renderSnapshot (KwImageAlphaByte& mask, const RenderSnapshot& snapshot)
{
    // With nothing to stamp, the mask is left exactly as the caller prepared it.
    if (! mask.isValid() || snapshot.empty())
        return;

    // Resample every stroke and build one brush per dab size first; the bands then only read them.
    struct Prepared
    {
        std::vector<KwStrokePoint> points;
        // An index into brushes that also fits dabs and each band's stamps, since all three keep
        // the same order.
        std::size_t brush = 0;
        bool erases = false;
    };

    std::vector<Prepared> prepared;
    prepared.reserve (snapshot.size());
    std::vector<std::unique_ptr<KwBrush>> brushes;

    for (const auto& stroke : snapshot)
    {
        if (stroke.points.empty())
            continue;

        Prepared p;
        auto points = stroke.points;
        // The spacing follows the stroke's diameter: 120 gives a point every 24 pixels.
        p.points = resamplePolyline (points, stroke.diameter / 5.0f);
        p.erases = stroke.erases();

        // Strokes that come to the same size share one brush, so a hundred strokes of one size
        // build a single dab.
        const int size = strokeBrushSize (stroke.diameter);
        auto found = std::find_if (brushes.begin(), brushes.end(), [size] (auto& b) { return (int) b->getSize() == size; });

        if (found == brushes.end())
        {
            brushes.push_back (std::make_unique<KwBrush> (size, renderSoftness, renderOpacity));
            brushes.back()->buildDab();
            // push_back may move the vector's storage and invalidate found, so the iterator is
            // taken again.
            found = brushes.end() - 1;
        }

        p.brush = (std::size_t) (found - brushes.begin());
        prepared.push_back (std::move (p));
    }

    // These are raw pointers, so brushes must stay alive and unchanged until the bands have
    // finished. A null entry makes the bands skip the strokes that use it.
    std::vector<const KwImageAlphaByte*> dabs;

    for (auto& brush : brushes)
        dabs.push_back (brush->dabForScale (1.0f));

    // Each band goes through all the strokes in snapshot order and passes its own row limits to
    // the stamp. Splitting by rows rather than by strokes keeps paint and erase in the right order
    // at every pixel.
    ParallelRows::run (mask.getHeight(), [&] (int, int y0, int y1)
    {
        // A stamp is prepared anew for each point, so it cannot be shared between threads; every
        // band has its own set. The optional delays building a stamp until the band meets a stroke
        // that uses it.
        std::vector<std::optional<DabStamp>> stamps (dabs.size());

        for (const auto& stroke : prepared)
        {
            const auto* dab = dabs[stroke.brush];

            if (dab == nullptr)
                continue;

            auto& stamp = stamps[stroke.brush];

            if (! stamp.has_value())
                stamp.emplace (*dab);

            const int h = stamp->getHeight();

            for (const auto& point : stroke.points)
            {
                int left = 0, top = 0;

                // A dab covers rows top to top + h - 1 and is skipped when none of them is in the
                // band. With y0 = 100 and h = 120, a top of -20 ends at row 99 and is skipped,
                // while -19 reaches row 100 and is stamped. The sum is widened so that a large top
                // cannot overflow an int.
                if (! stamp->placeAt (point, left, top) || top >= y1 || (long long) top + h <= y0)
                    continue;

                const bool ready = stroke.erases ? stamp->prepareErase (1.0f, point.pressure())
                                                 : stamp->preparePaint (255, point.pressure());

                if (ready)
                    stamp->stamp (mask, left, top, y0, y1);
            }
        }
    }, KwImageAlphaByte::bandsForRows (mask.getHeight()));
}

void HandTintBrushPointListAddon::renderStrokes (KwImageAlphaByte& mask, int mode)
{
    // Both halves run on the calling thread, so unlike renderSnapshot alone this belongs on the
    // message thread.
    renderSnapshot (mask, takeRenderSnapshot (mode));
}

//==============================================================================
void HandTintBrushPointListAddon::refreshControls()
{
    // The casts give the braced list a single element type, without which the loop would not
    // compile.
    for (auto* tool : { (KwTool*) brushOnTool, (KwTool*) brushOffTool, (KwTool*) eyeDropperTool })
        if (tool != nullptr)
            tool->updateOptionPanel();

    if (panelSection != nullptr)
        panelSection->updateTabs();
}

void HandTintBrushPointListAddon::createTools (Layer* layer)
{
    (void) layer;   // the tools belong to the owner

    // brushOnTool stands for the whole set, as the three tools are made together here and set to
    // null together in releaseTools. That lets both attach and beginPanel call this in either
    // order.
    if (brushOnTool != nullptr)
        return;

    auto makeBrush = [this] (const char* name, bool erase, const juce::String& tip, const juce::String& picture, int x)
    {
        auto tool = std::make_unique<KwBrushLineTool> (name, getInterfaceImage (picture), getInterfaceImage (picture + "-hover"),
                                                       getInterfaceImage (picture + "-active"), erase);
        tool->setLineCallback (this);
        tool->setCallback (this);
        tool->setSecondListener (this);
        tool->setHideMaskOverlay (true);
        tool->setBrushSoftness (1.0f);
        tool->setBrushSize (sharedSize);
        tool->setTooltip (tip);
        tool->setBounds (x, 0, 50, 27);
        auto* raw = tool.get();
        // keptTools owns the tool until attach moves it to the owner. The raw pointer stays good
        // across that move, because the tool itself keeps its address.
        keptTools.push_back (std::move (tool));
        return raw;
    };

    // The tool names are keys: activationChanged and controlChanged compare against these exact
    // strings.
    brushOnTool = makeBrush ("brushOnTool", false, brushOnTooltip(), brushOnPicture(), 0);
    brushOffTool = makeBrush ("brushOffTool", true, "Erase the paint : keyboard ( E )", "tool_brush-off", 48);

    // The dropper's own two pictures: the tool at rest (also under the mouse) and while active.
    const auto dropperPicture = getInterfaceImage ("tool_eye_dropper");
    auto dropper = std::make_unique<KwEyeDropperTool> ("eyeDropperTool", dropperPicture, dropperPicture,
                                                       getInterfaceImage ("icon_Mtab_eye-dropper_active"), this);
    dropper->setSecondListener (this);
    dropper->setBounds (0, 0, 50, 27);
    dropper->setTooltip ("Color Selection Tool is a quick way to isolate areas for fast and accurate painting. "
                         "Example: If you choose a green color a mask is created for all the green areas found in "
                         "the image, to add more colors to the mask hold the SHIFT key and click on the new color. "
                         "You can also select this tool with keyboard ( I ).");
    eyeDropperTool = dropper.get();
    keptTools.push_back (std::move (dropper));
}

void HandTintBrushPointListAddon::attach (Layer* layer)
{
    if (suppressTools)
        return;

    createTools (layer);

    if (owner != nullptr)
        for (auto& tool : keptTools)
            owner->addTool (std::move (tool));

    // After the hand-over the entries are empty pointers. releaseTools takes a tool it cannot find
    // in this list to be the owner's, so the list must not keep tools that were passed on.
    keptTools.clear();

    // The check for an empty list keeps a second attach from putting a duplicate set of controls
    // on the panels.
    if (toolOptionPanels && optionControls.empty())
        for (auto* tool : { brushOnTool, brushOffTool })
            buildToolOptionPanel (*tool);

    applySharedValuesToBrushes();
}

void HandTintBrushPointListAddon::buildToolOptionPanel (KwBrushLineTool& tool)
{
    auto& panel = tool.getOptionPanel();

    // A JUCE parent does not delete its children, so optionControls keeps each control alive. The
    // concrete type is returned so that the caller can go on to set tooltips.
    auto show = [this, &panel] (auto control, juce::Rectangle<int> bounds)
    {
        auto* raw = control.get();
        raw->setBounds (bounds);
        panel.addAndMakeVisible (raw);
        optionControls.push_back (std::move (control));
        return raw;
    };

    auto reset = makeResetButton();
    reset->addListener (layerRelay.get());
    show (std::move (reset), { 0, 3, 20, 20 });

    auto label = [] (const char* name, const char* text)
    {
        auto l = std::make_unique<KwLabel> (name, text);
        l->setFont (juce::Font (12.0f, juce::Font::plain));
        l->setColour (juce::Label::textColourId, juce::Colour (250, 250, 250));
        l->setJustificationType (juce::Justification::centredLeft);
        return l;
    };

    auto slider = [this] (const char* name, float& bound, double minimum, double maximum, double step)
    {
        auto s = std::make_unique<KwSlider> (name, nullptr);
        s->getSlider().setRange (minimum, maximum, step);
        // The slider keeps this address, so bound must outlive it, as the file-level shared values
        // do.
        s->getSlider().boundFloat = &bound;
        s->getSlider().updateFromModel();
        s->addSliderListener (layerRelay.get());
        return s;
    };

    show (label ("brushSize", "Brush Size:"), { 30, 3, 190, 23 });
    auto* size = show (slider ("manualBrushSizeSlider", sharedSize, minimumBrushSize, maximumBrushSize, 1.0), { 95, 5, 120, 21 });
    size->getSlider().setTooltip ("Increase the size of the brush strokes : keyboard ( ] )");
    show (label ("brushOpacity", "Opacity:"), { 210, 3, 90, 23 });
    auto* opacity = show (slider ("manualBrushOpacitySlider", sharedOpacity, 0.0, 1.0, 0.01), { 262, 5, 120, 21 });
    opacity->getSlider().setTooltip ("Adjust the strength of the brush strokes");
}

void HandTintBrushPointListAddon::applySharedValuesToBrushes()
{
    for (auto* tool : { brushOnTool, brushOffTool })
    {
        if (tool == nullptr)
            continue;

        // Hue variance is not passed to the tools; it enters a stroke in strokeFinished.
        // viewChanged comes last so that the tool already has its new size and opacity.
        tool->setBrushSize (sharedSize);
        tool->setBrushOpacity (sharedOpacity);
        tool->viewChanged();
    }
}

void HandTintBrushPointListAddon::mirrorColourToSettings() const
{
    if (settingsFile.values == nullptr)
        return;

    // These keys differ from the brushColor keys of saveState, and loadState does not read them
    // back.
    settingsFile.values->setValue ("BrushAddonColor.red", PixelColour::red (brushColor));
    settingsFile.values->setValue ("BrushAddonColor.green", PixelColour::green (brushColor));
    settingsFile.values->setValue ("BrushAddonColor.blue", PixelColour::blue (brushColor));
    settingsFile.values->setValue ("BrushAddonColor.alpha", PixelColour::alpha (brushColor));

    // Calling an empty std::function throws, so a settings file without a save function is written
    // to but not saved here.
    if (settingsFile.saveNow)
        settingsFile.saveNow();
}

void HandTintBrushPointListAddon::controlChanged (const juce::String& name, const juce::var& value)
{
    (void) value;
    // Both calls run for every name, even an unknown or empty one. A bound slider has already
    // changed its shared value by now, and this is where the brushes catch up.
    mirrorColourToSettings();
    applySharedValuesToBrushes();

    auto* callback = owner != nullptr ? owner->getCallback() : nullptr;

    if (name == "manualBrushSizeSlider01" || name == "manualBrushSizeSlider02"
        || name == "manualBrushOpacitySlider01" || name == "manualBrushOpacitySlider02")
    {
        if (callback != nullptr)
            callback->pushUndoSnapshot();
    }
    else if (name == "brushOnTool" || name == "brushOffTool")
    {
        if (panelSection != nullptr)
        {
            // The tabs re-read their page first, so the container then measures the page that is
            // really shown.
            panelSection->updateTabs();
            panelSection->remeasure();
        }
    }
    else if (name == "fillButton1" || name == "fillButton2")
    {
        // Fill and clear both set a uniform base and drop the finished strokes; they differ in the
        // value of maskFilled.
        maskFilled = true;
        strokes.clear();
    }
    else if (name == "invertButton1" || name == "invertButton2")
    {
        invertStrokes();
    }
    else if (name == "clearButton1" || name == "clearButton2")
    {
        maskFilled = false;
        strokes.clear();
    }
    else if (name == "resetToolButton")
    {
        // Reset keeps maskFilled as it is, unlike clear, and also empties the points held by the
        // brush tools.
        strokes.clear();

        for (auto* tool : { brushOnTool, brushOffTool })
            if (tool != nullptr)
                tool->clearPoints();
    }
    else if (name == "HandTintBrushColorPicker")
    {
        // The name is copied from the panel while it exists, so saveState can write it without
        // one.
        if (panelSection != nullptr && panelSection->hasColourRow())
            paletteName = panelSection->getPaletteLabelText();

        if (callback != nullptr)
            callback->pushUndoSnapshot();

        // A colour change ends here, so it does not run refreshControls.
        return;
    }

    refreshControls();
}

void HandTintBrushPointListAddon::buttonClicked (juce::Button* button)    { controlChanged (button); }
void HandTintBrushPointListAddon::sliderValueChanged (juce::Slider* slider) { controlChanged (slider); }

void HandTintBrushPointListAddon::controlChanged (juce::Component* control)
{
    if (control != nullptr)
        controlChanged (control->getName(), {});
}

void HandTintBrushPointListAddon::activationChanged (KwTool* tool, bool active)
{
    // Deactivations are ignored, so a switch between two tools records the new one whichever of
    // the two calls comes first.
    if (tool == nullptr || ! active)
        return;

    // Before finishPanel is done, an activation must not touch the shared selection, or it could
    // overwrite the tool that activateSelectedTool is about to restore.
    if (panelBuilt)
    {
        const auto name = tool->getName();

        if (name == "brushOnTool")
            sharedSelectedTool = 0;
        else if (name == "brushOffTool")
            sharedSelectedTool = 1;
        else if (name == "eyeDropperTool")
            sharedSelectedTool = 2;
    }

    if (owner != nullptr)
        owner->controlChanged (tool->getName(), {});
}

void HandTintBrushPointListAddon::colourChanged (KwColorPicker* picker, KwArgbBytes colour)
{
    // The incoming bytes are in the order alpha, red, green, blue. The colour is stored before the
    // owner is told, so its handler already sees the new value.
    brushColor = PixelColour::pack (colour[0], colour[1], colour[2], colour[3]);

    if (owner != nullptr)
        owner->controlChanged (picker != nullptr ? picker->getName() : juce::String(), {});
}

void HandTintBrushPointListAddon::colourPicked (KwEyeDropperTool* tool, const KwStrokePoint& point, bool shiftDown)
{
    // A pick does not change brushColor; without a listener it has no effect here.
    if (forwardTo != nullptr)
        forwardTo->colourPicked (tool, point, shiftDown);
}

//==============================================================================
void HandTintBrushPointListAddon::loadState (const KwPropertySet& set, const LayerStorageOptions& options)
{
    (void) options;
    // A stored size outside the sliders' range (or not a number) would build an absurd brush.
    const auto size = set.getDoubleValue ("HandTintBrushBrushSize", 120.0);
    // A stored 1000 becomes 250 and 0 becomes 5, while a value that is not finite becomes 120. The
    // result goes into the shared variable, so loading one add-on sets the size for all of them.
    sharedSize = std::isfinite (size) ? juce::jlimit (minimumBrushSize, maximumBrushSize, (float) size) : 120.0f;
    sharedOpacity = (float) set.getDoubleValue ("HandTintBrushBrushOpacity", 1.0);
    sharedSelectedTool = set.getIntValue ("HandTintBrushSelectedTool", 0);

    // saveState writes no alpha, so the current one is kept.
    brushColor = PixelColour::pack (PixelColour::alpha (brushColor),
                                    storedChannel (set, "brushColor.red", 120),
                                    storedChannel (set, "brushColor.green", 120),
                                    storedChannel (set, "brushColor.blue", 120));

    paletteName = set.getValue ("KwLabelColorPickerWithColorHistoryPaletteName", defaultPaletteName);

    // The default passed above covers a missing key; this covers a key stored with blank text.
    if (paletteName.isEmpty())
        paletteName = defaultPaletteName;
}

void HandTintBrushPointListAddon::saveState (KwPropertySet& set, const LayerStorageOptions& options)
{
    (void) options;
    // The keys must match those in loadState. Strokes, maskFilled and hue variance are not written
    // here.
    set.setValue ("HandTintBrushBrushSize", KwPropertySet::formatDouble (sharedSize));
    set.setValue ("HandTintBrushBrushOpacity", KwPropertySet::formatDouble (sharedOpacity));
    set.setIntValue ("HandTintBrushSelectedTool", sharedSelectedTool);
    set.setValue ("brushColor.red", KwPropertySet::formatDouble (PixelColour::red (brushColor)));
    set.setValue ("brushColor.green", KwPropertySet::formatDouble (PixelColour::green (brushColor)));
    set.setValue ("brushColor.blue", KwPropertySet::formatDouble (PixelColour::blue (brushColor)));
    set.setStringValue ("KwLabelColorPickerWithColorHistoryPaletteName", paletteName);
}

void HandTintBrushPointListAddon::sourceChanged (KwImageRgbaBytes* picture, bool flag)
{
    (void) picture; (void) flag;
    // The cached mask is dropped because it was held for the previous picture.
    cachedMask.reset();
    refreshActiveBrushTool();
}

void HandTintBrushPointListAddon::refreshActiveBrushTool()
{
    for (auto* tool : { brushOnTool, brushOffTool })
    {
        if (tool != nullptr && tool->isActive())
        {
            tool->viewChanged();
            return;
        }
    }
}

void HandTintBrushPointListAddon::releaseTools()
{
    // The controls sit on the tools' option panels, so they go before the tools do.
    optionControls.clear();

    // The active tool must be noted before the tools are deleted. If none is active, the shared
    // selection stays as it was.
    if (brushOnTool != nullptr && brushOnTool->isActive())
        sharedSelectedTool = 0;
    else if (brushOffTool != nullptr && brushOffTool->isActive())
        sharedSelectedTool = 1;
    else if (eyeDropperTool != nullptr && eyeDropperTool->isActive())
        sharedSelectedTool = 2;

    if (panelSection != nullptr && panelSection->hasColourRow())
        releaseCanvasPicking();

    for (KwTool* tool : { (KwTool*) brushOnTool, (KwTool*) brushOffTool, (KwTool*) eyeDropperTool })
    {
        if (tool == nullptr)
            continue;

        // A tool never handed to the owner is still the add-on's own; the owner deletes its own.
        auto kept = std::find_if (keptTools.begin(), keptTools.end(), [tool] (auto& t) { return t.get() == tool; });

        if (kept != keptTools.end())
        {
            keptTools.erase (kept);
        }
        else if (owner != nullptr)
        {
            // The controller lets go of the tool before the layer deletes it (removeTool).
            if (owner->getCallback() != nullptr)
                owner->getCallback()->activateTool (nullptr);

            owner->removeTool (tool);
        }
    }

    // With null pointers createTools can build a new set, and a second release finds nothing to
    // remove.
    brushOnTool = nullptr;
    brushOffTool = nullptr;
    eyeDropperTool = nullptr;

    // The section outlives the tools here, so it has to drop its references to them.
    if (panelSection != nullptr)
        panelSection->forgetToolControls();
}

void HandTintBrushPointListAddon::imageSizeChanged (KwImageRgbaBytes* workingPicture, KwImageRgbaBytes* fullSizePicture)
{
    cachedMask.reset();
    // Finished strokes are adapted to the new size; the one being drawn is not passed. restore
    // later receives no pictures, so it depends on what the bracket kept from this call, and the
    // two calls belong in pairs.
    sizeBracket.change (strokes, workingPicture, fullSizePicture);
}

void HandTintBrushPointListAddon::imageSizeRestored (KwImageRgbaBytes* workingPicture, KwImageRgbaBytes* fullSizePicture)
{
    (void) workingPicture; (void) fullSizePicture;
    cachedMask.reset();

    sizeBracket.restore (strokes);
}

//==============================================================================
bool HandTintBrushPointListAddon::keyPressed (const juce::KeyPress& key)
{
    const auto c = juce::CharacterFunctions::toUpperCase (key.getTextCharacter());

    if (c == 'B' || c == 'O' || c == 'E' || c == 'I')
    {
        // 'B' and 'O' both fall through to the brush-on tool.
        KwTool* tool = c == 'E' ? (KwTool*) brushOffTool : c == 'I' ? (KwTool*) eyeDropperTool : (KwTool*) brushOnTool;

        if (tool != nullptr && ! tool->isActive() && owner != nullptr && owner->getCallback() != nullptr)
            owner->getCallback()->activateTool (tool);

        // The answer is false even when a tool was activated, so the key is not reported as used.
        return false;
    }

    float size = sharedSize;

    if (c == '[')
    {
        if (size == 0.0f)
            return false;
        // The step depends on the size before the change: 60 goes to 48 and then to 42, and 8
        // stops at 5.
        size = juce::jmax (minimumBrushSize, size - (size < 50.0f ? 6.0f : 12.0f));
    }
    else if (c == ']')
    {
        // An exact comparison works because jmin returns maximumBrushSize itself once the limit is
        // reached, as when 245 + 12 is cut to 250. Up and down steps do not always cancel: 50 goes
        // down to 38, then up to 44.
        if (size == maximumBrushSize)
            return false;
        size = juce::jmin (maximumBrushSize, size + (size < 50.0f ? 6.0f : 12.0f));
    }
    else
    {
        return false;
    }

    sharedSize = size;

    for (auto* tool : { brushOnTool, brushOffTool })
        if (tool != nullptr)
            tool->setBrushSize (sharedSize);

    refreshControls();
    return true;
}

void HandTintBrushPointListAddon::activateSelectedTool()
{
    // The accepted range is -1 to 2. Any other number, which a stored state may contain, leaves
    // the active tool alone.
    if (sharedSelectedTool < -1 || sharedSelectedTool >= numPages)
        return;

    KwTool* tool = sharedSelectedTool == 0 ? (KwTool*) brushOnTool
                 : sharedSelectedTool == 1 ? (KwTool*) brushOffTool
                 : sharedSelectedTool == 2 ? (KwTool*) eyeDropperTool : nullptr;

    // An index whose tool does not exist is ignored, whereas -1 goes on with a null tool and so
    // selects none.
    if (sharedSelectedTool >= 0 && tool == nullptr)
        return;

    if (owner != nullptr)
        owner->setActiveTool (tool);
}

//==============================================================================
void HandTintBrushPointListAddon::beginPanel (KwLayoutComponent& container)
{
    // This does nothing if attach has already made the tools. Otherwise they wait in keptTools for
    // attach.
    createTools (owner);
    panelContainer = &container;
    panelBuilt = false;
}

// Both references point into the add-on, so a control that registers with them must be removed or
// destroyed before it.
juce::Button::Listener& HandTintBrushPointListAddon::getOwnerButtonListener() noexcept { return *layerRelay; }
juce::Slider::Listener& HandTintBrushPointListAddon::getOwnerSliderListener() noexcept { return *layerRelay; }

void HandTintBrushPointListAddon::finishPanel (std::unique_ptr<HandTintPanelSection> section)
{
    // A section kept from an earlier build is destroyed by this assignment.
    panelSection = std::move (section);

    if (panelSection != nullptr)
        panelSection->updateTabs();

    applySharedValuesToBrushes();
    activateSelectedTool();
    panelBuilt = true;
}
