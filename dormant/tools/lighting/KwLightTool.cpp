/*
 * Turns presses on the canvas into edits of a shading's lights, and draws the bulbs and handles
 * that those presses are tested against. Mouse-down picks a press mode, a drag only repaints, and
 * mouse-up carries the mode out, so no light is moved, cloned or deleted before the release.
 * Hit-testing and painting both take their positions from getLightViewPosition and getHandleRect,
 * which keeps them in agreement. The sliders of an embedded panel or of the call-out write
 * straight into a light, and the listener is told afterwards. The shading owns its lights; the
 * tool only borrows pointers to them.
 */
#include "dormant/tools/lighting/KwLightTool.h"

#include "dormant/tools/ToolPointers.h"
#include "dormant/tools/ToolPopups.h"
#include "dormant/tools/widgets/KwColorChipSliders.h"
#include "imaging/embedded/ImageResourceRegistry.h"
#include "imaging/pixels/PixelColour.h"
#include "imaging/pixels/RandomUnit.h"
#include "layers/LayerCallback.h"
#include "widgets/KwBoundsExpression.h"
#include "widgets/KwLabelSlider.h"

#include <cmath>

namespace
{
    constexpr float discRadius = 1.4142133f;   // the corners of the picture lie at elevation 0
    constexpr float grabRadius = 25.0f;        // view pixels
    const char* const callOutName = "LightEditCalloutBox";
    const char* const resetName = "resetLightButton";

    // Both edges count as inside. This matches getHandleRect, whose right and bottom are the last
    // pixels covered, not one past them.
    bool inside (const KwFloatRect& r, juce::Point<float> p) noexcept
    {
        return r.left <= p.x && p.x <= r.right && r.top <= p.y && p.y <= r.bottom;
    }

    /** The tooltips of one layout of the light controls. */
    struct Tips
    {
        const char* lightStrength;
        const char* lightChip;
        const char* shadowStrength;
        const char* shadowChip;
        const char* shadowHeight;
        const char* shadowSoftness;
    };

    const char* const strengthTip = "The overall strength of the light. Moving the slider right will show more details and left will show less details.";

    // Used by the call-out and by an embedded panel lower than 400 pixels; buildLightControls
    // makes the choice.
    const Tips shortTips { strengthTip, "Change light color.", "Controls the overall strength of the shadow.",
                           "Change shadow color.", "Change how high the shadow is.", "Change the softness of the shadow." };

    // Used only by an embedded panel at least 400 pixels high, where the four rows stand in one
    // column.
    const Tips tallTips { strengthTip, "Changes light temperature and colorcast.", "Adjusts the shadow darkness.",
                          "Change shadow color.", "Increases the distance of the shadow off the paper.",
                          "Softens the edge of the shadow making it translucent." };
}

const char* const KwLightTool::resetTooltip = "Replace all lights with one default light.";

KwLightTool::KwLightTool (const juce::String& name, const juce::Image& normal, const juce::Image& over, const juce::Image& down)
    : KwTool (name, normal, over, down)
{
}

KwLightTool::~KwLightTool()
{
    // The call-out goes first, while the controller can still be asked to end its modal state and
    // before the layout it shows is freed.
    closeCallOut();

    if (resetButton != nullptr)
        resetButton->removeListener (&relay);

    // The unique_ptr owns the button whichever component shows it. It is freed before
    // deleteAllChildren, which would delete it a second time if the tool itself were its parent.
    resetButton.reset();
    deleteAllChildren();
}

//==============================================================================
void KwLightTool::setShading (KwShading* newShading)
{
    shading = newShading;
    // The remembered light belongs to the previous shading, so it must not outlive the switch.
    lightAtPress = nullptr;
}

// The selection is a flag in the lights themselves, so this scans for the first one set, in list
// order. The result is null without a shading or when no flag is set, and callers have to allow
// for that.
KwLight* KwLightTool::getSelectedLight() const
{
    if (shading == nullptr)
        return nullptr;

    for (int i = 0; i < shading->getNumLights(); ++i)
        if (auto* light = shading->getLight (i); light->selected)
            return light;

    return nullptr;
}

bool KwLightTool::canEditLight (const KwLight* light) const
{
    return light != nullptr && light->selected && ! handlesLocked;
}

