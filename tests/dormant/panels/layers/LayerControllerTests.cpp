/*
 * Exercises the layer panel against a real layer stack, with recording doubles for the workspace
 * and the stack's callback. Clicks and button presses go to the panel's handlers directly; the
 * tests then compare three things that must agree: the stack's order, the panel's rows and the
 * calls the delegate received. Layer 0 is the photo and has no row, so row i shows layer i + 1,
 * and row 0 is the lowest on screen. Changing the selection can rebuild the rows, so row pointers
 * are fetched again after it. Drags finish in two stages: the stack is reordered on release, while
 * the render and the undo snapshot follow from a timer.
 */
#include "dormant/panels/layers/LayerController.h"

#include "dormant/panels/dialogs/KwConfirmQuestion.h"
#include "layers/LayerTestSupport.h"
#include "widgets/WidgetTestSupport.h"

namespace
{
    /** A probe layer with a name, optionally pinned, that counts the destructors run. */
    struct PanelLayer : ProbeLayer
    {
        // The name and the pin are set only here: createInstance gives a layer with neither, so a
        // copy gets its name from whoever duplicates it.
        explicit PanelLayer (const juce::String& n = {}, bool pin = false) : pinnedLayer (pin) { setName (n); }
        ~PanelLayer() override { ++destroyed; }
        juce::String getClassName() const override { return "PanelLayer"; }
        std::unique_ptr<Layer> createInstance() const override { return std::make_unique<PanelLayer>(); }
        bool isPinned() const override { return pinnedLayer; }
        bool pinnedLayer;
        // One counter for layers and sub-layers, shared by every test in the program. It has to be
        // set to zero just before the step whose deletions are counted.
        static inline int destroyed = 0;
    };

    struct PanelSubLayer : SubLayer
    {
        ~PanelSubLayer() override { ++PanelLayer::destroyed; }
        std::unique_ptr<Layer> createInstance() const override { return std::make_unique<PanelSubLayer>(); }
        // Counts the notifications, so a test can tell a sub-layer that was told once on being
        // added from one that was merely stored.
        void visibilityChanged() override { ++told; }
        int told = 0;
    };

    /** The workspace side of the panel, recording what it was asked. */
    struct RecordingDelegate : LayerControllerDelegate
    {
        void layerSelected (Layer* layer) override { selections.push_back (layer); }
        void fillLayerTypeMenu (ItemList& list) override { list.addItem ("Probe"); }
        // Adds a row through the panel itself, so the panel pointer must be set first; while it is
        // null the request is dropped.
        void addLayerOfType (int, int type) override { if (panel != nullptr) panel->addLayerRow (std::make_unique<PanelLayer> ("new" + juce::String (type)), -1); }
        bool hasOpenPicture() override { return pictureOpen; }
        void pushUndoSnapshot() override { ++undoPushes; }
        void setRenderPending() override { ++renderPending; }
        void resetLayers() override { ++resets; }
        void grabCanvasFocus() override { ++focus; }

        LayerController* panel = nullptr;
        std::vector<Layer*> selections;
        bool pictureOpen = true;
        int undoPushes = 0, renderPending = 0, resets = 0, focus = 0;
    };

    // Builds a left-button event at p in the component's own coordinates. The press position
    // equals p and the dragged flag is false, even for events used as drags, so the event's own
    // drag distance is 0 and a handler has to remember where the press was.
    juce::MouseEvent eventOn (juce::Component& c, juce::Point<float> p, juce::ModifierKeys mods = {}, int msLater = 0)
    {
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        const auto now = juce::Time::getCurrentTime() + juce::RelativeTime::milliseconds (msLater);
        return juce::MouseEvent (source, p, mods.withFlags (juce::ModifierKeys::leftButtonModifier),
                                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                 juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                 juce::MouseInputSource::defaultTiltY, &c, &c, now, p, now, 1, false);
    }
}

