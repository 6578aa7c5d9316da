/*
 * Puts slow or modal work behind short timers, so that the callback which asked for it can return
 * first. Start-up and both save choices each start a timer id, and timerCallback carries out the
 * matching step or passes an unknown id to the base. The photo buttons' pop-over is owned by
 * projectPopover and is gone before its choice is acted on.
 */
#include "app/GenericAppComponentLayers.h"

GenericAppComponentLayers::GenericAppComponentLayers()
{
    instance = this;
    KwWorkspaceController::setInstance (this);
}

GenericAppComponentLayers::~GenericAppComponentLayers() = default;

void GenericAppComponentLayers::initialiseComplete()
{
    // The base's version is not called here but from the timer, after both controllers have been
    // created.
    startTimer (initialiseCompleteId, 100);
    createSendToController();
    createShareController();
}

void GenericAppComponentLayers::timerCallback (int timerID)
{
    // A timer repeats until stopped, so this makes each id fire once per start. It has to come
    // before the switch: stopping afterwards would also cancel a restart made by the handler, such
    // as 303 waiting for a render.
    stopTimer (timerID);

    switch (timerID)
    {
        case initialiseCompleteId:  GenericAppComponent::initialiseComplete(); return;
        case saveImageId:           saveImage(); return;
        case saveProjectFromMenuId: saveProject (false); return;
        case saveProjectId:         startProjectSaveJob(); return;   // it may start 303 again to wait for a render
        default:   break;
    }

    GenericAppComponent::timerCallback (timerID);
}

void GenericAppComponentLayers::popoverItemChosen (KwPopoverComboBox* comboBox, int index)
{
    if (comboBox == nullptr)
        return;

    // The pop-over goes first: what is chosen may open a modal file dialog.
    const auto name = comboBox->getName();

    // This deletes the object comboBox points at, so from here on only the copied name may be
    // used.
    if (comboBox == projectPopover.get())
        projectPopover.reset();

    if (name == "openProjectImageComboBox")
    {
        if (index == 0)
            getPhoto();
        else
            openProject();
    }
    else if (name == "saveProjectImageComboBox")
    {
        startTimer (index == 0 ? saveImageId : saveProjectFromMenuId, 100);
    }
}

void GenericAppComponentLayers::popoverDismissed (KwPopoverComboBox* comboBox)
{
    if (comboBox != nullptr && comboBox == projectPopover.get())
        projectPopover.reset();
}

void GenericAppComponentLayers::setTooltips()
{
    // Running first means that a text the hook gives to a button listed below is replaced.
    beforeSetTooltips();

    // The final texts; the undo and randomise buttons keep the builder's.
    static const std::pair<const char*, const char*> tooltips[] =
    {
        { "getPhotoButton", "Load a photo or project" },
        { "savePhotoButton", "Save your image or project" },
        { "cropButton", "Cut out an area of your image hiding the rest" },
        { "zoomInButton", "Zoom in to examine small details : keyboard (+)" },
        { "panTool", "Move your image within the app (spacebar)" },
        { "zoomOutButton", "Zoom Out to view a larger proportion of your image : keyboard (-)" },
        { "redoButton", "Redo the last edit that was undone" },
        { "originalButton", "Hold down to view the original image for a quick comparison" },
        { "infoButton", "Opens up the Product Tips dialog" },
        { "productsButton", "Takes you to our website" },
        { "leftArrowButton", "Click to hide/show layers and settings" },
    };

    // Only direct children are searched; a name without a match is passed over, and several
    // children sharing a name all get the text.
    for (const auto& [name, text] : tooltips)
        for (auto* child : getChildren())
            if (child->getName() == name)
                if (auto* client = dynamic_cast<juce::SettableTooltipClient*> (child))
                    client->setTooltip (text);
}
