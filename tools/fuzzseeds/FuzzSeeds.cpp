// Writes a few valid and near-valid inputs for every reader's fuzz target:
//     morvane_fuzzseeds <folder>           (normally fuzz/corpus in the source tree)
//     morvane_fuzzseeds --large <folder>   (the few seeds too large to commit; scripts/fuzz.sh
//                                           writes them into its build folder and replays them)
// Each target gets <folder>/<target>/<seed>. The small files are committed.
#include "dormant/items/KwCreaseData.h"
#include "dormant/items/KwHandTintStroke.h"
#include "dormant/items/KwLight.h"
#include "dormant/items/KwPlacement.h"
#include "dormant/items/KwSegment.h"
#include "dormant/items/KwShading.h"
#include "imaging/brushes/KwStroke.h"
#include "imaging/brushes/PointListBlob.h"
#include "imaging/stored/ImageCacheFile.h"
#include "imaging/stored/ImagePropertyPayload.h"
#include "imaging/stored/KwPropertySet.h"
#include "imaging/stored/MemoryBlockText.h"
#include "imaging/stored/ZlibStreams.h"
#include "platform/AtomicFileWriter.h"
#include "platform/NativePath.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
    // Creates the target's folder first; if that fails, && skips the write and the result is
    // false. The data is only borrowed, so it has to live until the call returns.
    bool writeSeed (const juce::File& root, const char* target, const char* name, const void* data, size_t size)
    {
        const auto folder = NativePath::child (root, target);
        return NativePath::createFolder (folder)
            && AtomicFileWriter::write (NativePath::child (folder, name),
                                        [data, size] (juce::OutputStream& out) { return out.write (data, size); }).wasOk();
    }

    bool writeSeed (const juce::File& root, const char* target, const char* name, const juce::MemoryBlock& block)
    {
        return writeSeed (root, target, name, block.getData(), block.getSize());
    }

    juce::MemoryBlock zlib (const juce::MemoryBlock& data)
    {
        // finish has to come before the output is read, because deflate may hold back data and the
        // zlib checksum until the stream is closed.
        ZlibDeflater deflater (9);
        deflater.write (data.getData(), data.getSize());
        deflater.finish();
        return deflater.getOutput().getMemoryBlock();
    }

    // Takes ints so that character literals and values above 127 can stand in one list without
    // narrowing errors. Only the low byte of each value is kept, so a larger one is cut: 256
    // becomes 0.
    juce::MemoryBlock bytes (std::initializer_list<int> values)
    {
        juce::MemoryBlock block;
        for (int v : values)
            block.append (&v, 1);  // little-endian: the low byte
        return block;
    }

    juce::MemoryBlock text (const juce::String& s)
    {
        // The byte count leaves out the terminating zero, so the seed holds exactly the characters
        // of the text.
        return juce::MemoryBlock (s.toRawUTF8(), s.getNumBytesAsUTF8());
    }

    /** A plist with 300,000 distinct keys, and one nested 100,000 elements deep. */
    bool writeLargeSeeds (const juce::File& root)
    {
        juce::MemoryOutputStream keys;
        keys << "<plist><dict>";

        // The hexadecimal counter makes each key distinct with little text: 255 becomes ff, and
        // the last one, 299999, becomes 493df.
        for (int i = 0; i < 300000; ++i)
            keys << "<k>" << juce::String::toHexString (i) << "</k><v/>";

        keys << "</dict></plist>";

        // 100,000 opening tags of 3 bytes and as many closing tags of 4 bytes make a well-formed
        // text of 700,000 bytes.
        const auto deep = juce::String::repeatedString ("<a>", 100000) + juce::String::repeatedString ("</a>", 100000);

        bool ok = true;

        // Both targets get the same two files, each in its own folder.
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
        // The caller must pass exactly width x height indices, as the count is not checked here.
        // The writeShort calls store the low byte first, as GIF requires.
        juce::MemoryOutputStream out;
        out << "GIF89a";
        out.writeShort ((short) width);
        out.writeShort ((short) height);
        // 0x81 announces a global colour table of 4 entries, followed by background index 0 and
        // aspect 0. The 12 bytes after that are the colours, so a palette of another size needs
        // another flag value.
        const std::uint8_t screen[] { 0x81, 0, 0, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255 };   // black, red, green, blue
        out.write (screen, sizeof (screen));

        if (transparent >= 0)
        {
            // A graphic control extension: 4 bytes of content, of which the first sets the
            // transparency flag, the next two are a zero delay and the last is the index. It has
            // to stand before the image descriptor it applies to.
            const std::uint8_t control[] { '!', 0xf9, 4, 1, 0, 0, (std::uint8_t) transparent, 0 };
            out.write (control, sizeof (control));
        }

        out << ",";
        out.writeShort (0);
        out.writeShort (0);
        out.writeShort ((short) width);
        out.writeShort ((short) height);
        out.writeByte ((char) flags);
        // The LZW minimum code size. With 2, the literals are 0 to 3, clear is 4, end is 5, and
        // codes start 3 bits wide.
        out.writeByte (2);

        juce::MemoryBlock data;
        std::uint32_t bits = 0;
        int bitCount = 0;
        // Packs 3-bit codes from the low bit up and moves out each full byte. Clear 4, then
        // indices 0 and 3, give 4 + (0 << 3) + (3 << 6) = 196, so the first byte is 0xc4 and one
        // bit is carried over. Appending from the address of bits takes its low byte on a
        // little-endian machine.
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
        // The bits left after the end code go out as one last byte, padded with zeros at the top.
        // Twenty indices make 10 clears, 20 literals and the end code: 31 codes, 93 bits, 12
        // bytes.
        if (bitCount > 0)
            data.append (&bits, 1);

        // The length of a sub-block is a single byte, so the data is cut into pieces of at most
        // 255.
        for (size_t i = 0; i < data.getSize(); i += 255)
        {
            const auto n = juce::jmin ((size_t) 255, data.getSize() - i);
            out.writeByte ((char) n);
            out.write (static_cast<const char*> (data.getData()) + i, n);
        }

        // A sub-block of length zero ends the image data, and the semicolon is the GIF trailer.
        out.writeByte (0);
        out << ";";
        return out.getMemoryBlock();
    }

    /** One seed of fuzz_dormant_items: the reader byte, then the bytes. */
    bool writeItemSeed (const juce::File& root, const char* name, int reader, const void* data, size_t size)
    {
        auto block = bytes ({ reader });
        block.append (data, size);
        return writeSeed (root, "fuzz_dormant_items", name, block);
    }

    /** The text a data item stored under "item", as the seed of its reader. */
    template <class Save>
    bool writeStoredItemSeed (const juce::File& root, const char* name, int reader, Save&& save)
    {
        // The callback must save under the name item, because only that value is read back and
        // written as the seed.
        KwPropertySet parent;
        save (parent);
        const auto stored = parent.getValue ("item");
        return writeItemSeed (root, name, reader, stored.toRawUTF8(), stored.getNumBytesAsUTF8());
    }

    /** Round-trip outputs of every data item with values other than the defaults. */
    bool writeDormantItemSeeds (const juce::File& root)
    {
        // The first point sets all six fields, the other two only their position, so the saved
        // list mixes given and default values.
        std::vector<KwStrokePoint> points { { 1.5f, 2.5f, 0.5f, 0, 0, 1 }, { 40, 30 }, { 80, 10 } };
        KwHandTintStroke tint (points, PixelColour::pack (200, 10, 20, 30));
        tint.diameter = 24.0f;
        tint.opacity = 0.5f;
        tint.strokeStyle = 1;
        tint.colorMaskColors = { PixelColour::pack (255, 1, 2, 3), PixelColour::pack (9, 8, 7, 6) };
        tint.hueVariance = 0.25f;
        tint.brushDiameters = { 20, 24, 28 };
        // A view of the tint as its base class, used below to save a plain stroke without building
        // a second object.
        const KwStroke& stroke = tint;

        KwCreaseData crease;
        crease.mCreaseType = 1;
        crease.mDepth = 0.5f;
        crease.mWidth = 3.0f;
        crease.mWayup = 1;
        crease.mFrequency = 40.0f;
        crease.mSeed = 7;
        crease.mUneven = 0.25f;
        crease.mBumps = 0.125f;

        KwLight light (0.125f, 0.75f, PixelColour::pack (200, 255, 240, 220));
        light.lightType = 1;
        light.selected = true;

        KwShading shading;
        shading.ambientLight = PixelColour::pack (255, 30, 30, 40);
        shading.caustic = 0.5f;
        // A copy goes in, because the same light is also saved on its own below. The default light
        // after it makes the list hold two different entries.
        shading.addLight (std::make_unique<KwLight> (light));
        shading.addLight (std::make_unique<KwLight>());

        KwPlacement placement ({ 700, 400 }, { 300, 200 }, 0.3);
        placement.isSelected = true;

        bool ok = true;
        // The qualified call runs KwStroke's own saveToSet even if the tint overrides it, so one
        // object yields both the plain stroke seed and the hand tint seed.
        ok &= writeStoredItemSeed (root, "stroke.xml", 0, [&] (KwPropertySet& p) { stroke.KwStroke::saveToSet (p, "item"); });
        ok &= writeStoredItemSeed (root, "hand_tint.xml", 1, [&] (KwPropertySet& p) { tint.saveToSet (p, "item"); });
        ok &= writeStoredItemSeed (root, "segment.xml", 2, [] (KwPropertySet& p) { KwSegment ({ 1, 2 }, { 30, 40 }).saveToSet (p, "item"); });
        ok &= writeStoredItemSeed (root, "crease.xml", 3, [&] (KwPropertySet& p) { crease.saveToSet (p, "item"); });
        ok &= writeStoredItemSeed (root, "light.xml", 4, [&] (KwPropertySet& p) { light.saveToSet (p, "item"); });
        ok &= writeStoredItemSeed (root, "shading.xml", 5, [&] (KwPropertySet& p) { shading.saveToSet (p, "item"); });
        ok &= writeStoredItemSeed (root, "placement_canvas.xml", 6, [&] (KwPropertySet& p) { placement.saveToSet (p, "item", { 1501, 1001 }, 1); });
        // Same object and canvas size as the seed before; only the last argument and the reader
        // byte differ.
        ok &= writeStoredItemSeed (root, "placement_pixels.xml", 16, [&] (KwPropertySet& p) { placement.saveToSet (p, "item", { 1501, 1001 }, 0); });

        // Blobs as bytes: the tagged point list, the untagged one and the diameters.
        juce::MemoryBlock tagged, untagged, diameters;
        // The writers return text, while these seeds hold raw bytes, so the text is decoded back
        // first.
        MemoryBlockText::decode (writePointList (tint.points), tagged);
        MemoryBlockText::decode (writeDiameterList (tint.brushDiameters), diameters);
        // Five 32-bit values, 20 bytes in the machine's byte order. Unlike the other two blobs,
        // this one is built by hand and not by a writer.
        const std::int32_t untaggedValues[] = { 2, 0x3fc00000, 0x40200000, 0x42200000, 0x41f00000 };
        untagged.append (untaggedValues, sizeof (untaggedValues));
        ok &= writeItemSeed (root, "points_tagged.bin", 7, tagged.getData(), tagged.getSize());
        ok &= writeItemSeed (root, "points_untagged.bin", 7, untagged.getData(), untagged.getSize());
        ok &= writeItemSeed (root, "diameters.bin", 8, diameters.getData(), diameters.getSize());

        // The point list as stored text: the oldest plist form and a count the bytes do not hold.
        const juce::String oldest ("<plist><dict><key>Count</key><string>2</string><key>Item=0ValueX</key><string>1.5</string>"
                                   "<key>Item=0ValueY</key><string>2</string><key>Item=1ValueX</key><string>-3</string>"
                                   "<key>Item=1ValueY</key><string>4</string></dict></plist>");
        ok &= writeItemSeed (root, "points_plist.xml", 9, oldest.toRawUTF8(), oldest.getNumBytesAsUTF8());
        // 12 is the length of the literal without its terminating zero: ten digits, a dot and one
        // letter. It has to change along with the text.
        ok &= writeItemSeed (root, "points_claim.txt", 9, "2000000000.A", 12);
        return ok;
    }

    /** A folded picture whose few payload bytes claim the largest storable size. */
    juce::MemoryBlock claimedPictureText (const juce::MemoryBlock& payload)
    {
        // Deflates the payload and encodes it as text, the form a picture takes inside a property
        // set. The claim lies in the payload's own size fields, so it appears only after decoding
        // and inflating.
        const auto compressed = zlib (payload);
        return text (MemoryBlockText::encode (compressed.getData(), compressed.getSize()));
    }
}

