/*
 * Follows pointer input from a framework event to the record that tools receive. The first tests
 * check the conversion alone, with events whose pressure, tilt, keys and times are known. The
 * later ones send events through the real canvas and strokes through a fake one, both to a tool
 * that logs what it gets, so the two canvases can be seen to give tools the same order of calls
 * and the same pointer counts.
 */
#include "canvas/GenericAppDocument.h"
#include "canvas/KwTool.h"
#include "canvas/PointerRecord.h"
#include "support/FakeToolCanvas.h"
#include "support/RecordingLayerCallback.h"
#include "support/TestPictures.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
    juce::MouseEvent penEvent (juce::Component& c, juce::Point<float> pos, juce::Point<float> press, float pressure,
                               juce::ModifierKeys mods = {}, float tiltX = 0.0f, int clicks = 1)
    {
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        // A fixed time, with the event 40 ms after it, makes the record's time predictable:
        // 1000000 + 40.
        const auto pressTime = juce::Time (1000000);
        return juce::MouseEvent (source, pos, mods, pressure, 0.25f, 0.0f, tiltX, -0.5f,
                                 &c, &c, pressTime + juce::RelativeTime::milliseconds (40), press, pressTime, clicks,
                                 pos.getDistanceFrom (press) > 3.0f);
    }

    /** A tool that logs the records the canvas hands it, with the pointer count at each. */
    class RecordingTool : public KwTool
    {
    public:
        RecordingTool() : KwTool ("recordingTool", {}, {}, {}) {}

        juce::StringArray log;
        std::vector<PointerRecord> records;

        void canvasMouseDown (const PointerRecord& e) override { note ("down", e); }
        void canvasMouseDrag (const PointerRecord& e) override { note ("drag", e); }
        void canvasMouseUp (const PointerRecord& e) override { note ("up", e); }
        void canvasMouseMove (const PointerRecord& e) override { note ("move", e); }
        void canvasMouseExit (const PointerRecord& e) override { note ("exit", e); }

    private:
        void note (const char* what, const PointerRecord& e)
        {
            records.push_back (e);
            // The count is asked for during the call, which shows whether the canvas changes its
            // pointer list before or after it tells the tool. The tool must have a canvas by then.
            log.add (juce::String (what) + " " + juce::String (getCanvas()->getPointerCount()));
        }
    };
}

TEST (PointerRecord, PressureIsUsableForEveryFrameworkValue)
{
    // NaN compares false with everything, so a check that only looks for values too low or too
    // high would let it through.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct { float framework, usable; } cases[] = {
        { juce::MouseInputSource::defaultPressure, 1.0f },   // a plain mouse
        { -1.0f, 1.0f }, { nan, 1.0f }, { inf, 1.0f }, { 1.5f, 1.0f },
        { 0.004f, 0.004f }, { 0.5f, 0.5f }, { 1.0f, 1.0f },  // a pen's full pressure stays
    };

    // Whatever is not a usable pressure becomes full pressure, so that a device without a pen
    // still paints. Small real values such as 0.004 are kept and not rounded away.
    for (const auto& c : cases)
        EXPECT_EQ (PointerRecord::usablePressure (c.framework), c.usable) << c.framework;
}

TEST (PointerRecord, CopiesEverythingTheToolsUseFromAFrameworkEvent)
{
    juce::Component view;
    view.setSize (200, 200);

    const auto mods = juce::ModifierKeys (juce::ModifierKeys::shiftModifier | juce::ModifierKeys::altModifier);
    const auto r = PointerRecord::fromMouseEvent (penEvent (view, { 20.75f, 30.25f }, { 10.0f, 10.0f }, 0.5f, mods, 0.75f, 2));

    EXPECT_EQ (r.sourceIndex, 0);
    EXPECT_EQ (r.position, juce::Point<float> (20.75f, 30.25f));
    EXPECT_EQ (r.getPosition(), juce::Point<int> (21, 30));   // rounded as the framework rounds
    EXPECT_EQ (r.getPressPosition(), juce::Point<int> (10, 10));
    EXPECT_EQ (r.clickCount, 2);
    EXPECT_TRUE (r.shiftDown);
    EXPECT_FALSE (r.ctrlDown);
    EXPECT_TRUE (r.altDown);
    // Shift and alt together make 5, with the bit for ctrl left clear.
    EXPECT_EQ (r.getModifierBits(), 5);
    EXPECT_EQ (r.pressure, 0.5f);
    EXPECT_EQ (r.orientation, 0.25f);
    EXPECT_EQ (r.tiltX, 0.75f);
    EXPECT_EQ (r.tiltY, -0.5f);
    // The points are about 23 pixels apart, well over the helper's limit of 3.
    EXPECT_TRUE (r.movedSincePress);
    EXPECT_EQ (r.timeMs, 1000040);

    const auto still = PointerRecord::fromMouseEvent (penEvent (view, { 10, 10 }, { 10, 10 }, juce::MouseInputSource::defaultPressure));
    EXPECT_EQ (still.pressure, 1.0f);
    EXPECT_FALSE (still.movedSincePress);
    EXPECT_EQ (still.getModifierBits(), 0);
}

