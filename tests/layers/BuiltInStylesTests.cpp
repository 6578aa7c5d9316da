/*
 * Checks the built-in styles from table to text to disk. The first tests look at the tables and at
 * the plist text made from them, once line by line and once parsed back into key, tag and value,
 * so that key order and element types are pinned down. The later tests write into scratch folders
 * and compare the returned file counts with what is really there, including repeated installs,
 * empty data and an unusable target folder.
 */
#include "layers/BuiltInStyles.h"

#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
    // Every key of a style file with its element tag and text, read back with JUCE's XML parser.
    std::vector<std::tuple<juce::String, juce::String, juce::String>> parseStyle (const juce::String& text)
    {
        std::vector<std::tuple<juce::String, juce::String, juce::String>> pairs;
        auto xml = juce::XmlDocument::parse (text);

        if (xml == nullptr || ! xml->hasTagName ("plist"))
            return pairs;

        auto* dict = xml->getChildByName ("dict");
        if (dict == nullptr)
            return pairs;

        // Keys and values alternate as siblings, so element 0 names element 1, element 2 names
        // element 3, and so on. The i + 1 bound leaves out a last key without a value, whose
        // missing partner would otherwise be read as a null element.
        for (int i = 0; i + 1 < dict->getNumChildElements(); i += 2)
        {
            auto* key = dict->getChildElement (i);
            auto* value = dict->getChildElement (i + 1);
            pairs.emplace_back (key->getAllSubText(), value->getTagName(), value->getAllSubText());
        }

        return pairs;
    }

    // Takes the place of the installer's thumbnail source. Number 3 gives an empty result, so one
    // style goes without a .jpg and the file counts show it.
    StyleThumbnailBytes fakeThumbnail (StyleEffect, int number)
    {
        static const char bytes[] = "\xff\xd8 fake jpeg";
        if (number == 3)
            return {};
        // sizeof counts the terminating zero too, giving 13 bytes. The array is static, so a
        // pointer to it stays valid after the return.
        return { bytes, sizeof (bytes) };
    }
}

TEST (BuiltInStyles, TablesHaveTheirCountsInOrder)
{
    for (auto [effect, expected] : { std::make_pair (StyleEffect::watercolor, 32), std::make_pair (StyleEffect::twoTone, 28) })
    {
        int count = 0;
        const BuiltInStyle* styles = getBuiltInStyles (effect, count);
        // Stop on a wrong count before walking the table. Numbers must run from 1 without gaps,
        // because other tests reach Style 04 as styles[3].
        ASSERT_EQ (count, expected);
        for (int i = 0; i < count; ++i)
            EXPECT_EQ (styles[i].number, i + 1);
    }

    EXPECT_EQ (getBuiltInStyleName (5), "Style 05");
    EXPECT_EQ (getBuiltInStyleName (32), "Style 32");
}