// Rewrites the flag of every light, so a null or unlisted pointer deselects them all. The shading
// must not be null here. The listener is not told; the callers do that once their own change is
// complete.
void KwLightTool::selectOnly (const KwLight* light)
{
    for (int i = 0; i < shading->getNumLights(); ++i)
        shading->getLight (i)->selected = shading->getLight (i) == light;
}

// Gives the square of one handle around a light at view position p, with inclusive edges and so 22
// pixels a side. The delete handle sits above the light when there is an edit handle, and
// otherwise takes the edit handle's place. For p = (100, 100) the edit square runs from (64, 77)
// to (85, 98).
KwFloatRect KwLightTool::getHandleRect (juce::Point<float> p, int kind) const
{
    juce::Point<float> c = p;

    if (kind == deleteHandle)
        c = editHandleEnabled ? juce::Point<float> (p.x, p.y - 28.0f) : juce::Point<float> (p.x - 25.0f, p.y - 12.0f);
    else if (kind == editHandle)
        c = { p.x - 25.0f, p.y - 12.0f };
    else if (kind == duplicateHandle)
        c = { p.x + 25.0f, p.y - 12.0f };

    return { c.x - 11.0f, c.y - 11.0f, c.x + 10.0f, c.y + 10.0f };
}

// Maps the light's angles to a point over the picture. Elevation 1 gives a cosine of 0 and lands
// on the centre, while elevation 0 lands on the rim of the disc; azimuth is counted in whole
// turns. With bounds 0 to 199 on both axes, azimuth 0 and elevation 0.5 give u = 0.7071 * 1.4142 =
// 1 and v = 0, so the point is (199.5, 99.5). Without a canvas the bounds are taken as zero.
juce::Point<float> KwLightTool::getLightViewPosition (const KwLight& light) const
{
    auto* view = getCanvas();
    const auto b = view != nullptr ? view->getImageViewBounds() : KwFloatRect (0, 0, 0, 0);
    const double c = std::cos (light.elevation * juce::MathConstants<double>::pi * 0.5);
    const double turn = light.azimuth * juce::MathConstants<double>::twoPi;
    const float u = juce::jlimit (-discRadius, discRadius, (float) (std::cos (turn) * c * discRadius));
    const float v = juce::jlimit (-discRadius, discRadius, (float) (std::sin (turn) * c * discRadius));
    const float w = (float) (int) (b.right - b.left + 1.0f);
    const float h = (float) (int) (b.bottom - b.top + 1.0f);
    return { w * 0.5f * u + (b.right + b.left) * 0.5f, h * 0.5f * v + (b.bottom + b.top) * 0.5f };
}

// Undoes getLightViewPosition: the point is measured from the centre of the picture and divided by
// its half size. With bounds 0 to 199, the point (149.5, 99.5) becomes (0.5, 0) on the disc.
void KwLightTool::setLightViewPosition (KwLight& light, juce::Point<float> p)
{
    auto* view = getCanvas();

    if (view == nullptr)
        return;

    const auto b = view->getImageViewBounds();
    const int halfW = (int) (b.right - b.left + 1.0f) / 2;
    const int halfH = (int) (b.bottom - b.top + 1.0f) / 2;

    // A picture one pixel wide or high has a half size of 1 / 2 = 0, which would be a division by
    // zero below, so the light stays where it is.
    if (halfW <= 0 || halfH <= 0)
        return;

    light.setDirectionFromDiscPoint ((p.x - (b.right + b.left) * 0.5f) / (float) halfW,
                                     (p.y - (b.bottom + b.top) * 0.5f) / (float) halfH);
    light.updateDirection();
}

//==============================================================================
void KwLightTool::cloneSelectedLight()
{
    auto* source = getSelectedLight();

    if (source == nullptr)
        return;

    auto copy = std::make_unique<KwLight> (*source);
    // The copy joins the list unselected, and selectOnly then moves the flag from the source to
    // it. updateDirection has to follow the change of the angles, as it does in
    // setLightViewPosition.
    copy->selected = false;
    copy->azimuth += randomUnitFloat() * 0.05f - 0.0025f;
    copy->elevation += randomUnitFloat() * 0.05f - 0.0025f;
    copy->updateDirection();
    auto& added = shading->addLight (std::move (copy));
    selectOnly (&added);
    repaintCanvas();

    if (listener != nullptr)
    {
        listener->lightChanged (&added);
        listener->lightSelected (&added);
    }
}

