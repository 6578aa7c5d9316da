/*
 * Draws a button from three pictures side by side, choosing between a rest set and an active set
 * at each paint. Both sets are loaded together, and the enabled state is settled at loading time
 * rather than while painting, so a change of enablement has to load them again. The caption is a
 * child label and is not painted here.
 */
#include "widgets/KwThreeImageButton.h"

#include "imaging/embedded/ImageResourceRegistry.h"
#include "widgets/KwCaptionLabel.h"

KwThreeImageButton::KwThreeImageButton (const juce::String& name, const juce::String& captionText, bool alwaysActive)
    : juce::Button (name), alwaysActiveLook (alwaysActive), caption (captionText)
{
    loadImages();

    if (caption.isNotEmpty())
        captionLabel = addFillingCaption (*this, "label", caption);
}

KwThreeImageButton::~KwThreeImageButton() = default;

void KwThreeImageButton::loadImages()
{
    static const char* const normalNames[] = { "Button_Cyan_Left", "Button_Cyan_Center", "Button_Cyan_Right" };
    static const char* const activeNames[] = { "Button_Cyan_Left_Active", "Button_Cyan_Center_Active", "Button_Cyan_Right_Active" };

    const bool useActiveAtRest = alwaysActiveLook && isEnabled();
    for (int i = 0; i < 3; ++i)
    {
        activeSet[i] = getInterfaceImage (activeNames[i]);
        normal[i] = useActiveAtRest ? activeSet[i] : getInterfaceImage (normalNames[i]);
    }
}

void KwThreeImageButton::setActive (bool shouldBeActive)
{
    if (active != shouldBeActive)
    {
        active = shouldBeActive;
        repaint();
    }
}

void KwThreeImageButton::enablementChanged()
{
    loadImages();
    repaint();
}

void KwThreeImageButton::paintButton (juce::Graphics& g, bool isMouseOver, bool isButtonDown)
{
    const bool useActive = isButtonDown || active;
    // Full opacity when marked active or hovered without being pressed; at rest, or pressed but
    // not active, it is 0.9.
    g.setOpacity (active || (isMouseOver && ! isButtonDown) ? 1.0f : 0.9f);

    const auto& set = useActive ? activeSet : normal;
    const int w = getWidth(), h = getHeight();
    // The cap widths come from the rest set whichever set is drawn, so pressing does not shift the
    // joins.
    const int leftWidth = normal[0].getWidth() / 2;
    const int rightWidth = normal[2].getWidth() / 2;

    g.setImageResamplingQuality (juce::Graphics::mediumResamplingQuality);
    if (set[0].isValid())
        g.drawImage (set[0], 0, 0, leftWidth, h, 0, 0, set[0].getWidth(), set[0].getHeight());
    // With caps 12 wide and w 100, the left covers 0 to 6, the centre 6 to 94 and the right 94 to
    // 100.
    if (set[1].isValid())
        g.drawImage (set[1], leftWidth, 0, w - 12, h, 0, 0, set[1].getWidth(), set[1].getHeight());
    if (set[2].isValid())
        g.drawImage (set[2], w - rightWidth, 0, rightWidth, h, 0, 0, set[2].getWidth(), set[2].getHeight());
}
