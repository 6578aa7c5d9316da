#pragma once

#include "widgets/KwComponent.h"
#include "widgets/KwControlChangedCallback.h"

class KwOffsetControl;

/** The value bubble of the offset dial: shows the dial's direction in whole degrees while the knob
    is dragged in angle-only mode. Its text is set with updatePosition; its timer, when someone
    starts it, closes the bubble through its dial.
*/
class OffsetControlPopupDisplayComponent : public juce::BubbleComponent,
                                           public juce::Timer
{
public:
    /** Always on top; empty text. */
    explicit OffsetControlPopupDisplayComponent (KwOffsetControl& owner);

    /** Stores text, points the bubble at the dial (in the bubble's parent, or on the screen when it
        has none) and repaints.
    */
    void updatePosition (const juce::String& text);

    const juce::String& getText() const noexcept { return bubbleText; }
    const juce::Font& getBubbleFont() const noexcept { return bubbleFont; }

    /** Width = the text's width in the bubble's font, rounded, + 18; height = font height x 1.6. */
    void getContentSize (int& width, int& height) override;

    /** The text centred on one line in the tooltip text colour, squeezed down to 0.7 if needed. */
    void paintContent (juce::Graphics& g, int width, int height) override;

    /** Closes the bubble: the dial forgets and deletes it. */
    void timerCallback() override;

private:
    KwOffsetControl& owner;
    juce::Font bubbleFont;
    juce::String bubbleText;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OffsetControlPopupDisplayComponent)
};

/** A round dial for an offset: a grey circle with a knob picture the user drags inside it.

    It writes two model floats: the direction of the knob's centre from the dial's centre in radians
    (0 right, pi / 2 down) and its distance as a fraction of the circle's radius. In angle-only mode
    the knob always sits on the circle and a bubble shows the direction in whole degrees (0 up,
    90 right) while the knob is dragged. The change receiver hears only at mouse release.

    The product that creates the dial sets its picture, model pointers, flags, receiver and bubble
    parent right after construction. Message thread only.
*/
class KwOffsetControl : public KwComponent,
                        public juce::SettableTooltipClient
{
public:
    explicit KwOffsetControl (const juce::String& name);
    ~KwOffsetControl() override;

    /** The knob picture, stored at twice its shown size; a null picture makes the knob a point. */
    void setKnobImage (const juce::Image& picture, float scale);

    float* distanceValue = nullptr;                      ///< model distance; not owned, may be null
    float* angleValue = nullptr;                         ///< model angle in radians; not owned, may be null
    bool angleOnly = false;                              ///< knob on the circle, degrees in the bubble
    KwControlChangedCallback* changeReceiver = nullptr;  ///< told at mouse release; not owned
    bool showValuePopup = false;                         ///< a press opens the value bubble
    juce::Component* popupParent = nullptr;              ///< the bubble's parent; null: the desktop

    /** The knob's side in pixels (0 without a picture). */
    float getKnobSize() const noexcept;
    /** The circle's radius R = (width - knob side) / 2, at least 0. */
    float getRadius() const noexcept;
    /** The knob's centre in the dial's coordinates. */
    juce::Point<float> getKnobCentre() const noexcept;

    /** The knob's direction from the dial's centre, in radians. */
    float getAngle() const noexcept;
    /** The knob's distance from the dial's centre divided by R (0 when R is 0). */
    float getDistance() const noexcept;

    /** Puts the knob's centre at point and repaints. */
    void setKnobCentre (juce::Point<float> point);

    /** Puts the knob at angle and distance (on the circle in angle-only mode); an open bubble then
        shows the degrees in angle-only mode.
    */
    void setFromAngleAndDistance (float angle, float distance);

    /** Re-reads the model angle and distance (without notification) and repaints. */
    void update() override;

    /** The open value bubble, or null. */
    OffsetControlPopupDisplayComponent* getValuePopup() const noexcept { return valuePopup.getComponent(); }
    /** Deletes the value bubble when one is open. */
    void closeValuePopup();

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override {}

private:
    void moveKnobTo (juce::Point<float> pointer);
    void storeModel();
    void showDegrees();

    float knobX = 0.0f, knobY = 0.0f;
    juce::Image knobImage;
    float knobScale = 1.0f;
    // Owned: deleted by closeValuePopup, unless a kit parent has deleted it already.
    juce::Component::SafePointer<OffsetControlPopupDisplayComponent> valuePopup;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KwOffsetControl)
};
