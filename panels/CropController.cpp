/*
 * Builds the crop panel and carries its choices between the aspect control, the crop frame and the
 * receiver. createControls makes the child components; a segment choice then travels through
 * AspectListener to the frame, which holds the aspect mode and crop fractions that getCropState
 * reads back. Apply reaches the receiver directly, after an optional question, while Escape takes
 * the panel off its parent and reports through a posted message. Both arrive as controlChanged
 * with the apply button, so the button's name marks a cancel.
 */
#include "panels/CropController.h"

#include "imaging/embedded/ImageResourceRegistry.h"
#include "panels/CropInsideComponent.h"
#include "widgets/KwBoundsExpression.h"
#include "widgets/KwColorComponent.h"
#include "widgets/KwQuestionBox.h"
#include "widgets/SegmentController.h"

/** Carries Escape to the message loop, so that the panel is out of its call-out box before the
    receiver reacts. A panel deleted meanwhile is not reported.
*/
class CropController::CancelCropDialogMessage : public juce::CallbackMessage
{
public:
    CancelCropDialogMessage (KwControlChangedCallback* r, CropController& c) : receiver (r), controller (&c) {}

    void messageCallback() override
    {
        auto* panel = controller.getComponent();

        // The panel may have been deleted, or given another receiver, between posting and
        // delivery. Comparing the stored pointer with the panel's present one keeps the call from
        // going to a receiver the panel has since dropped.
        if (panel == nullptr || panel->applyButton == nullptr || receiver == nullptr || panel->receiver != receiver)
            return;

        // The name must change before the call, because the receiver gets the same button for
        // Apply and for Escape.
        panel->applyButton->setName (cancelName);
        receiver->controlChanged (panel->applyButton);
    }

private:
    KwControlChangedCallback* receiver;
    juce::Component::SafePointer<CropController> controller;
};

// Passes segment choices on to the panel. It holds a plain reference, so it must not outlive the
// panel that owns it.
struct CropController::AspectListener : public SegmentControllerCallback
{
    explicit AspectListener (CropController& c) : owner (c) {}
    void segmentSelected (int index, juce::Component* row) override { owner.segmentSelected (index, row); }
    CropController& owner;
};

CropController::CropController() : aspectListener (std::make_unique<AspectListener> (*this)) {}

CropController::~CropController()
{
    // The children go while the members still exist: the aspect control holds a raw pointer to
    // aspectListener, which is destroyed only after this body has run.
    deleteOwnedChildren();
}

