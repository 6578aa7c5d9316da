/*
 * Builds the preferences panel from the host's settings and writes each edit back through the same
 * host. The constructor loads the stored values into the check boxes and the colour bytes, then
 * lays the children out with fixed bounds or expressions relative to the panel. Edits arrive in
 * controlChanged, which tells the controls apart by pointer, stores the value, has the host act on
 * it and ends in afterChange. Button clicks take a separate path through buttonClicked. The
 * children are owned by the panel and the member pointers only refer to them, so the destructor
 * must finish with those pointers before deleting the children.
 */
#include "widgets/KwPreferenceComponent.h"

#include "widgets/KwDialogKeys.h"
#include "widgets/KwBoundsExpression.h"
#include "widgets/KwCaptionedImageButton.h"
#include "widgets/KwColorComponent.h"
#include "widgets/KwDialogArtwork.h"
#include "widgets/KwThreeImageButton.h"
#include "widgets/KwWorkspaceController.h"

#include <iterator>

namespace
{
    // The order alpha, red, green, blue is shared with colourDefaults and backgroundColour, which
    // are matched by index. Reordering one means reordering the others and the indices in
    // controlChanged.
    const char* const colourKeys[4] = { "backgroundColor.alpha", "backgroundColor.red",
                                        "backgroundColor.green", "backgroundColor.blue" };
    const int colourDefaults[4] = { 0, 255, 255, 255 };

    std::unique_ptr<KwColorComponent> fill (std::uint8_t grey)
    {
        auto c = std::make_unique<KwColorComponent>();
        const std::uint8_t argb[4] { 255, grey, grey, grey };
        c->setFillColour (argb);
        return c;
    }
}

KwPreferenceComponent::KwPreferenceComponent (KwPreferencesHost& preferencesHost)
    : KwComponent (juce::String()), host (preferencesHost)
{
    setSize (450, 235);
    auto& settings = host.getPreferenceSettings();

    // The backgrounds are added first so that later children lie in front. In the 450 x 235 box
    // the second covers x 4 to 446 and y 0 to 231, leaving a darker 4-pixel edge at the left,
    // right and bottom.
    setBoundsExpression (*addOwnedChild (fill (45)), "0, 0, left + parent.width, top + parent.height");
    setBoundsExpression (*addOwnedChild (fill (65)), "4, 0, left + parent.width - 8, top + parent.height - 4");

    auto saveInfo = std::make_unique<juce::Label> ("KwPreferenceComponentLabel", "Save Info:");
    saveInfo->setFont (juce::Font (12.0f, juce::Font::plain));
    saveInfo->setColour (juce::Label::textColourId, juce::Colour (250, 250, 250));
    saveInfo->setJustificationType (juce::Justification::centredLeft);
    saveInfo->setSize (190, 23);
    setBoundsExpression (*addOwnedChild (std::move (saveInfo)), "5, 30, left + 190, top + 23");

    // The default of true applies only when the key is absent. One of the two boxes is ticked from
    // this value, so the pair starts with a single choice.
    const bool useImageLocation = settings.getBoolValue ("useImageLocation", true);
    useImageLocationCheckbox = addOwnedChild (std::make_unique<KwCheckbox> ("useImageLocationCheckbox", "Use Image Location", this));
    useImageLocationCheckbox->setBounds (25, 55, 180, 15);
    useSaveLocationCheckbox = addOwnedChild (std::make_unique<KwCheckbox> ("useSaveLocationCheckbox", "Last Saved Location", this));
    useSaveLocationCheckbox->setBounds (25, 73, 180, 15);
    (useImageLocation ? useImageLocationCheckbox : useSaveLocationCheckbox)->setChecked (true);

    showTooltipsCheckbox = addOwnedChild (std::make_unique<KwCheckbox> ("showTooltips", "Show Tooltips", this));
    showTooltipsCheckbox->setBounds (25, 100, 180, 15);
    showTooltipsCheckbox->setChecked (settings.getBoolValue ("showToolTips", true));

    // Clamped before the cast, which would otherwise wrap: a stored 300 becomes 255, not 44.
    for (int i = 0; i < 4; ++i)
        backgroundColour[i] = (std::uint8_t) juce::jlimit (0, 255, settings.getIntValue (colourKeys[i], colourDefaults[i]));

    // Needs backgroundColour filled beforehand. The chip is set up through the local pointer,
    // which is null once ownership has moved to the panel.
    auto chip = std::make_unique<KwLabelColorPicker> ("backgroundColorChip", "Background Color", backgroundColour);
    chip->getPicker().setShowAlpha (true);
    chip->receiver = this;
    backgroundColorChip = addOwnedChild (std::move (chip));
    backgroundColorChip->setBounds (170, 52, 120, 35);
    backgroundColorChip->update();

    auto rebuild = std::make_unique<KwCaptionedImageButton> ("rebuildButton", "rebuildLabel", "Rebuild Default Presets");
    rebuild->setHalfSizeImages (KwDialogArtwork::darkBar(), KwDialogArtwork::darkBarPressed());
    rebuild->setTooltip ("Click to rebuild the default presets, will not overwrite custom ones.");
    rebuild->addListener (this);
    rebuildButton = addOwnedChild (std::move (rebuild));
    // The button's present width and height are written into the expression as plain numbers, so a
    // later change of its size would not alter the text.
    setBoundsExpression (*rebuildButton, "(parent.width / 2) - (width / 2), parent.height - 72, left + "
                                             + juce::String (rebuildButton->getWidth()) + ", top + "
                                             + juce::String (rebuildButton->getHeight()));

    auto done = std::make_unique<KwThreeImageButton> ("savePreferenceDoneButton", "Done", false);
    done->addListener (this);
    done->setSize (92, 23);
    doneButton = addOwnedChild (std::move (done));
    // With a 450 x 235 panel this puts the button at x = 225 - 46 = 179 and y = 202, ending 10
    // pixels above the bottom edge.
    setBoundsExpression (*doneButton, "(parent.width / 2) - (width / 2), parent.height - 33, left + 92, top + 23");

    // Tab goes down the left column, then to the colour and the buttons below.
    juce::Component* const tabOrder[] { useImageLocationCheckbox, useSaveLocationCheckbox, showTooltipsCheckbox,
                                        backgroundColorChip, rebuildButton, doneButton };

    // Starts at 1 because the framework takes 0 to mean that no explicit order is set.
    for (size_t i = 0; i < std::size (tabOrder); ++i)
        tabOrder[i]->setExplicitFocusOrder ((int) i + 1);
}

