/*
 * Runs the palette browser and two colour history widgets against real files in scratch folders,
 * with a host that records when the effect area is taken and given back. Data goes in a circle: a
 * ColorHistoryStore holds the colours, a widget shows them and saves them as a named palette, the
 * browser lists those files, and a chosen palette replaces the store's colours. The store knows
 * one listener at a time and the widgets register themselves on construction, so the store has to
 * outlive them. Clicks, animations and the browser's rebuild need the message loop, hence the
 * pumping before checks.
 */
#include "../DormantPanelTestSupport.h"

#include "dormant/panels/colour/ColorHistoryComponent.h"
#include "dormant/panels/colour/ColorPaletteFiles.h"
#include "dormant/panels/colour/KwColorButtons.h"
#include "dormant/panels/colour/KwColorPaletteList.h"
#include "dormant/panels/colour/KwLabelColorPickerWithColorHistory.h"
#include "dormant/panels/dialogs/KwConfirmQuestion.h"
#include "widgets/KwImageComponent.h"
#include "widgets/KwLabel.h"
#include "widgets/KwScroller.h"

namespace
{
    // Colours are { 255, shade + i, i x 7, 200 }: none has alpha 0, so no entry is taken for an
    // empty slot, and shade tells one palette from another. Entry 19 of palette (20, 1) is { 255,
    // 20, 133, 200 }.
    std::vector<ColorWord> palette (int count, std::uint8_t shade)
    {
        std::vector<ColorWord> colours;
        for (int i = 0; i < count; ++i)
            colours.push_back ({ 255, (std::uint8_t) (shade + i), (std::uint8_t) (i * 7), 200 });
        return colours;
    }

    struct ChosenRecorder : public KwColorPaletteListCallback
    {
        void paletteChosen (juce::String name, std::vector<ColorWord> colours) override
        {
            names.add (name);
            lastColours = colours;
        }
        juce::StringArray names;
        std::vector<ColorWord> lastColours;
    };

    struct Recorder : public KwControlChangedCallback
    {
        void controlChanged (juce::Component* sender) override { senders.push_back (sender); }
        std::vector<juce::Component*> senders;
    };

    /** Opens a browser on folder in host's effect area and waits for its slide-in. */
    KwColorPaletteList* openBrowser (DormantPanelTest::HostController& host, const juce::File& folder,
                                     KwColorPaletteListCallback* callback)
    {
        // Created with a plain new and not deleted by the test: the browser deletes itself once it
        // has closed. Tests that go on after a close watch it through a SafePointer.
        auto* browser = new KwColorPaletteList (folder);
        browser->showPalettes (callback);
        // Position 0 alone is not enough, since the animator may still be working on the browser;
        // both conditions must hold.
        DormantPanelTest::pumpUntil ([&] { return browser->getX() == 0 && ! browser->getAnimator().isAnimating (browser); });
        (void) host;
        return browser;
    }
}

