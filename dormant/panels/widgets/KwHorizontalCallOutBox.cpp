/*
 * Places a call-out box beside its target and draws it as a bubble, or as a plain rounded box when
 * the arrow length is zero. Each change of target, border or arrow goes through updatePosition,
 * which stores the areas, computes the placement and moves the box. Painting and hit testing share
 * outline, so the clickable shape matches the drawn one.
 */
#include "dormant/panels/widgets/KwHorizontalCallOutBox.h"

KwHorizontalCallOutBox::KwHorizontalCallOutBox (juce::Component& boxContent, juce::Rectangle<int> target, juce::Component* parent)
    : KwCallOutBox (boxContent, target, parent, false), shownContent (boxContent)
{
    // Placement waits until here because a virtual call from the base constructor would not reach
    // this class.
    pointAt (target);
}

KwHorizontalCallOutBox::~KwHorizontalCallOutBox() = default;

void KwHorizontalCallOutBox::setBorderAndArrow (int newBorder, float newArrowLength)
{
    border = juce::jmax (0, newBorder);
    arrowLength = juce::jmax (0.0f, newArrowLength);
    updatePosition (targetArea, availableArea);
}

void KwHorizontalCallOutBox::pointAt (juce::Rectangle<int> target)
{
    juce::Rectangle<int> available;
    if (auto* parent = getParentComponent())
        available = parent->getLocalBounds();
    updatePosition (target, available);
}

void KwHorizontalCallOutBox::updatePosition (juce::Rectangle<int> target, juce::Rectangle<int> available)
{
    targetArea = target;
    availableArea = available;
    placement = placeHorizontalCallOut ({ shownContent.getWidth(), shownContent.getHeight() }, border, arrowLength,
                                        target, available);
    setBounds (placement.bounds);
    // Called explicitly because setBounds skips it when the size is unchanged.
    resized();
    repaint();
}

void KwHorizontalCallOutBox::resized()
{
    shownContent.setTopLeftPosition (border, border);
}

juce::Path KwHorizontalCallOutBox::outline() const
{
    const auto whole = getLocalBounds().toFloat();
    juce::Path path;
    if (arrowLength <= 0.0f)
    {
        // The 1-pixel inset keeps the 2-pixel stroke inside the component.
        path.addRoundedRectangle (whole.reduced (1.0f), 9.0f);
        return path;
    }
    // The inset is capped by the border so the body still covers the content: border 10 with arrow
    // 16 gives 10.
    const auto body = whole.reduced (juce::jmin (arrowLength, (float) border));
    const auto tip = (placement.targetPoint - getPosition()).toFloat();
    path.addBubble (body, whole, tip, 9.0f, arrowLength * 1.5f);
    return path;
}

void KwHorizontalCallOutBox::paint (juce::Graphics& g)
{
    const auto path = outline();
    g.setColour (juce::Colour::greyLevel (0.23f).withAlpha (fillOpacity));
    g.fillPath (path);
    g.setColour (juce::Colours::white.withAlpha (0.8f));
    g.strokePath (path, juce::PathStrokeType (2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

bool KwHorizontalCallOutBox::hitTest (int x, int y)
{
    return outline().contains ((float) x, (float) y);
}
