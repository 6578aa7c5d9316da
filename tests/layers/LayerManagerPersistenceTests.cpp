/*
 * Tests how a layer stack is written to a KwPropertySet and rebuilt from it, as a full state, an
 * undo snapshot or a layer preset. The helpers build a stack with recognisable settings, pass its
 * stored form through plist text where the file form matters, and print the layers above the photo
 * as one line, so two stacks can be compared as strings. Full states number their layers from 1,
 * with the photo at index 0 of the stack, while presets number their entries from 0. Stored data
 * with bad counts, names or settings must still give a usable stack.
 */
#include "layers/LayerManager.h"
#include "layers/LayerSettingsText.h"

#include "LayerTestSupport.h"

namespace
{
    using LayerManagerPersistenceTest = ProbeRegistryTest;

    /** The set as it comes back from a file: through its plist XML text. */
    KwPropertySet throughPlistText (const KwPropertySet& set)
    {
        KwPropertySet loaded;
        EXPECT_TRUE (LayerSettingsText::fromPlistText (LayerSettingsText::toPlistText (set), loaded));
        return loaded;
    }

    /** Class name, step, name and visibility of every layer above the photo. */
    std::string describe (const LayerManager& stack)
    {
        std::string text;

        for (int i = 1; i < stack.getNumLayers(); ++i)
        {
            auto* layer = stack.getLayer (i);
            auto* probe = dynamic_cast<ProbeLayer*> (layer);
            text += layer->getClassName().toStdString() + "(" + std::to_string (probe != nullptr ? probe->step : -1)
                  + "," + layer->getName().toStdString() + (layer->isVisible() ? "" : ",hidden")
                  + (layer->isSelected() ? ",sel" : "");

            for (auto& sub : layer->getSubLayers())
                text += " [" + sub->getClassName().toStdString() + " " + std::to_string (dynamic_cast<ProbeLayer&> (*sub).step) + "]";

            text += ") ";
        }

        return text;
    }

    /** A stack of the photo and three probes with distinct settings, one with a sub-layer. */
    std::unique_ptr<LayerManager> makeRichStack()
    {
        auto stack = ProbeRegistryTest::makeStack (3);

        for (int i = 1; i <= 3; ++i)
        {
            auto& p = dynamic_cast<ProbeLayer&> (*stack->getLayer (i));
            // Steps of 10, 20 and 30 differ from the default of 1, so a layer that was created but
            // did not load its settings shows up in the printed line.
            p.step = 10 * i;
            p.setName ("L" + juce::String (i));
        }

        stack->getLayer (2)->setVisible (false);
        auto sub = std::make_unique<ProbeSubLayer>();
        sub->step = 5;
        stack->getLayer (3)->addSubLayer (std::move (sub));
        // With the hidden middle layer selected, a restore that simply picked the top layer or a
        // visible one would not match.
        stack->selectLayer (stack->getLayer (2), true);
        return stack;
    }
}

//==============================================================================
TEST_F (LayerManagerPersistenceTest, StoredStackRoundTripsThroughPlistText)
{
    auto source = makeRichStack();
    KwPropertySet stored;
    source->saveState (stored, {});

    EXPECT_EQ (stored.getIntValue ("LayerCount", 0), 3);
    EXPECT_EQ (stored.getIntValue ("SelectedLayer", 0), 2);
    EXPECT_EQ (stored.getValue ("ClassName1", {}), "ProbeLayer");
    EXPECT_EQ (stored.getIntValue ("SubLayerCount3", -1), 1);
    EXPECT_EQ (stored.getValue ("SubLayerClassName3Sub0", {}), "ProbeSubLayer");
    EXPECT_TRUE (stored.getValue ("EffectDictionary2", {}).contains ("probeStep"));

    RecordingManagerCallback owner;
    LayerCallback layerOwner;
    auto target = makeStack (1);
    target->setCallback (&owner);
    // The target starts with one probe, so a matching line afterwards shows that the old layer was
    // replaced and not added to. The final true asks for a render, counted once below.
    target->restoreState (throughPlistText (stored), &layerOwner, {}, true);

    EXPECT_EQ (describe (*target), describe (*source));
    EXPECT_EQ (describe (*target), "ProbeLayer(10,L1) ProbeLayer(20,L2,hidden,sel) ProbeLayer(30,L3 [ProbeSubLayer 5]) ");
    EXPECT_EQ (owner.renderRequests, 1);

    for (int i = 1; i < target->getNumLayers(); ++i)
    {
        EXPECT_EQ (target->getLayer (i)->getManager(), target.get());
        EXPECT_EQ (target->getLayer (i)->getCallback(), &layerOwner);
        EXPECT_TRUE (target->getLayer (i)->isDirty());
    }

    EXPECT_EQ (target->getLayer (3)->getSubLayers()[0]->getParent(), target->getLayer (3));
}