/** A panel over a stack of the photo and three named layers, 256 x 334, with the kit's pictures. */
class LayerControllerTest : public ::testing::Test
{
protected:
    LayerControllerTest()
    {
        WidgetTest::ensureKitPictures();
        // The registry is global, so entries left by another test would shift the indices used
        // here; the destructor clears it again for the next one.
        gSubLayerEffectRegistry.clear();
        stack.setCallback (&stackCallback);
        // The photo goes in first to become layer 0, below the named layers.
        auto photo = std::make_unique<StaticImageLayer>();
        photo->setPicture (TestPictures::makePhotoLike (8, 6, 3));
        stack.appendLayer (std::move (photo));

        for (auto* name : { "one", "two", "three" })
            stack.appendLayer (std::make_unique<PanelLayer> (name));

        // The delegate gets its panel before the panel gets its delegate, so a request arriving
        // during the setup below already finds it.
        delegate.panel = &panel;
        panel.setDelegate (&delegate);
        panel.setLayerStack (&stack);
        panel.setBounds (0, 0, 256, 334);
        panel.update();
        // Cleared last, so that layers made and dropped during the setup are not counted.
        PanelLayer::destroyed = 0;
    }

    ~LayerControllerTest() override { gSubLayerEffectRegistry.clear(); }

    // Row i belongs to layer i + 1. The pointer is good only until the rows are next rebuilt.
    LayerItem* row (int i) { return panel.getRows()[(size_t) i]; }

    /** A click on component the way the framework delivers it: the component first, then the
        panel as listener, unless the component went meanwhile.
    */
    void click (juce::Component& c, juce::ModifierKeys mods = {})
    {
        // A press can change the selection and rebuild the rows, which deletes the component the
        // event refers to. Each later step is therefore skipped once it is gone.
        juce::Component::SafePointer<juce::Component> alive (&c);
        const auto e = eventOn (c, { 5.0f, 5.0f }, mods);
        c.mouseDown (e);
        if (alive != nullptr) panel.mouseDown (e);
        if (alive != nullptr) c.mouseUp (e);
        if (alive != nullptr) panel.mouseUp (e);
    }

    juce::String names()
    {
        juce::StringArray list;
        // Starts at 1 to leave out the photo; the names run from the bottom layer up, the reverse
        // of the list on screen.
        for (int i = 1; i < stack.getNumLayers(); ++i)
            list.add (stack.getLayer (i)->getName());
        return list.joinIntoString (" ");
    }

    // Members are destroyed in reverse order, so the panel goes before the delegate and the stack
    // it points to. Keep it declared after them.
    WidgetTest::FakeController controller;
    RecordingManagerCallback stackCallback;
    LayerManager stack;
    RecordingDelegate delegate;
    LayerController panel;
};

TEST_F (LayerControllerTest, RowsFollowTheStackTopFirstAndTheContainerGrowsWithThem)
{
    ASSERT_EQ (panel.getRows().size(), 3u);
    EXPECT_EQ (&row (2)->getLayer(), stack.getLayer (3));
    EXPECT_EQ (row (2)->getY(), 0);
    // A plain row is 41 pixels high with one pixel between rows, so the lowest of three starts at
    // 2 * 42 = 84.
    EXPECT_EQ (row (0)->getY(), 84);
    // The component's name comes from the row index and not from the layer, which is called "one".
    EXPECT_EQ (row (0)->getName(), "Layer0");
    EXPECT_EQ (panel.getRowContainer()->getHeight(), panel.getScroller()->getHeight());   // fills the view

    // Seven additions take the panel from three rows to its limit of ten, and each pushes one undo
    // snapshot.
    for (int n = 3; n < 10; ++n)
        panel.addLayerRow (std::make_unique<PanelLayer> ("x" + juce::String (n)), -1);

    ASSERT_EQ (panel.getRows().size(), 10u);
    // Ten rows need 420 pixels, more than the panel's 334, so the container now outgrows the view.
    EXPECT_EQ (panel.getRowContainer()->getHeight(), 10 * 42);
    EXPECT_FALSE (panel.getButton ("addLayerButton")->isEnabled());
    EXPECT_EQ (delegate.undoPushes, 7);

    panel.removeRowAt (0);
    panel.controlChanged (panel.getButton ("removeLayerButton"));
    // Below ten rows the add button has to come back by itself, without an explicit update.
    EXPECT_TRUE (panel.getButton ("addLayerButton")->isEnabled());

    // Photo only: no rows, the view back at the top.
    while (! panel.getRows().empty())
        panel.removeRowAt (0);
    EXPECT_EQ (stack.getNumLayers(), 1);
    EXPECT_EQ (panel.getScroller()->getViewPositionY(), 0);
    EXPECT_EQ (delegate.selections.back(), nullptr);
}

