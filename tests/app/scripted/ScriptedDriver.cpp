/*
 * Drives a started GenericAppComponent through a whole session from a timer and ends it with one
 * pass or fail result. Each tick goes through timerCallback(), which first asks mustWait() whether
 * the controller is ready; mustWait() also answers the dialogs that stand in the way, so a tick
 * either waits or runs one step(). The stage member is the state of the run: a step acts, sets the
 * next stage and returns, and the effect is examined in a later step, once renders and dialogs
 * have cleared. Layers are compared as plist text taken before and after an action. Every outcome
 * leaves through finish(), which stops the timer before it reports.
 */
#include "app/scripted/ScriptedDriver.h"

#include "app/GenericAppComponent.h"
#include "document/PictureOpener.h"
#include "document/PresetStore.h"
#include "dormant/panels/layers/LayerController.h"
#include "layers/Layer.h"
#include "layers/LayerManager.h"
#include "online/KwProShareController.h"
#include "widgets/KwCallOutBox.h"
#include "widgets/KwNamingDialog.h"

namespace
{
// Steps in which the final slider move may leave the settings unchanged; the fifth one fails the
// run.
constexpr int finalEditAttemptsMax = 5;

// Names a component for the time-out message: its name, else its component ID, both in quotes,
// else the unquoted class name from typeid, whose spelling depends on the compiler.
juce::String describeComponent (const juce::Component& component)
{
    const auto name = component.getName().isNotEmpty() ? component.getName() : component.getComponentID();
    return name.isNotEmpty() ? name.quoted() : juce::String (typeid (component).name());
}

/** The share menu inside component, or null. */
KwProShareController* findShareMenu (juce::Component& component)
{
    // The component itself is tested before its children, so the search goes depth first and the
    // first match wins.
    if (auto* menu = dynamic_cast<KwProShareController*> (&component))
        return menu;

    for (auto* child : component.getChildren())
        if (auto* menu = findShareMenu (*child))
            return menu;

    return nullptr;
}

const char* const layerPresetName = "Scripted Pair";

/** A layer's class name and settings as one text. */
juce::String describeLayer (const Layer& layer)
{
    KwPropertySet set;
    layer.saveSettings (set, LayerStorageOptions());
    return layer.getClassName() + "\n" + set.createPlistXml()->toString();
}

// The size as text, such as "640 x 480", or an empty string when the file does not open as a
// picture. The verify stage relies on the empty string to tell an unreadable file from one of the
// wrong size.
juce::String pictureSize (const juce::File& file)
{
    const auto opened = PictureOpener::open (file);

    if (opened.fullSize == nullptr)
        return {};

    return juce::String (opened.fullSize->getWidth()) + " x " + juce::String (opened.fullSize->getHeight());
}
}

// The initialisers of addon and random read the member options, not o, which has been moved from
// by then; this holds because options is declared before both. The driver's generator gets a seed
// of its own that still follows from options.seed: seed 1 gives 0x5eec.
ScriptedDriver::ScriptedDriver (GenericAppComponent& c, Options o,
                                std::function<void (const juce::String&)> logTo,
                                std::function<void (juce::Result)> onFinished)
    : controller (c),
      options (std::move (o)),
      log (std::move (logTo)),
      finished (std::move (onFinished)),
      addon (options.seed),
      random (options.seed ^ 0x5eed)
{
    addon.statusLabel = &statusLabel;
    statusLabel.setColour (juce::Label::backgroundColourId, juce::Colours::black.withAlpha (0.6f));
    statusLabel.setColour (juce::Label::textColourId, juce::Colours::white);
    // The label lies over the controller, so it lets mouse clicks through to what is beneath it.
    statusLabel.setInterceptsMouseClicks (false, false);
    statusLabel.setBounds (8, 40, 320, 22);
    controller.addAndMakeVisible (statusLabel);
}

ScriptedDriver::~ScriptedDriver()
{
    stopTimer();

    // The label is a member of the driver but a child of the controller, which outlives the
    // driver, so it is taken out of its parent here.
    if (auto* parent = statusLabel.getParentComponent())
        parent->removeChildComponent (&statusLabel);
}

