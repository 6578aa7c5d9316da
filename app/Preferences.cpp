// The workspace controller's preferences dialog and the canvas's colour picking.

#include "app/GenericAppComponent.h"

#include "app/SettingsFile.h"
#include "app/SettingsKeys.h"
#include "canvas/GenericAppDocument.h"
#include "imaging/pixels/PixelColour.h"
#include "widgets/KwBoundsExpression.h"

namespace
{
// Milliseconds for the slide in and the slide out, and also the wait before the dialog is deleted,
// so the deletion does not cut the slide short.
constexpr int slideMs = 300;
}

//==============================================================================
WorkspaceEyeDropper::WorkspaceEyeDropper (GenericAppComponent& workspace) : owner (workspace) {}

WorkspaceEyeDropper::~WorkspaceEyeDropper()
{
    setMouseUpReceiver (nullptr);
}

// Leaves the old canvas before joining the current one, so a change of canvas between two picks
// leaves no callback behind. The old canvas is cleared only if its callback is still this object;
// one set by somebody else since then stays. A null receiver just detaches.
void WorkspaceEyeDropper::setMouseUpReceiver (KwCanvasMouseUpReceiver* newReceiver)
{
    receiver = newReceiver;

    // The canvas may have been deleted already (the workspace's children go before its members).
    if (auto* previous = dynamic_cast<GenericAppDocument*> (interceptedCanvas.getComponent()))
        if (previous->getMouseInterceptCallback() == this)
            previous->setMouseInterceptCallback (nullptr);
    interceptedCanvas = nullptr;

    if (receiver != nullptr)
        if (auto* canvas = owner.getCanvas())
        {
            canvas->setMouseInterceptCallback (this);
            interceptedCanvas = canvas;
        }
}

float WorkspaceEyeDropper::getZoom() const
{
    auto* canvas = owner.getCanvas();
    return canvas != nullptr ? canvas->getZoom() : 1.0f;
}

// The place in the view where the picture's top left corner is drawn.
juce::Point<float> WorkspaceEyeDropper::getOffset() const
{
    auto* canvas = owner.getCanvas();
    return canvas != nullptr ? canvas->imageToView ({ 0.0f, 0.0f }) : juce::Point<float>();
}

juce::Point<int> WorkspaceEyeDropper::getPictureSize() const
{
    auto* canvas = owner.getCanvas();
    auto* picture = canvas != nullptr ? canvas->getImage() : nullptr;
    return picture != nullptr ? juce::Point<int> (picture->getWidth(), picture->getHeight()) : juce::Point<int>();
}

KwArgbBytes WorkspaceEyeDropper::getPixelAt (juce::Point<float> canvasPosition) const
{
    auto* canvas = owner.getCanvas();
    if (canvas == nullptr)
        return {};

    // Only positions inside the picture reach the pixel lookup (its float-to-int step needs that).
    const auto size = getPictureSize();
    const auto p = canvas->viewToImage (canvasPosition);
    // Written as a negated "inside" test so that a NaN coordinate, for which each comparison is
    // false, is refused too. The far edges are outside: in a picture 640 wide, x = 639.9 passes
    // and 640.0 does not. Without a picture the size is 0 x 0 and no position passes.
    if (! (p.x >= 0.0f && p.y >= 0.0f && p.x < (float) size.x && p.y < (float) size.y))
        return {};

    const auto c = canvas->getPixelAtViewPoint (canvasPosition);
    return { (std::uint8_t) PixelColour::alpha (c), (std::uint8_t) PixelColour::red (c),
             (std::uint8_t) PixelColour::green (c), (std::uint8_t) PixelColour::blue (c) };
}

void WorkspaceEyeDropper::mouseUp (const juce::MouseEvent& e)
{
    // The safe pointer turns null if the canvas is deleted while a chip picks, and the mouse-up is
    // then dropped.
    auto* canvas = interceptedCanvas.getComponent();
    if (receiver != nullptr && canvas != nullptr)
        receiver->canvasMouseUp (e.getEventRelativeTo (canvas).position);
}

//==============================================================================
PreferencesParts& GenericAppComponent::getPreferencesParts()
{
    // Made on first use, by the dialog or by the eye-dropper, and kept afterwards, so the
    // eye-dropper's address stays the same from one opening to the next.
    if (preferencesParts == nullptr)
        preferencesParts = std::make_unique<PreferencesParts> (*this);
    return *preferencesParts;
}

