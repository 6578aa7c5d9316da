/*
 * Tests GIF decoding against files built in memory by a small encoder. A GifLayout, mostly made by
 * patterned, goes through encodeGif and lzw to become bytes; decode reads them back and
 * expectPixels compares the result with the layout. Other tests cut, corrupt or overwrite those
 * bytes at offsets worked out from the block order in encodeGif, so a change to that order must be
 * carried over to them. The rest cover reduced decodes, refusal before pixel memory is requested,
 * and the seed files for fuzzing.
 */
#include "imaging/formats/GifFormat.h"
#include "CodecTestHelpers.h"
#include "imaging/formats/ImageFormats.h"
#include "imaging/pixels/PixelLimits.h"
#include "support/HostileFiles.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
    using Bytes = std::vector<std::uint8_t>;

    /** What encodeGif writes: one image of palette indices over the whole logical screen. */
    struct GifLayout
    {
        int width = 1, height = 1;
        // May hold fewer colours than the indices refer to; encodeGif pads the table with black up
        // to a power of two, and expectPixels expects opaque black for an index past the end.
        std::vector<std::uint32_t> colours;   ///< 0xRRGGBB, at most 256
        std::vector<std::uint8_t> indices;    ///< width x height, row by row
        int transparent = -1;                 ///< written in a graphic control extension when >= 0
        bool interlaced = false;
        // The indices must be below 1 << minCodeSize, since that value is the clear code and the
        // next one the end code.
        int minCodeSize = 8;
        bool localTable = false;
    };

    // Low byte first, as GIF stores its numbers: 300 becomes 0x2c, 0x01.
    void put16 (Bytes& out, int v) { out.push_back ((std::uint8_t) v); out.push_back ((std::uint8_t) (v >> 8)); }

    /** The indices LZW-coded as a GIF encoder does it: a growing dictionary, codes widening up
        to 12 bits, a clear code whenever the dictionary is full.
    */
    Bytes lzw (const std::vector<std::uint8_t>& indices, int minCodeSize)
    {
        const int clearCode = 1 << minCodeSize, endCode = clearCode + 1;
        Bytes packed;
        std::uint32_t bits = 0;
        int bitCount = 0;
        int width = minCodeSize + 1, next = clearCode + 2;
        // A flat table indexed by prefix * 256 + index, with -1 for a string not seen since the
        // last clear. Codes stay below 4096, so the product stays in range.
        std::vector<int> dictionary (4096 * 256, -1);   // (prefix, index) -> code

        const auto emit = [&] (int code)
        {
            // Codes are packed from the lowest bit up. With 3-bit codes 4, 1, 6 the buffer holds
            // 4, then 12, then 396 (0x18c) in 9 bits: byte 0x8c goes out and one bit, 1, remains.
            // At most 7 bits are left over before a code of up to 12 is added, so 32 bits are
            // enough.
            bits |= (std::uint32_t) code << bitCount;
            bitCount += width;

            while (bitCount >= 8)
            {
                packed.push_back ((std::uint8_t) bits);
                bits >>= 8;
                bitCount -= 8;
            }
        };

        emit (clearCode);
        int prefix = -1;

        for (const auto k : indices)
        {
            if (prefix < 0)
            {
                prefix = k;
                continue;
            }

            // Extends the current string by one index for as long as the longer string is known; a
            // code is emitted only when it is not. Indices 1, 1, 1 with a code size of 2 give 4
            // (clear), 1, 6, 5 (end): 6 is the string 1, 1, which the decoder meets before it has
            // completed that entry itself.
            auto& entry = dictionary[(size_t) (prefix * 256 + k)];

            if (entry >= 0)
            {
                prefix = entry;
                continue;
            }

            emit (prefix);
            // With a code size of 2 the first free code is 6. Codes 6 and 7 fit in 3 bits; handing
            // out 8 makes next 9, above 1 << 3, and the width becomes 4.
            entry = next++;

            // The decoder learns each entry one code later, so the width grows one code later.
            if (next > (1 << width) && width < 12)
                ++width;

            // The clear code has to go out before the width is reset, because the decoder still
            // reads 12-bit codes at this point. The index k has not been emitted yet and starts
            // the first string of the new dictionary.
            if (next == 4096)
            {
                emit (clearCode);
                std::fill (dictionary.begin(), dictionary.end(), -1);
                next = clearCode + 2;
                width = minCodeSize + 1;
            }

            prefix = k;
        }

        // The last string is still pending when the indices run out; prefix is negative only if
        // there were none.
        if (prefix >= 0)
            emit (prefix);

        emit (endCode);

        // The remaining bits go out as one last byte, its upper bits zero.
        if (bitCount > 0)
            packed.push_back ((std::uint8_t) bits);

        return packed;
    }

    // Writes, in this order: a 13-byte header, the global table if there is one, a 7-byte comment,
    // 8 bytes of graphic control if an index is transparent, the 10-byte image descriptor, a local
    // table if asked for, the code size byte, and the data in sub-blocks. The tests that cut or
    // patch files add up these sizes.
    Bytes encodeGif (const GifLayout& layout)
    {
        Bytes out = { 'G', 'I', 'F', '8', '9', 'a' };
        put16 (out, layout.width);
        put16 (out, layout.height);

        Bytes table;
        for (auto c : layout.colours)
            for (int shift : { 16, 8, 0 })
                table.push_back ((std::uint8_t) (c >> shift));

        // GIF stores a table size only as a power of two, 2 << sizeBits entries. Five colours give
        // sizeBits 2, so 8 entries and 24 bytes, the last three black; one colour still takes two
        // entries.
        int sizeBits = 0;
        while ((2 << sizeBits) < (int) layout.colours.size())
            ++sizeBits;
        table.resize ((size_t) (3 * (2 << sizeBits)), 0);

        // The top bit announces a global table and the low bits give its size. With a local table
        // this byte is 0 and the same values go into the image descriptor instead.
        out.push_back ((std::uint8_t) (layout.localTable ? 0 : 0x80 | sizeBits));
        out.push_back (0);
        out.push_back (0);

        if (! layout.localTable)
            out.insert (out.end(), table.begin(), table.end());

        // A comment extension first: blocks the decoder must pass over.
        out.insert (out.end(), { '!', 0xfe, 3, 'h', 'i', '!', 0 });

        // The 1 after the block length is the flag that makes the index count as transparent; the
        // two zeros are the delay.
        if (layout.transparent >= 0)
            out.insert (out.end(), { '!', 0xf9, 4, 1, 0, 0, (std::uint8_t) layout.transparent, 0 });

        out.push_back (',');
        put16 (out, 0);
        put16 (out, 0);
        put16 (out, layout.width);
        put16 (out, layout.height);
        out.push_back ((std::uint8_t) ((layout.interlaced ? 0x40 : 0) | (layout.localTable ? 0x80 | sizeBits : 0)));

        if (layout.localTable)
            out.insert (out.end(), table.begin(), table.end());

        out.push_back ((std::uint8_t) layout.minCodeSize);
        const auto data = lzw (layout.interlaced ? [&] {
            // Stored in pass order: rows 0, 8, 16 ..., then 4, 12 ..., then 2, 6 ..., then 1, 3 ...
            std::vector<std::uint8_t> stored;
            // A pass whose start lies beyond the height adds nothing. Five rows are stored as 0,
            // 4, 2, 1, 3; a single row comes from the first pass alone.
            for (auto [start, step] : { std::pair { 0, 8 }, { 4, 8 }, { 2, 4 }, { 1, 2 } })
                for (int y = start; y < layout.height; y += step)
                    stored.insert (stored.end(), layout.indices.begin() + y * layout.width, layout.indices.begin() + (y + 1) * layout.width);
            return stored;
        }() : layout.indices, layout.minCodeSize);

        // A sub-block's length is one byte, so it holds at most 255 bytes: 600 bytes of data
        // become blocks of 255, 255 and 90.
        for (size_t i = 0; i < data.size(); i += 255)
        {
            const auto n = std::min<size_t> (255, data.size() - i);
            out.push_back ((std::uint8_t) n);
            out.insert (out.end(), data.begin() + (long) i, data.begin() + (long) (i + n));
        }

        // A block of length zero ends the image data, and the semicolon ends the file.
        out.push_back (0);
        out.push_back (';');
        return out;
    }

    // The stream reads straight from bytes without copying them. The decoder takes its properties
    // by reference, so a caller that passes none gets a throwaway set.
    KwRef<KwImageRgbaBytes> decode (const Bytes& bytes, juce::NamedValueSet* properties = nullptr)
    {
        juce::MemoryInputStream in (bytes.data(), bytes.size(), false);
        juce::NamedValueSet ignored;
        return GIFImageFormat::decodePicture (in, properties != nullptr ? *properties : ignored);
    }

    std::uint32_t opaque (std::uint32_t rgb)
    {
        return PixelColour::pack (255, (int) (rgb >> 16) & 255, (int) (rgb >> 8) & 255, (int) rgb & 255);
    }

    /** A layout of width x height whose indices follow a pattern over numColours colours. */
    GifLayout patterned (int width, int height, int numColours, std::uint32_t seed)
    {
        GifLayout layout;
        layout.width = width;
        layout.height = height;
        // Seeded, so the same arguments give the same layout on every run.
        juce::Random random ((juce::int64) seed);

        for (int i = 0; i < numColours; ++i)
            layout.colours.push_back ((std::uint32_t) random.nextInt (0x1000000));

        // An even seed gives random indices, which hardly compress; an odd one gives cells 5 wide
        // and 3 high. With four colours, pixel (6, 4) of an odd seed has index 1 + 1 = 2.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                layout.indices.push_back ((std::uint8_t) (seed % 2 == 0 ? random.nextInt (numColours)
                                                                       : ((x / 5 + y / 3) % numColours)));
        return layout;
    }

    // Compares only the top rows, for pictures whose data ended early. A failed ASSERT leaves this
    // helper but not the test that called it.
    void expectPixels (const KwImageRgbaBytes& picture, const GifLayout& layout, int rows, const char* what)
    {
        ASSERT_EQ (picture.getWidth(), layout.width) << what;
        ASSERT_EQ (picture.getHeight(), layout.height) << what;

        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < layout.width; ++x)
            {
                const int index = layout.indices[(size_t) (y * layout.width + x)];
                // The transparent index is tested first, as it wins over whatever colour the table
                // holds for it; such a pixel must be 0 in full, colour included.
                const auto expected = index == layout.transparent ? 0u
                                    : index < (int) layout.colours.size() ? opaque (layout.colours[(size_t) index]) : opaque (0);
                ASSERT_EQ (picture.getPixel (x, y), expected) << what << " at " << x << "," << y;
            }
    }
}