KwPreferenceComponent::~KwPreferenceComponent()
{
    // Listeners come off while the buttons still exist. The children are then deleted in the
    // destructor body, before the panel's own members are destroyed.
    rebuildButton->removeListener (this);
    doneButton->removeListener (this);
    deleteOwnedChildren();
}

void KwPreferenceComponent::controlChanged (juce::Component* sender)
{
    auto& settings = host.getPreferenceSettings();

    if (sender == showTooltipsCheckbox)
    {
        settings.setValue ("showToolTips", showTooltipsCheckbox->isChecked());
        if (settings.getBoolValue ("showToolTips", true))
            host.applyTooltipSetting();
        else
            host.removeTooltipWindow();
    }
    else if (sender == useImageLocationCheckbox || sender == useSaveLocationCheckbox)
    {
        // Radio behaviour: the clicked box always ends up ticked, the other unticked.
        auto* clicked = static_cast<KwCheckbox*> (sender);
        // Ticking the sender again keeps the choice when the box already ticked is clicked, as
        // that click would otherwise leave neither ticked.
        auto* other = clicked == useImageLocationCheckbox ? useSaveLocationCheckbox : useImageLocationCheckbox;
        clicked->setChecked (true);
        other->setChecked (false);

        // For false the key stays in the settings with an empty value, so the constructor's
        // default of true does not come into play next time.
        const bool useImageLocation = clicked == useImageLocationCheckbox;
        host.setUseImageLocation (useImageLocation);
        if (useImageLocation)
            settings.setValue ("useImageLocation", true);
        else
            settings.setValue ("useImageLocation", juce::var());    // stored empty: reads back as false
    }
    else if (sender == backgroundColorChip)
    {
        // Indices follow the alpha, red, green, blue order. All four values are stored before the
        // host is told, because that call carries no colour itself.
        settings.setValue ("backgroundColor.red", (int) backgroundColour[1]);
        settings.setValue ("backgroundColor.blue", (int) backgroundColour[3]);
        settings.setValue ("backgroundColor.green", (int) backgroundColour[2]);
        settings.setValue ("backgroundColor.alpha", (int) backgroundColour[0]);
        host.applyBackgroundColourSetting();
    }
    afterChange();
}

// Runs after the setting has been stored, so the save includes it. The repaint is skipped when
// there is no workspace controller.
void KwPreferenceComponent::afterChange()
{
    host.saveSettingsIfNeeded();
    if (auto* controller = KwWorkspaceController::getInstance())
        controller->getWorkspaceComponent().repaint();
}

bool KwPreferenceComponent::keyPressed (const juce::KeyPress& key)
{
    // Nothing to cancel: every change is written as it is made, so Escape closes as "Done" does.
    return KwDialogKeys::handleKey (key, *this, doneButton, doneButton);
}

void KwPreferenceComponent::paintOverChildren (juce::Graphics& g)
{
    // Drawn after the children so that the button cannot cover its own mark.
    KwDialogKeys::drawReturnMark (g, *this, doneButton);
}

void KwPreferenceComponent::buttonClicked (juce::Button* button)
{
    // Handling this in the controller leads to the box being deleted, so nothing here should use
    // the panel after the call. Without a controller the click has no effect.
    if (button == doneButton)
    {
        if (auto* controller = KwWorkspaceController::getInstance())
            controller->controlChanged (button);
    }
    else if (button == rebuildButton)
    {
        // No preference value changes here, so afterChange is not called.
        host.refreshPresetLists();
    }
}
