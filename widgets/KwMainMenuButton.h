#pragma once

#include "widgets/KwImageButton.h"
#include "widgets/KwImageComponent.h"

/** A toolbar button: an invisible 51 x 30 background ("butn_tool", drawn at half its size) that
    lights up under the mouse and when pressed ("butn_tool-down"), with the icon centred over it.

    Besides the framework's click, a button with reportsPressAndRelease set tells the workspace
    controller's controlChanged on the press, on the release and when the mouse leaves it while
    still marked pressed (the mouse-up does not clear that mark), so the owner can act while the
    button is held; the receiver reads the button's down state. A disabled button reports nothing.
*/
class KwMainMenuButton : public KwImageButton
{
public:
    /** @param name     component name (identity, e.g. "originalButton")
        @param icon     the icon picture, drawn at half its pixel size; null draws nothing
        @param tooltip  the tooltip text
    */
    KwMainMenuButton (const juce::String& name, const juce::Image& icon, const juce::String& tooltip);
    ~KwMainMenuButton() override;

    void setReportsPressAndRelease (bool shouldReport) noexcept { reportsPressAndRelease = shouldReport; }
    bool getReportsPressAndRelease() const noexcept { return reportsPressAndRelease; }
    bool isPressed() const noexcept { return pressed; }

    KwImageComponent& getIconComponent() noexcept { return *iconView; }

    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;

private:
    void reportToController();

    std::unique_ptr<KwImageComponent> iconView;
    bool reportsPressAndRelease = false;
    bool pressed = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KwMainMenuButton)
};