void KwLightTool::deleteSelectedLight()
{
    auto* light = getSelectedLight();

    // The last light cannot be deleted, so there is still one at index 0 to take over the
    // selection below.
    if (light == nullptr || shading->getNumLights() == 1)
        return;

    // removeLight frees the light, so the pointer remembered at the press is dropped first and
    // cannot dangle until mouse-up.
    if (lightAtPress == light)
        lightAtPress = nullptr;

    shading->removeLight (light);   // freed here: the shading owned it
    auto* first = shading->getLight (0);
    selectOnly (first);
    repaintCanvas();

    if (listener != nullptr)
    {
        listener->lightChanged (first);
        listener->lightSelected (first);
    }
}

void KwLightTool::setActive (bool shouldBeActive)
{
    KwTool::setActive (shouldBeActive);

    if (shouldBeActive)
    {
        // A click on empty canvas may have hidden the icons; activating the tool brings them back.
        // The selection passed to the listener may be null.
        iconsHidden = false;

        if (listener != nullptr)
            listener->lightSelected (getSelectedLight());
    }
}

//==============================================================================
void KwLightTool::addResetButton (juce::Component& parent)
{
    // A second call replaces the button, so the relay is detached from the old one before that is
    // freed.
    if (resetButton != nullptr)
        resetButton->removeListener (&relay);

    resetButton = std::make_unique<KwImageButton> (resetName);
    resetButton->setImages (false, true, true,
                            getInterfaceImage ("tool_reset"), 0.9f, juce::Colours::transparentBlack,
                            getInterfaceImage ("tool_reset"), 1.0f, juce::Colours::transparentBlack,
                            getInterfaceImage ("tool_reset-hover"), 1.0f, juce::Colours::transparentBlack);
    resetButton->setTooltip (resetTooltip);
    resetButton->addListener (&relay);
    parent.addAndMakeVisible (*resetButton);
    setBoundsExpression (*resetButton, "0, 3, left + 38, top + 21");
}

void KwLightTool::buttonClicked (juce::Button* button)
{
    handleButton (button);
}

// The reset button goes to controlChanged. Any other button, null included, toggles the tool: an
// active tool is switched off by activating null. When the click came from the tool's own button,
// no light change is reported.
void KwLightTool::handleButton (juce::Button* button)
{
    if (button != nullptr && button->getName() == resetName)
    {
        controlChanged (button);
        return;
    }

    if (auto* owner = getController())
        owner->activateTool (isActive() ? nullptr : this);

    if (button != this && listener != nullptr)
        listener->lightChanged (getSelectedLight());
}

void KwLightTool::controlChanged (juce::Component* sender)
{
    const auto name = sender != nullptr ? sender->getName() : juce::String();

    if (sender != nullptr && sender == callOut.get())
    {
        // This destroys the sender, so the method returns at once without touching it again and
        // without reporting a change.
        closeCallOut();
        return;
    }

    if (name == resetName && shading != nullptr)
    {
        // The remembered pointer is cleared before the lights it may point to are freed. The new
        // light is selected before it is added, so the getSelectedLight call below finds it for
        // the listener.
        lightAtPress = nullptr;
        shading->clearLights();   // freed here: the shading owned them
        auto light = std::make_unique<KwLight> (-0.375f, 0.5f, PixelColour::pack (127, 255, 255, 255));
        light->selected = true;
        shading->addLight (std::move (light));
    }

    if (name != callOutName && listener != nullptr)
        listener->lightChanged (getSelectedLight());
}

void KwLightTool::sliderValueChanged (juce::Slider*)
{
    if (listener != nullptr)
        listener->lightChanged (getSelectedLight());
}

void KwLightTool::setLayoutComponent (KwLayoutComponent* newLayout)
{
    layout = newLayout;
    // This stays true from now on, even while a call-out is open. That is why buildLightControls
    // also compares layout with ownedLayout to tell the two cases apart.
    embeddedPanel = true;
}

void KwLightTool::updateControls()
{
    for (auto* control : controls)
        if (auto* updatable = dynamic_cast<KwUpdateComponent*> (control))
            updatable->update();
}

