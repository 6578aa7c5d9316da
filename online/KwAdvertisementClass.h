#pragma once

#include "online/NotificationCenter.h"
#include "widgets/KwCallOutBox.h"
#include "widgets/KwComponent.h"
#include "widgets/KwImageButton.h"

#include <memory>

/** The notification pop-up: shows a notification's picture in a call-out box that points at the
    workspace's "productsButton"; a click on the picture opens the notification's page and marks
    it seen, and so does the box closing by itself.

    The checks, the seen list and the reminders are the NotificationCenter's; this component only
    presents. It sits in the workspace with no size of its own. The picture button is made on the
    message thread when the notification is handed over. Message thread only.
*/
class KwAdvertisementClass : public juce::Component,
                             public juce::Button::Listener,
                             public KwControlChangedCallback
{
public:
    explicit KwAdvertisementClass (NotificationCenter::Settings settings);
    ~KwAdvertisementClass() override;

    /** Starts a check (nothing while one runs or a notification is shown). */
    virtual void checkForNotifications();

    /** The notification file's address on the maker's server. */
    virtual juce::URL getNotificationUrl() const { return center.getNotificationUrl(); }

    /** Shows notification's picture, fitted into 512 x 512, in a modal call-out box. */
    virtual void showNotification (QuorNotification& notification);

    /** Marks the shown notification seen, removes the holder and closes the box. */
    virtual void dismissNotification();

    /** The picture's box size: the picture fitted into 512 x 512, edges counted inclusively. */
    static juce::Rectangle<int> holderSize (int pictureWidth, int pictureHeight);

    NotificationCenter& getCenter() noexcept { return center; }
    KwComponent* getHolder() const noexcept { return holder.get(); }
    KwCallOutBox* getBox() const noexcept { return box.get(); }
    juce::Button* getPictureButton() const noexcept { return pictureButton; }

    void buttonClicked (juce::Button* button) override;
    void controlChanged (juce::Component* sender) override;

protected:
    /** For variants that read their notifications from another path on the server. */
    KwAdvertisementClass (NotificationCenter::Settings settings, const juce::String& notificationPath);

private:
    void removeHolder();
    void closeBox();
    juce::Component* findProductsButton() const;

    NotificationCenter center;
    std::unique_ptr<KwComponent> holder;
    std::unique_ptr<KwCallOutBox> box;
    juce::Button* pictureButton = nullptr;   // child of holder

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KwAdvertisementClass)
};

/** The share menu's notification source: the notifications of "notify/v2/WinOS.quorNotification". */
class KwShareMenuAdvertisementClass : public KwAdvertisementClass
{
public:
    explicit KwShareMenuAdvertisementClass (NotificationCenter::Settings settings)
        : KwAdvertisementClass (std::move (settings), "notify/v2/WinOS.quorNotification") {}
};
