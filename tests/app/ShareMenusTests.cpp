/*
 * Drives the share menu of a real controller from opening to outcome: which rows it lists, how it
 * closes, and what each choice starts. The fixture installs a shell script as a picture viewer
 * before the search for applications runs, so sending a picture can be followed through the
 * written file to the arguments the script received. Page launches through the controller are
 * recorded and not run. Clicks, rendering and child processes finish later, so the tests run the
 * message loop until a file, an alert or a count appears. startShareMenus has to come before a
 * test uses the panel.
 */
#include "app/MorvaneAppComponent.h"
#include "assets/EmbeddedImages.h"
#include "document/PictureOpener.h"
#include "imaging/formats/ImageFormats.h"
#include "platform/LaunchedPrograms.h"
#include "support/ExifFixtures.h"
#include "support/SavedMetadata.h"
#include "support/TestPictures.h"
#include "AppTestSupport.h"

#include <cstdlib>

namespace
{
// Gives the text of the first label among the button's direct children, or an empty string if it
// has none.
juce::String labelOf (juce::Component& button)
{
    for (auto* child : button.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            return label->getText();
    return {};
}

/** Waits in the message loop until done() or about ms have passed. */
template <typename Done>
bool waitFor (Done done, int ms)
{
    // Adds up slices of 20 ms and not the clock, so the limit is approximate. The condition is
    // asked once more at the end, so one met during the last slice still counts.
    for (int waited = 0; ! done() && waited < ms; waited += 20)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    return done();
}
}

/** The product controller with the save seams recorded: whether the menu was closed first. */
struct ShareController : public MorvaneAppComponent
{
    // The box pointer is empty once the menu has closed, so a "while open" entry in the list shows
    // that the action ran too early.
    void saveImage() override { calls.add (getShareParts().box == nullptr ? "save" : "save while open"); }
    void showSavePresetDialog() override { calls.add (getShareParts().box == nullptr ? "preset" : "preset while open"); }
    juce::StringArray calls;
};

/** A workspace with one picture-viewing application installed in a test XDG_DATA_DIRS: a script
    that writes its arguments to a file.
*/
class ShareMenusTest : public AppTest
{
protected:
    // The old value is saved before the body changes the variable. If it was unset, the destructor
    // leaves it empty, which the XDG rules treat in the same way.
    ShareMenusTest()
        : oldDataDirs (juce::SystemStats::getEnvironmentVariable ("XDG_DATA_DIRS", {}))
    {
        registerEmbeddedImages();
        const auto apps = data.getChildFile ("share/applications");
        apps.createDirectory();
        script = data.getChildFile ("viewer.sh");
        arguments = data.getChildFile ("arguments.txt");
        // The script writes to a temporary name and then renames it, so arguments.txt appears only
        // when complete and waiting for its existence is enough. The line ending is given as "\n"
        // because a carriage return would become part of the interpreter's name in the first line.
        script.replaceWithText ("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + arguments.getFullPathName() + ".tmp\"\nmv \""
                                + arguments.getFullPathName() + ".tmp\" \"" + arguments.getFullPathName() + "\"\n",
                                false, false, "\n");
        script.setExecutePermission (true);
        apps.getChildFile ("fake-viewer.desktop").replaceWithText ("[Desktop Entry]\nType=Application\nName=Fake Viewer\nExec=\""
                                                                  + script.getFullPathName() + "\" %f\nMimeType=image/png;image/jpeg;\n");
        // Its program exists and can run, so the MIME type is the only reason to leave this entry
        // out of a menu for pictures.
        apps.getChildFile ("text-editor.desktop").replaceWithText ("[Desktop Entry]\nType=Application\nName=Editor\nExec=true %f\nMimeType=text/plain;\n");
        ::setenv ("XDG_DATA_DIRS", data.getChildFile ("share").getFullPathName().toRawUTF8(), 1);

        controller.startup();
        controller.setBounds (0, 0, 1000, 700);
        // Pictures that are sent land in a scratch folder and not in the user's own.
        controller.getShareParts().sendToOptions.picturesFolder = pictures.get();
        // Records the command and reports success, so a page choice starts no browser. The parts
        // are joined with "|" to show where one argument ends.
        controller.getShareParts().pageLauncher = [this] (const juce::StringArray& args) { launched.add (args.joinIntoString ("|")); return true; };
        controller.addAndMakeVisible (saveButton);
        saveButton.setBounds (500, 20, 40, 30);
    }

