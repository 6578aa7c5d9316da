/*
 * Tests cropping at two levels: CropApply::cutOut on bare pictures, and the whole flow from
 * opening a picture through the crop panel to the replaced document. The flow tests share one
 * shape: open a picture, open the panel, set a frame as fractions of the picture, read it back,
 * apply or cancel, then run the message loop before looking at what was deferred. Expected sizes
 * come from the fractions read back, truncated to whole pixels, and pixels are compared with a
 * copy of the picture as opened. The last fixture repeats the flow on a layered product, where
 * applying asks first.
 */
#include "app/CropApply.h"
#include "app/MorvaneAppComponent.h"
#include "app/SettingsFile.h"
#include "app/SettingsKeys.h"
#include "assets/EmbeddedImages.h"
#include "imaging/embedded/ImageResourceRegistry.h"
#include "dormant/panels/dialogs/KwConfirmQuestion.h"
#include "product/TestProduct.h"
#include "document/PictureSaver.h"
#include "document/WorkingPicture.h"
#include "layers/LayerManager.h"
#include "layers/StaticImageLayer.h"
#include "panels/CropInsideComponent.h"
#include "support/TestFiles.h"
#include "support/TestPictures.h"
#include "support/TestProcess.h"
#include "AppTestSupport.h"

#include <atomic>
#include <cmath>
#include <thread>

namespace
{
    /** True when every pixel of cut equals source's pixel at (left + x, top + y). */
    bool isRegionOf (const KwImageRgbaBytes& cut, const KwImageRgbaBytes& source, int left, int top)
    {
        // The bounds test matters as well as the pixel test: a cut reaching past the source's edge
        // fails even where the compared values happen to agree.
        for (int y = 0; y < cut.getHeight(); ++y)
            for (int x = 0; x < cut.getWidth(); ++x)
                if (cut.getPixel (x, y) != source.getPixel (left + x, top + y) || ! source.contains (left + x, top + y))
                    return false;

        return true;
    }

    // Opens the controller's inherited crop session, document and undo history to the tests. The
    // undo stack reports the index of its newest entry, so a single entry has index 0 and
    // undoCount() gives 1.
    struct CropController_ : public MorvaneAppComponent
    {
        CropSession& session() { return crop; }
        PictureDocument& doc() { return document; }
        int undoCount() { return undoStack.getNewest() + 1; }
    };
}

TEST (CropApply, CutsTheClampedRegionOneToOne)
{
    // An odd width makes the fractions fall between pixels: 0.25 x 61 = 15.25 starts at column 15,
    // and half the width, 30.5, gives 30 columns.
    const auto source = TestPictures::makePhotoLike (61, 40, 5);

    struct Case { KwFloatRect in; int w, h, left, top; };
    // Offsets and sizes are truncated separately. In the fourth case left is 0.9 x 61 = 54.9, so
    // 54, and the width left after clamping is 0.1 x 61 = 6.1, so 6. In the sixth the frame
    // measures 0.61 by 0.8 pixels, which truncates to nothing. A width of 0 in the table marks a
    // frame that has to be refused.
    const Case cases[] = {
        { { 0.0f, 0.0f, 1.0f, 1.0f }, 61, 40, 0, 0 },
        { { 0.25f, 0.5f, 0.75f, 1.0f }, 30, 20, 15, 20 },
        { { -0.5f, -1.0f, 0.5f, 0.25f }, 30, 10, 0, 0 },              // clamped to the picture
        { { 0.9f, 0.9f, 3.0f, 7.0f }, 6, 4, 54, 36 },
        { { NAN, 0.5f, 0.5f, NAN }, 30, 20, 0, 20 },                    // a NaN edge becomes its bound
        { { 0.99f, 0.0f, 1.0f, 0.02f }, 0, 0, 0, 0 },                   // less than one pixel: refused
        { { 0.6f, 0.2f, 0.4f, 0.8f }, 0, 0, 0, 0 },                     // inverted: refused
    };

    for (const auto& c : cases)
    {
        // cutOut writes the corrected frame back into its argument, so each case works on a copy
        // and the table's values stay as written.
        auto fractions = c.in;
        const auto cut = CropApply::cutOut (*source, fractions);
        SCOPED_TRACE (juce::String (c.in.left) + ", " + juce::String (c.in.top) + ", " + juce::String (c.in.right) + ", " + juce::String (c.in.bottom));

        // Checked for refused frames too. A NaN compares false with anything, so this also fails
        // if a NaN left edge is written back unchanged.
        EXPECT_GE (fractions.left, 0.0f);
        EXPECT_LE (fractions.right, 1.0f);

        if (c.w == 0)
        {
            EXPECT_EQ (cut, nullptr);
            continue;
        }

        ASSERT_NE (cut, nullptr);
        EXPECT_EQ (cut->getWidth(), c.w);
        EXPECT_EQ (cut->getHeight(), c.h);
        EXPECT_TRUE (isRegionOf (*cut, *source, c.left, c.top));
    }

    // The frame is valid here, so the null result can only come from the picture having no pixels.
    KwImageRgbaBytes empty;
    KwFloatRect all (0.0f, 0.0f, 1.0f, 1.0f);
    EXPECT_EQ (CropApply::cutOut (empty, all), nullptr);
}