void ScriptedDriver::start()
{
    stage = Stage::open;
    // The time-out counts from here for the first step, and from the end of the previous step for
    // later ones.
    waitingSince = juce::Time::getMillisecondCounter();
    startTimer (options.tickMs);
}

juce::String ScriptedDriver::currentLayerSettings (GenericAppComponent& c)
{
    auto* stack = c.getLayerStack();
    auto* layer = stack != nullptr ? stack->getSelectedLayer() : nullptr;

    if (layer == nullptr && stack != nullptr)
        layer = stack->getEffectLayer();

    // Without a layer each reading is the same empty text, so the final edit counts as having
    // changed nothing and fails after its last attempt.
    if (layer == nullptr)
        return {};

    KwPropertySet set;
    layer->saveSettings (set, LayerStorageOptions());
    set.setValue ("class", layer->getClassName());
    return set.createPlistXml()->toString();
}

//==============================================================================
void ScriptedDriver::timerCallback()
{
    // A save runs its render and its dialog in loops of their own, which run this timer too.
    if (inStep || stage == Stage::done)
        return;

    if (mustWait())
    {
        // The unsigned subtraction stays right when the millisecond counter wraps: from 0xfffffff0
        // to 0x10 gives 32. Answering a dialog does not restart this clock, so the limit covers
        // the whole wait between two steps.
        if (juce::Time::getMillisecondCounter() - waitingSince > (juce::uint32) options.stepTimeoutMs)
            finish (juce::Result::fail ("still waiting after " + juce::String (options.stepTimeoutMs) + " ms: " + describeWait()));

        return;
    }

    // While this is set, nested ticks return at once: they neither answer dialogs nor count
    // towards the time-out.
    inStep = true;
    step();
    inStep = false;
    // Time spent inside the step is not counted as waiting. These members are written even after
    // finish() has called back, which is why the callback must not delete the driver.
    waitingSince = juce::Time::getMillisecondCounter();
}

// Handles at most one dialog per tick and returns true after doing so, so the next tick looks at
// the modal components afresh. The order matters: the naming dialog first, then a requested crop
// panel, question boxes and the share menu, and only then the plain test for work in progress.
bool ScriptedDriver::mustWait()
{
    auto* modal = juce::ModalComponentManager::getInstance();

    if (answerNamingDialog())
        return true;

    if (addon.cropRequested && ! controller.isBusy())
    {
        if (auto* box = controller.getCropCallOutBox(); box != nullptr && modal->isModal (box))
        {
            // Cleared before the answer, so later ticks do not answer the same panel again while
            // it closes.
            addon.cropRequested = false;

            if (random.nextBool())
            {
                logAction ("the crop panel's apply button is clicked");

                if (auto* apply = dynamic_cast<juce::Button*> (controller.getCropApplyButton()))
                    apply->triggerClick();
            }
            else
            {
                logAction ("the crop panel is dismissed with Escape");
                box->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
            }

            return true;
        }
    }

    // A question box (the layered mode's "Crop Image?", "Reset Layers?"): OK or Cancel by a draw.
    for (int i = 0; i < modal->getNumModalComponents(); ++i)
    {
        // Unlike the crop panel and the share menu, a question is answered even while the
        // controller is busy.
        if (auto* alert = dynamic_cast<juce::AlertWindow*> (modal->getModalComponent (i)))
        {
            const bool ok = random.nextBool();
            logAction ("the question " + alert->getName().quoted() + " is answered " + (ok ? "OK" : "Cancel"));
            alert->exitModalState (ok ? 1 : 0);
            return true;
        }
    }

    // The save button of the stand-alone product opens the share menu: as a user would, the
    // driver picks "Save" there or closes the menu with Escape.
    for (int i = 0; i < modal->getNumModalComponents() && ! controller.isBusy(); ++i)
    {
        // A box already answered is passed over while it is still modal, so it gets one answer
        // however many ticks it takes to close. The safe pointer turns null when that box is
        // deleted, so a later box at the same address still counts as new.
        auto* box = dynamic_cast<KwCallOutBox*> (modal->getModalComponent (i));
        auto* menu = box != nullptr && box != answeredMenuBox.getComponent() ? findShareMenu (*box) : nullptr;

        if (menu == nullptr)
            continue;

        answeredMenuBox = box;
        auto* save = menu->findItemButton (0);

        // A save renders the whole picture at full size, by far the longest step: one in four.
        if (save != nullptr && random.nextInt (4) == 0)
        {
            logAction ("\"Save\" is chosen in the share menu");
            save->triggerClick();
        }
        else
        {
            logAction ("the share menu is closed with Escape");
            box->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
        }

        return true;
    }

    // A dialog that has been answered still holds the run here until it is no longer modal.
    return controller.isBusy() || modal->getNumModalComponents() > 0 || isDeferredWorkPending();
}

