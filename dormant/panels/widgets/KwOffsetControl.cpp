/*
 * Turns mouse positions into a knob position, and that position into the model's angle and
 * distance. The knob's top-left corner is the state everything else is derived from: moveKnobTo
 * places it, storeModel reads the angle and distance back from it, and update goes the other way,
 * from the model to the knob. Knob size and component size enter each conversion, so the picture
 * and the bounds must be set before a position is. A press may open a value bubble, drags refresh
 * its text in angle-only mode, and the release notifies the receiver and closes it.
 */
#include "dormant/panels/widgets/KwOffsetControl.h"

#include "dormant/panels/widgets/OffsetDialGeometry.h"

OffsetControlPopupDisplayComponent::OffsetControlPopupDisplayComponent (KwOffsetControl& dial)
    : owner (dial),
      bubbleFont (juce::Font::getDefaultSansSerifFontName(), "Bold", 15.0f)
{
    setAlwaysOnTop (true);
}

void OffsetControlPopupDisplayComponent::updatePosition (const juce::String& text)
{
    // The text must be stored before setPosition, which asks getContentSize for the bubble's size,
    // and that measures bubbleText.
    bubbleText = text;
    setPosition (&owner);
    repaint();
}

void OffsetControlPopupDisplayComponent::getContentSize (int& width, int& height)
{
    const auto size = OffsetDialGeometry::bubbleContentSize (bubbleFont.getStringWidthFloat (bubbleText),
                                                             bubbleFont.getHeight());
    width = size.x;
    height = size.y;
}

void OffsetControlPopupDisplayComponent::paintContent (juce::Graphics& g, int width, int height)
{
    g.setFont (bubbleFont);
    g.setColour (findColour (juce::TooltipWindow::textColourId, true));
    g.drawFittedText (bubbleText, 0, 0, width, height, juce::Justification::centred, 1, 0.7f);
}

void OffsetControlPopupDisplayComponent::timerCallback()
{
    owner.closeValuePopup();   // deletes this bubble: nothing of it is touched afterwards
}

//==============================================================================
KwOffsetControl::KwOffsetControl (const juce::String& name)
    : KwComponent (name)
{
}

KwOffsetControl::~KwOffsetControl()
{
    // The bubble lives in popupParent or on the desktop, not among this dial's own children, so
    // deleteOwnedChildren would miss it. It also holds a reference to the dial and must not
    // outlive it.
    closeValuePopup();
    deleteOwnedChildren();
}

void KwOffsetControl::setKnobImage (const juce::Image& picture, float scale)
{
    knobImage = picture;
    knobScale = scale;
    repaint();
}

float KwOffsetControl::getKnobSize() const noexcept
{
    return OffsetDialGeometry::knobSize (knobImage.isValid() ? (float) knobImage.getWidth() : 0.0f, knobScale);
}

float KwOffsetControl::getRadius() const noexcept
{
    return OffsetDialGeometry::radius ((float) getWidth(), getKnobSize());
}

juce::Point<float> KwOffsetControl::getKnobCentre() const noexcept
{
    return OffsetDialGeometry::knobCentre (knobX, knobY, getKnobSize());
}

float KwOffsetControl::getAngle() const noexcept
{
    return OffsetDialGeometry::angleOf (getKnobCentre(), OffsetDialGeometry::dialCentre ((float) getWidth(), (float) getHeight()));
}

float KwOffsetControl::getDistance() const noexcept
{
    return OffsetDialGeometry::distanceOf (getKnobCentre(), OffsetDialGeometry::dialCentre ((float) getWidth(), (float) getHeight()),
                                           getRadius());
}

void KwOffsetControl::setKnobCentre (juce::Point<float> point)
{
    const float k = getKnobSize();
    // Converts the centre to the stored top-left corner: with a knob of 20 pixels, a centre at
    // (50, 40) is kept as (40, 30).
    knobX = point.x - k / 2.0f;
    knobY = point.y - k / 2.0f;
    repaint();
}

