/*
 * Stores colour palettes as pairs of files and reads them back, with no state shared between the
 * functions. writePalette checks the name, prepares the folder, opens both temporaries, fills them
 * from createPaletteText and createThumbnail, and commits last. readPaletteFile goes the other way
 * and bounds the numbers it finds. In memory a colour is alpha, red, green, blue, while the file
 * lists red, green, blue, alpha, so both directions map the channels by key name.
 */
#include "dormant/panels/colour/ColorPaletteFiles.h"

#include "imaging/formats/JpegFormat.h"
#include "imaging/formats/JuceImageConversion.h"
#include "imaging/pixels/KwImageRgbaBytes.h"
#include "imaging/pixels/PaletteOps.h"
#include "imaging/stored/KwPropertySet.h"
#include "platform/AppFolders.h"
#include "platform/AtomicFileWriter.h"
#include "platform/FolderListing.h"
#include "platform/NativePath.h"

namespace ColorPaletteFiles
{
juce::File getPaletteFolder (const juce::String& applicationName)
{
    // A rejected name stays an empty File here, so no "ColorPalettes" path is built on top of it.
    const auto application = NativePath::child (AppFolders::getUserDataFolder(), applicationName);
    return application == juce::File() ? juce::File() : application.getChildFile ("ColorPalettes");
}

juce::Array<juce::File> listPaletteFiles (const juce::File& folder)
{
    return FolderListing::list (folder, juce::File::findFiles, "*.mvl");
}

juce::File thumbnailFor (const juce::File& paletteFile)
{
    // Only the name's own ending changes: ".mvl" elsewhere in the path (a folder "a.mvl.d")
    // must never lead to a thumbnail in another folder.
    return paletteFile.hasFileExtension ("mvl") ? NativePath::withFileExtension (paletteFile, ".jpg") : juce::File();
}

std::vector<ColorWord> readPaletteFile (const juce::File& paletteFile)
{
    KwPropertySet properties;
    // The caller gets the same empty vector for a file that fails to load as for one with a count
    // of 0 or less.
    if (! properties.loadFromPlistFile (paletteFile))
        return {};

    // Capped before anything is reserved: a total of 5000 reads 1024 colours. The check for 0 or
    // less must stay ahead of reserve, where a negative count would turn into a huge size_t.
    const int count = juce::jmin (properties.getIntValue ("totalColors", defaultColorCount), maxColors);
    std::vector<ColorWord> colours;
    if (count <= 0)
        return colours;

    colours.reserve ((size_t) count);
    for (int i = 0; i < count; ++i)
    {
        const juce::String index (i);
        const auto channel = [&properties, &index] (const char* word)
        {
            // Only the low byte is kept, so 300 reads as 44 and -1 as 255.
            return (std::uint8_t) (properties.getIntValue (word + index, 255) & 0xff);
        };
        colours.push_back ({ channel ("ColorAlpha"), channel ("ColorRed"), channel ("ColorGreen"), channel ("ColorBlue") });
    }
    return colours;
}

juce::String createPaletteText (const std::vector<ColorWord>& colours)
{
    // Keys in file order: the count, then the four channels of each colour.
    juce::StringPairArray pairs;
    // One opaque red colour gives totalColors 1, ColorRed0 255, ColorGreen0 0, ColorBlue0 0 and
    // ColorAlpha0 255.
    pairs.set ("totalColors", juce::String ((int) colours.size()));
    for (size_t i = 0; i < colours.size(); ++i)
    {
        const juce::String index ((int) i);
        pairs.set ("ColorRed" + index, juce::String (colours[i][1]));
        pairs.set ("ColorGreen" + index, juce::String (colours[i][2]));
        pairs.set ("ColorBlue" + index, juce::String (colours[i][3]));
        pairs.set ("ColorAlpha" + index, juce::String (colours[i][0]));
    }

    juce::XmlElement plist ("plist");
    auto* dict = plist.createNewChildElement ("dict");
    for (int i = 0; i < pairs.size(); ++i)
    {
        dict->createNewChildElement ("key")->addTextElement (pairs.getAllKeys()[i]);
        dict->createNewChildElement ("string")->addTextElement (pairs.getAllValues()[i]);
    }

    juce::XmlElement::TextFormat format;
    format.dtd = {};
    format.customEncoding = "UTF-8";
    return plist.toString (format);
}

juce::Image createThumbnail (const std::vector<ColorWord>& colours)
{
    std::vector<std::uint32_t> packed;
    packed.reserve (colours.size());
    // Alpha goes in the lowest byte: the bytes 255, 16, 32, 48 become 0x302010ff.
    for (const auto& c : colours)
        packed.push_back ((std::uint32_t) c[0] | ((std::uint32_t) c[1] << 8) | ((std::uint32_t) c[2] << 16)
                          | ((std::uint32_t) c[3] << 24));

    KwImageRgbaBytes picture (thumbnailSize, thumbnailSize);
    fillWithColourGrid (picture, std::move (packed));
    return toSoftwareImage (picture, false);
}

juce::Result writePalette (const juce::File& folder, const juce::String& name, const std::vector<ColorWord>& colours)
{
    if (! isValidPaletteName (name))
        return juce::Result::fail ("\"" + name + "\" is not a palette name");

    if (! NativePath::createFolder (folder))
        return juce::Result::fail ("The palette folder \"" + folder.getFullPathName() + "\" could not be created");

    const auto paletteFile = NativePath::child (folder, name + ".mvl");
    const auto thumbnailFile = NativePath::child (folder, name + ".jpg");

    // Both files are complete in their temporaries before either replaces anything.
    AtomicFileWriter paletteWriter (paletteFile), thumbnailWriter (thumbnailFile);
    for (auto* writer : { &paletteWriter, &thumbnailWriter })
    {
        const auto opened = writer->open();
        if (opened.failed())
            return opened;
    }

    const auto text = createPaletteText (colours);
    // text stays in a variable because toRawUTF8 points into it; the byte count leaves out the
    // terminating zero.
    if (! paletteWriter.getStream()->write (text.toRawUTF8(), text.getNumBytesAsUTF8()))
        return juce::Result::fail ("The palette \"" + paletteFile.getFullPathName() + "\" could not be written");

    JPEGImageFormat jpeg;
    jpeg.setQuality (0.8f);
    if (! jpeg.writeImageToStream (createThumbnail (colours), *thumbnailWriter.getStream()))
        return juce::Result::fail ("The thumbnail \"" + thumbnailFile.getFullPathName() + "\" could not be written");

    // The thumbnail is put in place before the palette file, so a new palette is listed only once
    // its picture exists.
    const auto thumbnailDone = thumbnailWriter.commit();
    if (thumbnailDone.failed())
        return thumbnailDone;
    return paletteWriter.commit();
}

bool deletePalette (const juce::File& paletteFile)
{
    // The palette file goes first: if it can't be removed, the thumbnail stays with it. For a file
    // without the .mvl extension thumbnailFor returns an empty File, and removing the one file
    // counts as success.
    if (NativePath::isFolder (paletteFile) || ! NativePath::removeFile (paletteFile))
        return false;
    const auto thumbnail = thumbnailFor (paletteFile);
    return thumbnail == juce::File() || (! NativePath::isFolder (thumbnail) && NativePath::removeFile (thumbnail));
}

bool isValidPaletteName (const juce::String& name)
{
    // Dots and slashes are not in the list, so "..", "a/b" and "x.mvl" are refused, as are
    // accented letters.
    return name.isNotEmpty()
        && name.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_- ");
}
}
