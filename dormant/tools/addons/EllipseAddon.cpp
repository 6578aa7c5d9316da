/*
 * Keeps a short list of ellipses, edited through an ellipse tool and its option-panel buttons, and
 * renders them into a mask. The message thread owns the list and, after a change, copies it with
 * the invert setting to a second list under a lock. A render takes its own copy from there, so it
 * does not touch the edited list. Button clicks arrive by control name in controlChanged.
 * Positions are held in pixels of the working picture, so saving, loading and picture size changes
 * all rescale them.
 */
#include "dormant/tools/addons/EllipseAddon.h"

#include "dormant/tools/addons/AddonControlRelay.h"
#include "dormant/tools/addons/EllipseToolPanel.h"
#include "imaging/embedded/ImageResourceRegistry.h"

#include "imaging/pixels/KwImageRgbaBytes.h"
#include "imaging/stored/KwPropertySet.h"
#include "layers/Layer.h"
#include "layers/LayerCallback.h"
#include "layers/LayerRenderContext.h"

#include <algorithm>
#include <cmath>

namespace
{
    // The position in this array is the name index that saveState and loadState pass to keyFor: 0
    // and 1 are the centre, 2 and 3 the radii, 4 the orientation.
    const char* const keyNames[] = { "ellipseXValue", "ellipseYValue", "ellipseRadiusXValue", "ellipseRadiusYValue", "mOrientation" };

    juce::String keyFor (int nameIndex, int ellipseIndex)
    {
        // The first ellipse has no suffix: keyFor (0, 0) is "ellipseXValue", keyFor (2, 3) is
        // "ellipseRadiusXValue3".
        return ellipseIndex == 0 ? juce::String (keyNames[nameIndex]) : keyNames[nameIndex] + juce::String (ellipseIndex);
    }

    KwStrokePoint sizeOf (const KwImageRgbaBytes& picture)
    {
        return { (float) picture.getWidth(), (float) picture.getHeight() };
    }
}

EllipseAddon::EllipseAddon() = default;
EllipseAddon::~EllipseAddon() = default;

// A picture with an empty side counts as none, so callers need only a null check before they scale
// by its size.
KwImageRgbaBytes* EllipseAddon::workingPicture() const
{
    auto* controller = owner != nullptr ? owner->getCallback() : nullptr;
    auto* picture = controller != nullptr ? controller->getWorkingPicture() : nullptr;
    return picture != nullptr && picture->getWidth() > 0 && picture->getHeight() > 0 ? picture : nullptr;
}

void EllipseAddon::publishForRender()
{
    // Both copies are made under one lock, so a render cannot pair a new list with an old invert
    // setting. Code that changes either value has to call this afterwards, or renders keep using
    // the earlier copy.
    const std::lock_guard<std::mutex> hold (renderCopyLock);
    renderCopy = ellipses;
    renderInvert = invertMask;
}

//==============================================================================
void EllipseAddon::ellipsesChanged()
{
    // Published before the owner is told, and also without an owner, so that a render begun from
    // here on reads the new list.
    publishForRender();

    if (owner == nullptr)
        return;

    owner->refreshPanel();

    if (auto* controller = owner->getCallback())
        controller->pushUndoSnapshot();
}

void EllipseAddon::deselectAllEllipses()
{
    for (auto& e : ellipses)
        e.selected = false;
}

void EllipseAddon::renderEllipses (KwImageAlphaByte& mask_)
{
    // A new generator with the same seed on each call makes the dither start from the same
    // sequence every time, as it does in prepareMask.
    RenderRandom random (ditherSeed);
    ::renderEllipses (mask_, ellipses, invertMask, random);
}

KwEllipse EllipseAddon::newEllipseFor (int width, int height, juce::Random& random, bool level)
{
    // The divisions are whole-number ones: a 1001 x 600 picture gives the centre (500, 300) and
    // the radii (200, 120). A random value of 0.75 gives the angle 0.75 * 0.2 - 0.1 = 0.05.
    KwEllipse e (KwStrokePoint ((float) (width / 2), (float) (height / 2)),
                 KwStrokePoint ((float) (width / 5), (float) (height / 5)),
                 level ? 0.0 : random.nextDouble() * 0.2 - 0.1, 0.4);
    e.center.extra0 = 1.0f;
    e.radii.extra0 = 1.0f;
    e.selected = true;
    return e;
}

