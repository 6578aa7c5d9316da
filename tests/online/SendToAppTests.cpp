/*
 * Checks sending a picture to another program, from finding desktop entries to the exact arguments
 * the program is started with. FakeDesktop lays out application folders in a scratch folder,
 * FakeWorkspace supplies the picture, its name and its save settings, and a
 * KwProShareSendToAppController joins the two: it searches for apps, writes the picture as a PNG
 * and starts the chosen one. The search runs in the background, so a test has to wait for it
 * before it sends. Some tests start a real script that records its arguments, others replace the
 * launcher and only keep the command. The last tests check the reading of Exec lines and the
 * search for programs without a controller.
 */
#include "online/KwProShareSendToAppController.h"

#include "OnlineTestSupport.h"
#include "document/PictureOpener.h"
#include "imaging/formats/ImageFormats.h"
#include "platform/LaunchedPrograms.h"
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
    // Plays the part of the window that owns the picture. Failures are collected in alerts, so a
    // test can tell a reported failure from a silent refusal.
    struct FakeWorkspace : SendToDelegate
    {
        juce::String getCurrentPictureName() override { return pictureName; }
        KwRef<KwImageRgbaBytes> renderFullResolution() override { return picture; }
        PictureSaver::Settings getPictureSaveSettings() override { return saveSettings; }
        void showSendToFailure (const juce::String& message) override { alerts.add (message); }

        juce::String pictureName { "holiday.jpg" };
        // The size of 8 by 6 comes back in the metadata test, as the pixel size written into the
        // sent file.
        KwRef<KwImageRgbaBytes> picture = KwImageRgbaBytes::create (8, 6);
        PictureSaver::Settings saveSettings;
        juce::StringArray alerts;
    };

    // Supplies the group header and the type that each entry needs, so a body only holds the lines
    // that matter to its case.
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
            // Writes one argument per line to a ".part" file and then renames it. Tests wait for
            // the final name to appear, and the rename makes sure that they find a whole file and
            // not one still being written. The plain "\n" line ending is asked for because
            // juce::File would otherwise write "\r\n", and the carriage return would become part
            // of the interpreter's name in the first line.
            script.replaceWithText ("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" + path
                                    + ".part\"\nmv \"" + path + ".part\" \"" + path + "\"\n",
                                    false, false, "\n");
            script.setExecutePermission (true);

            const auto first = scratch.getChildFile ("share1/applications");
            const auto second = scratch.getChildFile ("share2/applications");
            writeEntry (first, "painter.desktop", "Name=Painter\nExec=" + script.getFullPathName()
                                                  + " --open %f\nMimeType=image/png;image/gif;\n");
            // Can be run but handles no picture type, so it must not be listed.
            writeEntry (first, "texter.desktop", "Name=Texter\nExec=/bin/true %f\nMimeType=text/plain;\n");
            writeEntry (first, "hidden.desktop", "Name=Hidden\nExec=/bin/true\nNoDisplay=true\nMimeType=image/png;\n");
            // Has the same file name as the entry in the first folder, and the earlier folder
            // wins. If "Shadowed" turned up in the list, the order of the folders would have been
            // lost.
            writeEntry (second, "painter.desktop", "Name=Shadowed\nExec=/bin/true\nMimeType=image/png;\n");
            // The space in the folder name forces the quotes in the Exec line below, so this entry
            // also covers a quoted program path.
            viewer = scratch.getChildFile ("opt/my viewer/view");
            viewer.getParentDirectory().createDirectory();
            viewer.replaceWithText ("#!/bin/sh\n");
            viewer.setExecutePermission (true);
            // Listed for image/jpeg alone, although the picture is sent as a PNG, and its MimeType
            // line has no closing semicolon.
            writeEntry (second, "viewer.desktop", "Name=Viewer\nTryExec=sh\nExec=\"" + viewer.getFullPathName()
                                                  + "\" %U\nMimeType=image/jpeg\n");
            writeEntry (second, "self.desktop", "Name=Self\nExec=" + ownExe.getFullPathName() + " %f\nMimeType=image/png;\n");
            // Programs that are not there, as a desktop's menu leaves them out: a path, a name on
            // no folder of PATH, a TryExec, a file that cannot be run.
            writeEntry (second, "gone.desktop", "Name=Gone\nExec=/nonexistent/prog %f\nMimeType=image/png;\n");
            writeEntry (second, "nowhere.desktop", "Name=Nowhere\nExec=morvane-no-such-program %f\nMimeType=image/png;\n");
            writeEntry (second, "tried.desktop", "Name=Tried\nTryExec=/nonexistent/prog\nExec=sh %f\nMimeType=image/png;\n");
            writeEntry (second, "plain.desktop", "Name=Plain\nExec=" + record.getFullPathName() + " %f\nMimeType=image/png;\n");
            // The file exists but has no execute permission, which is what the "Plain" entry
            // needs. It also means that a test waiting for the recorder's output must delete this
            // file first, or the wait would end at once.
            record.replaceWithText ("not a program");
            // The order counts: entries in the first folder take precedence over those of the same
            // name in the second.
            options.applicationFolders = { first, second };
            options.dataFolders = { first.getParentDirectory(), second.getParentDirectory() };
            options.ownExecutable = ownExe;
            options.picturesFolder = scratch.getChildFile ("Pictures");
        }

        // Declared first because the initialisers of record and ownExe below use it, and members
        // are initialised in the order of their declaration.
        TestFiles::ScratchFolder scratch;
        juce::File script, viewer, record = scratch.getChildFile ("args.txt"), ownExe = scratch.getChildFile ("bin/morvane");
        KwProShareSendToAppController::Options options;
    };
}

