/*
 * Tests the settings store against real files in the test's application folder: fallbacks, saving,
 * damaged or oversized input, byte-exact text and paths that are not regular files. The usual path
 * is to set values through one SettingsFile, have it saved, and then read through a second object
 * on the same path or search the raw bytes, so that the disk is checked and not the first object's
 * memory. Other tests start from a hand-written file and look at what loading makes of it. A save
 * can come from the delay's timer, from an explicit call or from the object's end, and a failed
 * one must leave both the pending change and the old file as they were.
 */
#include "app/SettingsFile.h"
#include "app/SettingsKeys.h"
#include "platform/NativePath.h"
#include "AppTestSupport.h"
#include "support/CraftedStoredFiles.h"
#include "support/LogCapture.h"
#include "support/PictureFileWalkers.h"
#include "support/ProcessReads.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <iostream>
#include <string>
#include <tuple>
#include <vector>

using SettingsFileTest = AppTest;

// The fallback for a missing key comes from the caller, so the first block checks the default
// constants as much as the store. Changing defaultLayerSplitterBarSize from -0.25, for example,
// fails here.
TEST_F (SettingsFileTest, EveryKeyReadsItsDefaultWhenMissingAndRoundTrips)
{
    const auto file = appFolder().getChildFile ("Morvane.plist");

    {
        SettingsFile settings (file);
        EXPECT_EQ (settings.getValue (SettingsKeys::windowSavedState, {}), "");
        EXPECT_TRUE (settings.getBoolValue (SettingsKeys::freshProject, SettingsKeys::defaultFreshProject));
        EXPECT_EQ (settings.getIntValue (SettingsKeys::freshProjectUndoCount, SettingsKeys::defaultFreshProjectUndoCount), 0);
        EXPECT_TRUE (settings.getBoolValue (SettingsKeys::useImageLocation, SettingsKeys::defaultUseImageLocation));
        EXPECT_EQ (settings.getIntValue (SettingsKeys::lastVersionNumber, SettingsKeys::defaultLastVersionNumber), 0);
        EXPECT_FALSE (settings.getBoolValue (SettingsKeys::manualRedraw, SettingsKeys::defaultManualRedraw));
        EXPECT_DOUBLE_EQ (settings.getDoubleValue (SettingsKeys::layerSplitterBarSize, SettingsKeys::defaultLayerSplitterBarSize), -0.25);
        EXPECT_DOUBLE_EQ (settings.getDoubleValue (SettingsKeys::controlSplitterBarSize, SettingsKeys::defaultControlSplitterBarSize), -0.75);
        EXPECT_EQ (settings.getIntValue (SettingsKeys::backgroundAlpha, SettingsKeys::defaultBackgroundAlpha), 0);
        EXPECT_FALSE (file.exists());   // reading writes nothing

        // These values differ from the fallbacks used when they are read back (false against true,
        // 12 against 255), so a key lost on the way to the disk cannot pass by accident.
        settings.setValue (SettingsKeys::windowSavedState, "10 20 1024 660");
        settings.setValue (SettingsKeys::freshProject, false);
        settings.setValue (SettingsKeys::freshProjectUndoCount, "");
        // The path mixes a two-byte UTF-8 letter with an ampersand and angle brackets, which the
        // writer has to escape and the reader has to turn back.
        settings.setValue (SettingsKeys::imagePath, juce::String (juce::CharPointer_UTF8 ("/home/u/caf\xc3\xa9 & <1>.jpg")));
        settings.setValue (SettingsKeys::lastVersionNumber, currentVersionNumber);
        settings.setValue (SettingsKeys::startupLayerSettings, "<plist version=\"1.0\"><dict><key>a</key><real>0.5</real></dict></plist>");
        settings.setValue (SettingsKeys::layerSplitterBarSize, -0.3);
        settings.setValue (SettingsKeys::presetManagerOpened, false);
        settings.setValue (SettingsKeys::backgroundRed, 12);
        // A change marks the object as unsaved, and only a successful save clears the mark.
        EXPECT_TRUE (settings.needsToBeSaved());
        EXPECT_TRUE (settings.saveIfNeeded());
        EXPECT_FALSE (settings.needsToBeSaved());
    }

    // A second object has nothing in memory from the first, so what follows comes from the file.
    SettingsFile reread (file);
    EXPECT_EQ (reread.getValue (SettingsKeys::windowSavedState, {}), "10 20 1024 660");
    EXPECT_FALSE (reread.getBoolValue (SettingsKeys::freshProject, true));
    // The key is present, only empty, so the fallback 7 must not be used.
    EXPECT_EQ (reread.getIntValue (SettingsKeys::freshProjectUndoCount, 7), 0);   // empty reads as 0
    EXPECT_EQ (reread.getValue (SettingsKeys::imagePath, {}), juce::String (juce::CharPointer_UTF8 ("/home/u/caf\xc3\xa9 & <1>.jpg")));
    // The literal pins currentVersionNumber, which was stored above: when that constant changes,
    // this number has to change with it.
    EXPECT_EQ (reread.getIntValue (SettingsKeys::lastVersionNumber, 0), 75264);
    EXPECT_EQ (reread.getValue (SettingsKeys::startupLayerSettings, {}),
               "<plist version=\"1.0\"><dict><key>a</key><real>0.5</real></dict></plist>");
    EXPECT_DOUBLE_EQ (reread.getDoubleValue (SettingsKeys::layerSplitterBarSize, 0.0), -0.3);
    EXPECT_FALSE (reread.getBoolValue (SettingsKeys::presetManagerOpened, true));
    EXPECT_EQ (reread.getIntValue (SettingsKeys::backgroundRed, 255), 12);
    EXPECT_FALSE (reread.needsToBeSaved());
}

