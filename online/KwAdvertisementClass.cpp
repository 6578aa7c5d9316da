/*
 * Presents one notification picture at a time. The center calls showNotification, which builds a
 * holder with the picture button and puts a modal call-out box around it. A click on the picture
 * and the box's own closing both end in closeBox followed by removeHolder. The existence of the
 * holder is the shared sign that a notification is up, and it blocks further checks and further
 * pop-ups.
 */
#include "online/KwAdvertisementClass.h"

#include "imaging/pixels/KwFloatRect.h"
#include "widgets/KwBoundsExpression.h"
#include "widgets/KwWorkspaceController.h"

namespace
{
    NotificationCenter::Settings withPath (NotificationCenter::Settings settings, const juce::String& path)
    {
        settings.notificationPath = path;
        return settings;
    }

    // Searches depth first: a child is compared before its own descendants, and the first match
    // wins. The starting component itself is not compared.
    juce::Component* findDescendantNamed (juce::Component& parent, const juce::String& name)
    {
        for (auto* child : parent.getChildren())
        {
            if (child->getName() == name)
                return child;
            if (auto* found = findDescendantNamed (*child, name))
                return found;
        }
        return nullptr;
    }
}

KwAdvertisementClass::KwAdvertisementClass (NotificationCenter::Settings settings)
    : KwAdvertisementClass (std::move (settings), "notify/WinOS.quorNotification")
{
}

KwAdvertisementClass::KwAdvertisementClass (NotificationCenter::Settings settings, const juce::String& path)
    : center (withPath (std::move (settings), path), [this] (QuorNotification& n) { showNotification (n); })
{
    // Mouse clicks pass through this component to whatever lies beneath it.
    setInterceptsMouseClicks (false, false);
}

KwAdvertisementClass::~KwAdvertisementClass()
{
    // The box was built on a reference to the holder, so it has to go first.
    closeBox();
    removeHolder();
}

void KwAdvertisementClass::checkForNotifications()
{
    if (holder == nullptr)
        center.checkForNotifications();
}

// The added 1 counts both edges: a fit that spans 512 by 256 gives a holder of 513 by 257.
juce::Rectangle<int> KwAdvertisementClass::holderSize (int pictureWidth, int pictureHeight)
{
    KwFloatRect fit (0.0f, 0.0f, (float) pictureWidth, (float) pictureHeight);
    fit.fitAspectInto (KwFloatRect (0.0f, 0.0f, 512.0f, 512.0f));
    return { (int) (fit.right - fit.left + 1.0f), (int) (fit.bottom - fit.top + 1.0f) };
}

void KwAdvertisementClass::showNotification (QuorNotification& notification)
{
    if (holder != nullptr || ! notification.hasPicture())
        return;

    auto* controller = KwWorkspaceController::getInstance();
    auto* parent = controller != nullptr ? &controller->getWorkspaceComponent() : getParentComponent();

    holder = std::make_unique<KwComponent>();
    const auto size = holderSize (notification.image.getWidth(), notification.image.getHeight());
    holder->setSize (size.getWidth(), size.getHeight());

    auto button = std::make_unique<KwImageButton> ("mainImageButton");
    button->setImages (false, false, true, notification.image, 1.0f, {}, notification.image, 1.0f, {},
                       notification.image, 1.0f, {}, 0.0f);
    button->addListener (this);
    pictureButton = holder->addOwnedChild (std::move (button));
    setBoundsExpression (*pictureButton, "0, 0, left + parent.width, top + parent.height");

    // Without a parent or a "productsButton" the target stays an empty rectangle at the origin.
    juce::Rectangle<int> target;
    if (parent != nullptr)
        if (auto* products = findDescendantNamed (*parent, "productsButton"))
            target = parent->getLocalArea (products, products->getLocalBounds());

    box = std::make_unique<KwCallOutBox> (*holder, target, parent, false);
    // Lets the box report its own closing to controlChanged.
    box->receiver = this;

    if (controller != nullptr)
        controller->beginModal (box.get(), false);
}

void KwAdvertisementClass::removeHolder()
{
    // Cleared together with its owner, so buttonClicked cannot match a button that is gone.
    pictureButton = nullptr;
    holder.reset();     // deletes the picture button with it
}

void KwAdvertisementClass::closeBox()
{
    if (box == nullptr)
        return;

    // The controller was given a bare pointer to the box, so the modal state ends before the box
    // is deleted.
    if (auto* controller = KwWorkspaceController::getInstance())
        controller->endModal (box.get());

    // Cut off first, so that nothing the box does while being destroyed comes back into
    // controlChanged.
    box->receiver = nullptr;
    box.reset();
}

void KwAdvertisementClass::dismissNotification()
{
    // The center is told before the view is torn down; closeBox does nothing if there is no box.
    center.dismissNotification();
    closeBox();
    removeHolder();
}

void KwAdvertisementClass::buttonClicked (juce::Button* button)
{
    if (button != nullptr && button == pictureButton)
    {
        center.pictureClicked();     // opens the page and marks the notification seen
        closeBox();
        removeHolder();
        return;
    }

    dismissNotification();
}

void KwAdvertisementClass::controlChanged (juce::Component* sender)
{
    if (sender != nullptr && sender == box.get())
    {
        // The box is telling us from inside its own close: delete it once that has returned.
        juce::Component::SafePointer<KwAdvertisementClass> safeThis (this);
        juce::MessageManager::callAsync ([safeThis]
        {
            // The component may have been deleted before this message runs; the pointer is then
            // null and nothing happens.
            if (auto* self = safeThis.getComponent())
                self->dismissNotification();
        });
    }
}