KwPreferenceComponent* GenericAppComponent::getPreferencesDialog()
{
    return preferencesParts != nullptr ? preferencesParts->dialog.getComponent() : nullptr;
}

KwCanvasEyeDropper* GenericAppComponent::getCanvasEyeDropper()
{
    return &getPreferencesParts().eyeDropper;
}

void GenericAppComponent::showPreferences()
{
    auto& parts = getPreferencesParts();
    // Without settings there is nothing to edit, and a dialog already open is not opened twice.
    if (settings == nullptr || parts.dialog != nullptr)
        return;

    auto* dialog = new KwPreferenceComponent (*this);   // a child: the workspace deletes it
    dialog->setName ("preferenceDialog");
    addAndMakeVisible (dialog);
    // The dialog starts hidden above the workspace: 450 wide and 235 high with its top at -236,
    // its bottom edge is at -1. It is centred, so in a workspace 1000 wide its left edge is at
    // 275.
    setBoundsExpression (*dialog, "(parent.width / 2) - (width / 2), -236, left+450, top+235");
    parts.dialog = dialog;

    const auto b = dialog->getBounds();
    // The slide ends at -236 + 235 - 25 = -26, so the top 26 pixels stay above the workspace's
    // edge and 209 show.
    parts.dialogAnimator.animateComponent (dialog, b.withY (b.getY() + b.getHeight() - 25), 1.0f, slideMs,
                                           false, 0.5, 0.5, 10);
    beginModal (dialog, true);

    // The keyboard starts on "Done", so Space presses it too; Tab moves on.
    if (dialog->getDoneButton().isShowing())
        dialog->getDoneButton().grabKeyboardFocus();
}

void GenericAppComponent::slidePreferencesDialogOut()
{
    auto* dialog = getPreferencesDialog();
    // A second request during either slide, or while the deletion is waiting, is ignored; it would
    // otherwise start from a position halfway and restart the wait.
    if (dialog == nullptr || preferencesParts->dialogAnimator.isAnimating (dialog) || isTimerRunning (closePreferencesId))
        return;

    const auto b = dialog->getBounds();
    // From the resting place at -26 the target is -26 - 235 - 47 = -308, which puts the bottom
    // edge at -73, well out of sight.
    preferencesParts->dialogAnimator.animateComponent (dialog, b.withY (b.getY() - b.getHeight() - 47), 1.0f, slideMs,
                                                       false, 0.5, 0.5, 9);
    startTimer (closePreferencesId, slideMs);
}

void GenericAppComponent::closePreferencesDialog()
{
    // This timer repeats, and slidePreferencesDialogOut does nothing while it runs, so leaving it
    // on would keep the next dialog from sliding out.
    stopTimer (closePreferencesId);

    if (auto* dialog = getPreferencesDialog())
    {
        // The keyboard leaves the dialog before the workspace takes it back.
        if (dialog->hasKeyboardFocus (true))
            dialog->giveAwayKeyboardFocus();

        // The modal state ends while the dialog still exists, and the deletion comes last because
        // endModal needs the live component.
        endModal (dialog);
        preferencesParts->dialog = nullptr;
        delete dialog;
    }
}

//==============================================================================
juce::PropertySet& GenericAppComponent::getPreferenceSettings()
{
    // The dialog is opened only with a settings file; the stand-in keeps a late caller harmless.
    static juce::PropertySet noSettings;
    return settings != nullptr ? static_cast<juce::PropertySet&> (*settings) : noSettings;
}

void GenericAppComponent::saveSettingsIfNeeded()
{
    if (settings != nullptr)
        settings->saveIfNeeded();
}

void GenericAppComponent::applyBackgroundColourSetting()
{
    if (settings == nullptr || canvas == nullptr)
        return;

    // Limits the value before it is narrowed to a byte: a stored 300 becomes 255, where the cast
    // alone would wrap it to 44, and -5 becomes 0.
    const auto byte = [this] (const char* key, int fallback)
    {
        return (juce::uint8) juce::jlimit (0, 255, settings->getIntValue (key, fallback));
    };
    // With none of the four keys stored this gives white at alpha 0, a fully transparent
    // background.
    canvas->setBackgroundColour (juce::Colour (byte (SettingsKeys::backgroundRed, 255), byte (SettingsKeys::backgroundGreen, 255),
                                               byte (SettingsKeys::backgroundBlue, 255), byte (SettingsKeys::backgroundAlpha, 0)));
}
