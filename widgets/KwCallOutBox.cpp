/*
 * Shows borrowed content in a bubble whose arrow points at a target, and runs its closing. pointAt
 * sizes the box from the content and stores the placement, which bubbleOutline turns into the
 * shape used by both paint and hitTest. Escape, an accepted outside click and hiding all lead to
 * requestClose, whose closeRequested flag keeps the hiding it causes from starting a second close.
 * The content needs its size before construction.
 */
#include "widgets/KwCallOutBox.h"

#include "widgets/KwWorkspaceController.h"


KwCallOutBox::KwCallOutBox (juce::Component& boxContent, juce::Rectangle<int> targetArea,
                            juce::Component* parent, bool onlyVertical)
    : content (boxContent), verticalOnly (onlyVertical)
{
    setWantsKeyboardFocus (true);
    addAndMakeVisible (content);
    if (parent != nullptr)
        parent->addAndMakeVisible (this);
    else
        setVisible (true);
    // Comes after the box has joined its parent, because pointAt reads the parent's bounds as the
    // limit.
    pointAt (targetArea);
}

KwCallOutBox::~KwCallOutBox()
{
    removeChildComponent (&content);
}

void KwCallOutBox::pointAt (juce::Rectangle<int> targetArea)
{
    // The border counts on both sides: content of 200 x 100 gives a box of 240 x 140. A later
    // change of the content's size needs another pointAt. Without a parent, available stays empty,
    // which place takes as no limit.
    const juce::Point<int> boxSize (content.getWidth() + 2 * borderSize, content.getHeight() + 2 * borderSize);
    juce::Rectangle<int> available;
    if (auto* parent = getParentComponent())
        available = parent->getLocalBounds();
    placement = KwCallOutPlacement::place (boxSize, targetArea, available, verticalOnly);
    setBounds (placement.bounds);
    repaint();
}

void KwCallOutBox::resized()
{
    content.setTopLeftPosition (borderSize, borderSize);
}

juce::Path KwCallOutBox::bubbleOutline() const
{
    // The body is inset by 16 - 2 = 14 pixels and the content by 20, which leaves 6 pixels of grey
    // round the content.
    const auto body = getLocalBounds().toFloat().reduced ((float) arrowSize - 2.0f);
    // The tip is stored in parent coordinates: with the box at (100, 50), a tip of (220, 50)
    // becomes (120, 0) here.
    const auto tip = (placement.tip - getPosition()).toFloat();
    juce::Path path;
    path.addBubble (body, getLocalBounds().toFloat(), tip, 9.0f, (float) arrowSize * 1.5f);
    return path;
}

void KwCallOutBox::paint (juce::Graphics& g)
{
    const auto outline = bubbleOutline();
    g.setColour (juce::Colour::greyLevel (0.23f).withAlpha (fillOpacity));
    g.fillPath (outline);
    g.setColour (juce::Colours::white.withAlpha (0.8f));
    g.strokePath (outline, juce::PathStrokeType (2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

bool KwCallOutBox::hitTest (int x, int y)
{
    return bubbleOutline().contains ((float) x, (float) y);
}

bool KwCallOutBox::keyPressed (const juce::KeyPress& key)
{
    if (key.getKeyCode() != juce::KeyPress::escapeKey)
        return false;
    requestClose();
    return true;
}

bool KwCallOutBox::canModalEventBeSentToComponent (const juce::Component* target)
{
    if (! allowCanvasEvents || target == nullptr)
        return false;
    auto* controller = KwWorkspaceController::getInstance();
    auto* canvas = controller != nullptr ? controller->getCanvasComponent() : nullptr;
    return canvas != nullptr && (target == canvas || canvas->isParentOf (target));
}

void KwCallOutBox::inputAttemptWhenModal()
{
    // Closed from a posted message: closed here, the box would leave the modal state while the
    // framework still handles the click, which then reaches the component it hit (a canvas tool
    // would start a stroke or a new crease). The receiver may also delete the box.
    if (! closesOnClickOutside || closeRequested)
        return;
    // The SafePointer turns null if the box is deleted before the message runs. The flag is tested
    // again because Escape or an earlier queued click may have closed the box meanwhile.
    juce::MessageManager::callAsync ([box = juce::Component::SafePointer<KwCallOutBox> (this)]
    {
        if (box != nullptr && ! box->closeRequested)
            box->requestClose();
    });
}

void KwCallOutBox::visibilityChanged()
{
    if (! isVisible() && ! closeRequested)
        requestClose();
}

void KwCallOutBox::requestClose()
{
    // Must be set before setVisible below, which calls visibilityChanged at once. During shutdown
    // only this flag changes: the box stays as it is and the receiver is not told.
    closeRequested = true;
    auto* controller = KwWorkspaceController::getInstance();
    if (controller != nullptr && controller->isShuttingDown())
        return;

    if (controller != nullptr)
        controller->endModal (this);
    else if (isCurrentlyModal (false))
        exitModalState (0);

    setVisible (false);

    // The receiver may delete the box: nothing of it is touched after this call.
    if (auto* toTell = std::exchange (receiver, nullptr))
        toTell->controlChanged (this);
}
