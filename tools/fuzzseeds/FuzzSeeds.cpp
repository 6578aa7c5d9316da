// Writes a few valid and near-valid inputs for every reader's fuzz target:
//     morvane_fuzzseeds <folder>           (normally fuzz/corpus in the source tree)
//     morvane_fuzzseeds --large <folder>   (the few seeds too large to commit; scripts/fuzz.sh
//                                           writes them into its build folder and replays them)
// Each target gets <folder>/<target>/<seed>. The small files are committed.
#include "imaging/stored/ImageCacheFile.h"
#include "imaging/stored/ImagePropertyPayload.h"
#include "imaging/stored/KwPropertySet.h"
#include "imaging/stored/MemoryBlockText.h"
#include "imaging/stored/ZlibStreams.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace
{
    bool writeSeed (const juce::File& root, const char* target, const char* name, const void* data, size_t size)
    {
        const auto folder = root.getChildFile (target);
        return folder.createDirectory() && folder.getChildFile (name).replaceWithData (data, size);
    }

    bool writeSeed (const juce::File& root, const char* target, const char* name, const juce::MemoryBlock& block)
    {
        return writeSeed (root, target, name, block.getData(), block.getSize());
    }

    juce::MemoryBlock zlib (const juce::MemoryBlock& data)
    {
        ZlibDeflater deflater (9);
        deflater.write (data.getData(), data.getSize());
        deflater.finish();
        return deflater.getOutput().getMemoryBlock();
    }

    juce::MemoryBlock bytes (std::initializer_list<int> values)
    {
        juce::MemoryBlock block;
        for (int v : values)
            block.append (&v, 1);  // little-endian: the low byte
        return block;
    }

    juce::MemoryBlock text (const juce::String& s)
    {
        return juce::MemoryBlock (s.toRawUTF8(), s.getNumBytesAsUTF8());
    }

    /** A plist with 300,000 distinct keys, and one nested 100,000 elements deep. */
    bool writeLargeSeeds (const juce::File& root)
    {
        juce::MemoryOutputStream keys;
        keys << "<plist><dict>";

        for (int i = 0; i < 300000; ++i)
            keys << "<k>" << juce::String::toHexString (i) << "</k><v/>";

        keys << "</dict></plist>";

        const auto deep = juce::String::repeatedString ("<a>", 100000) + juce::String::repeatedString ("</a>", 100000);

        bool ok = true;

        for (const char* target : { "fuzz_propertyset_plist", "fuzz_layer_stack" })
        {
            ok &= writeSeed (root, target, "keys_300000.xml", keys.getData(), keys.getDataSize());
            ok &= writeSeed (root, target, "deep_100000.xml", text (deep));
        }

        return ok;
    }

    /** A GIF of one image, its LZW data written "uncompressed": literal codes only, with a
        clear code before the dictionary would widen the codes.
        @param indices  width x height palette indices below 4 (code size 2)
        @param flags    the image descriptor's flags (0x40: interlaced)
        @param transparent  a transparent index, or -1 for no graphic control extension
    */
    juce::MemoryBlock gif (int width, int height, const std::vector<int>& indices, int flags, int transparent)
    {
        juce::MemoryOutputStream out;
        out << "GIF89a";
        out.writeShort ((short) width);
        out.writeShort ((short) height);
        const std::uint8_t screen[] { 0x81, 0, 0, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255 };   // black, red, green, blue
        out.write (screen, sizeof (screen));

        if (transparent >= 0)
        {
            const std::uint8_t control[] { '!', 0xf9, 4, 1, 0, 0, (std::uint8_t) transparent, 0 };
            out.write (control, sizeof (control));
        }

        out << ",";
        out.writeShort (0);
        out.writeShort (0);
        out.writeShort ((short) width);
        out.writeShort ((short) height);
        out.writeByte ((char) flags);
        out.writeByte (2);

        juce::MemoryBlock data;
        std::uint32_t bits = 0;
        int bitCount = 0;
        const auto emit = [&] (int code)
        {
            bits |= (std::uint32_t) code << bitCount;
            for (bitCount += 3; bitCount >= 8; bitCount -= 8, bits >>= 8)
                data.append (&bits, 1);
        };

        for (size_t i = 0; i < indices.size(); ++i)
        {
            if (i % 2 == 0)
                emit (4);   // clear: after a third literal the codes would widen
            emit (indices[i]);
        }

        emit (5);
        if (bitCount > 0)
            data.append (&bits, 1);

        for (size_t i = 0; i < data.getSize(); i += 255)
        {
            const auto n = juce::jmin ((size_t) 255, data.getSize() - i);
            out.writeByte ((char) n);
            out.write (static_cast<const char*> (data.getData()) + i, n);
        }

        out.writeByte (0);
        out << ";";
        return out.getMemoryBlock();
    }

    /** A folded picture whose few payload bytes claim the largest storable size. */
    juce::MemoryBlock claimedPictureText (const juce::MemoryBlock& payload)
    {
        const auto compressed = zlib (payload);
        return text (MemoryBlockText::encode (compressed.getData(), compressed.getSize()));
    }
}