// Holds a running controller and a private copy of the last opened picture. Tests reach the crop
// through controller.session() and have to run the message loop themselves for anything the
// controller defers.
class CropFlowTest : public AppTest
{
protected:
    CropFlowTest()
    {
        controller.startup();
        // The size is part of the expectations: the panel's width of 600 in the first flow test
        // follows from 1200 x 900.
        controller.setSize (1200, 900);
    }

    ~CropFlowTest() override
    {
        // Runs before the members are destroyed, so the controller is not torn down in the middle
        // of a render unless the wait times out.
        waitForRender();
    }

    /** Opens a photo-like picture of width x height written as PNG; waits for its preview. */
    void openPicture (int width, int height)
    {
        // A failed ASSERT in this helper returns from the helper only; the calling test carries
        // on. The file name is the same on each call, so a second call in one test replaces the
        // first file.
        const auto picture = TestPictures::makePhotoLike (width, height, 11);
        const auto file = home.getChildFile ("photo.png");
        ASSERT_TRUE (PictureSaver::save (*picture, file, {}).wasOk());
        ASSERT_TRUE (controller.openImage (file, false));
        ASSERT_NE (controller.getFullSizePicture(), nullptr);
        ASSERT_EQ (controller.getFullSizePicture()->getWidth(), width);
        // A crop replaces the controller's full-size picture, so later comparisons need a copy
        // that does not change with it.
        opened = controller.getFullSizePicture()->createCopy();   // the picture as opened
        waitForRender();
    }

    void waitForRender()
    {
        runLoopUntil ([this] { return ! controller.isRendering(); }, 60000);
    }

    // Null while no panel is open. Ask again after each openCropPanel(), since applying a crop
    // ends in the deletion of the panel.
    CropController* panel() { return controller.session().panel.get(); }

    CropController_ controller;
    KwRef<KwImageRgbaBytes> opened;
};