//==============================================================================
void KwLightTool::buildLightControls (KwLight* light)
{
    // Fills the current layout with the rows for one light; a null light leaves it empty. The rows
    // keep pointers to the light's own fields, so a slider edits the light directly and the rows
    // may be used only while that light lives.
    if (layout == nullptr)
        return;

    // The list holds plain pointers to rows that the layout owns, so it is emptied before the
    // layout is rebuilt.
    controls.clear();
    const bool embedded = embeddedPanel && layout != ownedLayout.get();
    layout->rebuild (embedded ? 5 : -5, embedded ? 5 : 0);

    if (light == nullptr)
        return;

    const bool tall = embedded && layout->getHeight() >= 400;
    const auto& tips = tall ? tallTips : shortTips;

    const auto chipRow = [this] (const char* name, const char* caption, std::uint32_t* colour, float* strength,
                                 const char* tip, const char* chipTip)
    {
        auto row = std::make_unique<KwColorChipSelectionSlider> (name, nullptr, caption, colour);
        row->getSlider().boundFloat = strength;
        row->getSlider().setTooltip (tip);
        row->getChip().setTooltip (chipTip);
        row->colorReceiver = &relay;
        row->addSliderListener (this);
        return row;
    };

    const auto sliderRow = [this] (const char* name, const char* caption, float* value, double maximum, const char* tip)
    {
        auto row = std::make_unique<KwLabelSlider> (name, nullptr, caption);
        row->getSlider().setRange (0.0, maximum, 1.0);
        row->getSlider().boundFloat = value;
        row->getSlider().setTooltip (tip);
        row->addSliderListener (this);
        return row;
    };

    std::unique_ptr<juce::Component> rows[4] = {
        chipRow ("lightColorSlider", "Light Strength", &light->lightColor, &light->lightStrength, tips.lightStrength, tips.lightChip),
        chipRow ("shadowColorStrengthSlider", "Shadow Strength", &light->shadowColor, &light->shadowStrength,
                 tips.shadowStrength, tips.shadowChip),
        sliderRow ("shadowHeightSlider", "Shadow Height", &light->shadowHeight, 15.0, tips.shadowHeight),
        sliderRow ("shadowRadiusSlider", "Shadow Softness", &light->shadowRadius, 25.0, tips.shadowSoftness)
    };

    // An embedded panel shows all four rows. In the call-out the flags decide, and the softness
    // row also needs the shadow controls to be on.
    const bool shown[4] = { ! embedded ? lightStrengthControl : true, ! embedded ? shadowControls : true,
                            ! embedded ? shadowControls : true, ! embedded ? shadowControls && shadowSoftnessControl : true };

    for (int i = 0; i < 4; ++i)
        if (shown[i])
            controls.push_back (rows[i].get());

    // A low embedded panel places the rows two by two; the other layouts stack them. release()
    // hands each row to the layout, while a row that is not shown stays in the array and is freed
    // when the method returns.
    if (embedded && ! tall)
    {
        layout->addPair (rows[0].release(), rows[1].release(), false);
        layout->addPair (rows[2].release(), rows[3].release(), false);
    }
    else
    {
        for (int i = 0; i < 4; ++i)
            if (shown[i])
                layout->addControl (rows[i].release(), false);
    }

    layout->layoutRows();
    updateControls();
}

void KwLightTool::closeCallOut()
{
    if (callOut != nullptr)
    {
        // The receiver is cleared first so that closing cannot call back into controlChanged. The
        // modal state ends before the box is destroyed, and the box goes before ownedLayout, which
        // it was built on.
        callOut->receiver = nullptr;

        if (auto* owner = getController())
            owner->endModal (callOut.get());

        callOut.reset();
    }

    // Only a layout of the tool's own is forgotten. One set through setLayoutComponent stays in
    // use, together with its controls.
    if (layout == ownedLayout.get())
    {
        layout = nullptr;
        controls.clear();
    }

    ownedLayout.reset();
}

