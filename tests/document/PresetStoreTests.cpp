#include "document/PresetStore.h"

#include "document/ProjectFile.h"
#include "layers/BuiltInStyles.h"
#include "layers/Watercolor.h"
#include "platform/AppFolders.h"
#include "support/CraftedStoredFiles.h"
#include "support/ProcessReads.h"
#include "support/RawNames.h"
#include "support/TestFiles.h"
#include "support/TestPictures.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

namespace
{
    /** A preset's first bytes in memory, followed by a part that may not be touched: reading it
        faults. The whole counts as one block of head plus tail bytes.
    */
    class GuardedBytes
    {
    public:
        GuardedBytes (const std::string& head, std::size_t tail)
        {
            const auto page = (std::size_t) ::sysconf (_SC_PAGESIZE);
            headPages = (head.size() + page - 1) / page * page;
            mapped = headPages + (tail + page - 1) / page * page;
            base = static_cast<char*> (::mmap (nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));

            if (base == MAP_FAILED || ::mprotect (base + headPages, mapped - headPages, PROT_NONE) != 0)
                std::abort();

            start = base + headPages - head.size();
            std::memcpy (start, head.data(), head.size());
            total = head.size() + tail;
        }

        ~GuardedBytes() { ::munmap (base, mapped); }

        const char* data() const noexcept { return start; }
        std::size_t size() const noexcept { return total; }

    private:
        char* base = nullptr;
        char* start = nullptr;
        std::size_t headPages = 0, mapped = 0, total = 0;
    };

    /** Runs check in a child process: true when it ended with status 0 (a fault ends it otherwise). */
    bool endsWell (const std::function<bool()>& check)
    {
        const pid_t child = ::fork();

        if (child == 0)
            ::_exit (check() ? 0 : 1);

        int status = 0;
        return child > 0 && ::waitpid (child, &status, 0) == child && WIFEXITED (status) && WEXITSTATUS (status) == 0;
    }

    juce::MemoryBlock bytesOf (const juce::File& file)
    {
        juce::MemoryBlock block;
        file.loadFileAsData (block);
        return block;
    }

    KwPropertySet settingsOf (const Layer& layer)
    {
        KwPropertySet set;
        layer.saveSettings (set, {});
        return set;
    }
}

// A built-in style read as a preset, saved by the user and read back gives the same settings;
// the user file is the container with exactly the settings' pairs before its thumbnail.
TEST (PresetStore, BuiltInStyleRoundTripsThroughAUserPreset)
{
    TestFiles::ScratchFolder scratch;
    const auto folder = scratch.getChildFile ("Morvane");
    int count = 0;
    const auto* styles = getBuiltInStyles (StyleEffect::watercolor, count);
    ASSERT_EQ (installBuiltInStyles (StyleEffect::watercolor, folder, nullptr), count);

    // The installed built-in file is the style's plist text, byte for byte.
    const auto builtIn = folder.getChildFile (getBuiltInStyleName (styles[6].number) + ".pre");
    const auto plist = createBuiltInStylePlist (StyleEffect::watercolor, styles[6]);
    EXPECT_EQ (bytesOf (builtIn), juce::MemoryBlock (plist.toRawUTF8(), plist.getNumBytesAsUTF8()));

    KwPropertySet style;
    ASSERT_TRUE (PresetStore::load (builtIn, style));
    Watercolor layer;
    layer.loadSettings (style, {});
    auto settings = settingsOf (layer);

    const auto painted = TestPictures::makePhotoLike (90, 60, 4);
    ASSERT_TRUE (folder.getChildFile ("Mine.jpg").replaceWithText ("old thumbnail"));
    ASSERT_TRUE (folder.getChildFile ("Mine.prel").replaceWithText ("old layer preset"));
    ASSERT_TRUE (PresetStore::save (folder, "Mine", settings, painted.get()).wasOk());
    EXPECT_FALSE (folder.getChildFile ("Mine.jpg").exists());
    EXPECT_FALSE (folder.getChildFile ("Mine.prel").exists());

    const auto saved = bytesOf (folder.getChildFile ("Mine.pre"));
    juce::MemoryOutputStream pairs;
    ASSERT_TRUE (settings.writeBinaryPairs (pairs));
    ASSERT_GT (saved.getSize(), 12 + pairs.getDataSize());
    EXPECT_EQ (std::memcmp (saved.getData(), "VER3", 4), 0);
    const auto* bytes = static_cast<const char*> (saved.getData());
    EXPECT_EQ ((std::size_t) juce::ByteOrder::littleEndianInt (bytes + 4), 12 + pairs.getDataSize());
    EXPECT_EQ ((std::size_t) juce::ByteOrder::littleEndianInt (bytes + 8), saved.getSize() - 12 - pairs.getDataSize());
    EXPECT_EQ (std::memcmp (bytes + 12, pairs.getData(), pairs.getDataSize()), 0);
    EXPECT_EQ ((std::uint8_t) bytes[12 + pairs.getDataSize()], 0xff);    // the JPEG follows

    KwPropertySet reloaded;
    ASSERT_TRUE (PresetStore::load (folder.getChildFile ("Mine.pre"), reloaded));
    Watercolor again;
    again.loadSettings (reloaded, {});
    EXPECT_EQ (settingsOf (again).getAllKeys(), settings.getAllKeys());
    EXPECT_EQ (settingsOf (again).getAllValues(), settings.getAllValues());

    // Delete takes the preset and its companions away; the built-in files stay.
    EXPECT_TRUE (PresetStore::remove (folder, "Mine"));
    EXPECT_FALSE (folder.getChildFile ("Mine.pre").exists());
    EXPECT_TRUE (builtIn.existsAsFile());
}