TEST_F (LayerManagerPersistenceTest, ChildSetFormRebuildsAStackOfAnotherShape)
{
    auto source = makeRichStack();
    LayerStorageOptions childSets;
    childSets.useChildSets = true;
    KwPropertySet stored;
    source->saveState (stored, childSets);
    EXPECT_FALSE (stored.containsKey ("EffectDictionary1")) << "kept as a child set, not as text";

    auto target = makeStack (1);
    target->restoreState (stored, nullptr, childSets, false);
    EXPECT_EQ (describe (*target), describe (*source));
}

TEST_F (LayerManagerPersistenceTest, UndoSnapshotOfTheSameStackReloadsOnlyTheActiveLayer)
{
    RecordingManagerCallback owner;
    auto stack = makeStack (2);
    stack->setCallback (&owner);
    stack->selectLayer (stack->getLayer (2), true);

    LayerStorageOptions childSets;
    childSets.useChildSets = true;
    KwPropertySet snapshot;
    // Step 77 is in place only while the snapshot is saved. The later values 3 and 4 tell a
    // reloaded layer from one left alone: layer 2 returns to 77, layer 1 stays at 3.
    probe (*stack, 2).step = 77;
    stack->saveState (snapshot, childSets);
    snapshot.setIntValue ("ActiveUndoLayer", 2);

    probe (*stack, 1).step = 3;
    probe (*stack, 2).step = 4;
    auto* first = stack->getLayer (1);
    auto* second = stack->getLayer (2);
    owner.renderRequests = 0;

    stack->restoreState (snapshot, nullptr, childSets, false);
    EXPECT_EQ (stack->getLayer (1), first);
    EXPECT_EQ (stack->getLayer (2), second);
    EXPECT_EQ (probe (*stack, 1).step, 3) << "only the active layer reloads";
    EXPECT_EQ (probe (*stack, 1).loadCount, 0);
    EXPECT_EQ (probe (*stack, 2).step, 77);
    EXPECT_EQ (owner.renderRequests, 1) << "the quick path renders whatever the request flag says";

    // Another layer count, another selection or the text form: the stack is rebuilt, so layer 1
    // is a new layer that loaded its settings once.
    auto otherCount = snapshot;
    // Only the count differs from the snapshot, and that is enough to leave the quick path: layer
    // 1 comes back with its saved step 1 instead of the 3 set afterwards.
    otherCount.setIntValue ("LayerCount", 1);
    stack->restoreState (otherCount, nullptr, childSets, false);
    EXPECT_EQ (stack->getNumLayers(), 2);
    EXPECT_EQ (probe (*stack, 1).loadCount, 1);
    EXPECT_EQ (probe (*stack, 1).step, 1);

    auto otherSelection = makeStack (2);
    otherSelection->selectLayer (otherSelection->getLayer (1), true);
    otherSelection->restoreState (snapshot, nullptr, childSets, false);
    EXPECT_EQ (probe (*otherSelection, 1).loadCount, 1);
    EXPECT_EQ (otherSelection->getSelectedLayerIndex(), 2);

    auto textForm = makeStack (2);
    textForm->selectLayer (textForm->getLayer (2), true);
    // Count and selection match the snapshot here, leaving the default storage options as the only
    // difference.
    textForm->restoreState (snapshot, nullptr, {}, false);
    EXPECT_EQ (probe (*textForm, 1).loadCount, 1) << "the quick path is for child sets only";
}

