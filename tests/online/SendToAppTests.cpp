#include "online/KwProShareSendToAppController.h"

#include "OnlineTestSupport.h"
#include "document/PictureOpener.h"
#include "support/ExifFixtures.h"
#include "support/SavedMetadata.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
    struct FakeWorkspace : SendToDelegate
    {
        juce::String getCurrentPictureName() override { return "holiday.jpg"; }
        KwRef<KwImageRgbaBytes> renderFullResolution() override { return picture; }
        PictureSaver::Settings getPictureSaveSettings() override { return saveSettings; }
        void showSendToFailure (const juce::String& message) override { alerts.add (message); }

        KwRef<KwImageRgbaBytes> picture = KwImageRgbaBytes::create (8, 6);
        PictureSaver::Settings saveSettings;
        juce::StringArray alerts;
    };

    void writeEntry (const juce::File& folder, const juce::String& fileName, const juce::String& body)
    {
        folder.createDirectory();
        folder.getChildFile (fileName).replaceWithText ("[Desktop Entry]\nType=Application\n" + body);
    }

    /** Two data folders with entries of every kind, and a fake program that records its arguments. */
    struct FakeDesktop
    {
        FakeDesktop()
        {
            script = scratch.getChildFile ("bin/recorder");
            script.getParentDirectory().createDirectory();
            const auto path = record.getFullPathName();
            script.replaceWithText ("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" + path
                                    + ".part\"\nmv \"" + path + ".part\" \"" + path + "\"\n",
                                    false, false, "\n");
            script.setExecutePermission (true);

            const auto first = scratch.getChildFile ("share1/applications");
            const auto second = scratch.getChildFile ("share2/applications");
            writeEntry (first, "painter.desktop", "Name=Painter\nExec=" + script.getFullPathName()
                                                  + " --open %f\nMimeType=image/png;image/gif;\n");
            writeEntry (first, "texter.desktop", "Name=Texter\nExec=/bin/true %f\nMimeType=text/plain;\n");
            writeEntry (first, "hidden.desktop", "Name=Hidden\nExec=/bin/true\nNoDisplay=true\nMimeType=image/png;\n");
            writeEntry (second, "painter.desktop", "Name=Shadowed\nExec=/bin/true\nMimeType=image/png;\n");
            writeEntry (second, "viewer.desktop", "Name=Viewer\nExec=\"/opt/my viewer/view\" %U\nMimeType=image/jpeg\n");
            writeEntry (second, "self.desktop", "Name=Self\nExec=" + ownExe.getFullPathName() + " %f\nMimeType=image/png;\n");
            options.applicationFolders = { first, second };
            options.dataFolders = { first.getParentDirectory(), second.getParentDirectory() };
            options.ownExecutable = ownExe;
            options.picturesFolder = scratch.getChildFile ("Pictures");
        }

        TestFiles::ScratchFolder scratch;
        juce::File script, record = scratch.getChildFile ("args.txt"), ownExe = scratch.getChildFile ("bin/morvane");
        KwProShareSendToAppController::Options options;
    };
}

TEST (SendToApp, ListsOnlyPictureApplicationsAndStartsOneWithTheWrittenFile)
{
    juce::ScopedJuceInitialiser_GUI juce;
    FakeDesktop desktop;
    FakeWorkspace workspace;
    KwProShareSendToAppController controller (&workspace, desktop.options);

    runMessageLoopUntil ([&controller] { return ! controller.getApps().empty(); }, 5000);
    ASSERT_EQ (controller.getApps().size(), 2u);
    EXPECT_EQ (controller.getApps()[0].label, "Painter");
    EXPECT_EQ (controller.getApps()[1].label, "Viewer");

    ASSERT_TRUE (controller.sendImageToApp (100));
    runMessageLoopUntil ([&desktop] { return desktop.record.existsAsFile(); }, 5000);

    const auto expected = desktop.options.picturesFolder.getChildFile ("Quorbix/holiday.png");
    EXPECT_TRUE (expected.existsAsFile());
    juce::StringArray args;
    args.addLines (desktop.record.loadFileAsString());
    args.removeEmptyStrings();
    EXPECT_EQ (args, juce::StringArray ("--open", expected.getFullPathName()));

    // a second send does not overwrite the first picture
    EXPECT_FALSE (controller.sendImageToApp (99));
    EXPECT_FALSE (controller.sendImageToApp (102));
    juce::Array<juce::StringArray> launched;
    desktop.options.launcher = [&launched] (const juce::StringArray& a) { launched.add (a); return true; };
    KwProShareSendToAppController second (&workspace, desktop.options);
    second.waitForSearch();
    ASSERT_TRUE (second.sendImageToApp (101));
    ASSERT_EQ (launched.size(), 1);
    EXPECT_EQ (launched[0], juce::StringArray ("/opt/my viewer/view",
                                                 desktop.options.picturesFolder.getChildFile ("Quorbix/holiday(1).png").getFullPathName()));
    EXPECT_TRUE (workspace.alerts.isEmpty());
}