void KwLightTool::showLightEditCallOut (KwLight* light)
{
    auto* view = getCanvas();

    if (light == nullptr || view == nullptr)
        return;

    closeCallOut();

    auto* main = ToolPopups::mainComponent (*this);
    const auto p = getLightViewPosition (*light);
    const auto a = ToolPopups::viewToMain (*this, main, { p.x, p.y + 25.0f });
    const auto b = ToolPopups::viewToMain (*this, main, p);

    ownedLayout = std::make_unique<KwLayoutComponent> (false, false);
    // The height follows the rows that will be shown: 65 for the light row alone, 125 without
    // softness, 165 for all four. It is set before buildLightControls fills the layout.
    const int height = ! lightStrengthControl ? 135 : ! shadowControls ? 65 : ! shadowSoftnessControl ? 125 : 165;
    ownedLayout->setBounds (0, 0, 250, height);
    layout = ownedLayout.get();
    buildLightControls (light);

    const auto target = ToolPopups::calloutTarget ((int) b.x, (int) a.y + 10, (int) a.y - 60, ownedLayout->getHeight(),
                                                   main != nullptr ? main->getHeight() : 0);
    callOut = std::make_unique<KwCallOutBox> (*ownedLayout, target, main, false);
    callOut->fillOpacity = 0.75f;
    callOut->receiver = this;
    callOut->closesOnClickOutside = true;   // the editor has no close control of its own
    callOut->setName (callOutName);

    if (auto* owner = getController())
        owner->beginModal (callOut.get(), false);
    else
        callOut->enterModalState (false);
}

//==============================================================================
void KwLightTool::canvasMouseDown (const PointerRecord& e)
{
    auto* view = getCanvas();

    if (view == nullptr || ! hasLights())
        return;

    // A second pointer turns the gesture into a pinch, which the base class handles. The flag
    // stays set until the last pointer is lifted, so a finger left behind after a pinch does not
    // start to move a light.
    if (view->getPointerCount() >= 2)
    {
        pinching = true;
        KwTool::canvasMouseDown (e);
        return;
    }

    if (pinching)
        return;

    pressMode = pressNothing;
    lightAtPress = getSelectedLight();
    pressPoint = dragPoint = e.getPosition().toFloat();

    if (auto* light = getSelectedLight())
    {
        const auto p = getLightViewPosition (*light);

        // The handles are tested before the bulb because they reach into its grab radius. With the
        // light at (100, 100), a press at (84, 92) is only 17.9 pixels away but lies inside the
        // edit square, so it means edit and not move.
        if (shading->getNumLights() >= 2 && ! handlesLocked && inside (getHandleRect (p, deleteHandle), pressPoint))
            pressMode = pressDelete;
        else if (! handlesLocked && inside (getHandleRect (p, duplicateHandle), pressPoint))
            pressMode = pressDuplicate;
        else if (editHandleEnabled && ! handlesLocked && inside (getHandleRect (p, editHandle), pressPoint))
            pressMode = pressEdit;
        else if (p.getDistanceFrom (pressPoint) < grabRadius)
        {
            // Keeps the distance between pointer and light, so the light does not jump to the
            // pointer. Light (100, 100) pressed at (110, 105) gives (-10, -5), and a release at
            // (150, 120) puts it at (140, 115).
            grabOffset = p - pressPoint;
            pressMode = pressMove;
        }
    }

    if (pressMode == pressNothing)
    {
        // The selected light had first claim on the press. Now the first light in list order
        // within reach is selected and can be dragged in the same gesture.
        for (int i = 0; i < shading->getNumLights(); ++i)
        {
            auto* light = shading->getLight (i);
            const auto p = getLightViewPosition (*light);

            if (p.getDistanceFrom (pressPoint) < grabRadius)
            {
                grabOffset = p - pressPoint;
                pressMode = pressMove;
                selectOnly (light);

                if (listener != nullptr)
                    listener->lightSelected (light);

                break;
            }
        }
    }

    if (pressMode == pressNothing || pressMode == pressMove)
        repaintCanvas();
}