// Names never leave the folder; files that are no preset are refused and change nothing.
TEST (PresetStore, NamesAreBareAndBadFilesAreRefused)
{
    TestFiles::ScratchFolder scratch;
    const auto folder = scratch.getChildFile ("presets");

    const std::pair<const char*, const char*> names[] = {
        { "Soft wash", "Soft wash" }, { "../../evil", "evil" }, { "a/b\\c", "abc" },
        { "  .hidden ", "hidden" }, { "..", "" }, { "", "" }, { "/", "" },
    };

    for (auto& [typed, bare] : names)
        EXPECT_EQ (PresetStore::bareName (typed), juce::String (bare)) << typed;

    EXPECT_TRUE (PresetStore::save (folder, "..", {}, nullptr).failed());
    ASSERT_TRUE (PresetStore::save (folder, "../escape", {}, nullptr).wasOk());
    EXPECT_TRUE (folder.getChildFile ("escape.pre").existsAsFile());
    EXPECT_FALSE (scratch.getChildFile ("escape.pre").exists());

    // A name beginning with "~" is a name, not another user's home folder.
    ASSERT_TRUE (PresetStore::save (folder, "~root", {}, nullptr).wasOk());
    EXPECT_EQ (PresetStore::getPresetFile (folder, "~root").getParentDirectory(), folder);
    EXPECT_TRUE (PresetStore::remove (folder, "~root"));
    EXPECT_TRUE (folder.findChildFiles (juce::File::findFiles, false, "~*").isEmpty());

    juce::Random random (7);
    juce::MemoryBlock noise (3000);
    random.fillBitsRandomly (noise.getData(), noise.getSize());

    const std::pair<const char*, juce::MemoryBlock> files[] = {
        { "empty", {} },
        { "tag only", juce::MemoryBlock ("VER3", 4) },
        { "cut count", juce::MemoryBlock ("VER3\0\0\0\0\0\0\0\0\5\0", 14) },
        { "hostile count", juce::MemoryBlock ("VER2\xff\xff\xff\x7f" "a\0b\0", 12) },
        { "random", noise },
        { "text", juce::MemoryBlock ("just words\n", 11) },
        { "empty plist", juce::MemoryBlock ("<plist><dict/></plist>", 22) },
    };

    std::vector<juce::File> bad;

    for (auto& [name, content] : files)
    {
        bad.push_back (folder.getChildFile (juce::String (name) + ".pre"));
        ASSERT_TRUE (bad.back().replaceWithData (content.getData(), content.getSize()));
    }

    // Neither a fifo nobody writes, nor a link to a device that never ends, nor a folder is
    // waited on or read.
    bad.push_back (folder.getChildFile ("fifo.pre"));
    ASSERT_EQ (::mkfifo (bad.back().getFullPathName().toRawUTF8(), 0600), 0);
    bad.push_back (folder.getChildFile ("zero.pre"));
    ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (bad.back(), true));
    bad.push_back (folder.getChildFile ("folder.pre"));
    ASSERT_TRUE (bad.back().createDirectory());

    for (const auto& file : bad)
    {
        KwPropertySet out;
        out.setValue ("kept", "1");
        EXPECT_FALSE (PresetStore::load (file, out)) << file.getFileName();
        EXPECT_EQ (out.getValue ("kept"), "1") << file.getFileName();
    }
}

