#include "widgets/KwTransientDialog.h"

#include "widgets/KwTransientHint.h"
#include "widgets/KwWorkspaceController.h"

namespace
{
    /** The dialogs' keepers alive now. */
    juce::Array<KwTransientDialog*>& keepers()
    {
        static juce::Array<KwTransientDialog*> all;
        return all;
    }

    /** A window a dialog may belong to: on the screen, showing, and no pop-up (a menu, a tip). */
    bool canOwn (const juce::Component* window, const juce::Component& dialog)
    {
        if (window == nullptr || window == &dialog || ! window->isOnDesktop() || ! window->isShowing())
            return false;

        auto* peer = window->getPeer();
        return peer != nullptr && (peer->getStyleFlags() & juce::ComponentPeer::windowIsTemporary) == 0;
    }
}

KwTransientDialog::KwTransientDialog (juce::Component& dialogWindow)
    : dialog (dialogWindow)
{
    dialog.addComponentListener (this);
    juce::Desktop::getInstance().addFocusChangeListener (this);
    keepers().add (this);
}

KwTransientDialog::~KwTransientDialog()
{
    keepers().removeFirstMatchingValue (this);
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    dialog.removeComponentListener (this);
}

bool KwTransientDialog::isAbove (const juce::Component* window) const
{
    // The owner, its own owner when it is a dialog too, and so on down to the main window.
    auto* below = owner.getComponent();

    for (int steps = 0; below != nullptr && steps <= keepers().size(); ++steps)
    {
        if (below == window)
            return true;

        juce::Component* next = nullptr;

        for (auto* keeper : keepers())
            if (&keeper->dialog == below)
                next = keeper->getOwner();

        below = next;
    }

    return false;
}

juce::Component* KwTransientDialog::findOwner (const juce::Component& dialog)
{
    // The innermost modal component outside the dialog was there first: the dialog was opened
    // over it.
    auto& modal = *juce::ModalComponentManager::getInstance();

    for (int i = 0; i < modal.getNumModalComponents(); ++i)
        if (auto* component = modal.getModalComponent (i))
            if (auto* window = component->getTopLevelComponent(); canOwn (window, dialog))
                return window;

    if (auto* controller = KwWorkspaceController::getInstance())
        if (auto* window = controller->getMainWindowComponent(); canOwn (window, dialog))
            return window;

    auto* active = juce::TopLevelWindow::getActiveTopLevelWindow();
    return canOwn (active, dialog) ? active : nullptr;
}

void KwTransientDialog::markOwner()
{
    if (! dialog.isVisible() || ! dialog.isOnDesktop())
        return;

    if (owner == nullptr)
        owner = findOwner (dialog);

    auto* peer = dialog.getPeer();
    auto* ownerPeer = owner != nullptr ? owner->getPeer() : nullptr;

    if (peer == nullptr || ownerPeer == nullptr || peer->getNativeHandle() == markedWindow)
        return;

    if (KwTransientHint::set (peer->getNativeHandle(), ownerPeer->getNativeHandle()))
        markedWindow = peer->getNativeHandle();
}

void KwTransientDialog::placeOverOwner()
{
    juce::Component* over = owner.getComponent();

    if (over == nullptr)
        if (auto* controller = KwWorkspaceController::getInstance())
            if (auto* window = controller->getMainWindowComponent(); window != nullptr && window != &dialog && window->isOnDesktop())
                over = window;

    if (over == nullptr)
        return;

    const auto area = over->getScreenBounds();
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (area);
    auto placed = dialog.getBounds().withCentre (area.getCentre());

    if (display != nullptr)
        placed = placed.constrainedWithin (display->userArea.reduced (12));

    dialog.setBounds (placed);
}

void KwTransientDialog::paintBeforeShowing()
{
    // A window's first paint sends its bounds to the display again, as the window holds them at
    // that moment. Once shown, the window manager takes the window into a frame that stands at the
    // screen's corner until it is moved over the owner: bounds read in between, sent again by a
    // first paint that comes after them, left the dialog in that corner (on a loaded machine).
    // Painted now, before the window is shown, it sends the bounds it was given above.
    if (auto* peer = dialog.getPeer(); peer != nullptr && dialog.isOnDesktop())
        peer->performAnyPendingRepaintsNow();
}

void KwTransientDialog::componentVisibilityChanged (juce::Component&)
{
    // Called before the system window is shown: the window manager takes it in where it is put
    // and marked.
    if (dialog.isVisible())
    {
        if (dialog.isOnDesktop())
        {
            owner = findOwner (dialog);
            placeOverOwner();
        }

        markOwner();
        paintBeforeShowing();
        return;
    }

    // Shown again later, it may be over another window.
    owner = nullptr;
    lastFocused = nullptr;
    markedWindow = nullptr;
}

void KwTransientDialog::componentParentHierarchyChanged (juce::Component&)
{
    // A new system window (a changed title bar or style) carries no mark yet.
    markOwner();
}

void KwTransientDialog::globalFocusChanged (juce::Component* focused)
{
    if (focused == nullptr || ! dialog.isShowing())
        return;

    if (focused == &dialog || dialog.isParentOf (focused))
    {
        lastFocused = focused;
        return;
    }

    // Only the innermost dialog takes the keyboard back, and only from a window it stands above
    // (never from a menu, nor from a question opened over it and closing).
    auto* innermost = juce::Component::getCurrentlyModalComponent();

    if (innermost == nullptr || (innermost != &dialog && ! dialog.isParentOf (innermost))
        || ! isAbove (focused->getTopLevelComponent()))
        return;

    const juce::Component::SafePointer<juce::Component> previous (lastFocused);
    dialog.toFront (true);

    if (previous != nullptr && previous->isShowing())
        previous->grabKeyboardFocus();
}