TEST (KwColorPaletteList, GridOfTwoColumnsThumbnailClickAndClose)
{
    WidgetTest::ensureKitPictures();
    DormantPanelTest::HostController host;
    host.effectControl.setBounds (500, 0, 286, 600);   // the scroller is 6 narrower: 280
    TestFiles::ScratchFolder scratch;
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE (ColorPaletteFiles::writePalette (scratch.get(), "P" + juce::String (i), palette (27, (std::uint8_t) (i * 40))).wasOk());
    // Written as text only, so this palette file has no picture beside it and the browser must
    // pass over it.
    ASSERT_TRUE (scratch.getChildFile ("NoThumbnail.mvl").replaceWithText (ColorPaletteFiles::createPaletteText (palette (3, 0))));

    ChosenRecorder chosen;
    auto* browser = openBrowser (host, scratch.get(), &chosen);
    // Turns null when the component is destroyed, which lets the test see the browser's end
    // without touching freed memory.
    juce::Component::SafePointer<KwColorPaletteList> alive (browser);
    EXPECT_EQ (host.events.front(), "begin:");
    EXPECT_EQ (browser->getParentComponent(), &host.effectControl);
    ASSERT_EQ (browser->getScroller()->getWidth(), 280);
    EXPECT_EQ (browser->getCellSize(), 120);
    int cell = 0, gap = 0;
    KwColorPaletteList::gridMetrics (280, cell, gap);
    // Two cells of 120 leave 280 - 240 = 40 pixels for three gaps, 13 each after rounding down.
    // The second column then starts at 13 + 120 + 13 = 146.
    EXPECT_EQ (gap, 13);

    const auto& buttons = browser->getPaletteButtons();
    ASSERT_EQ (buttons.size(), 5u) << "the palette without a thumbnail is not shown";
    EXPECT_EQ (buttons[0]->getPosition(), juce::Point<int> (13, 10));
    EXPECT_EQ (buttons[1]->getPosition(), juce::Point<int> (146, 10));
    // Rows are 148 apart, starting at 10: 158, then 306. Five thumbnails need three rows, so the
    // grid ends one row height below the start of the last, at 454.
    EXPECT_EQ (buttons[2]->getPosition(), juce::Point<int> (13, 158));
    EXPECT_EQ (buttons[4]->getPosition(), juce::Point<int> (13, 306));
    EXPECT_EQ (browser->getGrid()->getHeight(), 306 + 148);

    WidgetTest::writeSnapshot (DormantWidgetTest::snapshot (*browser), "palette-browser.png");

    // A click on a thumbnail hands that palette over and closes the browser.
    const auto expectedName = browser->getPaletteNames()[buttons[3]->getName().getIntValue()];
    buttons[3]->triggerClick();
    DormantPanelTest::pumpUntil ([&] { return alive == nullptr; });
    ASSERT_EQ (chosen.names.size(), 1);
    EXPECT_EQ (chosen.names[0], expectedName);
    EXPECT_EQ (chosen.lastColours, ColorPaletteFiles::readPaletteFile (scratch.getChildFile (chosen.names[0] + ".mvl")));
    EXPECT_EQ (alive, nullptr) << "the browser deletes itself after closing";
    EXPECT_EQ (host.events.back(), "end:");
}

TEST (KwColorPaletteList, DeletingRemovesTheShownPaletteEvenAfterTheFolderChanged)
{
    WidgetTest::ensureKitPictures();
    DormantPanelTest::HostController host;
    TestFiles::ScratchFolder scratch;
    ASSERT_TRUE (ColorPaletteFiles::writePalette (scratch.get(), "Lake", palette (4, 10)).wasOk());
    ASSERT_TRUE (ColorPaletteFiles::writePalette (scratch.get(), "Sea", palette (4, 90)).wasOk());

    auto* browser = openBrowser (host, scratch.get(), nullptr);   // no callback: a click must not crash
    juce::Component::SafePointer<KwColorPaletteList> alive (browser);
    const int seaIndex = browser->getPaletteNames().indexOf ("Sea");
    ASSERT_GE (seaIndex, 0);

    // Another palette arrives while the browser is open; the listing order may change.
    ASSERT_TRUE (ColorPaletteFiles::writePalette (scratch.get(), "Aaa", palette (4, 150)).wasOk());
    // The badge is found by the index from when the browser opened. If names are listed
    // alphabetically, Sea was 1, but after "Aaa" arrives index 1 of a fresh listing would be Lake.
    // A badge must delete the palette it was drawn for, so its index cannot be looked up in a new
    // listing.
    juce::Button* seaBadge = nullptr;
    for (auto* badge : browser->getDeleteBadges())
        if (badge->getName().getIntValue() == seaIndex)
            seaBadge = badge;
    ASSERT_NE (seaBadge, nullptr);
    seaBadge->triggerClick();
    WidgetTest::pumpMessages (20);
    // The files have to be gone soon after the click, without waiting for the grid to be rebuilt.
    EXPECT_FALSE (scratch.getChildFile ("Sea.mvl").exists());
    EXPECT_FALSE (scratch.getChildFile ("Sea.jpg").exists());
    EXPECT_TRUE (scratch.getChildFile ("Lake.mvl").exists());
    EXPECT_TRUE (scratch.getChildFile ("Aaa.mvl").exists());

    // The rebuild 300 ms later shows the folder as it is now; the browser stays open.
    ASSERT_TRUE (DormantPanelTest::pumpUntil ([&] { return browser->getPaletteNames().contains ("Aaa"); }));
    EXPECT_FALSE (browser->getPaletteNames().contains ("Sea"));
    EXPECT_EQ (browser->getPaletteButtons().size(), 2u);

    browser->getPaletteButtons()[0]->triggerClick();   // no callback set
    DormantPanelTest::pumpUntil ([&] { return alive == nullptr; });
    EXPECT_EQ (alive, nullptr);
}