bool ScriptedDriver::isDeferredWorkPending() const
{
    // These two controller timers cover the gap in which work has been asked for but neither a
    // render nor a dialog shows it yet. Without this test the next step could run before the style
    // is applied or the picture saved.
    return controller.isTimerRunning (GenericAppComponent::applyPresetId)
        || controller.isTimerRunning (GenericAppComponent::saveImageId);
}

juce::String ScriptedDriver::describeWait() const
{
    juce::StringArray reasons;

    if (controller.isBusy())
        reasons.add ("a render runs");

    auto* modal = juce::ModalComponentManager::getInstance();

    for (int i = 0; i < modal->getNumModalComponents(); ++i)
        if (auto* component = modal->getModalComponent (i))
            reasons.add ("modal " + describeComponent (*component));

    if (isDeferredWorkPending())
        reasons.add ("a style is about to be applied or a picture saved");

    return reasons.joinIntoString (", ");
}

// Runs the current stage once; timerCallback() calls it only when mustWait() has returned false. A
// stage that sets no new one is run again in the next step.
void ScriptedDriver::step()
{
    // A crop asked for by the previous action that never opened is forgotten.
    addon.cropRequested = false;

    switch (stage)
    {
        case Stage::open:
            logAction ("open " + options.picture.getFullPathName());

            if (! controller.openImage (options.picture, true))
            {
                finish (juce::Result::fail ("the picture could not be opened: " + options.picture.getFullPathName()));
                return;
            }

            addon.actions = addon.getScript();
            stage = Stage::script;
            return;

        case Stage::script:
            runScriptStep();
            return;

        case Stage::random:
            runRandomStep();
            return;

        case Stage::presetSave:
        case Stage::presetFresh:
        case Stage::presetApply:
        case Stage::presetVerify:
            runLayerPresetStep();
            return;

        case Stage::finalEdit:
            // Read again on each attempt, so every slider move is compared with the state just
            // before it.
            settingsBeforeEdit = currentLayerSettings (controller);
            addon.performAction (6);
            logAction ("final edit, code 6");
            stage = Stage::finalUndo;
            return;

        case Stage::finalUndo:
            // Read one step after the edit, when the work it set off is done.
            settingsAfterEdit = currentLayerSettings (controller);

            if (settingsAfterEdit == settingsBeforeEdit)
            {
                if (++finalEditAttempts >= finalEditAttemptsMax)
                    finish (juce::Result::fail ("no slider move changed the layer's settings"));
                else
                    stage = Stage::finalEdit;

                return;
            }

            // Reached only after an edit that shows in the settings, so there is a known change
            // for the undo to take back.
            addon.performAction (7);
            logAction ("final undo, code 7");
            stage = Stage::finalRedo;
            return;

        case Stage::finalRedo:
            settingsAfterUndo = currentLayerSettings (controller);

            if (settingsAfterUndo == settingsAfterEdit)
            {
                finish (juce::Result::fail ("undo did not change the layer's settings"));
                return;
            }

            addon.performAction (8);
            logAction ("final redo, code 8");
            stage = Stage::verify;
            return;

        case Stage::verify:
        {
            // Compared with the text read after the edit, so the redo must restore every saved
            // setting and the layer's class.
            const auto afterRedo = currentLayerSettings (controller);

            if (afterRedo != settingsAfterEdit)
            {
                finish (juce::Result::fail ("undo then redo did not give back the layer's settings:\n--- before\n"
                                            + settingsAfterEdit + "\n--- after\n" + afterRedo));
                return;
            }

            const auto sourceSize = pictureSize (options.picture);
            const auto savedSize = pictureSize (options.saveTarget);

            // Tested before the sizes are compared, so a missing or unreadable file gets its own
            // message.
            if (savedSize.isEmpty())
                finish (juce::Result::fail ("the saved picture does not read back: " + options.saveTarget.getFullPathName()));
            else if (savedSize != sourceSize)
                finish (juce::Result::fail ("the saved picture is " + savedSize + ", the source " + sourceSize));
            else
                finish (juce::Result::ok());

            return;
        }

        case Stage::done:
            return;
    }
}