// Damage must never give half a result: a file that cannot be read as settings acts like an empty
// store, and each lookup returns its caller's fallback.
TEST_F (SettingsFileTest, BrokenFilesGiveDefaults)
{
    const auto file = appFolder().getChildFile ("Morvane.plist");
    const juce::String good ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n  <VALUE name=\"lastVersionNumber\" val=\"66569\"/>\n</PROPERTIES>\n");

    // The last text is well-formed and holds a proper VALUE entry. It is refused for its root
    // element alone, which is not PROPERTIES.
    const juce::StringArray broken {
        "",
        good.substring (0, good.length() / 2),                      // truncated
        "this is not XML at all",
        "<?xml version=\"1.0\"?><OTHER><VALUE name=\"lastVersionNumber\" val=\"1\"/></OTHER>",
    };

    appFolder().createDirectory();

    for (const auto& text : broken)
    {
        file.replaceWithText (text);
        SettingsFile settings (file);
        // The fallback -5 is found in none of the texts, and it is not the 0 that an empty value
        // converts to, so getting it back means that the key was missing.
        EXPECT_EQ (settings.getIntValue (SettingsKeys::lastVersionNumber, -5), -5) << text;
        EXPECT_EQ (settings.getAllProperties().size(), 0) << text;
    }

    // Entities declared in a document type are never expanded.
    file.replaceWithText ("<!DOCTYPE x [<!ENTITY a \"aaaa\"><!ENTITY b \"&a;&a;&a;\">]>"
                          "<PROPERTIES><VALUE name=\"k\" val=\"&b;\"/></PROPERTIES>");
    // The reference comes back as the four characters it was written with. Expanded, b would be
    // three times "aaaa", 12 letters; nested further, such entities grow without bound.
    EXPECT_EQ (SettingsFile (file).getValue ("k", {}), "&b;");

    // Invalid UTF-8 and binary noise.
    const unsigned char noise[] { 0x3c, 0x50, 0xff, 0xfe, 0x00, 0xc3, 0x28 };
    // Written as data with an explicit size, since the noise has a zero byte in the middle that
    // would end a C string.
    file.replaceWithData (noise, sizeof (noise));
    EXPECT_EQ (SettingsFile (file).getAllProperties().size(), 0);

    // The undamaged text at the same path loads, which shows that the refusals above came from the
    // contents and not from the setup.
    file.replaceWithText (good);
    EXPECT_EQ (SettingsFile (file).getIntValue (SettingsKeys::lastVersionNumber, 0), 66569);

    // A folder where the file should be: defaults, and saving reports the failure.
    file.deleteFile();
    // The file has to go first, or the folder could not take its name. The child put inside keeps
    // the folder from being removed by a plain delete, so a save cannot clear its way like that.
    file.createDirectory();
    file.getChildFile ("inside").replaceWithText ("x");
    SettingsFile onFolder (file);
    onFolder.setValue ("x", 1);
    EXPECT_FALSE (onFolder.save());
    // The failed save keeps the change marked as unsaved, so a later attempt still has something
    // to write.
    EXPECT_TRUE (onFolder.needsToBeSaved());
}

