/*
 * Checks how pictures and masks are kept as text in a property set. The compressed form is one
 * value, the key plus "_data": a flag byte, two 16-bit sizes and the pixel bytes, zlib-compressed
 * and then turned into block text. payloadOf undoes these steps and textFor performs them with
 * JUCE's own classes, so writer and reader are each checked against an independent counterpart.
 * Further tests cover the text coding alone, damaged values, sides too large for the fields, and
 * the plain form.
 */
#include "imaging/stored/ImagePropertyPayload.h"
#include "imaging/stored/KwPropertySet.h"
#include "imaging/stored/MemoryBlockText.h"
#include "support/TestPictures.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
    using Bytes = std::vector<std::uint8_t>;
    using Ref = KwRef<KwImageRgbaBytes>;
    using MaskRef = KwRef<KwImageAlphaByte>;

    /** The payload behind a stored text, decoded with the framework's own tools. */
    Bytes payloadOf (const juce::String& text, Bytes* compressedOut = nullptr)
    {
        // The result goes back through the same steps in reverse: text to block, then block
        // through the inflater. A caller that also wants the zlib bytes themselves passes
        // compressedOut.
        juce::MemoryBlock compressed;
        EXPECT_TRUE (compressed.fromBase64Encoding (text));

        if (compressedOut != nullptr)
            compressedOut->assign (compressed.begin(), compressed.end());

        juce::MemoryInputStream source (compressed, false);
        // Both streams borrow their input: false keeps the inflater from deleting the source,
        // which lives on the stack.
        juce::GZIPDecompressorInputStream inflater (&source, false, juce::GZIPDecompressorInputStream::zlibFormat);
        juce::MemoryBlock out;
        inflater.readIntoMemoryBlock (out);
        return Bytes (out.begin(), out.end());
    }

    /** A stored text made with the framework's own zlib stream and text form. */
    juce::String textFor (const Bytes& payload)
    {
        // The deflater has to be gone before the block is turned into text, since its destructor
        // writes the end of the zlib stream.
        juce::MemoryOutputStream compressed;
        {
            juce::GZIPCompressorOutputStream deflater (compressed, 9);
            deflater.write (payload.data(), payload.size());
        }
        return compressed.getMemoryBlock().toBase64Encoding();
    }

    // Five bytes, sizes low byte first. Wide or negative sides are simply cut to 16 bits, which
    // lets the tests write headers that the real writer refuses.
    Bytes header (std::uint8_t flag, int w, int h)
    {
        return { flag, std::uint8_t (w & 0xff), std::uint8_t ((w >> 8) & 0xff), std::uint8_t (h & 0xff), std::uint8_t ((h >> 8) & 0xff) };
    }

    Bytes operator+ (Bytes a, const Bytes& b)
    {
        a.insert (a.end(), b.begin(), b.end());
        return a;
    }
}

TEST (ImagePropertyPayload, OnePixelPayloadIsFlagSizesAndPixelBytes)
{
    auto picture = TestPictures::makeFromPixels (1, 1, { PixelColour::pack (255, 1, 2, 3) });

    KwPropertySet set;
    // The last argument chooses the form: false gives the single compressed value, true the plain
    // one with separate sizes.
    picture->writeToPropertySet (set, "K", false);
    EXPECT_EQ (set.getAllProperties().getAllKeys(), juce::StringArray ({ "K_data" }));

    Bytes compressed;
    // 1 flag byte, 2 + 2 size bytes and 4 pixel bytes in the order alpha, red, green, blue make 9.
    EXPECT_EQ (payloadOf (set.getValue ("K_data"), &compressed), Bytes ({ 0x00, 0x01, 0x00, 0x01, 0x00, 0xFF, 0x01, 0x02, 0x03 }));
    ASSERT_GE (compressed.size(), 2u);
    EXPECT_EQ (compressed[0], 0x78);
    EXPECT_EQ (compressed[1], 0xDA) << "zlib header of level 9";

    auto back = createFromPropertySet<KwImageRgbaBytes> (set, "K");
    ASSERT_NE (back, nullptr);
    EXPECT_TRUE (TestPictures::samePixels (*back, *picture));
    EXPECT_EQ (back->getReferenceCount(), 1);
    EXPECT_TRUE (back->ownsBuffer());

    auto mask = TestPictures::makeMask (2, 1, { 9, 250 });
    mask->writeToPropertySet (set, "M", false);
    // A mask has the same header but one byte per pixel, so 2 x 1 gives 5 + 2 = 7 bytes.
    EXPECT_EQ (payloadOf (set.getValue ("M_data")), Bytes ({ 0x00, 0x02, 0x00, 0x01, 0x00, 9, 250 }));
}

