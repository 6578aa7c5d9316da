#pragma once

#include "app/scripted/TestAutomatedAddon.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class GenericAppComponent;

/** Runs a whole scripted session on a started workspace controller, one action at a time, the
    way a user at the window would: it opens the picture, runs the add-on's script, then a
    number of random actions; in the layered mode it then saves the top two layers as a layer
    preset through the layer panel's naming dialog, opens the picture afresh and applies the
    preset, checking that the two layers were appended as saved and the first layer left alone;
    then it moves a slider and checks that undo followed by redo gives the layer its settings
    back, and finally that the saved picture reads back at the size of the one opened.

    A timer steps the run. A step waits while the controller is busy rendering, a modal
    component is up or a style is about to be applied; a crop panel the add-on asked for is
    applied or dismissed (a draw decides) with its own button or Escape, and the share menu that
    the save button opens gets "Save" chosen (one time in four) or is closed with Escape. A step that waits
    longer than the step time-out ends the run as failed, saying what it waited for.

    Each action is written to the status label, which the driver places over the controller's
    top-left corner, and to the log. Message thread only.
*/
class ScriptedDriver : private juce::Timer
{
public:
    struct Options
    {
        juce::File picture;            ///< opened first
        juce::File saveTarget;         ///< where the save dialogs are answered to write
        juce::int64 seed = 1;          ///< seeds the add-on's draws and the driver's own
        int randomActions = 100;       ///< random actions after the script
        int stepTimeoutMs = 90000;     ///< the longest a step may wait for the controller
        int tickMs = 10;               ///< how often the driver looks whether it may go on
    };

    /** @param controller  the started controller with its interface built; outlives the driver
        @param log         receives one line per step and the outcome
        @param finished    called once with the outcome, on the message thread; it must not
                           delete the driver (ask the application to quit instead)
    */
    ScriptedDriver (GenericAppComponent& controller, Options options,
                    std::function<void (const juce::String&)> log,
                    std::function<void (juce::Result)> finished);
    ~ScriptedDriver() override;

    /** Starts stepping. */
    void start();

    /** The add-on the driver runs. */
    TestAutomatedAddon& getAddon() noexcept { return addon; }

    /** The label the actions write to. */
    juce::Label& getStatusLabel() noexcept { return statusLabel; }

    /** The settings of the layer the slider moves move (the selected one, else the effect
        layer) as plist text; empty without a layer.
    */
    static juce::String currentLayerSettings (GenericAppComponent& controller);

private:
    enum class Stage { open, script, random, presetSave, presetFresh, presetApply, presetVerify,
                       finalEdit, finalUndo, finalRedo, verify, done };

    void timerCallback() override;
    /** True while the controller is not ready for the next action; handles a requested crop. */
    bool mustWait();
    juce::String describeWait() const;
    /** A style is about to be applied or the share menu's save about to run. */
    bool isDeferredWorkPending() const;
    void step();
    void runScriptStep();
    void runRandomStep();
    /** One step of the layered mode's layer-preset round trip (stages presetSave to presetVerify). */
    void runLayerPresetStep();
    /** Answers the layer preset's naming dialog when it is up; true when it did. */
    bool answerNamingDialog();
    void logAction (const juce::String& what);
    void finish (juce::Result result);

    GenericAppComponent& controller;
    Options options;
    std::function<void (const juce::String&)> log;
    std::function<void (juce::Result)> finished;

    TestAutomatedAddon addon;
    juce::Label statusLabel;
    juce::Random random;

    Stage stage = Stage::open;
    int scriptIndex = 0;
    int randomDone = 0;
    int finalEditAttempts = 0;
    juce::String settingsBeforeEdit, settingsAfterEdit, settingsAfterUndo;
    juce::StringArray savedLayers;    // class name and settings of each layer saved as the preset
    juce::String firstLayerBefore;    // the first layer's settings before the preset is applied
    int layersBeforePreset = 0;
    juce::uint32 presetAskedAt = 0;   // when the layer preset's dialog was opened
    juce::Component::SafePointer<juce::Component> answeredNamingDialog;
    juce::Component::SafePointer<juce::Component> answeredMenuBox;
    bool inStep = false;
    juce::uint32 waitingSince = 0;

    JUCE_DECLARE_NON_COPYABLE (ScriptedDriver)
};