// Covers both ways a change reaches the disk: by itself once the delay has passed, and at once
// when saveIfNeeded is called.
TEST_F (SettingsFileTest, ChangesReachTheDiskAfterTheDelayOrAtSaveIfNeeded)
{
    const auto file = appFolder().getChildFile ("Morvane.plist");
    // The second argument is the delay before a change is written by itself. It is short here
    // because the test waits for it.
    SettingsFile settings (file, 200);
    settings.setValue (SettingsKeys::manualRedraw, true);
    // Checked before the message loop gets to run: setValue itself must not write when there is a
    // delay.
    EXPECT_FALSE (file.exists());
    // The 30 seconds are only a ceiling for a busy machine; the wait ends as soon as the file
    // exists.
    ASSERT_TRUE (runLoopUntil ([&] { return file.existsAsFile(); }, 30000)) << "the delay's timer never wrote the file";
    // Read with no further wait after the file was first seen, so a save must not let a
    // half-written file appear under this name.
    EXPECT_TRUE (SettingsFile (file).getBoolValue (SettingsKeys::manualRedraw, false));

    // The last change before quitting is written by saveIfNeeded, not lost with the timer.
    SettingsFile slow (file, 3000);
    // A long delay, and no message loop is run before the check, so the value can only have
    // reached the disk through saveIfNeeded.
    slow.setValue (SettingsKeys::lastNotifyValue, 4);
    EXPECT_TRUE (slow.saveIfNeeded());
    EXPECT_EQ (SettingsFile (file).getIntValue (SettingsKeys::lastNotifyValue, 0), 4);
    // This key was written by the earlier object. A save writes the whole set that was loaded, not
    // just the changed key, so it must still be there.
    EXPECT_TRUE (SettingsFile (file).getBoolValue (SettingsKeys::manualRedraw, false));
}

// Repeats read, change and save to show that a value holding markup is written back in the form it
// was read. Whitespace added at each save would make the file grow from start to start.
TEST_F (SettingsFileTest, NestedValuesKeepTheFileSizeFromStartToStart)
{
    const auto file = appFolder().getChildFile ("Morvane.plist");
    appFolder().createDirectory();

    // Builds one text wrapped in depth elements: nested (2) gives "<a><a>x</a></a>".
    const auto nested = [] (int depth)
    {
        return juce::String::repeatedString ("<a>", depth) + "x" + juce::String::repeatedString ("</a>", depth);
    };

    // The program's own layer plist, an unknown value nested as deep as a value may be, and
    // 120 KB nested 20,000 deep, which indentation once turned into tens of megabytes.
    const juce::String plist ("<plist version=\"1.0\"><dict><key>a</key><string>0.5</string></dict></plist>");
    // Both forms of an entry are used: markup stands as child elements of VALUE, plain text in its
    // val attribute. The entry after the deep one shows that dropping a value does not cost its
    // neighbours.
    const auto text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n"
                      "  <VALUE name=\"startupLayerSettings\">" + plist + "</VALUE>\n"
                      "  <VALUE name=\"unknown\">" + nested (SettingsFile::maxValueDepth) + "</VALUE>\n"
                      "  <VALUE name=\"deep\">" + nested (20000) + "</VALUE>\n"
                      "  <VALUE name=\"lastVersionNumber\" val=\"1\"/>\n</PROPERTIES>\n";
    ASSERT_TRUE (file.replaceWithText (text));
    // Each level takes 7 bytes, 3 to open and 4 to close, so 20,000 levels alone come to 140,000.
    ASSERT_GT (file.getSize(), 120000);

    std::vector<juce::int64> sizes;

    // Each pass is one start of the program. It stores 2, 3 and then 4, all one digit long, so the
    // sizes can differ only if something else in the file changed.
    for (int start = 0; start < 3; ++start)
    {
        SettingsFile settings (file);
        settings.setValue (SettingsKeys::lastVersionNumber, 2 + start);
        ASSERT_TRUE (settings.save());
        sizes.push_back (file.getSize());
    }

    // The first save leaves out the deep value, so the size falls from over 120,000 bytes to under
    // 1,000. From then on it must stay exactly the same.
    EXPECT_LT (sizes[0], 1000) << "the value nested beyond the limit is dropped";
    EXPECT_EQ (sizes[1], sizes[0]);
    EXPECT_EQ (sizes[2], sizes[0]);

    SettingsFile settings (file);
    EXPECT_EQ (settings.getValue (SettingsKeys::startupLayerSettings, {}), plist);
    // The limit itself is still allowed: a value of exactly maxValueDepth levels survives all
    // three saves unchanged.
    EXPECT_EQ (settings.getValue ("unknown", {}), nested (SettingsFile::maxValueDepth));
    EXPECT_FALSE (settings.containsKey ("deep"));
    EXPECT_EQ (settings.getIntValue (SettingsKeys::lastVersionNumber, 0), 4);
}

// Opening a fifo to read blocks until a writer comes, and reading the zero device never reaches an
// end. The kind of file therefore has to be known before anything is read, or a start would hang.
TEST_F (SettingsFileTest, OnlyARegularFileIsRead)
{
    appFolder().createDirectory();
    const auto fifo = appFolder().getChildFile ("fifo.plist");
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    const auto zero = appFolder().getChildFile ("zero.plist");
    // createSymbolicLink is called on the target and given the link to make. Since zero.plist is a
    // link, the check has to look at what it leads to and not at the link itself.
    ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (zero, true));
    const auto folder = appFolder().getChildFile ("folder.plist");
    ASSERT_TRUE (folder.createDirectory());

    for (const auto& file : { fifo, zero, folder })
    {
        const auto started = juce::Time::getMillisecondCounter();
        SettingsFile settings (file);
        EXPECT_EQ (settings.getAllProperties().size(), 0) << file.getFileName();
        // The counter is unsigned, so the difference stays right even if it wraps between the two
        // readings.
        EXPECT_LT (juce::Time::getMillisecondCounter() - started, 1000u) << file.getFileName();
    }
}

