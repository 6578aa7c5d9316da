#include "online/KwProShareSendToAppController.h"

#include "OnlineTestSupport.h"
#include "document/PictureOpener.h"
#include "imaging/formats/ImageFormats.h"
#include "support/ExifFixtures.h"
#include "support/RawNames.h"
#include "support/SavedMetadata.h"
#include "support/TestFiles.h"
#include "support/TestPictures.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>

namespace
{
    struct FakeWorkspace : SendToDelegate
    {
        juce::String getCurrentPictureName() override { return pictureName; }
        KwRef<KwImageRgbaBytes> renderFullResolution() override { return picture; }
        PictureSaver::Settings getPictureSaveSettings() override { return saveSettings; }
        void showSendToFailure (const juce::String& message) override { alerts.add (message); }

        juce::String pictureName { "holiday.jpg" };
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

// XDG_DATA_HOME and the pictures folder named with a byte that is not UTF-8 or a leading "~",
// and an entry, its icon and the picture named with such bytes: the entry is found in that folder with its
// icon, its name is shown readably, the picture is written under its own bytes and the program
// is started with exactly those bytes.
TEST (SendToApp, FoldersAndNamesAreTheSystemsBytesUpToTheStartedProgram)
{
    juce::ScopedJuceInitialiser_GUI juce;
    FakeDesktop desktop;
    FakeWorkspace workspace;
    workspace.pictureName = NativePath::toText ("caf\xe9.jpg");
    const auto icon = TestPictures::makeSolid (16, 16, 0xff2040c0u);
    const std::string dataDirs = std::getenv ("XDG_DATA_DIRS") != nullptr ? std::getenv ("XDG_DATA_DIRS") : "";

    for (const auto& name : RawNames::hostileFolderNames())
    {
        const auto data = RawNames::join (desktop.scratch.get(), name);
        const auto applications = data + "/applications";
        ASSERT_TRUE (NativePath::createFolder (RawNames::file (applications)));
        ASSERT_TRUE (RawNames::write (applications + "/vi\xe9wer.desktop",
                                      "[Desktop Entry]\nType=Application\nExec=" + NativePath::toBytes (desktop.script)
                                          + " --open %f\nIcon=~vi\xe9w\nMimeType=image/png;\n"));
        const auto iconFolder = data + "/icons/hicolor/48x48/apps";
        ASSERT_TRUE (NativePath::createFolder (RawNames::file (iconFolder)));
        ASSERT_TRUE (writePictureToFile (*icon, {}, RawNames::file (iconFolder + "/~vi\xe9w.png")).wasOk());

        // Both data folders are named: the machine's own entries stay out of the list.
        const auto noEntries = RawNames::join (desktop.scratch.get(), "no entries");
        ASSERT_EQ (::setenv ("XDG_DATA_HOME", data.c_str(), 1), 0);
        ASSERT_EQ (::setenv ("XDG_DATA_DIRS", noEntries.c_str(), 1), 0);
        auto options = desktop.options;
        options.applicationFolders = DesktopEntries::applicationFolders();
        options.dataFolders = DesktopEntries::dataFolders();
        options.picturesFolder = RawNames::file (data + "/Pictures");
        options.launcher = ExternalOpener::startProcess;
        ::unsetenv ("XDG_DATA_HOME");
        ::setenv ("XDG_DATA_DIRS", dataDirs.c_str(), 1);
        ASSERT_EQ (options.applicationFolders.size(), 2) << name;
        EXPECT_EQ (NativePath::toBytes (options.applicationFolders[0]), applications) << name;
        EXPECT_EQ (NativePath::toBytes (options.applicationFolders[1]), noEntries + "/applications") << name;

        KwProShareSendToAppController controller (&workspace, options);
        controller.waitForSearch();
        ASSERT_EQ (controller.getApps().size(), 1u) << name;
        EXPECT_EQ (controller.getApps()[0].label, juce::String::fromUTF8 ("vi\xc3\xa9wer")) << name;
        EXPECT_EQ (controller.getApps()[0].icon.getWidth(), 16) << name;

        desktop.record.deleteFile();
        ASSERT_TRUE (controller.sendImageToApp (100)) << name << workspace.alerts.joinIntoString ("|");
        ASSERT_TRUE (runMessageLoopUntil ([&desktop] { return desktop.record.existsAsFile(); }, 5000)) << name;
        const auto sent = data + "/Pictures/Quorbix/caf\xe9.png";
        EXPECT_EQ (RawNames::read (NativePath::toBytes (desktop.record)), "--open\n" + sent + "\n") << name;
        EXPECT_EQ (RawNames::read (sent).substr (1, 3), "PNG") << name;
    }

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