TEST (SendToApp, ListsOnlyPictureApplicationsAndStartsOneWithTheWrittenFile)
{
    juce::ScopedJuceInitialiser_GUI juce;
    FakeDesktop desktop;
    FakeWorkspace workspace;
    KwProShareSendToAppController controller (&workspace, desktop.options);

    // The found apps arrive while the message loop runs. waitForSearch, used further down, does
    // the waiting without a loop in the test.
    runMessageLoopUntil ([&controller] { return ! controller.getApps().empty(); }, 5000);
    // Ten entry files were written and two remain: Painter from the first folder and Viewer from
    // the second.
    ASSERT_EQ (controller.getApps().size(), 2u);
    EXPECT_EQ (controller.getApps()[0].label, "Painter");
    EXPECT_EQ (controller.getApps()[1].label, "Viewer");

    desktop.record.deleteFile();
    // Menu ids start at 100, so 100 is Painter and 101 is Viewer. With two apps, 99 and 102 lie
    // just outside the range and are refused.
    ASSERT_TRUE (controller.sendImageToApp (100));
    runMessageLoopUntil ([&desktop] { return desktop.record.existsAsFile(); }, 5000);

    // The name comes from the document, with the extension changed to that of the format written:
    // "holiday.jpg" is sent as "holiday.png" in a Quorbix folder inside the pictures folder.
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
    // Set before the second controller is made from these options. From here on commands are only
    // recorded, while the first controller really started the script.
    desktop.options.launcher = [&launched] (const juce::StringArray& a) { launched.add (a); return true; };
    KwProShareSendToAppController second (&workspace, desktop.options);
    second.waitForSearch();
    ASSERT_TRUE (second.sendImageToApp (101));
    ASSERT_EQ (launched.size(), 1);
    // The program path with its space stays one argument without quotes, and %U gives a plain
    // path. The file is "holiday(1).png" because "holiday.png" is still there from the first send.
    EXPECT_EQ (launched[0], juce::StringArray (desktop.viewer.getFullPathName(),
                                                 desktop.options.picturesFolder.getChildFile ("Quorbix/holiday(1).png").getFullPathName()));
    // The two refused ids raised no alert either: an id outside the list just returns false.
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
    // The byte 0xE9 is "é" in Latin-1 but no valid UTF-8 on its own, so the name has to pass
    // through juce::String and come back out as the same single byte.
    workspace.pictureName = NativePath::toText ("caf\xe9.jpg");
    const auto icon = TestPictures::makeSolid (16, 16, 0xff2040c0u);
    // Copied into a string, since the pointer from getenv may no longer hold after setenv. The
    // copy is used to put the variable back in each round.
    const std::string dataDirs = std::getenv ("XDG_DATA_DIRS") != nullptr ? std::getenv ("XDG_DATA_DIRS") : "";

    for (const auto& name : RawNames::hostileFolderNames())
    {
        const auto data = RawNames::join (desktop.scratch.get(), name);
        const auto applications = data + "/applications";
        ASSERT_TRUE (NativePath::createFolder (RawNames::file (applications)));
        // The entry has no Name line, so the label has to come from its file name, which contains
        // a byte that is not UTF-8.
        ASSERT_TRUE (RawNames::write (applications + "/vi\xe9wer.desktop",
                                      "[Desktop Entry]\nType=Application\nExec=" + NativePath::toBytes (desktop.script)
                                          + " --open %f\nIcon=~vi\xe9w\nMimeType=image/png;\n"));
        // Icon= gives a bare name without folder or extension, so the icon must be looked up in
        // the icon theme folders below the data folder.
        const auto iconFolder = data + "/icons/hicolor/48x48/apps";
        ASSERT_TRUE (NativePath::createFolder (RawNames::file (iconFolder)));
        ASSERT_TRUE (writePictureToFile (*icon, {}, RawNames::file (iconFolder + "/~vi\xe9w.png")).wasOk());

        // Both data folders are named: the machine's own entries stay out of the list.
        const auto noEntries = RawNames::join (desktop.scratch.get(), "no entries");
        ASSERT_EQ (::setenv ("XDG_DATA_HOME", data.c_str(), 1), 0);
        ASSERT_EQ (::setenv ("XDG_DATA_DIRS", noEntries.c_str(), 1), 0);
        // The folders are read while the variables are set, and the variables are put back before
        // the controller exists. The controller thus depends on these options and not on the
        // environment.
        auto options = desktop.options;
        options.applicationFolders = DesktopEntries::applicationFolders();
        options.dataFolders = DesktopEntries::dataFolders();
        options.picturesFolder = RawNames::file (data + "/Pictures");
        // Starts a real process, since the point is which bytes arrive at the program.
        options.launcher = ExternalOpener::startProcess;
        ::unsetenv ("XDG_DATA_HOME");
        ::setenv ("XDG_DATA_DIRS", dataDirs.c_str(), 1);
        ASSERT_EQ (options.applicationFolders.size(), 2) << name;
        // The folder of XDG_DATA_HOME comes before those of XDG_DATA_DIRS. Both are compared as
        // bytes, because as text two different names could look the same.
        EXPECT_EQ (NativePath::toBytes (options.applicationFolders[0]), applications) << name;
        EXPECT_EQ (NativePath::toBytes (options.applicationFolders[1]), noEntries + "/applications") << name;

        KwProShareSendToAppController controller (&workspace, options);
        controller.waitForSearch();
        // The entries that FakeDesktop wrote don't count here, as applicationFolders was replaced.
        ASSERT_EQ (controller.getApps().size(), 1u) << name;
        // For display the lone byte 0xE9 is read as "é", which is the two bytes C3 A9 in UTF-8.
        // Only the label is converted; the path keeps the single byte.
        EXPECT_EQ (controller.getApps()[0].label, juce::String::fromUTF8 ("vi\xc3\xa9wer")) << name;
        EXPECT_EQ (controller.getApps()[0].icon.getWidth(), 16) << name;

        desktop.record.deleteFile();
        ASSERT_TRUE (controller.sendImageToApp (100)) << name << workspace.alerts.joinIntoString ("|");
        ASSERT_TRUE (runMessageLoopUntil ([&desktop] { return desktop.record.existsAsFile(); }, 5000)) << name;
        const auto sent = data + "/Pictures/Quorbix/caf\xe9.png";
        EXPECT_EQ (RawNames::read (NativePath::toBytes (desktop.record)), "--open\n" + sent + "\n") << name;
        // A PNG file begins with the byte 0x89 followed by the letters "PNG", so the comparison
        // starts at the second byte.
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
    // The Exif block claims 6000 by 4000 pixels and carries a thumbnail of four bytes, just a JPEG
    // start and end marker. Both are wrong for the 8 by 6 picture that is sent, so values simply
    // copied over would show up below.
    workspace.saveSettings.properties = ExifFixtures::photoMarkers (ExifFixtures::cameraExif (6000, 4000, { 0xff, 0xd8, 0xff, 0xd9 }),
                                                                    profile, "<x/>");

    KwProShareSendToAppController controller (&workspace, desktop.options);
    controller.waitForSearch();
    ASSERT_TRUE (controller.sendImageToApp (100));
    ASSERT_EQ (launched.size(), 1);

    // The file is the last argument because Painter's Exec line ends in %f.
    const juce::File sent (launched[0][launched[0].size() - 1]);
    EXPECT_EQ (sent, desktop.options.picturesFolder.getChildFile ("Quorbix/holiday.png"));
    // 300 dpi is 11811.02 pixels per metre, stored as 11811, which reads back as about 299.9994
    // dpi. Rounding to a whole number can shift the value by up to 0.0127 dpi, so 0.02 is enough
    // room.
    EXPECT_NEAR (PictureOpener::open (sent).dpiX, 300.0f, 0.02f);   // whole pixels per metre

    const auto png = SavedMetadata::readPng (sent);
    // The colour profile and the XMP text must arrive unchanged, unlike the Exif block, whose size
    // and thumbnail are renewed for the sent picture.
    EXPECT_EQ (png.icc, juce::MemoryBlock (profile.data(), profile.size()));
    EXPECT_EQ (png.xmp, "<x/>");
    const auto exif = ExifFixtures::readExif (png.exif, false);
    EXPECT_EQ (exif.pixelX, 8u);
    EXPECT_EQ (exif.pixelY, 6u);
    // More than the four bytes that went in, so the thumbnail was made anew.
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
    // One failed send gives one alert. The count goes on in the second part, where the missing
    // picture makes it 2.
    EXPECT_EQ (workspace.alerts.size(), 1);

    // A fresh path that can be created, so the missing picture is the only reason left for the
    // next failure.
    desktop.options.picturesFolder = desktop.scratch.getChildFile ("Pictures2");
    workspace.picture = nullptr;
    KwProShareSendToAppController controller (&workspace, desktop.options);
    controller.waitForSearch();
    EXPECT_FALSE (controller.sendImageToApp (100));
    EXPECT_EQ (workspace.alerts.size(), 2);
    EXPECT_TRUE (launched.isEmpty());

    // Without a delegate there is no picture to ask for and nobody to alert, so the send must
    // simply return false.
    KwProShareSendToAppController ownerless (nullptr, desktop.options);
    ownerless.waitForSearch();
    EXPECT_FALSE (ownerless.sendImageToApp (100));
}

TEST (DesktopEntries, ExecLinesSplitIntoArguments)
{
    const juce::File file ("/tmp/a b.png");
    // Each line as it stands in the desktop file: its string escapes (\s \n \t \r \\) are read
    // first, then the quoting, in which a backslash escapes '"', '`', '$' and itself.
    struct Case { const char* exec; juce::StringArray expected; };
    // Without a field code for a file, the path is added at the end, as for "viewer". %i and %c
    // are dropped and %% becomes one percent sign. No shell is involved, so "~" and ";" stay
    // ordinary text. The two passes show in "a\\\\b": four backslashes become two as string
    // escapes and one inside the quotes. An unknown escape such as \q keeps its backslash.
    const Case cases[] {
        { "gimp %U", { "gimp", "/tmp/a b.png" } },
        { "viewer", { "viewer", "/tmp/a b.png" } },
        { R"("/opt/x y/run" --x="q\"t" %f)", { "/opt/x y/run", "--x=q\"t", "/tmp/a b.png" } },
        { "app %i %c 100%% %F", { "app", "100%", "/tmp/a b.png" } },
        { "sh -c \"rm -rf ~\" ; echo", { "sh", "-c", "rm -rf ~", ";", "echo", "/tmp/a b.png" } },
        { R"(echo "say \\"hi\\"" %f)", { "echo", "say \"hi\"", "/tmp/a b.png" } },
        { R"(echo "a\\\\b" "\\$HOME \\`id\\`")", { "echo", "a\\b", "$HOME `id`", "/tmp/a b.png" } },
        { R"(echo "a\qb" a\\b)", { "echo", "a\\qb", "a\\b", "/tmp/a b.png" } },
        { R"(my\sviewer "two\swords" "tab\there" %f)", { "my", "viewer", "two words", "tab\there", "/tmp/a b.png" } },
        { R"(run "line\nbreak\r")", { "run", "line\nbreak\r", "/tmp/a b.png" } },
        { "viewer\t--fullscreen\t%f", { "viewer", "--fullscreen", "/tmp/a b.png" } },   // tabs as written
        { R"(viewer\t-f\n%f)", { "viewer", "-f", "/tmp/a b.png" } },                      // and as escapes
    };
    for (auto& c : cases)
        EXPECT_EQ (DesktopEntries::buildArguments (c.exec, file), c.expected) << c.exec;

    // A quote that is not closed makes the whole line unusable: the result is empty instead of a
    // guess at where the argument ends.
    EXPECT_TRUE (DesktopEntries::buildArguments ("app \"open", file).isEmpty());
    EXPECT_TRUE (DesktopEntries::buildArguments ("", file).isEmpty());
}