// Each key gets a number of its own, 1 to 22 in the order of the table, so two constants with
// swapped names are caught as well as a misspelt one. freshProject and feshProject are two
// separate keys, and both spellings are expected in the file.
TEST_F (SettingsFileTest, EveryKeyIsStoredUnderTheNameTheFileFormatGivesIt)
{
    // The stored names as literals, not through the constants the code reads them by: a
    // misspelt constant writes a key no other version of the program reads.
    const std::pair<const char*, const char*> keys[] = {
        { SettingsKeys::windowSavedState, "windowSavedState" },
        { SettingsKeys::freshProject, "freshProject" },
        { SettingsKeys::feshProject, "feshProject" },
        { SettingsKeys::freshProjectUndoCount, "freshProjectUndoCount" },
        { SettingsKeys::imagePath, "ImagePath" },
        { SettingsKeys::needsToLoadImagePath, "NeedsToLoadImagePath" },
        { SettingsKeys::useImageLocation, "useImageLocation" },
        { SettingsKeys::lastVersionNumber, "lastVersionNumber" },
        { SettingsKeys::startupLayerSettings, "startupLayerSettings" },
        { SettingsKeys::currentSaveCount, "currentSaveCount_v2" },
        { SettingsKeys::showToolTips, "showToolTips" },
        { SettingsKeys::manualRedraw, "manualRedraw" },
        { SettingsKeys::layerSplitterBarSize, "layerSplitterBarSize" },
        { SettingsKeys::controlSplitterBarSize, "controlSplitterBarSize" },
        { SettingsKeys::presetManagerOpened, "PresetManagerOpened" },
        { SettingsKeys::effectControlComponentOpened, "effectControlComponentOpened" },
        { SettingsKeys::lastNotifyValue, "lastNotifyValue" },
        { SettingsKeys::lastCategory, "LastCategory" },
        { SettingsKeys::backgroundRed, "backgroundColor.red" },
        { SettingsKeys::backgroundGreen, "backgroundColor.green" },
        { SettingsKeys::backgroundBlue, "backgroundColor.blue" },
        { SettingsKeys::backgroundAlpha, "backgroundColor.alpha" },
    };

    const auto file = appFolder().getChildFile ("Morvane.plist");
    {
        SettingsFile settings (file);
        int i = 0;

        for (const auto& key : keys)
            settings.setValue (key.first, ++i);

        ASSERT_TRUE (settings.save());
    }

    const auto written = file.loadFileAsString();
    // Counting starts again from 0 so that the numbers line up with those stored: freshProject is
    // second in the table, so its entry must read name="freshProject" val="2".
    int i = 0;

    for (const auto& key : keys)
        EXPECT_TRUE (written.contains ("<VALUE name=\"" + juce::String (key.second) + "\" val=\"" + juce::String (++i) + "\"/>"))
            << key.second << " is written as " << key.first;

    // An equal count means that no two constants share a name and that the store added no entry of
    // its own.
    EXPECT_EQ (SettingsFile (file).getAllProperties().size(), (int) std::size (keys));
}

// Guards both speed and completeness with a very large file: looking up each key among all the
// others grows with the square of their number.
TEST_F (SettingsFileTest, AHundredThousandKeysAreReadAndSavedWhole)
{
    // Every start once looked each key up among all the others (100,000 keys took 108 s); a
    // repeated key keeps the last of its values.
    appFolder().createDirectory();
    const auto file = appFolder().getChildFile ("Morvane.plist");
    constexpr int count = 100000;
    // As the checks below show, keyN holds N * 7, and key5 comes again later with the text
    // "again".
    const auto text = CraftedStoredFiles::settingsWithKeys (count);
    ASSERT_TRUE (file.replaceWithData (text.getData(), text.getSize()));

    {
        SettingsFile settings (file);
        // The repeated key5 does not add to the number of properties.
        ASSERT_EQ (settings.getAllProperties().size(), count);
        EXPECT_EQ (settings.getValue ("key5"), "again");
        EXPECT_EQ (settings.getIntValue ("key99999"), 99999 * 7);
        // Merging the repeated key while loading is no change by the user, so it must not ask for
        // a save.
        EXPECT_FALSE (settings.needsToBeSaved());
        settings.setValue (SettingsKeys::lastVersionNumber, currentVersionNumber);
        ASSERT_TRUE (settings.save());
    }

    SettingsFile reread (file);
    EXPECT_EQ (reread.getAllProperties().size(), count + 1);
    // key0 holds 0 * 7, so the fallback is -1: a fallback of 0 could not tell a stored zero from a
    // missing key.
    EXPECT_EQ (reread.getIntValue ("key0", -1), 0);
    EXPECT_EQ (reread.getValue ("key5"), "again");
    EXPECT_EQ (reread.getIntValue ("key54321"), 54321 * 7);
    EXPECT_EQ (reread.getIntValue (SettingsKeys::lastVersionNumber), currentVersionNumber);

    // Natural order: key2 before key10.
    const auto written = file.loadFileAsString();
    // The closing quotes in the search texts keep key2 from matching key20. Plain text order would
    // put key10 before key2.
    EXPECT_LT (written.indexOf ("name=\"key2\""), written.indexOf ("name=\"key10\""));
}

