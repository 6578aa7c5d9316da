#pragma once

#include "widgets/KwColorPicker.h"

#include <functional>
#include <memory>

class KwDialogPanelComponent;

/** A colour chip whose colour keeps its alpha: an alpha of 0 shows a fine black-and-white
    checkerboard. It opens its selector (with an alpha slider) either in the base chip's call-out
    box pointing at it, which lets canvas clicks pick colours while it is open and closes on Escape
    or a click beside the picture, or (showInDialog) in a "Select Color" dialog over the whole
    workspace closed by its "OK" button or Escape. Neither runs a modal loop inside the click.
    Every colour the selector shows while it is open is reported to callback with all four
    channels. Message thread only.
*/
class KwTransparentColorPicker : public KwColorPicker
{
public:
    KwTransparentColorPicker (const juce::String& name, juce::Colour initialColour, juce::Colour frameColour);
    ~KwTransparentColorPicker() override;

    /** Opens the selector (or, when it is open in a dialog, closes it) as a click does. */
    void handleClick (juce::Button* clickedButton);

    bool keyPressed (const juce::KeyPress& key) override;
    void paintButton (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;

    juce::Colour getPickedColour() const noexcept { return pickedColour; }
    void setPickedColour (juce::Colour c) { pickedColour = c; setColor (toBytes (c)); }
    juce::Button* getDoneButton() const noexcept { return doneButton; }
    KwDialogPanelComponent* getDialogPanel() const noexcept { return dialogPanel; }

    bool showInDialog = false;
    bool takeSelectorColourOnOpen = false;
    juce::Colour frameColour;

private:
    void buttonClicked (juce::Button* clickedButton) override { handleClick (clickedButton); }
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void selectorChanged();
    void report();

    /** Listens for the picker's selector and its done button on the picker's behalf. */
    struct Relay : public juce::ChangeListener, public juce::Button::Listener
    {
        explicit Relay (KwTransparentColorPicker& p) : picker (p) {}
        void changeListenerCallback (juce::ChangeBroadcaster*) override { picker.selectorChanged(); }
        void buttonClicked (juce::Button* b) override { picker.handleClick (b); }
        KwTransparentColorPicker& picker;
    };

    Relay relay { *this };
    juce::Colour pickedColour;
    void closeDialog();

    KwDialogPanelComponent* dialogPanel = nullptr;   // child of the workspace while open
    juce::Component::SafePointer<juce::Component> dialogGuard;
    juce::Component* selectorHolder = nullptr;       // plain child of the panel: never deletes the selector
    juce::Button* doneButton = nullptr;              // child of the panel

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KwTransparentColorPicker)
};