// As a desktop's menu: an entry is offered only when its program is there to run (an absolute
// path to an executable file, or a name found in a folder of PATH), and its TryExec too.
TEST (DesktopEntries, AnEntryRunsOnlyWhenItsProgramAndItsTryExecAreThere)
{
    TestFiles::ScratchFolder scratch;
    const auto tool = scratch.getChildFile ("bin/tool");
    const auto text = scratch.getChildFile ("bin/notes");
    // Folders usually carry execute permission too, so a check of the permission alone would take
    // this one for a program. The call also creates "bin", where the other two files go.
    ASSERT_TRUE (scratch.getChildFile ("bin/folder").createDirectory());
    ASSERT_TRUE (tool.replaceWithText ("#!/bin/sh\n"));
    ASSERT_TRUE (tool.setExecutePermission (true));
    ASSERT_TRUE (text.replaceWithText ("not a program"));
    const auto bin = scratch.getChildFile ("bin").getFullPathName();

    // Each row changes one of the two conditions, so a wrong result points to the Exec or to the
    // TryExec check. In the first row TryExec is left out, which must not stop the entry from
    // running.
    struct Case { juce::String exec, tryExec; bool runs; };
    const Case cases[] {
        { tool.getFullPathName() + " %f", {}, true },
        { "\"" + tool.getFullPathName() + "\" %f", "sh", true },
        { "sh -c true", tool.getFullPathName(), true },
        { "/nonexistent/prog %f", {}, false },
        { "morvane-no-such-program %f", {}, false },
        { text.getFullPathName() + " %f", {}, false },
        { bin + "/folder %f", {}, false },
        { "bin/tool %f", {}, false },                     // relative to whatever folder is current
        { "sh %f", "/nonexistent/prog", false },
        { "sh %f", "morvane-no-such-program", false },
        { "\"unclosed %f", {}, false },
    };

    for (const auto& c : cases)
    {
        DesktopEntries::Entry entry;
        entry.exec = c.exec;
        entry.tryExec = c.tryExec;
        EXPECT_EQ (DesktopEntries::canRun (entry), c.runs) << c.exec << " / TryExec " << c.tryExec;
    }

    // PATH is walked in order; relative folders in it are passed over.
    EXPECT_EQ (LaunchedPrograms::findProgram ("tool", "/nonexistent:" + bin + ":/bin"), tool);
    EXPECT_EQ (LaunchedPrograms::findProgram ("tool", "bin"), juce::File()) << "a relative folder";
    // The file is in the folder under this name, so only its missing execute permission can rule
    // it out.
    EXPECT_EQ (LaunchedPrograms::findProgram ("notes", bin), juce::File()) << "not executable";
    EXPECT_EQ (LaunchedPrograms::findProgram ("", bin), juce::File());
}