//==============================================================================
void EllipseAddon::attach (Layer* layer)
{
    (void) layer;   // the tool belongs to the owner

    // A repeated attach does nothing until releaseTools has cleared the tool pointer.
    if (owner == nullptr || ellipseTool != nullptr)
        return;

    auto tool = std::make_unique<KwEllipseTool> ("ellipseTool", getInterfaceImage ("tool_ellipse"),
                                                 getInterfaceImage ("tool_ellipse_hover"), getInterfaceImage ("tool_ellipse_active"));
    tool->callback = this;
    tool->maximumEllipses = maximumEllipses;
    tool->setTopLeftPosition (115, 0);
    tool->setSize (50, 27);
    tool->setTooltip ("Show or hide the detail tool ellipse. Move and resize the ellipse to an area where fine detail or focus is needed.");
    // The raw pointer is taken now because ownership moves to the owner at the end of this method.
    ellipseTool = tool.get();
    // The relay must exist before the panel, which keeps a reference to it and unregisters from it
    // when destroyed. Replacing an older relay here is possible because releaseTools has already
    // deleted the panel that used it.
    relay = std::make_unique<AddonControlRelay> (owner);
    toolPanel = std::make_unique<EllipseToolPanel> (tool->getOptionPanel(), *relay);
    showCount();
    owner->addTool (std::move (tool));
}

void EllipseAddon::showCount()
{
    if (toolPanel != nullptr)
        toolPanel->showCount ((int) ellipses.size(), maximumEllipses);
}

void EllipseAddon::sourceChanged (KwImageRgbaBytes* picture, bool flag)
{
    (void) picture; (void) flag;
    showCount();
}

void EllipseAddon::controlChanged (const juce::String& controlName, const juce::var& value)
{
    (void) value;

    // Inverting needs no tool: it only republishes the setting and leaves the list as it is.
    if (controlName == "invertEllipseButton")
    {
        invertMask = ! invertMask;
        publishForRender();
        return;
    }

    const bool add = controlName == "addEllipseTool";

    if ((! add && controlName != "removeEllipseTool") || ellipseTool == nullptr)
        return;

    if (add)
    {
        auto* picture = workingPicture();

        // Checked before the deselection, so a refused add leaves the current selection unchanged.
        if (picture == nullptr || (int) ellipses.size() >= maximumEllipses)
            return;

        // The new ellipse arrives selected; clearing the others first makes it the only one that a
        // following remove would delete.
        deselectAllEllipses();
        auto* controller = owner != nullptr ? owner->getCallback() : nullptr;
        ellipseTool->addEllipse (newEllipseFor (picture->getWidth(), picture->getHeight(), juce::Random::getSystemRandom(),
                                                controller != nullptr && controller->isHostKind (7)));
    }
    else
    {
        ellipseTool->removeSelectedEllipses();
    }

    showCount();
    ellipseTool->resetEditState();

    if (auto* controller = owner != nullptr ? owner->getCallback() : nullptr)
    {
        // An inactive tool is activated, after a call with null; one that is already active is
        // left alone and only the canvas is repainted.
        if (! ellipseTool->isActive())
        {
            controller->activateTool (nullptr);
            controller->activateTool (ellipseTool);
        }

        controller->repaintCanvas();
    }
}

//==============================================================================
void EllipseAddon::saveState (KwPropertySet& set, const LayerStorageOptions& options)
{
    (void) options;
    auto* picture = workingPicture();

    // Without a working picture there is no frame to store the ellipses in.
    if (ellipses.empty() || picture == nullptr)
        return;

    const KwStrokePoint frame (1000.0f, 1000.0f);

    for (int i = 0; i < (int) ellipses.size(); ++i)
    {
        // A copy is rescaled, so the edited list stays in picture pixels. With a picture 800 wide,
        // a centre x of 400 is stored as 500.
        auto e = ellipses[(size_t) i];
        e.rescaleEllipse (frame, sizeOf (*picture));
        set.setValue (keyFor (0, i), KwPropertySet::formatDouble (e.center.x));
        set.setValue (keyFor (1, i), KwPropertySet::formatDouble (e.center.y));
        set.setValue (keyFor (2, i), KwPropertySet::formatDouble (e.radii.x));
        set.setValue (keyFor (3, i), KwPropertySet::formatDouble (e.radii.y));
        set.setValue (keyFor (4, i), KwPropertySet::formatDouble (e.orientation));

        // Written in the first pass only, which places the count between the first ellipse's keys
        // and those of the others.
        if (i == 0)
            set.setIntValue ("numberEllipses", (int) ellipses.size());
    }
}