TEST (SendToApp, TheSentPictureCarriesTheDocumentsResolutionAndMetadata)
{
    juce::ScopedJuceInitialiser_GUI juce;
    FakeDesktop desktop;
    FakeWorkspace workspace;
    juce::Array<juce::StringArray> launched;
    desktop.options.launcher = [&launched] (const juce::StringArray& a) { launched.add (a); return true; };

    const auto profile = ExifFixtures::rgbProfile();
    workspace.saveSettings.dpiX = workspace.saveSettings.dpiY = 300.0f;
    workspace.saveSettings.properties = ExifFixtures::photoMarkers (ExifFixtures::cameraExif (6000, 4000, { 0xff, 0xd8, 0xff, 0xd9 }),
                                                                    profile, "<x/>");

    KwProShareSendToAppController controller (&workspace, desktop.options);
    controller.waitForSearch();
    ASSERT_TRUE (controller.sendImageToApp (100));
    ASSERT_EQ (launched.size(), 1);

    const juce::File sent (launched[0][launched[0].size() - 1]);
    EXPECT_EQ (sent, desktop.options.picturesFolder.getChildFile ("Quorbix/holiday.png"));
    EXPECT_NEAR (PictureOpener::open (sent).dpiX, 300.0f, 0.02f);   // whole pixels per metre

    const auto png = SavedMetadata::readPng (sent);
    EXPECT_EQ (png.icc, juce::MemoryBlock (profile.data(), profile.size()));
    EXPECT_EQ (png.xmp, "<x/>");
    const auto exif = ExifFixtures::readExif (png.exif, false);
    EXPECT_EQ (exif.pixelX, 8u);
    EXPECT_EQ (exif.pixelY, 6u);
    EXPECT_EQ (exif.thumbnail.size() > 4, true) << "a thumbnail of the picture sent";
}

TEST (SendToApp, FailedFolderOrMissingPictureAlertsAndStartsNothing)
{
    juce::ScopedJuceInitialiser_GUI juce;
    FakeDesktop desktop;
    FakeWorkspace workspace;
    juce::Array<juce::StringArray> launched;
    desktop.options.launcher = [&launched] (const juce::StringArray& a) { launched.add (a); return true; };

    // "Pictures" is a file, so the folder inside it cannot be made
    desktop.options.picturesFolder.replaceWithText ("not a folder");
    {
        KwProShareSendToAppController controller (&workspace, desktop.options);
        controller.waitForSearch();
        EXPECT_FALSE (controller.sendImageToApp (100));
    }
    EXPECT_EQ (workspace.alerts.size(), 1);

    desktop.options.picturesFolder = desktop.scratch.getChildFile ("Pictures2");
    workspace.picture = nullptr;
    KwProShareSendToAppController controller (&workspace, desktop.options);
    controller.waitForSearch();
    EXPECT_FALSE (controller.sendImageToApp (100));
    EXPECT_EQ (workspace.alerts.size(), 2);
    EXPECT_TRUE (launched.isEmpty());

    KwProShareSendToAppController ownerless (nullptr, desktop.options);
    ownerless.waitForSearch();
    EXPECT_FALSE (ownerless.sendImageToApp (100));
}

TEST (DesktopEntries, ExecLinesSplitIntoArguments)
{
    const juce::File file ("/tmp/a b.png");
    struct Case { const char* exec; juce::StringArray expected; };
    const Case cases[] {
        { "gimp %U", { "gimp", "/tmp/a b.png" } },
        { "viewer", { "viewer", "/tmp/a b.png" } },
        { "\"/opt/x y/run\" --x=\"q\\\"t\" %f", { "/opt/x y/run", "--x=q\"t", "/tmp/a b.png" } },
        { "app %i %c 100%% %F", { "app", "100%", "/tmp/a b.png" } },
        { "sh -c \"rm -rf ~\" ; echo", { "sh", "-c", "rm -rf ~", ";", "echo", "/tmp/a b.png" } },
    };
    for (auto& c : cases)
        EXPECT_EQ (DesktopEntries::buildArguments (c.exec, file), c.expected) << c.exec;

    EXPECT_TRUE (DesktopEntries::buildArguments ("app \"open", file).isEmpty());
    EXPECT_TRUE (DesktopEntries::buildArguments ("", file).isEmpty());
}
