/*
 * Shows a modal call-out with width and height editors and reports the confirmed size to the gate.
 * An opening passes the gate and anchor checks, closes an earlier box, refills the kept content
 * component with new controls, then puts a new box around it. Apply parses both editors, and one
 * rejected value is enough to leave the box open. The box can end through Apply, a new opening,
 * destruction or its own dismissal, so callOut may already be null when any of these paths runs.
 */
#include "dormant/tools/addons/DocumentSizeAddon.h"

#include "widgets/KwBoundsExpression.h"
#include "widgets/KwCallOutBox.h"
#include "widgets/KwChildOwnership.h"
#include "widgets/KwComponent.h"
#include "widgets/KwLabel.h"
#include "widgets/KwThreeImageButton.h"
#include "widgets/KwWorkspaceController.h"

#include <cmath>

namespace
{
    constexpr int largestDimension = 9999;

    const juce::Font& controlFont()
    {
        static const juce::Font font (12.0f, juce::Font::plain);
        return font;
    }

    /** The value of text when it is an optional sign followed by digits and lies in 1 .. 9999;
        0 otherwise.
    */
    int parseDimension (const juce::String& text)
    {
        // A sign alone or an empty text gives 0, and so does any character that is not a digit.
        // For example "+12" gives 12, "-5" is read as 5 and then rejected by its sign, and "12+"
        // fails at the last character.
        auto p = text.getCharPointer();
        bool negative = false;

        if (*p == '+' || *p == '-')
            negative = (p.getAndAdvance() == '-');

        if (p.isEmpty())
            return 0;

        int value = 0;

        for (; ! p.isEmpty(); ++p)
        {
            if (! p.isDigit())
                return 0;

            value = value * 10 + (int) (*p - '0');

            // Leaving at the first value above 9999 also prevents overflow: the largest value ever
            // computed is 9999 * 10 + 9 = 99999, however long the text is.
            if (value > largestDimension)
                return 0;
        }

        return negative ? 0 : value;
    }

    /** A size value as a whole number (the editors hold four characters, so never "1500.0"). */
    juce::String dimensionText (float value)
    {
        if (! std::isfinite (value))
            return "0";

        // The clamp keeps the value inside the range of int before it is rounded; 1499.6 becomes
        // "1500".
        return juce::String (juce::roundToInt (juce::jlimit (-1.0e9f, 1.0e9f, value)));
    }

    std::unique_ptr<KwLabel> caption (const juce::String& text)
    {
        auto label = std::make_unique<KwLabel> (juce::String(), text);
        label->setColour (juce::Label::textColourId, juce::Colour (250, 250, 250));
        label->setFont (controlFont());
        label->setJustificationType (juce::Justification::centredLeft);
        return label;
    }

    std::unique_ptr<juce::TextEditor> sizeEditor (const juce::String& name, float value)
    {
        auto editor = std::make_unique<juce::TextEditor> (name);
        editor->setMultiLine (false, false);
        editor->setFont (controlFont());
        // The false argument sets the text without a change notification.
        editor->setText (dimensionText (value), false);
        editor->applyFontToAllText (controlFont());
        // The true argument hands the filter to the editor, which deletes it.
        editor->setInputFilter (new juce::TextEditor::LengthAndCharacterRestriction (4, "0123456789+-"), true);
        return editor;
    }
}

DocumentSizeAddon::DocumentSizeAddon() = default;

DocumentSizeAddon::~DocumentSizeAddon()
{
    // The box was built around the content component, so it has to go before the content does.
    closeCallOut();
    popOverContent.reset();
}

void DocumentSizeAddon::setAnchor (juce::Component* component, juce::Rectangle<int> area)
{
    anchorComponent = component;
    anchorArea = area;
}

