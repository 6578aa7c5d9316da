#pragma once

#include "widgets/KwDialogKeys.h"
#include "widgets/KwCheckbox.h"
#include "widgets/KwColorPicker.h"
#include "widgets/KwComponent.h"

/** What the preferences box needs of the application: the settings file and the switches it
    flips. The workspace controller implements it. Message thread only.
*/
class KwPreferencesHost
{
public:
    /** The per-user settings ("useImageLocation", "showToolTips", "backgroundColor.*"). */
    virtual juce::PropertySet& getPreferenceSettings() = 0;

    /** Writes the settings file now when it has unsaved changes. */
    virtual void saveSettingsIfNeeded() {}

    /** Saved pictures go next to the opened picture (true) or to the last saved location. */
    virtual void setUseImageLocation (bool shouldUseImageLocation) { (void) shouldUseImageLocation; }

    /** Creates the tooltip window when there is none. */
    virtual void applyTooltipSetting() {}

    /** Removes the tooltip window. */
    virtual void removeTooltipWindow() {}

    /** The "backgroundColor.*" settings changed: the workspace shows the new colour. */
    virtual void applyBackgroundColourSetting() {}

    /** Writes the built-in presets of every layer type again and refreshes the style browser. */
    virtual void refreshPresetLists() {}

protected:
    ~KwPreferencesHost() = default;
};

/** The preferences box (450 x 235): where saved pictures go ("Use Image Location" or "Last Saved
    Location", one always ticked), whether tooltips show, the workspace background colour, and a
    button that rebuilds the built-in presets. Every change is written to the settings at once and
    the workspace is repainted; there is no cancel. "Done" is passed to the workspace controller's
    controlChanged, which slides the box out and deletes it.

    Keys, wherever the keyboard is while the box is the modal component: Return presses the button
    that holds the keyboard, else "Done"; the default mark is drawn around the button Return
    presses. Space presses the button that holds the keyboard and toggles a check box that holds
    it (a check box never takes Return); Escape closes the box as "Done" does. Tab and Shift+Tab
    move the keyboard round the check boxes, the colour, "Rebuild Default Presets" and "Done".
    Message thread only.
*/
class KwPreferenceComponent : public KwComponent,
                              public KwControlChangedCallback,
                              public KwColorPickerCallback,
                              private juce::Button::Listener
{
public:
    /** Builds the box from the settings. @param host  must outlive the box */
    explicit KwPreferenceComponent (KwPreferencesHost& host);
    ~KwPreferenceComponent() override;

    /** From the check boxes and the colour row. */
    void controlChanged (juce::Component* sender) override;

    bool keyPressed (const juce::KeyPress& key) override;
    void paintOverChildren (juce::Graphics& g) override;

    KwCheckbox& getUseImageLocationCheckbox() noexcept { return *useImageLocationCheckbox; }
    KwCheckbox& getUseSaveLocationCheckbox() noexcept { return *useSaveLocationCheckbox; }
    KwCheckbox& getShowTooltipsCheckbox() noexcept { return *showTooltipsCheckbox; }
    KwLabelColorPicker& getBackgroundColorChip() noexcept { return *backgroundColorChip; }
    juce::Button& getRebuildButton() noexcept { return *rebuildButton; }
    juce::Button& getDoneButton() noexcept { return *doneButton; }

    /** The edited colour, bytes alpha, red, green, blue. */
    const std::uint8_t* getBackgroundColour() const noexcept { return backgroundColour; }

private:
    void buttonClicked (juce::Button* button) override;
    void afterChange();

    KwPreferencesHost& host;
    KwDialogKeys::ReturnMarkFollower returnMark { *this };
    std::uint8_t backgroundColour[4] { 0, 255, 255, 255 };
    KwCheckbox* useImageLocationCheckbox = nullptr;   // child
    KwCheckbox* useSaveLocationCheckbox = nullptr;    // child
    KwCheckbox* showTooltipsCheckbox = nullptr;       // child
    KwLabelColorPicker* backgroundColorChip = nullptr;    // child
    juce::Button* rebuildButton = nullptr;            // child
    juce::Button* doneButton = nullptr;               // child

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KwPreferenceComponent)
};
