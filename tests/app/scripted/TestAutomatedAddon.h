#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class GenericAppComponent;

/** Drives the main window the way a user would, one numbered action at a time: it clicks style
    thumbnails and toolbar buttons, moves a random effect slider, undoes and redoes, zooms, crops
    and saves, and writes what it just did into the status label.

    It supplies a fixed script of action codes and a random action but keeps no progress and has
    no timer: its owner (ScriptedDriver) gives it the status label and calls runAction for each
    code, and performRandomAction when a random step is wanted, at a pace of its own. Every action
    goes to the workspace controller (GenericAppComponent::instance); without one nothing
    happens.

    Action codes:
      - 0 "Image Save Hires": the controller performs "Save Photo..." (render, file dialog, save)
      - 1 "Image Load": nothing more
      - 2 "Clicking Preset : " + name: a random thumbnail of the style browser's strip is clicked
      - 3 "Randomized Global": "randomizeButton" is clicked
      - 4 "Randomized Local": the current effect gets random settings
      - 5 "Crop": cropRequested is set and "cropButton" is clicked
      - 6 "Moved Slider : " + index: a random slider of the effect's first option page moves
      - 7 "Undo", 8 "Redo"; 14 "Zoom In", 15 "Zoom Out" (their buttons are clicked)
      - any other code does nothing, and leaves the label alone

    Buttons are clicked through juce::Button::triggerClick, so the controller reacts as to a
    user's click (asynchronously). Message thread only.
*/
class TestAutomatedAddon
{
public:
    /** Draws come from a generator seeded with seed. */
    explicit TestAutomatedAddon (juce::int64 seed = 0);
    virtual ~TestAutomatedAddon();

    /** The script: 2, 2, 4, 3, 5, 12, 4, 13, 6, 4, 7, 8, 2, 3, 2, 6, 4, 4, 2, 0, 1, then every
        code of getExtraActions.
    */
    virtual juce::Array<int> getScript();

    /** Further codes appended to the script; none here. */
    virtual juce::Array<int> getExtraActions() { return {}; }

    /** Performs the action of code (performAction). */
    virtual void runAction (int code);

    /** One action of the table in the class notes. */
    virtual void performAction (int code);

    /** One random action: with a draw e in 0 to 99, above 49 a slider moves (as code 6),
        otherwise "Image Save Hires" and "savePhotoButton" is clicked.
    */
    virtual void performRandomAction();

    /** Set by the crop action; read and cleared by the driver. */
    bool cropRequested = false;

    /** Receives the text of each action, set without notification; not owned, may be null. */
    juce::Label* statusLabel = nullptr;

    /** The driver's list of actions to run; the add-on never reads it. */
    juce::Array<int> actions;

    /** Where the random draws come from: each call answers a float in 0 to 0.9999999. The
        default draws from the seeded generator; tests put fixed draws here.
    */
    std::function<float()> draw;

private:
    void setStatus (const juce::String& text);
    void clickControl (const juce::String& name);
    void clickPreset();
    void moveSlider();
    int drawIndex (int count);

    juce::Random generator;

    JUCE_DECLARE_NON_COPYABLE (TestAutomatedAddon)
};
