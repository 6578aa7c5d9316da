/*
 * Draws small badges and bars straight from packed colour values, and implements the plain holders
 * and the captioned combo box row. The stored colour is decoded inside paint, so a value given to
 * a setter shows at the next repaint. The badge separates fitting its text from drawing it: a
 * static function lays the glyphs out for a given size and paint only draws the result. Child
 * pointers kept here do not own anything, and the destructors release the children through
 * deleteOwnedChildren.
 */
#include "dormant/panels/widgets/KwSmallDisplayComponents.h"

#include "widgets/KwBoundsExpression.h"
#include "widgets/KwLabelSlider.h"

juce::Colour colourFromPacked (std::uint32_t packed) noexcept
{
    // juce::Colour takes red, green, blue and then alpha, so the lowest byte is passed last. For
    // example, 0xff0000ff splits into alpha 0xff, red 0, green 0 and blue 0xff, an opaque blue.
    return juce::Colour ((juce::uint8) (packed >> 8), (juce::uint8) (packed >> 16), (juce::uint8) (packed >> 24),
                         (juce::uint8) packed);
}

//==============================================================================
ScColorVerticalBar::ScColorVerticalBar (const juce::String& name, std::uint32_t packed)
    : KwComponent (name), packedColour (packed)
{
}

ScColorVerticalBar::~ScColorVerticalBar()
{
    deleteOwnedChildren();
}

void ScColorVerticalBar::paint (juce::Graphics& g)
{
    g.setColour (colourFromPacked (packedColour));
    g.fillRect (0, 0, 1, getHeight());
}

//==============================================================================
KwNotificationCircleComponent::KwNotificationCircleComponent (const juce::String& name, std::uint32_t packed)
    : KwComponent (name), packedColour (packed)
{
}

KwNotificationCircleComponent::~KwNotificationCircleComponent()
{
    deleteOwnedChildren();
}

juce::GlyphArrangement KwNotificationCircleComponent::layoutText (float width, float height, int* layoutCount)
{
    const float boxWidth = width * 0.9f, boxHeight = height * 0.9f;
    int layouts = 0;
    juce::GlyphArrangement glyphs;

    // The text can be no taller than the box, so the fit starts there instead of at a huge size.
    for (float fontHeight = boxHeight;; fontHeight *= 0.95f)
    {
        // addJustifiedText appends, so without the clear each attempt would be measured together
        // with the larger ones before it.
        glyphs.clear();
        glyphs.addJustifiedText (juce::Font (fontHeight), "13+", 0.0f, 0.0f, boxWidth,
                                 juce::Justification::horizontallyCentred, 0.65f);
        ++layouts;
        const auto bounds = glyphs.getBoundingBox (0, -1, true);
        // A height of 7 or below ends the loop even when the text still does not fit, so it
        // terminates for tiny sizes too. In a 20 x 20 component the box is 18 high, the heights
        // tried are 18, 17.1, 16.2 and so on, and the text must measure below 17.1 both ways.
        if ((bounds.getWidth() < boxWidth * 0.95f && bounds.getHeight() < boxHeight * 0.95f) || fontHeight <= 7.0f)
            break;
    }

    // addJustifiedText puts the first baseline at y; move the top of the text to the box's top.
    const auto bounds = glyphs.getBoundingBox (0, -1, true);
    // Half of the 10 % margin goes on the left; the text is already centred across the box.
    glyphs.moveRangeOfGlyphs (0, -1, width * 0.05f, height * 0.05f - bounds.getY());
    if (layoutCount != nullptr)
        *layoutCount = layouts;
    return glyphs;
}

void KwNotificationCircleComponent::paint (juce::Graphics& g)
{
    g.fillAll (colourFromPacked (packedColour));
    g.setColour (juce::Colours::red);
    g.fillEllipse (0.0f, 0.0f, (float) getWidth(), (float) getHeight());
    // With no area there is no box to fit the text into.
    if (getWidth() <= 0 || getHeight() <= 0)
        return;
    g.setColour (juce::Colours::white);
    layoutText ((float) getWidth(), (float) getHeight()).draw (g);
}

//==============================================================================
KwUIComponent::KwUIComponent (const juce::String& name)
    : KwComponent (name)
{
}

KwUIComponent::~KwUIComponent()
{
    deleteOwnedChildren();
}

void KwUIComponent::update()
{
    const auto children = getChildren();
    // The loop walks a copy of the child list, so a child added during an update is not visited in
    // this pass. Children that fail the cast are skipped.
    for (int i = children.size(); --i >= 0;)
        if (auto* updatable = dynamic_cast<KwUpdateComponent*> (children[i]))
            updatable->update();
}

//==============================================================================
KwToolHoldingComponent::KwToolHoldingComponent (const juce::String& name)
    : KwComponent (name)
{
}

KwToolHoldingComponent::~KwToolHoldingComponent()
{
    deleteOwnedChildren();
}

//==============================================================================
KwLabelComboBox::KwLabelComboBox (const juce::String& name, const juce::String& caption)
    : KwComponent (name)
{
    auto* label = addOwnedChild (std::make_unique<juce::Label> ("KwLabelComboBoxLabel", caption));
    styleRowCaption (*label);
    label->setBounds (0, 0, 80, 23);

    comboBox = addOwnedChild (std::make_unique<juce::ComboBox> (name));
    // The box starts 5 pixels after the caption and ends at the row's right edge: in a row 300
    // wide it runs from 85 to 300.
    setBoundsExpression (*comboBox, "85, 0, left + parent.width - 85, top + 23");
    comboBox->addListener (this);
}

KwLabelComboBox::~KwLabelComboBox()
{
    deleteOwnedChildren();
}

void KwLabelComboBox::addItem (const juce::String& text, int id)
{
    // juce::ComboBox reserves id 0 for "nothing selected", so an item with that id could not be
    // told from no selection.
    if (text.isNotEmpty() && id != 0)
        comboBox->addItem (text, id);
}

void KwLabelComboBox::setSelectedId (int id)
{
    // The notification is asynchronous: comboBoxChanged runs from the message loop after this call
    // has returned.
    comboBox->setSelectedId (id, juce::sendNotificationAsync);
}

int KwLabelComboBox::getSelectedId() const
{
    return comboBox->getSelectedId();
}

void KwLabelComboBox::comboBoxChanged (juce::ComboBox* box)
{
    if (listener != nullptr)
        listener->comboBoxChanged (box);
}
