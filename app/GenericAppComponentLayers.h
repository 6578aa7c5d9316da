#pragma once

#include "app/GenericAppComponent.h"
#include "app/ShareMenus.h"
#include "online/KwAdvertisementClass.h"
#include "widgets/KwPopoverComboBox.h"

/** The controller with project handling and sharing: it defers the post-start work by 100 ms
    and handles the deferred ids of the save pop-over and the project writer itself.
*/
class GenericAppComponentLayers : public GenericAppComponent,
                                  public KwPopoverComboBoxCallback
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

    /** "Select All": in the layered mode the layer panel selects every row; otherwise as the base. */
    void selectAll() override;

    virtual bool layersSwitch() { return true; }
    /** Whether opening a picture asks to save first; never. */
    virtual bool hasSomethingToSave() { return false; }
    /** Opens a picture as the base does; when the work has changed since it was opened or saved
        and hasSomethingToSave answers true, asks "Save Image?" first (saveChangesBeforeOpening),
        once the picture has been read: one that cannot be opened gets its alert and no question.
    */
    bool openImage (const juce::File& file, bool fitAfterOpening, PictureDocument::ReadPicture readFirst = {}) override;
    /** The base's answer, and for a picture whether openImage asks "Save Image?" itself. */
    bool asksSaveImageBeforeOpening (const juce::File& next) override;
    /** Runs first in setTooltips. */
    virtual void beforeSetTooltips() {}
    /** Creates the share menu's panel (280 x 1640 until its first showing); once. */
    virtual void createShareController();
    /** Creates the "Send To..." controller, which starts its search at once; once. */
    virtual void createSendToController();
    virtual void shareMenuHook() {}

    /** The product's dispatcher: "savePhotoButton" opens the share and save menu (and, with
        projects switched on, the photo buttons offer image or project); everything else goes
        to the base dispatcher.
    */
    void controlChanged (juce::Component* sender) override;

    /** Shows the share menu in a modal call-out box pointing at button, filling the panel when it
        is not built: "Save" (0), "Save Project" (1, with projects), "Save Preset" (2), "Follow Us"
        (8), "Newsletter Signup" (9), "Email Support" (10), then the "Send To..." items. Nothing
        without a panel or while the menu is open.
    */
    virtual void showSharePopup (juce::Component* button);
    /** Adds the "Send To..." section: one item per found application, ids 100 + i. */
    virtual void addSendToItems();
    /** Closes the menu, then carries out the choice (ShareActions; 100 to 199 send the picture). */
    virtual void shareItemChosen (int itemId);
    /** Empties the panel (the next showing fills it again) and dismisses the box. */
    virtual void closeSharePopup();
    /** Share id 3: nothing here. */
    virtual void shareCustomAction() {}

    /** The photo buttons' pop-over choice (with projects switched on), carried out once the
        pop-over has gone: "openProjectImageComboBox" 0 asks for a picture (getPhoto), any other
        row for a project (openProject); "saveProjectImageComboBox" 0 saves the picture (id
        1100), any other row the project (id 1101), 100 ms later. Any other pop-over: nothing.
    */
    void popoverItemChosen (KwPopoverComboBox* comboBox, int index) override;
    /** The pop-over closed without a choice: it goes. */
    void popoverDismissed (KwPopoverComboBox* comboBox) override;
    /** The open "Open Image / Open Project" or "Save Image / Save Project" pop-over, or null. */
    KwPopoverComboBox* getProjectPopover() const noexcept { return projectPopover.get(); }

    /** Product switches the shipped program leaves off: the notification pop-up (created by the
        first startNotificationCheck), the share menu's "Newsletter Signup" entry as the sign-up
        dialog (id 11) instead of the web page (id 9), and the "Recommended Apps" section.
    */
    virtual bool usesNotifications() { return false; }
    virtual bool offersNewsletterDialog() { return false; }
    virtual bool usesRecommendedApps() { return false; }

    /** Starts the notification pop-up's check (with notifications switched on). */
    void startNotificationCheck() override;
    /** Share id 11: the newsletter sign-up dialog. */
    virtual void showNewsletterSignupDialog();
    /** The notification pop-up, or null. */
    KwAdvertisementClass* getAdvertisement() const noexcept { return advertisement.get(); }
    /** The per-user folder of the online extras (seen list, reminders, icon cache). */
    juce::File getOnlineDataFolder();

    /** The share menu's panel, box and send-to controller (tests look inside). */
    ShareMenuParts& getShareParts();

    /** The full-resolution render for "Send To..." (renderHiRes); null without a picture or
        while a preview render runs.
    */
    KwRef<KwImageRgbaBytes> renderPictureForSending();

protected:
    /** True when openImage asks "Save Image?" first (see openImage). */
    bool asksSaveImageBeforePicture();

    std::unique_ptr<ShareMenuParts> shareParts;
    std::unique_ptr<KwAdvertisementClass> advertisement;

    /** The open "Open Image / Open Project" or "Save Image / Save Project" choice, or null. */
    std::unique_ptr<KwPopoverComboBox> projectPopover;
};
