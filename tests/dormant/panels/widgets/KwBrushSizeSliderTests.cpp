#include "DormantWidgetTestSupport.h"

#include "dormant/panels/widgets/KwBrushSizeSliders.h"

#include <gtest/gtest.h>

namespace
{
    /** A panel of the given width at x in the workspace, for a row that fills its parent's width. */
    struct Holder
    {
        Holder (DormantWidgetTest::CanvasController& controller, int x, int width)
        {
            controller.workspace.addAndMakeVisible (panel);
            panel.setBounds (x, 200, width, 34);
        }
        ~Holder() { panel.removeAllChildren(); }
        juce::Component panel;
    };

    int countChildrenNamed (juce::Component& parent, const std::function<bool (juce::Component*)>& test)
    {
        int n = 0;
        for (auto* child : parent.getChildren())
            if (test (child))
                ++n;
        return n;
    }
}

TEST (KwBrushSizeComponent, DiscFollowsTheCanvasZoom)
{
    DormantWidgetTest::CanvasController controller;
    struct Case { float zoom; int size; float diameter; };
    const Case cases[] = { { 2.0f, 50, 88.0f }, { 0.5f, 50, 20.5f }, { 1.0f, 1, -1.1f } };
    for (const auto& c : cases)
    {
        controller.canvas.getViewModel().setView (c.zoom, 0.0f, 0.0f);
        KwBrushSizeComponent disc (c.size);
        disc.setBounds (0, 0, 150, 150);
        juce::Image image (juce::Image::ARGB, 150, 150, true);
        {
            juce::Graphics g (image);
            disc.paint (g);
        }
        // The white disc's width along the middle row.
        int white = 0;
        for (int x = 0; x < 150; ++x)
            if (image.getPixelAt (x, 75).getAlpha() > 127)
                ++white;
        if (c.diameter > 0.0f)
            EXPECT_NEAR ((float) white, c.diameter, 1.0f) << c.zoom;
        else
            EXPECT_EQ (white, 0) << "no disc when the diameter is not above 0";
    }
}

TEST (KwBrushSizeSliders, PreviewOpensBesideTheSliderAndIsDeletedByItsTimer)
{
    DormantWidgetTest::CanvasController controller;
    controller.canvas.getViewModel().setView (2.0f, 0.0f, 0.0f);
    const auto boxCount = [&controller]
    {
        return countChildrenNamed (controller.workspace, [] (juce::Component* c) { return dynamic_cast<KwHorizontalCallOutBox*> (c) != nullptr; });
    };

    Holder holder (controller, 100, 200);
    KwProBrushSizeSlider slider ("brushSizeSlider", "Size");
    holder.panel.addAndMakeVisible (slider);
    slider.setRange (1.0, 200.0, 1.0);

    slider.getSlider().setValue (50.0, juce::sendNotificationSync);
    const auto& preview = slider.getPreview();
    ASSERT_TRUE (preview.isOpen());
    EXPECT_TRUE (slider.isTimerRunning (KwProBrushSizeSlider::previewTimerId));
    EXPECT_EQ (slider.getTimerInterval (KwProBrushSizeSlider::previewTimerId), 1000);
    auto* box = preview.getCallOut();
    EXPECT_EQ (box->getParentComponent(), &controller.workspace);
    EXPECT_EQ (box->getWidth(), 190);
    EXPECT_EQ (box->getHeight(), 190);
    EXPECT_TRUE (box->getHorizontalPlacement().onRight);
    const auto inner = controller.workspace.getLocalArea (&slider.getSlider(), slider.getSlider().getLocalBounds());
    EXPECT_EQ (box->getX(), inner.getRight() - 20);   // the border overlaps the slider
    EXPECT_EQ (preview.getDisc()->getBrushSize(), 50);

    // Every step refreshes the same pop-up.
    slider.getSlider().setValue (80.0, juce::sendNotificationSync);
    EXPECT_EQ (preview.getCallOut(), box);
    EXPECT_EQ (preview.getDisc()->getBrushSize(), 80);
    EXPECT_EQ (boxCount(), 1);
    EXPECT_EQ (slider.getNumberBox().getLabel().getText(), "80");

    const auto snapshot = DormantWidgetTest::snapshot (*box);
    WidgetTest::writeSnapshot (snapshot, "brush-size-preview.png");
    EXPECT_EQ (snapshot.getPixelAt (95, 95), juce::Colour (juce::Colours::white));   // the disc
    EXPECT_EQ (snapshot.getPixelAt (25, 25), juce::Colour (juce::Colours::black));   // the square

    slider.timerCallback (KwProBrushSizeSlider::previewTimerId);   // one second after the last change
    EXPECT_FALSE (preview.isOpen());
    EXPECT_EQ (boxCount(), 0);                                     // closed and deleted
    EXPECT_FALSE (slider.isTimerRunning (KwProBrushSizeSlider::previewTimerId));
    EXPECT_NE (std::find (controller.events.begin(), controller.events.end(), "end:"), controller.events.end());

    // Typing a size opens the preview as well (through the slider's change message).
    slider.getNumberBox().openEditor();
    slider.getNumberBox().getEditor().setText ("120", true);
    slider.getNumberBox().textEditorReturnKeyPressed (slider.getNumberBox().getEditor());
    WidgetTest::pumpMessages();
    ASSERT_TRUE (preview.isOpen());
    EXPECT_EQ (preview.getDisc()->getBrushSize(), 120);
}

TEST (KwBrushSizeSliders, NearTheRightEdgeThePreviewOpensOnTheLeft)
{
    DormantWidgetTest::CanvasController controller;
    Holder holder (controller, 580, 200);
    KwBrushSizeSlider slider ("brushSizeSlider", nullptr);
    holder.panel.addAndMakeVisible (slider);
    slider.setBounds (0, 0, 200, 34);
    slider.getSlider().setRange (1.0, 100.0, 1.0);
    slider.getSlider().setValue (10.0, juce::sendNotificationSync);
    WidgetTest::pumpMessages();

    const auto& preview = slider.getPreview();
    ASSERT_TRUE (preview.isOpen());
    EXPECT_FALSE (preview.getCallOut()->getHorizontalPlacement().onRight);
    EXPECT_EQ (preview.getCallOut()->getRight(), 580 + 20);
    EXPECT_NE (dynamic_cast<KwBrushPreviewBox*> (preview.getDisc()), nullptr);

    // A slider going with its pop-up open takes the pop-up with it (LSan checks the rest).
}
