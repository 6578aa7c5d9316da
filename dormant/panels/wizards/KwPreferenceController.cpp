/*
 * Builds a settings panel with a three-way quality choice and two buttons, and keeps the choice in
 * the settings that KwDormantPanelHost provides. Bounds must be set before buildPanel, which lays
 * the children out from the current width and height. The quality control is given the address of
 * imageQuality, so storeQuality saves whatever that member holds at the time. Both buttons, and
 * Escape by way of the close button, lead to closePanel, which saves before it tells
 * closeListener. Without a host the panel still opens and closes, but nothing is stored.
 */
#include "dormant/panels/wizards/KwPreferenceController.h"

#include "dormant/panels/wizards/KwDormantPanelHost.h"
#include "widgets/KwBoundsExpression.h"
#include "widgets/KwCaptionedImageButton.h"
#include "widgets/KwDialogArtwork.h"
#include "widgets/KwLabelSlider.h"
#include "widgets/KwPanelComponent.h"

KwPreferenceController::KwPreferenceController (const juce::String& name) : KwComponent (name)
{
    setWantsKeyboardFocus (true);
}

KwPreferenceController::~KwPreferenceController()
{
    // The button pointers stay null until buildPanel has run. Listeners come off while the buttons
    // still exist, before the children are deleted.
    if (rebuildButton != nullptr)
        rebuildButton->removeListener (this);
    if (closeButton != nullptr)
        closeButton->removeListener (this);
    deleteOwnedChildren();
}

void KwPreferenceController::buildPanel()
{
    const int w = getWidth(), h = getHeight();

    auto* panel = addOwnedChild (std::make_unique<KwPanelComponent> (false));
    panel->setComponentID ("preferenceControllerPanelComponent");
    panel->setBounds (0, 0, w, h);
    panel->setTitle ("Settings");
    panel->buildPanel();

    // The choice falls back to 2 (High) when there is no host, no settings object or no stored
    // value.
    auto* host = KwDormantPanelHost::host();
    auto* settings = host != nullptr ? host->getPanelSettings() : nullptr;
    imageQuality = settings != nullptr ? settings->getIntValue (qualityKey, 2) : 2;

    auto quality = std::make_unique<KwLabelSegmentController> ("imageQualitySegmentController", "Image Quality",
                                                               &imageQuality, false);
    qualityControl = addOwnedChild (std::move (quality));
    qualityControl->setBounds (10, 35, w - 20, 50);
    // The order of these calls matters: Low, Medium and High stand for the stored values 0, 1 and
    // 2.
    qualityControl->addSegments ("Low", 1);
    qualityControl->addSegments ("Medium", 1);
    qualityControl->addSegments ("High", 1);
    qualityControl->changeReceiver = this;
    qualityControl->buildButtons();
    qualityControl->update();

    auto rebuild = std::make_unique<KwCaptionedImageButton> ("rebuildButton", "rebuildLabel", "Rebuild Default Presets");
    rebuild->setHalfSizeImages (KwDialogArtwork::darkBar(), KwDialogArtwork::darkBarPressed());
    rebuild->setTooltip ("Click to rebuild the default presets, will not overwrite custom ones.");
    rebuild->addListener (this);
    rebuildButton = addOwnedChild (std::move (rebuild));
    rebuildButton->setBounds (10, 95, w - 20, 31);

    auto done = std::make_unique<KwCaptionedImageButton> ("kwPreferenceControllerCloseButton", "doneLabel", "Done");
    done->setHalfSizeImages (KwDialogArtwork::blueButton(), KwDialogArtwork::blueButtonPressed());
    done->addListener (this);
    closeButton = addOwnedChild (std::move (done));
    // The button's present size enters the expression as fixed numbers. In a panel 300 high, a
    // button 31 high gets its top at 300 - 31 - 20 = 249 and its bottom at 280, leaving 20 pixels
    // below.
    const juce::String halfW (closeButton->getWidth()), halfH (closeButton->getHeight());
    setBoundsExpression (*closeButton, "(parent.width / 2) - (width / 2), parent.height - " + halfH + " - 20, left + "
                                           + halfW + ", top + " + halfH);

    // JUCE expects a component to be on screen before it grabs the focus.
    if (isShowing())
        grabKeyboardFocus();
}

void KwPreferenceController::storeQuality()
{
    if (auto* host = KwDormantPanelHost::host())
    {
        if (auto* settings = host->getPanelSettings())
            settings->setValue (qualityKey, imageQuality);
        host->savePanelSettings();
    }
}

void KwPreferenceController::closePanel (juce::Component* sender)
{
    // Saving comes first because the listener may delete this panel, so no member is touched after
    // the call.
    storeQuality();
    if (closeListener != nullptr)
        closeListener->controlChanged (sender);
}

bool KwPreferenceController::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    // With Shift, Ctrl or Alt held the key is not consumed, and JUCE offers it to the parent
    // component.
    if (key.getKeyCode() == juce::KeyPress::escapeKey && ! mods.isShiftDown() && ! mods.isCtrlDown() && ! mods.isAltDown())
    {
        buttonClicked (closeButton);
        return true;
    }
    return false;
}

void KwPreferenceController::controlChanged (juce::Component* sender)
{
    if (sender == qualityControl)
        storeQuality();
}

void KwPreferenceController::buttonClicked (juce::Button* button)
{
    if (button == nullptr)
        return;
    // Buttons are told apart by name, so these strings must match the ones given in buildPanel.
    if (button->getName() == "kwPreferenceControllerCloseButton")
    {
        closePanel (button);
    }
    else if (button->getName() == "rebuildButton")
    {
        if (auto* host = KwDormantPanelHost::host())
            host->rebuildBuiltInPresets();
        closePanel (button);
    }
}
