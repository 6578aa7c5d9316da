#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class KwTool;

/** The record of one tool registered with KwToolLayoutController: the tool (not owned), its
    option panel (owned: the record is its only owner), its name, whether it is the current tool,
    and the three button pictures taken from the tool.
*/
class KwToolLayoutComponent
{
public:
    KwToolLayoutComponent (const juce::String& name, const juce::Image& normal, const juce::Image& over,
                           const juce::Image& down, std::unique_ptr<juce::Component> optionPanel, KwTool* tool);

    /** Deletes the option panel (taken out of whatever shows it first). */
    virtual ~KwToolLayoutComponent();

    KwTool* tool = nullptr;
    std::unique_ptr<juce::Component> optionPanel;   ///< may be null
    juce::String name;
    bool selected = false;
    juce::Image normalImage, overImage, downImage;

    JUCE_DECLARE_NON_COPYABLE (KwToolLayoutComponent)
};