TEST_F (LayerManagerPersistenceTest, HostileStoredStacks)
{
    auto storedProbes = [] (int classes, const char* unknownAt = nullptr)
    {
        KwPropertySet set;

        for (int i = 1; i <= classes; ++i)
        {
            // unknownAt is compared as text, so "2" turns the second entry into an unknown class.
            // LayerCount is left for the caller to set, because the cases differ in how it
            // disagrees with the entries.
            set.setStringValue ("ClassName" + juce::String (i),
                                unknownAt != nullptr && juce::String (i) == unknownAt ? "NoSuchLayer" : "ProbeLayer");
            set.setStringValue ("EffectDictionary" + juce::String (i), "<plist><dict><key>probeStep</key><string>"
                                                                         + juce::String (i + 100) + "</string></dict></plist>");
        }

        return set;
    };

    struct Case { const char* name; KwPropertySet set; int expectedLayers; };
    std::vector<Case> cases;

    auto huge = storedProbes (14);
    huge.setIntValue ("LayerCount", 2000000000);
    // The 14 entries go past the cap, so a count of two thousand million gives ten layers and the
    // photo, 11 in all.
    cases.push_back ({ "huge count is capped", huge, 1 + 10 });

    auto unknown = storedProbes (3, "2");
    unknown.setIntValue ("LayerCount", 3);
    unknown.setIntValue ("SelectedLayer", 3);
    // Two of three entries survive, which with the photo makes 3 layers. The stored selection 3 is
    // then beyond the top index 2, and the loop below expects the top layer to be selected.
    cases.push_back ({ "unknown class skipped", unknown, 3 });

    auto negative = storedProbes (3);
    negative.setIntValue ("LayerCount", -5);
    cases.push_back ({ "negative count", negative, 1 });

    auto gap = storedProbes (2);
    gap.setIntValue ("LayerCount", 50);
    cases.push_back ({ "count beyond the entries", gap, 3 });

    auto badText = storedProbes (1);
    badText.setIntValue ("LayerCount", 1);
    // Only this inner text is broken; the set around it can still be written and read as plist
    // text. The layer is expected all the same, with its default settings.
    badText.setStringValue ("EffectDictionary1", "<plist><dict");
    cases.push_back ({ "unparsable settings", badText, 2 });

    auto subs = storedProbes (1);
    subs.setIntValue ("LayerCount", 1);
    subs.setIntValue ("SubLayerCount1", 2000000000);

    for (int j = 0; j < 20; ++j)
    {
        subs.setStringValue ("SubLayerClassName1Sub" + juce::String (j), j == 1 ? "Nope" : "ProbeSubLayer");
        subs.setStringValue ("SubLayerEffectDictionary1Sub" + juce::String (j), "<plist><dict/></plist>");
    }

    cases.push_back ({ "huge sub-layer count", subs, 2 });

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto stack = makeStack (2);
        stack->restoreState (throughPlistText (c.set), nullptr, {}, false);
        EXPECT_EQ (stack->getNumLayers(), c.expectedLayers);

        if (stack->getNumLayers() >= 2)
        {
            EXPECT_EQ (stack->getSelectedLayerIndex(), stack->getNumLayers() - 1);
        }
    }

    auto stack = makeStack (0);
    stack->restoreState (throughPlistText (subs), nullptr, {}, false);
    ASSERT_EQ (stack->getNumLayers(), 2);
    // The cap applies to entries read, not to layers made: indices 0 to 9 are read, index 1 is
    // unknown, and 9 sub-layers remain.
    EXPECT_EQ ((int) stack->getLayer (1)->getSubLayers().size(), 9) << "capped at 10 entries, the unknown class left out";
    EXPECT_EQ (probe (*stack, 1).step, 101);

    // Restoring over a probe with step 101 shows that nothing of the old layer is carried over,
    // since the step falls back to 1.
    stack->restoreState (throughPlistText (badText), nullptr, {}, false);
    EXPECT_EQ (probe (*stack, 1).step, 1) << "defaults kept";
}

//==============================================================================
TEST_F (LayerManagerPersistenceTest, LayerPresetsStoreSelectedLayersAndRespectTheMaximum)
{
    auto source = makeRichStack();
    source->selectLayer (source->getLayer (3), false);
    source->getLayer (3)->setSavableInPreset (true);
    source->getLayer (1)->setSavableInPreset (false);
    // All three layers are now selected, but layer 1 may not be saved, so layers 2 and 3 become
    // preset entries 0 and 1.
    source->selectLayer (source->getLayer (1), false);

    KwPropertySet preset;
    source->saveLayerPreset (preset);
    EXPECT_EQ (preset.getIntValue ("LayerCount", 0), 2);
    EXPECT_EQ (preset.getValue ("ClassName0", {}), "ProbeLayer");
    EXPECT_EQ (preset.getValue ("SubLayerClassName1Sub0", {}), "ProbeSubLayer");

    RecordingManagerCallback owner;
    auto target = makeStack (1);
    target->setCallback (&owner);
    // Unlike restoreState, loading a preset keeps the existing probe and adds above it. The last
    // layer added ends up selected, although layer 2 was selected in the source too.
    ASSERT_TRUE (target->loadLayerPreset (throughPlistText (preset), nullptr));
    EXPECT_EQ (describe (*target), "ProbeLayer(1,Probe) ProbeLayer(20,L2,hidden) ProbeLayer(30,L3,sel [ProbeSubLayer 5]) ");
    EXPECT_EQ (owner.renderRequests, 1);

    KwPropertySet ten;
    ten.setIntValue ("LayerCount", 10);

    for (int k = 0; k < 10; ++k)
        ten.setStringValue ("ClassName" + juce::String (k), "ProbeLayer");

    auto withEffect = makeStack (1);
    // One effect plus ten would be 11, over the default maximum of 10, and the refusal leaves the
    // stack as it was. Ten on a bare photo just fit, and -1 lifts the limit.
    EXPECT_FALSE (withEffect->loadLayerPreset (ten, nullptr));
    EXPECT_EQ (withEffect->getNumLayers(), 2);

    auto empty = makeStack (0);
    EXPECT_TRUE (empty->loadLayerPreset (ten, nullptr));
    EXPECT_EQ (empty->getNumLayers(), 11);
    EXPECT_TRUE (empty->getLayer (10)->isSelected());

    auto unlimited = makeStack (1);
    unlimited->setMaxLayerCount (-1);
    EXPECT_TRUE (unlimited->loadLayerPreset (ten, nullptr));
    EXPECT_EQ (unlimited->getNumLayers(), 12);
}
