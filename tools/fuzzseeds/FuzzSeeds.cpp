// Writes a few valid and near-valid inputs for every reader's fuzz target:
//     morvane_fuzzseeds <folder>   (normally fuzz/corpus in the source tree)
// Each target gets <folder>/<target>/<seed>. The files are tiny and committed.
#include "imaging/stored/ImageCacheFile.h"
#include "imaging/stored/ImagePropertyPayload.h"
#include "imaging/stored/KwPropertySet.h"
#include "imaging/stored/MemoryBlockText.h"
#include "imaging/stored/ZlibStreams.h"

#include <cstdio>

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
}

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: morvane_fuzzseeds <corpus folder>\n");
        return 2;
    }

    const juce::File root (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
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

    // Cache file and legacy blocks share the inflated layout.
    const auto cache = bytes ({ 2, 0, 1, 0, 255, 1, 2, 3, 128, 200, 100, 50 });
    ok &= writeSeed (root, "fuzz_image_cache", "2x1.tmp", cache);
    ok &= writeSeed (root, "fuzz_image_cache", "sizes_only.tmp", bytes ({ 3, 0, 2, 0 }));

    const auto compressed = zlib (cache);
    auto tagged = bytes ({ 'I', 'M', 'A', 'G', (int) compressed.getSize(), 0, 0, 0 });
    tagged.append (compressed.getData(), compressed.getSize());
    ok &= writeSeed (root, "fuzz_legacy_block", "tagged.bin", tagged);
    ok &= writeSeed (root, "fuzz_legacy_block", "bare.bin", compressed);

    if (! ok)
        std::fprintf (stderr, "could not write every seed under %s\n", root.getFullPathName().toRawUTF8());

    return ok ? 0 : 1;
}