void ScriptedDriver::runScriptStep()
{
    if (scriptIndex >= addon.actions.size())
    {
        stage = Stage::random;
        return;
    }

    // The index moves on before the action is logged, so the log counts from 1: the first of 12
    // actions reads "script 1/12".
    const int code = addon.actions[scriptIndex++];
    addon.runAction (code);
    logAction ("script " + juce::String (scriptIndex) + "/" + juce::String (addon.actions.size())
               + ", code " + juce::String (code));
}

void ScriptedDriver::runRandomStep()
{
    if (randomDone >= options.randomActions)
    {
        // Only the layered mode goes through the four preset stages; otherwise the run goes
        // straight to the final edit.
        stage = controller.isLayeredMode() ? Stage::presetSave : Stage::finalEdit;
        return;
    }

    ++randomDone;
    addon.performRandomAction();
    logAction ("random " + juce::String (randomDone) + "/" + juce::String (options.randomActions));
}

// Looks for the dialog among the controller's direct children by component name. It returns true
// as long as the dialog is up, also when it only waits for the slide or for a click to take
// effect, so no step runs behind it.
bool ScriptedDriver::answerNamingDialog()
{
    KwNamingDialog* dialog = nullptr;

    for (auto* child : controller.getChildren())
        if (child->getName() == "PresetLayersSaveDialog")
            dialog = dynamic_cast<KwNamingDialog*> (child);

    if (dialog == nullptr || dialog->getNameEditor() == nullptr)
        return false;

    // As a user would: the name typed once the dialog has come to rest, then "Ok" (a press
    // during its slide counts for nothing, so it is pressed until one counts).
    if (dialog->getAnimator().isAnimating (dialog) || dialog->getClickedButton() != nullptr)
        return true;

    // The press may be repeated over several ticks, but it is logged once per dialog.
    if (dialog != answeredNamingDialog.getComponent())
        logAction ("the layer preset is named " + juce::String (layerPresetName).quoted() + " and saved");

    answeredNamingDialog = dialog;
    dialog->getNameEditor()->setText (layerPresetName, false);
    dialog->getOkButton()->triggerClick();
    return true;
}