TEST_F (LayerControllerTest, APlainClickSelectsOnceAndCtrlClicksLeaveNoSingleLayer)
{
    click (*row (1));
    ASSERT_EQ (delegate.selections.size(), 1u);
    EXPECT_EQ (delegate.selections[0], stack.getLayer (2));

    // The same click again: nothing rebuilt, nobody told.
    juce::Component::SafePointer<LayerItem> same (row (1));
    click (*row (1));
    // A surviving row proves that the second click caused no rebuild, which the selection count
    // alone would not show.
    EXPECT_NE (same, nullptr);
    EXPECT_EQ (delegate.selections.size(), 1u);

    click (*row (2), juce::ModifierKeys::ctrlModifier);
    // With layers 2 and 3 both selected there is no single layer to report, so the delegate gets
    // null. The remove button stays enabled because it works on several.
    EXPECT_EQ (delegate.selections.back(), nullptr);
    EXPECT_TRUE (panel.getButton ("removeLayerButton")->isEnabled());

    click (*row (2), juce::ModifierKeys::ctrlModifier);   // back to one
    EXPECT_EQ (delegate.selections.back(), stack.getLayer (2));
    click (*row (1), juce::ModifierKeys::ctrlModifier);   // the only one off
    EXPECT_EQ (delegate.selections.back(), nullptr);
    EXPECT_EQ (stack.getSelectedLayers().size(), 0u);

    // No picture: the mouse does nothing.
    delegate.pictureOpen = false;
    // The count is taken after the picture is closed and has to stay the same, whatever the
    // earlier clicks added.
    const auto told = delegate.selections.size();
    panel.mouseDown (eventOn (*row (0), { 5, 5 }));
    panel.controlChanged (panel.getButton ("removeLayerButton"));
    EXPECT_EQ (delegate.selections.size(), told);
    EXPECT_EQ (stack.getNumLayers(), 4);
}

TEST_F (LayerControllerTest, RowsMeasureTheirSubRowsAndNamesLandInTheLayer)
{
    auto* layer = stack.getLayer (2);
    layer->addSubLayer (std::make_unique<PanelSubLayer>());
    layer->addSubLayer (std::make_unique<PanelSubLayer>());
    layer->setVisible (false);
    // The sub-layers were added to the layer directly, so the panel learns of them only through
    // this update.
    panel.update();

    // Each sub-row adds 26 pixels to the plain 41: 41 + 2 * 26 = 93.
    EXPECT_EQ (row (1)->getHeight(), 93);
    EXPECT_EQ (row (1)->getSubRowContainer()->getY(), 40);
    // The top row takes 41 + 1 = 42 and the middle one 93 + 1 = 94, so the lowest starts at 136.
    EXPECT_EQ (row (0)->getY(), 42 + 94);
    ASSERT_EQ (row (1)->getSubRows().size(), 2u);

    // A visible sub-layer under a hidden layer shows the light grey dot.
    auto* sub = row (1)->getSubRows()[0];
    EXPECT_TRUE (sub->getVisibilityButton()->getNormalImage().getPixelAt (20, 20)
                 == LayerItem::dimmedDot().getPixelAt (20, 20));

    // The name field of the selected layer is editable; an edit renames the layer.
    click (*row (2));
    auto* label = row (2)->getNamePart()->getNameLabel();
    EXPECT_TRUE (label->isEditableOnSingleClick());
    // The synchronous notification runs the rename before setText returns, so the layer can be
    // read on the next line.
    label->setText ("Wash", juce::sendNotificationSync);
    EXPECT_EQ (stack.getLayer (3)->getName(), "Wash");
    panel.update();
    // The label is fetched again through row(), since the update may have replaced the one held
    // above.
    EXPECT_EQ (row (2)->getNamePart()->getNameLabel()->getText(), "Wash");
}

