/*
 * Runs a colour chip that opens its selector in a call-out box or in a workspace dialog.
 * handleClick uses doneButton as the state: null means no dialog is open, so a click opens the
 * selector; otherwise a click closes the dialog if it came from that button. Selector changes end
 * in selectorChanged, through relay in dialog mode, which updates the chip and reports the colour.
 * The dialog merely borrows the selector, so closeDialog takes it out before deleting the panel.
 */
#include "dormant/panels/colour/KwTransparentColorPicker.h"

#include "imaging/embedded/ImageResourceRegistry.h"
#include "widgets/KwBoundsExpression.h"
#include "widgets/KwCaptionedImageButton.h"
#include "widgets/KwDialogArtwork.h"
#include "widgets/KwPanelComponent.h"
#include "widgets/KwWorkspaceController.h"

KwTransparentColorPicker::KwTransparentColorPicker (const juce::String& name, juce::Colour initialColour, juce::Colour frame)
    : KwColorPicker (name, initialColour, frame), frameColour (frame), pickedColour (initialColour)
{
    setShowAlpha (true);
    setColor (toBytes (initialColour));
}

KwTransparentColorPicker::~KwTransparentColorPicker()
{
    // relay is destroyed before the base part of the picker, so the selector has to stop calling
    // it first.
    getSelector().removeChangeListener (&relay);
    closeDialog();
}

void KwTransparentColorPicker::closeDialog()
{
    if (auto* holder = getSelector().getParentComponent())
        holder->removeChildComponent (&getSelector());
    // The guard is null if the panel was already deleted along with the workspace, which prevents
    // a second delete.
    if (dialogGuard != nullptr)
        delete dialogGuard.getComponent();
    dialogGuard = nullptr;
    dialogPanel = nullptr;
    selectorHolder = nullptr;
    // A null doneButton returns handleClick to its opening state.
    doneButton = nullptr;
}

void KwTransparentColorPicker::report()
{
    if (callback != nullptr)
        callback->colourChanged (this, toBytes (pickedColour));
}

void KwTransparentColorPicker::handleClick (juce::Button* clickedButton)
{
    if (! isPickerEnabled())
        return;

    auto* controller = KwWorkspaceController::getInstance();
    auto& chooser = getSelector();

    if (doneButton == nullptr)
    {
        if (takeSelectorColourOnOpen)
        {
            pickedColour = chooser.getCurrentColour();
            repaint();
            report();
        }

        // Call-out mode: the base chip's box, whose close takes it down; the click returns at once.
        if (! showInDialog)
        {
            openCallOutBox();
            return;
        }

        juce::Component* workspace = controller != nullptr ? &controller->getWorkspaceComponent() : nullptr;
        // Without a workspace the selector starts at 300 by 300 and the panel below at 300 by 400.
        chooser.setSize (workspace != nullptr ? workspace->getWidth() : 300, workspace != nullptr ? workspace->getHeight() : 300);
        chooser.addChangeListener (&relay);

        auto panel = std::make_unique<KwDialogPanelComponent>();
        dialogPanel = panel.release();
        if (workspace != nullptr)
        {
            workspace->addAndMakeVisible (dialogPanel);
            setBoundsExpression (*dialogPanel, "0, 0, left + parent.width, top + parent.height");
        }
        else
        {
            dialogPanel->setSize (300, 400);
        }
        dialogPanel->setTitle ("Select Color");
        dialogPanel->buildPanel();
        dialogGuard = dialogPanel;
        selectorHolder = dialogPanel->addOwnedChild (std::make_unique<juce::Component> ("selectorHolder"));
        setBoundsExpression (*selectorHolder, "0, 0, left + parent.width, top + parent.height - 100");
        selectorHolder->addAndMakeVisible (chooser);
        // The holder leaves the bottom 100 pixels free for the button. In a panel 400 high the
        // selector ends at 300 and the button is centred at 0.9 * 400 = 360.
        chooser.setBounds (selectorHolder->getLocalBounds());

        auto done = std::make_unique<KwCaptionedImageButton> ("kwAlertDoneButton", "doneLabel", "OK");
        const auto up = getInterfaceImage ("butn_blu-dialog-r");
        const auto down = getInterfaceImage ("butn_blu-dialog-r-down");
        // If the normal picture is not available, drawn artwork replaces both; if just the pressed
        // one is absent, the normal picture serves for both states.
        if (up.isValid())
            done->setHalfSizeImages (up, down.isValid() ? down : up);
        else
            done->setHalfSizeImages (KwDialogArtwork::blueButton(), KwDialogArtwork::blueButtonPressed());
        done->addListener (&relay);
        doneButton = dialogPanel->addOwnedChild (std::move (done));
        doneButton->setCentreRelative (0.5f, 0.9f);
        return;
    }

    // A click on the chip itself while the dialog is open matches neither branch and does nothing.
    if (clickedButton == doneButton)
    {
        if (controller != nullptr)
            if (auto* dropper = controller->getCanvasEyeDropper())
                dropper->setMouseUpReceiver (nullptr);
        chooser.removeChangeListener (&relay);
        // This deletes the panel and the button that clickedButton points to, so the pointer must
        // not be used afterwards. The selector survives and still holds the final colour.
        closeDialog();
        pickedColour = chooser.getCurrentColour();
        report();
    }
}

void KwTransparentColorPicker::changeListenerCallback (juce::ChangeBroadcaster*)
{
    selectorChanged();
}

void KwTransparentColorPicker::selectorChanged()
{
    if (! isPickerEnabled())
        return;
    pickedColour = getSelector().getCurrentColour();
    // Keeps the base chip's own colour equal to pickedColour, as setPickedColour does.
    setColor (toBytes (pickedColour));
    repaint();
    report();
}

bool KwTransparentColorPicker::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    if (key.getKeyCode() == juce::KeyPress::escapeKey && ! mods.isShiftDown() && ! mods.isCtrlDown() && ! mods.isAltDown())
    {
        // With the dialog open, Escape takes the same path as OK: the colour last shown is kept,
        // not rolled back.
        handleClick (doneButton);
        return true;
    }
    return false;
}

void KwTransparentColorPicker::paintButton (juce::Graphics& g, bool isMouseOver, bool isButtonDown)
{
    const int w = getWidth(), h = getHeight();
    // The rectangle starts at -1 and is w + 1 wide, so it ends exactly at the right edge. A partly
    // transparent colour does not get the checkerboard.
    if (pickedColour.getAlpha() == 0)
        g.fillCheckerBoard (juce::Rectangle<float> (-1.0f, -1.0f, (float) w + 1.0f, (float) h + 1.0f), 2.0f, 2.0f,
                            juce::Colours::white, juce::Colours::black);
    else
        g.fillAll (isPickerEnabled() ? pickedColour : juce::Colour (105, 105, 105));

    if (isButtonDown)
        g.fillAll (juce::Colour::greyLevel (0.2f).withAlpha (0.35f));
    else if (isMouseOver)
        g.fillAll (juce::Colours::white.withAlpha (0.35f));

    // Two nested one-pixel frames, black inside and frameColour on the outer edge, drawn last so
    // that the hover and pressed tints do not cover them.
    g.setColour (juce::Colours::black);
    g.drawRect (1, 1, w - 2, h - 2, 1);
    g.setColour (frameColour);
    g.drawRect (0, 0, w, h, 1);
}