bool DocumentSizeAddon::showSizePopOver()
{
    if (gate == nullptr || ! gate->maySizePopOverOpen (*this))
        return false;

    auto* anchor = anchorComponent.getComponent();

    if (anchor == nullptr)
        return false;

    // This must precede buildControls, which deletes the editors that a box still open would be
    // showing.
    closeCallOut();

    if (popOverContent == nullptr)
    {
        popOverContent = std::make_unique<KwComponent> ("DocumentSizeAddonPopOverComp");
        setBoundsExpression (*popOverContent, "0, 0, left + 230, top + 80");
    }

    buildControls();

    auto* controller = KwWorkspaceController::getInstance();
    auto* main = controller != nullptr ? controller->getMainWindowComponent() : nullptr;

    if (main == nullptr)
        main = anchor->getTopLevelComponent();

    // The anchor area is relative to the anchor, while the box needs it in the coordinates of the
    // component that will be its parent.
    const auto target = main->getLocalArea (anchor, anchorArea);
    callOut = std::make_unique<KwCallOutBox> (*popOverContent, target, main, false);

    // The box is deleted once its modal state has ended, whichever way it closed. The call comes
    // later from the framework, by which time this add-on, or the box, may be gone.
    auto* box = callOut.get();
    // The last comparison matters after a quick reopening: a late call for the earlier box must
    // not delete the new one that callOut holds by then.
    callOut->enterModalState (false, juce::ModalCallbackFunction::create (
        [self = juce::WeakReference<DocumentSizeAddon> (this),
         closed = juce::Component::SafePointer<KwCallOutBox> (box)] (int)
        {
            if (self != nullptr && closed != nullptr && self->callOut.get() == closed.getComponent())
                self->callOut.reset();
        }));

    if (controller != nullptr)
        controller->beginModal (box, false);

    // A component can take the keyboard focus only while it is showing, so this waits until the
    // box is up.
    widthEditor->grabKeyboardFocus();
    return true;
}

void DocumentSizeAddon::buildControls()
{
    auto& content = *popOverContent;
    // Until both editor pointers are assigned again below, they refer to deleted children and must
    // not be read.
    deleteChildrenLastFirst (content);

    setBoundsExpression (*content.addOwnedChild (caption ("Width : ")), "5, 5, left + 150, top + 22");

    widthEditor = content.addOwnedChild (sizeEditor ("DocumentSizeAddonWidthTextEditor", documentWidth));
    setBoundsExpression (*widthEditor, "55, 5, left + 50, top + 23");

    setBoundsExpression (*content.addOwnedChild (caption ("Height : ")), "115, 5, left + 150, top + 22");

    heightEditor = content.addOwnedChild (sizeEditor ("DocumentSizeAddonHeightTextEditor", documentHeight));
    setBoundsExpression (*heightEditor, "168, 5, left + 50, top + 23");

    auto* apply = content.addOwnedChild (std::make_unique<KwThreeImageButton> ("applyButton", "Apply", false));
    // In the 230 x 80 content this puts the button at x 128 to 220 and y 47 to 70, ten pixels from
    // the right and bottom edges.
    setBoundsExpression (*apply, "parent.width - 102, parent.height - 23 - 10, left + 92, top + 23");
    apply->addListener (this);
}

void DocumentSizeAddon::buttonClicked (juce::Button*)
{
    if (widthEditor == nullptr || heightEditor == nullptr)
        return;

    const int width = parseDimension (widthEditor->getText());
    const int height = parseDimension (heightEditor->getText());

    if (width == 0 || height == 0)
        return;

    if (callOut != nullptr)
        callOut->requestClose();

    // This stays the last statement because the gate may delete the add-on during the call; no
    // member may be used after it.
    if (gate != nullptr)
        gate->documentSizeChosen (*this, { width, height, 1.0f, 0 });
}

void DocumentSizeAddon::closeCallOut()
{
    if (callOut == nullptr)
        return;

    // Cleared before requestClose, so that this close is not reported to a receiver.
    callOut->receiver = nullptr;

    if (! callOut->isCloseRequested())
        callOut->requestClose();

    // The modal callback may still arrive after this; its SafePointer is null by then and it does
    // nothing.
    callOut.reset();
}