TEST (PointerRecord, TheCanvasHandsOneRecordPerEventToItsTool)
{
    GenericAppDocument canvas;
    canvas.setSize (400, 300);
    canvas.setImage (TestPictures::makePhotoLike (100, 100));

    RecordingTool tool;
    tool.setActive (true);
    // This also gives the tool its canvas, which the log needs; the test makes no setCanvas call
    // of its own.
    canvas.setCurrentTool (&tool);

    const float plainMouse = juce::MouseInputSource::defaultPressure;
    canvas.mouseMove (penEvent (canvas, { 5, 5 }, { 5, 5 }, plainMouse));
    canvas.mouseDown (penEvent (canvas, { 10, 10 }, { 10, 10 }, plainMouse));
    canvas.mouseDrag (penEvent (canvas, { 40.5f, 10 }, { 10, 10 }, plainMouse));
    canvas.mouseUp (penEvent (canvas, { 40.5f, 10 }, { 10, 10 }, plainMouse));
    canvas.mouseExit (penEvent (canvas, { 40.5f, 10 }, { 10, 10 }, plainMouse));

    // The released pointer still counts during its own release.
    EXPECT_EQ (tool.log.joinIntoString (", "), "move 0, down 1, drag 1, up 1, exit 0");
    EXPECT_EQ (tool.getCanvas(), &canvas);
    ASSERT_EQ (tool.records.size(), 5u);
    // The fraction survives in the record, and only getPosition rounds.
    EXPECT_EQ (tool.records[2].position.x, 40.5f);
    EXPECT_EQ (tool.records[2].pressure, 1.0f);   // a plain mouse still paints
    EXPECT_TRUE (tool.records[3].movedSincePress);

    // Without a picture the tool takes no input.
    canvas.setImage (nullptr);
    canvas.mouseDown (penEvent (canvas, { 10, 10 }, { 10, 10 }, plainMouse));
    canvas.mouseUp (penEvent (canvas, { 10, 10 }, { 10, 10 }, plainMouse));
    // Still the five entries from before, so neither the press nor the release got through.
    EXPECT_EQ (tool.log.size(), 5);
}

TEST (PointerRecord, ToolsRunOnTheFakeCanvasAndController)
{
    FakeToolCanvas canvas (100, 100);
    RecordingLayerCallback controller;
    RecordingTool tool;
    tool.setController (&controller);
    EXPECT_EQ (tool.getController(), &controller);

    canvas.setCurrentTool (&tool);
    // The fake canvas is linked by hand in both directions before the tool is made active.
    tool.setCanvas (&canvas);
    tool.setActive (true);
    // A different cursor is set first, so that the return to the normal one can be seen below.
    canvas.setViewCursor (juce::MouseCursor::NoCursor);
    canvas.stroke (tool, { 10, 10 }, { { 20, 10 }, { 30, 10 } });
    // A stroke is one press, one drag for each further point and one release, and the counts match
    // what the real canvas gives.
    EXPECT_EQ (tool.log.joinIntoString (", "), "down 1, drag 1, drag 1, up 1");
    EXPECT_TRUE (canvas.pointers.empty());

    // Deactivation gives the view its normal cursor back and the canvas forgets the tool.
    tool.setActive (false);
    EXPECT_EQ (canvas.getCurrentTool(), nullptr);
    EXPECT_EQ (canvas.cursor, juce::MouseCursor (juce::MouseCursor::NormalCursor));
}