// A preset folder named with a byte that is not UTF-8 or with a leading "~", and a preset named
// "~mine": every file is made, read, replaced and removed under its own bytes in that folder,
// and nothing is written anywhere else.
TEST (PresetStore, FoldersAndNamesAreTheSystemsBytes)
{
    TestFiles::ScratchFolder scratch;
    int count = 0;
    getBuiltInStyles (StyleEffect::watercolor, count);
    KwPropertySet settings;
    settings.setValue ("saturation", "0.25");

    for (const auto& name : RawNames::hostileFolderNames())
    {
        const auto path = RawNames::join (scratch.get(), name);
        const auto folder = RawNames::file (path);

        EXPECT_EQ (installBuiltInStyles (StyleEffect::watercolor, folder, nullptr), count) << name;
        EXPECT_TRUE (RawNames::exists (path + "/Style 01.pre")) << name;

        ASSERT_TRUE (PresetStore::save (folder, "~mine", settings, nullptr).wasOk()) << name;
        EXPECT_TRUE (RawNames::exists (path + "/~mine.pre")) << name;
        KwPropertySet read;
        ASSERT_TRUE (PresetStore::load (PresetStore::getPresetFile (folder, "~mine"), read)) << name;
        EXPECT_EQ (read.getValue ("saturation"), "0.25") << name;

        ASSERT_TRUE (PresetStore::saveLayerPreset (folder, "~mine", settings, nullptr).wasOk()) << name;
        EXPECT_TRUE (RawNames::exists (path + "/~mine.prel")) << name;
        EXPECT_FALSE (RawNames::exists (path + "/~mine.pre")) << name;

        EXPECT_TRUE (PresetStore::remove (folder, "~mine")) << name;
        EXPECT_EQ (RawNames::namesIn (path).size(), (size_t) count) << name;
    }

    const auto names = RawNames::hostileFolderNames();
    EXPECT_EQ (RawNames::namesIn (NativePath::toBytes (scratch.get())), std::set<std::string> (names.begin(), names.end()));

    // An effect's folder named "~..." lies in the preset folder, never in a home folder.
    const auto effectFolder = getEffectPresetFolder (StyleEffect::watercolor, "~mine");
    EXPECT_EQ (effectFolder.getParentDirectory(), AppFolders::getApplicationFolder().getChildFile ("EffectPresets"));
    EXPECT_EQ (effectFolder.getFileName(), "~mine");
}

// The preset-folder upgrade clears only the preset folders and refuses an unusable folder.
TEST (PresetStore, UpgradeClearsOnlyThePresetFolders)
{
    TestFiles::ScratchFolder scratch;
    const auto app = scratch.getChildFile ("Morvane");
    const auto presets = app.getChildFile ("EffectPresets");
    const auto outside = scratch.getChildFile ("outside");
    ASSERT_TRUE (presets.getChildFile ("Morvane").createDirectory() && outside.createDirectory());
    ASSERT_TRUE (presets.getChildFile ("Morvane/Style 01.pre").replaceWithText ("x"));
    ASSERT_TRUE (presets.getChildFile (".keep").replaceWithText ("x"));
    ASSERT_TRUE (app.getChildFile ("settings.xml").replaceWithText ("x"));
    ASSERT_TRUE (outside.getChildFile ("precious.txt").replaceWithText ("x"));
    ASSERT_TRUE (outside.createSymbolicLink (presets.getChildFile ("Link"), false));

    EXPECT_FALSE (PresetStore::upgradePresetFolders (juce::File()));
    EXPECT_FALSE (PresetStore::upgradePresetFolders (juce::File ("/")));
    EXPECT_FALSE (PresetStore::upgradePresetFolders (juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)));
    EXPECT_TRUE (presets.getChildFile ("Morvane/Style 01.pre").existsAsFile());

    EXPECT_TRUE (PresetStore::upgradePresetFolders (app));
    EXPECT_FALSE (presets.getChildFile ("Morvane").exists());
    EXPECT_FALSE (presets.getChildFile ("Link").exists());
    EXPECT_TRUE (presets.getChildFile (".keep").existsAsFile());
    EXPECT_TRUE (app.getChildFile ("settings.xml").existsAsFile());
    EXPECT_TRUE (outside.getChildFile ("precious.txt").existsAsFile());
}

