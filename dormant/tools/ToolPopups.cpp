/*
 * Finds the component that hosts call-outs and converts canvas positions into its coordinates,
 * falling back to null or to the unchanged point when there is no view.
 */
#include "dormant/tools/ToolPopups.h"

#include "widgets/KwWorkspaceController.h"

namespace ToolPopups
{
    juce::Component* mainComponent (const KwTool& tool)
    {
        if (auto* workspace = KwWorkspaceController::getInstance())
            return &workspace->getWorkspaceComponent();

        auto* canvas = tool.getCanvas();
        auto* view = canvas != nullptr ? canvas->getViewComponent() : nullptr;
        return view != nullptr ? view->getTopLevelComponent() : nullptr;
    }

    juce::Point<float> viewToMain (const KwTool& tool, juce::Component* main, juce::Point<float> viewPoint)
    {
        auto* canvas = tool.getCanvas();
        auto* view = canvas != nullptr ? canvas->getViewComponent() : nullptr;

        if (main == nullptr || view == nullptr || view == main)
            return viewPoint;

        return main->getLocalPoint (view, viewPoint);
    }

    juce::Rectangle<int> calloutTarget (int x, int below, int above, int contentHeight, int mainHeight) noexcept
    {
        // With below 300, content height 200 and main height 480, 500 does not fit, so above is
        // used; an exact fit also goes above.
        return { x, below + contentHeight < mainHeight ? below : above, 5, 5 };
    }
}
