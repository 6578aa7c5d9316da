#include "document/UndoSnapshots.h"

#include "layers/StaticImageLayer.h"
#include "layers/TwoTone.h"
#include "layers/Watercolor.h"

#include <gtest/gtest.h>

namespace
{
    /** The parts of the controller undo needs: a stack, a settings set and the type switch. */
    struct Workspace
    {
        LayerManager stack;
        KwUndo undo;
        juce::PropertySet settings;
        const juce::StringArray typeNames { "Morvane", "Two Tone" };

        Workspace()
        {
            stack.appendLayer (std::make_unique<StaticImageLayer>());
            stack.appendLayer (std::make_unique<Watercolor>());
            settings.setValue (UndoSnapshots::freshProjectKey, true);
        }

        Watercolor& effect() { return dynamic_cast<Watercolor&> (*stack.getLayer (1)); }

        void setSaturation (float value)
        {
            KwPropertySet set;
            set.setFloatValue ("saturation", value);
            effect().loadSettings (set, {});
            UndoSnapshots::push (undo, stack, settings);
        }

        void selectType (int index)
        {
            const bool twoTone = dynamic_cast<TwoTone*> (stack.getLayer (1)) != nullptr;

            if (twoTone == (index == 1))
                return;

            stack.removeLayer (stack.getLayer (1));
            stack.appendLayer (index == 1 ? std::unique_ptr<Layer> (std::make_unique<TwoTone>())
                                          : std::unique_ptr<Layer> (std::make_unique<Watercolor>()));
        }

        /** One undo or redo as the controller does it; false when there was nothing to step to. */
        bool step (bool back)
        {
            const auto snapshot = back ? undo.undo() : undo.redo();

            if (UndoSnapshots::isEmpty (snapshot))
                return false;

            selectType (UndoSnapshots::findTypeIndex (snapshot, typeNames));
            return UndoSnapshots::apply (snapshot, stack);
        }

        float saturation() { return effect().getSettings().saturation; }
    };
}

// A sequence of slider changes stepped back and forth: each step gives the value it should, the
// ends of the stack change nothing, and only five snapshots are kept.
TEST (UndoSnapshots, UndoRedoTable)
{
    Workspace w;
    UndoSnapshots::push (w.undo, w.stack, w.settings);     // the opening's snapshot
    EXPECT_FALSE (w.step (true));                           // nothing older than the opening
    EXPECT_TRUE (w.settings.getBoolValue (UndoSnapshots::freshProjectKey, true));

    for (float v : { 0.1f, 0.2f, 0.3f, 0.4f, 0.5f })
        w.setSaturation (v);

    EXPECT_FALSE (w.settings.getBoolValue (UndoSnapshots::freshProjectKey, true));
    EXPECT_EQ (w.settings.getIntValue (UndoSnapshots::undoCountKey), 6);

    struct Step { bool back; bool moves; float saturation; };
    const Step table[] = {
        { true, true, 0.4f }, { true, true, 0.3f }, { true, true, 0.2f }, { true, true, 0.1f },
        { true, false, 0.1f },                              // five kept: the opening fell out
        { false, true, 0.2f }, { false, true, 0.3f }, { false, true, 0.4f }, { false, true, 0.5f },
        { false, true, 0.5f },                              // a full stack answers its newest again: no change
        { true, true, 0.4f },
    };

    for (size_t i = 0; i < std::size (table); ++i)
    {
        EXPECT_EQ (w.step (table[i].back), table[i].moves) << "step " << i;
        EXPECT_FLOAT_EQ (w.saturation(), table[i].saturation) << "step " << i;
    }

    // A change after an undo drops the redo branch; undo and redo do not count as changes.
    const int count = w.settings.getIntValue (UndoSnapshots::undoCountKey);
    w.setSaturation (0.9f);
    w.step (false);
    EXPECT_FLOAT_EQ (w.saturation(), 0.9f);
    EXPECT_TRUE (w.step (true));
    EXPECT_FLOAT_EQ (w.saturation(), 0.4f);
    EXPECT_EQ (w.settings.getIntValue (UndoSnapshots::undoCountKey), count + 1);
}

// Undo across an effect-type change brings the earlier type back with its settings.
TEST (UndoSnapshots, UndoReturnsToTheEarlierEffectType)
{
    Workspace w;
    w.setSaturation (0.25f);
    w.selectType (1);
    UndoSnapshots::push (w.undo, w.stack, w.settings);
    ASSERT_NE (dynamic_cast<TwoTone*> (w.stack.getLayer (1)), nullptr);
    w.setSaturation (0.75f);

    EXPECT_TRUE (w.step (true));
    EXPECT_NE (dynamic_cast<TwoTone*> (w.stack.getLayer (1)), nullptr);
    EXPECT_TRUE (w.step (true));
    EXPECT_EQ (dynamic_cast<TwoTone*> (w.stack.getLayer (1)), nullptr);
    EXPECT_FLOAT_EQ (w.saturation(), 0.25f);

    // A stack with no effect layer gives an empty snapshot, which applies nothing.
    LayerManager bare;
    bare.appendLayer (std::make_unique<StaticImageLayer>());
    EXPECT_TRUE (UndoSnapshots::isEmpty (UndoSnapshots::make (bare)));
    EXPECT_FALSE (UndoSnapshots::apply (UndoSnapshots::make (w.stack), bare));
}