TEST (KwLabelColorPickerWithColorHistory, AddResetSaveLoadAndShortStores)
{
    WidgetTest::ensureKitPictures();
    DormantPanelTest::HostController host;
    TestFiles::ScratchFolder scratch;
    ColorHistoryStore store (scratch.getChildFile ("Color History.plist"));
    // An all-zero ColorWord has alpha 0 and counts as an empty slot, so the store has 27 entries
    // but nothing to show.
    store.setColors (std::vector<ColorWord> (27, ColorWord {}));

    std::uint32_t bound = 0xff | (10u << 8) | (20u << 16) | (30u << 24);
    juce::Component panel;
    panel.setBounds (0, 0, 250, 200);
    // Held by pointer so that the row can be destroyed before the store at the end of the test.
    auto row = std::make_unique<KwLabelColorPickerWithColorHistory> ("brushColor", "Brush Color", store, &bound);
    panel.addAndMakeVisible (row.get());
    row->paletteFolder = scratch.getChildFile ("ColorPalettes");
    Recorder recorder;
    row->listener = &recorder;
    EXPECT_EQ (row->getBounds(), juce::Rectangle<int> (0, 0, 250, 200));
    EXPECT_FALSE (row->getPaletteLabel()->isVisible()) << "no colour yet";

    // The same colour added twice is stored once, at index 0; the ring goes to the first swatch.
    juce::Button* add = nullptr;
    juce::Button* reset = nullptr;
    juce::Button* save = nullptr;
    // The buttons are found by component name; one with another name stays null and stops the test
    // at the check below.
    for (auto* child : row->getChildren())
    {
        if (child->getName() == "addColorButton") add = dynamic_cast<juce::Button*> (child);
        if (child->getName() == "resetToolButton") reset = dynamic_cast<juce::Button*> (child);
        if (child->getName() == "saveButton") save = dynamic_cast<juce::Button*> (child);
    }
    ASSERT_TRUE (add != nullptr && reset != nullptr && save != nullptr);
    add->triggerClick();
    add->triggerClick();
    WidgetTest::pumpMessages();
    const auto colours = store.getColors();
    EXPECT_EQ (colours[0], PackedColour::toBytes (bound));
    EXPECT_EQ (std::count (colours.begin(), colours.end(), PackedColour::toBytes (bound)), 1);
    // The ring sits one pixel up and left of the swatch it marks.
    EXPECT_EQ (row->getSelectionRing()->getPosition(), row->getSwatches()[0]->getPosition() - juce::Point<int> (1, 1));
    EXPECT_EQ (row->getSelectionRing()->getAlpha(), 1.0f);
    EXPECT_TRUE (row->getRemoveButton()->isEnabled());
    EXPECT_TRUE (row->getPaletteLabel()->isVisible());
    WidgetTest::writeSnapshot (DormantWidgetTest::snapshot (*row), "colour-row.png");

    // Reset: Cancel changes nothing, OK empties all 27 slots.
    bool answer = false;
    juce::StringArray titles;
    // answer is captured by reference, so the same answerer cancels the first reset and accepts
    // the second.
    KwConfirmQuestion::ScopedAnswerer answerer ([&] (const juce::String& title, const juce::String&) { titles.add (title); return answer; });
    reset->triggerClick();
    WidgetTest::pumpMessages();
    EXPECT_EQ (store.getColors(), colours);
    answer = true;
    reset->triggerClick();
    WidgetTest::pumpMessages();
    EXPECT_EQ (store.getColors(), std::vector<ColorWord> (27, ColorWord {}));
    EXPECT_EQ (titles, juce::StringArray ({ "Reset Color Palettes?", "Reset Color Palettes?" }));
    EXPECT_EQ (row->getPaletteLabel()->getText(), "Color Palette : ");
    EXPECT_FALSE (row->getPaletteLabel()->isVisible());
    EXPECT_EQ (row->getSelectionRing()->getAlpha(), 0.0f);

    // Save "Sea" writes the pair; loading another palette shows its colours and name.
    store.setColors (palette (27, 5));
    // Called directly, as the save button is not clicked here; the colours written are those in
    // the store.
    row->nameEntered ("Sea", nullptr);
    EXPECT_TRUE (row->paletteFolder.getChildFile ("Sea.mvl").existsAsFile());
    EXPECT_TRUE (row->paletteFolder.getChildFile ("Sea.jpg").existsAsFile());
    EXPECT_EQ (row->getPaletteLabel()->getText(), "Color Palette : Sea");
    row->paletteChosen ("Lake", palette (27, 100));
    EXPECT_EQ (store.getColors(), palette (27, 100));
    EXPECT_EQ (row->getPaletteLabel()->getText(), "Color Palette : Lake");
    EXPECT_EQ (row->getSwatches()[5]->getColour(), KwColorPicker::fromBytes (palette (27, 100)[5]));

    // 20 colours: swatch 25 is an empty slot; a click there changes nothing.
    store.setColors (palette (20, 1));
    // The store may hold fewer colours than the row has swatches: with 20 entries, index 19 is the
    // last filled one, and an empty swatch shows a second colour with alpha 0.
    row->update();
    const auto before = bound;
    row->getSwatches()[25]->triggerClick();
    row->getSwatches()[19]->triggerClick();
    WidgetTest::pumpMessages();
    EXPECT_EQ (row->getSwatches()[25]->getSecondColour().getAlpha(), 0) << "an empty slot";
    EXPECT_NE (bound, before);
    EXPECT_EQ (bound, PackedColour::fromBytes (palette (20, 1)[19]));

    // The store outlives the row: the deleted row is no longer its listener, so a later change
    // reaches nothing freed.
    row.reset();
    EXPECT_EQ (store.getListener(), nullptr);
    store.addColor ({ 255, 1, 2, 3 });
    store.reset();
}