// Two things a save could lose: bytes that are not valid UTF-8, and the link through which a user
// keeps the settings in another folder.
TEST_F (SettingsFileTest, StoredPathsKeepTheirBytesAndALinkedFileStaysALink)
{
    // A path that is not UTF-8 (a Latin-1 folder) is stored and read back as the same bytes, and
    // a file written with such bytes by hand is read, not dropped.
    appFolder().createDirectory();
    const auto dotfiles = home.getChildFile ("dotfiles");
    ASSERT_TRUE (dotfiles.createDirectory());
    const auto kept = dotfiles.getChildFile ("Morvane.plist");
    const auto file = appFolder().getChildFile ("Morvane.plist");
    ASSERT_TRUE (kept.replaceWithText ("<PROPERTIES><VALUE name=\"lastNotifyValue\" val=\"3\"/></PROPERTIES>"));
    // A relative link target is resolved from the folder that holds the link, and two levels up
    // from there is home. The value 3 read below shows that the link leads to the kept file.
    ASSERT_EQ (::symlink ("../../dotfiles/Morvane.plist", file.getFullPathName().toRawUTF8()), 0);

    // toText packs raw bytes, valid UTF-8 or not, into a String from which toBytes gets them back.
    // The two single bytes here, 0xe0 and 0xe9, are not valid UTF-8 where they stand.
    const auto latin = NativePath::toText ("/home/u/Fotos \xe0/caf\xe9.jpg");
    {
        SettingsFile settings (file);
        EXPECT_EQ (settings.getIntValue (SettingsKeys::lastNotifyValue), 3);
        settings.setValue (SettingsKeys::imagePath, latin);
        ASSERT_TRUE (settings.save());
    }

    // A save that renames a temporary file over the path it was given would replace the link. The
    // new contents have to land in the file the link leads to, which is why the bytes are loaded
    // from there.
    EXPECT_TRUE (file.isSymbolicLink()) << "the first save replaced the link with a plain file";
    juce::MemoryBlock bytes;
    ASSERT_TRUE (kept.loadFileAsData (bytes));
    const std::string written (static_cast<const char*> (bytes.getData()), bytes.getSize());
    // Each byte that is not UTF-8 becomes a percent sign and two hex digits, and the bytes
    // attribute tells the reader to undo that.
    EXPECT_NE (written.find ("name=\"ImagePath\" val=\"/home/u/Fotos %E0/caf%E9.jpg\" bytes=\"percent-escaped\""), std::string::npos) << written;

    SettingsFile reread (file);
    EXPECT_EQ (reread.getValue (SettingsKeys::imagePath), latin);
    EXPECT_EQ (reread.getIntValue (SettingsKeys::lastNotifyValue), 3);
}