TEST_F (CropFlowTest, ApplyingGivesThePictureOfTheChosenSizeAndCroppingAgainStartsFromTheOpenedPicture)
{
    openPicture (600, 400);
    // Opening the crop panel depends on this file: once it is deleted, openCropPanel() opens
    // nothing, as the test of refused crops shows.
    ASSERT_TRUE (PictureDocument::cacheFile().existsAsFile());

    controller.openCropPanel();
    ASSERT_NE (panel(), nullptr);
    auto* box = controller.session().box.getComponent();
    ASSERT_NE (box, nullptr);
    EXPECT_TRUE (box->isCurrentlyModal (false));
    EXPECT_EQ (box->getParentComponent(), &controller);
    EXPECT_EQ (panel()->getWidth(), 600);   // the smaller of 1200 / 1.5 and 900 / 1.5

    panel()->setCropState ({ 0.25f, 0.1f, 0.75f, 0.6f }, 0);
    int mode = -1;
    // The frame is read back instead of reusing the numbers just set, because the panel may return
    // slightly different ones. The cut follows the panel's values, and the check against 300 x 200
    // further down allows one pixel for the difference.
    auto fractions = panel()->getCropState (mode);
    const int expectW = (int) ((fractions.right - fractions.left) * 600.0f);
    const int expectH = (int) ((fractions.bottom - fractions.top) * 400.0f);
    const int left = (int) (600.0f * fractions.left), top = (int) (400.0f * fractions.top);

    // Apply through the panel's own button listener: the panel outlives its own report.
    juce::Component::SafePointer<CropController> reporting (panel());
    panel()->buttonClicked (panel()->getApplyButton());
    EXPECT_NE (reporting.getComponent(), nullptr);
    // The session counts as closed as soon as the click returns, while the panel object still
    // exists because its own listener call was on the stack. Deleting it earlier would destroy it
    // during that call.
    EXPECT_FALSE (controller.session().isOpen());
    // The deferred deletion needs the message loop to run.
    runLoop (30);
    EXPECT_EQ (reporting.getComponent(), nullptr);

    auto* full = controller.getFullSizePicture();
    ASSERT_NE (full, nullptr);
    EXPECT_EQ (full->getWidth(), expectW);
    EXPECT_EQ (full->getHeight(), expectH);
    EXPECT_NEAR (expectW, 300, 1);
    EXPECT_NEAR (expectH, 200, 1);
    EXPECT_TRUE (isRegionOf (*full, *opened, left, top));
    EXPECT_EQ (controller.doc().getFile().getFileName(), "photo.png");   // the crop keeps the document's file

    const auto working = WorkingPicture::sizeFor (expectW, expectH);
    ASSERT_NE (controller.getWorkingPicture(), nullptr);
    EXPECT_EQ (controller.getWorkingPicture()->getWidth(), working.x);
    EXPECT_EQ (controller.getWorkingPicture()->getHeight(), working.y);
    auto* photo = controller.getLayerStack()->getImageLayer();
    ASSERT_NE (photo, nullptr);
    // The image layer and the controller have to share one working picture, not two equal ones, so
    // the pointers are compared.
    EXPECT_EQ (photo->getPicture(), controller.getWorkingPicture());
    EXPECT_NE (controller.getLayerStack()->getEffectLayer(), nullptr);
    EXPECT_TRUE (controller.getSettings()->getBoolValue (SettingsKeys::feshProject, false));
    // After the crop the undo history holds a single entry.
    EXPECT_EQ (controller.undoCount(), 1);
    EXPECT_FALSE (controller.session().storedFractions.isEmpty());
    // The box may be gone by now, so the pointer is only compared and not followed.
    EXPECT_FALSE (box != nullptr && juce::Component::getCurrentlyModalComponent() == box);
    waitForRender();

    // The second crop shows the whole opened picture with the first frame, and cuts the opened picture.
    controller.openCropPanel();
    ASSERT_NE (panel(), nullptr);
    ASSERT_NE (controller.session().source, nullptr);
    // The full-size picture is about 300 wide at this point; 600 shows that the panel was given
    // the opened picture.
    EXPECT_EQ (controller.session().source->getWidth(), 600);
    const auto offered = panel()->getCropState (mode);
    EXPECT_NEAR (offered.left, fractions.left, 1e-4f);
    EXPECT_NEAR (offered.bottom, fractions.bottom, 1e-4f);

    // The lower left quarter of the opened picture is 300 pixels wide. Cutting the already cropped
    // picture instead would give about 150, so the width alone tells the two apart.
    panel()->setCropState ({ 0.0f, 0.5f, 0.5f, 1.0f }, 0);
    fractions = panel()->getCropState (mode);
    controller.applyCrop();
    runLoop (30);
    // Fetched again because the crop has replaced the picture the earlier pointer referred to.
    full = controller.getFullSizePicture();
    ASSERT_NE (full, nullptr);
    EXPECT_EQ (full->getWidth(), (int) ((fractions.right - fractions.left) * 600.0f));
    EXPECT_TRUE (isRegionOf (*full, *opened, (int) (600.0f * fractions.left), (int) (400.0f * fractions.top)));
}