// The trial's 1.4 MB preset folded in a 16384 x 16384 picture that no effect uses: reading and
// applying it cost 2.1 GB and froze the window for 15.7 s. Here pictures of 4100 x 4100 (67 MB,
// a little more than a preset can need) and of 64 x 64.
TEST (PresetStore, APresetsPicturesAreDecodedOnlyWhenUsedAndHeldToWhatAPresetCanNeed)
{
    TestFiles::ScratchFolder scratch;
    const auto big = scratch.getChildFile ("big.pre");
    const auto bytes = CraftedStoredFiles::plistPresetWithPictures (2, 4100, 4100);
    ASSERT_TRUE (big.replaceWithData (bytes.getData(), bytes.getSize()));

    KwPropertySet preset;
    ASSERT_TRUE (PresetStore::load (big, preset));
    const auto budget = preset.getPictureBudget();
    ASSERT_NE (budget, nullptr);
    EXPECT_EQ (budget->getRemaining(), StoredPictureBudget::presetBytes) << "reading decodes nothing";

    // Applied as a style is, copied as an undo snapshot is, written back as a preset is.
    Watercolor layer;
    layer.loadSettings (preset, {});
    EXPECT_FLOAT_EQ (layer.getSettings().overallStrength, 0.5f);
    const KwPropertySet snapshot (preset);
    const auto written = preset.createPlistXml()->toString();
    EXPECT_EQ (budget->getRemaining(), StoredPictureBudget::presetBytes) << "nor does applying, copying or writing";

    KwPropertySet reread;
    ASSERT_TRUE (reread.loadFromPlistText (written));
    EXPECT_EQ (reread.getNumImages(), 2) << "the unread pictures are written back as they were stored";

    ASSERT_EQ (snapshot.getNumImages(), 2);
    EXPECT_FALSE (snapshot.getImage (0)->isValid()) << "more than a preset's budget";
    EXPECT_EQ (budget->getRemaining(), StoredPictureBudget::presetBytes);

    // A picture a preset can hold is read once, for every copy, when first asked for.
    const auto small = CraftedStoredFiles::plistPresetWithPictures (1, 64, 64);
    KwPropertySet first;
    ASSERT_TRUE (ProjectFile::readSettings (small.getData(), small.getSize(), first));
    const KwPropertySet second (first);
    ASSERT_NE (first.getImage (0), nullptr);
    EXPECT_EQ (first.getImage (0)->getWidth(), 64);
    EXPECT_EQ (second.getImage (0), first.getImage (0));
    EXPECT_EQ (first.getPictureBudget()->getRemaining(), StoredPictureBudget::presetBytes - 64 * 64 * 4);
}

