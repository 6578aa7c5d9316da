// The small operations through which pop-ups, tools, pictures and the keyboard meet the
// workspace: the modal state, switching the toolbar off and on, canvas tools, the original
// picture and key presses.

#include "app/GenericAppComponent.h"

#include "canvas/GenericAppDocument.h"
#include "canvas/KwPanTool.h"
#include "layers/Layer.h"
#include "layers/LayerManager.h"
#include "panels/PresetManager.h"
#include "widgets/KwActivityContainer.h"

namespace
{
/** The toolbar buttons that follow the interface-enabled state ("getPhotoButton" is enabled with
    them, but never disabled).
*/
const char* const switchedButtons[] = { "savePhotoButton", "zoomInButton", "undoButton", "cropButton",
                                        "zoomOutButton", "redoButton", "originalButton", "randomizeButton" };

// Searches depth first in child order and returns the first match, or null. The parent itself is
// not tested, and nested children are searched only when deep is true.
juce::Component* findChildNamed (juce::Component& parent, const juce::String& name, bool deep)
{
    for (auto* child : parent.getChildren())
    {
        if (child->getName() == name)
            return child;

        if (deep)
            if (auto* found = findChildNamed (*child, name, true))
                return found;
    }

    return nullptr;
}
}

//==============================================================================
void GenericAppComponent::beginModal (juce::Component* component, bool alert)
{
    alertFlag = alert;

    // A component that is already the foremost modal one is not entered a second time. With a null
    // component only the flag is stored and the interface switched off.
    if (component != nullptr && juce::Component::getCurrentlyModalComponent() != component)
    {
        component->enterModalState (false);
        component->setVisible (true);
    }

    disableInterface();
}

void GenericAppComponent::endModal (juce::Component* component)
{
    // False accepts a component anywhere in the modal stack, so one lying under another pop-up is
    // ended too.
    if (component != nullptr && component->isCurrentlyModal (false))
        component->exitModalState (0);

    // With pop-ups stacked, closing one must not switch the toolbar on beneath the other: if an
    // alert closes over a modal overlay, one modal component remains and the interface stays off.
    if (juce::Component::getNumCurrentlyModalComponents() > 0)
    {
        alertFlag = false;
        return;
    }

    alertFlag = true;
    enableInterface();
    KwWorkspaceController::returnKeyboardFocus();
}

void GenericAppComponent::enableInterface()
{
    // Callers may ask at any time; the request is dropped while there is no picture or while a
    // tool interaction is under way, which endToolInteraction finishes by asking again.
    if (getWorkingPicture() == nullptr || toolInteraction)
        return;

    if (auto* button = findChildNamed (*this, "getPhotoButton", false))
        button->setEnabled (true);

    setInterfaceSwitches (true);
}

void GenericAppComponent::disableInterface()
{
    setInterfaceSwitches (false);
}

void GenericAppComponent::setInterfaceSwitches (bool enable)
{
    // keyStateChanged reads this flag to decide whether Tab and the space bar may act.
    interfaceEnabled = enable;

    for (auto* name : switchedButtons)
        if (auto* button = findChildNamed (*this, name, false))
            button->setEnabled (enable);

    // A pop-up inside the style browser (the strip with its badges shown) keeps the browser
    // enabled: switched off, the pop-up's own buttons would be too. Everything outside it is
    // blocked by its modal state meanwhile.
    auto* modal = juce::Component::getCurrentlyModalComponent();
    const bool browserHoldsModal = modal != nullptr && styleBrowserComponent != nullptr && styleBrowserComponent->isParentOf (modal);
    const bool browserEnabled = enable || browserHoldsModal;

    if (styleBrowser != nullptr)
        styleBrowser->setEnabled (browserEnabled);   // its own buttons and tiles

    if (styleBrowserComponent != nullptr)
    {
        styleBrowserComponent->setEnabled (browserEnabled);

        // This button may sit at any depth inside the browser, hence the deep search; the toolbar
        // buttons are direct children.
        if (auto* randomise = findChildNamed (*styleBrowserComponent, "randomizeEffectButton", true))
            randomise->setEnabled (browserEnabled);
    }

    if (toolTabStrip != nullptr)
        toolTabStrip->setEnabled (enable);

    menuItemsChanged();   // the menus read the commands' enabled state again
}