TEST (ImagePropertyPayload, PicturesAndMasksSurviveTheRoundTrip)
{
    KwPropertySet set;

    // 300 needs both bytes of its size field (2C, 01), 31 x 17 has odd sides, and the last entry
    // is the largest side that can be stored.
    for (auto [w, h] : { std::pair { 1, 1 }, { 31, 17 }, { 300, 2 }, { ImagePropertyPayload::maxStoredSide, 1 } })
    {
        auto picture = TestPictures::makePhotoLike (w, h, (std::uint32_t) w);
        auto mask = MaskRef::adopt (new KwImageAlphaByte (*picture));
        picture->writeToPropertySet (set, "p", false);
        mask->writeToPropertySet (set, "m", false);

        auto picture2 = createFromPropertySet<KwImageRgbaBytes> (set, "p");
        auto mask2 = createFromPropertySet<KwImageAlphaByte> (set, "m");
        ASSERT_NE (picture2, nullptr);
        ASSERT_NE (mask2, nullptr);
        EXPECT_TRUE (TestPictures::samePixels (*picture2, *picture)) << w << "x" << h;
        EXPECT_TRUE (TestPictures::sameBytes (*mask2, *mask)) << w << "x" << h;
    }

    EXPECT_EQ (set.getAllProperties().size(), 2) << "writing again under a key replaces its one pair";
}

TEST (ImagePropertyPayload, TextFormMatchesTheFrameworkBlockText)
{
    juce::Random random (42);

    // The small sizes go through the different remainders that arise when 8-bit bytes are split
    // into 6-bit characters; size 0 must work too.
    for (int size : { 0, 1, 2, 3, 4, 5, 10, 255, 1000 })
    {
        juce::MemoryBlock block ((size_t) size);
        random.fillBitsRandomly (block.getData(), block.getSize());

        const auto text = MemoryBlockText::encode (block.getData(), block.getSize());
        EXPECT_EQ (text, block.toBase64Encoding()) << size;

        juce::MemoryBlock decoded;
        EXPECT_TRUE (MemoryBlockText::decode (text, decoded));
        EXPECT_EQ (decoded, block) << size;
    }

    const auto ten = MemoryBlockText::encode ("0123456789", 10);
    EXPECT_TRUE (ten.startsWith ("10."));
    // Three characters for "10." and then 80 bits at 6 per character, which is 13.3 and so 14
    // characters.
    EXPECT_EQ (ten.length(), 3 + 14);

    // Hostile counts: the result never exceeds what the characters can fill.
    struct Case { const char* text; bool ok; size_t size; };
    // The size is the smaller of the declared count and what the characters can fill. AB carries
    // 12 bits and so touches 2 bytes, whatever the count says. Spaces and line breaks carry
    // nothing: A, B and C give 18 bits, 3 bytes, under the declared 4. A negative or missing count
    // gives an empty block but still succeeds; only a missing full stop fails.
    const Case cases[] = { { "no full stop", false, 0 }, { "2000000000.AB", true, 2 }, { "-5.ABCD", true, 0 },
                           { "99999999999999999999.A", true, 1 }, { "4. A\nB C", true, 3 }, { ".ABCD", true, 0 } };

    for (const auto& c : cases)
    {
        juce::MemoryBlock decoded;
        EXPECT_EQ (MemoryBlockText::decode (c.text, decoded), c.ok) << c.text;
        EXPECT_EQ (decoded.getSize(), c.size) << c.text;
    }
}

TEST (ImagePropertyPayload, FlagReversesRgbaPixelsButNotMasks)
{
    KwPropertySet set;
    // With flag 1 the four bytes of each pixel are stored back to front: 03 02 01 FF must be read
    // as alpha FF, red 01, green 02, blue 03.
    set.setValue ("K_data", textFor (header (1, 2, 1) + Bytes { 0x03, 0x02, 0x01, 0xFF, 0x10, 0x20, 0x30, 0x40 }));

    auto picture = createFromPropertySet<KwImageRgbaBytes> (set, "K");
    ASSERT_NE (picture, nullptr);
    EXPECT_EQ (picture->getPixel (0, 0), PixelColour::pack (255, 1, 2, 3));
    EXPECT_EQ (picture->getPixel (1, 0), PixelColour::pack (0x40, 0x30, 0x20, 0x10));

    // A mask pixel is a single byte with nothing to reverse, so the same flag must leave the
    // values and their order alone.
    set.setValue ("M_data", textFor (header (1, 3, 1) + Bytes { 5, 6, 7 }));
    auto mask = createFromPropertySet<KwImageAlphaByte> (set, "M");
    ASSERT_NE (mask, nullptr);
    EXPECT_EQ (mask->getValue (0, 0), 5);
    EXPECT_EQ (mask->getValue (2, 0), 7);
}