// A preset holds a few dozen settings: one of more pairs than any preset holds, or of more bytes,
// is refused as too large before its pairs are read, whatever its form. A project or a settings
// file holding as many is read as before.
TEST (PresetStore, APresetLargerThanAnyPresetIsRefusedAsTooLarge)
{
    TestFiles::ScratchFolder scratch;
    const auto pairs = [] (int count)
    {
        KwPropertySet set;
        for (int i = 0; i < count; ++i)
            set.setValue ("key" + juce::String (i), i);
        return set;
    };
    const auto plistText = [] (const KwPropertySet& set) { return set.createPlistXml()->toString(); };

    const auto most = pairs (ProjectFile::maxSettingsPairs), tooMany = pairs (ProjectFile::maxSettingsPairs + 1);
    const auto write = [&scratch] (const char* name, const juce::MemoryBlock& bytes)
    {
        const auto file = scratch.getChildFile (name);
        EXPECT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
        return file;
    };
    const auto container = [&scratch] (const char* name, const KwPropertySet& set)
    {
        const auto file = scratch.getChildFile (name);
        EXPECT_TRUE (ProjectFile::writePreset (file, set, nullptr).wasOk());
        return file;
    };
    const auto text = [&write] (const char* name, const juce::String& xml) { return write (name, juce::MemoryBlock (xml.toRawUTF8(), xml.getNumBytesAsUTF8())); };

    // A file past the byte cap is refused before a byte is read (here a sparse one).
    const auto huge = scratch.getChildFile ("huge.pre");
    ASSERT_TRUE (huge.replaceWithText (plistText (pairs (3))));
    ASSERT_EQ (::truncate (huge.getFullPathName().toRawUTF8(), (off_t) ProjectFile::maxSettingsFileBytes + 1), 0);

    struct Case { juce::File file; bool read, tooLarge; };
    const Case cases[] = {
        { text ("most.pre", plistText (most)), true, false },
        { container ("most container.pre", most), true, false },
        { text ("too many.pre", plistText (tooMany)), false, true },
        { container ("too many container.pre", tooMany), false, true },
        { huge, false, true },
        { write ("hostile count.pre", juce::MemoryBlock ("VER2\xff\xff\xff\xff" "a\0b\0", 12)), false, false },
        { text ("damaged.pre", plistText (most).dropLastCharacters (20)), false, false },
    };

    for (const auto& c : cases)
    {
        KwPropertySet out;
        bool tooLarge = ! c.tooLarge;
        const auto readBefore = ProcessReads::bytesRead();
        EXPECT_EQ (PresetStore::load (c.file, out, &tooLarge), c.read) << c.file.getFileName();
        EXPECT_EQ (tooLarge, c.tooLarge) << c.file.getFileName();
        EXPECT_EQ (out.size(), c.read ? ProjectFile::maxSettingsPairs : 0) << c.file.getFileName();

        if (c.file == huge)
        {
            ASSERT_GE (readBefore, 0) << "the system keeps no count of the bytes read";
            EXPECT_LT (ProcessReads::bytesRead() - readBefore, 65536) << "the file was read before it was refused";
        }
    }

    // Refused at its count, before it is parsed: nothing past the count's point is touched,
    // so a preset of too many pairs costs no more than its first pairs.
    const auto plistHead = [] (int count, const std::string& extra)
    {
        std::string head = "<?xml version=\"1.0\"?><plist><dict>" + extra;
        for (int i = 0; i < count; ++i)
            head += "<key>k</key><string>v</string>";
        return head;
    };
    const auto binaryHead = [] (const char* tag, std::size_t offset)
    {
        std::string bytes (tag, 4);
        bytes.resize (offset, '\0');
        const auto count = (std::uint32_t) ProjectFile::maxSettingsPairs + 1;
        for (int shift = 0; shift < 32; shift += 8)
            bytes += (char) ((count >> shift) & 0xff);
        return bytes;
    };
    std::string comments;
    for (int i = 0; i < 4 * ProjectFile::maxSettingsPairs + 20; ++i)
        comments += "<!-- -->";

    struct Refusal { const char* what; std::string head; };
    const Refusal refusals[] = {
        { "pairs past the count", plistHead (ProjectFile::maxSettingsPairs + 5, {}) },
        { "markup past what the count needs", plistHead (3, comments) },
        { "a container's stored count", binaryHead ("VER3", 12) },
        { "an older container's stored count", binaryHead ("VER2", 4) },
    };

    for (const auto& r : refusals)
    {
        const GuardedBytes bytes (r.head, 1 << 20);
        EXPECT_TRUE (endsWell ([&bytes]
        {
            KwPropertySet out;
            bool tooLarge = false;
            return ! ProjectFile::readSettings (bytes.data(), bytes.size(), out, &tooLarge) && tooLarge;
        })) << r.what << ": read past the point of its refusal, or not refused as too large";
    }

    // A project's stack and a settings file are no presets: they hold what they hold.
    const auto project = scratch.getChildFile ("big stack.mvd");
    const auto photo = TestPictures::makePhotoLike (16, 16);
    ASSERT_TRUE (ProjectFile::write (project, tooMany, *photo, 72.0, 72.0, nullptr).wasOk());
    ProjectFile::Contents contents;
    ASSERT_TRUE (ProjectFile::read (project, contents).wasOk());
    EXPECT_TRUE (contents.payload.containsKey ("key" + juce::String (ProjectFile::maxSettingsPairs)));

    KwPropertySet settings;
    EXPECT_TRUE (settings.loadFromPlistText (plistText (tooMany)));
    EXPECT_EQ (settings.size(), ProjectFile::maxSettingsPairs + 1);
}