int main (int argc, char** argv)
{
    const bool large = argc == 3 && juce::String (argv[1]) == "--large";

    if (argc != 2 && ! large)
    {
        std::fprintf (stderr, "usage: morvane_fuzzseeds [--large] <corpus folder>\n");
        return 2;
    }

    const juce::File root (juce::File::getCurrentWorkingDirectory().getChildFile (argv[argc - 1]));

    if (large)
        return writeLargeSeeds (root) ? 0 : 1;

    bool ok = true;

    KwRef<KwImageRgbaBytes> picture (KwImageRgbaBytes::create (2, 1));
    picture->setPixel (PixelColour::pack (255, 1, 2, 3), 0, 0);
    picture->setPixel (PixelColour::pack (128, 200, 100, 50), 1, 0);
    KwRef<KwImageAlphaByte> mask (KwImageAlphaByte::create (1, 2));
    mask->getData()[1] = 77;

    KwPropertySet set;
    set.setIntValue ("a", 1);
    set.setFloatValue ("f", 0.25f);
    set.setStringValue ("s", "x & y");
    set.addImage (picture.get(), "p");
    set.addAlphaImage (mask.get(), "m");

    // Plist XML.
    const auto plist = set.createPlistXml()->toString();
    ok &= writeSeed (root, "fuzz_propertyset_plist", "with_pictures.xml", text (plist));
    ok &= writeSeed (root, "fuzz_propertyset_plist", "typed.xml",
                     text ("<plist><dict><key>a</key><integer>1</integer><key>b</key></dict></plist>"));

    // Binary pairs.
    juce::MemoryOutputStream pairs;
    set.writeBinaryPairs (pairs);
    ok &= writeSeed (root, "fuzz_propertyset_binary", "pairs.bin", pairs.getMemoryBlock());
    ok &= writeSeed (root, "fuzz_propertyset_binary", "empty_key.bin", bytes ({ 2, 0, 0, 0, 0, 'v', 0, 'k', 0, 'w', 0 }));

    // Picture text values: even first byte = stored text, odd = inflated payload.
    KwPropertySet imageSet;
    picture->writeToPropertySet (imageSet, "K", false);
    auto storedText = bytes ({ 0 });
    storedText.append (imageSet.getValue ("K_data").toRawUTF8(), imageSet.getValue ("K_data").getNumBytesAsUTF8());
    ok &= writeSeed (root, "fuzz_image_payload", "text.txt", storedText);
    ok &= writeSeed (root, "fuzz_image_payload", "payload.bin", bytes ({ 1, 0, 1, 0, 1, 0, 255, 1, 2, 3 }));
    ok &= writeSeed (root, "fuzz_image_payload", "payload_flag.bin", bytes ({ 1, 1, 2, 0, 1, 0, 3, 2, 1, 255, 9, 8, 7, 6 }));
    // Five payload bytes claiming 32767 x 8192 pixels, swapped: once a whole picture allocated.
    const auto claim = bytes ({ 1, 0xff, 0x7f, 0x00, 0x20 });
    ok &= writeSeed (root, "fuzz_image_payload", "claim_32767x8192.bin", bytes ({ 1, 1, 0xff, 0x7f, 0x00, 0x20 }));

    // A preset of eight folded pictures, each claiming that size.
    {
        juce::MemoryOutputStream preset;
        preset << "<plist><dict><key>propertyImageCount</key><string>8</string>";
        const auto claimText = claimedPictureText (claim);

        for (int i = 0; i < 8; ++i)
        {
            preset << "<key>propertyImage" << i << "_data</key><string>";
            preset.write (claimText.getData(), claimText.getSize());
            preset << "</string><key>propertyPath" << i << "</key><string>p" << i << "</string>";
        }

        preset << "</dict></plist>";
        ok &= writeSeed (root, "fuzz_propertyset_plist", "eight_claimed_pictures.xml", preset.getData(), preset.getDataSize());
        ok &= writeSeed (root, "fuzz_layer_stack", "eight_claimed_pictures.xml", preset.getData(), preset.getDataSize());
    }

    // Cache file and legacy blocks share the inflated layout.
    const auto cache = bytes ({ 2, 0, 1, 0, 255, 1, 2, 3, 128, 200, 100, 50 });
    ok &= writeSeed (root, "fuzz_image_cache", "2x1.tmp", cache);
    ok &= writeSeed (root, "fuzz_image_cache", "sizes_only.tmp", bytes ({ 3, 0, 2, 0 }));

    const auto compressed = zlib (cache);
    auto tagged = bytes ({ 'I', 'M', 'A', 'G', (int) compressed.getSize(), 0, 0, 0 });
    tagged.append (compressed.getData(), compressed.getSize());
    ok &= writeSeed (root, "fuzz_legacy_block", "tagged.bin", tagged);
    ok &= writeSeed (root, "fuzz_legacy_block", "bare.bin", compressed);

    // Project containers: "VER3" (offsets, pairs, no thumbnail) and "VER2" (pairs only).
    KwPropertySet project;
    project.setIntValue ("LayerCount", 0);
    picture->writeToPropertySet (project, "ORIG_IMAGE", false);
    project.setStringValue ("doc_WidthDPI", "300");
    project.setStringValue ("doc_HeightDPI", "72");
    juce::MemoryOutputStream projectPairs;
    project.writeBinaryPairs (projectPairs);
    auto ver3 = bytes ({ 'V', 'E', 'R', '3', 0, 0, 0, 0, 0, 0, 0, 0 });
    const auto payloadEnd = (std::uint32_t) (12 + projectPairs.getDataSize());
    std::memcpy (static_cast<char*> (ver3.getData()) + 4, &payloadEnd, 4);
    ver3.append (projectPairs.getData(), projectPairs.getDataSize());
    ok &= writeSeed (root, "fuzz_project_file", "ver3.mvd", ver3);
    auto ver2 = bytes ({ 'V', 'E', 'R', '2' });
    ver2.append (projectPairs.getData(), projectPairs.getDataSize());
    ok &= writeSeed (root, "fuzz_project_file", "ver2.mvd", ver2);

    // GIF: plain, interlaced with a transparent index, and one claiming 16384 x 16384.
    std::vector<int> indices;
    for (int i = 0; i < 5 * 4; ++i)
        indices.push_back ((i * 7 + i / 5) % 4);
    ok &= writeSeed (root, "fuzz_gif_reader", "5x4.gif", gif (5, 4, indices, 0, -1));
    ok &= writeSeed (root, "fuzz_gif_reader", "5x4_interlaced_transparent.gif", gif (5, 4, indices, 0x40, 1));
    ok &= writeSeed (root, "fuzz_gif_reader", "regression-claims-16384x16384.gif",
                     bytes ({ 'G', 'I', 'F', '8', '9', 'a', 0, 0x40, 0, 0x40, 0x80, 0, 0, 0, 0, 0, 0xff, 0xff, 0xff,
                              ',', 0, 0, 0, 0, 0, 0x40, 0, 0x40, 0, 1, 2, 0x4c, 0x01, 0, ';' }));

    if (! ok)
        std::fprintf (stderr, "could not write every seed under %s\n", root.getFullPathName().toRawUTF8());

    return ok ? 0 : 1;
}
