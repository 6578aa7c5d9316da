/*
 * Tests rendering, dirty marking, selection, editing and thread rules of LayerManager, mostly on
 * stacks made of a photo with probe layers above it. A visible probe raises the red of its input
 * by one and counts its renders, so the pixel at the origin and the counters tell which layers
 * ran. A render passes the picture upwards, a layer working on the output of the nearest visible
 * layer below, and reuses outputs that are still clean and kept. The dirty flags and the kept
 * outputs together decide what the next render has to redo.
 */
#include "layers/LayerManager.h"

#include "LayerTestSupport.h"
#include "support/ThreadRuleReports.h"

#include <thread>

namespace
{
    /** The red byte of pixel (0, 0). */
    int redAtOrigin (const KwImageRgbaBytes& picture) { return PixelColour::red (picture.getPixel (0, 0)); }

    using LayerManagerTest = ProbeRegistryTest;
}

//==============================================================================
TEST_F (LayerManagerTest, PhotoOnlyStackGivesThePhotoOrACopyOfIt)
{
    auto stack = makeStack (0);
    auto* photo = stack->getImageLayer()->getPicture();

    // Without taking, the caller gets the photo itself. Taking needs a copy, because the photo
    // must stay in the stack while the caller holds the only reference to its own picture.
    auto shared = stack->renderLayers (nullptr, false, false);
    EXPECT_EQ (shared.get(), photo);

    auto taken = stack->renderLayers (nullptr, false, true);
    ASSERT_NE (taken, nullptr);
    EXPECT_NE (taken.get(), photo);
    EXPECT_TRUE (TestPictures::samePixels (*taken, *photo));
    EXPECT_EQ (taken->getReferenceCount(), 1);
}