TEST_F (LayerControllerTest, RemoveTakesTheUnpinnedSelectionAndASelectedSubLayerAlone)
{
    stack.removeLayers (false, true);
    stack.appendLayer (std::make_unique<PanelLayer> ("pin", true));
    stack.appendLayer (std::make_unique<PanelLayer> ("a"));
    stack.appendLayer (std::make_unique<PanelLayer> ("b"));
    stack.appendLayer (std::make_unique<PanelLayer> ("c"));
    // Selects pin, a and b but not c, so that the selection mixes a pinned layer with removable
    // ones.
    for (int i : { 1, 2, 3 })
        stack.getLayer (i)->setSelected (true);
    panel.update();
    PanelLayer::destroyed = 0;

    panel.controlChanged (panel.getButton ("removeLayerButton"));
    EXPECT_EQ (names(), "pin c");
    // Only a and b are deleted, and the two removals share one undo snapshot.
    EXPECT_EQ (PanelLayer::destroyed, 2);
    EXPECT_EQ (delegate.undoPushes, 1);
    EXPECT_TRUE (stack.getLayer (2)->isSelected());   // the top remaining row

    // A selected sub-layer goes first, alone, and for good.
    stack.getLayer (2)->addSubLayer (std::make_unique<PanelSubLayer>());
    // The row for the new sub-layer has to exist before it can be clicked.
    panel.update();
    click (*row (1)->getSubRows()[0]->getBackground());
    EXPECT_TRUE (stack.getLayer (2)->getSubLayers()[0]->isSelected());
    PanelLayer::destroyed = 0;
    panel.controlChanged (panel.getButton ("removeLayerButton"));
    // Layer c stays although its own sub-layer was the target: the count is one deletion, not two.
    EXPECT_EQ (PanelLayer::destroyed, 1);
    EXPECT_TRUE (stack.getLayer (2)->getSubLayers().empty());
    EXPECT_EQ (names(), "pin c");
    // Still 1 from the earlier removal: taking out a sub-layer pushes no snapshot.
    EXPECT_EQ (delegate.undoPushes, 1);
    // Without its sub-row the row shrinks from 67 back to 41.
    EXPECT_EQ (row (1)->getHeight(), 41);
}

TEST_F (LayerControllerTest, DuplicatePutsACopyAboveItsSourceAndStopsAtTheLimit)
{
    stack.getLayer (2)->setName ("Wash");
    click (*row (1));
    panel.itemChosen (nullptr, 0);   // no list: nothing
    KwPopoverComboBox list ("duplicateLayerPopoverBox", 150, 150, false);
    panel.itemChosen (&list, 0);

    // The copy goes in at index 3, directly above its source at 2, and moves "three" up to 4.
    EXPECT_EQ (names(), "one Wash Wash copy three");
    EXPECT_TRUE (stack.getLayer (3)->isSelected());
    // The selection moves from the source to the copy instead of growing to both.
    EXPECT_EQ (stack.getSelectedLayers().size(), 1u);
    EXPECT_EQ (delegate.undoPushes, 1);
    EXPECT_EQ (delegate.focus, 1);

    // Several selected: copies of the layers, never past ten rows.
    for (int n = 0; n < 4; ++n)
        panel.addLayerRow (std::make_unique<PanelLayer> ("x"), -1);
    panel.selectAll();
    // Four rows after the first copy and four more make eight. Copying all eight would give 16, so
    // the limit cuts the operation short after two.
    ASSERT_EQ (panel.getRows().size(), 8u);
    panel.itemChosen (&list, 0);
    EXPECT_EQ (panel.getRows().size(), 10u);
    EXPECT_FALSE (panel.getButton ("addLayerButton")->isEnabled());

    // At ten rows one selected layer is not duplicated, and nothing is pushed.
    click (*row (0));
    // Read after the click, so that only the refused duplication is measured.
    const int pushes = delegate.undoPushes;
    panel.itemChosen (&list, 0);
    EXPECT_EQ (panel.getRows().size(), 10u);
    EXPECT_EQ (delegate.undoPushes, pushes);
}

