/*
 * Creates pointer tools of seven kinds and deletes each through its own pointer and through its
 * base classes, counting the destructor runs in the shared counter destroyed. makeTool picks the
 * class by number, and the test walks those numbers and resets the counter for each kind. Several
 * of these bases sit at different addresses inside one object, so a delete through them ends the
 * whole tool only when the base has a virtual destructor.
 */
#include "dormant/tools/KwClickTool.h"
#include "dormant/tools/KwCreaseTool.h"
#include "dormant/tools/KwEllipseTool.h"
#include "dormant/tools/KwEyeDropperTool.h"
#include "dormant/tools/KwPointListLineTool.h"
#include "dormant/tools/KwSegmentTool.h"
#include "dormant/tools/lighting/KwLightTool.h"

#include <gtest/gtest.h>

namespace
{
    int destroyed = 0;

    /** A tool that counts its destruction. */
    template <typename Tool>
    struct Counted : public Tool
    {
        template <typename... Args>
        explicit Counted (Args&&... args) : Tool (std::forward<Args> (args)...) {}
        // The override compiles only while Tool's destructor is virtual, so the template checks
        // that too.
        ~Counted() override { ++destroyed; }
    };

    struct NoPicks : public KwEyeDropperToolCallback
    {
        void colourPicked (KwEyeDropperTool&, const KwStrokePoint&, bool) override {}
    };

    // The tools receive these objects by address, so they live at file scope and outlast every
    // tool made here.
    std::vector<KwSegment> segments;
    std::vector<KwCreaseData> creases;
    NoPicks picks;

    KwTool* makeTool (int kind)
    {
        switch (kind)
        {
            case 0:  return new Counted<KwEyeDropperTool> ("t", juce::Image(), juce::Image(), juce::Image(), &picks);
            case 1:  return new Counted<KwClickTool> ("t", juce::Image(), juce::Image(), juce::Image());
            case 2:  return new Counted<KwEllipseTool> ("t", juce::Image(), juce::Image(), juce::Image());
            case 3:  return new Counted<KwPointListLineTool> ("t", juce::Image(), juce::Image(), juce::Image());
            case 4:  return new Counted<KwSegmentTool> ("t", juce::Image(), juce::Image(), juce::Image());
            case 5:  return new Counted<KwCreaseTool> ("t", juce::Image(), juce::Image(), juce::Image(), &segments, &creases);
            default: return new Counted<KwLightTool> ("t", juce::Image(), juce::Image(), juce::Image());
        }
    }
}

TEST (KwPointerTools, EachToolIsFreedOnceThroughEachOfItsBases)
{
    for (int kind = 0; kind < 7; ++kind)
    {
        destroyed = 0;
        delete makeTool (kind);
        delete static_cast<juce::ImageButton*> (makeTool (kind));
        delete static_cast<juce::Component*> (makeTool (kind));
        delete static_cast<juce::SettableTooltipClient*> (makeTool (kind));
        delete static_cast<juce::MultiTimer*> (makeTool (kind));
        delete static_cast<LayerTool*> (makeTool (kind));
        // One for each delete above: through the KwTool pointer that makeTool returns, then
        // through five converted pointers, each on a new tool.
        int expected = 6;

        // The cast gives null for a kind without this base. Such a kind adds one delete, 7 in all.
        // A kind with it adds two, 8 in all, the second on a fresh tool through its slider
        // listener base. If that second cast gave null, the delete would do nothing and the count
        // would stop at 7.
        if (auto* tool = makeTool (kind); auto* receiver = dynamic_cast<KwControlChangedCallback*> (tool))
        {
            delete receiver;
            delete dynamic_cast<juce::Slider::Listener*> (makeTool (kind));
            expected += 2;
        }
        else
        {
            delete tool;
            ++expected;
        }

        EXPECT_EQ (destroyed, expected) << kind;
    }

    // NoPicks does not count its end, so this only runs the delete through the callback interface.
    std::unique_ptr<KwEyeDropperToolCallback> owner = std::make_unique<NoPicks>();
    owner.reset();
}