    ~ShareMenusTest() override
    {
        ::setenv ("XDG_DATA_DIRS", oldDataDirs.toRawUTF8(), 1);
        controller.removeChildComponent (&saveButton);
    }

    /** Opens a 300-dpi picture (with the metadata given) and waits for its preview render. */
    void openPicture (const juce::String& fileName, juce::NamedValueSet resolution = {})
    {
        const auto file = data.getChildFile (fileName);
        // Set after the caller's metadata, so 300 dpi wins over any resolution that it brings.
        resolution.set ("resX", 300.0);
        resolution.set ("resY", 300.0);
        ASSERT_TRUE (writePictureToFile (*TestPictures::makePhotoLike (64, 48), resolution, file).wasOk());
        ASSERT_TRUE (controller.openImage (file, false));
        ASSERT_TRUE (waitFor ([this] { return ! controller.isRendering(); }, 60000));
    }

    void startShareMenus()
    {
        // The order matters: the search has to finish before the share controller is made, or the
        // menu could miss the viewer.
        controller.createSendToController();
        controller.getShareParts().sendTo->waitForSearch();
        controller.createShareController();
    }

    KwProShareController& panel() { return *controller.getShareParts().panel; }

    // Alerts are direct children of the controller. Those that nobody dismisses stay there, so the
    // counts in a test add up.
    int alertsNamed (const juce::String& name)
    {
        int n = 0;
        for (auto* c : controller.getChildren())
            n += c->getName() == name ? 1 : 0;
        return n;
    }

    TestFiles::ScratchFolder data, pictures;
    juce::File script, arguments;
    juce::String oldDataDirs;
    juce::StringArray launched;
    juce::Component saveButton;
    ShareController controller;
};

// Goes through the ways the menu can close. The box's own close keeps the panel's rows, while
// plain Escape empties it so that the next opening builds them again.
TEST_F (ShareMenusTest, MenuListsItsItemsAndTheFoundApplicationAndKeepsRowsWhenClosedWithoutAChoice)
{
    startShareMenus();
    controller.showSharePopup (&saveButton);

    auto* box = controller.getShareParts().box.get();
    ASSERT_NE (box, nullptr);
    EXPECT_TRUE (box->isCurrentlyModal (false));
    EXPECT_EQ (box->getParentComponent(), &controller);
    EXPECT_FALSE (controller.getAlertFlag());

    struct Item { int id; const char* text; };
    // Applications found by the search are numbered from 100, after the fixed items, so the viewer
    // is 100 and a second one would be 101.
    const Item expected[] = { { 0, "Save" }, { 2, "Save Preset" }, { 8, "Follow Us" }, { 9, "Newsletter Signup" },
                              { 10, "Email Support" }, { 100, "Fake Viewer" } };
    for (const auto& item : expected)
    {
        auto* button = panel().findItemButton (item.id);
        ASSERT_NE (button, nullptr) << item.id;
        EXPECT_EQ (labelOf (*button), item.text);
    }
    EXPECT_EQ (panel().findItemButton (1), nullptr);     // no projects in this product
    EXPECT_EQ (panel().findItemButton (101), nullptr);   // the text editor does not take pictures
    EXPECT_EQ (panel().getNumItems(), 6);
    // These pixel values pin the layout: a changed row height or an added row has to be followed
    // here.
    EXPECT_EQ (panel().findItemButton (100)->getY(), 308);
    EXPECT_EQ (panel().getBounds().getWidth(), 280);
    EXPECT_EQ (panel().getHeight(), 353);

    const auto snapshotDir = juce::SystemStats::getEnvironmentVariable ("MORVANE_WIDGET_SNAPSHOTS", home.get().getFullPathName());
    const auto snapshot = juce::File (snapshotDir).getChildFile ("ShareMenu.png");
    snapshot.getParentDirectory().createDirectory();
    // A FileOutputStream appends to an existing file, so an older snapshot has to go first.
    snapshot.deleteFile();
    {
        juce::FileOutputStream out (snapshot);
        EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (box->createComponentSnapshot (box->getLocalBounds()), out));
    }