TEST (BuiltInStyles, PlistLayoutOfAWatercolorStyle)
{
    int count = 0;
    const BuiltInStyle* styles = getBuiltInStyles (StyleEffect::watercolor, count);
    const juce::String text = createBuiltInStylePlist (StyleEffect::watercolor, styles[3]);   // Style 04

    // The closing newline is checked on the raw text, before trimEnd removes it for the line list.
    EXPECT_TRUE (text.endsWith ("</dict>\n</plist>\n"));
    const juce::StringArray lines = juce::StringArray::fromLines (text.trimEnd());
    EXPECT_EQ (lines[0], "<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    EXPECT_TRUE (lines[1].startsWith ("<!DOCTYPE plist PUBLIC "));
    EXPECT_EQ (lines[2], "<plist version=\"1.0\">");
    EXPECT_EQ (lines[3], "<dict>");
    EXPECT_EQ (lines[4], "\t<key>bloomFile</key>");
    EXPECT_EQ (lines[5], "\t<string>bloom-38.jpg</string>");
    EXPECT_TRUE (lines.contains ("\t<integer>3</integer>"));     // textureStyle
    EXPECT_TRUE (lines.contains ("\t<real>0.0</real>"));         // washHueShift 0
    EXPECT_EQ (lines[lines.size() - 2], "</dict>");
    EXPECT_EQ (lines[lines.size() - 1], "</plist>");

    const juce::String style07 = createBuiltInStylePlist (StyleEffect::watercolor, styles[6]);
    // Searching across the line break ties the value to its key. A whole 1 is written as 1,
    // whereas the zero above is written as 0.0.
    EXPECT_TRUE (style07.contains ("\t<key>paintAreaSize</key>\n\t<real>1</real>\n"));
}

TEST (BuiltInStyles, EveryStyleParsesWithSortedTypedKeys)
{
    const juce::StringArray watercolorKeys { "bloomFile", "bloomStrength", "bloomStyle", "paintAreaSize", "saturation",
                                             "textureStyle", "washFile", "washHueShift", "washStrength",
                                             "wetEdgeDetail", "wetEdgeStrength" };
    juce::StringArray twoToneKeys { "bloomFile", "bloomStrength", "bloomStyle",
                                    "color1.alpha", "color1.blue", "color1.green", "color1.red",
                                    "color2.alpha", "color2.blue", "color2.green", "color2.red" };
    // From paintAreaSize on, both effects share their keys. The colour keys sort between
    // bloomStyle and paintAreaSize, so appending entries 3 to 10 keeps the order and gives 11 + 8
    // = 19 keys.
    for (int k = 3; k < watercolorKeys.size(); ++k)
        twoToneKeys.add (watercolorKeys[k]);
    const std::map<juce::String, juce::String> types { { "bloomFile", "string" }, { "washFile", "string" },
                                                       { "textureStyle", "integer" }, { "bloomStyle", "integer" } };

    for (auto effect : { StyleEffect::watercolor, StyleEffect::twoTone })
    {
        int count = 0;
        const BuiltInStyle* styles = getBuiltInStyles (effect, count);
        const auto& keys = effect == StyleEffect::twoTone ? twoToneKeys : watercolorKeys;

        for (int i = 0; i < count; ++i)
        {
            const auto pairs = parseStyle (createBuiltInStylePlist (effect, styles[i]));
            // Also catches text that fails to parse, since parseStyle then returns no pairs. The
            // loop below indexes pairs by key position and relies on equal sizes.
            ASSERT_EQ (static_cast<int> (pairs.size()), keys.size()) << i;

            for (int k = 0; k < keys.size(); ++k)
            {
                const auto& [key, tag, value] = pairs[static_cast<std::size_t> (k)];
                ASSERT_EQ (key, keys[k]);
                const auto known = types.find (key);
                // The map is asked first, then the prefix, and the rest must be real: textureStyle
                // is an integer by the map, color1.red by its prefix, and saturation matches
                // neither.
                const juce::String expectedTag = known != types.end() ? known->second
                                               : key.startsWith ("color") ? juce::String ("integer") : juce::String ("real");
                EXPECT_EQ (tag, expectedTag) << key;

                if (expectedTag == "real")
                {
                    EXPECT_TRUE (value.getDoubleValue() >= 0.0 && value.getDoubleValue() <= 1.0) << key << " " << value;
                }
                if (key.endsWith (".alpha"))
                {
                    EXPECT_EQ (value, "255");
                }
            }
        }
    }
}

TEST (BuiltInStyles, InstallWritesEveryFileAndKeepsOthers)
{
    TestFiles::ScratchFolder scratch;
    const juce::File folder = scratch.getChildFile ("EffectPresets").getChildFile ("Morvane");

    // Style 03 has no thumbnail here, so 32 .pre + 31 .jpg.
    EXPECT_EQ (installBuiltInStyles (StyleEffect::watercolor, folder, fakeThumbnail), 63);
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 63);

    // A foreign name and an installed name are both altered before the second install, which must
    // leave the first alone and restore the second.
    const juce::File mine = folder.getChildFile ("My own.pre");
    ASSERT_TRUE (mine.replaceWithText ("mine"));
    ASSERT_TRUE (folder.getChildFile ("Style 05.pre").replaceWithText ("changed"));

    const juce::File twoTone = scratch.getChildFile ("EffectPresets").getChildFile ("Two Tone");
    EXPECT_EQ (installBuiltInStyles (StyleEffect::twoTone, twoTone, nullptr), 28);
    // Reports 63 again, so files that already exist are rewritten and counted, not skipped.
    EXPECT_EQ (installBuiltInStyles (StyleEffect::watercolor, folder, fakeThumbnail), 63);

    EXPECT_EQ (mine.loadFileAsString(), "mine");
    EXPECT_TRUE (folder.getChildFile ("Style 05.pre").loadFileAsString().startsWith ("<?xml"));
    EXPECT_TRUE (folder.getChildFile ("Style 01.jpg").existsAsFile());
    EXPECT_FALSE (folder.getChildFile ("Style 03.jpg").existsAsFile());
    EXPECT_EQ (twoTone.getNumberOfChildFiles (juce::File::findFiles), 28);
}

TEST (BuiltInStyles, FileNamesAreReducedAndFailuresReported)
{
    TestFiles::ScratchFolder scratch;
    // The parent step in the name must be cut off, so that the file lands inside the given folder.
    EXPECT_TRUE (installBuiltInPresetFile (scratch.get(), "../escape.pre", "x", 1));
    EXPECT_TRUE (scratch.getChildFile ("escape.pre").existsAsFile());
    EXPECT_FALSE (scratch.get().getParentDirectory().getChildFile ("escape.pre").existsAsFile());
    // Zero bytes from a null pointer still make a file and count as success.
    EXPECT_TRUE (installBuiltInPresetFile (scratch.get(), "empty.pre", nullptr, 0));
    EXPECT_EQ (scratch.getChildFile ("empty.pre").getSize(), 0);

    // A plain file where the folder should be: nothing can be written.
    const juce::File blocker = scratch.getChildFile ("blocker");
    ASSERT_TRUE (blocker.replaceWithText ("x"));
    EXPECT_FALSE (installBuiltInPresetFile (blocker, "Style 01.pre", "x", 1));
}