void ScriptedDriver::runLayerPresetStep()
{
    // Fetched anew in every step, so no pointer is kept across the reopening of the picture.
    auto* stack = controller.getLayerStack();
    auto* panel = controller.getLayerPanel();

    if (stack == nullptr || panel == nullptr)
    {
        finish (juce::Result::fail ("the layered product has no layer stack or layer panel"));
        return;
    }

    const auto presetFile = PresetStore::getPresetFile (controller.getPresetFolder(), layerPresetName).withFileExtension ("prel");
    // Preset actions do not pass through the add-on, so their text is put in the label here.
    const auto act = [this] (const juce::String& what)
    {
        statusLabel.setText (what, juce::dontSendNotification);

        if (log != nullptr)
            log (what);
    };

    switch (stage)
    {
        case Stage::presetSave:
        {
            // Two layers at least, the top two selected, then the panel's "Save Layer Preset".
            if (stack->getNumLayers() < 3)
            {
                // One layer per step, and the stage stays the same: a stack of one entry takes two
                // such steps. Entry 0 is not counted as a layer, hence the limit of three for two
                // layers.
                act ("a layer is added for the layer preset");
                controller.addLayerOfType (0, 0);
                return;
            }

            const int top = stack->getNumLayers() - 1;
            panel->selectLayer (stack->getLayer (top - 1), false);
            panel->selectLayer (stack->getLayer (top), true);
            // Kept lower layer first, the order in which presetVerify looks for them at the end of
            // the stack.
            savedLayers = { describeLayer (*stack->getLayer (top - 1)), describeLayer (*stack->getLayer (top)) };
            // A file left by an earlier run would end the wait in presetFresh at once; with it
            // gone, the file's existence shows that this save wrote it.
            presetFile.deleteFile();
            act ("the top two layers are saved as a layer preset");
            controller.showSaveLayersPresetDialog();
            presetAskedAt = juce::Time::getMillisecondCounter();
            stage = Stage::presetFresh;
            return;
        }

        case Stage::presetFresh:
            // The dialog answers once it has slid out, and the worker writes the file then.
            if (! presetFile.existsAsFile())
            {
                // This stage is stepped over and over while the file is missing, and each step
                // resets waitingSince, so the wait needs a clock of its own.
                if (juce::Time::getMillisecondCounter() - presetAskedAt > (juce::uint32) options.stepTimeoutMs)
                    finish (juce::Result::fail ("the layer preset was not written: " + presetFile.getFullPathName()));

                return;
            }

            act ("the picture is opened afresh");

            if (! controller.openImage (options.picture, true))
            {
                finish (juce::Result::fail ("the picture could not be opened again"));
                return;
            }

            stage = Stage::presetApply;
            return;

        case Stage::presetApply:
            // Counted in a step of its own, after the reopened picture has settled, so layers that
            // come with the opening are not taken for preset layers.
            layersBeforePreset = stack->getNumLayers();
            firstLayerBefore = layersBeforePreset > 1 ? describeLayer (*stack->getLayer (1)) : juce::String();
            act ("the layer preset is applied");
            controller.applyPreset (presetFile);
            stage = Stage::presetVerify;
            return;

        case Stage::presetVerify:
        {
            // With 2 entries before, 4 are expected: entry 1 must be unchanged, and entries 2 and
            // 3 must equal the two saved layers. The count is checked first, so the indices used
            // afterwards exist.
            const int count = stack->getNumLayers();

            if (count != layersBeforePreset + 2 || layersBeforePreset < 2)
                finish (juce::Result::fail ("the layer preset gave " + juce::String (count - 1) + " layers after "
                                            + juce::String (layersBeforePreset - 1)));
            else if (describeLayer (*stack->getLayer (1)) != firstLayerBefore)
                finish (juce::Result::fail ("applying the layer preset changed the first layer"));
            else if (describeLayer (*stack->getLayer (count - 2)) != savedLayers[0]
                      || describeLayer (*stack->getLayer (count - 1)) != savedLayers[1])
                finish (juce::Result::fail ("the appended layers are not the saved ones"));
            else
                stage = Stage::finalEdit;

            return;
        }

        // step() sends only the four preset stages here; the others are listed to complete the
        // switch.
        case Stage::open:
        case Stage::script:
        case Stage::random:
        case Stage::finalEdit:
        case Stage::finalUndo:
        case Stage::finalRedo:
        case Stage::verify:
        case Stage::done:
            return;
    }
}

// Adds the status label's present text to the line. Script and random steps therefore log after
// the action has run, so that the line can carry what the add-on wrote there.
void ScriptedDriver::logAction (const juce::String& what)
{
    if (log != nullptr)
        log (what + ": " + statusLabel.getText().quoted());
}

void ScriptedDriver::finish (juce::Result result)
{
    // Set before the callbacks, so a message loop run from them cannot start another step or
    // report a second outcome.
    stage = Stage::done;
    stopTimer();

    if (log != nullptr)
        log (result.wasOk() ? juce::String ("passed") : "FAILED: " + result.getErrorMessage());

    if (finished != nullptr)
        finished (result);
}
