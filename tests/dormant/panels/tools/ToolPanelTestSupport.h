#pragma once

#include "dormant/panels/widgets/DormantWidgetTestSupport.h"

#include "canvas/KwTool.h"
#include "layers/LayerCallback.h"

#include <functional>
#include <memory>
#include <vector>

/** Helpers of the tool panel and tool strip tests. */
namespace ToolPanelTest
{
    /** A plain picture of one colour. */
    inline juce::Image picture (int w, int h, juce::Colour colour)
    {
        juce::Image image (juce::Image::ARGB, w, h, false);
        image.clear (image.getBounds(), colour);
        return image;
    }

    /** A canvas tool with w x h button pictures (normal grey, over light grey, active turquoise). */
    inline std::unique_ptr<KwTool> makeTool (const juce::String& name, int w = 60, int h = 60)
    {
        auto tool = std::make_unique<KwTool> (name, picture (w, h, juce::Colours::grey), picture (w, h, juce::Colours::lightgrey),
                                              picture (w, h, juce::Colour (79, 195, 212)));
        tool->setTooltip (name + " tip");
        return tool;
    }

    /** A workspace controller that activates tools as the workspace does (the old one off, the new
        one on) and records every request ("activate:<name>" or "activate:none").
    */
    class ToolWorkspace : public DormantWidgetTest::CanvasController,
                          public LayerCallback
    {
    public:
        void activateTool (LayerTool* tool) override
        {
            auto* kwTool = dynamic_cast<KwTool*> (tool);
            requests.push_back ("activate:" + (kwTool != nullptr ? kwTool->getName() : juce::String ("none")));

            if (kwTool == current)
                return;

            if (current != nullptr)
                current->setActive (false);

            current = kwTool;

            if (current != nullptr)
                current->setActive (true);
        }

        KwTool* current = nullptr;
        std::vector<juce::String> requests;
    };

    /** Runs the message loop until done() holds or about five seconds have passed. */
    inline bool waitFor (const std::function<bool()>& done)
    {
        return WidgetTest::pumpUntil (done);
    }
}