TEST_F (LayerControllerTest, ResetAsksFirstAndCancelChangesNothing)
{
    KwPopoverComboBox list ("duplicateLayerPopoverBox", 150, 150, false);
    juce::StringArray asked;

    // Cancel goes first, while the reset count is still 0; the second pass then raises it to 1.
    for (const bool ok : { false, true })
    {
        // Answers in place of the question box for one pass. It captures ok by reference, so it
        // must not outlive the loop body.
        KwConfirmQuestion::ScopedAnswerer answer ([&] (const juce::String& title, const juce::String& message)
        {
            asked.add (title + "|" + message);
            return ok;
        });
        panel.itemChosen (&list, 1);
        EXPECT_EQ (delegate.resets, ok ? 1 : 0);
        // The names stay the same even after OK, because the panel leaves the reset to the
        // delegate, which only counts it here.
        EXPECT_EQ (names(), "one two three");
    }

    EXPECT_EQ (asked[0], "Reset Layers?|This will clear your layers and set them to the defaults");
}

TEST_F (LayerControllerTest, SubLayerEntriesAreCheckedAndAddedUnderTheSelectedLayer)
{
    click (*row (0));
    juce::Component entry;

    // The entry's name ends in the registry index, and the panel reads its choice from there.
    // Index 0 does not exist yet.
    entry.setName ("gSubLayerEffectRegistry0");   // the registry is empty
    panel.controlChanged (&entry);
    EXPECT_TRUE (stack.getLayer (1)->getSubLayers().empty());

    gSubLayerEffectRegistry.add (std::make_unique<PanelLayer>());    // not a sub-layer kind
    gSubLayerEffectRegistry.add (std::make_unique<PanelSubLayer>());
    // Cleared after the registry is filled, so the count covers just the instance made for the
    // rejected entry.
    PanelLayer::destroyed = 0;
    panel.controlChanged (&entry);
    EXPECT_TRUE (stack.getLayer (1)->getSubLayers().empty());
    EXPECT_EQ (PanelLayer::destroyed, 1);   // the stray instance is not kept

    // The registry holds two entries, so these are one below the range, one past its end and no
    // number at all.
    for (auto* bad : { "gSubLayerEffectRegistry-1", "gSubLayerEffectRegistry2", "gSubLayerEffectRegistryx" })
    {
        entry.setName (bad);
        panel.controlChanged (&entry);
    }
    EXPECT_TRUE (stack.getLayer (1)->getSubLayers().empty());

    // The call-out lists the registry; its entry adds a sub-layer, selected and told.
    panel.controlChanged (panel.getButton ("addSubLayerButton"));
    ASSERT_NE (panel.getSubLayerCallOut(), nullptr);
    entry.setName ("gSubLayerEffectRegistry1");
    panel.controlChanged (&entry);
    // The call-out goes through the message loop, so a short pump is needed before it can be found
    // missing.
    WidgetTest::pumpMessages (30);
    EXPECT_EQ (panel.getSubLayerCallOut(), nullptr);
    ASSERT_EQ (stack.getLayer (1)->getSubLayers().size(), 1u);
    // The cast shows that the sub-layer was made by the chosen registry entry and is not some
    // other kind.
    auto* sub = dynamic_cast<PanelSubLayer*> (stack.getLayer (1)->getSubLayers()[0].get());
    ASSERT_NE (sub, nullptr);
    EXPECT_TRUE (sub->isSelected());
    EXPECT_EQ (sub->told, 1);
    // One sub-row: 41 + 26 = 67.
    EXPECT_EQ (row (0)->getHeight(), 67);

    // A call-out dismissed without a choice goes too.
    panel.controlChanged (panel.getButton ("addSubLayerButton"));
    ASSERT_NE (panel.getSubLayerCallOut(), nullptr);
    panel.getSubLayerCallOut()->requestClose();
    WidgetTest::pumpMessages (30);
    EXPECT_EQ (panel.getSubLayerCallOut(), nullptr);
}

