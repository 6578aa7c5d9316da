/*
 * Drives a picture-choosing row by the same hooks a host would use: the drag filter, dropped
 * files, direct loading, the chooser and the two buttons. Small JPEGs written to a scratch folder
 * go in, and what comes out is read from three places: the strings a recording listener collects,
 * the row's own state and the pixels of its picture button. The listener checks follow a call
 * directly, so they also hold the row to reporting before that call returns. A last test covers a
 * component that leaves its painting to a callback.
 */
#include "DormantWidgetTestSupport.h"

#include "dormant/panels/widgets/KwCustomImageComponent.h"
#include "imaging/formats/ImageFormats.h"
#include "support/ExifFixtures.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

namespace
{
    // Turns every callback into one string in a shared list, so a single comparison checks which
    // calls came, in what order and with what content.
    struct Listener : public KwCustomImageComponentCallback
    {
        bool wantsPicture() override { return wants; }
        void pictureChanged (const KwRef<KwImageRgbaBytes>& picture, const juce::String& path) override
        {
            // Keeps just the file name, so that the expected strings do not depend on where the
            // scratch folder lies.
            events.add ("picture " + (picture != nullptr ? juce::String (picture->getWidth()) + "x" + juce::String (picture->getHeight())
                                                         : juce::String ("null"))
                        + " " + juce::File (path).getFileName());
            // Held after the callback returns, because the tests measure the preview made from
            // this picture later.
            last = picture;
        }
        void chooserCancelled() override { events.add ("cancelled"); }
        void closeClicked() override { events.add ("close"); }

        // With false the listener still hears of the load, but gets a null picture along with the
        // path.
        bool wants = true;
        juce::StringArray events;
        KwRef<KwImageRgbaBytes> last;
    };

    /** The row with a chooser that answers with a given file (a default File: cancelled). */
    class Row : public KwCustomImageComponent
    {
    public:
        Row() : KwCustomImageComponent ("customImageComponent", "Picture") {}
        juce::File answer;

    protected:
        // Calls done before returning, so a test can check the outcome right after the click
        // without running the message loop.
        void runFileChooser (std::function<void (const juce::File&)> done) override { done (answer); }
    };

    // Writes one flat opaque colour, so that alpha alone tells picture from empty margin in the
    // thumbnail checks. An orientation of 0 leaves the EXIF data out.
    juce::File writeJpeg (const juce::File& folder, const juce::String& name, int w, int h, int exifOrientation = 0)
    {
        juce::Image image (juce::Image::RGB, w, h, false);
        juce::Graphics g (image);
        g.fillAll (juce::Colours::darkorange);
        // The markers travel as image properties to the writer. The stored pixels stay w x h, so
        // any turning seen later comes from reading the file.
        if (exifOrientation != 0)
            for (const auto& p : ExifFixtures::jpegMarkers (ExifFixtures::exifPayload (exifOrientation, 0, 0)))
                image.getProperties()->set (p.name, p.value);
        const auto file = folder.getChildFile (name);
        EXPECT_TRUE (writeImageToFile (image, file).wasOk()) << file.getFullPathName();
        return file;
    }

    juce::Image buttonPicture (KwCustomImageComponent& row)
    {
        return row.getPictureButton().getNormalImage();
    }
}