// Round trips over the shapes that stress the decoder: code widths, a dictionary that fills up,
// long runs, both places for the colour table, and rows stored out of order.
TEST (GifFormat, DecodesWhatAnEncoderWrites)
{
    struct Case { const char* what; GifLayout layout; };
    std::vector<Case> cases = {
        { "one pixel", patterned (1, 1, 2, 1) },
        { "small, four colours, code size 2", patterned (7, 5, 4, 3) },
        { "noise over 256 colours: the dictionary fills and is cleared", patterned (300, 200, 256, 4) },
        { "flat: long runs of one index", patterned (64, 64, 1, 5) },
        { "bands", patterned (97, 41, 16, 7) },
    };
    // Four colours need only indices 0 to 3, so the codes start at 3 bits instead of 9.
    cases[1].layout.minCodeSize = 2;
    cases[2].layout.interlaced = true;
    cases[4].layout.interlaced = true;
    cases[4].layout.localTable = true;

    // Interlaced pictures of every small height, where passes are empty.
    for (int h = 1; h <= 9; ++h)
    {
        // At height 1 only the first pass holds a row, and up to height 4 the second pass is
        // empty.
        cases.push_back ({ "interlaced, short", patterned (3, h, 5, (std::uint32_t) (2 * h + 1)) });
        cases.back().layout.interlaced = true;
    }

    for (const auto& c : cases)
    {
        juce::NamedValueSet properties;
        const auto picture = decode (encodeGif (c.layout), &properties);
        ASSERT_NE (picture, nullptr) << c.what;
        expectPixels (*picture, c.layout, c.layout.height, c.what);
        // None of these layouts has a transparent index, so the property must be false even though
        // the picture itself holds RGBA pixels.
        EXPECT_FALSE ((bool) properties["originalImageHadAlpha"]) << c.what;
    }

    // A file written by hand, bit by bit.
    const auto redBlue = decode (HostileFiles::gifRedBlue());
    ASSERT_NE (redBlue, nullptr);
    EXPECT_EQ (redBlue->getPixel (0, 0), opaque (0xff0000));
    EXPECT_EQ (redBlue->getPixel (1, 0), opaque (0x0000ff));

    // Indices beyond the colour table are opaque black.
    auto layout = patterned (8, 8, 4, 9);
    // The indices still run up to 3, but the table now has two entries, so 2 and 3 point past its
    // end.
    layout.colours.resize (2);
    const auto picture = decode (encodeGif (layout));
    ASSERT_NE (picture, nullptr);
    expectPixels (*picture, layout, layout.height, "short table");
}