TEST_F (LayerControllerTest, VisibilityTogglesRenderAndMarkARenderPendingWhenNothingAboveFollows)
{
    // The layers start clean, so a dirty one afterwards must come from a toggle.
    for (int i = 1; i < 4; ++i)
        stack.getLayer (i)->setDirty (false);

    const int before = stackCallback.renderRequests;
    row (2)->controlChanged (row (2)->getVisibilityButton());   // the top layer: nothing above
    EXPECT_FALSE (stack.getLayer (3)->isVisible());
    EXPECT_EQ (delegate.renderPending, 1);
    // Hiding the top layer marks nothing above it, yet a render is still asked for, and the
    // delegate is told that one is pending.
    EXPECT_EQ (stackCallback.renderRequests, before + 1);
    EXPECT_EQ (delegate.undoPushes, 1);

    row (0)->controlChanged (row (0)->getVisibilityButton());   // the layers above follow it
    // This toggle has layers above that become dirty and carry the change, so the pending count
    // stays at 1.
    EXPECT_EQ (delegate.renderPending, 1);
    EXPECT_TRUE (stack.getLayer (2)->isDirty());
}

//==============================================================================
/** Drags through the panel's handlers as the framework delivers them: the press on a row, the
    drags and the release in the row container's (or scroller's) coordinates.
*/
class LayerDragTest : public LayerControllerTest
{
protected:
    // Sends only the press; the drags and the release go to the panel separately, so a test can
    // wait out the long press in between.
    void press (LayerItem& r, juce::Point<float> at)
    {
        juce::Component::SafePointer<juce::Component> alive (&r);
        const auto e = eventOn (r, at);
        r.mouseDown (e);
        if (alive != nullptr)   // a sub-row selects itself on the press, and goes with the rebuild
            panel.mouseDown (e);
    }

    void holdStill()
    {
        // The long press runs on a timer, so messages have to be pumped until the panel enters
        // drag mode. Dragging before that scrolls the list instead of moving a row.
        ASSERT_TRUE (DormantPanelPump::until ([this] { return panel.isRowsDragMode(); }, 3000));
    }

    // Moves in steps of ten pixels, up or down, and always ends exactly on toY: 20 to 150 sends
    // 20, 30 and so on to 140, then 150. A short way such as 62 to 66 sends just its two ends.
    void dragTo (juce::Component& c, int x, int fromY, int toY)
    {
        const int step = toY > fromY ? 10 : -10;
        for (int y = fromY; (toY - y) * step > 0; y += step)
            panel.mouseDrag (eventOn (c, { (float) x, (float) y }));
        panel.mouseDrag (eventOn (c, { (float) x, (float) toY }));
    }

    // Reaches the panel alone; a test that needs the row's own mouseUp calls it beforehand.
    void release (juce::Component& c, int x, int y) { panel.mouseUp (eventOn (c, { (float) x, (float) y })); }

    struct DormantPanelPump
    {
        template <typename F>
        static bool until (F done, int ms)
        {
            const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) ms;
            while (! done() && juce::Time::getMillisecondCounter() < end)
                WidgetTest::pumpMessages (10);
            // Asks once more after the time is up, so a condition met during the last pump still
            // counts.
            return done();
        }
    };
};

TEST_F (LayerDragTest, AHeldRowDraggedToTheBottomRotatesTheStackWithOneRenderAndOneSnapshotLater)
{
    auto* container = panel.getRowContainer();
    press (*row (2), { 50.0f, 20.0f });
    holdStill();
    // The row's top is at 0, so the press at 20 within it is also 20 in the container. The end at
    // 150 lies below all three rows, which take up 126.
    dragTo (*container, 50, 20, 150);

    const int renders = stackCallback.renderRequests;
    release (*container, 50, 150);
    EXPECT_EQ (names(), "three one two");
    // The index of the lowest row that changed, which tells the later render where to start.
    EXPECT_EQ (panel.getLowestMovedIndex(), 0);
    // The order is already new, but the snapshot waits for the timer, so it must not have been
    // pushed yet.
    EXPECT_EQ (delegate.undoPushes, 0);
    EXPECT_TRUE (delegate.selections.empty());

    ASSERT_TRUE (DormantPanelPump::until ([this] { return delegate.undoPushes > 0; }, 3000));
    EXPECT_EQ (delegate.undoPushes, 1);
    EXPECT_EQ (stackCallback.renderRequests, renders + 1);
    // The move reached the lowest row, so every layer above the photo has to be drawn again.
    for (int i = 1; i < 4; ++i)
        EXPECT_TRUE (stack.getLayer (i)->isDirty());
    EXPECT_EQ (&row (0)->getLayer(), stack.getLayer (1));
}