TEST (ImagePropertyPayload, HostileValuesGiveNullOrAnEmptyPicture)
{
    struct Case { const char* name; juce::String text; bool null; int width; int height; };

    // Null is kept for a value that is absent or empty. Text that cannot be decoded, or sizes that
    // are refused, give an object of 0 x 0, even when one of the two sides was usable. Once the
    // sizes are accepted they stand, and a stream that breaks off later only costs pixels.
    const Case cases[] = {
        { "empty value", juce::String(), true, 0, 0 },
        { "arbitrary text", "this is not a picture", false, 0, 0 },
        { "block that is not zlib", "5.ABCDEFG", false, 0, 0 },
        { "huge declared block", "2000000000.ABCDEF", false, 0, 0 },
        { "no bytes", textFor ({}), false, 0, 0 },
        { "cut after the flag", textFor ({ 0 }), false, 0, 0 },
        { "cut after the width", textFor ({ 0, 4, 0 }), false, 0, 0 },
        { "zero width", textFor (header (0, 0, 5)), false, 0, 0 },
        { "zero height", textFor (header (0, 5, 0)), false, 0, 0 },
        { "negative width", textFor (header (0, -1, 5)), false, 0, 0 },
        { "negative height", textFor (header (0, 5, -32768)), false, 0, 0 },
        { "over the pixel cap", textFor (header (0, 32767, 32767)), false, 0, 0 },
        { "truncated compressed text", textFor (header (0, 4, 4) + Bytes (64, 0x55)).dropLastCharacters (12), false, 4, 4 },
        { "pixels cut short", textFor (header (0, 2, 2) + Bytes { 1, 2, 3, 4, 5 }), false, 2, 2 },
    };

    for (const auto& c : cases)
    {
        KwPropertySet set;
        set.setValue ("K_data", c.text);
        auto picture = createFromPropertySet<KwImageRgbaBytes> (set, "K");
        // The same text is read as a mask too, since both types must judge the header alike.
        auto mask = createFromPropertySet<KwImageAlphaByte> (set, "K");

        ASSERT_EQ (picture == nullptr, c.null) << c.name;
        ASSERT_EQ (mask == nullptr, c.null) << c.name;

        if (c.null)
            continue;

        // Callers therefore need two checks, for null and for isValid().
        EXPECT_EQ (picture->getWidth(), c.width) << c.name;
        EXPECT_EQ (picture->getHeight(), c.height) << c.name;
        EXPECT_EQ (picture->isValid(), c.width > 0) << c.name;
        EXPECT_EQ (mask->getWidth(), c.width) << c.name;
    }

    KwPropertySet set;
    EXPECT_EQ (createFromPropertySet<KwImageRgbaBytes> (set, "missing"), nullptr);

    // The pixels a short stream does not deliver stay transparent black.
    set.setValue ("K_data", textFor (header (0, 2, 2) + Bytes { 1, 2, 3, 4, 5 }));
    auto partial = createFromPropertySet<KwImageRgbaBytes> (set, "K");
    EXPECT_EQ (partial->getPixel (0, 0), PixelColour::pack (1, 2, 3, 4));
    // The fifth byte is the alpha of the second pixel; its colour bytes never arrived and stay 0.
    EXPECT_EQ (partial->getPixel (1, 0), PixelColour::pack (5, 0, 0, 0));
    EXPECT_EQ (partial->getPixel (1, 1), 0u);
}

TEST (ImagePropertyPayload, WriterRefusesSidesTheInt16FieldsCannotHold)
{
    auto wide = KwImageRgbaBytes::create (ImagePropertyPayload::maxStoredSide + 1, 1);
    // In a signed 16-bit field 40000 would read back as -25536.
    auto tall = KwImageAlphaByte::create (1, 40000);
    ASSERT_NE (wide, nullptr);
    ASSERT_NE (tall, nullptr);

    KwPropertySet set;
    // Old values are planted first: a refused write must remove them, or a later load would return
    // an outdated picture as if it were the new one.
    set.setValue ("W_data", "stale picture");
    set.setValue ("T_data", "stale mask");
    wide->writeToPropertySet (set, "W", false);
    tall->writeToPropertySet (set, "T", false);

    EXPECT_FALSE (set.containsKey ("W_data"));
    EXPECT_FALSE (set.containsKey ("T_data"));
    // Called directly, the writer also reports the refusal through its result.
    EXPECT_FALSE (ImagePropertyPayload::write (set, "W", *wide, false));
}

TEST (ImagePropertyPayload, PlainFormStoresSizesAsFloatsAndRawBytes)
{
    auto picture = TestPictures::makePhotoLike (3, 2);

    KwPropertySet set;
    picture->writeToPropertySet (set, "K", true);

    EXPECT_EQ (set.getAllProperties().getAllKeys(), juce::StringArray ({ "K_width", "K_height", "K_data" }));
    // Whole sizes appear as text without a decimal part.
    EXPECT_EQ (set.getValue ("K_width"), "3");
    EXPECT_EQ (set.getValue ("K_height"), "2");
    // The plain form has neither flag nor zlib stream: the value is the block text of the pixel
    // buffer itself, which is why the sizes need keys of their own.
    EXPECT_EQ (set.getValue ("K_data"), juce::MemoryBlock (picture->getPixels(), picture->getByteCount()).toBase64Encoding());
}
