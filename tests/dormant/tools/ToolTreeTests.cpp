/*
 * Checks how the tool classes end and what they keep hold of. Template helpers delete a fresh tool
 * through each listed base that its class really has, and the number of deletions is compared with
 * a fixed count, so the class tree is pinned along with the destructors. The remaining tests
 * delete callback objects through their interfaces, follow the order in which a placement tool
 * asks its constraints, and read back the shading pointer of the light tool. The counter destroyed
 * is shared and runs on from test to test, so the code compares it with an earlier reading.
 */
#include "dormant/tools/KwBrushLineTool.h"
#include "dormant/tools/KwBrushTool.h"
#include "dormant/tools/KwClickTool.h"
#include "dormant/tools/KwColorBrushTool.h"
#include "dormant/tools/KwCreaseTool.h"
#include "dormant/tools/KwEllipseTool.h"
#include "dormant/tools/KwEyeDropperTool.h"
#include "dormant/tools/KwPointListLineTool.h"
#include "dormant/tools/KwSegmentTool.h"
#include "dormant/tools/LayerChangedDelegate.h"
#include "dormant/tools/lighting/KwLightTool.h"
#include "dormant/tools/placement/KwCenterResizePlacementTool.h"
#include "dormant/tools/placement/KwLayerFunStuffPlacementTool.h"
#include "placement/PlacementTestSupport.h"

#include <gtest/gtest.h>

#include <type_traits>

namespace
{
    int destroyed = 0;

    /** A tool of class T that counts its own end, so a deletion through any base shows whether
        the whole object ended exactly once.
    */
    template <class T>
    struct Counted : T
    {
        template <class... Args>
        explicit Counted (Args&&... args) : T (std::forward<Args> (args)...) {}
        ~Counted() override { ++destroyed; }
    };

    // Makes a new Counted<T>, deletes it through a Base pointer and adds one to deletions. When
    // Base is not a base of T it does nothing and leaves deletions alone, so the caller can try
    // the same list on every tool.
    template <class T, class Base, class... Args>
    void deleteThrough (int& deletions, Args... args)
    {
        // The condition must be constexpr: for an unrelated Base the pointer conversion below
        // would not compile, and here that branch is dropped. A class counts as a base of itself,
        // so T with T passes.
        if constexpr (std::is_base_of_v<Base, T>)
        {
            // Only the difference matters, since earlier deletions have already raised the
            // counter.
            const int before = destroyed;
            Base* base = new Counted<T> (args...);
            delete base;
            EXPECT_EQ (destroyed, before + 1) << typeid (T).name() << " through " << typeid (Base).name();
            ++deletions;
        }
    }

    /** Deletes a new T through itself and each of its public bases (a class of the list counts
        once as T and once as a base); returns how many deletions were made.
    */
    template <class T, class... Args>
    int deleteThroughEveryBase (Args... args)
    {
        // For KwEllipseTool the sum is 7: one as T and six for the bases from KwTool to LayerTool.
        // KwBrushTool comes to 8, because it is also an entry of the list and so is deleted once
        // more under its own name. The arguments are passed as copies, so each deletion builds its
        // tool from the same values.
        int deletions = 0;
        deleteThrough<T, T> (deletions, args...);
        deleteThrough<T, KwTool> (deletions, args...);
        deleteThrough<T, juce::ImageButton> (deletions, args...);
        deleteThrough<T, juce::Component> (deletions, args...);
        deleteThrough<T, juce::SettableTooltipClient> (deletions, args...);
        deleteThrough<T, juce::MultiTimer> (deletions, args...);
        deleteThrough<T, LayerTool> (deletions, args...);
        deleteThrough<T, KwBrushTool> (deletions, args...);
        deleteThrough<T, KwPlacementTool> (deletions, args...);
        deleteThrough<T, KwFunStuffPlacementTool> (deletions, args...);
        deleteThrough<T, KwControlChangedCallback> (deletions, args...);
        deleteThrough<T, juce::Slider::Listener> (deletions, args...);
        deleteThrough<T, LayerChangedDelegate> (deletions, args...);
        return deletions;
    }

    struct PickOwner : KwEyeDropperToolCallback
    {
        void colourPicked (KwEyeDropperTool*, const KwStrokePoint&, bool) override {}
    };
}