void EllipseAddon::loadState (const KwPropertySet& set, const LayerStorageOptions& options)
{
    (void) options;
    // Cleared before the picture is looked up: without a picture the list ends up empty, and the
    // publish at the end passes that on to renders.
    ellipses.clear();
    auto* picture = workingPicture();

    if (picture != nullptr)
    {
        // A stored count is never trusted: at most the tool's maximum, and only while entries exist.
        const int count = juce::jlimit (0, maximumEllipses, set.getIntValue ("numberEllipses", 0));

        // A stored count of 9 is cut to 4, and if only "ellipseXValue" and "ellipseXValue1" exist,
        // the loop ends after two ellipses.
        for (int i = 0; i < count && set.containsKey (keyFor (0, i)); ++i)
        {
            // A missing value, an infinity or a NaN is read as 0.
            auto read = [&] (int name) { const auto v = set.getDoubleValue (keyFor (name, i), 0.0); return std::isfinite (v) ? v : 0.0; };
            const double fx = picture->getWidth() / 1000.0, fy = picture->getHeight() / 1000.0;

            // This reverses the scaling of saveState: at a width of 800, fx is 0.8 and a stored
            // 500 becomes 400 again. Radii are raised to at least one pixel, so a missing radius
            // becomes 1 and not 0.
            KwEllipse e (KwStrokePoint ((float) (read (0) * fx), (float) (read (1) * fy)),
                         KwStrokePoint ((float) std::max (1.0, read (2) * fx), (float) std::max (1.0, read (3) * fy)),
                         read (4), 0.0);
            e.center.extra0 = 1.0f;
            e.radii.extra0 = 1.0f;
            ellipses.push_back (e);
        }
    }

    publishForRender();
}

void EllipseAddon::releaseTools()
{
    // The layer deletes its tools: a later add or remove must not reach the deleted tool.
    ellipseTool = nullptr;
    // The relay is kept, since the panel's destructor still removes its listeners from it.
    toolPanel.reset();
}

void EllipseAddon::stretchAll (KwImageRgbaBytes* from, KwImageRgbaBytes* to)
{
    // The source size is what the positions are scaled from, so its sides must be above zero.
    // Going from 800 x 600 to 1600 x 1200 moves a centre at (400, 300) to (800, 600).
    if (from != nullptr && to != nullptr && from->getWidth() > 0 && from->getHeight() > 0)
        for (auto& e : ellipses)
        {
            e.computeEllipseTerms();
            e.rescaleEllipse (sizeOf (*to), sizeOf (*from));
        }

    publishForRender();
}

void EllipseAddon::imageSizeChanged (KwImageRgbaBytes* workingPicture_, KwImageRgbaBytes* fullSizePicture)
{
    stretchAll (workingPicture_, fullSizePicture);
}

void EllipseAddon::imageSizeRestored (KwImageRgbaBytes* workingPicture_, KwImageRgbaBytes* fullSizePicture)
{
    // The pictures swap roles here, which undoes the stretch made by imageSizeChanged, apart from
    // float rounding.
    stretchAll (fullSizePicture, workingPicture_);
}

void EllipseAddon::prepareMask (LayerRenderContext& context)
{
    // Returning here leaves the mask of an earlier render in place.
    if (! maskEnabled || context.input == nullptr || ! context.input->isValid())
        return;

    std::vector<KwEllipse> list;
    bool invert = false;
    {
        // The lock covers the copying only; drawing happens after it is released, so an edit on
        // the message thread does not wait for a whole render.
        const std::lock_guard<std::mutex> hold (renderCopyLock);
        list = renderCopy;
        invert = renderInvert;
    }

    auto fresh = std::make_unique<KwImageAlphaByte> (context.input->getWidth(), context.input->getHeight());
    // An empty list draws nothing, so the mask needs a defined content of its own.
    fresh->fill (0);
    RenderRandom random (ditherSeed);
    ::renderEllipses (*fresh, list, invert, random);
    // The mask is replaced only once it is fully drawn. The earlier one is deleted here, so a
    // pointer from getMask must not be kept across a render.
    mask = std::move (fresh);
}