TEST (KwCustomImageComponent, DragFilter)
{
    Row row;
    struct Case { juce::StringArray files; bool interested; };
    // Upper and lower case count as the same, one fitting file among several is enough, and an
    // empty list is refused. The test creates none of these files.
    const Case cases[] = {
        { { "/tmp/photo.JPG" }, true },
        { { "/tmp/scan.tiff" }, true },
        { { "/tmp/xjpg" }, true },           // no dot needed
        { { "/tmp/a.Png" }, true },
        { { "/tmp/notes.txt" }, false },
        { { "/tmp/notes.txt", "/tmp/a.jpeg" }, true },
        { {}, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (row.isInterestedInFileDrag (c.files), c.interested) << c.files.joinIntoString (",");
}

TEST (KwCustomImageComponent, PreviewThumbnailAndTheListenersTurns)
{
    WidgetTest::ensureKitPictures();
    TestFiles::ScratchFolder folder;
    const auto wide = writeJpeg (folder.get(), "wide.jpg", 600, 300);

    juce::Component panel;
    panel.setBounds (0, 0, 400, 100);
    Row row;
    panel.addAndMakeVisible (row);
    // The test never sets bounds on the row: it takes the panel's width of 400 and its own height
    // of 60 when added, so the panel needs its size first. The button ends 5 pixels from the right
    // edge, 345 + 50 = 395.
    EXPECT_EQ (row.getBounds(), juce::Rectangle<int> (0, 0, 400, 60));
    EXPECT_EQ (row.getPictureButton().getBounds(), juce::Rectangle<int> (345, 10, 50, 50));
    // The first constructor argument does not become the component's name.
    EXPECT_EQ (row.getName(), "");
    EXPECT_FALSE (row.getCloseButton().isVisible());
    // juce::Image compares by shared pixel data, not by pixel content, so the comparison at the
    // end of the test holds just when the row puts this very image back.
    const auto placeholder = buttonPicture (row);

    Listener wants, declines;
    declines.wants = false;
    // Two listeners with opposite answers share one load, which shows that the wish for a picture
    // is settled per listener and not once for the row.
    row.addListener (&declines);
    row.addListener (&wants);

    row.loadFile (wide);
    EXPECT_TRUE (row.holdsPicture());
    EXPECT_TRUE (row.getCloseButton().isVisible());
    EXPECT_EQ (declines.events, juce::StringArray ({ "picture null wide.jpg" }));
    EXPECT_EQ (wants.events, juce::StringArray ({ "picture 600x300 wide.jpg" }));

    const auto preview = KwCustomImageComponent::makePreview (*wants.last);
    // For this size each side is half the original plus one: 600 / 2 + 1 = 301 and 300 / 2 + 1 =
    // 151.
    EXPECT_EQ (preview->getWidth(), 301);
    EXPECT_EQ (preview->getHeight(), 151);

    // The thumbnail fills rows 50 to 149 of a transparent 200 x 200 square.
    WidgetTest::writeSnapshot (DormantWidgetTest::snapshot (panel), "custom-image-row.png");
    const auto thumbnail = buttonPicture (row);
    // The pixel positions below mean something for a 200-pixel square alone, so another size ends
    // the test. Fitting 600 x 300 into it gives 200 x 100, which leaves (200 - 100) / 2 = 50 clear
    // rows above and below. The alpha limit of 200 leaves room for edges softened by scaling.
    ASSERT_EQ (thumbnail.getWidth(), 200);
    WidgetTest::writeSnapshot (thumbnail, "custom-image-thumbnail.png");
    EXPECT_EQ (thumbnail.getPixelAt (100, 49).getAlpha(), 0);
    EXPECT_GT (thumbnail.getPixelAt (100, 50).getAlpha(), 200);
    EXPECT_GT (thumbnail.getPixelAt (100, 149).getAlpha(), 200);
    EXPECT_EQ (thumbnail.getPixelAt (100, 150).getAlpha(), 0);

    // The close button: closeClicked to everyone first, then the picture goes.
    row.buttonClicked (&row.getCloseButton());
    // Removing the picture reports null with an empty path. The file name is then empty too, which
    // is why the last string ends in a space.
    EXPECT_EQ (wants.events, juce::StringArray ({ "picture 600x300 wide.jpg", "close", "picture null " }));
    EXPECT_EQ (declines.events, juce::StringArray ({ "picture null wide.jpg", "close", "picture null " }));
    EXPECT_FALSE (row.holdsPicture());
    EXPECT_FALSE (row.getCloseButton().isVisible());
    EXPECT_TRUE (buttonPicture (row) == placeholder);
}

TEST (KwCustomImageComponent, PicturesComeUprightFromTheirExifOrientation)
{
    TestFiles::ScratchFolder folder;
    // Orientation 6 asks for a quarter turn, so the 600 x 300 pixels in the file must be reported
    // as 300 x 600.
    const auto turned = writeJpeg (folder.get(), "turned.jpg", 600, 300, 6);

    Row row;
    Listener wants;
    row.addListener (&wants);
    row.loadFile (turned);
    EXPECT_EQ (wants.events, juce::StringArray ({ "picture 300x600 turned.jpg" }));
    // Stops here on null, since the next step dereferences the picture.
    ASSERT_NE (wants.last, nullptr);

    const auto preview = KwCustomImageComponent::makePreview (*wants.last);
    EXPECT_EQ (preview->getWidth(), 151);
    EXPECT_EQ (preview->getHeight(), 301);

    // The thumbnail is tall too: columns 50 to 149 of the 200 x 200 square hold it.
    const auto thumbnail = buttonPicture (row);
    // The same sum on its side: 300 x 600 fits as 100 x 200, leaving 50 clear columns left and
    // right. The samples therefore run along row 100.
    ASSERT_EQ (thumbnail.getWidth(), 200);
    EXPECT_EQ (thumbnail.getPixelAt (49, 100).getAlpha(), 0);
    EXPECT_GT (thumbnail.getPixelAt (50, 100).getAlpha(), 200);
    EXPECT_GT (thumbnail.getPixelAt (149, 100).getAlpha(), 200);
    EXPECT_EQ (thumbnail.getPixelAt (150, 100).getAlpha(), 0);
}

TEST (KwCustomImageComponent, DropsChooserAndUnreadableFiles)
{
    TestFiles::ScratchFolder folder;
    const auto picture = writeJpeg (folder.get(), "a.jpg", 40, 20);
    const auto notes = folder.getChildFile ("notes.txt");
    ASSERT_TRUE (notes.replaceWithText ("not a picture"));

    Row row;
    Listener listener;
    row.addListener (&listener);

    // A drop of [notes.txt, a.jpg] loads the first file that passes the filter.
    juce::StringArray dropped { notes.getFullPathName(), picture.getFullPathName() };
    // The text file stands first in the list, so a row that simply took the first entry would fail
    // here. Asking the filter before dropping is the order JUCE uses as well.
    ASSERT_TRUE (row.isInterestedInFileDrag (dropped));
    row.filesDropped (dropped, 0, 0);
    EXPECT_EQ (listener.events, juce::StringArray ({ "picture 40x20 a.jpg" }));

    // A file that passes the filter but cannot be read: holding, but nobody gets a picture.
    const auto broken = folder.getChildFile ("broken.jpg");
    ASSERT_TRUE (broken.replaceWithText ("garbage"));
    // Emptying the row first means that holdsPicture can turn true through the broken file alone.
    // The events are wiped after clear(), so whatever it sends does not count.
    row.clear();
    listener.events.clear();
    row.loadFile (broken);
    EXPECT_TRUE (row.holdsPicture());
    EXPECT_TRUE (listener.events.isEmpty());

    // The chooser: cancelled sends only chooserCancelled; a choice loads the file.
    row.answer = juce::File();
    row.buttonClicked (&row.getPictureButton());
    EXPECT_EQ (listener.events, juce::StringArray ({ "cancelled" }));
    row.answer = picture;
    row.buttonClicked (&row.getPictureButton());
    EXPECT_EQ (listener.events, juce::StringArray ({ "cancelled", "picture 40x20 a.jpg" }));
}

TEST (KwPaintComponent, ItsPainterPaintsIt)
{
    // Notes which component it was asked to paint, so the test can tell that the callback receives
    // the component itself.
    struct Painter : public KwPaintComponentCallback
    {
        void paintComponent (juce::Component& c, juce::Graphics& g) override
        {
            painted = &c;
            g.fillAll (juce::Colours::green);
        }
        juce::Component* painted = nullptr;
    } painter;

    // The component calls back into painter, which is declared first and so outlives it.
    KwPaintComponent component ("preview", painter);
    component.setSize (10, 10);
    const auto image = DormantWidgetTest::snapshot (component);
    EXPECT_EQ (painter.painted, &component);
    EXPECT_EQ (image.getPixelAt (5, 5), juce::Colour (juce::Colours::green));
}
