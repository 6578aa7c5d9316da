/*
 * Shows a busy box made of a picture, a line of text and a wheel turned by a timer. The container
 * builds its children once and forwards its calls to them through raw pointers, which hold until
 * its destructor deletes the children. The wheel turns by changing its component transform at each
 * tick, so the same frame is drawn whatever the angle.
 */
#include "widgets/KwActivityContainer.h"

#include "imaging/embedded/ImageResourceRegistry.h"

namespace
{
    constexpr int boxWidth = 236;
    constexpr int boxHeight = 169;

    // Drawn only while the embedded pictures are missing (a build without the interface pictures).
    void drawFallbackWheel (juce::Graphics& g, juce::Rectangle<float> area, bool bright)
    {
        const auto centre = area.getCentre();
        const float outer = juce::jmin (area.getWidth(), area.getHeight()) * 0.45f;

        for (int i = 0; i < 16; ++i)
        {
            const float angle = (float) i * 0.3926991f;
            // The dim wheel fades from 0.15 at spoke 0 to 1.0 at spoke 15, which makes its turning
            // visible; the bright one has equal spokes, as it stands still.
            const float alpha = bright ? 1.0f : 0.15f + 0.85f * (float) i / 15.0f;
            juce::Line<float> spoke (centre.getPointOnCircumference (outer * 0.5f, angle),
                                     centre.getPointOnCircumference (outer, angle));
            g.setColour (juce::Colours::white.withAlpha (alpha));
            g.drawLine (spoke, outer * 0.12f);
        }
    }
}

//==============================================================================
ActivityIndicator::ActivityIndicator()
    : normalFrame (getInterfaceImage ("Activity_Indicator")),
      alternateFrame (getInterfaceImage ("Activity_Indicator_Still"))
{
    setInterceptsMouseClicks (false, false);
}

ActivityIndicator::~ActivityIndicator()
{
    stopTimer();
}

void ActivityIndicator::start()
{
    // The transform is left alone here, so a wheel stopped at an angle jumps back to 0 at the
    // first tick, not at once.
    step = 0;
    startTimer (50);
}

void ActivityIndicator::stop()
{
    stopTimer();
}

void ActivityIndicator::setShowAlternate (bool shouldShowAlternate)
{
    // Neither the timer nor the transform is touched: the alternate frame appears at the last
    // angle, and a running wheel resumes from the same step when switched back.
    showAlternate = shouldShowAlternate;
    repaint();
}

void ActivityIndicator::paint (juce::Graphics& g)
{
    const auto& frame = showAlternate ? alternateFrame : normalFrame;
    const auto area = getLocalBounds().toFloat();

    if (frame.isValid())
        g.drawImage (frame, area, juce::RectanglePlacement::stretchToFit);
    else
        drawFallbackWheel (g, area, showAlternate);
}

void ActivityIndicator::timerCallback()
{
    if (showAlternate)
        return;

    // A component transform acts in the parent's coordinates, so the centre includes the position:
    // bounds 65, 15, 100, 100 give (115, 65). Each tick sets an absolute angle from step, so
    // rounding does not build up; step 4 is a quarter turn.
    const float cx = (float) getX() + (float) getWidth() / 2.0f;
    const float cy = (float) getY() + (float) getHeight() / 2.0f;
    setTransform (juce::AffineTransform::translation (-cx, -cy)
                      .rotated ((float) step * 0.3926991f)
                      .translated (cx, cy));

    // Sixteen steps make a full turn, 0.8 seconds at 50 ms each.
    if (++step == 16)
        step = 0;
}

//==============================================================================
KwActivityContainer::KwActivityContainer()
    : KwComponent (juce::String())
{
    // The size must be set before the background takes its bounds from it.
    setSize (boxWidth, boxHeight);

    auto box = std::make_unique<juce::ImageComponent>();
    box->setImage (getInterfaceImage ("activity-window"), juce::RectanglePlacement::stretchToFit);
    box->setInterceptsMouseClicks (false, false);
    box->setBounds (getLocalBounds());
    background = addOwnedChild (std::move (box));

    auto label = std::make_unique<juce::Label> ("KwActivityContainerTitleLabel", juce::String());
    label->setColour (juce::Label::textColourId, juce::Colour (250, 250, 250));
    label->setJustificationType (juce::Justification::centred);
    label->setSize (300, 23);
    // Centred at (118, 135). The label is 300 wide in a box of 236, so it reaches 32 pixels past
    // each side and long text is cut by the box.
    label->setCentrePosition (juce::roundToInt (boxWidth * 0.5f), juce::roundToInt (boxHeight * 0.8f));
    titleLabel = addOwnedChild (std::move (label));

    auto wheel = std::make_unique<ActivityIndicator>();
    wheel->setBounds (65, 15, 100, 100);
    indicator = addOwnedChild (std::move (wheel));
}

KwActivityContainer::~KwActivityContainer()
{
    deleteOwnedChildren();
}

void KwActivityContainer::setText (const juce::String& text)
{
    titleLabel->setText (text, juce::sendNotification);
}

juce::String KwActivityContainer::getText() const
{
    return titleLabel->getText();
}

void KwActivityContainer::startSpinning()
{
    indicator->start();
}

void KwActivityContainer::stopSpinning()
{
    indicator->stop();
}

void KwActivityContainer::setShowAlternate (bool shouldShowAlternate)
{
    indicator->setShowAlternate (shouldShowAlternate);
}

void KwActivityContainer::paint (juce::Graphics& g)
{
    // The background picture covers this; it shows only while the picture is missing.
    if (! getInterfaceImage ("activity-window").isValid())
    {
        g.setColour (juce::Colour (51, 51, 51).withAlpha (0.92f));
        g.fillRoundedRectangle (getLocalBounds().toFloat().reduced (2.0f), 10.0f);
        g.setColour (juce::Colour (120, 120, 120));
        // Half a pixel further in than the fill, so the 1-pixel line lies wholly on it.
        g.drawRoundedRectangle (getLocalBounds().toFloat().reduced (2.5f), 10.0f, 1.0f);
    }
}