void KwOffsetControl::setFromAngleAndDistance (float angle, float distance)
{
    // The halves are integer divisions: a width of 61 puts the centre at x = 30.
    const juce::Point<float> centre ((float) (getWidth() / 2), (float) (getHeight() / 2));
    setKnobCentre (OffsetDialGeometry::centreForAngle (centre, getRadius(), angle, distance, angleOnly));
    // Runs after the knob has moved, because showDegrees reads the angle from the knob's position.
    if (angleOnly)
        showDegrees();
}

void KwOffsetControl::update()
{
    // A missing model pointer counts as 0. The model is only read here, not written back.
    setFromAngleAndDistance (angleValue != nullptr ? *angleValue : 0.0f, distanceValue != nullptr ? *distanceValue : 0.0f);
    repaint();
}

void KwOffsetControl::closeValuePopup()
{
    // If the bubble's parent has already deleted it, the SafePointer yields null and the delete
    // does nothing.
    delete valuePopup.getComponent();
    valuePopup = nullptr;
}

void KwOffsetControl::moveKnobTo (juce::Point<float> pointer)
{
    const auto centre = OffsetDialGeometry::dialCentre ((float) getWidth(), (float) getHeight());
    // getAngle is evaluated before the knob moves, so placeKnobCentre is handed the previous
    // direction.
    setKnobCentre (OffsetDialGeometry::placeKnobCentre (pointer, centre, getRadius(), angleOnly, getAngle()));
}

void KwOffsetControl::storeModel()
{
    // The values come from the knob as placed, not from the raw pointer position, so the model
    // matches what is drawn. Either pointer may be null and is then skipped.
    if (angleValue != nullptr)
        *angleValue = getAngle();
    if (distanceValue != nullptr)
        *distanceValue = getDistance();
}

void KwOffsetControl::showDegrees()
{
    if (auto* popup = valuePopup.getComponent())
        popup->updatePosition (juce::String (OffsetDialGeometry::degreesOf (getAngle())));
}

void KwOffsetControl::mouseDown (const juce::MouseEvent& e)
{
    moveKnobTo (e.position);

    if (showValuePopup)
    {
        // A bubble still open from an earlier press has to go first, since valuePopup can track
        // just one.
        closeValuePopup();
        auto popup = std::make_unique<OffsetControlPopupDisplayComponent> (*this);
        // As a child the bubble is added hidden; on the desktop it is a temporary window that
        // takes no key presses. Its text comes with the next showDegrees.
        if (popupParent != nullptr)
            popupParent->addChildComponent (popup.get());
        else
            popup->addToDesktop (juce::ComponentPeer::windowIsTemporary | juce::ComponentPeer::windowIgnoresKeyPresses);
        popup->setVisible (true);
        // A SafePointer does not delete its target, so from here closeValuePopup is responsible
        // for the bubble.
        valuePopup = popup.release();
    }

    storeModel();
}

void KwOffsetControl::mouseDrag (const juce::MouseEvent& e)
{
    moveKnobTo (e.position);
    storeModel();
    if (angleOnly)
        showDegrees();
    repaint();
}

void KwOffsetControl::mouseUp (const juce::MouseEvent&)
{
    storeModel();
    // The receiver may delete this dial during controlChanged. The SafePointer then turns null,
    // and no member may be touched afterwards. The model is stored beforehand so that the receiver
    // finds the final values.
    juce::Component::SafePointer<KwOffsetControl> alive (this);
    if (changeReceiver != nullptr)
        changeReceiver->controlChanged (this);
    if (alive == nullptr)
        return;
    closeValuePopup();
    repaint();
}

void KwOffsetControl::paint (juce::Graphics& g)
{
    const float k = getKnobSize();
    g.setOpacity (1.0f);
    g.setColour (juce::Colour::fromFloatRGBA (0.7f, 0.7f, 0.7f, 1.0f));
    // Inset by half a knob so that the line runs through the knob's centre at full distance: width
    // 100 and knob 20 give a circle from 10 to 90, radius 40, as in getRadius.
    g.drawEllipse (k / 2.0f, k / 2.0f, (float) getWidth() - k, (float) getHeight() - k, 2.0f);

    if (knobImage.isValid())
        g.drawImage (knobImage, (int) knobX, (int) knobY, (int) k, (int) k,
                     0, 0, knobImage.getWidth(), knobImage.getHeight());
}
