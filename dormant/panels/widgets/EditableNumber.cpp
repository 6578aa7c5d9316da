/*
 * Switches a number box between a label and a text editor lying over it. openEditor copies the
 * label's text into the editor; Return or a lost focus leads to finishEditing, which copies it
 * back, parses and clamps the number and calls the callback. Whether the editor is visible is the
 * only record of an edit in progress, so the order of hiding and reporting matters.
 */
#include "dormant/panels/widgets/EditableNumber.h"

#include "widgets/KwBoundsExpression.h"

#include <limits>

namespace
{
    // The backdrops, the label and the editor all use these bounds and overlap exactly, so
    // visibility and child order decide what is seen.
    const char* const fillParent = "0, 0, left + parent.width, top + parent.height";

    std::unique_ptr<KwColorComponent> makeBackdrop (std::uint8_t red, std::uint8_t green, std::uint8_t blue)
    {
        auto backdrop = std::make_unique<KwColorComponent>();
        const std::uint8_t argb[4] { 255, red, green, blue };
        backdrop->setFillColour (argb);
        return backdrop;
    }
}

EditableNumber::EditableNumber (const juce::String& text, EditableNumberCallback& numberCallback)
    : KwComponent (juce::String()), callback (numberCallback), initialText (text)
{
    greyBackdrop = addOwnedChild (makeBackdrop (65, 65, 65));
    setBoundsExpression (*greyBackdrop, fillParent);

    whiteBackdrop = addOwnedChild (makeBackdrop (255, 255, 255), false);
    setBoundsExpression (*whiteBackdrop, fillParent);

    numberLabel = addOwnedChild (std::make_unique<KwLabel> (juce::String(), initialText));
    numberLabel->setFont (juce::Font (12.0f));
    numberLabel->setColour (juce::Label::textColourId, juce::Colours::white);
    numberLabel->setJustificationType (juce::Justification::centredRight);
    setBoundsExpression (*numberLabel, fillParent);
    // The label covers the whole box and would receive the mouse release itself, so the box
    // listens to it as well.
    numberLabel->addMouseListener (this, false);

    numberEditor = addOwnedChild (std::make_unique<juce::TextEditor> ("EditableNumberTextEditor"), false);
    numberEditor->setMultiLine (false);
    numberEditor->setBorder (juce::BorderSize<int> (0));
    numberEditor->setFont (juce::Font (12.0f));
    numberEditor->applyFontToAllText (juce::Font (12.0f));
    numberEditor->setSelectAllWhenFocused (true);
    numberEditor->setInputRestrictions (4, "0123456789+-");
    setBoundsExpression (*numberEditor, fillParent);
    numberEditor->addListener (this);
}

EditableNumber::~EditableNumber()
{
    // A focused editor reports its focus loss when it is deleted: not to a box half gone.
    numberEditor->removeListener (this);
    deleteOwnedChildren();
}

void EditableNumber::setRange (double newMinimum, double newMaximum)
{
    const auto toInt = [] (double v)
    {
        // Only NaN differs from itself. It becomes 0, as converting it to int would be undefined;
        // the limits below do the same job for values outside the int range.
        if (! (v == v))
            return 0;
        return (int) juce::jlimit ((double) std::numeric_limits<int>::min(), (double) std::numeric_limits<int>::max(), v);
    };
    minimum = toInt (newMinimum);
    maximum = toInt (newMaximum);
}

// Reads one sign at most and stops at the first character that is not a digit: "12-3" gives 12 and
// "+-5" gives 0.
int EditableNumber::parseNumber (const juce::String& text) noexcept
{
    auto p = text.getCharPointer();
    while (p.isWhitespace())
        ++p;

    bool negative = false;
    if (*p == '-' || *p == '+')
    {
        negative = *p == '-';
        ++p;
    }

    long long value = 0;
    while (p.isDigit())
    {
        // Capping at 2147483648 after each digit keeps long input from overflowing. The cap is one
        // above the largest int, so that the smallest int can still be reached after negation.
        value = juce::jmin (value * 10 + (long long) (*p - '0'), (long long) std::numeric_limits<int>::max() + 1);
        ++p;
    }
    if (negative)
        value = -value;
    return (int) juce::jlimit ((long long) std::numeric_limits<int>::min(), (long long) std::numeric_limits<int>::max(), value);
}

int EditableNumber::clampNumber (int value, int low, int high) noexcept
{
    // A float holds every integer exactly only up to 16777216; beyond that the result may be
    // rounded, as 16777217 becomes 16777216.
    const float v = (float) value;
    const float result = v < (float) low ? (float) low : juce::jmin (v, (float) high);
    // Both bounds are ints, so the float lies within the int range up to its rounding.
    return result >= 2147483520.0f ? std::numeric_limits<int>::max() : (int) result;
}

int EditableNumber::getValue()
{
    // Reads the editor even while it is closed; an empty text counts as 0 before clamping.
    return clampNumber (parseNumber (numberEditor->getText()), minimum, maximum);
}

void EditableNumber::openEditor()
{
    whiteBackdrop->setVisible (true);
    numberEditor->setText (numberLabel->getText(), true);
    // The editor must be visible before it asks for the focus, since a hidden component cannot
    // take it.
    numberEditor->setVisible (true);
    numberEditor->grabKeyboardFocus();
    numberEditor->selectAll();
}

void EditableNumber::mouseUp (const juce::MouseEvent&)
{
    openEditor();
}

void EditableNumber::finishEditing (bool returnPressed)
{
    const auto text = numberEditor->getText();
    // The label keeps the text as typed: with a maximum of 100, entering 250 shows 250 while the
    // callback is handed 100.
    numberLabel->setText (text, juce::dontSendNotification);
    // Hidden before the callback runs, so that a focus loss from here on finds the editor closed
    // and does not report the number twice.
    numberEditor->setVisible (false);

    const int value = getValue();
    // The callback may delete this box. The text and value are local copies, and the backdrop is
    // touched only if the box still exists.
    juce::Component::SafePointer<EditableNumber> alive (this);
    if (returnPressed)
        callback.numberEntered (text, value);
    else
        callback.numberEditingFinished (text, value);

    if (alive != nullptr)
        whiteBackdrop->setVisible (false);
}

void EditableNumber::textEditorReturnKeyPressed (juce::TextEditor&)
{
    finishEditing (true);
}

void EditableNumber::textEditorFocusLost (juce::TextEditor&)
{
    // Hiding the editor after Return also takes its focus away: that is not a second entry.
    if (numberEditor->isVisible())
        finishEditing (false);
}