void KwLightTool::canvasMouseDrag (const PointerRecord& e)
{
    auto* view = getCanvas();

    if (view == nullptr || ! hasLights())
        return;

    if (view->getPointerCount() >= 2)
    {
        pinching = true;
        KwTool::canvasMouseDrag (e);
        return;
    }

    if (pinching || pressMode != pressMove)
        return;

    // The light keeps its angles during the drag. Only dragPoint moves, and paintOverlay draws the
    // selected bulb from it until mouse-up stores the result.
    const auto old = dragPoint;
    dragPoint = e.getPosition().toFloat();
    const auto oldBox = juce::Rectangle<float>::leftTopRightBottom (old.x - 65.0f, old.y - 68.0f, old.x + 65.0f, old.y + 68.0f);
    const auto newBox = juce::Rectangle<float>::leftTopRightBottom (dragPoint.x - 55.0f, dragPoint.y - 58.0f,
                                                                    dragPoint.x + 55.0f, dragPoint.y + 58.0f);
    const auto all = oldBox.getUnion (newBox);
    view->repaintViewArea ({ (int) all.getX(), (int) all.getY(), (int) (all.getWidth() + 1.0f), (int) (all.getHeight() + 1.0f) });
}

void KwLightTool::canvasMouseUp (const PointerRecord& e)
{
    auto* view = getCanvas();

    if (view == nullptr)
        return;

    const int others = ToolPointers::othersDown (*view, e);

    // While other pointers are still down the gesture goes on, so neither the press mode nor the
    // pinch flag is touched.
    if (others > 0)
    {
        KwTool::canvasMouseUp (e);
        return;
    }

    if (! pinching && hasLights())
    {
        const auto release = e.getPosition().toFloat();

        switch (pressMode)
        {
            case pressNothing:
                iconsHidden = ! iconsHidden;
                break;

            case pressMove:
                // A release less than 5 pixels from the press counts as a click: it may have
                // selected a light, but it does not move one.
                if (auto* light = getSelectedLight(); light != nullptr && release.getDistanceFrom (pressPoint) >= 5.0f)
                {
                    setLightViewPosition (*light, release + grabOffset);

                    if (listener != nullptr)
                        listener->lightChanged (light);
                }
                break;

            case pressDelete:
                deleteSelectedLight();
                break;

            case pressDuplicate:
                cloneSelectedLight();
                break;

            case pressEdit:
                // The editor opens only if the selected light is still the one that was selected
                // at the press.
                if (auto* light = getSelectedLight(); light != nullptr && light == lightAtPress)
                    showLightEditCallOut (light);
                break;

            default:
                break;
        }

        pressMode = pressNothing;
        repaintCanvas();
    }

    pinching = false;
}

//==============================================================================
void KwLightTool::paintOverlay (juce::Graphics& g, juce::Rectangle<int>)
{
    if (iconsHidden || ! hasLights() || getCanvas() == nullptr)
        return;

    const auto bulb = getInterfaceImage (largeIcons ? "tool_M_light-bulb" : "tool_light-bulb");
    const auto activeBulb = getInterfaceImage (largeIcons ? "tool_M_light-bulb_active" : "tool_light-bulb_active");

    const auto draw = [&g] (const juce::Image& picture, juce::Rectangle<int> box)
    {
        g.setOpacity (1.0f);
        g.drawImage (picture, box.toFloat(), juce::RectanglePlacement::stretchToFit);
    };

    const auto handleBox = [] (const KwFloatRect& r)
    {
        // The rectangle has inclusive edges, so 1 is added to get its size: from 64 to 85 is 22
        // pixels.
        return juce::Rectangle<int> ((int) r.left, (int) r.top, (int) (r.right - r.left + 1.0f), (int) (r.bottom - r.top + 1.0f));
    };

    for (int i = 0; i < shading->getNumLights(); ++i)
    {
        const auto* light = shading->getLight (i);
        const bool isSelected = light == getSelectedLight();
        const auto p = isSelected && pressMode == pressMove ? dragPoint + grabOffset : getLightViewPosition (*light);

        draw (isSelected ? activeBulb : bulb, { (int) (p.x - 55.0f), (int) (p.y - 58.0f), 110, 116 });

        if (! isSelected || handlesLocked)
            continue;

        // The delete and edit handles are drawn under the same conditions that canvasMouseDown
        // tests, so a handle that is not visible cannot be pressed.
        if (shading->getNumLights() >= 2)
            draw (getInterfaceImage ("butn_close"), handleBox (getHandleRect (p, deleteHandle)));

        draw (getInterfaceImage ("butn_clone"), handleBox (getHandleRect (p, duplicateHandle)));

        if (editHandleEnabled)
            draw (getInterfaceImage ("butn_edit"), handleBox (getHandleRect (p, editHandle)));
    }
}
