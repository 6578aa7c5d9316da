/*
 * Checks two picture pages and a preference panel by sampling pixels of their snapshots, sending
 * them input and reading what they report. The pages run modally under a fake controller, delete
 * themselves when closed and leave an "end:" event behind. The preference panel instead belongs to
 * the test, stores its choice in the host's settings and tells a listener which button closed it.
 * The order of the recorded requests is part of what is checked.
 */
#include "../DormantPanelTestSupport.h"

#include "dormant/panels/wizards/KwPreferenceController.h"
#include "dormant/panels/wizards/KwWizardController.h"
#include "widgets/KwLabelSlider.h"
#include "widgets/SegmentController.h"

namespace
{
    // Keeps the senders' names in the order of the calls, so both the number of closes and their
    // source can be compared.
    struct Recorder : public KwControlChangedCallback
    {
        void controlChanged (juce::Component* sender) override { names.add (sender->getName()); }
        juce::StringArray names;
    };
}

TEST (KwWizardController, PictureAtHalfSizeInAFrameOverTheVeilAndAPressCloses)
{
    WidgetTest::FakeController controller;
    const auto picture = DormantPanelTest::solidPicture (600, 400, juce::Colour (30, 160, 90));
    // Half of 600 by 400 is 300 by 200. Centred in 1000 by 700, that gives x = (1000 - 300) / 2 =
    // 350 and y = (700 - 200) / 2 = 250.
    EXPECT_EQ (KwWizardController::pictureArea (1000, 700, 600, 400), juce::Rectangle<int> (350, 250, 300, 200));

    auto* page = new KwWizardController (picture);
    // The page deletes itself when it closes, so only this pointer may be tested afterwards.
    juce::Component::SafePointer<juce::Component> alive (page);
    page->setBounds (0, 0, 1000, 700);
    controller.workspace.addAndMakeVisible (page);
    controller.beginModal (page, false);

    const auto shot = DormantWidgetTest::snapshot (*page);
    WidgetTest::writeSnapshot (shot, "wizard-page.png");
    EXPECT_EQ (shot.getPixelAt (5, 5).getAlpha(), 195);
    EXPECT_EQ (shot.getPixelAt (5, 5).getRed(), 0);
    EXPECT_EQ (shot.getPixelAt (500, 350), juce::Colour (30, 160, 90)) << "the picture fills its rectangle";
    EXPECT_EQ (shot.getPixelAt (500, 250), juce::Colour (150, 150, 150)) << "the frame runs along its edge";
    // x = 650 is 350 + 300, the first column to the right of the picture, so the frame covers that
    // edge as well.
    EXPECT_EQ (shot.getPixelAt (650, 350), juce::Colour (150, 150, 150));
    EXPECT_EQ (shot.getPixelAt (500, 244).getAlpha(), 195) << "outside the frame only the veil";

    page->mouseDown (WidgetTest::mouseEventAt (*page, 10.0f, 10.0f));
    EXPECT_EQ (alive, nullptr);
    EXPECT_EQ (controller.events.back(), "end:");
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
}

TEST (KwSingleWizardController, StretchesItsPictureAndClosesOnReleaseOrAClickOutside)
{
    WidgetTest::FakeController controller;
    auto* page = new KwSingleWizardController (DormantPanelTest::solidPicture (10, 10, juce::Colours::orange));
    juce::Component::SafePointer<juce::Component> alive (page);
    page->setBounds (0, 0, 200, 100);
    controller.workspace.addAndMakeVisible (page);
    controller.beginModal (page, false);
    const auto shot = DormantWidgetTest::snapshot (*page);
    EXPECT_EQ (shot.getPixelAt (197, 97), juce::Colours::orange) << "stretched over the whole area";
    EXPECT_EQ (shot.getPixelAt (2, 2), juce::Colours::orange);

    // The page is 200 wide, so x = 250 lies outside it and the release must not close it.
    page->mouseUp (WidgetTest::mouseEventAt (*page, 250.0f, 50.0f));   // released beside it
    EXPECT_NE (alive, nullptr);
    // JUCE makes this call when the user clicks elsewhere while a component is modal. The page
    // goes only after messages have run, hence the pump below.
    page->inputAttemptWhenModal();
    DormantPanelTest::pumpUntil ([&] { return alive == nullptr; });
    EXPECT_EQ (alive, nullptr);
    EXPECT_EQ (controller.events.back(), "end:");
}

TEST (KwPreferenceController, QualityIsStoredAtOnceEscapeClosesAndRebuildComesFirst)
{
    WidgetTest::ensureKitPictures();
    DormantPanelTest::HostController host;
    Recorder closed;

    // Makes a fresh panel each time, with the listener attached before its contents are built.
    // Only the host's settings carry a choice from one panel to the next.
    auto build = [&]
    {
        auto panel = std::make_unique<KwPreferenceController>();
        panel->setBounds (0, 0, 300, 200);
        panel->closeListener = &closed;
        panel->buildPanel();
        return panel;
    };

    auto panel = build();
    EXPECT_EQ (panel->getImageQuality(), 2) << "no stored value shows High";
    EXPECT_EQ (panel->getQualityControl()->getSegmentController().getSelectedIndex(), 2);
    WidgetTest::writeSnapshot (DormantWidgetTest::snapshot (*panel), "settings-panel.png");

    // Low is written (and saved) at once.
    panel->getQualityControl()->segmentSelected (0, nullptr);
    // The default of -1 tells a stored 0, which is Low, from no stored value at all.
    EXPECT_EQ ((int) host.settings.getIntValue (KwPreferenceController::qualityKey, -1), 0);
    EXPECT_EQ (host.count ("save"), 1);

    // Escape with a modifier does nothing; without one it closes like Done, once.
    for (auto mods : { juce::ModifierKeys::ctrlModifier, juce::ModifierKeys::shiftModifier, juce::ModifierKeys::altModifier })
        EXPECT_FALSE (panel->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, mods, 0)));
    EXPECT_TRUE (closed.names.isEmpty());
    EXPECT_TRUE (panel->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (closed.names, juce::StringArray ({ "kwPreferenceControllerCloseButton" }));
    EXPECT_EQ (host.count ("save"), 2);

    // A new panel reads the stored choice; Rebuild rebuilds, then closes.
    host.requests.clear();
    closed.names.clear();
    // The new panel is built before the assignment destroys the old one, so the choice it shows
    // can only come from the settings.
    panel = build();
    EXPECT_EQ (panel->getImageQuality(), 0);
    panel->getRebuildButton()->triggerClick();
    WidgetTest::pumpMessages();
    EXPECT_EQ (host.requests, (std::vector<juce::String> { "rebuild", "save" }));
    EXPECT_EQ (closed.names, juce::StringArray ({ "rebuildButton" }));

    // Without a listener closing only stores and saves.
    panel->closeListener = nullptr;
    panel->getCloseButton()->triggerClick();
    WidgetTest::pumpMessages();
    // The requests were cleared earlier, so these two saves are the one from closing after Rebuild
    // and the one from this click.
    EXPECT_EQ (host.count ("save"), 2);
}