TEST (GifFormat, ATransparentIndexGivesClearPixelsThroughEveryLoader)
{
    auto layout = patterned (16, 12, 8, 11);
    // The cells of this layout run through indices 0 to 6, so 3 does occur: at (15, 0), for
    // example.
    layout.transparent = 3;
    const auto bytes = encodeGif (layout);

    juce::NamedValueSet properties;
    const auto picture = decode (bytes, &properties);
    ASSERT_NE (picture, nullptr);
    expectPixels (*picture, layout, layout.height, "transparent");
    EXPECT_TRUE ((bool) properties["originalImageHadAlpha"]);

    // The format list finds it by content, also in a file named as something else.
    const auto fromMemory = loadPictureFromMemory (bytes.data(), bytes.size());
    ASSERT_NE (fromMemory, nullptr);
    expectPixels (*fromMemory, layout, layout.height, "from memory");

    TestFiles::ScratchFolder scratch;
    const auto file = scratch.getChildFile ("really-a-gif.png");
    ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
    const auto fromFile = loadPictureFile (file);
    ASSERT_NE (fromFile, nullptr);
    expectPixels (*fromFile, layout, layout.height, "from a file");

    // The framework image has to carry the same facts: an alpha channel, and the property that
    // says the file had one.
    const auto image = loadImageFromFile (file);
    ASSERT_TRUE (image.isValid());
    EXPECT_TRUE (image.hasAlphaChannel());
    EXPECT_EQ (image.getWidth(), 16);
    EXPECT_TRUE ((bool) image.getProperties()->getWithDefault ("originalImageHadAlpha", false));

    GIFImageFormat format;
    juce::MemoryOutputStream out;
    EXPECT_FALSE (format.writeImageToStream (image, out)) << "GIF is never written";
}