int main (int argc, char** argv)
{
    // The option counts only with a folder after it. Any other number of arguments prints the
    // usage and exits with 2, which sets it apart from a failed write, exit 1.
    const bool large = argc == 3 && std::strcmp (argv[1], "--large") == 0;

    if (argc != 2 && ! large)
    {
        std::fprintf (stderr, "usage: morvane_fuzzseeds [--large] <corpus folder>\n");
        return 2;
    }

    // The folder is the last argument in both forms of the command.
    const auto root = NativePath::resolve (NativePath::toText (argv[argc - 1]));

    if (large)
        return writeLargeSeeds (root) ? 0 : 1;

    // Results are gathered with &=, which still runs the call on its right, so one failed seed
    // does not keep the later ones from being written.
    bool ok = true;

    KwRef<KwImageRgbaBytes> picture (KwImageRgbaBytes::create (2, 1));
    picture->setPixel (PixelColour::pack (255, 1, 2, 3), 0, 0);
    picture->setPixel (PixelColour::pack (128, 200, 100, 50), 1, 0);
    KwRef<KwImageAlphaByte> mask (KwImageAlphaByte::create (1, 2));
    mask->getData()[1] = 77;

    KwPropertySet set;
    set.setIntValue ("a", 1);
    set.setFloatValue ("f", 0.25f);
    // The ampersand has to be escaped in XML, so the plist seed also carries an entity.
    set.setStringValue ("s", "x & y");
    set.addImage (picture.get(), "p");
    set.addAlphaImage (mask.get(), "m");

    // Plist XML.
    const auto plist = set.createPlistXml()->toString();
    ok &= writeSeed (root, "fuzz_propertyset_plist", "with_pictures.xml", text (plist));
    // Near-valid: key a has an integer element instead of a string, and key b has no value after
    // it.
    ok &= writeSeed (root, "fuzz_propertyset_plist", "typed.xml",
                     text ("<plist><dict><key>a</key><integer>1</integer><key>b</key></dict></plist>"));

    // Binary pairs.
    juce::MemoryOutputStream pairs;
    set.writeBinaryPairs (pairs);
    ok &= writeSeed (root, "fuzz_propertyset_binary", "pairs.bin", pairs.getMemoryBlock());
    // A count of 2 in four bytes, low byte first, then texts that each end in zero: an empty key
    // with value v, and key k with value w.
    ok &= writeSeed (root, "fuzz_propertyset_binary", "empty_key.bin", bytes ({ 2, 0, 0, 0, 0, 'v', 0, 'k', 0, 'w', 0 }));

    // Picture text values: even first byte = stored text, odd = inflated payload.
    KwPropertySet imageSet;
    picture->writeToPropertySet (imageSet, "K", false);
    // The leading 0 only selects the stored-text form for the target; the text of the picture
    // follows it.
    auto storedText = bytes ({ 0 });
    storedText.append (imageSet.getValue ("K_data").toRawUTF8(), imageSet.getValue ("K_data").getNumBytesAsUTF8());
    ok &= writeSeed (root, "fuzz_image_payload", "text.txt", storedText);
    // After the selector 1 come a flag, width and height as 16-bit values with the low byte first,
    // and four bytes a pixel. This one is 1 x 1 with the flag clear; the next is 2 x 1 with the
    // flag set, and the bytes of its first pixel run in the opposite order.
    ok &= writeSeed (root, "fuzz_image_payload", "payload.bin", bytes ({ 1, 0, 1, 0, 1, 0, 255, 1, 2, 3 }));
    ok &= writeSeed (root, "fuzz_image_payload", "payload_flag.bin", bytes ({ 1, 1, 2, 0, 1, 0, 3, 2, 1, 255, 9, 8, 7, 6 }));
    // Five payload bytes claiming 32767 x 8192 pixels, swapped: once a whole picture allocated.
    const auto claim = bytes ({ 1, 0xff, 0x7f, 0x00, 0x20 });
    // The extra 1 in front is the selector; the rest equals claim. At four bytes a pixel the
    // claimed size would need 1,073,709,056 bytes.
    ok &= writeSeed (root, "fuzz_image_payload", "claim_32767x8192.bin", bytes ({ 1, 1, 0xff, 0x7f, 0x00, 0x20 }));

    // A preset of eight folded pictures, each claiming that size.
    {
        juce::MemoryOutputStream preset;
        // The count has to match the number of entries the loop below writes.
        preset << "<plist><dict><key>propertyImageCount</key><string>8</string>";
        // Encoded once and repeated in each entry, so the file stays small although its claims add
        // up to about 8 GB of pixels.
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
    // Width and height come first, low byte first and without a flag, then the same two pixels as
    // in picture.
    ok &= writeSeed (root, "fuzz_image_cache", "2x1.tmp", cache);
    // Claims 3 x 2 pixels and ends there, where 24 bytes of pixel data would be due.
    ok &= writeSeed (root, "fuzz_image_cache", "sizes_only.tmp", bytes ({ 3, 0, 2, 0 }));

    const auto compressed = zlib (cache);
    // The four bytes after the tag are the compressed length, low byte first. Only the lowest is
    // filled in, which is enough because 12 bytes of input compress to far less than 256.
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
    // A 12-byte header: the tag and two 32-bit fields. The first is filled in below and the second
    // stays 0.
    auto ver3 = bytes ({ 'V', 'E', 'R', '3', 0, 0, 0, 0, 0, 0, 0, 0 });
    // The end of the pairs counted from the start of the file, header included: 100 bytes of pairs
    // would give 112.
    const auto payloadEnd = (std::uint32_t) (12 + projectPairs.getDataSize());
    std::memcpy (static_cast<char*> (ver3.getData()) + 4, &payloadEnd, 4);
    ver3.append (projectPairs.getData(), projectPairs.getDataSize());
    ok &= writeSeed (root, "fuzz_project_file", "ver3.mvd", ver3);
    // Here the pairs follow the tag directly, with no offsets, so they start at byte 4 instead of
    // 12.
    auto ver2 = bytes ({ 'V', 'E', 'R', '2' });
    ver2.append (projectPairs.getData(), projectPairs.getDataSize());
    ok &= writeSeed (root, "fuzz_project_file", "ver2.mvd", ver2);

    // GIF: plain, interlaced with a transparent index, and one claiming 16384 x 16384.
    std::vector<int> indices;
    // The remainder keeps each index within 0 to 3, as gif requires; the first row reads 0, 3, 2,
    // 1, 0.
    for (int i = 0; i < 5 * 4; ++i)
        indices.push_back ((i * 7 + i / 5) % 4);
    ok &= writeSeed (root, "fuzz_gif_reader", "5x4.gif", gif (5, 4, indices, 0, -1));
    ok &= writeSeed (root, "fuzz_gif_reader", "5x4_interlaced_transparent.gif", gif (5, 4, indices, 0x40, 1));
    // The sizes are stored low byte first, so 0, 0x40 is 0x4000 = 16384. The claim covers
    // 268,435,456 pixels, while the image data is a single sub-block of two bytes.
    ok &= writeSeed (root, "fuzz_gif_reader", "regression-claims-16384x16384.gif",
                     bytes ({ 'G', 'I', 'F', '8', '9', 'a', 0, 0x40, 0, 0x40, 0x80, 0, 0, 0, 0, 0, 0xff, 0xff, 0xff,
                              ',', 0, 0, 0, 0, 0, 0x40, 0, 0x40, 0, 1, 2, 0x4c, 0x01, 0, ';' }));

    ok &= writeDormantItemSeeds (root);

    if (! ok)
        std::fprintf (stderr, "could not write every seed under %s\n", argv[argc - 1]);

    return ok ? 0 : 1;
}