void GenericAppComponent::beginToolInteraction (juce::Component* component)
{
    disableInterface();
    alertFlag = false;
    // Keeps enableInterface from switching the toolbar back on during the interaction, for
    // instance when a pop-up closes, while keyStateChanged still lets the space bar pan.
    toolInteraction = true;
    interactingComponent = component;
}

void GenericAppComponent::endToolInteraction()
{
    // Has to be cleared first, because enableInterface returns at once while it is set.
    toolInteraction = false;
    enableInterface();
    alertFlag = false;
    interactingComponent = nullptr;
}

//==============================================================================
void GenericAppComponent::activateTool (LayerTool* tool)
{
    // Choosing the current tool again is a no-op, so it is not switched off and on.
    if (tool == currentTool)
        return;

    if (currentTool != nullptr)
    {
        if (auto* old = dynamic_cast<KwTool*> (currentTool))
            old->setActive (false);

        currentTool = nullptr;
    }

    // The canvas lets go of the old tool before the new one is set, so it never keeps one that has
    // been switched off.
    if (canvas != nullptr)
        canvas->setCurrentTool (nullptr);

    if (tool == nullptr)
    {
        if (canvasComponent != nullptr)
            canvasComponent->setMouseCursor (juce::MouseCursor::NormalCursor);
    }
    else
    {
        // A tool that is not a KwTool still becomes the current one but gets no canvas and no
        // active state.
        currentTool = tool;

        if (auto* kwTool = dynamic_cast<KwTool*> (tool))
        {
            // The canvas is given before setActive, so the tool already has it when it is switched
            // on.
            kwTool->setCanvas (canvas);

            if (canvas != nullptr)
                canvas->setCurrentTool (kwTool);

            kwTool->setActive (true);
        }
    }

    repaintCanvas();
}

void GenericAppComponent::showOriginal (bool show)
{
    if (canvas == nullptr)
        return;

    if (show)
    {
        // Without a working picture the canvas keeps its image, but the flag is still set.
        if (auto* working = getWorkingPicture())
            canvas->setImage (KwRef<KwImageRgbaBytes>::share (working));

        showingOriginal = true;
    }
    else
    {
        // Never renders the stack here while a worker does: its hand-back shows the painting.
        showingOriginal = false;
        takeRenderedPreview();
    }
}

void GenericAppComponent::showPreviewImage (KwImageRgbaBytes* picture)
{
    if (canvas != nullptr && picture != nullptr)
        canvas->setImage (KwRef<KwImageRgbaBytes>::share (picture));
}

void GenericAppComponent::resetViewAfterLoad()
{
    // Takes effect now because a loaded picture lifts the refusal in enableInterface.
    enableInterface();

    if (mayTakeKeyboard())
        grabKeyboardFocus();

    // Done separately so that the browser is usable even if enableInterface declined.
    if (styleBrowserComponent != nullptr)
        styleBrowserComponent->setEnabled (true);

    repaintCanvas();
}

void GenericAppComponent::showActivityIndicator (const juce::String& text)
{
    if (previewControl != nullptr && canvas != nullptr)
        previewControl->showActivityIndicator (text, true);
}

void GenericAppComponent::hideActivityIndicator()
{
    // While a preview worker runs the overlay is its own: its hand-back takes it down.
    if (previewControl == nullptr || previewControl->isRenderRunning())
        return;

    // The overlay leaves its modal state before the control takes it down; endModal also switches
    // the interface back on if nothing else is modal.
    if (auto* overlay = previewControl->getActivityIndicator(); overlay != nullptr && overlay->isCurrentlyModal (false))
        endModal (overlay);

    previewControl->hideActivityIndicator();
}

void GenericAppComponent::openProductsPage()
{
    openUrl (getProductsPageUrl());
}

void GenericAppComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (120, 120, 120));
}

//==============================================================================
// Keys.

namespace
{
bool modalBlocksCanvas (juce::Component* canvas)
{
    auto* modal = juce::Component::getCurrentlyModalComponent();
    // A modal component that lets events through to the canvas does not block it. Without a
    // canvas, any modal component counts as blocking.
    return modal != nullptr && (canvas == nullptr || ! modal->canModalEventBeSentToComponent (canvas));
}
}