void CropController::createControls()
{
    auto* background = addOwnedChild (std::make_unique<ColorComponent>());
    background->colour = juce::Colour (32, 32, 32);
    background->setOpaque (true);
    setBoundsExpression (*background, "0, 0, left + parent.width, top+parent.height");

    auto* titleBand = addOwnedChild (std::make_unique<KwColorComponent>());
    const std::uint8_t bandColour[4] { 255, 72, 72, 72 };
    titleBand->setFillColour (bandColour);
    setBoundsExpression (*titleBand, "0, 0, left + parent.width, top + 26");

    auto* title = addOwnedChild (std::make_unique<juce::Label> ("presetEffectTitleLabel", "Crop"));
    title->setColour (juce::Label::textColourId, juce::Colour (250, 250, 250));
    title->setFont (juce::Font (14.0f));
    title->setJustificationType (juce::Justification::centred);
    // The size comes before the expression, which centres the label by its own width: in a panel
    // 400 wide, left is 200 - 95 = 105 and right is 295.
    title->setSize (190, 20);
    setBoundsExpression (*title, "(parent.width / 2) - (width / 2), 3, left + 190, top + 23");

    applyButton = addOwnedChild (std::make_unique<juce::ImageButton> ("applyButton"));
    const auto up = getInterfaceImage ("butn_iphone-dialog");
    const auto down = getInterfaceImage ("butn_iphone-dialog-down");
    applyButton->setImages (false, true, true, up, 1.0f, {}, up, 1.0f, {}, down, 1.0f, {});
    applyButton->setSize (92, 31);
    setBoundsExpression (*applyButton, "(parent.width / 2) - (width / 2), parent.height - 31 - 10 + 1, left + 92, top + 31");
    applyButton->addListener (this);

    applyCaption = std::make_unique<juce::Label> ("cancelImageListLabel", "Apply");
    applyCaption->setFont (juce::Font (12.0f));
    applyCaption->setColour (juce::Label::textColourId, juce::Colour (250, 250, 250));
    applyCaption->setJustificationType (juce::Justification::centred);
    // The caption lies over the button and, at 190 against 92, is wider than it. If it took mouse
    // clicks, they would not reach the button beneath.
    applyCaption->setInterceptsMouseClicks (false, false);
    applyCaption->setSize (190, 23);
    applyButton->addAndMakeVisible (*applyCaption);
    applyCaption->setCentrePosition (applyButton->getLocalBounds().getCentre());

    aspectControl = addOwnedChild (std::make_unique<KwScrollingSegmentController>());
    aspectControl->segmentWidth = 100;
    aspectControl->callback = aspectListener.get();
    // The order of the titles sets the mode numbers: 0 is Custom and 1 is Square, the same numbers
    // that setCropState and the frame use.
    aspectControl->titles.add ("Custom");
    aspectControl->titles.add ("Square");
    setBoundsExpression (*aspectControl, "0, parent.height - 76, left + parent.width, top + 27");
    aspectControl->buildButtons();
    aspectControl->setEnabled (true);

    frame = addOwnedChild (std::make_unique<CropInsideComponent>());
    // The subtracted heights leave room for the controls below. In a 400 by 500 panel the frame
    // spans 4 to 396 across and 27 to 421 down; the aspect control starts at 424 and the apply
    // button at 460.
    setBoundsExpression (*frame, "4, 27, left+parent.width - 8, top + parent.height - (79 + 27)");
    frame->setOpaque (false);
    frame->owner = this;

    setWantsKeyboardFocus (true);

    // JUCE can give keyboard focus only to a component that is on screen. The focus is what brings
    // Escape to keyPressed.
    if (isShowing())
        grabKeyboardFocus();

    frame->computeImageArea();
}

void CropController::setCropState (const KwFloatRect& fractions, int mode)
{
    // Before createControls has run there is nowhere to keep the state, so the call has no effect.
    if (aspectControl != nullptr)
        aspectControl->selectSegment (mode);

    if (frame != nullptr)
    {
        // The mode goes in first, so the given fractions are applied last, whatever the mode
        // change does to the rectangle.
        frame->setAspectMode (mode);
        frame->setCropFractions (fractions);
    }
}

KwFloatRect CropController::getCropState (int& mode) const
{
    if (frame == nullptr)
    {
        // Without a frame the answer is the whole picture in Custom mode.
        mode = 0;
        return KwFloatRect (0.0f, 0.0f, 1.0f, 1.0f);
    }

    mode = frame->getAspectMode();
    return frame->getCropFractions();
}

void CropController::segmentSelected (int index, juce::Component*)
{
    if (frame != nullptr)
        frame->setAspectMode (index);
}

void CropController::buttonClicked (juce::Button* button)
{
    if (button == nullptr || button != applyButton)
        return;

    if (confirmBeforeApply)
    {
        const juce::String title ("Crop Image?"), message ("This will clear your layers back to the defaults");
        // A set askQuestion takes the place of the built-in box. A refusal goes to
        // onConfirmCancelled alone, and the receiver hears nothing.
        const bool ok = askQuestion != nullptr ? askQuestion (title, message)
                                               : KwQuestionBox::confirm (title, message, true);

        if (! ok)
        {
            if (onConfirmCancelled)
                onConfirmCancelled();

            return;
        }
    }

    if (receiver != nullptr)
        receiver->controlChanged (button);
}

bool CropController::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();

    // Escape with Shift, Ctrl or Alt is left unhandled, so JUCE can offer it to other components.
    if (key.getKeyCode() != juce::KeyPress::escapeKey || mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown())
        return false;

    // Removal comes before posting, so the panel has already left its parent when the receiver is
    // told. This path bypasses buttonClicked, so no question is asked.
    if (auto* parent = getParentComponent())
        parent->removeChildComponent (this);

    (new CancelCropDialogMessage (receiver, *this))->post();
    return true;
}