TEST (ColorHistoryComponent, SavePaletteWritesTheFilesAndMissingEntriesAreEmpty)
{
    WidgetTest::ensureKitPictures();
    DormantPanelTest::HostController host;
    TestFiles::ScratchFolder scratch;
    ColorHistoryStore store (scratch.getChildFile ("Color History.plist"));
    store.setColors (palette (5, 30));

    struct Owner : public ColorHistoryComponentCallback
    {
        void colourChosen (std::uint32_t c) override { chosen.push_back (c); }
        std::vector<std::uint32_t> chosen;
    } owner;

    {
        // The inner block ends the component while the store and the owner live on, which is the
        // case checked after it.
        ColorHistoryComponent compact ("history", store, &owner);
        compact.paletteFolder = scratch.getChildFile ("ColorPalettes");
        compact.createSwatches (8, 4, 22);
        compact.addButtons ({ 0, 50, 20, 20 }, { 25, 50, 20, 20 }, { 50, 50, 20, 20 });

        compact.getSwatches()[7]->triggerClick();   // beyond the store's five entries
        compact.getSwatches()[1]->triggerClick();
        WidgetTest::pumpMessages();
        ASSERT_EQ (owner.chosen.size(), 2u);
        // KwLabelColorPickerWithColorHistory ignores a click on an empty slot, but this component
        // reports it as 0, so its owner has to expect that value.
        EXPECT_EQ (owner.chosen[0], 0u) << "an empty slot reports transparent black";
        // Entry 1 is { 255, 31, 7, 200 }, which packs to 0xc8071fff.
        EXPECT_EQ (owner.chosen[1], PackedColour::fromBytes (palette (5, 30)[1]));
        EXPECT_TRUE (compact.getRemoveButton()->isEnabled());

        compact.nameEntered ("Mine", nullptr);
        EXPECT_EQ (ColorPaletteFiles::readPaletteFile (compact.paletteFolder.getChildFile ("Mine.mvl")), palette (5, 30));
        EXPECT_TRUE (compact.paletteFolder.getChildFile ("Mine.jpg").existsAsFile());
    }
    EXPECT_EQ (store.getListener(), nullptr) << "the deleted component is no longer the store's listener";
    store.addColor ({ 255, 9, 9, 9 });
}

