#pragma once

#include "app/GenericAppComponent.h"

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

    /** Stops the id first; handles 1000, 1100, 1101 and 303 itself,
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

protected:
    struct ShareRecord
    {
        juce::Component* shareMenuController = nullptr;
        juce::String text;
        void* pointer = nullptr;
        juce::Component* sendToController = nullptr;
    };

    ShareRecord share;
};
