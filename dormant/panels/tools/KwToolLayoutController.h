#pragma once

#include "dormant/panels/tools/KwToolLayoutComponent.h"
#include "widgets/KwComponent.h"
#include "widgets/KwImageButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class KwTool;

/** A horizontal tool bar: one image button per registered tool, a separator, and to its right
    the option panel of the current tool, centred as one block in the controller.

    A click on a tool's button makes that tool the canvas's current tool through the workspace
    controller (LayerCallback::activateTool); a click on the current tool's button switches it off
    and on. Register the tools, give the controller its bounds, then call buildPanel.

    Ownership: the controller owns the tool records, and each record is the only owner of its option
    panel; the panel on show is only borrowed by the current tool area. The tools themselves are
    not owned. Message thread only.
*/
class KwToolLayoutController : public KwComponent,
                               public juce::Button::Listener
{
public:
    explicit KwToolLayoutController (const juce::String& name = {});
    ~KwToolLayoutController() override;

    /** Registers a tool record (taken over); a null record is ignored. */
    virtual void addToolDescriptor (std::unique_ptr<KwToolLayoutComponent> descriptor);

    /** Registers tool under name with optionPanel (taken over, may be null), its button pictures
        taken from the tool's normal, over and down pictures.
    */
    virtual void addTool (const juce::String& name, std::unique_ptr<juce::Component> optionPanel, KwTool* tool);

    /** Switches the current tool off when it is active (unselected look, no canvas tool, option
        panel hidden), otherwise on again.
    */
    virtual void toggleCurrentTool();

    /** Makes descriptor the current tool: the old one's button gets the unselected look; once the
        bar is built, descriptor's option panel replaces the one on show, the tool is activated and
        its button gets the selected look. Nothing when it already is current or is null.
    */
    virtual void selectTool (KwToolLayoutComponent* descriptor);

    /** (Re)builds the bar from the registered tools; with none, the bar stays empty. */
    virtual void buildPanel();

    /** A tool button: its name is its tool's index. */
    void buttonClicked (juce::Button* button) override;
    void buttonStateChanged (juce::Button*) override {}

    const std::vector<std::unique_ptr<KwToolLayoutComponent>>& getToolDescriptors() const noexcept { return toolDescriptors; }
    const std::vector<KwImageButton*>& getToolButtons() const noexcept { return toolButtons; }
    KwToolLayoutComponent* getCurrentTool() const noexcept { return currentTool; }
    /** The container of the bar ("insideComponent"), or null before buildPanel. */
    KwComponent* getInsideComponent() const noexcept { return inside; }
    /** The area showing the current tool's option panel ("currentToolComponent"), or null. */
    juce::Component* getCurrentToolArea() const noexcept { return currentToolArea; }

    /** The separator picture: a 4 x 38 groove in dark greys. */
    static juce::Image createSeparatorImage();

private:
    enum class Look { unselected, selected };

    void applyLook (KwImageButton& button, const KwToolLayoutComponent& descriptor, Look look);
    KwImageButton* buttonOf (const KwToolLayoutComponent* descriptor) const;
    /** Takes the option panel on show out of the current tool area (the record keeps owning it). */
    void releaseShownPanel();
    static void activate (KwTool* tool);

    std::vector<std::unique_ptr<KwToolLayoutComponent>> toolDescriptors;
    std::vector<KwImageButton*> toolButtons;         // children of "mainToolsComponent"
    KwToolLayoutComponent* currentTool = nullptr;
    KwComponent* inside = nullptr;                   // child of this
    juce::Component* currentToolArea = nullptr;      // child of inside; never deletes the panel it shows

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KwToolLayoutController)
};
