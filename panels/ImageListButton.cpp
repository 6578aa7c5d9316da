/*
 * Shows an enlarged copy of a thumbnail's picture in a call-out box while the pointer is over it.
 * Entering builds the preview and then the box that points at the thumbnail; leaving, releasing
 * the mouse, a 10-second timer or destruction takes both down again through dismissHover(). A
 * process-wide pointer names the thumbnail whose preview is up, so that the next one entered can
 * close it first.
 */
#include "panels/ImageListButton.h"

#include "widgets/KwBoundsExpression.h"
#include "widgets/KwImageComponent.h"
#include "widgets/KwWorkspaceController.h"

namespace
{
    // Returned by reference so that callers can reassign it. It owns nothing, and the thumbnail's
    // destructor clears it through dismissHover(), so it does not outlive its target.
    ImageListButton*& currentHoverOwner()
    {
        static ImageListButton* owner = nullptr;
        return owner;
    }
}

ImageListButtonHoverOverComponent::ImageListButtonHoverOverComponent (ImageListButton& b) : button (b)
{
    setName ("hoverOverComponent");
    const std::uint8_t argb[] = { 255, 52, 52, 52 };
    setFillColour (argb);
    setInterceptsMouseClicks (false, false);
    setSize (300, 300);

    auto picture = std::make_unique<KwImageComponent> (juce::String());
    picture->setImage (button.getNormalImage(), juce::RectanglePlacement::stretchToFit);
    picture->setInterceptsMouseClicks (false, false);
    auto* view = addOwnedChild (std::move (picture));
    setBoundsExpression (*view, "0, 0, parent.width, parent.height");
}

ImageListButtonHoverOverComponent::~ImageListButtonHoverOverComponent()
{
    deleteOwnedChildren();
}

ImageListButton::ImageListButton (const juce::String& name) : juce::ImageButton (name) {}

ImageListButton::~ImageListButton()
{
    stopTimer (1);
    dismissHover();
}

KwCallOutBox* ImageListButton::getCurrentHoverBox() noexcept
{
    auto* owner = currentHoverOwner();
    return owner != nullptr ? owner->box.get() : nullptr;
}

void ImageListButton::dismissHover()
{
    if (currentHoverOwner() == this)
        currentHoverOwner() = nullptr;

    box.reset();     // the box only borrows the preview
    hover.reset();
}

void ImageListButton::mouseEnter (const juce::MouseEvent& e)
{
    juce::ImageButton::mouseEnter (e);

    if (auto* other = currentHoverOwner(); other != nullptr && other != this)
    {
        other->stopTimer (1);
        other->dismissHover();
    }

    auto* controller = KwWorkspaceController::getInstance();
    auto* main = controller != nullptr ? &controller->getWorkspaceComponent() : getTopLevelComponent();
    if (main == nullptr)
        return;

    if (hover == nullptr)
        hover = std::make_unique<ImageListButtonHoverOverComponent> (*this);

    // The old box has to go before the new one is made, since both would borrow the same preview
    // component.
    box.reset();
    box = std::make_unique<KwCallOutBox> (*hover, main->getLocalArea (this, getLocalBounds()), main, false);
    currentHoverOwner() = this;
    startTimer (1, 10000);
}

void ImageListButton::mouseExit (const juce::MouseEvent& e)
{
    stopTimer (1);
    dismissHover();
    juce::ImageButton::mouseExit (e);
}

void ImageListButton::mouseUp (const juce::MouseEvent& e)
{
    stopTimer (1);
    dismissHover();
    // Last, because the base class can run click listeners from here; the preview is already gone
    // by then.
    juce::ImageButton::mouseUp (e);
}

void ImageListButton::timerCallback (int timerID)
{
    stopTimer (timerID);
    dismissHover();
}