TEST_F (CropFlowTest, RefusedCropsLeaveTheDocumentAsItWas)
{
    // No picture: no panel.
    controller.openCropPanel();
    EXPECT_FALSE (controller.session().isOpen());

    openPicture (300, 200);
    // Kept as identities: the same pointers afterwards mean that neither picture was replaced, not
    // merely that they look alike.
    auto* full = controller.getFullSizePicture();
    auto* working = controller.getWorkingPicture();

    // A frame that holds no whole pixel: nothing changes and the panel stays open.
    controller.openCropPanel();
    ASSERT_NE (panel(), nullptr);
    panel()->setCropState ({ 0.5f, 0.5f, 0.5f, 0.5f }, 0);
    controller.applyCrop();
    EXPECT_TRUE (controller.session().isOpen());
    EXPECT_EQ (controller.getFullSizePicture(), full);
    EXPECT_EQ (controller.getWorkingPicture(), working);
    // A refused frame must not be remembered, or the next panel would offer it.
    EXPECT_TRUE (controller.session().storedFractions.isEmpty());

    // Escape: the panel leaves, the cancel arrives later and closes the crop; nothing else changes.
    EXPECT_TRUE (panel()->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    runLoop (30);
    EXPECT_FALSE (controller.session().isOpen());
    // A modal component left behind would go on blocking input to the rest of the window.
    EXPECT_EQ (juce::Component::getNumCurrentlyModalComponents(), 0);
    EXPECT_EQ (controller.getFullSizePicture(), full);
    EXPECT_TRUE (controller.session().storedFractions.isEmpty());

    // The box hidden (dismissed): closed the same way.
    controller.openCropPanel();
    ASSERT_NE (controller.session().box.getComponent(), nullptr);
    controller.session().box->setVisible (false);
    runLoop (30);
    EXPECT_FALSE (controller.session().isOpen());
    EXPECT_EQ (controller.getFullSizePicture(), full);

    // A missing cache file: no panel.
    PictureDocument::deleteCacheFile();
    controller.openCropPanel();
    EXPECT_FALSE (controller.session().isOpen());
}

TEST_F (CropFlowTest, APictureTooWideForTheCacheFileGetsAnAlertInsteadOfAPanel)
{
    openPicture (64, 48);
    // Put straight into the document, so no file of this width has to be written and read. Two
    // rows keep it small.
    ASSERT_TRUE (controller.doc().setPicture (KwImageRgbaBytes::create (32768, 2)));
    auto* full = controller.getFullSizePicture();

    controller.openCropPanel();
    EXPECT_FALSE (controller.session().isOpen());
    EXPECT_EQ (controller.getFullSizePicture(), full);

    // The alert is a direct child of the controller and is recognised by its component name, so
    // renaming it breaks this check.
    bool alerted = false;
    for (auto* child : controller.getChildren())
        alerted = alerted || child->getName() == "cropTooLargeAlert";
    EXPECT_TRUE (alerted);
}

TEST_F (CropFlowTest, OpeningAnotherPictureForgetsTheLastFrameAndTheControllerMayGoWithThePanelOpen)
{
    openPicture (200, 100);
    controller.openCropPanel();
    ASSERT_NE (panel(), nullptr);
    panel()->setCropState ({ 0.1f, 0.1f, 0.5f, 0.5f }, 0);
    controller.applyCrop();
    runLoop (30);
    ASSERT_FALSE (controller.session().storedFractions.isEmpty());
    waitForRender();

    // Written to the same photo.png as before, so it is the opening that clears the stored frame,
    // not a change of file name.
    openPicture (120, 90);
    EXPECT_TRUE (controller.session().storedFractions.isEmpty());
    controller.openCropPanel();
    ASSERT_NE (panel(), nullptr);
    int mode = -1;
    const auto whole = panel()->getCropState (mode);
    EXPECT_NEAR (whole.left, 0.0f, 1e-5f);
    EXPECT_NEAR (whole.right, 1.0f, 1e-5f);
    // The controller then goes with the crop panel still open.
}

TEST (CropApply, AFixedRatioGivesExactlyThatRatioCentredInTheFrame)
{
    // A plain colour will do, since only the sizes are compared.
    const auto source = TestPictures::makeSolid (2560, 1600, 0x336699ffu);

    struct Case { KwFloatRect in; float ratio; int w, h; };
    // The ratio is width over height, and the longer side gives way. In the first case the frame
    // covers 0.5387 x 2560 = 1379 by 0.8681 x 1600 = 1388 pixels, so a square takes 1379 for both.
    // For 1.5 the full height gives 1600 x 1.5 = 2400 columns; for 1.777777 the full width gives
    // 2560 / 1.777777 = 1440 rows.
    const Case cases[] = {
        { { 0.2302f, 0.0656f, 0.7689f, 0.9337f }, 1.0f, 1379, 1379 },   // the frame's display pixels gave 1379 x 1388
        { { 0.0f, 0.0f, 1.0f, 1.0f }, 1.5f, 2400, 1600 },
        { { 0.0f, 0.0f, 1.0f, 1.0f }, 0.75f, 1200, 1600 },
        { { 0.0f, 0.0f, 1.0f, 1.0f }, 1.777777f, 2560, 1440 },
    };

    for (const auto& c : cases)
    {
        auto fractions = c.in;
        const auto cut = CropApply::cutOut (*source, fractions, c.ratio);
        ASSERT_NE (cut, nullptr) << c.ratio;
        EXPECT_EQ (cut->getWidth(), c.w) << c.ratio;
        EXPECT_EQ (cut->getHeight(), c.h) << c.ratio;
    }
}

TEST_F (CropFlowTest, ASquareCropIsSquareAtFullResolution)
{
    openPicture (1280, 800);
    controller.openCropPanel();
    ASSERT_NE (panel(), nullptr);

    // "Square" from the aspect control, then the frame dragged by a corner as a user would.
    panel()->segmentSelected (1, nullptr);
    auto* frame = panel()->getFrame();
    ASSERT_NE (frame, nullptr);
    int mode = 0;
    auto fractions = panel()->getCropState (mode);
    EXPECT_EQ (mode, 1);
    // Moves the left edge by 0.013 x 1280, about 17 pixels, without touching the others, so the
    // fractions handed back no longer have the shape the control gave. The cut still has to come
    // out square.
    fractions.left += 0.013f;
    panel()->setCropState (fractions, 1);

    panel()->buttonClicked (panel()->getApplyButton());
    waitForRender();
    ASSERT_NE (controller.getFullSizePicture(), nullptr);
    EXPECT_EQ (controller.getFullSizePicture()->getWidth(), controller.getFullSizePicture()->getHeight());
    // Two equal sides would also be true of a tiny cut; this rules out a frame that collapsed.
    EXPECT_GT (controller.getFullSizePicture()->getWidth(), 500);
}

TEST_F (CropFlowTest, ACropWhileABatchJobRunsCropsTheWindowsOwnPicture)
{
    const auto program = TestFiles::requireFixture (TestFiles::binaryDir().getChildFile ("morvane"));
    openPicture (300, 200);

    // Another process paints another picture meanwhile, under this test's HOME and so with its
    // cache folder.
    const auto otherPicture = TestPictures::makeSolid (900, 700, 0xff3060c0u);
    ASSERT_TRUE (PictureSaver::save (*otherPicture, home.getChildFile ("other.png"), {}).wasOk());

    // Tells the loop below when to stop. The result itself is not atomic: the thread writes it,
    // and this test reads it only after the join.
    std::atomic<bool> jobEnded { false };
    TestProcess::Result job;
    // The thread uses this function's locals by reference, so it has to be joined before the
    // function returns. Destroying a thread that is still joinable would also end the whole
    // program.
    std::thread batch ([&]
    {
        job = TestProcess::run (program, { "-r", "other.png,painted.png" }, home.get(), home.get());
        jobEnded = true;
    });

    // Being a lambda, a failed ASSERT inside it leaves only the lambda. The test therefore still
    // reaches the join, and the loop sees the failure through HasFailure().
    const auto cropOnce = [this]
    {
        controller.openCropPanel();
        ASSERT_NE (panel(), nullptr);
        ASSERT_NE (controller.session().source, nullptr);
        // The two processes share a cache folder, so each round compares the panel's source pixel
        // by pixel with the opened picture. The job's 900 x 700 picture turning up here would fail
        // it.
        EXPECT_TRUE (TestPictures::samePixels (*controller.session().source, *opened));

        panel()->setCropState ({ 0.25f, 0.25f, 0.75f, 0.75f }, 0);
        int mode = -1;
        const auto fractions = panel()->getCropState (mode);
        controller.applyCrop();
        runLoop (10);

        auto* full = controller.getFullSizePicture();
        ASSERT_NE (full, nullptr);
        EXPECT_EQ (full->getWidth(), (int) ((fractions.right - fractions.left) * 300.0f));
        EXPECT_TRUE (isRegionOf (*full, *opened, (int) (300.0f * fractions.left), (int) (200.0f * fractions.top)));
        waitForRender();
    };

    int crops = 0;

    // The body comes before the condition so that at least one crop is made even if the job ends
    // at once.
    do
    {
        cropOnce();
        ++crops;
    }
    while (! jobEnded && ! HasFailure());

    batch.join();
    EXPECT_EQ (job.exitCode, 0) << job.standardError;
    EXPECT_TRUE (home.getChildFile ("painted.png").existsAsFile());

    cropOnce();   // and once the job has ended
    EXPECT_GE (crops, 1);
}

/** The layered test product: a crop clears the layers, so "Apply" asks first. */
class LayeredCropTest : public AppTest
{
protected:
    struct Product : public TestProduct
    {
        CropSession& session() { return crop; }
    };

    LayeredCropTest()
    {
        // The registry outlives a single test, so the images are registered only when it is still
        // empty.
        if (getImageResourceRegistry().size() == 0)
            registerEmbeddedImages();

        // Set before startup() and buildInterface(), so that both already run with it.
        product.layered = true;
        product.startup();
        product.buildInterface();
        product.setSize (1200, 900);
    }

    ~LayeredCropTest() override { waitForRender(); }

    bool waitForRender() { return runLoopUntil ([this] { return ! product.isRendering(); }, 60000); }

    Product product;
};

TEST_F (LayeredCropTest, ApplyAsksCropImageAndOnlyOkCropsAndClearsTheLayers)
{
    const auto file = home.getChildFile ("photo.png");
    ASSERT_TRUE (PictureSaver::save (*TestPictures::makePhotoLike (300, 200, 4), file, {}).wasOk());
    ASSERT_TRUE (product.openWithLayers (file, 3));
    ASSERT_TRUE (waitForRender());

    // The answerer's function refers to these two variables, so they are declared before it and
    // outlive it. It answers in place of the dialog while it is in scope.
    juce::StringArray asked;
    bool answer = false;
    KwConfirmQuestion::ScopedAnswerer answerer ([&] (const juce::String& title, const juce::String& message)
    {
        asked.add (title + "|" + message);
        return answer;
    });

    // Refusal comes first because it has to find the picture still 300 wide with its layers; after
    // an accepted crop those expectations could not hold.
    for (const bool ok : { false, true })
    {
        SCOPED_TRACE (ok);
        answer = ok;
        // Cleared in each round, so the comparison below also shows that the question was asked
        // exactly once.
        asked.clear();
        product.openCropPanel();
        auto* panel = product.session().panel.get();
        ASSERT_NE (panel, nullptr);
        panel->setCropState ({ 0.0f, 0.0f, 0.5f, 0.5f }, 0);
        panel->getApplyButton()->triggerClick();
        // triggerClick() only posts the click, so the loop must run before anything is asked.
        // Waiting for the call-out box to go as well makes sure the answer has been acted on.
        ASSERT_TRUE (runLoopUntil ([&] { return asked.size() > 0 && product.getCropCallOutBox() == nullptr; }));
        ASSERT_TRUE (waitForRender());

        EXPECT_EQ (asked, juce::StringArray ("Crop Image?|This will clear your layers back to the defaults"));
        EXPECT_EQ (product.getFullSizePicture()->getWidth(), ok ? 150 : 300);
        // Refusing keeps the four layers there were after opening, while accepting brings the
        // stack down to two.
        EXPECT_EQ (product.getLayerStack()->getNumLayers(), ok ? 2 : 4) << "a crop goes back to the default layers";
    }
}