// A cut file opens if at least an eighth of its rows can be decoded, here 8 of 64. The rest of the
// picture takes a fill that depends on whether the file has a transparent index.
TEST (GifFormat, DataEndingEarlyKeepsTheRowsReadOnlyPastAnEighth)
{
    // The even seed gives noise, so the amount of data kept roughly sets the number of rows that
    // can be decoded.
    auto layout = patterned (64, 64, 256, 2);
    const auto whole = encodeGif (layout);

    // The image data starts after the header, the table, the comment and the descriptor.
    const size_t dataStart = 13 + 3 * 256 + 7 + 10 + 1;

    struct Case { size_t keep; bool opens; };
    // 300 bytes are 2400 bits, at most 266 codes of 9 bits or more. In noise a code stands for
    // little more than one pixel, which falls well short of the 512 pixels in 8 rows.
    for (const auto& c : { Case { whole.size() / 2, true }, Case { dataStart + 300, false }, Case { dataStart, false } })
    {
        const Bytes cut (whole.begin(), whole.begin() + (long) c.keep);
        const auto picture = decode (cut);
        EXPECT_EQ (picture != nullptr, c.opens) << c.keep;

        if (picture != nullptr)
        {
            // Only the guaranteed eighth is compared, because the exact row where the data stops
            // depends on how well the noise packs.
            expectPixels (*picture, layout, 8, "cut");
            EXPECT_EQ (picture->getPixel (63, 63), opaque (0)) << "rows not reached are opaque black";
        }
    }

    // With a transparent index, the rows not reached are transparent.
    layout.transparent = 0;
    const auto withAlpha = encodeGif (layout);
    const auto picture = decode (Bytes (withAlpha.begin(), withAlpha.begin() + (long) withAlpha.size() / 2));
    ASSERT_NE (picture, nullptr);
    EXPECT_EQ (picture->getPixel (63, 63), 0u);
}

