/*
 * Checks how the placement tool consults its constraints while items are dragged, resized or
 * nudged. Constraints that log to one shared list are added to the tool, a gesture is run, and the
 * list shows who was asked, in which order and with which question. A constraint may change the
 * proposed placement in place, and answering true ends the questioning for that step. Single items
 * and groups have separate questions.
 */
#include "PlacementTestSupport.h"

#include "dormant/tools/placement/KwPlacementConstraint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace
{
    /** Logs "<name> <operation>" for every question, hands the step to correct (when set) and
        answers stops.
    */
    struct RecordingConstraint : public KwPlacementConstraint
    {
        // The log is kept by reference, so several constraints can write to one list and their
        // relative order shows. It has to outlive them.
        RecordingConstraint (juce::StringArray& sharedLog, const juce::String& constraintName, bool answer)
            : log (sharedLog), name (constraintName), stops (answer) {}

        bool constrainTransform (KwPlacement& item, const KwPlacement& before) override { return single ("transform", item, before); }
        bool constrainMove (KwPlacement& item, const KwPlacement& before) override { return single ("move", item, before); }

        bool constrainGroupTransform (std::vector<KwPlacement*>& items, const std::vector<KwPlacement>& before,
                                      KwPlacement& frame, const KwPlacement& frameBefore) override
        {
            return group ("group transform", items, before, frame, frameBefore);
        }

        bool constrainGroupMove (std::vector<KwPlacement*>& items, const std::vector<KwPlacement>& before,
                                 KwPlacement& frame, const KwPlacement& frameBefore) override
        {
            return group ("group move", items, before, frame, frameBefore);
        }

        bool single (const char* operation, KwPlacement& item, const KwPlacement& before)
        {
            log.add (name + " " + operation);
            // Copied, because the tool's own record may change with the next step.
            befores.push_back (before);
            // The correction is applied before the answer is returned, so a constraint can both
            // adjust the placement and end the chain.
            if (correct)
                correct (item);
            return stops;
        }

        bool group (const char* operation, std::vector<KwPlacement*>& items, const std::vector<KwPlacement>& before,
                    KwPlacement& frame, const KwPlacement& frameBefore)
        {
            // Logs the number of items and of earlier placements side by side; "2/2" shows that
            // the two lists match in length.
            log.add (name + " " + operation + " " + juce::String ((int) items.size()) + "/" + juce::String ((int) before.size()));
            // Records how far the frame moved in this one step. Group questions leave correct
            // unused.
            frameMoves.push_back (frame.center.x - frameBefore.center.x);
            return stops;
        }

        juce::StringArray& log;
        juce::String name;
        bool stops;
        // Empty means the placement is left as proposed.
        std::function<void (KwPlacement&)> correct;
        std::vector<KwPlacement> befores;
        std::vector<float> frameMoves;
    };

    juce::String steps (const juce::StringArray& log) { return log.joinIntoString (","); }
}

TEST (KwPlacementConstraintChain, AMoveStepAsksInOrderStopsAtTheFirstTrueAndKeepsItsCorrection)
{
    PlacementRig rig;
    auto& item = rig.owner.add (200, 150, 100, 60);
    rig.tool->selectItem (&item, false);

    juce::StringArray log;
    // They are asked in the order they are added below. The wall answers true, so the one after it
    // has no turn while the wall is present.
    RecordingConstraint first (log, "first", false), wall (log, "wall", true), never (log, "never", false);
    // Caps the centre at x 220. The corners have to be refreshed here, or they would still
    // describe the uncorrected position.
    wall.correct = [] (KwPlacement& p) { p.center.x = std::min (p.center.x, 220.0f); p.updateCorners(); };
    for (auto* c : { &first, &wall, &never })
        rig.tool->addConstraint (c);

    rig.owner.calls.clear();
    rig.drag ({ { 200, 150 }, { 215, 150 }, { 240, 150 } });
    // Two moves give two rounds of questions; the release commits without asking again.
    EXPECT_EQ (steps (log), "first move,wall move,first move,wall move");
    ASSERT_EQ (first.befores.size(), 2u);
    EXPECT_FLOAT_EQ (first.befores[0].center.x, 200.0f);   // each step is given the placement before it
    // The first step to 215 was under the wall's limit and so passed unchanged into the second as
    // its starting point. That step asks for 240 and is cut to 220.
    EXPECT_FLOAT_EQ (first.befores[1].center.x, 215.0f);

    // The wall's correction is what the item keeps, what the canvas shows and what is committed.
    EXPECT_FLOAT_EQ (item.center.x, 220.0f);
    EXPECT_FLOAT_EQ (std::max ({ item.corner0.x, item.corner1.x, item.corner2.x, item.corner3.x }), 220.0f + 50.0f);
    EXPECT_EQ (rig.owner.calls.joinIntoString (","), "changed step,changed step,changed final");
    EXPECT_EQ (rig.controller.renders.back(), item.boundingBox());

    // Taken off the tool, a constraint is no longer asked.
    rig.tool->removeConstraint (&wall);
    log.clear();
    // Starts at the corrected centre and moves 30 to the right. With the wall gone, 250 is allowed
    // and the last constraint finally gets its question.
    rig.drag ({ { 220, 150 }, { 250, 150 } });
    EXPECT_EQ (steps (log), "first move,never move");
    EXPECT_FLOAT_EQ (item.center.x, 250.0f);
}

TEST (KwPlacementConstraintChain, EachKindOfStepAsksItsOwnQuestion)
{
    PlacementRig rig;
    auto& item = rig.owner.add (200, 150, 200, 100);
    rig.tool->selectItem (&item, false);
    juce::StringArray log;
    RecordingConstraint only (log, "only", false);
    rig.tool->addConstraint (&only);

    rig.drag ({ { 300, 200 }, { 320, 210 } });   // corner 3
    // The first drag moved corner 3 from (100, 50) to (120, 60) off the centre, a factor of 1.2,
    // so the item is now 240 x 120 and its right edge lies at 320.
    rig.drag ({ { 320, 155 }, { 330, 155 } });   // the right edge's handle
    EXPECT_EQ (steps (log), "only transform,only transform");

    // Arrow keys nudge each selected item: one move question per item and key.
    log.clear();
    EXPECT_TRUE (rig.key (juce::KeyPress::rightKey));
    EXPECT_EQ (steps (log), "only move");

    // A group: the whole selection and the frame, before and after the step.
    rig.owner.add (60, 60, 40, 40);
    // Selects both items, which turns the following drags into group steps.
    rig.key ('a', juce::ModifierKeys (juce::ModifierKeys::ctrlModifier));
    log.clear();
    rig.drag ({ { 60, 60 }, { 70, 60 }, { 75, 60 } });
    EXPECT_EQ (steps (log), "only group move 2/2,only group move 2/2");
    // The earlier frame is the one before each step, not the one at the press: 60 to 70 gives 10,
    // then 70 to 75 gives 5.
    EXPECT_EQ (only.frameMoves, (std::vector<float> { 10.0f, 5.0f }));

    log.clear();
    // Fetched after the move, because the frame's corners travelled along with the group.
    const auto frame = rig.tool->getSelectionFrame();
    rig.drag ({ { frame.corner3.x, frame.corner3.y }, { frame.corner3.x + 20, frame.corner3.y + 10 } });
    EXPECT_EQ (steps (log), "only group transform 2/2");
}
