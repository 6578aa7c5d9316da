#pragma once

#include "widgets/KwLabel.h"
#include "widgets/KwRoundRectangleButton.h"

#include <memory>

class AddonControlRelay;

/** The controls the detail-ellipse tool shows on its option panel: "Add Detail:" with the add
    button ("addEllipseTool"), "Delete Detail:" with the remove button ("removeEllipseTool"), and
    the "invertEllipseButton" and "applyButton" caption buttons. Every control reports to the
    relay. The controls are children of the option panel and owned by this object, which may
    outlive the panel or die before it. Message thread only.
*/
class EllipseToolPanel
{
public:
    /** @param relay  hears every control (not owned; outlives this object) */
    EllipseToolPanel (juce::Component& optionPanel, AddonControlRelay& relay);
    ~EllipseToolPanel();

    /** Enables the add button while fewer than the maximum exist, the remove button while any do. */
    void showCount (int count, int maximum);

    juce::Button& getAddButton() noexcept { return *addButton; }
    juce::Button& getRemoveButton() noexcept { return *removeButton; }
    juce::Button& getInvertButton() noexcept { return *invertButton; }
    juce::Button& getApplyButton() noexcept { return *applyButton; }

private:
    AddonControlRelay& relay;
    std::unique_ptr<KwLabel> addLabel, removeLabel;
    std::unique_ptr<juce::ImageButton> addButton, removeButton;
    std::unique_ptr<KwRoundRectangleButton> invertButton, applyButton;

    JUCE_DECLARE_NON_COPYABLE (EllipseToolPanel)
};