// A reduced decode gives what the whole decode and a box average give: rows stored in the
// passes' order, a transparent index, data ending inside a row or before the eighth, corrupt codes.
TEST (GifFormat, AReducedDecodeGivesTheWholeDecodesBoxAverage)
{
    auto layout = patterned (97, 61, 256, 2);
    auto interlaced = patterned (97, 61, 7, 3);
    interlaced.interlaced = true;
    auto transparent = interlaced;
    transparent.transparent = 2;

    std::vector<std::pair<juce::String, Bytes>> files;

    for (const auto& [name, l] : { std::pair { "plain", layout }, { "interlaced", interlaced }, { "transparent", transparent } })
    {
        const auto bytes = encodeGif (l);
        files.push_back ({ name, bytes });

        // Eleven cuts at even steps, so that the data ends in different places of the file and,
        // for the interlaced ones, in different passes.
        for (int i = 1; i < 12; ++i)
            files.push_back ({ juce::String (name) + " cut at " + juce::String (i) + "/12",
                               Bytes (bytes.begin(), bytes.begin() + (long) (bytes.size() * (std::size_t) i / 12)) });
    }

    auto corrupt = encodeGif (layout);
    // Flips the eight bits of the middle byte; the file keeps its length.
    corrupt[corrupt.size() / 2] ^= 0xff;
    files.push_back ({ "corrupt", corrupt });

    for (const auto& [what, bytes] : files)
    {
        // The longer edge is 97, so one limit lies well below the picture's size and the other
        // above it.
        for (const int maxEdge : { 9, 600 })
        {
            juce::NamedValueSet properties;
            const auto whole = decode (bytes, &properties);
            juce::MemoryInputStream in (bytes.data(), bytes.size(), false);
            // Starts as true so that a decoder that never sets it is caught on the files without
            // transparency.
            bool hasAlpha = true;
            const auto reduced = GIFImageFormat::decodeReducedPicture (in, maxEdge, hasAlpha);

            // Both decodes must agree on whether the file opens at all. This also guards the
            // dereference of reduced below.
            ASSERT_EQ (reduced != nullptr, whole != nullptr) << what;

            if (whole != nullptr)
            {
                EXPECT_TRUE (TestPictures::samePixels (*reduced, *CodecTestHelpers::wholeReducedTo (*whole, maxEdge))) << what;
                EXPECT_EQ (hasAlpha, (bool) properties["originalImageHadAlpha"]) << what;
            }
        }
    }

    // The flag is already set when the decode starts, so even an undamaged file must give no
    // picture.
    const std::atomic<bool> stop { true };
    const auto bytes = encodeGif (interlaced);
    juce::MemoryInputStream in (bytes.data(), bytes.size(), false);
    bool hasAlpha = false;
    EXPECT_EQ (GIFImageFormat::decodeReducedPicture (in, 9, hasAlpha, &stop), nullptr);
}

TEST (GifFormat, ADenseClaimIsTrustedOnlyWhenItsDataDecodes)
{
    // 3072 x 3072 pixels of one colour pack into far fewer bytes than a pixel a thousand: the
    // data is decoded once, up to an eighth of the rows, before the picture is allocated.
    GifLayout flat;
    flat.width = flat.height = 3072;
    flat.colours = { 0x336699, 0xffffff };
    // Two colours would fit in one bit, but 2 is the smallest code size GIF allows.
    flat.minCodeSize = 2;
    flat.indices.assign ((size_t) flat.width * (size_t) flat.height, 0);
    const auto dense = encodeGif (flat);
    // 3072 x 3072 is 9,437,184 pixels, so the file must stay below 9216 bytes. Without this check
    // a less compact encoder would quietly turn the test into one of an ordinary file.
    ASSERT_LT ((std::int64_t) dense.size() * 1024, (std::int64_t) flat.width * flat.height);

    const auto picture = decode (dense);
    ASSERT_NE (picture, nullptr);
    EXPECT_EQ (picture->getPixel (3071, 3071), opaque (0x336699));
    EXPECT_EQ (picture->getPixel (17, 2000), opaque (0x336699));

    // The same claim over noise is refused before any pixel memory is asked for.
    Bytes noisy (dense.begin(), dense.begin() + 13 + 3 * 2 + 7 + 10 + 1);   // up to the code size
    juce::Random random (5);

    // Sixteen full sub-blocks with their length bytes make 4096 bytes, so this file is also far
    // too small for its claim.
    for (int block = 0; block < 16; ++block)
    {
        noisy.push_back (255);
        for (int i = 0; i < 255; ++i)
            noisy.push_back ((std::uint8_t) random.nextInt (256));
    }

    noisy.push_back (0);
    noisy.push_back (';');
    // One refusal is armed and a request for pixel memory would use it up. A null picture alone
    // proves little, since a refused allocation gives one too; the count still at 1 shows that the
    // decoder gave up earlier.
    PixelLimits::ScopedRefusal watch (1);
    EXPECT_EQ (decode (noisy), nullptr);
    EXPECT_EQ (PixelLimits::pendingRefusals(), 1) << "pixel memory was asked for";
}

