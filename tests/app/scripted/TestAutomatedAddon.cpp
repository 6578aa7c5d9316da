/*
 * Turns numbered or random actions into work on the running controller: some call it directly,
 * others click buttons found by name or set a slider. The two entry points that act, performAction
 * and performRandomAction, return early when there is no controller; the private helpers rely on
 * that check and do not repeat it. Random choices go through draw, so a seed or a replaced draw
 * fixes their sequence. Clicks and slider notifications arrive later through the message loop, so
 * their effects are still pending when an action returns.
 */
#include "app/scripted/TestAutomatedAddon.h"

#include "app/Commands.h"
#include "app/GenericAppComponent.h"
#include "layers/EffectRandomiser.h"
#include "layers/Layer.h"
#include "layers/LayerManager.h"
#include "panels/PresetManager.h"
#include "panels/PresetThumbnailButton.h"
#include "panels/effects/EffectOptionPage.h"
#include "panels/effects/LayerEditor.h"
#include "widgets/KwSlider.h"

namespace
{
/** The components inside parent: its children from the last to the first, then, for each child
    from the last to the first, what is inside that child. */
void gatherComponents (juce::Component& parent, juce::Array<juce::Component*>& found)
{
    // Two passes put every direct child ahead of anything nested: with children A and B, where B
    // holds C, the order is B, A, C. This order decides which slider a given draw selects.
    for (int i = parent.getNumChildComponents(); --i >= 0;)
        found.add (parent.getChildComponent (i));

    for (int i = parent.getNumChildComponents(); --i >= 0;)
        gatherComponents (*parent.getChildComponent (i), found);
}
}

TestAutomatedAddon::TestAutomatedAddon (juce::int64 seed)
    : generator (seed)
{
    // The lambda refers to the generator of this very object, which works because the add-on
    // cannot be copied.
    draw = [this] { return randomUnitFloatFrom (generator); };
}

TestAutomatedAddon::~TestAutomatedAddon() = default;

juce::Array<int> TestAutomatedAddon::getScript()
{
    // Codes 12 and 13 have no case in performAction, so those two steps do nothing.
    juce::Array<int> script { 2, 2, 4, 3, 5, 12, 4, 13, 6, 4, 7, 8, 2, 3, 2, 6, 4, 4, 2, 0, 1 };
    script.addArray (getExtraActions());
    return script;
}

void TestAutomatedAddon::runAction (int code)
{
    // Goes through the virtual performAction, so a subclass that overrides only that one changes
    // the scripted steps too.
    performAction (code);
}

void TestAutomatedAddon::performAction (int code)
{
    auto* controller = GenericAppComponent::instance;

    if (controller == nullptr)
        return;

    switch (code)
    {
        case 0:
            setStatus ("Image Save Hires");
            controller->perform (juce::ApplicationCommandTarget::InvocationInfo (WorkspaceCommands::savePhoto));
            break;
        case 1:
            setStatus ("Image Load");
            break;
        case 2:
            clickPreset();
            break;
        case 3:
            setStatus ("Randomized Global");
            clickControl ("randomizeButton");
            break;
        case 4:
            setStatus ("Randomized Local");
            controller->randomizeCurrentEffect();
            break;
        case 5:
            setStatus ("Crop");
            // Raised before the click, and stays set even when no button of that name is found.
            cropRequested = true;
            clickControl ("cropButton");
            break;
        case 6:
            moveSlider();
            break;
        case 7:
            setStatus ("Undo");
            controller->undo();
            break;
        case 8:
            setStatus ("Redo");
            controller->redo();
            break;
        case 14:
            setStatus ("Zoom In");
            clickControl ("zoomInButton");
            break;
        case 15:
            setStatus ("Zoom Out");
            clickControl ("zoomOutButton");
            break;
        default:
            break;
    }
}

void TestAutomatedAddon::performRandomAction()
{
    if (GenericAppComponent::instance == nullptr)
        return;

    const int e = drawIndex (100);

    // Draws of 50 to 99 move a slider and 0 to 49 save, an even split: 0.5 gives 50 and a move,
    // 0.25 gives 25 and a save. A move can take two further draws from the same sequence.
    if (e > 49)
    {
        moveSlider();
        return;
    }

    setStatus ("Image Save Hires");
    clickControl ("savePhotoButton");
}

void TestAutomatedAddon::setStatus (const juce::String& text)
{
    if (statusLabel != nullptr)
        statusLabel->setText (text, juce::dontSendNotification);
}

void TestAutomatedAddon::clickControl (const juce::String& name)
{
    // The cast gives null for a missing control or one that is not a button, and the click is
    // skipped; the caller has already set its status text by then.
    if (auto* button = dynamic_cast<juce::Button*> (GenericAppComponent::instance->findControl (name)))
        button->triggerClick();
}

// count must be at least 1, since 0 would give -1; callers rule out empty lists first. A draw of
// 0.5 with a count of 5 gives 2.5, cut to 2.
int TestAutomatedAddon::drawIndex (int count)
{
    // A float draw times a large count can round up to the count itself.
    return juce::jmin (count - 1, (int) (draw() * (float) count));
}

void TestAutomatedAddon::clickPreset()
{
    auto* browser = GenericAppComponent::instance->getStyleBrowser();
    auto* strip = browser != nullptr ? browser->getImageList() : nullptr;

    if (strip == nullptr || strip->getThumbnails().empty())
        return;

    const auto& thumbnails = strip->getThumbnails();
    const int d = drawIndex ((int) thumbnails.size());
    // The click is only posted here, so the listing below is read before the button reacts.
    thumbnails[(size_t) d]->triggerClick();

    // The folder is listed again: it may have changed since the strip was built, so the clicked
    // index may name no file now.
    const auto files = strip->listAllPresetFiles();

    if (d < files.size())
        setStatus ("Clicking Preset : " + files.getReference (d).getFileNameWithoutExtension());
}

void TestAutomatedAddon::moveSlider()
{
    auto* stack = GenericAppComponent::instance->getLayerStack();

    if (stack == nullptr)
        return;

    auto* layer = stack->getSelectedLayer();

    // The effect layer stands in only when nothing is selected; a selected layer without an editor
    // or page ends the action.
    if (layer == nullptr)
        layer = stack->getEffectLayer();

    auto* editor = layer != nullptr ? LayerEditor::of (*layer) : nullptr;
    auto* page = editor != nullptr ? editor->getFirstPage() : nullptr;

    if (page == nullptr)
        return;

    juce::Array<juce::Component*> inside;
    gatherComponents (*page, inside);
    juce::Array<KwSliderBase*> sliders;

    for (auto* component : inside)
        if (auto* slider = dynamic_cast<KwSliderBase*> (component))
            sliders.add (slider);

    if (sliders.isEmpty())
        return;

    // The index is drawn first, then the value, which is passed on unscaled: with 4 sliders, draws
    // of 0.5 and 0.25 set slider 2 to 0.25.
    const int i = drawIndex (sliders.size());
    sliders.getUnchecked (i)->setValue (draw(), juce::sendNotificationAsync);
    setStatus ("Moved Slider : " + juce::String (i));
}
