/*
 * Builds presets, projects and settings in memory, with pictures of zeros that fold to little text
 * but unfold to their full size. A picture is deflated and encoded once, repeated under numbered
 * keys and wrapped in a plist, which is either the whole preset or one string inside a project's
 * property set. The settings document is built separately and holds no pictures.
 */
#include "support/CraftedStoredFiles.h"

#include "imaging/stored/KwPropertySet.h"
#include "imaging/stored/MemoryBlockText.h"
#include "imaging/stored/ZlibStreams.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace CraftedStoredFiles
{
namespace
{
    /** A plist document of the pairs, folded pictures and all, as text. */
    juce::String plistText (const std::vector<std::pair<juce::String, juce::String>>& pairs)
    {
        juce::MemoryOutputStream text;
        text << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>\n";

        // Keys and values are written without escaping, so text holding & or < would not give
        // well-formed XML.
        for (const auto& [key, value] : pairs)
            text << "<key>" << key << "</key><string>" << value << "</string>\n";

        text << "</dict></plist>\n";
        return text.toString();
    }

    std::vector<std::pair<juce::String, juce::String>> foldedPictures (int count, int width, int height)
    {
        // The pictures are alike: one text serves them all.
        const auto text = zeroPictureText (width, height);
        // The count comes first and the keys number from zero: a count of 2 gives
        // propertyImage0_data and propertyImage1_data, each with its path.
        std::vector<std::pair<juce::String, juce::String>> pairs { { "propertyImageCount", juce::String (count) } };

        for (int i = 0; i < count; ++i)
        {
            pairs.emplace_back ("propertyImage" + juce::String (i) + "_data", text);
            pairs.emplace_back ("propertyPath" + juce::String (i), "picture" + juce::String (i));
        }

        return pairs;
    }

    void writeInt32 (juce::MemoryOutputStream& out, std::uint32_t value)
    {
        out.writeInt ((int) value);   // little-endian
    }
}

juce::String zeroPictureText (int width, int height, int bytesPerPixel)
{
    // Width and height take two bytes each, low byte first: 300 becomes 0x2c, 0x01. Only sizes up
    // to 65535 fit.
    const std::uint8_t header[5] = { 0,
                                     std::uint8_t (width & 0xff), std::uint8_t ((width >> 8) & 0xff),
                                     std::uint8_t (height & 0xff), std::uint8_t ((height >> 8) & 0xff) };
    ZlibDeflater deflater (9);
    deflater.write (header, sizeof (header));

    const std::vector<std::uint8_t> zeros (std::size_t (1) << 20, 0);
    // Widened before multiplying, since 50000 x 50000 x 4 is 10,000,000,000 and overflows 32 bits.
    auto left = (std::uint64_t) width * (std::uint64_t) height * (std::uint64_t) bytesPerPixel;

    while (left > 0)
    {
        // One block of zeros serves every piece, so the unfolded picture is never held whole:
        // 4,000,000 bytes go as three pieces of 1,048,576 and one of 854,272.
        const auto piece = (std::size_t) std::min<std::uint64_t> (left, zeros.size());
        deflater.write (zeros.data(), piece);
        left -= piece;
    }

    // The stream must be ended before its output is read, as deflate holds data back until then.
    deflater.finish();
    const auto& compressed = deflater.getOutput();
    return MemoryBlockText::encode (compressed.getData(), compressed.getDataSize());
}

juce::MemoryBlock plistPresetWithPictures (int count, int width, int height)
{
    std::vector<std::pair<juce::String, juce::String>> pairs {
        { "overallStrength", "0.5" }, { "colorDetail", "0.3" }, { "paperStyle", "2" } };

    for (auto& pair : foldedPictures (count, width, height))
        pairs.push_back (std::move (pair));

    const auto text = plistText (pairs);
    return juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8());
}

juce::MemoryBlock projectWithNestedPictures (int origWidth, int origHeight, int count, int width, int height)
{
    KwPropertySet payload;
    payload.setIntValue ("LayerCount", 1);
    payload.setStringValue ("ClassName1", "Watercolor");
    payload.setStringValue ("EffectDictionary1", plistText (foldedPictures (count, width, height)));
    payload.setStringValue ("ORIG_IMAGE_data", zeroPictureText (origWidth, origHeight));
    payload.setStringValue ("doc_WidthDPI", "72");
    payload.setStringValue ("doc_HeightDPI", "72");

    juce::MemoryOutputStream pairs;
    payload.writeBinaryPairs (pairs);

    // No thumbnail: it starts, empty, where the pairs end.
    juce::MemoryOutputStream file;
    file.write ("VER3", 4);
    // The 12 bytes are the tag and two integers ahead of the pairs: 100 bytes of pairs give 112,
    // also the file's length.
    writeInt32 (file, (std::uint32_t) (12 + pairs.getDataSize()));
    writeInt32 (file, 0);
    file.write (pairs.getData(), pairs.getDataSize());
    return file.getMemoryBlock();
}

juce::MemoryBlock settingsWithKeys (int count)
{
    juce::MemoryOutputStream text;
    text << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n";

    for (int i = 0; i < count; ++i)
        text << "  <VALUE name=\"key" << i << "\" val=\"" << (i * 7) << "\"/>\n";

    // With a count above 5 this repeats a key already written: key5 appears first as 35, then as
    // again.
    text << "  <VALUE name=\"key5\" val=\"again\"/>\n</PROPERTIES>\n";
    return text.getMemoryBlock();
}
}