TEST_F (LayerDragTest, ADropOnItsOwnSlotChangesNothingAndPushesNothing)
{
    press (*row (1), { 50.0f, 20.0f });
    holdStill();
    // The middle row starts at 42, so the press at 20 is at 62 in the container. Four pixels are
    // far less than half of a 42-pixel slot.
    dragTo (*panel.getRowContainer(), 50, 62, 66);
    release (*panel.getRowContainer(), 50, 66);

    EXPECT_EQ (names(), "one two three");
    // The delayed render is never started, so no snapshot can follow from it later.
    EXPECT_FALSE (panel.isTimerRunning (LayerController::rerenderTimer));
    EXPECT_EQ (delegate.undoPushes, 0);
}

TEST_F (LayerDragTest, ARowDroppedBelowThePinnedLayerLeavesThePinnedLayerAtTheBottom)
{
    stack.removeLayers (false, true);
    stack.appendLayer (std::make_unique<PanelLayer> ("pin", true));
    stack.appendLayer (std::make_unique<PanelLayer> ("a"));
    stack.appendLayer (std::make_unique<PanelLayer> ("b"));
    panel.update();

    // The pinned row cannot be picked up.
    press (*row (0), { 50.0f, 20.0f });
    panel.mouseDrag (eventOn (*panel.getRowContainer(), { 50.0f, 2.0f }));
    // Without the long-press timer drag mode cannot begin, however long the button is held.
    EXPECT_FALSE (panel.isTimerRunning (LayerController::longPressTimer));

    press (*row (2), { 50.0f, 20.0f });
    holdStill();
    dragTo (*panel.getRowContainer(), 50, 20, 150);
    release (*panel.getRowContainer(), 50, 150);

    // The drop aims below everything but stops at the slot above the pinned row, so b and a change
    // places and the lowest moved index is 1.
    EXPECT_EQ (names(), "pin b a");
    EXPECT_EQ (&row (0)->getLayer(), stack.getLayer (1));
    EXPECT_EQ (panel.getLowestMovedIndex(), 1);
}

TEST_F (LayerDragTest, AQuickDragScrollsTheListAndSelectsNothing)
{
    for (int n = 3; n < 10; ++n)
        panel.addLayerRow (std::make_unique<PanelLayer> ("x"), -1);
    // Clears what the additions may have selected, and the record after it, so that a later entry
    // can only come from the drag.
    panel.selectRow (nullptr, false, false);
    delegate.selections.clear();
    ASSERT_EQ (panel.getScroller()->getViewPositionY(), 0);

    auto* scroller = panel.getScroller();
    auto* r = row (5);
    press (*r, { 50.0f, 20.0f });
    const int y = r->getY() + 20;
    // Drags upwards from y 188 to 128 with no holdStill before it, so the movement comes ahead of
    // the long press and scrolls.
    dragTo (*scroller, 50, y, y - 60);

    EXPECT_GT (scroller->getViewPositionY(), 0);
    // This flag makes the row's own mouseUp skip the selection that a plain click would cause.
    EXPECT_TRUE (r->dragging);
    juce::Component::SafePointer<LayerItem> alive (r);
    // The row gets its release before the panel, in the same order as in click().
    r->mouseUp (eventOn (*r, { 50.0f, 20.0f }));
    EXPECT_NE (alive, nullptr);   // no selection, so no rebuild
    release (*scroller, 50, y - 60);
    EXPECT_TRUE (delegate.selections.empty());
    EXPECT_EQ (names(), "one two three x x x x x x x");
}