TEST (ToolTree, EveryToolEndsOnceWhicheverBaseItIsDeletedThrough)
{
    const juce::String name ("tool");
    const juce::Image none;
    PickOwner owner;

    // The expected numbers change when a tool gains or loses a listed base, even if every deletion
    // still works. Adding a base to the helper's list means going through these counts again.
    EXPECT_EQ ((deleteThroughEveryBase<KwEyeDropperTool> (name, none, none, none, static_cast<KwEyeDropperToolCallback*> (&owner))), 7);
    EXPECT_EQ ((deleteThroughEveryBase<KwClickTool> (name, none, none, none)), 7);
    EXPECT_EQ ((deleteThroughEveryBase<KwBrushTool> (name, none, none, none, false)), 8);
    EXPECT_EQ ((deleteThroughEveryBase<KwBrushLineTool> (name, none, none, none, true)), 8);
    EXPECT_EQ ((deleteThroughEveryBase<KwColorBrushTool> (name, none, none, none, false)), 7);
    EXPECT_EQ ((deleteThroughEveryBase<KwEllipseTool> (name, none, none, none)), 7);
    EXPECT_EQ ((deleteThroughEveryBase<KwPointListLineTool> (name, none, none, none)), 7);
    EXPECT_EQ ((deleteThroughEveryBase<KwSegmentTool> (name, none, none, none)), 7);
    EXPECT_EQ ((deleteThroughEveryBase<KwCreaseTool> (name, none, none, none)), 9);
    EXPECT_EQ ((deleteThroughEveryBase<KwLightTool> (name, none, none, none)), 9);
    EXPECT_EQ ((deleteThroughEveryBase<KwPlacementTool> (name, none, none, none)), 8);
    EXPECT_EQ ((deleteThroughEveryBase<KwCenterResizePlacementTool> (name, none, none, none)), 8);
    EXPECT_EQ ((deleteThroughEveryBase<KwFunStuffPlacementTool> (name, none, none, none)), 9);
    EXPECT_EQ ((deleteThroughEveryBase<KwLayerFunStuffPlacementTool> (name, none, none, none)), 10);
}

TEST (ToolTree, TheCallbackInterfacesEndTheirObjects)
{
    // Both local types count their end in their own destructor, so the deletes through the
    // interface pointers below are seen only if the interfaces have virtual destructors.
    struct Listener : LayerChangedDelegate { ~Listener() override { ++destroyed; } };
    struct Picker : PickOwner { ~Picker() override { ++destroyed; } };

    const int before = destroyed;
    LayerChangedDelegate* listener = new Listener();
    // Listener does not define layerChanged, so this runs the inherited body, here with a null
    // argument.
    listener->layerChanged (nullptr);
    delete listener;
    KwEyeDropperToolCallback* picker = new Picker();
    delete picker;
    EXPECT_EQ (destroyed, before + 2);
}

TEST (ToolTree, AConstraintRegisteredTwiceIsAskedTwiceAndKnowsItsTool)
{
    /** Logs its name for every move it is asked about and lets the chain go on. */
    struct Named : public KwPlacementConstraint
    {
        Named (juce::StringArray& l, const char* n) : log (l), name (n) {}
        bool constrainMove (KwPlacement&, const KwPlacement&) override { log.add (name); return false; }
        juce::StringArray& log;
        const char* name;
    };

    // The log and both constraints come before the rig and so outlive its tool, which still has
    // other registered when the test ends.
    juce::StringArray log;
    Named constraint (log, "constraint"), other (log, "other");
    PlacementRig rig;
    auto& tool = *rig.tool;
    tool.addConstraint (&constraint);
    tool.addConstraint (&other);
    tool.addConstraint (&constraint);

    // The repeated object is kept as a third entry at the end of the list and is not merged with
    // the first.
    ASSERT_EQ (tool.getConstraints().size(), 3u);
    EXPECT_EQ (tool.getConstraints()[2], &constraint);
    EXPECT_EQ (constraint.tool, &tool);
    EXPECT_EQ (other.tool, &tool);

    // An arrow-key nudge of the selected item asks each entry in turn.
    tool.selectItem (&rig.owner.add (200, 150, 100, 60), false);
    EXPECT_TRUE (rig.key (juce::KeyPress::rightKey));
    EXPECT_EQ (log, juce::StringArray ({ "constraint", "other", "constraint" }));

    // Removing it removes both entries and its tool; the other is still asked.
    tool.removeConstraint (&constraint);
    // One call takes out entries 0 and 2 together, which leaves other alone in the list.
    ASSERT_EQ (tool.getConstraints().size(), 1u);
    EXPECT_EQ (constraint.tool, nullptr);
    log.clear();
    EXPECT_TRUE (rig.key (juce::KeyPress::rightKey));
    EXPECT_EQ (log, juce::StringArray ({ "other" }));
    // The timer's handler is called directly, so the test does not wait for the timer to fire.
    tool.timerCallback (KwPlacementTool::nudgeTimerId);   // commits the nudge
}

TEST (ToolTree, TheLightToolKeepsTheShadingItIsGiven)
{
    // Declared before the tool, which is given its address, so that it lives longer. The tool must
    // hand back that same pointer, and null until one is set.
    KwShading shading;
    KwLightTool tool ("lightTool", {}, {}, {});
    EXPECT_EQ (tool.getShading(), nullptr);
    tool.setShading (&shading);
    EXPECT_EQ (tool.getShading(), &shading);
}
