#pragma once

#include "app/GenericAppComponent.h"
#include "widgets/KwPopoverComboBox.h"

/** The controller with project handling and sharing: it defers the post-start work by 100 ms
    and handles the deferred ids of the save pop-over and the project writer itself.
*/
class GenericAppComponentLayers : public GenericAppComponent
{
public:
    GenericAppComponentLayers();
    ~GenericAppComponentLayers() override;

    /** Starts deferred id 1000 (100 ms), which runs the base class's post-start work, and
        creates the send-to and share controllers.
    */
    void initialiseComplete() override;

    /** Stops the id first; handles 1000, 1100 and 1101 itself, 303 itself and then in the base,
        every other id in the base.
    */
    void timerCallback (int timerID) override;

    void setTooltips() override;

    virtual bool layersSwitch() { return true; }
    /** Whether opening a picture asks to save first; never. */
    virtual bool hasSomethingToSave() { return false; }
    /** Runs first in setTooltips. */
    virtual void beforeSetTooltips() {}
    /** Creates the share menu controller (the sharing code supplies it). */
    virtual void createShareController() {}
    /** Creates the "Send To..." controller, which starts its search at once (the sharing code
        supplies it).
    */
    virtual void createSendToController() {}
    virtual void shareMenuHook() {}

    /** The product's dispatcher: "savePhotoButton" opens the share and save menu (and, with
        projects switched on, the photo buttons offer image or project); everything else goes
        to the base dispatcher.
    */
    void controlChanged (juce::Component* sender) override;

    // Interim default; the sharing code's declaration replaces this line.
    virtual void showSharePopup (juce::Component* button) { (void) button; }

protected:
    struct ShareRecord
    {
        juce::Component* shareMenuController = nullptr;
        juce::String text;
        void* pointer = nullptr;
        juce::Component* sendToController = nullptr;
    };

    ShareRecord share;

    /** The open "Open Image / Open Project" or "Save Image / Save Project" choice, or null. */
    std::unique_ptr<KwPopoverComboBox> projectPopover;
};