TEST (KwLabelColorPickerWithColorHistory, ADeclinedOrFailedSaveKeepsTheNameOfThePaletteOnDisk)
{
    WidgetTest::ensureKitPictures();
    DormantPanelTest::HostController host;
    TestFiles::ScratchFolder scratch;
    ColorHistoryStore store (scratch.getChildFile ("Color History.plist"));
    store.setColors (palette (27, 5));

    std::uint32_t bound = 0xffu;
    KwLabelColorPickerWithColorHistory row ("brushColor", "Brush Color", store, &bound);
    row.paletteFolder = scratch.getChildFile ("ColorPalettes");
    Recorder recorder;
    row.listener = &recorder;
    bool answer = false;
    KwConfirmQuestion::ScopedAnswerer answerer ([&] (const juce::String&, const juce::String&) { return answer; });

    // No file of that name exists yet, so this first save goes through although answer is false.
    row.nameEntered ("Sea", nullptr);
    ASSERT_TRUE (row.paletteFolder.getChildFile ("Sea.mvl").existsAsFile());
    row.paletteChosen ("Lake", palette (27, 100));
    recorder.senders.clear();

    // Replacing "Sea" declined: the label still names "Lake", the file keeps Sea's colours.
    row.nameEntered ("Sea", nullptr);
    EXPECT_EQ (row.getPaletteLabel()->getText(), "Color Palette : Lake");
    EXPECT_EQ (ColorPaletteFiles::readPaletteFile (row.paletteFolder.getChildFile ("Sea.mvl")), palette (27, 5));

    // A name that cannot be a file's and a folder that cannot be written: nothing saved, nothing shown.
    row.nameEntered ("../Escape", nullptr);
    EXPECT_EQ (row.getPaletteLabel()->getText(), "Color Palette : Lake");
    // "River" is a valid name, so only the folder can make this save fail: a file stands where the
    // folder has to be created.
    row.paletteFolder = scratch.getChildFile ("NotAFolder");
    ASSERT_TRUE (row.paletteFolder.replaceWithText ("a file where the folder should be"));
    row.nameEntered ("River", nullptr);
    EXPECT_EQ (row.getPaletteLabel()->getText(), "Color Palette : Lake");
    EXPECT_TRUE (recorder.senders.empty()) << "nothing changed, nothing reported";

    // Replacing accepted: the new name shows and is reported.
    row.paletteFolder = scratch.getChildFile ("ColorPalettes");
    answer = true;
    row.nameEntered ("Sea", nullptr);
    EXPECT_EQ (row.getPaletteLabel()->getText(), "Color Palette : Sea");
    // The file now has the colours loaded as "Lake", because a save writes the store's current
    // content under the name given.
    EXPECT_EQ (ColorPaletteFiles::readPaletteFile (row.paletteFolder.getChildFile ("Sea.mvl")), palette (27, 100));
    // One report in all, with the row itself as sender: the refused saves before it added none.
    EXPECT_EQ (recorder.senders, std::vector<juce::Component*> ({ &row }));
}

TEST (ColourHistoryWidgets, ADeletedWidgetClearsTheStoresListenerOnlyWhenItIsItself)
{
    WidgetTest::ensureKitPictures();
    DormantPanelTest::HostController host;
    TestFiles::ScratchFolder scratch;
    ColorHistoryStore store (scratch.getChildFile ("Color History.plist"));
    store.setColors (std::vector<ColorWord> (27, ColorWord {}));
    std::uint32_t bound = 0xffu;

    // Each kind of colour widget, deleted after a newer one took the store over, leaves the
    // newer one listening: a colour added later reaches its swatches.
    for (int olderKind = 0; olderKind < 2; ++olderKind)
    {
        // Built before newer, so newer replaces it as the store's listener. Both kinds are held,
        // and later destroyed, through a KwComponent pointer.
        auto older = olderKind == 0 ? std::unique_ptr<KwComponent> (std::make_unique<ColorHistoryComponent> ("history", store, nullptr))
                                    : std::unique_ptr<KwComponent> (std::make_unique<KwLabelColorPickerWithColorHistory> ("older", "Older", store, &bound));
        KwLabelColorPickerWithColorHistory newer ("newer", "Newer", store, &bound);
        ASSERT_EQ (store.getListener(), &newer);
        // A destructor that cleared the listener without first comparing it to itself would cut
        // off newer here.
        older.reset();
        EXPECT_EQ (store.getListener(), &newer) << olderKind;

        // The last byte is 3 in the first round and 4 in the second, so the second check cannot
        // pass on the colour left by the first.
        const ColorWord added { 255, 1, 2, (std::uint8_t) (3 + olderKind) };
        store.addColor (added);
        // The swatch has to change with no call to update: the store's notice alone must reach
        // newer.
        EXPECT_EQ (newer.getSwatches()[0]->getColour(), KwColorPicker::fromBytes (added)) << olderKind;
    }
    EXPECT_EQ (store.getListener(), nullptr) << "the last widget went and took itself off";

    {
        KwLabelColorPickerWithColorHistory row ("row", "Row", store, &bound);
        ColorHistoryComponent compact ("history", store, nullptr);
        // The later widget has taken over. At the end of the block locals are destroyed in reverse
        // order: compact takes itself off first, then row goes without being the listener, and the
        // store must end up with none.
        ASSERT_EQ (store.getListener(), &compact);
    }
    EXPECT_EQ (store.getListener(), nullptr);
}