    // The box's own close (Escape in the box) keeps the rows; the next opening shows them again.
    box->requestClose();
    EXPECT_EQ (controller.getShareParts().box, nullptr);
    EXPECT_TRUE (panel().isBuilt());
    controller.showSharePopup (&saveButton);
    EXPECT_EQ (panel().getNumItems(), 6);

    // Escape with shift does nothing; plain Escape empties the panel and closes the menu.
    EXPECT_FALSE (panel().keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_NE (controller.getShareParts().box, nullptr);
    EXPECT_TRUE (panel().keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (controller.getShareParts().box, nullptr);
    EXPECT_FALSE (panel().isBuilt());
    // No modal component may be left behind, since it would block input to the rest of the window.
    EXPECT_EQ (juce::Component::getNumCurrentlyModalComponents(), 0);

    // Save and Save Preset run after the menu has closed; the next opening builds the rows again.
    controller.showSharePopup (&saveButton);
    // triggerClick only posts the click, so the message loop has to run before anything can be
    // checked.
    panel().findItemButton (0)->triggerClick();
    runLoop (30);
    controller.showSharePopup (&saveButton);
    EXPECT_EQ (panel().getNumItems(), 6);
    panel().findItemButton (2)->triggerClick();
    runLoop (30);
    // Plain "save" and "preset" mean that the menu was already closed when each action ran.
    EXPECT_EQ (controller.calls, juce::StringArray ("save", "preset"));

    // A page choice closes the menu first, then opens the escaped mail link.
    controller.showSharePopup (&saveButton);
    panel().findItemButton (10)->triggerClick();
    runLoop (30);
    EXPECT_EQ (controller.getShareParts().box, nullptr);
    ASSERT_EQ (launched.size(), 1);
    // Blanks are escaped as %20 and the colon as %3A, so the subject survives as part of one link.
    // Only the start and the end are compared, because the platform's description in between
    // depends on the machine.
    EXPECT_TRUE (launched[0].startsWith ("xdg-open|mailto:support@quorbix.com?Subject=Request%20For%20Service%20%3A%20Morvane%20%20Platform%20%3A%20"))
        << launched[0];
    EXPECT_TRUE (launched[0].endsWith ("&Body=%20")) << launched[0];
}

TEST_F (ShareMenusTest, SendToWritesThePictureAndStartsTheApplicationWithIt)
{
    openPicture ("Beach Day.png");
    startShareMenus();

    // The second send finds the first picture still there, so it takes a numbered name and does
    // not overwrite it.
    for (const auto* expectedName : { "Beach Day.png", "Beach Day(1).png" })
    {
        // Without this the second pass would end its wait at once on the file left by the first.
        arguments.deleteFile();
        controller.showSharePopup (&saveButton);
        ASSERT_NE (panel().findItemButton (100), nullptr);
        panel().findItemButton (100)->triggerClick();
        ASSERT_TRUE (waitFor ([this] { return arguments.existsAsFile(); }, 20000)) << expectedName;

        const auto written = pictures.get().getChildFile ("Quorbix").getChildFile (expectedName);
        // The script prints each argument on its own line, so a match means exactly one argument:
        // the blank in the name did not split the path.
        EXPECT_EQ (arguments.loadFileAsString().trimEnd(), written.getFullPathName());
        const auto picture = PictureOpener::open (written);
        ASSERT_NE (picture.fullSize, nullptr);
        EXPECT_EQ (picture.fullSize->getWidth(), 64);
        EXPECT_EQ (picture.fullSize->getHeight(), 48);
        // PNG stores whole pixels per metre. 300 dpi is stored as 11811, which reads back as about
        // 299.9994, hence the tolerance.
        EXPECT_NEAR (picture.dpiX, 300.0f, 0.02f) << "written as Save writes it";
        EXPECT_EQ (juce::Component::getNumCurrentlyModalComponents(), 0);
    }

    // The application has ended and was collected: no zombie is left.
    EXPECT_TRUE (waitFor ([] { return LaunchedPrograms::getNumRunning() == 0; }, 10000));
}

// The source is a JPEG and the sent file a PNG, so colour profile, XMP and Exif have to be carried
// over into the other format's own places.
TEST_F (ShareMenusTest, SendToHandsOverThePhotosProfileAndExifWithItsResolution)
{
    const auto profile = ExifFixtures::rgbProfile();
    // The Exif claims 6000 x 4000 pixels, but the picture written is 64 x 48. The check on pixelX
    // below therefore fails if the camera's numbers are copied unchanged.
    openPicture ("Kite.jpg", ExifFixtures::photoMarkers (ExifFixtures::cameraExif (6000, 4000, { 0xff, 0xd8, 0xff, 0xd9 }),
                                                         profile, "<x:xmpmeta/>"));
    startShareMenus();
    controller.showSharePopup (&saveButton);
    ASSERT_NE (panel().findItemButton (100), nullptr);
    panel().findItemButton (100)->triggerClick();
    ASSERT_TRUE (waitFor ([this] { return arguments.existsAsFile(); }, 20000));

    const auto written = pictures.get().getChildFile ("Quorbix/Kite.png");
    EXPECT_NEAR (PictureOpener::open (written).dpiX, 300.0f, 0.02f);
    const auto png = SavedMetadata::readPng (written);
    EXPECT_EQ (png.icc, juce::MemoryBlock (profile.data(), profile.size()));
    EXPECT_EQ (png.xmp, "<x:xmpmeta/>");
    EXPECT_EQ (ExifFixtures::readExif (png.exif, false).pixelX, 64u);
}

// Tells two failures apart: a program that starts and then ends with an error, and one that cannot
// be started at all. Both must lead to the same alert.
TEST_F (ShareMenusTest, PagesAndMailOpenThroughXdgOpenAndAMissingProgramIsSaidSo)
{
    // An "xdg-open" that finds no browser, as on a system without one.
    const auto bin = data.getChildFile ("bin");
    ASSERT_TRUE (bin.createDirectory());
    const auto opener = bin.getChildFile ("xdg-open");
    ASSERT_TRUE (opener.replaceWithText ("#!/bin/sh\nexit 3\n", false, false, "\n"));
    ASSERT_TRUE (opener.setExecutePermission (true));
    const auto oldPath = juce::SystemStats::getEnvironmentVariable ("PATH", {});
    ::setenv ("PATH", (bin.getFullPathName() + ":" + oldPath).toRawUTF8(), 1);

    // The start succeeds, so the call returns true. The exit code 3 is only known later, which is
    // why the alert has to be waited for in the message loop.
    EXPECT_TRUE (GenericAppComponent::startUserProgram ({ "xdg-open", "https://www.quorbix.com/products" }));
    EXPECT_TRUE (waitFor ([this] { return alertsNamed ("programMissingAlert") == 1; }, 10000));

    // No "xdg-open" at all: refused at once, and said so.
    EXPECT_FALSE (GenericAppComponent::startUserProgram ({ "morvane-no-such-opener", "mailto:support@quorbix.com" }));
    // The first alert is still showing, so this makes two. No loop is run in between: the alert is
    // already there when the call returns.
    EXPECT_EQ (alertsNamed ("programMissingAlert"), 2);

    ::setenv ("PATH", oldPath.toRawUTF8(), 1);
    EXPECT_TRUE (waitFor ([] { return LaunchedPrograms::getNumRunning() == 0; }, 10000));
}

TEST_F (ShareMenusTest, AFailedWriteOrNoPictureAlertsAndStartsNothing)
{
    startShareMenus();

    const auto alerts = [this]
    {
        int n = 0;
        for (auto* c : controller.getChildren())
            n += c->getName() == "sendToFailedAlert" ? 1 : 0;
        return n;
    };

    // No picture yet: nothing to send.
    controller.shareItemChosen (100);
    // shareItemChosen is called directly, without opening the menu, and the loop gives its work
    // time to finish.
    runLoop (50);
    EXPECT_EQ (alerts(), 1);
    EXPECT_FALSE (arguments.existsAsFile());

    openPicture ("Beach.png");
    // A file where the folder should be: the folder cannot be made.
    ASSERT_TRUE (pictures.get().getChildFile ("Quorbix").replaceWithText ("in the way"));
    controller.shareItemChosen (100);
    runLoop (300);
    EXPECT_EQ (alerts(), 2);
    EXPECT_FALSE (arguments.existsAsFile());
    // The file in the way belongs to the user, so a failed send must not remove or overwrite it.
    EXPECT_EQ (pictures.get().getChildFile ("Quorbix").loadFileAsString(), "in the way");

    // Ids outside the list start nothing and say nothing.
    controller.shareItemChosen (99);
    // 99 lies just below the first application's number and 101 just above the only one, so both
    // edges of the range are tried.
    controller.shareItemChosen (101);
    controller.shareItemChosen (15050);
    runLoop (50);
    EXPECT_FALSE (arguments.existsAsFile());
    EXPECT_TRUE (launched.isEmpty());
}

// The program went after the list was made: the send says so and leaves nothing behind (the
// full-size picture written for it stayed in the pictures folder). Entries whose program is
// missing are not listed in the first place.
TEST_F (ShareMenusTest, ASendWhoseProgramCannotStartLeavesNoPicture)
{
    // One entry gives a full path and the other a bare name to be looked up in PATH. Both claim a
    // picture type, so only the missing program can keep them off the list. They have to exist
    // before startShareMenus runs the search.
    const auto apps = data.getChildFile ("share/applications");
    ASSERT_TRUE (apps.getChildFile ("gone.desktop").replaceWithText ("[Desktop Entry]\nType=Application\nName=Gone\n"
                                                                     "Exec=/nonexistent/prog %f\nMimeType=image/png;\n"));
    ASSERT_TRUE (apps.getChildFile ("nowhere.desktop").replaceWithText ("[Desktop Entry]\nType=Application\nName=Nowhere\n"
                                                                        "Exec=morvane-no-such-program %f\nMimeType=image/jpeg;\n"));
    openPicture ("Kite.png");
    startShareMenus();
    ASSERT_EQ (controller.getShareParts().sendTo->getApps().size(), 1u);
    EXPECT_EQ (controller.getShareParts().sendTo->getApps()[0].label, "Fake Viewer");

    // Deleted after the search, so the menu still offers the viewer and the failure comes only
    // when it is started.
    ASSERT_TRUE (script.deleteFile());
    controller.showSharePopup (&saveButton);
    ASSERT_NE (panel().findItemButton (100), nullptr);
    panel().findItemButton (100)->triggerClick();
    ASSERT_TRUE (waitFor ([this] { return alertsNamed ("sendToFailedAlert") == 1; }, 20000));

    // The picture is written before the program is started, so a failed start has to remove it
    // again.
    const auto sent = pictures.get().getChildFile ("Quorbix");
    EXPECT_EQ (sent.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 0)
        << sent.findChildFiles (juce::File::findFiles, false).getFirst().getFullPathName();
    EXPECT_FALSE (arguments.existsAsFile());
    EXPECT_EQ (LaunchedPrograms::getNumRunning(), 0);
}