TEST_F (LayerManagerTest, RenderTable)
{
    struct Case
    {
        const char* name;
        std::vector<bool> visible;     // probes above the photo, bottom up
        bool freeCaches;
        bool takeResult;
        std::vector<int> renders;      // expected render count of each probe
        std::vector<bool> keepsOutput; // expected output cache after the render
        int redRaise;                  // expected red raise of the result over the photo
    };

    // In the hidden middle row, probes 1 and 3 run and red rises by 2. With freeCaches only the
    // output of the topmost visible probe is kept, since it is the result, and taking the result
    // empties that one too. In the last row probe 3 is hidden, so probe 2 is the one that keeps
    // its output.
    const Case cases[] = {
        { "one layer kept",            { true },              false, false, { 1 },       { true },              1 },
        { "one layer taken",           { true },              false, true,  { 1 },       { false },             1 },
        { "hidden middle layer",       { true, false, true }, false, false, { 1, 0, 1 }, { true, false, true }, 2 },
        { "hidden top layer",          { true, true, false }, false, false, { 1, 1, 0 }, { true, true, false }, 2 },
        { "free caches kept result",   { true, true, true },  true,  false, { 1, 1, 1 }, { false, false, true }, 3 },
        { "free caches taken result",  { true, true, true },  true,  true,  { 1, 1, 1 }, { false, false, false }, 3 },
        { "free caches two layers",    { true },              true,  false, { 1 },       { true },              1 },
        { "free caches hidden top",    { true, true, false }, true,  false, { 1, 1, 0 }, { false, true, false }, 2 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto stack = makeStack ((int) c.visible.size());
        stack->setFreeIntermediateCaches (c.freeCaches);
        auto* photo = stack->getImageLayer()->getPicture();

        for (size_t i = 0; i < c.visible.size(); ++i)
            probe (*stack, (int) i + 1).setVisible (c.visible[i]);

        auto result = stack->renderLayers (nullptr, false, c.takeResult);
        ASSERT_NE (result, nullptr);
        // The mask matches a byte that wraps, so a photo with red 254 and a raise of 3 would be
        // expected to give 1.
        EXPECT_EQ (redAtOrigin (*result), (redAtOrigin (*photo) + c.redRaise) & 0xff);
        EXPECT_EQ (result->getWidth(), photo->getWidth());

        for (size_t i = 0; i < c.visible.size(); ++i)
        {
            auto& p = probe (*stack, (int) i + 1);
            EXPECT_EQ (p.renderCount, c.renders[i]) << "probe " << i + 1;
            EXPECT_EQ (p.getOutputCache() != nullptr, c.keepsOutput[i]) << "probe " << i + 1;
        }

        // The photo is never freed or changed by a render.
        EXPECT_EQ (stack->getImageLayer()->getPicture(), photo);
        auto pristine = TestPictures::makePhotoLike (6, 4, 7);
        EXPECT_TRUE (TestPictures::samePixels (*photo, *pristine));
    }
}

TEST_F (LayerManagerTest, HiddenLayerIsSkippedAndTheLayerAboveRendersFromThePhoto)
{
    auto stack = makeStack (2);
    probe (*stack, 1).setVisible (false);
    stack->renderLayers (nullptr, false, false);

    EXPECT_EQ (probe (*stack, 2).lastInput, stack->getImageLayer()->getPicture());
    EXPECT_EQ (probe (*stack, 2).lastChangeMask, stack->getImageLayer()->getChangeMask());
}

TEST_F (LayerManagerTest, CleanStackIsNotRenderedAgainUnlessTheResultWasTaken)
{
    auto stack = makeStack (2);
    auto first = stack->renderLayers (nullptr, false, false);
    auto second = stack->renderLayers (nullptr, false, false);
    EXPECT_EQ (first, second);
    EXPECT_EQ (probe (*stack, 1).renderCount, 1);
    EXPECT_EQ (probe (*stack, 2).renderCount, 1);

    // Taking a clean result hands over the picture already rendered and leaves probe 2 without an
    // output. The next render therefore runs probe 2 again, from 1 to 2, while probe 1 stays at 1
    // because its output is still kept.
    auto taken = stack->renderLayers (nullptr, false, true);
    EXPECT_EQ (taken, first);
    EXPECT_EQ (probe (*stack, 2).getOutputCache(), nullptr);

    stack->renderLayers (nullptr, false, false);
    EXPECT_EQ (probe (*stack, 1).renderCount, 1);
    EXPECT_EQ (probe (*stack, 2).renderCount, 2);
}

TEST_F (LayerManagerTest, InputOfAnotherSizeRendersACleanLayerAgain)
{
    auto stack = makeStack (1);
    stack->renderLayers (nullptr, false, false);
    // The photo goes from 6 by 4 to 9 by 5. An output kept from the first render would have the
    // wrong size, so the probe has to run a second time.
    stack->getImageLayer()->setPicture (TestPictures::makePhotoLike (9, 5, 3));

    auto result = stack->renderLayers (nullptr, false, false);
    EXPECT_EQ (probe (*stack, 1).renderCount, 2);
    EXPECT_EQ (result->getWidth(), 9);
    EXPECT_EQ (result->getHeight(), 5);
}

TEST_F (LayerManagerTest, ContextCarriesScaleAndAPendingContextIsUsedOnce)
{
    RecordingManagerCallback owner;
    owner.scale = 1.5f;
    auto stack = makeStack (1);
    stack->setCallback (&owner);

    stack->renderLayers (nullptr, false, false);
    EXPECT_EQ (probe (*stack, 1).lastScale, 1.5f);

    LayerRenderContext pending;
    pending.scale = 0.25f;
    pending.presetThumbnail = true;
    stack->setRenderContext (pending);
    // A clean probe would not run and would still hold the scale of the earlier render, so the
    // stack is marked dirty before each check of a new context.
    stack->markAllDirty();
    stack->renderLayers (nullptr, false, false);
    EXPECT_EQ (probe (*stack, 1).lastScale, 0.25f);
    EXPECT_TRUE (probe (*stack, 1).getRenderContext().presetThumbnail);

    stack->markAllDirty();
    stack->renderLayers (nullptr, false, false);
    EXPECT_EQ (probe (*stack, 1).lastScale, 1.5f);
    EXPECT_FALSE (probe (*stack, 1).getRenderContext().presetThumbnail);
}

TEST_F (LayerManagerTest, GivenRectangleBecomesTheDirtyRectangle)
{
    auto stack = makeStack (1);
    const KwFloatRect area (1, 1, 2, 2);
    stack->renderLayers (&area, true, false);

    EXPECT_EQ (probe (*stack, 1).getRenderContext().dirtyRect, area);
    EXPECT_TRUE (probe (*stack, 1).getRenderContext().regionMode);
}

TEST_F (LayerManagerTest, StackWithoutPictureOrLayersRendersNothing)
{
    LayerManager empty;
    EXPECT_EQ (empty.renderLayers (nullptr, false, true), nullptr);

    auto stack = makeStack (1);
    stack->getImageLayer()->setPicture (nullptr);
    EXPECT_EQ (stack->renderLayers (nullptr, false, true), nullptr);
    EXPECT_EQ (stack->renderLayers (nullptr, false, false), nullptr);
    EXPECT_EQ (probe (*stack, 1).renderCount, 0);
}

//==============================================================================
TEST_F (LayerManagerTest, DirtyMarkingFromThePhotoAndFromTheTop)
{
    RecordingManagerCallback owner;
    auto stack = makeStack (3);
    stack->setCallback (&owner);
    // Probe 2 is made independent of what lies below it, so marking has to pass over it and still
    // reach probe 3.
    probe (*stack, 2).setDependsOnBelow (false);

    // Brings the whole stack to a clean state before each check. ASSERT_FALSE returns from this
    // lambda alone, so after a failure the test body goes on.
    auto renderClean = [&]
    {
        stack->markAllDirty();
        stack->renderLayers (nullptr, false, false);

        for (auto* layer : stack->getLayers())
            ASSERT_FALSE (layer->isDirty());
    };

    renderClean();
    stack->markDirtyFrom (stack->getLayer (0), false);
    EXPECT_TRUE (stack->getLayer (0)->isDirty());
    EXPECT_TRUE (stack->getLayer (1)->isDirty());
    EXPECT_FALSE (stack->getLayer (2)->isDirty()) << "does not follow the layers below";
    EXPECT_TRUE (stack->getLayer (3)->isDirty());
    EXPECT_EQ (owner.renderRequests, 0);

    renderClean();
    // Marking from a layer includes that layer and nothing below it. The true asks the owner for a
    // render, which the false above did not.
    stack->markDirtyFrom (stack->getLayer (3), true);
    EXPECT_FALSE (stack->getLayer (0)->isDirty());
    EXPECT_FALSE (stack->getLayer (1)->isDirty());
    EXPECT_FALSE (stack->getLayer (2)->isDirty());
    EXPECT_TRUE (stack->getLayer (3)->isDirty());
    EXPECT_EQ (owner.renderRequests, 1);
    EXPECT_TRUE (owner.lastShowOverlay);
    EXPECT_FALSE (owner.lastHadRect);

    // Only the dirty layers render again, from the outputs kept below them.
    stack->renderLayers (nullptr, false, false);
    // Probe 1 ran in the two renderClean calls and not in the last render, giving 2. Probe 3 ran
    // in all three.
    EXPECT_EQ (probe (*stack, 1).renderCount, 2);
    EXPECT_EQ (probe (*stack, 3).renderCount, 3);
}

TEST_F (LayerManagerTest, InvalidateMarksFromTheLayerAndAsksForARender)
{
    RecordingManagerCallback owner;
    auto stack = makeStack (2);
    stack->setCallback (&owner);
    stack->renderLayers (nullptr, false, false);

    probe (*stack, 1).invalidate();
    EXPECT_TRUE (probe (*stack, 2).isDirty());
    EXPECT_EQ (owner.renderRequests, 1);
    EXPECT_FALSE (owner.lastHadRect);

    const KwFloatRect area (0, 0, 1, 1);
    probe (*stack, 2).invalidate (&area);
    EXPECT_EQ (owner.renderRequests, 2);
    EXPECT_TRUE (owner.lastHadRect);
}

TEST_F (LayerManagerTest, PropagateDirtyMarksOnlyTheLayersAbove)
{
    auto stack = makeStack (3);
    stack->renderLayers (nullptr, false, false);
    probe (*stack, 3).setDependsOnBelow (false);

    // The starting layer stays clean, unlike with markDirtyFrom. The result tells whether a layer
    // above needs rendering: probe 2 does here, and probe 3, being independent, does not.
    EXPECT_TRUE (stack->propagateDirty (stack->getLayer (1), false));
    EXPECT_FALSE (stack->getLayer (1)->isDirty());
    EXPECT_TRUE (stack->getLayer (2)->isDirty());
    EXPECT_FALSE (stack->getLayer (3)->isDirty());

    stack->renderLayers (nullptr, false, false);
    EXPECT_FALSE (stack->propagateDirty (stack->getLayer (2), false)) << "the only layer above is independent and clean";

    ProbeLayer outsider;
    EXPECT_FALSE (stack->propagateDirty (&outsider, false));
}

//==============================================================================
TEST_F (LayerManagerTest, SelectionAndAddingAboveTheSelectedLayer)
{
    RecordingManagerCallback owner;
    auto stack = makeStack (2);
    stack->setCallback (&owner);
    // Index 0 belongs to the photo and also stands for no selection, which is why the pointer is
    // null.
    EXPECT_EQ (stack->getSelectedLayerIndex(), 0);
    EXPECT_EQ (stack->getSelectedLayer(), nullptr);

    stack->selectLayer (stack->getLayer (1), true);
    EXPECT_EQ (stack->getSelectedLayerIndex(), 1);
    EXPECT_EQ (owner.selectionChanges, 1);

    // The new layer goes in directly above the selected layer 1, at index 2, and the former layer
    // 2 moves up to index 3.
    auto* added = stack->addLayer (std::make_unique<ProbeLayer>());
    EXPECT_EQ (stack->findLayer (added), 2);
    EXPECT_EQ (added->getManager(), stack.get());

    stack->selectLayer (stack->getLayer (3), false);
    EXPECT_EQ ((int) stack->getSelectedLayers().size(), 2);
    // With true as the second argument the given layer is still the selected one afterwards, so
    // the call must not be read as dropping that layer.
    stack->deselectLayer (stack->getLayer (3), true);
    EXPECT_EQ (stack->getSelectedLayer(), stack->getLayer (3));
}

TEST_F (LayerManagerTest, RemovingALayerMarksTheLayersAboveDirty)
{
    auto stack = makeStack (3);
    stack->renderLayers (nullptr, false, false);
    auto* top = stack->getLayer (3);

    // Layer 2 goes and the top layer moves down to index 2, now with a different input, so it must
    // render again. Layer 1 keeps its input and stays clean.
    stack->removeLayer (stack->getLayer (2));
    EXPECT_EQ (stack->getNumLayers(), 3);
    EXPECT_EQ (stack->getLayer (2), top);
    EXPECT_TRUE (top->isDirty());
    EXPECT_FALSE (stack->getLayer (1)->isDirty());

    // With false first the photo stays and the two probes are handed back; with true first, below,
    // the photo goes as well.
    auto handedBack = stack->removeLayers (false, false);
    EXPECT_EQ (stack->getNumLayers(), 1);
    EXPECT_EQ ((int) handedBack.size(), 2);

    stack->removeLayers (true, true);
    EXPECT_EQ (stack->getNumLayers(), 0);
}

TEST_F (LayerManagerTest, SetEffectLayerHandsTheOldOneBack)
{
    auto stack = makeStack (1);
    auto* old = stack->getEffectLayer();
    auto previous = stack->setEffectLayer (std::make_unique<ProbeLayer>());
    EXPECT_EQ (previous.get(), old);
    EXPECT_EQ (stack->getNumLayers(), 2);
    EXPECT_NE (stack->getEffectLayer(), old);
    EXPECT_TRUE (stack->getEffectLayer()->isDirty());
}

TEST_F (LayerManagerTest, RegisteredPrototypeNeverEntersAStack)
{
    auto* prototype = gLayerEffectRegistry.findByClassName ("ProbeLayer");
    ASSERT_NE (prototype, nullptr);

    // Creating by name gives a new object, and the name must match in case: "probelayer" yields
    // null.
    auto made = LayerManager::createLayerByClassName ("ProbeLayer");
    ASSERT_NE (made, nullptr);
    EXPECT_NE (made.get(), prototype);
    EXPECT_FALSE (made->isRegisteredPrototype());
    EXPECT_NE (LayerManager::createLayerByClassName ("ProbeSubLayer"), nullptr);
    EXPECT_EQ (LayerManager::createLayerByClassName ("probelayer"), nullptr);
    EXPECT_EQ (LayerManager::createLayerByClassName ("Layer"), nullptr);

    // Instances come and go; the registry keeps a live prototype throughout.
    {
        auto stack = makeStack (0);
        // The instance is moved into a stack and removed again, so the checks after this block
        // show that its end does not touch the prototype in the registry.
        stack->setEffectLayer (std::move (made));
        stack->removeLayers (true, true);
    }

    EXPECT_EQ (gLayerEffectRegistry.findByClassName ("ProbeLayer"), prototype);
    EXPECT_EQ (prototype->getClassName(), "ProbeLayer");
    EXPECT_EQ (prototype->getManager(), nullptr);
}

TEST (LayerClassName, StripClassPrefixRemovesEveryClassWordInAnyCase)
{
    EXPECT_EQ (stripClassPrefix ("class Watercolor"), "Watercolor");
    EXPECT_EQ (stripClassPrefix ("CLASS TwoTone"), "TwoTone");
    EXPECT_EQ (stripClassPrefix ("StaticImageLayer"), "StaticImageLayer");
    EXPECT_EQ (stripClassPrefix ("class Outer::class Inner"), "Outer::Inner");
}

//==============================================================================
TEST_F (LayerManagerTest, EditsBelongToTheThreadThatMadeTheStackWhileAnyThreadRenders)
{
    ThreadRuleReports reports;
    LayerManager stack;
    auto photo = std::make_unique<StaticImageLayer>();
    photo->setPicture (TestPictures::makePhotoLike (4, 4));
    stack.appendLayer (std::move (photo));
    stack.appendLayer (std::make_unique<ProbeLayer>());

    std::thread worker ([&]
    {
        stack.renderLayers (nullptr, false, false);   // a render may run on a worker
        stack.selectLayer (stack.getLayer (1), true);  // an edit may not
    });
    // Joining first means the count is read after both calls have finished. One report for a
    // render and a selection means that the render added none.
    worker.join();
    EXPECT_EQ (reports.get(), 1);

    // A worker's own private stack is the worker's to edit.
    std::thread owner ([]
    {
        LayerManager privateStack;
        privateStack.appendLayer (std::make_unique<ProbeLayer>());
        privateStack.removeLayers (true, true);
    });
    owner.join();
    EXPECT_EQ (reports.get(), 1);
}