TEST_F (LayerDragTest, SubLayerRowsDoNotStartARowDrag)
{
    stack.getLayer (3)->addSubLayer (std::make_unique<PanelSubLayer>());
    // The sub-layer was added without an update; this click selects another row and so rebuilds
    // the list with the new sub-row in it.
    click (*row (0));
    auto* subRow = row (2)->getSubRows()[0];

    // The press may delete the sub-row, so subRow must not be used after this.
    press (*subRow, { 50.0f, 10.0f });
    panel.mouseDrag (eventOn (*panel.getRowContainer(), { 120.0f, 5.0f }));   // the hot strip
    dragTo (*panel.getRowContainer(), 120, 5, 150);
    release (*panel.getRowContainer(), 120, 150);
    EXPECT_EQ (names(), "one two three");
}

TEST_F (LayerDragTest, ThreeSelectedRowsDragTogetherAsOneBlockAndTheOthersKeepTheirOrder)
{
    stack.removeLayers (false, true);
    for (auto* name : { "a", "b", "c", "d", "e", "f" })
        stack.appendLayer (std::make_unique<PanelLayer> (name));
    panel.update();   // the rows of the removed layers go first
    // Tall enough for six rows of 42 pixels, 252 in all, so no scrolling mixes with the drag.
    panel.setBounds (0, 0, 256, 600);
    ASSERT_EQ (panel.getRows().size(), 6u);
    PanelLayer::destroyed = 0;

    // b, d and f selected (rows 1, 3 and 5; the list shows f at the top).
    click (*row (1));
    click (*row (3), juce::ModifierKeys::ctrlModifier);
    click (*row (5), juce::ModifierKeys::ctrlModifier);
    ASSERT_EQ (stack.getSelectedLayers().size(), 3u);

    auto* container = panel.getRowContainer();
    // Taken only after the last click, since the clicks may rebuild the rows and would leave older
    // pointers dangling.
    LayerItem* pressed = row (3);
    LayerItem* above = row (5);
    LayerItem* below = row (1);
    const int h = pressed->getRowHeight();
    const int startY = pressed->getY() + 20;
    press (*pressed, { 50.0f, 20.0f });
    holdStill();

    // Half-way: the block stays glued to the pressed row, one slot apart each.
    const int bottomY = row (0)->getY() + 20;
    // From 104 towards 230, stopping at 167. The selected rows started two slots apart with
    // unselected ones between them, so standing one slot apart now means they have closed up.
    dragTo (*container, 50, startY, (startY + bottomY) / 2);
    EXPECT_EQ (above->getY(), pressed->getY() - (h + 1));
    EXPECT_EQ (below->getY(), pressed->getY() + (h + 1));

    // At the bottom: the block lands in the lowest three slots, in its own order.
    dragTo (*container, 50, (startY + bottomY) / 2, bottomY + h);
    const int renders = stackCallback.renderRequests;
    release (*container, 50, bottomY + h);
    // b, d and f keep their order from the bottom up, and so do a, c and e above them.
    EXPECT_EQ (names(), "b d f a c e");
    // Checks rows against the stack before the timer runs: the row order has to follow at once,
    // even while the rows are still moving on screen.
    for (int i = 1; i <= 6; ++i)
        EXPECT_EQ (&row (i - 1)->getLayer(), stack.getLayer (i)) << i;
    EXPECT_EQ (stack.getSelectedLayers().size(), 3u);
    EXPECT_EQ (PanelLayer::destroyed, 0) << "reordering deletes no layer";

    // One re-render from the lowest moved row and one undo snapshot, a moment later.
    ASSERT_TRUE (DormantPanelPump::until ([this] { return delegate.undoPushes > 0; }, 3000));
    EXPECT_EQ (panel.getLowestMovedIndex(), 0);
    EXPECT_EQ (delegate.undoPushes, 1);
    EXPECT_EQ (stackCallback.renderRequests, renders + 1);

    // The rows settle into their slots, top to bottom e c a f d b.
    ASSERT_TRUE (DormantPanelPump::until ([this] {
        // Goes from the top row down and wants each to end one pixel above the next. Positions are
        // polled because the rows do not have to be in place at the release.
        for (int i = 5; i > 0; --i)
            if (row (i)->getBottom() + 1 != row (i - 1)->getY())
                return false;
        return row (5)->getY() == 0;
    }, 3000));
}