namespace
{
    /** What a strict XML reader (Python's, over expat) says of the file: "ok" and the number of
        VALUE elements, or its error.
    */
    juce::String strictXmlVerdict (const juce::File& file)
    {
        juce::ChildProcess python;

        // The path is passed as an argument and not pasted into the script, so it needs no
        // quoting. Error output is caught too, so that a parser's complaint shows up in the failed
        // comparison.
        if (! python.start (juce::StringArray { "/usr/bin/python3", "-c",
                                                "import sys, xml.etree.ElementTree as E\n"
                                                "print('ok', len(E.parse(sys.argv[1]).getroot().findall('VALUE')))\n",
                                                file.getFullPathName() },
                            juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
            return "python3 could not be started";

        // The output is read before the wait: a child with a full pipe would block and never
        // finish.
        const auto output = python.readAllProcessOutput().trim();
        python.waitForProcessToFinish (60000);
        return output;
    }
}

// Checks each entry from three sides: an independent parser accepts the file, the entry has the
// exact text expected, and reading it back gives the original bytes.
TEST_F (SettingsFileTest, NamesThatAreNotUtf8KeepTheFileWellFormedAndReadBackTheirBytes)
{
    // After opening "caf\xe9.jpg" the file once held the byte 0xe9 as it stands: it declared
    // UTF-8, so every other XML reader refused it.
    struct Case
    {
        // Key and value are raw bytes, not always valid UTF-8, and pass through NativePath::toText
        // before they are stored.
        const char* key;
        const char* value;
        const char* written;   // the entry as the file holds it
    };

    // In an escaped entry a literal "%" has to become "%25", or reading would take it for an
    // escape. The mark covers name and value together, so a bad byte in the key marks an entry
    // whose value is plain. The bell needs escaping although it is ASCII, because XML 1.0 cannot
    // hold that character even as a reference; the tab can be one. Markup with a bad byte goes
    // into the val attribute and not into child elements.
    const Case cases[] = {
        { "ImagePath", "/home/u/Fotos \xe0/caf\xe9.jpg", "<VALUE name=\"ImagePath\" val=\"/home/u/Fotos %E0/caf%E9.jpg\" bytes=\"percent-escaped\"/>" },
        { "percent", "/home/u/100% caf\xe9.jpg", "<VALUE name=\"percent\" val=\"/home/u/100%25 caf%E9.jpg\" bytes=\"percent-escaped\"/>" },
        { "control", "tab\there, bell\x07", "<VALUE name=\"control\" val=\"tab&#09;here, bell%07\" bytes=\"percent-escaped\"/>" },
        { "key \xe9", "plain", "<VALUE name=\"key %E9\" val=\"plain\" bytes=\"percent-escaped\"/>" },
        { "layers", "<plist><string>/home/u/caf\xe9.jpg</string></plist>",
          "<VALUE name=\"layers\" val=\"&lt;plist>&lt;string>/home/u/caf%E9.jpg&lt;/string>&lt;/plist>\" bytes=\"percent-escaped\"/>" },
        // UTF-8 names are written as they always were, "%" and all.
        { "utf8", "/home/u/100% caf\xc3\xa9.jpg", "<VALUE name=\"utf8\" val=\"/home/u/100% caf\xc3\xa9.jpg\"/>" },
        { "utf8Plist", "<plist><string>caf\xc3\xa9 %E9</string></plist>", "<VALUE name=\"utf8Plist\"><plist><string>caf\xc3\xa9 %E9</string></plist></VALUE>" },
    };

    const auto file = appFolder().getChildFile ("Morvane.plist");
    {
        SettingsFile settings (file);

        for (const auto& c : cases)
            settings.setValue (NativePath::toText (c.key), NativePath::toText (c.value));

        ASSERT_TRUE (settings.save());
    }

    // The strict reader must find one VALUE for each case, so the expected verdict is "ok 7".
    EXPECT_EQ (strictXmlVerdict (file), "ok " + juce::String ((int) std::size (cases)));
    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    const std::string written (static_cast<const char*> (bytes.getData()), bytes.getSize());
    SettingsFile reread (file);

    for (const auto& c : cases)
    {
        EXPECT_NE (written.find (c.written), std::string::npos) << c.key << " in " << written;
        // Compared as bytes, the form the file system uses for names. The fallback "missing"
        // equals no stored value, so a dropped entry fails.
        EXPECT_EQ (NativePath::toBytes (reread.getValue (NativePath::toText (c.key), "missing")), c.value) << c.key;
    }

    EXPECT_EQ (reread.getAllProperties().size(), (int) std::size (cases));
}

// Only the bytes attribute decides whether percent signs are decoded. Without it the text is taken
// literally; with it, one broken escape drops that entry and leaves the others alone.
TEST_F (SettingsFileTest, FilesWrittenBeforeTheEscapedFormAreReadAsTheyStandAndBadEscapesAreDropped)
{
    const auto file = appFolder().getChildFile ("Morvane.plist");
    ASSERT_TRUE (appFolder().createDirectory());
    // Five of the eight entries are bad: one hex digit too few, a letter that is no hex digit, an
    // escaped zero byte, an unknown name in the bytes attribute, and an entry whose key is the
    // broken part. The good escaped one uses lower-case digits, so both cases have to be accepted.
    const std::string document = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n"
                                 "  <VALUE name=\"raw\" val=\"/home/u/caf\xe9.jpg\"/>\n"
                                 "  <VALUE name=\"literal\" val=\"caf%E9.jpg\"/>\n"
                                 "  <VALUE name=\"escaped\" val=\"caf%e9%25.jpg\" bytes=\"percent-escaped\"/>\n"
                                 "  <VALUE name=\"short\" val=\"caf%E\" bytes=\"percent-escaped\"/>\n"
                                 "  <VALUE name=\"notHex\" val=\"caf%G9\" bytes=\"percent-escaped\"/>\n"
                                 "  <VALUE name=\"zero\" val=\"caf%00\" bytes=\"percent-escaped\"/>\n"
                                 "  <VALUE name=\"other\" val=\"caf\" bytes=\"base64\"/>\n"
                                 "  <VALUE name=\"%\" val=\"caf\" bytes=\"percent-escaped\"/>\n"
                                 "</PROPERTIES>\n";
    ASSERT_TRUE (file.replaceWithData (document.data(), document.size()));

    SettingsFile settings (file);
    EXPECT_EQ (NativePath::toBytes (settings.getValue ("raw")), "/home/u/caf\xe9.jpg");
    // No bytes attribute, so "%E9" stays three characters. The entry checked next has one, and its
    // "%e9%25" becomes the byte 0xe9 and a percent sign.
    EXPECT_EQ (settings.getValue ("literal"), "caf%E9.jpg");
    EXPECT_EQ (NativePath::toBytes (settings.getValue ("escaped")), "caf\xe9%.jpg");
    auto keys = settings.getAllProperties().getAllKeys();
    // Sorted so that the comparison does not depend on the order in which the store keeps its
    // keys.
    keys.sort (false);
    EXPECT_EQ (keys, juce::StringArray ({ "escaped", "literal", "raw" }));
}

namespace
{
    /** The node a path names, told apart from a regular file put in its place. */
    std::tuple<ino_t, mode_t, dev_t> identity (const juce::File& f)
    {
        // lstat does not follow links, so a link put in the node's place would show as itself. The
        // mode holds the kind of file, and st_rdev holds which device a device node stands for.
        struct stat info {};
        ::lstat (f.getFullPathName().toRawUTF8(), &info);
        return { info.st_ino, info.st_mode, info.st_rdev };
    }
}

// A save that follows the link and renames a new file over the target would destroy the node.
// Saving must fail instead, say why once, and leave link and node untouched.
TEST_F (SettingsFileTest, ASettingsFileLinkedToAFifoOrADeviceIsLeftAlone)
{
    // "ln -s /dev/null Morvane.plist": the first start as root once put a regular file where the
    // device node was. A fifo, and a device where the tests may make one, stand for it.
    const auto nodes = home.getChildFile ("nodes");
    ASSERT_TRUE (nodes.createDirectory() && appFolder().createDirectory());
    std::vector<juce::File> made { nodes.getChildFile ("fifo") };
    ASSERT_EQ (::mkfifo (made[0].getFullPathName().toRawUTF8(), 0600), 0);

    // The device is made under the test's home, so the system's own node is never at stake. Where
    // that is not permitted the test goes on with the fifo alone.
    if (::mknod (nodes.getChildFile ("null").getFullPathName().toRawUTF8(), S_IFCHR | 0666, makedev (1, 3)) == 0)
        made.push_back (nodes.getChildFile ("null"));
    else
        std::cout << "[ NOTE ] no device node: making one needs root" << std::endl;

    const auto file = appFolder().getChildFile ("Morvane.plist");

    for (const auto& node : made)
    {
        // Removes the link left by the pass before; the node it leads to stays.
        file.deleteFile();
        ASSERT_EQ (::symlink (node.getFullPathName().toRawUTF8(), file.getFullPathName().toRawUTF8()), 0);
        const auto before = identity (node);
        LogCapture log;

        {
            // As the window writes them: at each change, and what is left when it closes.
            SettingsFile settings (file, 0);
            EXPECT_EQ (settings.getAllProperties().size(), 0);
            settings.setValue (SettingsKeys::lastVersionNumber, currentVersionNumber);
            settings.setValue (SettingsKeys::manualRedraw, true);
            EXPECT_FALSE (settings.saveIfNeeded());
            // The changes stay pending after a refused save and are not counted as written.
            EXPECT_TRUE (settings.needsToBeSaved());
        }

        EXPECT_EQ (identity (node), before) << node.getFileName() << " was replaced";
        EXPECT_TRUE (file.isSymbolicLink());
        EXPECT_EQ (file.getLinkedTarget(), node);
        // The one entry allowed is the link itself, so a temporary file made before the refusal
        // must have been removed again.
        EXPECT_EQ (appFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1) << "a temporary was left";
        // Two changes with no delay, the saveIfNeeded call and the object's end each give a reason
        // to save, yet the user is told only once.
        ASSERT_EQ (log.lines.size(), 1) << log.lines.joinIntoString ("\n");
        EXPECT_EQ (log.lines[0], "The settings are not saved. Cannot write " + file.getFullPathName() + ": it is not a regular file");
    }
}

// The same limit applies to reading and writing: a save that would pass it must be refused,
// because the next start could not load the result.
TEST_F (SettingsFileTest, AFileNearTheReadCapSurvivesTwoStarts)
{
    // Files just under the cap: one that one value a line (indented) would take past it, and
    // one whose values, escaped as they are written, take it past the cap even on one line. Once
    // such a file was written above the cap, and the next start lost every key.
    appFolder().createDirectory();
    const auto file = appFolder().getChildFile ("Morvane.plist");

    // quote is the character around each value in the hand-made file, and written says whether the
    // save is expected to succeed.
    struct Case { const char* what; char quote; std::string value; bool written; };
    // The second value ends in a double quote, which takes one byte between single quotes. The
    // program writes its attributes in double quotes, so the character needs an escape at least
    // four bytes longer. Over some 1,040 entries that is more than 4,000 bytes, far beyond the 512
    // left free.
    const Case cases[] = {
        { "unindented", '"', std::string (16000, 'v'), true },
        { "escapes grow", '\'', std::string (15999, 'v') + '"', false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>";
        text.reserve ((size_t) SettingsFile::maxFileBytes);
        int count = 0;

        // Stops while there is still room for nearly two values, so the fill entry below has a
        // positive length whatever the number of digits in the keys.
        for (; (juce::int64) (text.size() + 2 * c.value.size()) < SettingsFile::maxFileBytes; ++count)
            text += "<VALUE name=\"key" + std::to_string (count) + "\" val=" + c.quote + c.value + c.quote + "/>";

        // Filled to 512 bytes below the cap: room for the key a start adds.
        const auto filled = (size_t) SettingsFile::maxFileBytes - 512 - text.size();
        // The entry's own markup, the closing tag and the line break take 41 bytes. With 40 taken
        // off, the file ends 511 bytes below the cap, inside the 500 asserted below.
        text += "<VALUE name=\"fill\" val=\"" + std::string (filled - 40, 'f') + "\"/></PROPERTIES>\n";
        ++count;
        ASSERT_TRUE (file.replaceWithData (text.data(), text.size()));
        ASSERT_LE (file.getSize(), SettingsFile::maxFileBytes - 500);
        // Indenting adds a line break and two spaces, 3 bytes for each entry. With over 1,000
        // entries that exceeds the free space, so the save has to do without indentation.
        ASSERT_GT (file.getSize() + 3 * count, SettingsFile::maxFileBytes) << "indented, it would fit";

        LogCapture log;

        for (int start = 0; start < 2; ++start)
        {
            // As the window starts: the settings are read, a value is set, and they are saved
            // when it quits.
            SettingsFile settings (file);
            // Only a successful first save adds lastVersionNumber, so the second start sees one
            // property more in that case and the same number in the refused one.
            ASSERT_EQ (settings.getAllProperties().size(), count + (c.written && start > 0 ? 1 : 0)) << "start " << start;
            // count includes the fill entry and the keys start at 0, so the last numbered key is
            // count - 2: three keys and the fill make 4, and the last key is key2.
            EXPECT_EQ (settings.getValue ("key" + juce::String (count - 2)), juce::String (c.value));
            EXPECT_EQ (settings.getIntValue (SettingsKeys::lastVersionNumber), c.written && start > 0 ? 100 : 0);
            // Nothing calls save here: the object's end has to write the change. The second start
            // stores 101, which the check after the loop expects.
            settings.setValue (SettingsKeys::lastVersionNumber, 100 + start);
        }

        EXPECT_LE (file.getSize(), SettingsFile::maxFileBytes);

        if (c.written)
        {
            SettingsFile reread (file);
            EXPECT_EQ (reread.getAllProperties().size(), count + 1);
            EXPECT_EQ (reread.getIntValue (SettingsKeys::lastVersionNumber), 101);
            EXPECT_EQ (log.lines.size(), 0) << log.lines.joinIntoString ("\n");
        }
        else
        {
            // Refused, the old file stays as it was, and each start says so once.
            EXPECT_EQ (PictureFileWalkers::load (file), juce::MemoryBlock (text.data(), text.size()));
            // Each start has its own object, and each of them logs its refusal once, which makes
            // two lines.
            ASSERT_EQ (log.lines.size(), 2) << log.lines.joinIntoString ("\n");
            EXPECT_TRUE (log.lines[0].contains ("more than the 16777216 a settings file may hold")) << log.lines[0];
        }
    }

    // A good file one byte past the cap is refused before a byte of it is read.
    const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES><VALUE name=\"k\" val=\"1\"/>";
    const std::string tail = "</PROPERTIES>\n";
    // The padding is blanks between the entry and the closing tag, which XML allows, so only the
    // size can be the reason for refusing this file.
    const auto past = head + std::string ((size_t) SettingsFile::maxFileBytes + 1 - head.size() - tail.size(), ' ') + tail;
    ASSERT_TRUE (file.replaceWithData (past.data(), past.size()));
    ASSERT_EQ (file.getSize(), SettingsFile::maxFileBytes + 1);

    // The process's own count of bytes read shows whether the file was loaded before being
    // refused. The limit of 65,536 below leaves room for other small reads and is far less than
    // the file's 16 MB.
    const auto readBefore = ProcessReads::bytesRead();
    ASSERT_GE (readBefore, 0) << "the system keeps no count of the bytes read";
    EXPECT_EQ (SettingsFile (file).getAllProperties().size(), 0);
    EXPECT_LT (ProcessReads::bytesRead() - readBefore, 65536) << "the file was read before it was refused";
}