TEST (GifFormat, HostileFilesAreRefusedBeforeTheyCost)
{
    // 35 bytes whose image claims 16384 x 16384 pixels: refused before any pixel memory.
    const auto claim = HostileFiles::gifClaiming (16384);
    ASSERT_EQ (claim.size(), 35u);
    {
        PixelLimits::ScopedRefusal watch (1);
        EXPECT_EQ (decode (claim), nullptr);
        EXPECT_EQ (PixelLimits::pendingRefusals(), 1) << "pixel memory was asked for";
    }

    const auto good = encodeGif (patterned (8, 8, 4, 3));
    // Counted from here, the width is at 4, the height at 6, the flags at 8, the code size at 9,
    // the first sub-block's length at 10 and its data from 11.
    const auto descriptor = 13 + 3 * 4 + 7 + 1;   // the byte after ','

    // Returns a patched copy and leaves good alone, so each case differs from a valid file in one
    // place. at() throws if an offset falls outside the file.
    const auto changed = [&] (size_t at, std::initializer_list<std::uint8_t> values)
    {
        Bytes bytes = good;

        for (auto v : values)
            bytes.at (at++) = v;

        return bytes;
    };

    struct Case { const char* what; Bytes bytes; };
    // The cut at 20 bytes leaves 7 of the table's 12. The size patches overwrite width, or width
    // and height together, in the image descriptor and not in the header.
    const Case cases[] = {
        { "empty", {} },
        { "not a GIF", changed (3, { '8', '8' }) },
        { "no image", { 'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0, ';' } },
        { "ends in the colour table", Bytes (good.begin(), good.begin() + 20) },
        { "width 0", changed (descriptor + 4, { 0, 0 }) },
        { "above the pixel cap", changed (descriptor + 4, { 0xff, 0xff, 0xff, 0xff }) },
        { "code size 0", changed (descriptor + 9, { 0 }) },
        { "code size 9", changed (descriptor + 9, { 9 }) },
        // First code after the clear code names a dictionary entry that does not exist yet.
        { "code beyond the dictionary", changed (descriptor + 11, { 0xff, 0xff, 0xff }) },
    };

    for (const auto& c : cases)
        EXPECT_EQ (decode (c.bytes), nullptr) << c.what;
}

// Keeps the stored seeds honest: two must decode to a known picture, and the one named as a
// regression must be refused.
TEST (GifFormat, FuzzSeedsAreWhatTheyClaim)
{
    const auto corpus = TestFiles::sourceDir().getChildFile ("fuzz/corpus/fuzz_gif_reader");

    for (const char* name : { "5x4.gif", "5x4_interlaced_transparent.gif", "regression-claims-16384x16384.gif" })
    {
        juce::MemoryBlock bytes;
        ASSERT_TRUE (corpus.getChildFile (name).loadFileAsData (bytes)) << name;
        const auto* data = static_cast<const std::uint8_t*> (bytes.getData());
        juce::NamedValueSet properties;
        const auto picture = decode (Bytes (data, data + bytes.getSize()), &properties);

        if (juce::String (name).startsWith ("regression"))
        {
            EXPECT_EQ (picture, nullptr) << name;
            continue;
        }

        ASSERT_NE (picture, nullptr) << name;
        EXPECT_EQ (picture->getWidth(), 5);
        EXPECT_EQ (picture->getHeight(), 4);
        EXPECT_EQ ((bool) properties["originalImageHadAlpha"], juce::String (name).contains ("transparent"));

        // The same indices either way: 0 black, 1 red (or clear), 2 green, 3 blue.
        for (int i = 0; i < 20; ++i)
        {
            // The term i / 5 shifts the pattern from row to row: pixel 1 has index 7 % 4 = 3, and
            // pixel 5, the first of row 1, has (35 + 1) % 4 = 0.
            const int index = (i * 7 + i / 5) % 4;
            const auto colour = picture->getPixel (i % 5, i / 5);
            const std::uint32_t expected[] { opaque (0), opaque (0xff0000), opaque (0x00ff00), opaque (0x0000ff) };
            EXPECT_EQ (colour, index == 1 && (bool) properties["originalImageHadAlpha"] ? 0u : expected[index]) << name << " " << i;
        }
    }
}