bool GenericAppComponent::keyPressed (const juce::KeyPress& key)
{
    if (canvas == nullptr || canvas->getImage() == nullptr)
        return false;

    if (modalBlocksCanvas (canvasComponent))
        return false;

    const auto mods = key.getModifiers();

    if (key.getKeyCode() == juce::KeyPress::spaceKey && ! mods.isCtrlDown() && ! mods.isShiftDown() && ! mods.isAltDown())
        return true;   // the key-state rule pans while space is held

    // Layered mode sends keys to the selected layer, otherwise they go to the stack's effect
    // layer. If there is none, the tool is not asked either.
    auto* layer = layerStack == nullptr ? nullptr
                : isLayeredMode() ? layerStack->getSelectedLayer() : layerStack->getEffectLayer();

    if (layer == nullptr)
        return false;

    LayerKeyPress press;
    press.keyCode = key.getKeyCode();
    press.modifierFlags = mods.getRawFlags();
    press.textCharacter = key.getTextCharacter();

    // The layer has first refusal; the tool below sees only keys the layer did not use, and only
    // while it is active and nothing renders.
    if (layer->keyPressed (press))
        return true;

    if (auto* tool = dynamic_cast<KwTool*> (currentTool); tool != nullptr && tool->isActive() && ! isRendering())
        return tool->keyPressed (key);

    return false;
}

// JUCE calls this for any key going down or up without saying which, so the state of Tab and the
// space bar is polled each time.
bool GenericAppComponent::keyStateChanged (bool isKeyDown)
{
    if (juce::Component::getCurrentlyModalComponent() != nullptr)
        return false;

    if (juce::KeyPress::isKeyCurrentlyDown (juce::KeyPress::tabKey))
    {
        if (! interfaceEnabled)
            return false;

        toggleHidePanels();
        tabToggledPanels = true;   // the Tab key's command, which follows, must not toggle back
    }

    if (canvas == nullptr || canvas->getImage() == nullptr || (! interfaceEnabled && ! toolInteraction))
        return true;

    // A space typed into a text field must not start panning.
    const bool typing = dynamic_cast<juce::TextEditor*> (juce::Component::getCurrentlyFocusedComponent()) != nullptr;

    if (juce::KeyPress::isKeyCurrentlyDown (juce::KeyPress::spaceKey) && ! typing)
    {
        // Key repeat calls this again while space is held. The first call stores the current tool,
        // say a crop tool, and activates the pan tool; later calls find it active and so do not
        // overwrite the stored tool with the pan tool itself.
        if (panTool != nullptr && ! panTool->isActive())
        {
            toolBeforeSpacePan = currentTool;
            activateTool (panTool);
            spacePan = true;
        }

        return true;
    }

    // Reached once space is no longer held: the stored tool comes back and the record is cleared,
    // so the next key change does not restore it again.
    if (spacePan && toolBeforeSpacePan != nullptr)
    {
        activateTool (toolBeforeSpacePan);
        toolBeforeSpacePan = nullptr;
        spacePan = false;
        return true;
    }

    // Layers take no key-state changes in this system: only whether one is there counts.
    auto* layer = layerStack == nullptr ? nullptr
                : isLayeredMode() ? layerStack->getSelectedLayer() : layerStack->getEffectLayer();

    if (layer == nullptr)
        return false;

    if (auto* tool = dynamic_cast<KwTool*> (currentTool); tool != nullptr && tool->isActive() && ! isRendering())
        tool->keyStateChanged (isKeyDown);

    return true;
}

void GenericAppComponent::selectAll()
{
    // Stricter than keyPressed: any modal component stops this, even one that lets events through
    // to the canvas.
    if (canvas == nullptr || canvas->getImage() == nullptr || isRendering()
         || juce::Component::getCurrentlyModalComponent() != nullptr)
        return;

    // Select all is passed on as a key press, Cmd+A on macOS and Ctrl+A elsewhere, sent straight
    // to the active tool without asking the layer first.
    if (auto* tool = dynamic_cast<KwTool*> (currentTool); tool != nullptr && tool->isActive())
        tool->keyPressed (juce::KeyPress ('a', juce::ModifierKeys::commandModifier, 'a'));
}
